// The slot menu as a model: which items each kind of row offers for each role and lock state, the
// status submenu by the day and the settings, and the schedule-forward submenu's counts and labels.
#include "views/common/ui/slot_menu.h"

#include <gtest/gtest.h>

#include "core/date.h"

namespace vt {
namespace {

// Fills a SlotMenuFacts by hand, lets slotMenuModel turn it into a menu, and checks the captions,
// the ticks and the operations that items run, with no window opened. SetUp leaves a free row on
// today's date; a test then edits f or s and builds again, because a menu shows the facts as they
// stood when it was built. Item actions go through the callback in build(), which writes the calls
// as text into ran in the order they were run.
const std::string kClaim(1, '\xE8');
const std::string kDot(1, '\xFA');

struct SlotMenuTest : ::testing::Test {
  Settings s;
  SlotMenuFacts f;
  std::vector<std::string> ran;

  void SetUp() override {
    // The order counts: Coffee is the second break, which the tests reach as INSERTBREAK(2) and
    // through the key %Break02.
    s.aDayBreaks = {{"Lunch", 60, 3}, {"Coffee", 20, 11}};
    // A status code carries the disposition's number right-aligned in two characters, so " 3"
    // finds No Show and " 7" finds Rescheduled.
    s.aDispositions = {{3, "No Show", 2}, {7, "Rescheduled", -1}};
    // A pointer, so a test's later change to s reaches the next build() without setting f again.
    f.settings = &s;
    f.row = 5;
    f.date = Date::fromYmd(2009, 12, 21);
    f.today = Date::fromYmd(2009, 12, 21);
    f.location = 2;
  }
  MenuModel build() {
    // The callback keeps this, so a menu's actions may run only while the fixture lives.
    return slotMenuModel(f, [this](bool click, const std::string& name, const OperationArgs& args) {
      std::string call = std::string(click ? "click " : "") + name + "(";
      // Arguments are joined unquoted: an empty last one leaves "7, 1, )", and a single space
      // shows as the second blank in "(5,  )".
      for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + args[i];
      ran.push_back(call + ")");
    });
  }
  void appointment(const std::string& status = "") {
    // The key decides the kind of row: a client's id makes an appointment, %Task and %Break make
    // the other two. The lock state and viewOnly stay as the test left them.
    f.key = "SMTH0001";
    f.length = 40;
    f.statusCode = status;
  }
  // The submenu of a freshly built menu, kept until the next call.
  const MenuModel* built(const std::string& title) {
    // The pointer returned below belongs to kept, so a second built() invalidates the first one's
    // result; tests fetch it again after changing a fact.
    kept = build();
    return sub(kept, title);
  }
  MenuModel kept;
  static const MenuModel* sub(const MenuModel& m, const std::string& title) {
    for (const MenuItemModel& i : m.items)
      if (i.kind == MenuItemModel::Kind::SubMenu && i.caption == title) return i.sub.get();
    return nullptr;
  }
  static bool ticked(const MenuModel& m, const std::string& caption) {
    const MenuItemModel* i = m.item(caption);
    // A missing item also counts as not ticked, so a false result proves something only when the
    // caption is known to be there.
    return i && (i->attributes & 8192);
  }
};

TEST_F(SlotMenuTest, FreeRowByLockState) {
  using V = std::vector<std::string>;
  std::string task = "Non" + kDot + "Client Task";
  EXPECT_EQ(build().captions(), (V{"Add Appointment\t[Enter]", "Insert " + task, "Insert Lunch", "Insert Coffee"}));
  f.pasteLabel = "Appointment";
  // Paste takes the place right after Add Appointment.
  EXPECT_EQ(build().captions()[1], "Paste Appointment\t[Ctrl" + kDot + "V]");
  f.lockStatus = 1;
  // The paste label is still Appointment here: lock state 1 drops both adding and pasting an
  // appointment, while a copied task can still be pasted.
  EXPECT_EQ(build().captions(), (V{"Insert " + task, "Insert Lunch", "Insert Coffee"}));
  f.pasteLabel = task;
  EXPECT_EQ(build().captions()[0], "Paste " + task + "\t[Ctrl" + kDot + "V]");
  f.lockStatus = 2;
  EXPECT_TRUE(build().items.empty()) << "a locked day's free row shows no menu";

  f.lockStatus = 0;
  MenuModel m = build();
  m.item("Insert Coffee")->action();
  m.item("Insert " + task)->action();
  // The argument is the break's position counted from 1, not one of the numbers stored with it.
  EXPECT_EQ(ran, (V{"click INSERTBREAK(2)", "click INSERTTASK()"}));
}

TEST_F(SlotMenuTest, AppointmentItemsWithShortcutsAndMoves) {
  appointment();
  f.mayMoveUp = true;
  f.mayMoveDown = true;
  MenuModel m = build();
  std::vector<std::string> c = m.captions();
  // Stops the test before the fixed indexes below could read past the end.
  ASSERT_GE(c.size(), 10u);
  EXPECT_EQ(c[0], "Edit Appointment\t[Enter]");
  EXPECT_EQ(c[1], "Clear Appointment\t[Delete]");
  EXPECT_EQ(c[2], "Move Appointment Up\t[Ctrl" + kDot + "Up]");
  EXPECT_EQ(c[3], "Move Appointment Down\t[Ctrl" + kDot + "Down]");
  EXPECT_EQ(c[4], "Lengthen Appointment\t[Alt" + kDot + "Down]");
  EXPECT_EQ(c[5], "Shorten Appointment\t[Alt" + kDot + "Up]");
  EXPECT_EQ(c[6], "Cut Appointment\t[Ctrl" + kDot + "X]");
  EXPECT_EQ(c[7], "Copy Appointment\t[Ctrl" + kDot + "C]");
  // A separator appears in captions() as an empty text, so it takes up an index too.
  EXPECT_EQ(c[8], "");
  EXPECT_EQ(c[9], "Display Client Information\t[Ctrl" + kDot + "D]");
  EXPECT_EQ(c.back(), "Remove Client Appointments");
  m.item(c[1])->action();
  m.item("Remove Client Appointments")->action();
  // Clearing is passed on without the click flag and without arguments; removing gets the location
  // and the client's id.
  EXPECT_EQ(ran, (std::vector<std::string>{"CLEARAPPOINTMENT()", "click REMOVEAPPOINTMENTS(2, SMTH0001)"}));

  // Without shortcuts: no bracketed texts and no move, lengthen or shorten items.
  f.showShortcuts = false;
  c = build().captions();
  for (const std::string& caption : c) EXPECT_EQ(caption.find('['), std::string::npos) << caption;
  // Both move flags are still true, yet Cut follows Edit and Clear directly.
  EXPECT_EQ(c[2], "Cut Appointment");
  // A one-row entry with a booked row after it: no shorten, no move down, no lengthen.
  f.showShortcuts = true;
  f.length = 20;
  f.mayMoveDown = false;
  c = build().captions();
  // mayMoveUp is still true, so Edit, Clear and Move Up fill 0 to 2; Cut at 3 shows that the other
  // three items are gone.
  EXPECT_EQ(c[3], "Cut Appointment\t[Ctrl" + kDot + "X]");
}

TEST_F(SlotMenuTest, ClaimedAndLockedAppointmentsKeepCopyAndInformation) {
  appointment(kClaim);
  MenuModel m = build();
  EXPECT_EQ(m.captions()[0], "Copy Appointment\t[Ctrl" + kDot + "C]");
  EXPECT_EQ(m.item("Clear Appointment\t[Delete]"), nullptr);
  // For a claimed appointment this ticked item stands in the menu itself, in place of the status
  // submenu.
  EXPECT_TRUE(ticked(m, "Kept, Submitted to EZClaim"));
  EXPECT_EQ(sub(m, "Appointment Status"), nullptr);
  EXPECT_NE(sub(m, "Schedule Appointment Forward"), nullptr) << "a claimed appointment still goes forward";

  // Takes the claim off again, so that the lock alone limits the next menu.
  appointment();
  f.lockStatus = 3;
  EXPECT_EQ(build().captions()[0], "Copy Appointment\t[Ctrl" + kDot + "C]");
  // A task on a locked day keeps copy, the separator and its summary; a break only goes forward.
  f.key = "%Task005";
  std::vector<std::string> c = build().captions();
  // Only the first three entries are compared; what follows them is left open.
  EXPECT_EQ(std::vector<std::string>(c.begin(), c.begin() + 3),
            (std::vector<std::string>{"Copy Non" + kDot + "Client Task\t[Ctrl" + kDot + "C]", "",
                                      "Display Non" + kDot + "Client Task\t[Ctrl" + kDot + "D]"}));
  f.key = "%Break02";
  EXPECT_EQ(build().captions(), (std::vector<std::string>{"Schedule Coffee Forward"}));
  EXPECT_EQ(build().item("Remove Client Appointments"), nullptr);
}

TEST_F(SlotMenuTest, ViewOnlyUsersOnlyLook) {
  f.viewOnly = true;
  EXPECT_TRUE(build().items.empty());
  appointment();
  std::vector<std::string> c = build().captions();
  // Of these three only the middle one is named; the same user gets no menu at all on a free row
  // or a break.
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[1], "Print Client Information\t[Ctrl" + kDot + "P]");
  f.key = "%Break01";
  EXPECT_TRUE(build().items.empty());
}

TEST_F(SlotMenuTest, StatusSubmenuByDayAndSettings) {
  appointment();
  EXPECT_EQ(built("Appointment Status"), nullptr) << "no submenu with the defaults";

  s.Show_Confirmations = true;
  // A coming day offers confirming or canceling; the day itself, below, offers the outcomes
  // instead.
  f.date = f.today + 3;
  const MenuModel* st = built("Appointment Status");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->captions(), (std::vector<std::string>{"Appointment Confirmed", "Appointment Canceled"}));

