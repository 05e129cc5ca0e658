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
  // The name the row showed, when it was drawn (nothing when it was not).
  const std::optional<std::string>& shownName(int row) const { return names_[static_cast<size_t>(row - 1)]; }
  // Whether the row's record still holds the client the row lists: another station may have
  // deleted that client since the rows were made, and a new client taken its record. The code
  // the record had then tells, read again now; the table stays where it stood.
  bool stillListed(int row);

 private:
  tables::WorkArea& clients_;
  std::vector<uint32_t> records_;
  std::vector<std::string> codes_;  // the code each row's record had when the rows were made
  std::vector<std::optional<std::string>> names_;
};

// What a list says when the row chosen no longer holds its client; the list is then made anew.
// `shownName`: the name the row showed (nothing: it was not drawn).
std::string clientRowChangedText(const std::optional<std::string>& shownName);

}  // namespace vt
