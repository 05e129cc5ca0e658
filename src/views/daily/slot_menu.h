#pragma once
// The slot menu: the pop-up menu of a right click on a row of a schedule grid, built afresh for
// every click as a menu model from the facts of the clicked entry, with its status section and its
// schedule-forward submenu. The builder reads nothing but its facts and reaches every operation by
// name through the runner it is given, so the same builder serves each view with its own facts and
// runner, and tests read the model without showing a menu.

#include "app/settings.h"
#include "core/date.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vt {

struct SlotMenuFacts {
  int row = 0;               // the entry's first grid row
  std::string key;           // empty on a free row
  long length = 0;           // the entry's length in minutes
  std::string statusCode;
  bool closed = false;
  int lockStatus = 0;        // 0 open, + 1 location locked, + 2 day locked
  bool viewOnly = false;
  bool showShortcuts = true;
  bool mayMoveUp = false;    // OKTOMOVE(1)
  bool mayMoveDown = false;  // OKTOMOVE(2)
  std::string pasteLabel;    // the paste buffer's label; empty while it holds nothing
  Date date;                 // the shown day
  Date today;
  int location = 1;          // position of the day's location
  const Settings* settings = nullptr;
};

// Runs a named operation of the view: the click first when asked.
using SlotMenuRunner = std::function<void(bool click, const std::string& name, const OperationArgs& args)>;

// STATUSMENUTITLE: the title of the status submenu for a status code.
std::string STATUSMENUTITLE(std::string_view statusCode, const Settings& s);
// The follow-up items ("1 Week: <date>", ...) and their separator; nothing for an empty list.
void ADDNEXTAPPOINTMENTS(MenuModel& submenu, const SlotMenuFacts& f, const SlotMenuRunner& run);
// The action of a break kind's insert item, and of a disposition item.
std::function<void()> BREAKBLOCK(int position, const SlotMenuRunner& run);
std::function<void()> DISPOSITIONBLOCK(int row, const std::string& code, const SlotMenuRunner& run);

// The whole slot menu of a row (no items: no menu is shown). Closed rows and Shift on a booked row
// are the caller's (they show no menu).
MenuModel slotMenuModel(const SlotMenuFacts& f, const SlotMenuRunner& run);

// The arguments SCHEDULEFORWARD gets: row, key, date (yyyymmdd), location, step, count, label.
OperationArgs scheduleForwardArgs(const SlotMenuFacts& f, int step, int count, const std::string& label);

}  // namespace vt
