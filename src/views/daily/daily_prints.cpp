#include "views/daily/daily_prints.h"

#include <cstdlib>

#include "print/client_address.h"
#include "print/client_sheet.h"
#include "print/day_sheet.h"
#include "print/group_sheet.h"
#include "print/week_sheet.h"
#include "ui/common/current_view.h"
#include "ui/common/display.h"
#include "views/common/daily_schedule.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/slot_summary_window.h"

namespace vt {

namespace {

// The client key an operation is given (its last argument).
std::string keyOf(const OperationArgs& args) { return args.empty() ? std::string() : args.back(); }

// A day printout of the shown day: arguments the location position and the column's name.
Operation dayPrint(void (*print)(int, ScheduleColumn)) {
  return [print](const OperationArgs& args, std::string*) {
    const ScheduleColumn* column = dailyColumn();
    if (!column) return false;
    print(args.empty() ? column->location : std::atoi(args[0].c_str()), *column);
    return true;
  };
}

}  // namespace

void installDailyPrints() {
  setDailyOperation("PRINTDAILYSCHEDULE", dayPrint(PRINTDAILYSCHEDULE));
  setDailyOperation("PRINTDAILYSUMMARY", dayPrint(PRINTDAILYSUMMARY));
  // The week view's Print menu item and print button: the shown week as the week view gives it.
  setDailyOperation("PRINTWEEKLYSCHEDULE", [](const OperationArgs&, std::string*) {
    if (!shownWeekColumns()) return false;
    PRINTWEEKLYSCHEDULE(shownWeekColumns()());
    return true;
  });
  // The group view's Print menu item and print button: the active group's shown day, its member
  // columns and their headers as the group view gives them.
  setDailyOperation("PRINTGROUPSCHEDULE", [](const OperationArgs&, std::string*) {
    if (!shownGroup()) return false;
    ShownGroup shown = shownGroup()();
    PRINTGROUPSCHEDULE(shown.group, std::move(shown.members), std::move(shown.headers));
    return true;
  });
  setDailyOperation("PRINTCLIENTDATA", [](const OperationArgs& args, std::string*) {
    PRINTCLIENTDATA(keyOf(args));
    return true;
  });
  setDailyOperation("CLIPADDRESS", [](const OperationArgs& args, std::string*) {
    CLIPADDRESS(keyOf(args));
    return true;
  });
  // The mail program's notice over the window of the view the user works in.
  setDailyOperation("SENDCLIENTMAIL", [](const OperationArgs& args, std::string*) {
    SENDCLIENTMAIL(keyOf(args), CURRENTWINDOW());
    return true;
  });
  summaryHooks().print = [] { PRINTCLIENTDATA(); };
}

}  // namespace vt
