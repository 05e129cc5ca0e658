#pragma once
// Moving through days, persons and locations in the daily view, and the controls of the day
// panel's right column that do it: the person box, the client button and the move-day strip (the
// month calendar above them is month_calendar.h). Every change of the shown date or person loads
// the day through the daily column (LOADDAILYSCHEDULE mode 1) and keeps the calendar, the window
// title, the person menu's tick and the person captions in step.
//
// installDailyNavigation installs the operations by name (daily_later.h): SKIPADAY, SKIPPERSON,
// SELECTPERSON, UPDATEPERSONMENU, SELECTLOCATION, SETLOCATION, JUMPTOAPPT.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "views/common/navigation_rules.h"

class QLabel;
class QWidget;

namespace vt {

struct SlotRecord;
class ClickStatic;

// The rules, free of widgets.

// The person item after a step from the ticked item `ticked` (1..count) in a list of `count`,
// wrapping round at both ends. With no ticked item (0: the shown person is not in the list) a
// step forward gives the first person and a step back the last.
int steppedPerson(int ticked, int step, int count);

// The location header's caption: the date in words with its weekday, and the location's name
// after "  -  " when the header shows it.
std::string locationHeaderCaption(Date date, const std::string& locationName, bool showLocation);

// The operations.

void SKIPADAY(int step);
void SKIPPERSON(int step);
void SELECTLOCATION(int item);
void SETLOCATION(int index, bool clearDayLock = false);
int CLIENTSLOT(std::string_view key);
void JUMPTOAPPT(std::string_view key);

// The person box's caption (null before MAKEPERSONBOX).
QLabel* oPersonBox();
// The move-day icons and the client button's statics (null before they are made).
ClickStatic* moveDayButton(int id);
ClickStatic* clientButton();

// Installs the operations above under their names.
void installDailyNavigation();

// Loads the shown person's shown date into the daily column (mode 1).
void loadShownDay();

// Takes the panel controls down again (tests that build them on a window of their own).
void forgetNavigationControls();

}  // namespace vt
