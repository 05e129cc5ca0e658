/*
 * Computes the group view's column widths, titles, captions and the place of a person from the
 * arguments alone, with no state kept between calls. Groups and member columns count from 1, so
 * each index into a vector is one less and is guarded by a range check.
 */
#include "views/group/group_rules.h"

#include "core/xstring.h"
#include "text/dates.h"
#include "views/common/navigation_rules.h"

namespace vt::group {

namespace {

std::string doubledAmpersands(const std::string& text) { return StrTran(text, "&", "&&"); }

}  // namespace

// The two font flags act separately: useLargeFonts goes into the view layout, largeFontPref only
// into the time column's base width.
GroupLayout groupLayout(Size desktop, int members, bool useLargeFonts, bool largeFontPref, bool debugging) {
  const ViewLayout l = viewLayout(desktop, useLargeFonts, debugging);
  const ColumnWidths w = splitColumns(columnRoom(l), timeColumnBase(largeFontPref), members);
  return {l, w.column, w.timeColumn};
}

ColumnWidths switchedWidths(ColumnWidths now, int oldMembers, int newMembers, int timeBase) {
  // Four columns of 200 beside a time column of 100 give 900 to split anew. The base is passed
  // separately because now.timeColumn may include the remainder of an earlier split, which would
  // otherwise build up.
  return splitColumns(now.timeColumn + oldMembers * now.column, timeBase, newMembers);
}

int activeGroupIn(int activeGroup, int groupCount) {
  // With no groups at all the answer is still 1, so it is not proof that a group exists.
  return activeGroup < 1 || activeGroup > groupCount ? 1 : activeGroup;
}

std::string groupPageTitle(const std::string& systemName, const std::vector<std::string>& labels, int activeGroup,
                           Date date) {
  const bool inRange = activeGroup >= 1 && activeGroup <= int(labels.size());
  // With three labels, group 5 gives "Group 1" even if the first label is filled; group 2 with an
  // empty label gives "Group 2".
  const int g = inRange ? activeGroup : 1;
  const std::string head = "  " + systemName + ":  ";
  const std::string tail = " Schedule for " + DATETOWORDS(date, true);
  if (inRange && !labels[size_t(g - 1)].empty()) return head + labels[size_t(g - 1)] + tail;
  return head + "Group " + std::to_string(g) + tail;
}

std::string groupName(const std::vector<std::string>& labels, int activeGroup, bool headerDate, Date date) {
  const bool inRange = activeGroup >= 1 && activeGroup <= int(labels.size());
  const int g = inRange ? activeGroup : 1;
  // Only a label is doubled, "R&D" becoming "R&&D"; groupNameLabelText turns it back for display.
  std::string name = inRange && !labels[size_t(g - 1)].empty() ? doubledAmpersands(labels[size_t(g - 1)])
                                                               : "Group " + std::to_string(g) + " Schedule";
  if (headerDate) name += " - " + DTOC(date);
  return name;
}

std::string groupNameLabelText(const std::string& name) { return StrTran(name, "&&", "&"); }

std::string groupMenuCaption(const std::string& label, const std::string& names) {
  return label.empty() ? names : label;
}

std::string memberHeaderCaption(const std::string& name, const std::string& locationName, bool showLocation,
                                int lineSize) {
  if (!showLocation) return name;
  return name + "\r\n(" + headerLocationLine(locationName, lineSize < 1 ? 1 : lineSize) + ")";
}

std::string memberHeaderTip(const std::string& name) {
  // The literal is split after \xFA because the C of "Click" is a hex digit and would be read as
  // part of the escape.
  return "Right\xFA" "Click to Change Day's Location for " + name + ", Lock the Day or Print a Daily Schedule";
}

// A person in several groups stays in the active one. With groups {A, B} and {B, C}, B gives group
// 2, column 1 while group 2 is active, but group 1, column 2 when the active number is out of
// range.
GroupPlace groupOfPerson(const std::vector<std::vector<std::string>>& groups, int activeGroup,
                         const std::string& personCode) {
  auto positionIn = [&personCode](const std::vector<std::string>& codes) {
    for (size_t i = 0; i < codes.size(); ++i)
      if (codes[i] == personCode) return int(i) + 1;
    // 0 is no valid position, so the conditions below read it as not found.
    return 0;
  };
  if (activeGroup >= 1 && activeGroup <= int(groups.size()))
    if (const int c = positionIn(groups[size_t(activeGroup - 1)])) return {activeGroup, c, true};
  for (size_t g = 0; g < groups.size(); ++g)
    if (const int c = positionIn(groups[g])) return {int(g) + 1, c, true};
  return {};
}

}  // namespace vt::group
