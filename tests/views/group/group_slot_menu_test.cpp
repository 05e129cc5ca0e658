// The slot menu with the group's facts, read as a model without a display: the items of each kind
// of row by user, lock state, buffer and settings; the status submenu's matrix; the forward
// submenu's series; and what each item hands the group's runner.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/date.h"
#include "views/common/ui/slot_menu.h"

namespace vt {
namespace {

using V = std::vector<std::string>;
// One-byte strings rather than literals to paste together, since a hex escape in C++ runs on
// through any hex digit behind it.
const std::string kDot(1, '\xFA');
const std::string kClaim(1, '\xE8');
// Joined from parts because in a single literal the C of "Client" would be read as a further digit
// of the escape. kDot has to stand above this line: constants of one file are initialised in the
// order they are written.
const std::string kTask = "Non" + kDot + "Client Task";
// Captions are compared whole, so the tab and the bracketed key count as part of the text. With
// f.showShortcuts off an item has neither.
std::string sc(const std::string& key) { return "\t[" + key + "]"; }
std::string ctrl(const std::string& key) { return sc("Ctrl" + kDot + key); }
std::string alt(const std::string& key) { return sc("Alt" + kDot + key); }

// Each test changes the settings `s` and the facts `f`, builds the menu afresh, and then either
// compares captions or calls item actions and reads what they left in `ran`. Nothing is opened or
// drawn.
struct GroupSlotMenuTest : ::testing::Test {
  Settings s;
  SlotMenuFacts f;
  V ran;
  MenuModel kept;

