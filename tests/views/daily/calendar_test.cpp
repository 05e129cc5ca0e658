// The month calendar: the month sheet's cells as a table, then the widget on a window with the
// daily column over a real schedule table: day clicks load, arrows and pop-ups only browse.
#include "daily_fixture.h"

#include <QApplication>
#include <QTest>

#include "core/xstring.h"
#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "views/common/month_grid.h"
#include "views/daily/daily_navigation.h"
#include "views/daily/month_calendar.h"

namespace vt::test {
namespace {

std::vector<int> days(const MonthSheet& s, int from, int to) {
  std::vector<int> out;
  for (int n = from; n <= to; ++n) out.push_back(s.cells[size_t(n - 1)].date.day());
  return out;
}

TEST(MonthSheet, FebruaryAndAugust2009) {
  MonthSheet feb = monthSheet(Date::fromYmd(2009, 2, 17), Date::fromYmd(2009, 2, 17));
  EXPECT_EQ(feb.cells[0].date, Date::fromYmd(2009, 2, 1));
  for (int n = 1; n <= 28; ++n) EXPECT_TRUE(feb.cells[size_t(n - 1)].inMonth) << n;
  EXPECT_EQ(feb.cells[28].date, Date::fromYmd(2009, 3, 1));
  EXPECT_EQ(feb.cells[41].date, Date::fromYmd(2009, 3, 14));
  for (int n = 29; n <= 42; ++n) EXPECT_EQ(feb.cells[size_t(n - 1)].colour, 8) << n;
  EXPECT_EQ(feb.selected, 17);
  EXPECT_EQ(feb.cells[16].colour, 3);
  EXPECT_EQ(feb.cells[15].colour, -3);

  MonthSheet aug = monthSheet(Date::fromYmd(2009, 8, 31), Date::fromYmd(2009, 9, 1));
  EXPECT_EQ(days(aug, 1, 7), (std::vector<int>{26, 27, 28, 29, 30, 31, 1}));
  EXPECT_EQ(aug.cells[5].colour, 8);
  EXPECT_EQ(aug.cells[6].colour, -3);
  EXPECT_EQ(aug.cells[36].date, Date::fromYmd(2009, 8, 31));
  EXPECT_EQ(days(aug, 38, 42), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(aug.selected, 0);  // the selected date lies in September
  EXPECT_EQ(aug.cells[37].colour, 8);
  EXPECT_EQ(BOW(Date::fromYmd(2009, 8, 1)), Date::fromYmd(2009, 7, 26));
}

TEST(MonthSheet, AnchorMovesAndSelectionMoves) {
  struct Case {
    Date anchor;
    int months;
    Date expected;
  } cases[] = {
      {Date::fromYmd(2009, 12, 21), 1, Date::fromYmd(2010, 1, 21)},
      {Date::fromYmd(2009, 1, 10), -1, Date::fromYmd(2008, 12, 10)},
      {Date::fromYmd(2009, 12, 21), 12, Date::fromYmd(2010, 12, 21)},
      {Date::fromYmd(2009, 1, 31), 1, Date::fromYmd(2009, 2, 28)},   // a month's end keeps inside the month
      {Date::fromYmd(2008, 2, 29), -12, Date::fromYmd(2007, 2, 28)},
  };
  for (const Case& c : cases) EXPECT_EQ(moveAnchor(c.anchor, c.months), c.expected) << DTOS(c.anchor);

  MonthSheet s = monthSheet(Date::fromYmd(2009, 2, 17), Date::fromYmd(2009, 2, 17));
  EXPECT_TRUE(moveSelection(s, Date::fromYmd(2009, 2, 3)));
  EXPECT_EQ(s.selected, 3);
  EXPECT_EQ(s.cells[2].colour, 3);
  EXPECT_EQ(s.cells[16].colour, -3);
  EXPECT_FALSE(moveSelection(s, Date::fromYmd(2009, 3, 3)));
  EXPECT_EQ(s.selected, 3);
  EXPECT_EQ(priorMonth(1), 12);
  EXPECT_EQ(nextMonth(12), 1);
}

class CalendarTest : public DailyWindowTest {
 protected:
  void SetUp() override {
    DailyWindowTest::SetUp();
    sound = std::make_shared<RecordingSoundOutput>();
    installCommonServices(sound);
    prefs().Play_Sounds = true;
    currentPosition().Person_Code = "SMITH000";
    currentPosition().Schedule_Date = monday();
    const std::string T(1, dayrec::kTokenEnd);
    showStoredDay(dayrec::stampToken("45296.37") + T);
    installDailyNavigation();
    installMonthCalendar();
    MAKECALENDAR(panel);
    sound->clear();
    dailyOperationTrail().clear();
  }
  void TearDown() override {
    forgetMonthCalendar();
    DailyWindowTest::TearDown();
  }
  const MonthCalendarParts& cal() { return monthCalendar(); }
  // The cell of a date of the shown sheet.
  int cellOf(Date d) {
    for (int n = 1; n <= kMonthCells; ++n)
      if (cal().sheet.cells[size_t(n - 1)].date == d) return n;
    return 0;
  }
  static void press(QWidget* w, Qt::KeyboardModifiers m = {}) {
    QTest::mousePress(w, Qt::LeftButton, m, w->rect().center());
  }
  std::shared_ptr<RecordingSoundOutput> sound;
};

TEST_F(CalendarTest, ShowsTheMonthOfTheShownDay) {
  EXPECT_EQ(staticText(cal().caption), "December, 2026");
  EXPECT_EQ(cal().caption->helpText(), "Click to Jump to Today's Date");
  EXPECT_EQ(staticText(cal().oSelectMonthButton), "December");
  EXPECT_EQ(staticText(cal().oSelectYearButton), "2026");
  EXPECT_EQ(cal().prior->helpText(), "Move to November");
  EXPECT_EQ(cal().next->helpText(), "Move to January");
  const int n = cellOf(monday());
  EXPECT_EQ(cal().sheet.selected, n);
  EXPECT_EQ(cellColour(n), 3);
  EXPECT_EQ(staticText(cal().days[n - 1]), "14");
  EXPECT_EQ(cellColour(1), 8);  // 29 November
  EXPECT_EQ(currentSize(cal().panel), (Size{199, 249}));
}

TEST_F(CalendarTest, DayClickLoadsAndOtherClicksDoNothing) {
  const int selected = cellOf(monday());
  press(cal().days[selected - 1]);  // the selected day
  press(cal().days[0]);             // a grey day of November
  EXPECT_TRUE(sound->played().empty());
  EXPECT_EQ(currentPosition().Schedule_Date, monday());

  const Date wednesday = monday() + 2;
  const int n = cellOf(wednesday);
  press(cal().days[n - 1]);
  EXPECT_EQ(sound->played(), (std::vector<std::string>{"Click.Wav"}));
  EXPECT_EQ(currentPosition().Schedule_Date, wednesday);
  EXPECT_EQ(column.date, wednesday);  // loaded
  EXPECT_EQ(cal().sheet.selected, n);
  EXPECT_EQ(cellColour(n), 3);
  EXPECT_EQ(cellColour(selected), -3);
  EXPECT_EQ(frameLook(cal().days[n - 1]->parentWidget()), 13);
}

TEST_F(CalendarTest, ArrowsAndPopUpsOnlyBrowse) {
  press(cal().next);
  EXPECT_EQ(staticText(cal().caption), "January, 2027");
  EXPECT_EQ(cal().sheet.selected, 0);
  EXPECT_EQ(cal().prior->helpText(), "Move to December");
  EXPECT_EQ(cal().next->helpText(), "Move to February");
  EXPECT_EQ(frameLook(cal().next->parentWidget()), 15);
  QTest::mouseRelease(cal().next, Qt::LeftButton, {}, cal().next->rect().center());
  EXPECT_EQ(frameLook(cal().next->parentWidget()), 14);
  press(cal().prior, Qt::ControlModifier);
  EXPECT_EQ(staticText(cal().caption), "January, 2026");
  EXPECT_EQ(currentPosition().Schedule_Date, monday());
  EXPECT_EQ(column.date, monday());

  PopUpItems years = yearPopUpItems(Date::fromYmd(2009, 3, 1));
  EXPECT_EQ(years.captions.front(), "2004");
  EXPECT_EQ(years.captions.back(), "2014");
  EXPECT_EQ(years.captions.size(), 11u);
  EXPECT_EQ(years.captions[size_t(years.ticked - 1)], "2009");
  PopUpItems months = monthPopUpItems(cal().sheet.monthStart);
  EXPECT_EQ(months.captions.size(), 12u);
  EXPECT_EQ(months.ticked, 1);
  chooseCalendarYear(8);  // two years on
  EXPECT_EQ(staticText(cal().caption), "January, 2028");
  chooseCalendarMonth(12);
  EXPECT_EQ(staticText(cal().caption), "December, 2028");
  EXPECT_EQ(staticText(cal().oSelectMonthButton), "December");
  EXPECT_EQ(staticText(cal().oSelectYearButton), "2028");
  EXPECT_EQ(currentPosition().Schedule_Date, monday());

  // The shown date brought back: the month of the shown day, then a move within it.
  UPDATECALENDARDATE(monday());
  EXPECT_EQ(staticText(cal().caption), "December, 2026");
  EXPECT_EQ(cal().sheet.selected, cellOf(monday()));
  UPDATECALENDARDATE(monday() + 3);
  EXPECT_EQ(cal().sheet.selected, cellOf(monday() + 3));
  EXPECT_EQ(cellColour(cellOf(monday())), -3);
}

// Whatever the mouse was on when the month changed, every redraw colours each cell for the month
// it shows: one selected day, grey only for the days of other months.
TEST_F(CalendarTest, EveryRedrawColoursEachCellForItsOwnMonth) {
  const auto hoverOn = [](QWidget* w) {
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(w, &enter);
  };
  const auto cellsAsSheet = [&] {
    std::string wrong;
    int selected = 0;
    for (int n = 1; n <= kMonthCells; ++n) {
      const MonthCell& c = cal().sheet.cells[size_t(n - 1)];
      selected += cellColour(n) == 3;
      if (cellColour(n) != c.colour)
        wrong += " " + DTOC(c.date) + ":" + std::to_string(cellColour(n)) + "!=" + std::to_string(c.colour);
    }
    return wrong + (selected == 1 ? "" : " selected " + std::to_string(selected));
  };
  // A day clicked with the mouse still on it, then a date typed for another month.
  const int wednesday = cellOf(monday() + 2);
  hoverOn(cal().days[wednesday - 1]);
  press(cal().days[wednesday - 1]);
  ASSERT_EQ(cal().sheet.selected, wednesday);
  UPDATECALENDARDATE(Date::fromYmd(2027, 1, 20));
  EXPECT_EQ(staticText(cal().caption), "January, 2027");
  EXPECT_EQ(cellsAsSheet(), "");
  // The mouse on a day of January whose cell holds a day of March in the next month shown.
  const int lastOfJanuary = cellOf(Date::fromYmd(2027, 1, 31));
  hoverOn(cal().days[lastOfJanuary - 1]);
  UPDATECALENDARDATE(Date::fromYmd(2027, 2, 10));
  ASSERT_FALSE(cal().sheet.cells[size_t(lastOfJanuary - 1)].inMonth);
  EXPECT_EQ(cellsAsSheet(), "");
  UPDATECALENDARDATE(Date::fromYmd(2027, 4, 20));
  EXPECT_EQ(cellsAsSheet(), "");
}

// What the user sees after a run of day steps, clicks and month changes: one pink day, the shown
// one, and every day that was marked before drawn in the plain text colour again.
TEST_F(CalendarTest, OnlyTheShownDayIsDrawnMarkedAfterASequenceOfSteps) {
  const QColor pink = colorOf(clr::kPink);
  const QColor plain = QApplication::palette(cal().days[0]).color(QPalette::WindowText);
  const auto drawn = [this](int n) { return cal().days[size_t(n - 1)]->palette().color(QPalette::WindowText); };
  // The days drawn pink, and any day of the shown month drawn in neither pink nor the plain colour.
  const auto marks = [&] {
    std::string out;
    for (int n = 1; n <= kMonthCells; ++n) {
      const MonthCell& c = cal().sheet.cells[size_t(n - 1)];
      if (drawn(n) == pink) out += " " + std::to_string(c.date.day());
      else if (c.inMonth && drawn(n) != plain) out += " odd:" + std::to_string(c.date.day());
    }
    return out;
  };
  const auto shown = [] { return " " + std::to_string(currentPosition().Schedule_Date.day()); };
  ASSERT_EQ(marks(), " 14");
  for (int step = 0; step < 5; ++step) {
    SKIPADAY(1);
    EXPECT_EQ(marks(), shown()) << "after day step " << step + 1;
  }
  for (int day : {15, 17, 18}) {
    press(cal().days[size_t(cellOf(Date::fromYmd(2026, 12, day)) - 1)]);
    ASSERT_EQ(currentPosition().Schedule_Date, Date::fromYmd(2026, 12, day));
    EXPECT_EQ(marks(), " " + std::to_string(day));
  }
  press(cal().next);  // January holds no shown day
  EXPECT_EQ(marks(), "");
  UPDATECALENDARDATE(Date::fromYmd(2027, 1, 20));
  EXPECT_EQ(marks(), " 20");
  UPDATECALENDARDATE(Date::fromYmd(2026, 12, 18));
  EXPECT_EQ(marks(), " 18");
}

TEST_F(CalendarTest, JumpToToday) {
  const Date today = Date::today();
  CALENDARHOME();
  EXPECT_EQ(currentPosition().Schedule_Date, today);
  EXPECT_EQ(column.date, today);
  EXPECT_EQ(cal().sheet.cells[size_t(cal().sheet.selected - 1)].date, today);
  sound->clear();
  CALENDARHOME();  // today is selected already: only the clink
  EXPECT_EQ(sound->played(), (std::vector<std::string>{"Update.Wav"}));

  // Today shown, another month on the sheet: the month comes back without a load.
  press(cal().next);
  column.date = Date();
  CALENDARHOME();
  EXPECT_EQ(cal().sheet.cells[size_t(cal().sheet.selected - 1)].date, today);
  EXPECT_TRUE(column.date.isEmpty());
}

}  // namespace
}  // namespace vt::test
