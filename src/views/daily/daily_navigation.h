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

class QLabel;
class QWidget;

namespace vt {

struct SlotRecord;
class ClickStatic;

// The rules, free of widgets.

// The date `step` days on, then on in the same direction while its weekday (Sunday first) is not
// a working day. With no working day at all, the date one step on.
Date stepWorkingDay(Date from, int step, const std::array<bool, 7>& workingDays);

// The person item after a step from the ticked item `ticked` (1..count) in a list of `count`,
// wrapping round at both ends. With no ticked item (0: the shown person is not in the list) a
// step forward gives the first person and a step back the last.
int steppedPerson(int ticked, int step, int count);

// The location header's caption: the date in words with its weekday, and the location's name
// after "  -  " when the header shows it.
std::string locationHeaderCaption(Date date, const std::string& locationName, bool showLocation);

// The first row (1-based) whose key is exactly `key`; 1 when none is.
int clientSlot(const std::vector<SlotRecord>& rows, std::string_view key);

// The cursor moves that scroll an entry of `entryRows` rows fully into view once the cursor stands
// on its first row, on visible line `linePosition` of `lineCount`: on the last or the
// next-to-last line a move down over its other rows and back up; elsewhere none.
std::vector<int> revealMoves(int linePosition, int lineCount, int entryRows);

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