  // A free row on the current day is the starting point. The values are chosen to be recognised
  // later in the recorded calls: row 7, location 2, view 3, column 2 and the date 20240304. The
  // order of the breaks matters too, as a key such as %Break02 names a break by its place in this
  // list, counted from 1.
  void SetUp() override {
    s.aDayBreaks = {{"Lunch", 60, 3}, {"Coffee", 20, 11}, {"Walk & Talk", 40, 4}};
    // A pointer, so a test may go on changing `s` and the next build sees it without setting the
    // facts again.
    f.settings = &s;
    f.view = 3;
    f.column = 2;
    f.owner = "GroupWindow";
    f.addAppointmentShortcut = false;
    f.groupTask = true;
    f.row = 7;
    f.date = Date::fromYmd(2024, 3, 4);
    f.today = Date::fromYmd(2024, 3, 4);
    f.location = 2;
  }
  // The runner handed to the model performs no operation. It writes the call down as text, with
  // "click " in front when the item asks for the click sound, so that a test can compare name,
  // arguments and sound in one string.
  MenuModel build() {
    return slotMenuModel(f, [this](bool click, const std::string& name, const OperationArgs& args) {
      std::string call = std::string(click ? "click " : "") + name + "(";
      // Empty arguments are kept and show as two commas with a blank between them, as in "42, 1, ,
      // 3, 2".
      for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + args[i];
      ran.push_back(call + ")");
    });
  }
  V captions() { return build().captions(); }
  // Length and status fall back to their defaults on each call, so a status from an earlier case
  // does not linger. Lock state, date and the move flags are left as they were.
  void booked(const std::string& key, long length = 40, const std::string& status = "") {
    f.key = key;
    f.length = length;
    f.statusCode = status;
  }
  // A submenu of a freshly built menu, kept until the next call.
  const MenuModel* built(const std::string& title) {
    // The model is stored in the fixture because the pointer returned leads into it; a local model
    // would be gone by the time the caller used the pointer. The next call replaces it, so an
    // earlier pointer must not be used after that.
    kept = build();
    return sub(kept, title);
  }
  // Looks at one level only and wants the exact caption. Null means that the menu has no such
  // submenu.
  static const MenuModel* sub(const MenuModel& m, const std::string& title) {
    for (const MenuItemModel& i : m.items)
      if (i.kind == MenuItemModel::Kind::SubMenu && i.caption == title) return i.sub.get();
    return nullptr;
  }
  static V ticks(const MenuModel& m) {
    V t;
    // Attributes are bit flags; the mask finds the tick whatever other bits the item carries.
    for (const MenuItemModel& i : m.items)
      if (i.attributes & 8192) t.push_back(i.caption);
    return t;
  }
};

TEST_F(GroupSlotMenuTest, FreeRowByLockStateBufferAndBreaks) {
  const V inserts{"Insert a " + kTask, "Insert a Group Task", "Insert Lunch", "Insert Coffee", "Insert Walk & Talk"};
  struct Case {
    int lock;
    std::string buffer;
    V head;  // what stands before the task items; nullopt-like "-" for no menu at all
  };
  // Lock 0 allows both kinds of paste. Lock 1 takes away Add Appointment and the pasting of an
  // appointment, but still lets a task be pasted or inserted. Locks 2 and 3 leave no menu,
  // whatever the buffer holds.
  const std::vector<Case> cases = {
      {0, "", {"Add Appointment"}},
      {0, "Appointment", {"Add Appointment", "Paste Appointment" + ctrl("V")}},
      {0, kTask, {"Add Appointment", "Paste " + kTask + ctrl("V")}},
      {1, "", {}},
      {1, "Appointment", {}},
      {1, kTask, {"Paste " + kTask + ctrl("V")}},
      {2, kTask, {"-"}},
      {3, "Appointment", {"-"}},
  };
  for (const Case& c : cases) {
    f.lockStatus = c.lock;
    f.pasteLabel = c.buffer;
    V expected = c.head;
    // An empty head can't stand for "no menu": at lock 1 it still gets the five insert items
    // behind it. The "-" marks the rows where those are left off as well.
    if (expected == V{"-"})
      expected.clear();
    else
      expected.insert(expected.end(), inserts.begin(), inserts.end());
    EXPECT_EQ(captions(), expected) << "lock " << c.lock << ", buffer '" << c.buffer << "'";
  }
  // The items' operations: the member's task, the whole group's, each break kind its own.
  f.lockStatus = 0;
  // The last case left lock 3 and a filled buffer, under which the menu is empty and there would
  // be no items to call.
  f.pasteLabel.clear();
  const MenuModel m = build();
  for (const std::string& caption :
       V{"Add Appointment", "Insert a " + kTask, "Insert a Group Task", "Insert Walk & Talk", "Insert Lunch"})
    m.item(caption)->action();
  // The calls stand in the order of the captions above, not of the menu. A break is passed by its
  // place in the settings, so Walk & Talk, the third, gives INSERTBREAK(3); the group's task
  // differs from the member's by the argument 1 alone.
  EXPECT_EQ(ran, (V{"click INSERTAPPOINTMENT()", "click INSERTTASK()", "click INSERTTASK(1)", "click INSERTBREAK(3)",
                    "click INSERTBREAK(1)"}));
  // Without break kinds: no break items.
  s.aDayBreaks.clear();
  EXPECT_EQ(captions(), (V{"Add Appointment", "Insert a " + kTask, "Insert a Group Task"}));
  // A closed row opens nothing.
  f.closed = true;
  EXPECT_TRUE(build().items.empty());
}

TEST_F(GroupSlotMenuTest, BookedRowsByUserLockAndShortcuts) {
  const V forward{"", "Schedule Task Forward"};
  struct Case {
    const char* what;
    std::string key;
    long length;
    int lock;
    bool viewOnly, shortcuts, up, down;
    V expected;
  };
  // Without shortcuts the Move, Lengthen and Shorten items go altogether, not just their key
  // hints. A task of 20 gets neither Lengthen nor Shorten, and a move barred by its flag is left
  // out. Locks 2 and 3 keep what doesn't alter the day: copying, displaying and scheduling
  // forward. %Break02 finds Coffee, the second break; %Break09 finds none of the three and gets
  // the unknown name.
  const std::vector<Case> cases = {
      {"view-only task", "%Task007", 40, 0, true, true, true, true, {"Display " + kTask + ctrl("D")}},
      {"view-only break", "%Break01", 60, 0, true, true, true, true, {}},
      {"view-only appointment", "SMTH0001", 40, 0, true, true, true, true,
       {"Display Client Information" + ctrl("D"), "Print Client Information" + ctrl("P"),
        "Send Address to Clipboard" + ctrl("B")}},
      {"task", "%Task007", 40, 0, false, true, true, true,
       {"Edit " + kTask + sc("Enter"), "Clear " + kTask + sc("Delete"), "Move " + kTask + " Up" + ctrl("Up"),
        "Move " + kTask + " Down" + ctrl("Down"), "Lengthen " + kTask + alt("Down"), "Shorten " + kTask + alt("Up"),
        "Cut " + kTask + ctrl("X"), "Copy " + kTask + ctrl("C"), "", "Display " + kTask + ctrl("D"), "",
        "Schedule Task Forward"}},
      {"one-row task, next row taken", "%Task007", 20, 1, false, true, true, false,
       {"Edit " + kTask + sc("Enter"), "Clear " + kTask + sc("Delete"), "Move " + kTask + " Up" + ctrl("Up"),
        "Cut " + kTask + ctrl("X"), "Copy " + kTask + ctrl("C"), "", "Display " + kTask + ctrl("D"), "",
        "Schedule Task Forward"}},
      {"task without shortcuts", "%Task007", 40, 0, false, false, true, true,
       {"Edit " + kTask, "Clear " + kTask, "Cut " + kTask, "Copy " + kTask, "", "Display " + kTask, "",
        "Schedule Task Forward"}},
      {"task of a locked day", "%Task007", 40, 2, false, true, true, true,
       {"Copy " + kTask + ctrl("C"), "", "Display " + kTask + ctrl("D"), "", "Schedule Task Forward"}},
      {"break", "%Break02", 20, 0, false, true, true, true,
       {"Clear Coffee" + sc("Delete"), "Move Coffee Up" + ctrl("Up"), "Move Coffee Down" + ctrl("Down"), "",
        "Schedule Coffee Forward"}},
      // Nothing before the forward submenu: no separator of its own (a menu would not draw it).
      {"break of a locked day", "%Break02", 20, 3, false, true, true, true, {"Schedule Coffee Forward"}},
      {"break naming no kind", "%Break09", 20, 2, false, true, false, false, {"Schedule * Unknown Break Forward"}},
  };
  // Each case sets all the facts it depends on, so cases can be added or reordered freely.
  for (const Case& c : cases) {
    booked(c.key, c.length);
    f.lockStatus = c.lock;
    f.viewOnly = c.viewOnly;
    f.showShortcuts = c.shortcuts;
    f.mayMoveUp = c.up;
    f.mayMoveDown = c.down;
    EXPECT_EQ(captions(), c.expected) << c.what;
  }
}

TEST_F(GroupSlotMenuTest, AppointmentItemsAndTheirOperations) {
  booked("SMTH0001");
  s.lRemove_Appointments = true;
  s.lRequestEConfirm = true;
  f.mayMoveUp = f.mayMoveDown = true;
  // A week ahead, because the confirmation request is not offered for the current day. The date
  // returns in the recorded request as 20240311.
  f.date = f.today + 7;
  const MenuModel m = build();
  EXPECT_EQ(m.captions(),
            (V{"Edit Appointment" + sc("Enter"), "Clear Appointment" + sc("Delete"), "Move Appointment Up" + ctrl("Up"),
               "Move Appointment Down" + ctrl("Down"), "Lengthen Appointment" + alt("Down"),
               "Shorten Appointment" + alt("Up"), "Cut Appointment" + ctrl("X"), "Copy Appointment" + ctrl("C"), "",
               "Display Client Information" + ctrl("D"), "Find Client Appointments" + ctrl("F"),
               "Update Client Information" + ctrl("U"), "Print Client Information" + ctrl("P"), "Print an Envelope",
               "Send Address to Clipboard" + ctrl("B"), "Send Client an EMail" + ctrl("E"),
               "Request an EMail Confirmation", "", "Schedule Appointment Forward", "Remove Client Appointments"}));
  // Matched by the start of the caption, so the key hints need not be repeated. The outer loop
  // runs over this list, which makes the recorded calls follow its order and not the menu's.
  for (const char* caption : {"Clear Appointment\t[Delete]", "Find Client Appointments", "Display Client Information",
                              "Update Client Information", "Request an EMail Confirmation",
                              "Remove Client Appointments"})
    for (const MenuItemModel& i : m.items)
      if (i.caption.rfind(caption, 0) == 0) i.action();
  // Clear and Find play no click of their own; the member's cell and the group window are named.
  EXPECT_EQ(ran, (V{"CLEARAPPOINTMENT()", "BUTTONMANAGER(FindButton, SMTH0001)",
                    "click DISPLAYCLIENTSUMMARY(GroupWindow, SMTH0001)",
                    "click UPDATECLIENTDATABASE(GroupWindow, 1, SMTH0001)",
                    "click REQUESTEMAILCONFIRM(20240311, 7, 2, SMTH0001)", "click REMOVEAPPOINTMENTS(2, SMTH0001)"}));

  // The confirmation request only for a later day; a custom e-mail picture takes both mail items.
  f.date = f.today;
  V c = captions();
  EXPECT_EQ(std::count(c.begin(), c.end(), "Request an EMail Confirmation"), 0);
  EXPECT_EQ(std::count(c.begin(), c.end(), "Send Client an EMail" + ctrl("E")), 1);
  // Back to a later day, where the request would normally appear; its absence below is then due to
  // the e-mail picture and not to the date.
  f.date = f.today + 7;
  s.aEMailField.pictureSet = true;
  c = captions();
  EXPECT_EQ(std::count(c.begin(), c.end(), "Request an EMail Confirmation"), 0);
  EXPECT_EQ(std::count(c.begin(), c.end(), "Send Client an EMail" + ctrl("E")), 0);

  // A claimed appointment: Copy and the client items, the ticked claim, forward and Remove.
  s.aEMailField.pictureSet = false;
  // The date is still a week ahead here and Remove still switched on, which is why the menu ends
  // with it.
  booked("SMTH0001", 40, kClaim);
  const MenuModel claimed = build();
  c = claimed.captions();
  // With Copy in front, the items that would edit, clear, move, resize or cut a claimed
  // appointment are shown to be gone.
  EXPECT_EQ(c.front(), "Copy Appointment" + ctrl("C"));
  EXPECT_EQ(V(c.end() - 5, c.end()),
            (V{"", "Kept, Submitted to EZClaim", "", "Schedule Appointment Forward", "Remove Client Appointments"}));
  EXPECT_EQ(ticks(claimed), V{"Kept, Submitted to EZClaim"});
  EXPECT_FALSE(claimed.item("Kept, Submitted to EZClaim")->action) << "the claim item does nothing";
}

TEST_F(GroupSlotMenuTest, StatusSubmenuMatrix) {
  // A disposition's code is stored as a status two characters wide, padded on the left: 5 becomes
  // " 5" and 12 stays "12".
  s.aDispositions = {{3, "No Show", 2}, {5, "Paid & Gone", -1}, {12, "Rescheduled", -1}};
  // With Remove off, the forward submenu ends the menu, and the check of the last three captions
  // below counts on that.
  s.lRemove_Appointments = false;
  struct Case {
    const char* what;
    bool confirmations, dateSensitive, dispositions, claims, clear;
    int dayOffset;
    std::string status;
    std::string title;  // "" for no status part
    V items;
    V ticked;
  };
  // While dispositions are date-sensitive, a later day offers confirmed and canceled, and that
  // only with confirmations on; dispositions, claims and clearing add nothing there. When they are
  // not, the outcomes are offered even 30 days ahead. With claims on, the claim item replaces
  // Appointment Kept, so status K still gives the title but ticks nothing.
  const std::vector<Case> cases = {
      {"defaults: date-sensitive, no confirmations", false, true, false, false, false, 0, "", "", {}, {}},
      {"confirmations, a later day", true, true, false, false, false, 3, "F", "Appointment Confirmed",
       {"Appointment Confirmed", "Appointment Canceled"}, {"Appointment Confirmed"}},
      {"no confirmations, a later day", false, true, true, true, true, 3, "C", "", {}, {}},
      {"dispositions today, claims, clear", false, true, true, true, true, 0, " 5", "Status: Paid & Gone",
       {"No Show", "Paid & Gone", "Rescheduled", "", "Kept, Submit to EZClaim", "", "Clear Appointment Status"},
       {"Paid & Gone"}},
      {"not date-sensitive: table C on a later day", false, false, false, false, true, 30, "N",
       "Status: Client Did Not Show",
       {"Client Did Not Show", "Client Canceled", "Appointment Kept", "", "Clear Appointment Status"},
       {"Client Did Not Show"}},
      {"table C with claims: the claim in place of Kept", false, false, false, true, true, 0, "K", "Appointment Kept",
       {"Client Did Not Show", "Client Canceled", "", "Kept, Submit to EZClaim", "", "Clear Appointment Status"}, {}},
      {"a blank status is no status: no Clear", true, true, false, false, true, 0, " ", "Appointment Status",
       {"Client Did Not Show", "Client Canceled", "Appointment Kept"}, {}},
  };
  for (const Case& c : cases) {
    s.Show_Confirmations = c.confirmations;
    s.Date_Sensitive_Dispositions = c.dateSensitive;
    s.Show_Dispositions = c.dispositions;
    s.lEZClaimExport = c.claims;
    s.Clear_Dispositions = c.clear;
    f.date = f.today + c.dayOffset;
    booked("SMTH0001", 40, c.status);
    const MenuModel m = build();
    const MenuModel* st = nullptr;
    // The status submenu's caption changes with the status, so it is found as the submenu that
    // isn't the forward one.
    for (const MenuItemModel& i : m.items)
      if (i.kind == MenuItemModel::Kind::SubMenu && i.caption != "Schedule Appointment Forward") st = i.sub.get();
    if (c.title.empty()) {
      EXPECT_EQ(st, nullptr) << c.what;
      const V all = m.captions();
      EXPECT_EQ(V(all.end() - 3, all.end()), (V{"Send Client an EMail" + ctrl("E"), "", "Schedule Appointment Forward"}))
          << c.what << ": no separator of its own";
      continue;
    }
    ASSERT_NE(st, nullptr) << c.what;
    EXPECT_EQ(st->title, c.title) << c.what;
    EXPECT_EQ(st->captions(), c.items) << c.what;
    EXPECT_EQ(ticks(*st), c.ticked) << c.what;
  }
  // The status items set their codes on the captured row; none plays a click.
  ran.clear();
  // The last case switched dispositions and claims off, and both are needed for the items called
  // below. The empty status gives the submenu the neutral title it is looked up by.
  s.Show_Dispositions = true;
  s.lEZClaimExport = true;
  f.date = f.today;
  booked("SMTH0001", 40, "");
  const MenuModel* st = built("Appointment Status");
  ASSERT_NE(st, nullptr);
  st->item("Paid & Gone")->action();
  st->item("Rescheduled")->action();
  st->item("Kept, Submit to EZClaim")->action();
  // Two blanks before the 5: one from joining the arguments, one belonging to the padded code.
  EXPECT_EQ(ran, (V{"CHANGEAPPOINTMENTSTATUS(7,  5)", "CHANGEAPPOINTMENTSTATUS(7, 12)", "SUBMITEZCLAIM(7)"}));
}

TEST_F(GroupSlotMenuTest, StatusTitles) {
  s.Show_Dispositions = true;
  s.aDispositions = {{5, "Paid", -1}};
  const std::vector<std::pair<std::string, std::string>> titles = {
      {"", "Appointment Status"},           {" ", "Appointment Status"},
      {"C", "Status: Client Canceled"},     {"N", "Status: Client Did Not Show"},
      {kClaim, "Kept, Submitted to EZClaim"}, {" 5", "Status: Paid"},
  };
  // An empty and a blank status share the neutral title. Letters have fixed texts, while " 5" is
  // looked up among the dispositions.
  for (const auto& [status, title] : titles) EXPECT_EQ(STATUSMENUTITLE(status, s), title) << "'" << status << "'";
  // The label set by the office replaces the word Client in the title.
  s.cClientLabel = "Patient";
  EXPECT_EQ(STATUSMENUTITLE("N", s), "Status: Patient Did Not Show");
}

TEST_F(GroupSlotMenuTest, ForwardSeriesFollowUpsAndTheMemberColumn) {
  booked("%Break01", 60);
  for (bool extended : {false, true}) {
    s.lExtendForward = extended;
    const MenuModel* fw = built("Schedule Lunch Forward");
    ASSERT_NE(fw, nullptr);
    // The year is 364 days, exactly 52 weeks, so the copy falls on the same weekday: Monday, March
    // 4, 2024 leads to Monday, March 3, 2025.
    EXPECT_EQ(fw->captions(), (V{"Daily", "Weekly", "Monthly", "", "1 Year: " + DTOC(f.date + 364)}));
    V daily{"1 Week", "2 Weeks", "3 Weeks", "1 Month", "2 Months", "3 Months"};
    V weekly{"1 Month"};
    for (int n = 2; n <= (extended ? 12 : 6); ++n) weekly.push_back(std::to_string(n) + " Months");
    if (extended) daily.insert(daily.end(), {"4 Months", "5 Months", "6 Months"});
    EXPECT_EQ(sub(*fw, "Daily")->captions(), daily);
    EXPECT_EQ(sub(*fw, "Weekly")->captions(), weekly);
    EXPECT_EQ(sub(*fw, "Monthly")->captions(), (V{"6 Months", "12 Months", "18 Months"}));
    ran.clear();
    for (const MenuItemModel& i : sub(*fw, "Daily")->items) i.action();
    for (const MenuItemModel& i : sub(*fw, "Weekly")->items) i.action();
    for (const MenuItemModel& i : sub(*fw, "Monthly")->items) i.action();
    // The one-year item stands last in the menu and is run last, so its call closes the expected
    // list.
    fw->items.back().action();
    V counts;
    // These parts are the same for the whole series. Cutting them off leaves the step in days, the
    // number of copies and the label.
    const std::string head = "click SCHEDULEFORWARD(7, %Break01, 20240304, 2, ", tail = ", 3, 2)";
    for (const std::string& call : ran) {
      // The member's entry, date and location first; the group's view and member column last.
      ASSERT_GT(call.size(), head.size() + tail.size()) << call;
      EXPECT_EQ(call.substr(0, head.size()), head) << call;
      EXPECT_EQ(call.substr(call.size() - tail.size()), tail) << call;
      counts.push_back(call.substr(head.size(), call.size() - head.size() - tail.size()));
    }
    // Daily copies leave out the day being copied: one week is 7 - 1 = 6 copies. A month counts as
    // four weeks, so two months are 56 - 1 = 55.
    V expected{"1, 6, 1 Week", "1, 13, 2 Weeks", "1, 20, 3 Weeks", "1, 27, 1 Month", "1, 55, 2 Months",
               "1, 83, 3 Months"};
    if (extended) expected.insert(expected.end(), {"1, 111, 4 Months", "1, 139, 5 Months", "1, 167, 6 Months"});
    // Weekly series step by 7 days with four copies a month, so 12 months make 48.
    for (int n = 1; n <= (extended ? 12 : 6); ++n)
      expected.push_back("7, " + std::to_string(4 * n) + ", " + weekly[size_t(n - 1)]);
    // Monthly series step by 28 days, which keeps the weekday. Their labels are padded to a common
    // width, hence the two blanks in "6  Months", unlike the menu's caption. The year is a single
    // copy without a label.
    expected.insert(expected.end(), {"28, 6, 6  Months", "28, 12, 12 Months", "28, 18, 18 Months", "364, 1, "});
    EXPECT_EQ(counts, expected);
  }
  // Follow-ups for 1 and 6 weeks, then their separator.
  s.aNextAppointments = {1, 6};
  const MenuModel* fw = built("Schedule Lunch Forward");
  ASSERT_NE(fw, nullptr);
  const V followUps = fw->captions();
  // Stops the test before the range of four captions below could reach past the end.
  ASSERT_GE(followUps.size(), 4u);
  EXPECT_EQ(V(followUps.begin(), followUps.begin() + 4),
            (V{"1 Week: " + DTOC(f.date + 7), "6 Weeks: " + DTOC(f.date + 42), "", "Daily"}));
  ran.clear();
  fw->items[1].action();
  // Six weeks become a step of 42 days with one copy; the label is empty, and view 3 and column 2
  // close the call as in the series.
  EXPECT_EQ(ran, V{"click SCHEDULEFORWARD(7, %Break01, 20240304, 2, 42, 1, , 3, 2)"});
}

}  // namespace
}  // namespace vt