  f.date = f.today;
  st = built("Appointment Status");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->captions(), (std::vector<std::string>{"Client Did Not Show", "Client Canceled", "Appointment Kept"}));

  // The export setting replaces "Appointment Kept" with the submit item, and Clear_Dispositions
  // adds the last entry.
  s.lEZClaimExport = true;
  f.statusCode = "N";
  s.Clear_Dispositions = true;
  // Held in a variable because st points into it and its actions are run below.
  MenuModel m = build();
  st = sub(m, "Status: Client Did Not Show");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->captions(), (std::vector<std::string>{"Client Did Not Show", "Client Canceled", "",
                                                      "Kept, Submit to EZClaim", "", "Clear Appointment Status"}));
  EXPECT_TRUE(ticked(*st, "Client Did Not Show"));
  st->item("Kept, Submit to EZClaim")->action();
  st->item("Clear Appointment Status")->action();
  // Clearing stores a single space, not an empty text; STATUSMENUTITLE reads that space as no
  // status.
  EXPECT_EQ(ran, (std::vector<std::string>{"SUBMITEZCLAIM(5)", "CHANGEAPPOINTMENTSTATUS(5,  )"}));

  s.Show_Dispositions = true;
  f.statusCode = " 7";
  st = built("Status: Rescheduled");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->captions()[0], "No Show");
  EXPECT_TRUE(ticked(*st, "Rescheduled"));
  // No Show was just found at index 0, so this really means unticked and not missing.
  EXPECT_FALSE(ticked(*st, "No Show"));
  // The two calls made above would otherwise still be in the list.
  ran.clear();
  st->item("Rescheduled")->action();
  EXPECT_EQ(ran, (std::vector<std::string>{"CHANGEAPPOINTMENTSTATUS(5,  7)"}));
}

