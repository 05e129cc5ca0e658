#pragma once
// GETSCHEDULEDATE: the small dialog "  Jump to a Specific Date" that every schedule view opens on
// Alt+D. Enter takes the typed date (month and day alone fall into the current year), Esc or
// closing the window cancels, a right click on the field opens the month calendar and a day picked
// there is taken at once. The dialog opens where it was last closed (centred the first time).

#include <functional>
#include <optional>
#include <string>

#include "core/date.h"

class QWidget;

namespace vt {

class SLEPic;

// The dialog: true when a date was taken that differs from Schedule_Date, which then holds it.
bool scheduleDateDialog();

// Installs the dialog as GETSCHEDULEDATE (daily_later.h), for the three views' Alt+D.
void installDateJump();

// What a closed dialog hands back: nothing unless it was accepted with a date that is not the shown
// one.
std::optional<Date> jumpResult(int status, Date value, Date shown);

// Replaceable by tests: today's date (the year a month and day fall into), the date picker, and a
// look at the dialog once it is shown (before its loop runs).
struct DateJumpHooks {
  std::function<Date()> today;
  std::function<bool(QWidget* dialog, SLEPic* field, const std::string& title)> pickDate;
  std::function<void(QWidget* dialog)> shown;
};
DateJumpHooks& dateJumpHooks();
// Forgets the remembered place (tests).
void forgetDateJumpPlace();

}  // namespace vt
