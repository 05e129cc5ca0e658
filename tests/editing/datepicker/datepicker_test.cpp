// The date picker on the offscreen platform: months, arrows, menus and tips while it is open, and
// what a pick, a grey day, Esc and the close box leave in a date and in a date field.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "app/prefs.h"
#include "core/xstring.h"
#include "editing/datepicker/get_new_date.h"
#include "gui_driver.h"
#include "platform/gui/click_static.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "text/dates.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt::test {
namespace {

class DatePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDateFormat(DateFormat::american());
    savedSound = soundOutput();
    setSoundOutput(sound);
    prefs().Play_Sounds = true;
  }
  void TearDown() override { setSoundOutput(savedSound); }

  static const DatePickerParts& pk() { return *openDatePicker(); }
  static std::string caption() { return staticText(pk().caption); }
  static void press(QWidget* w, Qt::KeyboardModifiers m = {}) {
    QTest::mousePress(w, Qt::LeftButton, m, w->rect().center());
    QTest::mouseRelease(w, Qt::LeftButton, m, w->rect().center());
  }
  static int cellOf(Date d) {
    for (int n = 1; n <= kMonthCells; ++n)
      if (pk().sheet.cells[size_t(n - 1)].date == d) return n;
    return 0;
  }
  // Runs `act` once the picker shows.
  static void whenOpen(std::function<void()> act) { inSteps({std::move(act)}); }
  // Runs the steps one after the other while the picker is open.
  static void inSteps(std::vector<std::function<void()>> steps) {
    test::inSteps([] { return openDatePicker() && openDatePicker()->window->isVisible(); }, std::move(steps));
  }

  std::shared_ptr<RecordingSoundOutput> sound = std::make_shared<RecordingSoundOutput>();
  std::shared_ptr<SoundOutput> savedSound;
};

TEST_F(DatePickerTest, MonthsArrowsMenusAndTips) {
  Date target = Date::fromYmd(2009, 1, 31);
  std::vector<std::string> seen;
  std::vector<std::function<void()>> steps;
  steps.push_back([&] {
    EXPECT_EQ(pk().window->title(), " Pick One");
    EXPECT_EQ(caption(), "January, 2009");
    EXPECT_EQ(pk().prior->helpText(), "Move to December");
    EXPECT_EQ(pk().next->helpText(), "Move to February");
    EXPECT_EQ(pk().sheet.selected, cellOf(target));
    EXPECT_EQ(datePickerCellColour(pk().sheet.selected), 3);
    EXPECT_EQ(frameLook(pk().days[pk().sheet.selected - 1]->parentWidget()), 1);  // pink on a flat frame
    press(pk().next);
  });
  for (int i = 0; i < 3; ++i)
    steps.push_back([&, i] {
      seen.push_back(caption());
      if (i < 2) press(pk().next);
      else press(pk().prior);
    });
  steps.push_back([&] { press(pk().prior); });
  steps.push_back([&] {
    // February 2009 fills rows 1 to 4; cells 29 to 42 hold March 1 to 14 in grey.
    EXPECT_EQ(caption(), "February, 2009");
    EXPECT_EQ(staticText(pk().days[0]), "1");
    EXPECT_EQ(staticText(pk().days[27]), "28");
    EXPECT_EQ(staticText(pk().days[28]), "1");
    EXPECT_EQ(staticText(pk().days[41]), "14");
    EXPECT_EQ(datePickerCellColour(29), 8);
    EXPECT_EQ(datePickerCellColour(28), -3);
    EXPECT_EQ(pk().sheet.selected, 0);
    EXPECT_EQ(frameLook(pk().prior->parentWidget()), 14);  // raised after the release
    // Ctrl moves a year either way.
    press(pk().next, Qt::ControlModifier);
  });
  steps.push_back([&] {
    EXPECT_EQ(caption(), "February, 2010");
    press(pk().prior, Qt::ControlModifier);
    press(pk().prior, Qt::ControlModifier);
  });
  steps.push_back([&] {
    EXPECT_EQ(caption(), "February, 2008");
    // The year menu while 2009 shows: 2004 to 2014, 2009 ticked; 2012 keeps the month.
    chooseDatePickerYear(7);
    EXPECT_EQ(caption(), "February, 2009");
    const PopUpItems years = yearPopUpItems(pk().sheet.monthStart);
    EXPECT_EQ(years.captions.front(), "2004");
    EXPECT_EQ(years.captions.back(), "2014");
    EXPECT_EQ(years.captions[size_t(years.ticked - 1)], "2009");
    chooseDatePickerYear(9);
    EXPECT_EQ(caption(), "February, 2012");
    EXPECT_EQ(staticText(pk().oSelectYearButton), "2012");
    chooseDatePickerMonth(8);
    EXPECT_EQ(caption(), "August, 2012");
    EXPECT_EQ(staticText(pk().oSelectMonthButton), "August");
    EXPECT_EQ(monthPopUpItems(pk().sheet.monthStart).ticked, 8);
    // August 2009 starts on a Saturday: its 31st stands in row 6.
    chooseDatePickerYear(3);
    EXPECT_EQ(caption(), "August, 2009");
    EXPECT_EQ(staticText(pk().days[6]), "1");
    EXPECT_EQ(staticText(pk().days[36]), "31");
    EXPECT_EQ(pk().chosen, target);  // browsing never changes the chosen date

    // A grey day does nothing: no sound, the picker stays open.
    sound->clear();
    press(pk().days[0]);
  });
  steps.push_back([&] {
    // VT_SCREENSHOT=<file>: the picker as the user sees it, for a look (run under Xvfb).
    if (const char* shot = std::getenv("VT_SCREENSHOT")) {
      pump(300);  // let the window manager show it
      EXPECT_EQ(std::system(("import -window root " + std::string(shot)).c_str()), 0);
    }
    EXPECT_TRUE(sound->played().empty());
    EXPECT_EQ(pk().nSelectionStatus, 0);
    pressKey(pk().window, key::kEsc);
  });
  inSteps(steps);
  EXPECT_FALSE(GETNEWDATE(nullptr, target, "Pick One"));
  EXPECT_EQ(seen, (std::vector<std::string>{"February, 2009", "March, 2009", "April, 2009"}));
  EXPECT_EQ(target, Date::fromYmd(2009, 1, 31));  // a cancel leaves the date alone
  EXPECT_EQ(openDatePicker(), nullptr);
}

