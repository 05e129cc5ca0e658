// The slot menu with the week's facts: the moves to the neighbouring days in their place among the
// items, never for breaks; the week's status rule; the view and column handed to repeat booking.
#include <gtest/gtest.h>

#include "core/date.h"
#include "views/common/ui/slot_menu.h"

namespace vt {
namespace {

const std::string kDot(1, '\xFA');
using V = std::vector<std::string>;

struct WeekSlotMenuTest : ::testing::Test {
  Settings s;
  SlotMenuFacts f;
  V ran;

  void SetUp() override {
    s.aDayBreaks = {{"Lunch", 60, 3}};
    f.settings = &s;
    f.view = 2;
    f.column = 3;
    f.owner = "WeekWindow";
    f.statusForEveryAppointment = true;
    f.row = 5;
    f.date = Date::fromYmd(2010, 3, 1);
    f.today = Date::fromYmd(2010, 3, 1);
    f.location = 2;
    f.key = "SMTH0001";
    f.length = 40;
    f.mayMoveUp = f.mayMoveDown = f.mayMoveLeft = f.mayMoveRight = true;
  }
  MenuModel build() {
    return slotMenuModel(f, [this](bool click, const std::string& name, const OperationArgs& args) {
      std::string call = std::string(click ? "click " : "") + name + "(";
      for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + args[i];
      ran.push_back(call + ")");
    });
  }
  static const MenuModel* sub(const MenuModel& m, const std::string& title) {
    for (const MenuItemModel& i : m.items)
      if (i.kind == MenuItemModel::Kind::SubMenu && i.caption == title) return i.sub.get();
    return nullptr;
  }
};

TEST_F(WeekSlotMenuTest, DayMovesStandAfterMoveDownForTasksAndAppointmentsOnly) {
  const MenuModel m = build();
  const V captions = m.captions();
  const V head(captions.begin(), captions.begin() + 10);
  EXPECT_EQ(head, (V{"Edit Appointment\t[Enter]", "Clear Appointment\t[Delete]",
                     "Move Appointment Up\t[Ctrl" + kDot + "Up]", "Move Appointment Down\t[Ctrl" + kDot + "Down]",
                     "Move Appointment Left\t[Ctrl" + kDot + "Left]", "Move Appointment Right\t[Ctrl" + kDot + "Right]",
                     "Lengthen Appointment\t[Alt" + kDot + "Down]", "Shorten Appointment\t[Alt" + kDot + "Up]",
                     "Cut Appointment\t[Ctrl" + kDot + "X]", "Copy Appointment\t[Ctrl" + kDot + "C]"}));
  m.item("Move Appointment Left\t[Ctrl" + kDot + "Left]")->action();
  m.item("Move Appointment Right\t[Ctrl" + kDot + "Right]")->action();
  m.item("Display Client Information\t[Ctrl" + kDot + "D]")->action();
  EXPECT_EQ(ran, (V{"click MOVEAPPOINTMENTDAY(-1)", "click MOVEAPPOINTMENTDAY(1)",
                    "click DISPLAYCLIENTSUMMARY(WeekWindow, SMTH0001)"}));

  // The first column has no day to the left; a task moves like an appointment.
  f.mayMoveLeft = false;
  f.key = "%Task005";
  const V task = build().captions();
  const std::string noun = "Non" + kDot + "Client Task";
  EXPECT_EQ(std::count(task.begin(), task.end(), "Move " + noun + " Left\t[Ctrl" + kDot + "Left]"), 0);
  EXPECT_EQ(std::count(task.begin(), task.end(), "Move " + noun + " Right\t[Ctrl" + kDot + "Right]"), 1);
  // A break never moves to another day.
  f.mayMoveLeft = true;
  f.key = "%Break01";
  EXPECT_EQ(build().captions(), (V{"Clear Lunch\t[Delete]", "Move Lunch Up\t[Ctrl" + kDot + "Up]",
                                   "Move Lunch Down\t[Ctrl" + kDot + "Down]", "", "Schedule Lunch Forward"}));
  // Without shortcuts there are no moves at all and no brackets.
  f.showShortcuts = false;
  f.key = "SMTH0001";
  const V plain = build().captions();
  EXPECT_EQ(V(plain.begin(), plain.begin() + 4),
            (V{"Edit Appointment", "Clear Appointment", "Cut Appointment", "Copy Appointment"}));
}

TEST_F(WeekSlotMenuTest, EveryUnclaimedAppointmentGetsTheStatusSubmenu) {
  // The daily rule would offer none here (no confirmations, date-sensitive dispositions, not shown).
  s.Date_Sensitive_Dispositions = true;
  s.aDispositions = {{3, "No Show", 2}, {7, "Rescheduled", -1}};
  MenuModel m = build();
  const MenuModel* status = sub(m, "Appointment Status");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->captions(), (V{"No Show", "Rescheduled"})) << "dispositions whenever any are listed";
  status->item("Rescheduled")->action();
  EXPECT_EQ(ran.back(), "CHANGEAPPOINTMENTSTATUS(5,  7)");

  f.date = f.today + 1;  // later: date-sensitive items
  m = build();
  ASSERT_NE(sub(m, "Appointment Status"), nullptr);
  EXPECT_EQ(sub(m, "Appointment Status")->captions(), (V{"Appointment Confirmed", "Appointment Canceled"}));

  s.aDispositions.clear();
  s.Date_Sensitive_Dispositions = false;
  s.lEZClaimExport = true;
  f.statusCode = " ";  // cleared: titled as no status, and nothing to clear
  s.Clear_Dispositions = true;
  m = build();
  ASSERT_NE(sub(m, "Appointment Status"), nullptr);
  EXPECT_EQ(sub(m, "Appointment Status")->captions(), (V{"Client Did Not Show", "Client Canceled", "Appointment Kept"}));
  f.date = f.today;
  m = build();
  EXPECT_EQ(sub(m, "Appointment Status")->captions(),
            (V{"Client Did Not Show", "Client Canceled", "", "Kept, Submit to EZClaim"}));
}

TEST_F(WeekSlotMenuTest, RepeatBookingIsToldTheViewAndColumn) {
  const MenuModel m = build();
  const MenuModel* forward = sub(m, "Schedule Appointment Forward");
  ASSERT_NE(forward, nullptr);
  sub(*forward, "Weekly")->item("1 Month")->action();
  forward->items.back().action();
  EXPECT_EQ(ran, (V{"click SCHEDULEFORWARD(5, SMTH0001, 20100301, 2, 7, 4, 1 Month, 2, 3)",
                    "click SCHEDULEFORWARD(5, SMTH0001, 20100301, 2, 364, 1, , 2, 3)"}));
}

}  // namespace
}  // namespace vt
