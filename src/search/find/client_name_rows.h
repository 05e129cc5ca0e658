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
// count are taken again once the table or its index changed (refreshIfChanged(), and before a row
// of a record is looked for), so that a row number keeps naming the row the list draws there. The
// index's own change counts too: a type-ahead that found a client the tag lacked writes the index
// anew, and the table's stamp and count stay as they were.
//
// Where the tag may lack clients (it holds fewer entries than the table has records: another dBase
// program appended without the index, see data/records_beside_index.h) the rows are the table's,
// read whole in name order as the look-up list reads them (ClientRows::NameOrder), until the index
// holds every client again; so they are where the table's index is damaged (set aside by the
// station, see data/table_trouble.h). Read so, they are read again when the table changed.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clients/client_rows.h"

namespace vt {

namespace tables {
class WorkArea;
}
namespace idx {
class LockedIndex;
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
  // Whether the rows were read from the table (the index damaged, or short of clients).
  bool fromTable() const { return tableRows_.has_value(); }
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
  // The index file of the tag (nullptr without the index), and whether another handle changed it
  // since the rows were counted (see idx::LockedIndex::changesSeen).
  idx::LockedIndex* indexFile();
  bool indexChangedSinceCount();

  std::unique_ptr<tables::WorkArea> area_;
  int count_ = 0;
  std::vector<uint32_t> anchors_;     // the record of rows 1, 65, 129 ...
  std::vector<std::string> anchorKeys_;
  uint64_t countedAt_ = 0;       // the table's change stamp before the rows were counted
  uint32_t countedRecords_ = 0;
  uint64_t countedIndexChanges_ = 0;  // the index's changes seen once they were counted
  std::vector<ShownRow> shown_;  // the rows of the current drawing, from row shownFirst_
  int shownFirst_ = 0;            // 0: none read for the current drawing
  int shownRows_ = 32;
  std::string problem_;
  bool withoutIndex_ = false;
  std::optional<ClientRows> tableRows_;  // the rows read from the table
};

}  // namespace vt