TEST_F(DatePickerTest, JumpToTodayAndPickADate) {
  const Date today = Date::today();
  Date target = today.addMonths(-3);
  inSteps({[&] {
    EXPECT_EQ(pk().window->title(), " " + DATETOWORDS(today));
    sound->clear();
    press(pk().caption);  // another month shows: today's month with today pink on a flat frame
  }, [&] {
    EXPECT_EQ(pk().chosen, today);
    EXPECT_EQ(pk().sheet.cells[size_t(pk().sheet.selected - 1)].date, today);
    EXPECT_EQ(frameLook(pk().days[pk().sheet.selected - 1]->parentWidget()), 1);
    EXPECT_EQ(sound->played().size(), 2u);
    press(pk().caption);  // once more: today's cell recessed
  }, [&] {
    EXPECT_EQ(frameLook(pk().days[pk().sheet.selected - 1]->parentWidget()), 13);
    EXPECT_EQ(pk().nSelectionStatus, 0);
    press(pk().prior);
  }, [&] {
    const Date first = pk().sheet.monthStart;
    press(pk().days[cellOf(first + 9) - 1]);
  }});
  EXPECT_TRUE(GETNEWDATE(nullptr, target));
  EXPECT_EQ(target, today.addMonths(-1).firstOfMonth() + 9);
}

TEST_F(DatePickerTest, FieldGetsThePickAndATabButNotACancel) {
  Dialog form(nullptr, {100, 100}, {300, 200}, "Form");
  auto* field = new SLEPic(form.drawingArea(), {10, 100}, {100, 20});
  field->SetPicture("@D");
  field->Create();
  field->SetData(Date());
  auto* next = new SLEPic(form.drawingArea(), {10, 60}, {100, 20});
  next->Create();
  form.show();
  QApplication::setActiveWindow(&form);

  // Esc on an empty field: nothing written, no Tab.
  whenOpen([&] {
    EXPECT_EQ(pk().chosen, Date::today());
    pressKey(pk().window, key::kEsc);
  });
  EXPECT_FALSE(GETNEWDATE(&form, field, "Enter Date"));
  EXPECT_EQ(std::get<Date>(field->GetData()), Date());

  // The close box: the same, with a click.
  sound->clear();
  whenOpen([&] { pk().window->close(); });
  EXPECT_FALSE(GETNEWDATE(&form, field, "Enter Date"));
  EXPECT_EQ(std::get<Date>(field->GetData()), Date());
  EXPECT_EQ(sound->played(), (std::vector<std::string>{"Click.Wav", "Click.Wav"}));  // the build, the close

  // A pick: the date goes in and the field is left with a Tab.
  field->SetData(Date::fromYmd(2009, 2, 17));
  whenOpen([&] {
    EXPECT_EQ(caption(), "February, 2009");
    press(pk().days[cellOf(Date::fromYmd(2009, 2, 3)) - 1]);
  });
  EXPECT_TRUE(GETNEWDATE(&form, field, "Enter Date"));
  EXPECT_EQ(std::get<Date>(field->GetData()), Date::fromYmd(2009, 2, 3));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.focusWidget() == next; }, 5000));
}

TEST_F(DatePickerTest, OpensWhereTheLastOneClosed) {
  datePickerPosition().reset();
  Date target;
  whenOpen([&] {
    EXPECT_EQ(currentPos(pk().window), CENTERPOS({224, 290}, desktopSize()));
    EXPECT_EQ(currentSize(pk().window), (Size{224, 290}));
    setPos(pk().window, {40, 50});
    pressKey(pk().window, key::kEsc);
  });
  EXPECT_FALSE(GETNEWDATE(nullptr, target, "First"));
  EXPECT_TRUE(target.isEmpty());
  Pos second;
  whenOpen([&] {
    second = currentPos(pk().window);
    pressKey(pk().window, key::kEsc);
  });
  EXPECT_FALSE(GETNEWDATE(nullptr, target, "Second"));
  EXPECT_EQ(second, (Pos{40, 50}));
}

}  // namespace
}  // namespace vt::test
