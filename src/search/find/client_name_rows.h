#pragma once
// The client table in name order as the rows of a browse, without loading it: row numbers are
// found by walking the `Name` tag from the nearest of a few anchors (every 64th row, taken in one
// walk when the rows are made), on a read-only handle of its own so that painting the browse
// never moves the caller's client work area.
//
// The rows a drawing of the list shows are read together, as of one moment (see
// WorkArea::readAsOneMoment): the first row asked for after newDrawing() is read with the rows
// below it, as many as the list shows, while another station saving a client cannot show it twice
// or leave it out; the rows asked for until the next drawing come from that read, so that a row
// clicked is the client drawn there.
//
// Another station adding, deleting or renaming a client moves rows about: the anchors and the
// count are taken again once the table changed (refreshIfChanged(), and before a row of a record
// is looked for), so that a row number keeps naming the row the list draws there.
//
// Where the table's index is damaged (set aside by the station, see data/table_trouble.h) the rows
// are read from the table whole in name order instead, and read again when it changed.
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
  // Whether the rows were read without the index, which was found damaged.
  bool withoutIndex() const { return withoutIndex_; }
  const std::string& problem() const { return problem_; }
  // The record of row n (1 to count); 0 outside.
  uint32_t recordAt(int row);
  // The row of a record (0 when it is not in the order: deleted, or no such record), with the
  // rows counted again first when the table changed.
  int rowOf(uint32_t recno);
  // Counts the rows again when another station changed the table since they were counted; true
  // when it did (the list is then to be drawn again).
  bool refreshIfChanged();
  // "Last, First" of row n.
  std::string displayName(int row);
  // The next rows asked for are a new drawing of `shownRows` rows at most.
  void newDrawing(int shownRows);

 private:
  struct ShownRow {
    uint32_t record;
    std::string name;
  };
  // Row n as read for the current drawing (nullptr outside the rows).
  const ShownRow* shown(int row);
  void readShown(int first);
  void goToAnchor(size_t a);
  // Counts the rows and takes the anchors, as of one moment.
  void countRows();
  std::string keyOfCurrent();
  // Every row read from the table in name order, as of one moment (without the index).
  void readWhole();

  std::unique_ptr<tables::WorkArea> area_;
  int count_ = 0;
  std::vector<uint32_t> anchors_;     // the record of rows 1, 65, 129 ...
  std::vector<std::string> anchorKeys_;
  uint64_t countedAt_ = 0;       // the table's change stamp before the rows were counted
  uint32_t countedRecords_ = 0;
  std::vector<ShownRow> shown_;  // the rows of the current drawing, from row shownFirst_
  int shownFirst_ = 0;            // 0: none read for the current drawing
  int shownRows_ = 32;
  std::string problem_;
  bool withoutIndex_ = false;
  std::vector<ShownRow> whole_;  // without the index: every row
};

}  // namespace vt
