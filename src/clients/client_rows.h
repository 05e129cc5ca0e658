#pragma once
// The rows of a client list: the clients of the table's controlling order (the look-ups use tag
// Name) by record number, with each row's "Last, First" read when it is first drawn. Reading a row
// leaves the table where it stood.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vt::tables {
class WorkArea;
}

namespace vt {

class ClientRows {
 public:
  explicit ClientRows(tables::WorkArea& clients);
  int size() const { return static_cast<int>(records_.size()); }
  uint32_t record(int row) const { return records_[static_cast<size_t>(row - 1)]; }
  // The row of a record, 0 when it is not listed.
  int rowOf(uint32_t record) const;
  const std::string& name(int row);

 private:
  tables::WorkArea& clients_;
  std::vector<uint32_t> records_;
  std::vector<std::optional<std::string>> names_;
};

}  // namespace vt
