#pragma once
// The client table in name order as the rows of a browse, without loading it: row numbers are
// found by walking the `Name` tag from the nearest of a few anchors (every 64th row, taken in one
// walk when the rows are made), on a read-only handle of its own so that painting the browse
// never moves the caller's client work area.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vt {

namespace tables {
class WorkArea;
}

class ClientNameRows {
 public:
  // Opens its own handle of the client table at `table` in `Name` order. A table or order that
  // cannot be read gives no rows, and problem() says why.
  explicit ClientNameRows(const std::filesystem::path& table);
  ~ClientNameRows();
  ClientNameRows(const ClientNameRows&) = delete;
  ClientNameRows& operator=(const ClientNameRows&) = delete;

  int count() const { return count_; }
  const std::string& problem() const { return problem_; }
  // The record of row n (1 to count); 0 outside.
  uint32_t recordAt(int row);
  // The row of a record (0 when it is not in the order: deleted, or no such record).
  int rowOf(uint32_t recno);
  // "Last, First" of row n.
  std::string displayName(int row);

 private:
  bool walkTo(int row);
  std::string keyOfCurrent();

  std::unique_ptr<tables::WorkArea> area_;
  int count_ = 0;
  std::vector<uint32_t> anchors_;     // the record of rows 1, 65, 129 ...
  std::vector<std::string> anchorKeys_;
  int row_ = 0;                      // the row the handle stands on (0: none)
  std::string problem_;
};

}  // namespace vt
