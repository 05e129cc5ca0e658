#pragma once
// The printed group day: the day the group view shows, a time column and one column per member of
// the group, every entry a box over its rows, carried over from page to page (schedule_sheet.h).
// Two or three members print in portrait with up to 28 rows a page, more members in landscape with
// up to 20; all members are printed side by side on every page.
//
// A run prints value copies of the member columns and of their headers' state taken when it
// starts, so a refresh of the group view during the run cannot change what prints.

#include <functional>
#include <string>
#include <vector>

#include "core/date.h"
#include "print/schedule_sheet.h"

namespace vt {

// A member column's header as the group view holds it: the member's position in the persons, the
// day's location position, and whether that location or the member's day is locked.
struct GroupColumnHeader {
  int person = 0;
  int location = 1;
  bool locationLocked = false;
  bool dayLocked = false;
};

// The group sheet's form of the schedule sheet for a group of `members`.
SheetVariant groupSheetVariant(int members);

// The names the group sheet prints. They are its own: the group view names its groups its own way.
namespace group_sheet {
// The group's label when it has one, else the profession's word + " Group " + the number.
std::string GROUPNAME(int group, const Settings& s);
// The name of the person at `position` in the persons (from 1); "* Unknown *" outside the list.
std::string PERSONNAME(int position, const Settings& s);
}  // namespace group_sheet

// The group's name + " Schedule for " + the day in words with its weekday.
std::string groupSheetTitle(const std::string& groupName, Date scheduleDate);
// A member column's heading, lowest line first: "(" + the location's name + ")", the member's name.
std::vector<std::string> groupColumnHeading(const std::string& personName, const std::string& locationName);
// The member columns as printed: each column takes its header's location and locks.
SheetColumns groupSheetColumns(SheetColumns columns, const std::vector<GroupColumnHeader>& headers);
// The facts of the shown group's day from the program's state: title, grid rows, time labels,
// member headings, and now as the moment of printing.
SheetFacts groupSheetFacts(int group, const std::vector<GroupColumnHeader>& headers);

// The group sheet laid out on an open presentation space.
void layGroupSchedule(PrintSurface& ps, const FontTable& fonts, const SheetColumns& members, const SheetFacts& facts,
                      const Settings& s, const ClientLookup& clients);

// Prints the shown day of group `group`: portrait for two or three members, landscape for more,
// legal with `UseLegalPaper`; nothing and no sound when the printer dialog is cancelled, or when the
// grid has no rows or the group no members.
void PRINTGROUPSCHEDULE(int group, SheetColumns members, std::vector<GroupColumnHeader> headers);

// What the group view shows: the active group, its member columns (Group_Data) and their headers
// (aGroupColumnHeaders). The group view installs the source; the operation "PRINTGROUPSCHEDULE"
// prints what it gives.
struct ShownGroup {
  int group = 0;
  SheetColumns members;
  std::vector<GroupColumnHeader> headers;
};
std::function<ShownGroup()>& shownGroup();

}  // namespace vt
