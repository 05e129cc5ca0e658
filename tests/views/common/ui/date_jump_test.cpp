// The date jump dialog, driven as a user would: typed dates, Enter, Esc, the date picker.
#include "views/common/ui/date_jump.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "app/services.h"
#include "app/settings.h"
#include "gui_driver.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"
#include "views/common/ui/daily_later.h"

namespace vt {
namespace {

struct DateJumpTest : ::testing::Test {
  Date shown = Date::fromYmd(2026, 12, 14);
  void SetUp() override {
    setDateFormat(DateFormat::american());
    currentPosition().Schedule_Date = shown;
    forgetDateJumpPlace();
    clearDailyOperations();
    installDateJump();  // the views reach the dialog by its name
    dateJumpHooks() = {};
    dateJumpHooks().today = [] { return Date::fromYmd(2027, 1, 5); };
  }
  void TearDown() override { dateJumpHooks() = {}; }

  // Types the keys into the dialog once it shows, one after the other, then ends with `last`.
  bool jump(const std::string& typed, int last = key::kEnter) {
    test::whenModal([typed, last](QWidget* dialog) {
      std::vector<std::function<void()>> steps;
      for (char c : typed) steps.push_back([dialog, c] { test::pressKey(dialog, c); });
      steps.push_back([dialog, last] { test::pressKey(dialog, last); });
      test::inSteps([] { return true; }, steps);
    });
    return GETSCHEDULEDATE();
  }
};

TEST_F(DateJumpTest, EnterTakesATypedDateOtherThanTheShownOne) {
  EXPECT_FALSE(jump(""));  // an empty field
  EXPECT_EQ(currentPosition().Schedule_Date, shown);
  EXPECT_FALSE(jump("12142026"));  // the date already shown
  EXPECT_EQ(currentPosition().Schedule_Date, shown);
  EXPECT_FALSE(jump("03152027", key::kEsc));
  EXPECT_EQ(currentPosition().Schedule_Date, shown);
  EXPECT_TRUE(jump("0315"));  // month and day: the year of today
  EXPECT_EQ(currentPosition().Schedule_Date, Date::fromYmd(2027, 3, 15));
  EXPECT_TRUE(jump("12312026"));
  EXPECT_EQ(currentPosition().Schedule_Date, Date::fromYmd(2026, 12, 31));
}

// A date that does not exist is told and the dialog stays open for a correction; only Esc or a
// good date ends it.
TEST_F(DateJumpTest, ADateThatDoesNotExistIsToldAndTheDialogStays) {
  std::vector<std::string> told;
  commonServices().alertBox = [&told](const AlertRequest& r) { told.push_back(r.text); };
  bool stillOpen = false;
  test::whenModal([&stillOpen](QWidget* dialog) {
    std::vector<std::function<void()>> steps;
    for (char c : std::string("02302027")) steps.push_back([dialog, c] { test::pressKey(dialog, c); });
    steps.push_back([dialog] { test::pressKey(dialog, key::kEnter); });
    steps.push_back([dialog, &stillOpen] {
      stillOpen = dialog->isVisible();
      test::pressKey(dialog, key::kEsc);
    });
    test::inSteps([] { return true; }, steps);
  });
  EXPECT_FALSE(GETSCHEDULEDATE());
  commonServices().alertBox = nullptr;
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(told, std::vector<std::string>{"Bad date format! There Is No Day 30 in February 2027."});
  EXPECT_EQ(currentPosition().Schedule_Date, shown);
}

TEST_F(DateJumpTest, APickInTheCalendarIsTakenAtOnce) {
  std::string title;
  dateJumpHooks().pickDate = [&title](QWidget*, SLEPic* field, const std::string& t) {
    title = t;
    field->SetData(Date::fromYmd(2027, 2, 2));
    return true;
  };
  test::whenModal([](QWidget* dialog) {
    SLEPic* field = dialog->findChild<SLEPic*>("oNewDate");
    ASSERT_NE(field, nullptr);
    Q_EMIT field->customContextMenuRequested({5, 5});
  });
  EXPECT_TRUE(GETSCHEDULEDATE());
  EXPECT_EQ(title, "Enter Schedule Date");
  EXPECT_EQ(currentPosition().Schedule_Date, Date::fromYmd(2027, 2, 2));
}

TEST_F(DateJumpTest, TheDialogOpensWhereItWasLastClosed) {
  Pos first, moved{31, 47}, second;
  Size size;
  test::whenModal([&](QWidget* dialog) {
    first = currentPos(dialog);
    size = currentSize(dialog);
    setPos(dialog, moved);
    test::pressKey(dialog, key::kEsc);
  });
  EXPECT_FALSE(GETSCHEDULEDATE());
  test::whenModal([&](QWidget* dialog) {
    second = currentPos(dialog);
    test::pressKey(dialog, key::kEsc);
  });
  EXPECT_FALSE(GETSCHEDULEDATE());
  EXPECT_EQ(first, CENTERPOS(size, desktopSize()));
  EXPECT_EQ(second, moved);
}

}  // namespace
}  // namespace vt
