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
  bool mayMoveUp = false;    // one row up (the daily OKTOMOVE(1), the week's OKTOMOVE(2))
  bool mayMoveDown = false;  // one row down or longer (the daily OKTOMOVE(2), the week's OKTOMOVE(4))
  // To the same rows of the previous or next column (the week's OKTOMOVE(1) and (3)); views
  // without day moves leave them false and get no such items.
  bool mayMoveLeft = false;
  bool mayMoveRight = false;
  std::string pasteLabel;    // the paste buffer's label; empty while it holds nothing
  Date date;                 // the day of the pressed column
  Date today;
  int location = 1;          // position of the day's location
  const Settings* settings = nullptr;
  // The view and its column (the daily view: 1 and 0); a view other than the daily one hands
  // them to the repeat booking, which reads the entry from that column.
  int view = 1;
  int column = 0;
  // The window the display and update items name.
  std::string owner = "MainWindow";
  // Every unclaimed appointment gets the status submenu, with the dispositions whenever any are
  // listed (the week); otherwise by the confirmation and disposition settings (the daily view).
  bool statusForEveryAppointment = false;
  // The group: "Add Appointment" without its Enter text (Enter edits the cell there), "Insert a "
  // before the task wording and "Insert a Group Task" for every member at once after it.
  bool addAppointmentShortcut = true;
  bool groupTask = false;
};

// Runs a named operation of the view: the click first when asked.
using SlotMenuRunner = std::function<void(bool click, const std::string& name, const OperationArgs& args)>;

// The items that act on the day of the menu's column as they run: its rows and entry, the day a
// move goes to, the entry repeated forward or named in a confirmation mail. Each runs only on the
// day it was offered for (stillOffered, column_loader.h); the others act on the client alone.
bool actsOnTheDay(const std::string& name);

// STATUSMENUTITLE: the title of the status submenu for a status code.
std::string STATUSMENUTITLE(std::string_view statusCode, const Settings& s);
// The follow-up items ("1 Week: <date>", ...) and their separator; nothing for an empty list. Each
// item's action is what NEXTAPPOINTMENTBLOCK gives: one copy, that many weeks later, no question.
void ADDNEXTAPPOINTMENTS(MenuModel& submenu, const SlotMenuFacts& f, const SlotMenuRunner& run);
// The action of a break kind's insert item, and of a disposition item.
std::function<void()> BREAKBLOCK(int position, const SlotMenuRunner& run);
std::function<void()> DISPOSITIONBLOCK(int row, const std::string& code, const SlotMenuRunner& run);

// The whole slot menu of a row (no items: no menu is shown). Closed rows and Shift on a booked row
// are the caller's (they show no menu).
MenuModel slotMenuModel(const SlotMenuFacts& f, const SlotMenuRunner& run);

// The arguments SCHEDULEFORWARD gets: row, key, date (yyyymmdd), location, step, count, label;
// then, outside the daily view, the view and the column the entry stands in.
OperationArgs scheduleForwardArgs(const SlotMenuFacts& f, int step, int count, const std::string& label);

}  // namespace vt