TEST_F(SlotMenuTest, StatusTitles) {
  s.Show_Dispositions = true;
  EXPECT_EQ(STATUSMENUTITLE("", s), "Appointment Status");
  EXPECT_EQ(STATUSMENUTITLE(" 3", s), "Status: No Show");
  // No disposition has the number 42, so the title falls back to a general one.
  EXPECT_EQ(STATUSMENUTITLE("42", s), "Appointment Disposition");
  EXPECT_EQ(STATUSMENUTITLE(kClaim, s), "Kept, Submitted to EZClaim");
  // Letter codes keep their own titles even with Show_Dispositions on.
  EXPECT_EQ(STATUSMENUTITLE("F", s), "Appointment Confirmed");
  EXPECT_EQ(STATUSMENUTITLE("K", s), "Appointment Kept");
  EXPECT_EQ(STATUSMENUTITLE("C", s), "Status: Client Canceled");
  EXPECT_EQ(STATUSMENUTITLE(" ", s), "Appointment Status") << "a cleared status is no status";
}

TEST_F(SlotMenuTest, ScheduleForwardCountsAndLabels) {
  appointment();
  const MenuModel* fw = built("Schedule Appointment Forward");
  ASSERT_NE(fw, nullptr);
  EXPECT_EQ(fw->items[0].caption, "Daily");
  EXPECT_EQ(fw->items[0].sub->captions().back(), "3 Months");
  EXPECT_EQ(fw->items[1].sub->captions().back(), "6 Months");
  // 364 days are 52 whole weeks, so the weekday stays the same: Monday 21 December 2009 leads to
  // Monday 20 December 2010.
  EXPECT_EQ(fw->items.back().caption, "1 Year: " + DTOC(f.date + 364));

  s.lExtendForward = true;
  // Counted in weeks: these become the entries before the separator, and 6 gives 42 days, from 31
  // December to 11 February.
  s.aNextAppointments = {1, 6};
  f.date = Date::fromYmd(2009, 12, 31);
  fw = built("Schedule Appointment Forward");
  ASSERT_NE(fw, nullptr);
  EXPECT_EQ(fw->items[0].caption, "1 Week: " + DTOC(Date::fromYmd(2010, 1, 7)));
  EXPECT_EQ(fw->items[1].caption, "6 Weeks: " + DTOC(Date::fromYmd(2010, 2, 11)));
  EXPECT_EQ(fw->items[2].kind, MenuItemModel::Kind::Separator);
  EXPECT_EQ(fw->items.back().caption, "1 Year: " + DTOC(Date::fromYmd(2010, 12, 30)));
  const MenuModel* weekly = sub(*fw, "Weekly");
  const MenuModel* monthly = sub(*fw, "Monthly");
  ASSERT_TRUE(weekly && monthly);
  // With lExtendForward the weekly list runs to 12 months.
  EXPECT_EQ(weekly->captions().back(), "12 Months");
  weekly->item("8 Months")->action();
  monthly->item("6 Months")->action();
  sub(*fw, "Daily")->item("6 Months")->action();
  fw->items[0].action();
  // The arguments are row, key, date, location, days between bookings, number of bookings and a
  // label. A month counts as four weeks: 8 months weekly make 32 steps of 7 days, 6 months monthly
  // make 6 steps of 28, and 6 months daily make 167, one less than 6 x 28. A single follow-up has
  // an empty label. The monthly label has two blanks, unlike its caption.
  EXPECT_EQ(ran, (std::vector<std::string>{
                     "click SCHEDULEFORWARD(5, SMTH0001, 20091231, 2, 7, 32, 8 Months)",
                     "click SCHEDULEFORWARD(5, SMTH0001, 20091231, 2, 28, 6, 6  Months)",
                     "click SCHEDULEFORWARD(5, SMTH0001, 20091231, 2, 1, 167, 6 Months)",
                     "click SCHEDULEFORWARD(5, SMTH0001, 20091231, 2, 7, 1, )",
                 }));

  f.key = "%Task005";
  EXPECT_NE(built("Schedule Task Forward"), nullptr);
  // Only two breaks are set up, so number 9 has no name to show.
  f.key = "%Break09";
  EXPECT_NE(built("Schedule * Unknown Break Forward"), nullptr);
}

}  // namespace
}  // namespace vt
