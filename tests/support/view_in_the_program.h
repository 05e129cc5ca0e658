#pragma once
// The week and the group view in the running program, on a display of their own with a window
// manager: the view chosen from the File menu, and the stored days read back by python3-dbf, an
// independent reader of the table.

#include <sys/types.h>

#include <string>

#include "core/date.h"
#include "in_the_program.h"

namespace vt::test {

// How the File menu reaches a view: the keys that choose its item, the milestone line it writes
// once it shows, and a part of its window's title.
struct ViewChoice {
  std::string keys;
  std::string event;
  std::string title;
};
ViewChoice weekView(const std::string& title);
ViewChoice groupView(const std::string& title);

class ViewInTheProgram : public InTheProgram {
 protected:
  // `program`: the program's executable.
  explicit ViewInTheProgram(std::string program);

  // Once the daily view of `pid` shows, the view chosen from the File menu; the view's window ("" when
  // it did not show).
  std::string openView(pid_t pid, const ViewChoice& view) const;
  // The days stored for `day` (of `person` only, unless empty), one line each, sorted: the python
  // expression `shown` over the record `r` and its entries `e` (the fields of each entry).
  std::string storedDays(const std::string& shown, Date day, const std::string& person = {}) const;
};

}  // namespace vt::test
