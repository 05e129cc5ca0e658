#pragma once
// The arithmetic of the group view, free of widgets: the window's and the grid's sizes, the widths
// after a change of group, the window title and the group's name, a member header's caption and
// tip, and the group that shows a person.

#include <string>
#include <vector>

#include "core/date.h"
#include "platform/gui/geometry.h"
#include "views/common/ui/view_layout.h"

namespace vt::group {

// The sizes of SETUPGROUPVIEW, from the desktop's available area.
struct GroupLayout : ViewLayout {
  int columnWidth;     // nColumnWidth
  int timeColumnWidth; // nTimeColumnWidth
};
// largeFontPref is the user's preference lUseLargeFont (the time column's base width, 135 or 100).
GroupLayout groupLayout(Size desktop, int members, bool useLargeFonts, bool largeFontPref, bool debugging);

// The widths after a change from one member count to another: the total of the time column and
// the member columns is kept, the member columns share what the time column's base leaves, and the
// time column takes the remainder.
ColumnWidths switchedWidths(ColumnWidths now, int oldMembers, int newMembers, int timeBase);

// nActiveGroup within the groups: 0 or past the end gives 1.
int activeGroupIn(int activeGroup, int groupCount);

// GROUPPAGETITLE: "  " + system name + ":  " + the label (or "Group " + n) + " Schedule for " + the
// date in words. A group number out of range is taken as group 1 in the numbered form.
std::string groupPageTitle(const std::string& systemName, const std::vector<std::string>& labels, int activeGroup,
                           Date date);
// GROUPNAME: the label with "&" doubled, or "Group " + n + " Schedule"; " - " and the date follow
// while the header date is on.
std::string groupName(const std::vector<std::string>& labels, int activeGroup, bool headerDate, Date date);
// The name label's text: GROUPNAME with each doubled "&" shown once (the label shows text as
// written, where the doubling keeps a caption's "&" from marking a hotkey).
std::string groupNameLabelText(const std::string& groupName);
// The group menu's caption of group i: its label, else its members' names. A menu caption marks
// its hotkey with "~" and shows "&" as written.
std::string groupMenuCaption(const std::string& label, const std::string& names);

// A member header's caption: the name and, when shown, CR LF and "(" + the location's first line
// at lineSize characters + ")". A line size below 1 counts as 1.
std::string memberHeaderCaption(const std::string& name, const std::string& locationName, bool showLocation,
                                int lineSize);
std::string memberHeaderTip(const std::string& name);

// The group and member column that show a person: the active group when it holds the person, else
// the first group that does; `found` false (group 1, column 1) when none does.
struct GroupPlace {
  int group = 1;
  int column = 1;
  bool found = false;
};
GroupPlace groupOfPerson(const std::vector<std::vector<std::string>>& groups, int activeGroup,
                         const std::string& personCode);

}  // namespace vt::group
