// The group view's headers and scroll marks as a user meets them: switching between groups of 3, 9
// and 20 members, each header names its member and location whole or cut at its end; the end of a
// long day blanks the lower scroll mark.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

#include "app/prefs.h"
#include "app/settings.h"
#include "core/date.h"
#include "daily_start.h"
#include "view_script.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/tables/work_area.h"
#include "ui/common/display.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/daily/daily_schedule.h"
#include "views/group/group_parts.h"
#include "views/group/group_schedule.h"

namespace vt {
namespace {

const std::string T(1, dayrec::kTokenEnd);

using test::keyEvent;
using test::nothing;
using Script = test::ViewScript<GroupViewHooks>;

// What a header shows: its lines, whether each fits the header, its tip, and the contrast of its
// text on its background.
struct Shown {
  QStringList lines;
  bool fits = true;
  std::string tip;
  double contrast = 0;
};
Shown shownHeader(int c) {
  Shown s;
  ClickStatic* h = group::parts().headers.headers[size_t(c - 1)];
  s.lines = h->text().split(QStringLiteral("\r\n"));
  const QFontMetrics fm(h->font());
  for (const QString& line : s.lines) s.fits = s.fits && fm.horizontalAdvance(line) <= h->contentsRect().width();
  s.tip = h->helpText();
  s.contrast = contrastRatio(h->palette().color(QPalette::WindowText), h->palette().color(QPalette::Window));
  return s;
}

// The daily view set up; its first wait goes on to the group view.
void setUpGoingToTheGroupView(Script& script) {
  script.steps.push_back([](EventLoop&) {
    prefs().nCurrentView = 3;
    return nothing();
  });
  DAILYSCHEDULE(nullptr);
}

TEST(GroupSwitch, EveryHeaderIsCaptionedAgainWholeOrCutAtItsEnd) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  // Three groups over one office: the 20-member group shows Person 2 in column 1 (Person 1 there in
  // the 9-member group) and Persons 3 to 9 in the columns they have in the 9-member group.
  std::string office = "SystemAdministrator=&Administrator&\r\nGroupMax=20\r\nShowHeaderLocation=Yes\r\n";
  // Codes of two digits: "P1" and "P10" would both be P1000000.
  std::string members = "P02,P01";
  for (int i = 1; i <= 19; ++i) {
    const std::string code = (i < 10 ? "P0" : "P") + std::to_string(i);
    office += "Person=Person " + std::to_string(i) + ";" + code + "\r\n";
    if (i > 2) members += "," + code;
  }
  office += "Person=Annabelle Dunn-Feathers;ANNA\r\nGroup=Three=P02,P01,P03\r\n"
            "Group=Whole Office=P01,P02,P03,P04,P05,P06,P07,P08,P09\r\nGroup=Twenty=" + members + ",ANNA\r\n"
            "Location=1=Main Office;1\r\nLocation=2=Riverside Branch;4\r\nNormal Office Hours = 8:00 - 17:00\r\n";
  start.data.write("Vantrel.Ini", office);
  Script script(groupViewHooks(), 3);
  setUpGoingToTheGroupView(script);
  const Date monday = Date::fromYmd(2024, 3, 4);
  auto other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
  ScheduleStore store(*other);
  auto day = [](const char* stamp, long location) {
    return dayrec::stampToken(stamp) + T + dayrec::locationToken(location) + T;
  };
  ASSERT_EQ(store.storeDay("P0100000", monday, day("36000.00", 2), nullptr), StoreOutcome::Stored);
  ASSERT_EQ(store.storeDay("P0200000", monday, day("36001.00", 1), nullptr), StoreOutcome::Stored);
  ASSERT_EQ(store.storeDay("P0300000", monday, day("36002.00", 2), nullptr), StoreOutcome::Stored);
  currentPosition().Schedule_Date = monday;
  prefs().nActiveGroup = 2;

  std::vector<Shown> nine, twenty, three;
  script.steps.push_back([&](EventLoop&) {
    for (int c = 1; c <= 9; ++c) nine.push_back(shownHeader(c));
    group::SELECTGROUP(3);
    for (int c = 1; c <= 20; ++c) twenty.push_back(shownHeader(c));
    group::SELECTGROUP(1);
    for (int c = 1; c <= 3; ++c) three.push_back(shownHeader(c));
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);

  ASSERT_EQ(twenty.size(), 20u);
  for (size_t i = 0; i < twenty.size(); ++i) {
    const Shown& s = twenty[i];
    ASSERT_EQ(s.lines.size(), 2) << "column " << i + 1 << ": " << s.lines.join(" / ").toStdString();
    EXPECT_TRUE(s.fits) << "column " << i + 1 << ": " << s.lines.join(" / ").toStdString();
    EXPECT_TRUE(s.lines[1].startsWith(QLatin1Char('('))) << "cut at its end, not in front: column " << i + 1;
    EXPECT_TRUE(s.lines[0].startsWith(QStringLiteral("P")) || s.lines[0].startsWith(QStringLiteral("A")))
        << "column " << i + 1;
  }
  EXPECT_EQ(twenty[2].tip.rfind("Person 3 (Riverside Branch)|", 0), 0u) << twenty[2].tip;
  EXPECT_NE(twenty[19].tip.find("Annabelle Dunn-Feathers"), std::string::npos);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].lines.join(QStringLiteral("/")).toStdString(), "Person 2/(Main Office)");
  EXPECT_EQ(three[1].lines.join(QStringLiteral("/")).toStdString(), "Person 1/(Riverside Branch)");
  EXPECT_EQ(three[2].lines.join(QStringLiteral("/")).toStdString(), "Person 3/(Riverside Branch)");
  for (const Shown& s : three) EXPECT_TRUE(s.fits);
  // A location's colour that stands out too little on the header gives way to black or white.
  for (const Shown& s : three) EXPECT_GE(s.contrast, 4.5) << s.lines.join(QStringLiteral("/")).toStdString();
}

