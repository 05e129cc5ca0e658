#include "views/group/group_rules.h"

#include <gtest/gtest.h>

#include "views/common/navigation_rules.h"

namespace vt::group {
namespace {

TEST(GroupRules, WidthsOfTheSetUp) {
  // 1280 wide, five members: the browse 1248 wide, members 226, the time column what is left.
  GroupLayout l = groupLayout({1280, 1024}, 5, false, false, false);
  EXPECT_EQ(l.window, (Size{1280, 1024}));
  EXPECT_EQ(l.frame, (Size{1260, 921}));
  EXPECT_EQ(l.grid.w, 1248);
  EXPECT_EQ(l.columnWidth, 226);
  EXPECT_EQ(l.timeColumnWidth, 102);
  // Large fonts: a lower frame, a wider time column.
  l = groupLayout({1280, 1024}, 5, true, true, false);
  EXPECT_EQ(l.frame.h, 911);
  EXPECT_EQ(l.columnWidth, 219);
  EXPECT_EQ(l.timeColumnWidth, 137);
  // Twenty members still share the width; the total stays that of the browse less the scroll bar.
  l = groupLayout({1280, 1024}, 20, false, false, false);
  EXPECT_EQ(l.columnWidth, 56);
  EXPECT_EQ(l.timeColumnWidth + 20 * l.columnWidth, 1248 - 16);
  // While debugging the window starts at 40 % of the desktop and keeps on it.
  l = groupLayout({1000, 800}, 3, false, false, true);
  EXPECT_EQ(l.windowPos, (Pos{400, 0}));
  EXPECT_EQ(l.window.w, 600);
}

TEST(GroupRules, WidthsAfterAChangeOfGroupKeepTheTotal) {
  struct Case {
    ColumnWidths now;
    int from, to, base;
    int column, time;
  } cases[] = {
      {{100, 200}, 3, 5, 100, 120, 100},
      {{100, 200}, 3, 4, 100, 150, 100},
      {{100, 150}, 4, 3, 100, 200, 100},
      {{100, 200}, 3, 7, 100, 85, 105},
      {{100, 200}, 3, 3, 100, 200, 100},
      // Large fonts: the time column keeps the set-up's wider base.
      {{135, 200}, 3, 5, 135, 120, 135},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    const ColumnWidths w = switchedWidths(c.now, c.from, c.to, c.base);
    EXPECT_EQ(w.column, c.column);
    EXPECT_EQ(w.timeColumn, c.time);
    EXPECT_EQ(w.timeColumn + c.to * w.column, c.now.timeColumn + c.from * c.now.column);
  }
}

TEST(GroupRules, TitleAndName) {
  const Date monday = Date::fromYmd(2010, 3, 8);
  const std::vector<std::string> labels{"Front & Back", ""};
  EXPECT_EQ(groupPageTitle("Vantrel", labels, 1, monday), "  Vantrel:  Front & Back Schedule for Monday,  March 8, 2010");
  EXPECT_EQ(groupPageTitle("Vantrel", labels, 2, monday), "  Vantrel:  Group 2 Schedule for Monday,  March 8, 2010");
  EXPECT_EQ(groupPageTitle("Vantrel", labels, 0, monday), "  Vantrel:  Group 1 Schedule for Monday,  March 8, 2010");
  EXPECT_EQ(groupPageTitle("Vantrel", labels, 3, monday), "  Vantrel:  Group 1 Schedule for Monday,  March 8, 2010");
  EXPECT_EQ(groupName(labels, 1, false, monday), "Front && Back");
  EXPECT_EQ(groupNameLabelText(groupName(labels, 1, false, monday)), "Front & Back");
  EXPECT_EQ(groupName(labels, 2, false, monday), "Group 2 Schedule");
  EXPECT_EQ(groupName(labels, 9, false, monday), "Group 1 Schedule");
  EXPECT_EQ(groupName(labels, 2, true, monday), "Group 2 Schedule - 03/08/10");
  EXPECT_EQ(activeGroupIn(0, 2), 1);
  EXPECT_EQ(activeGroupIn(3, 2), 1);
  EXPECT_EQ(activeGroupIn(2, 2), 2);
  EXPECT_EQ(groupMenuCaption("Front & Back", "A. Berg, C. Diaz"), "Front & Back");
  EXPECT_EQ(groupMenuCaption("", "A. Berg, C. Diaz"), "A. Berg, C. Diaz");
}

TEST(GroupRules, MemberHeaders) {
  EXPECT_EQ(memberHeaderCaption("Anna Berg", "Riverside Branch", false, 30), "Anna Berg");
  EXPECT_EQ(memberHeaderCaption("Anna Berg", "Riverside Branch", true, 30), "Anna Berg\r\n(Riverside Branch)");
  EXPECT_EQ(memberHeaderCaption("Anna Berg", "Riverside Branch", true, 12), "Anna Berg\r\n(Riverside)");
  // A header too narrow for any character still shows the location's first one.
  EXPECT_EQ(memberHeaderCaption("Anna Berg", "Riverside Branch", true, -2), "Anna Berg\r\n(R)");
  EXPECT_EQ(memberHeaderTip("Anna Berg"),
            "Right\xFA" "Click to Change Day's Location for Anna Berg, Lock the Day or Print a Daily Schedule");
}

TEST(GroupRules, TheGroupThatShowsAPerson) {
  const std::vector<std::vector<std::string>> groups{{"A", "B", "C"}, {"C", "D"}, {"E", "D"}};
  struct Case {
    int active;
    std::string person;
    GroupPlace expected;
  } cases[] = {
      {1, "C", {1, 3, true}},   // in the active group: its column there
      {2, "C", {2, 1, true}},   // also in another group: the active one holds
      {1, "D", {2, 2, true}},   // the first group that holds the person
      {3, "D", {3, 2, true}},
      {1, "Z", {1, 1, false}},  // in no group
      {7, "A", {1, 1, true}},   // an active group out of range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.person);
    const GroupPlace p = groupOfPerson(groups, c.active, c.person);
    EXPECT_EQ(p.group, c.expected.group);
    EXPECT_EQ(p.column, c.expected.column);
    EXPECT_EQ(p.found, c.expected.found);
  }
}

TEST(GroupRules, NextWorkingDayAndCurrentHour) {
  const std::array<bool, 7> mondayToFriday{false, true, true, true, true, true, false};
  EXPECT_EQ(stepWorkingDay(Date::fromYmd(2024, 3, 4), -1, mondayToFriday), Date::fromYmd(2024, 3, 1));
  EXPECT_EQ(stepWorkingDay(Date::fromYmd(2024, 3, 8), 1, mondayToFriday), Date::fromYmd(2024, 3, 11));
  const std::vector<int> hours{8, 8, 8, 9, 9, 9, 10};
  EXPECT_EQ(currentHourRow(hours, 9, 1), 4);
  EXPECT_EQ(currentHourRow(hours, 9, 4), 0);
  EXPECT_EQ(currentHourRow(hours, 14, 1), 0);
}

}  // namespace
}  // namespace vt::group