TEST(GroupSwitch, TheLowerScrollMarkIsBlankAtTheEndOfTheDay) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini",
                   "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\n"
                   "Group=Pair=BERG,DIAZ\r\nInterval=10\r\nDayStart=6:00\r\nDayEnd=22:00\r\n"
                   "Normal Office Hours = 6:00 - 22:00\r\n");
  Script script(groupViewHooks(), 3);
  setUpGoingToTheGroupView(script);
  auto marks = [] {
    auto* upper = GroupWindow->findChild<QLabel*>("oUpperScrollMark");
    auto* lower = GroupWindow->findChild<QLabel*>("oLowerScrollMark");
    return upper->text().toStdString() + lower->text().toStdString();
  };
  std::string atStart, atEnd;
  int lastRow = 0, cargo = 0;
  script.steps.push_back([&](EventLoop&) {
    Browse* grid = GroupWindow->findChild<Browse*>("oGroupBrowser");
    group::parts().JUMPTOCELL(2, 1);
    grid->moveToTop();
    return keyEvent(key::kHome, grid);
  });
  script.steps.push_back([&](EventLoop&) {
    atStart = marks();
    return keyEvent(key::kEnd, GroupWindow->findChild<Browse*>("oGroupBrowser"));
  });
  script.steps.push_back([&](EventLoop&) {
    atEnd = marks();
    Browse* grid = GroupWindow->findChild<Browse*>("oGroupBrowser");
    cargo = grid->cargo;
    lastRow = grid->lastPosition();
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);
  EXPECT_EQ(atStart, " *");
  EXPECT_GT(cargo, lastRow - 3) << "the cursor went to the day's end";
  EXPECT_EQ(atEnd, "* ") << "the last row is shown";
}

// The cursor on a row free in the group shown, inside an entry of the member the next group shows
// in its column: after the switch, between groups of the same size and of other sizes alike, it
// rests on that entry's first row. The members' days carry one stamp, so no load finds its column's
// stamp changed.
TEST(GroupSwitch, TheCursorRestsOnAnEntrysFirstRowAfterEverySwitch) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini",
                   "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\n"
                   "Person=Eva Fox;FOX\r\nPerson=Gus Gray;GRAY\r\nPerson=Hal Hill;HILL\r\n"
                   "Group=One=BERG,DIAZ\r\nGroup=Two=FOX,GRAY\r\nGroup=Three=BERG,DIAZ,HILL\r\n"
                   "Normal Office Hours = 8:00 - 17:00\r\n");
  Script script(groupViewHooks(), 3);
  setUpGoingToTheGroupView(script);
  const Date monday = Date::fromYmd(2024, 3, 4);
  currentPosition().Schedule_Date = monday;
  auto other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
  ScheduleStore store(*other);
  // Rows of 20 minutes from 08:00: Eva Fox's entry on rows 10 to 12, Anna Berg's on rows 9 to 11.
  const std::string F(1, dayrec::kFieldEnd);
  auto day = [&](long first, const std::string& key) {
    return dayrec::stampToken("36000.00") + T + dayrec::locationToken(1) + T + std::to_string(first) + F + key + F +
           "1" + F + "60" + F + F + F + F + F + " " + F + T;
  };
  for (const char* member : {"DIAZ0000", "GRAY0000", "HILL0000"})
    ASSERT_EQ(store.storeDay(member, monday, dayrec::stampToken("36000.00") + T + dayrec::locationToken(1) + T, nullptr),
              StoreOutcome::Stored);
  ASSERT_EQ(store.storeDay("FOX00000", monday, day(660, "C0000001"), nullptr), StoreOutcome::Stored);
  ASSERT_EQ(store.storeDay("BERG0000", monday, day(640, "C0000002"), nullptr), StoreOutcome::Stored);

  std::vector<int> rows;
  script.steps.push_back([&](EventLoop&) {
    Browse* grid = GroupWindow->findChild<Browse*>("oGroupBrowser");
    // Row 12 is free in group One's first column (Anna Berg); in group Two Eva Fox's entry covers it.
    group::parts().JUMPTOAPPT(1, 12);
    rows.push_back(grid->cargo);
    group::SELECTGROUP(2);
    rows.push_back(grid->cargo);
    // Row 10 is Eva Fox's first row; in group Three (three members) Anna Berg's entry covers it.
    group::SELECTGROUP(3);
    rows.push_back(grid->cargo);
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);
  EXPECT_EQ(rows, (std::vector<int>{12, 10, 9}));
}

}  // namespace
}  // namespace vt
