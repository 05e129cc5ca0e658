/*
 * Checks which action a key press gives in the daily, week and group views, and that a named
 * operation runs the handler of the view it was called for. The key tests need no setup: each case
 * hands dailyKeyAction a key code, the facts about the entry under the cursor and the flags of the
 * view, whose last value is the view's number (1 daily, 2 week, 3 group). The operation test works
 * on handlers and a call trail that outlive a single call, so it clears them before it starts and
 * removes its handlers when it ends.
 */
#include "views/common/ui/view_keys.h"

#include <gtest/gtest.h>

#include "platform/gui/keys.h"
#include "ui/common/window_helpers.h"
#include "views/common/ui/daily_later.h"

namespace vt {
namespace {

// An entry under the cursor, by default an unclaimed appointment of 40 on an unlocked day, which
// is two rows at the 20 per row used in the flags below. The parameters are not in the order of
// the fields: claimed comes last here but third in the struct.
CursorFacts booked(bool appointment = true, long length = 40, int lock = 0, bool claimed = false) {
  return {true, appointment, claimed, length, lock};
}

// The flags of view 2 with rows of 20. The struct takes admin before viewOnly, the reverse of the
// parameters; both are bool, so a mix-up would still compile.
KeyTableFlags week(bool viewOnly = false, bool admin = false, bool picture = false) {
  return {admin, viewOnly, picture, 20, 2};
}

TEST(WeekKeyTable, RowsInOrder) {
  // No entry under the cursor: Ctrl+V can paste here, while Delete and Tab have nothing to act on.
  const CursorFacts free{};
  // A modifier is added to the key's code, so a combination is one int and can stand in the table
  // like a plain key.
  const int altUp = key::kAlt + key::kUp;
  const int altDown = key::kAlt + key::kDown;
  struct Case {
    int key;
    CursorFacts cursor;
    KeyTableFlags flags;
    // None and Clink are different results: None leaves the key to the browse, while Clink is an
    // answer of the table itself, as for shortening a one-row entry.
    DailyKey expected;
  } cases[] = {
      {ALT("D"), free, week(), DailyKey::JumpToDate},
      {ALT("F"), free, week(true), DailyKey::PressFind},
      {ALT("U"), free, week(), DailyKey::None},
      {ALT("U"), free, week(true, true), DailyKey::ActiveUsers},
      {ALT("I"), booked(), week(true), DailyKey::PressClientData},  // view-only users too
      {key::kTab, booked(false), week(), DailyKey::PressClientData},
      {key::kTab, free, week(), DailyKey::None},
      {key::kF1, free, week(true), DailyKey::Help},
      {key::kDelete, booked(), week(true), DailyKey::None},  // a view-only user's keys go to the browse
      {key::kCtrl + key::kLeft, booked(), week(), DailyKey::MoveLeft},
      {key::kCtrl + key::kRight, booked(), week(), DailyKey::MoveRight},
      {key::kCtrl + key::kUp, booked(), week(), DailyKey::MoveUp},
      {key::kCtrl + key::kDown, booked(), week(), DailyKey::MoveDown},
      {altUp, booked(true, 40, 0, true), week(), DailyKey::Clink},
      {altDown, booked(true, 40, 0, true), week(), DailyKey::Clink},
      {altUp, booked(true, 20), week(), DailyKey::Clink},  // a one-row entry
      {altUp, booked(true, -1), week(), DailyKey::Clink},  // a continuation row
      {altUp, booked(true, 40), week(), DailyKey::Compress},
      {altUp, booked(true, 40, 2), week(), DailyKey::Clink},  // a locked day is not shortened
      {altDown, booked(), week(), DailyKey::Stretch},
      {key::kDelete, booked(), week(), DailyKey::Clear},
      {key::kDelete, booked(true, 40, 0, true), week(), DailyKey::None},  // claimed: to the browse
      {key::kDelete, booked(true, 40, 1), week(), DailyKey::Clear},
      {key::kDelete, booked(true, 40, 2), week(), DailyKey::None},
      {key::kDelete, free, week(), DailyKey::None},
      {CTRL("X"), booked(true, 40, 3), week(), DailyKey::None},
      {CTRL("X"), booked(), week(), DailyKey::Cut},
      {CTRL("C"), booked(true, 40, 3), week(), DailyKey::Copy},
      {CTRL("V"), free, week(), DailyKey::Paste},
      {CTRL("V"), booked(), week(), DailyKey::None},
      {CTRL("V"), CursorFacts{false, false, false, 0, 2}, week(), DailyKey::None},
      {CTRL("B"), booked(false), week(), DailyKey::None},
      {CTRL("B"), booked(), week(), DailyKey::ClipAddress},
      {CTRL("D"), booked(false), week(), DailyKey::Summary},
      {CTRL("E"), booked(), week(false, false, true), DailyKey::None},  // the e-mail column has a picture
      {CTRL("E"), booked(), week(), DailyKey::Mail},
      {CTRL("P"), booked(), week(), DailyKey::PrintClient},
      {CTRL("U"), booked(), week(), DailyKey::UpdateClient},
      {CTRL("F"), booked(), week(), DailyKey::FindClient},
      {'a', booked(), week(), DailyKey::None},
  };
  // The cases don't depend on each other, and EXPECT_EQ lets the loop go on after a mismatch, so
  // one run reports every wrong row.
  for (const Case& c : cases) {
    // All cases fail on the same source line, so the trace adds the key code. It narrows the
    // search but doesn't always settle it: Delete alone has six cases here, told apart by cursor
    // and flags.
    SCOPED_TRACE(testing::Message() << "key " << c.key);
    EXPECT_EQ(dailyKeyAction(c.key, c.cursor, c.flags), c.expected);
  }
}

// The flags of view 3. The picture flag is fixed at false, so Ctrl+E on a booked entry gives Mail
// throughout the group table.
KeyTableFlags group(bool viewOnly = false, bool admin = false) { return {admin, viewOnly, false, 20, 3}; }

// Much of this matches the week, so the rows that differ matter most: Ctrl+Left gives Clink
// instead of MoveLeft, and Delete at lock 2 gives Clear where the week gives None.
TEST(GroupKeyTable, RowsInOrder) {
  const CursorFacts free{};
  const int altUp = key::kAlt + key::kUp;
  const int altDown = key::kAlt + key::kDown;
  // Three modifiers and F11 add up to a single code, in the same way as the Alt keys above.
  const int dump = key::kCtrl + key::kAlt + key::kShift + key::fKey(11);
  struct Case {
    int key;
    CursorFacts cursor;
    KeyTableFlags flags;
    DailyKey expected;
  } cases[] = {
      // A view-only user keeps Alt+D, Alt+F, Alt+I, Tab, Alt+U (administrators) and F1.
      {ALT("D"), free, group(true), DailyKey::JumpToDate},
      {ALT("F"), free, group(true), DailyKey::PressFind},
      {ALT("I"), booked(), group(true), DailyKey::PressClientData},
      {key::kTab, booked(false), group(true), DailyKey::PressClientData},
      {key::kTab, free, group(), DailyKey::None},
      {ALT("U"), free, group(true, true), DailyKey::ActiveUsers},
      {ALT("U"), free, group(), DailyKey::None},
      {key::kF1, free, group(true), DailyKey::Help},
      {key::kDelete, booked(), group(true), DailyKey::None},
      {CTRL("D"), booked(), group(true), DailyKey::None},
      // Entries never move between members by key.
      {key::kCtrl + key::kLeft, booked(), group(), DailyKey::Clink},
      {key::kCtrl + key::kRight, free, group(), DailyKey::Clink},
      {key::kCtrl + key::kUp, booked(), group(), DailyKey::MoveUp},
      {key::kCtrl + key::kDown, booked(), group(), DailyKey::MoveDown},
      {altUp, booked(true, 40, 0, true), group(), DailyKey::Clink},  // claimed
      {altDown, booked(true, 40, 0, true), group(), DailyKey::Clink},
      {altUp, booked(true, 20), group(), DailyKey::Clink},
      {altUp, booked(true, 40), group(), DailyKey::Compress},
      {altUp, booked(true, 40, 2), group(), DailyKey::Clink},  // a locked day is not shortened
      {altDown, booked(), group(), DailyKey::Stretch},
      {dump, free, group(), DailyKey::DumpPasteBuffer},
      {key::kDelete, booked(), group(), DailyKey::Clear},
      {key::kDelete, booked(true, 40, 0, true), group(), DailyKey::None},  // claimed: to the browse
      {key::kDelete, booked(true, 40, 2), group(), DailyKey::Clear},  // the clearing refuses a locked day
      {CTRL("X"), booked(true, 40, 0, true), group(), DailyKey::None},
      {CTRL("X"), booked(), group(), DailyKey::Cut},
      {CTRL("C"), booked(true, 40, 0, true), group(), DailyKey::Copy},
      {CTRL("V"), free, group(), DailyKey::Paste},
      {CTRL("V"), booked(), group(), DailyKey::None},
      {CTRL("B"), booked(), group(), DailyKey::ClipAddress},
      {CTRL("E"), booked(), group(), DailyKey::Mail},
      {CTRL("F"), booked(false), group(), DailyKey::None},
      {CTRL("F"), booked(), group(), DailyKey::FindClient},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key);
    EXPECT_EQ(dailyKeyAction(c.key, c.cursor, c.flags), c.expected);
  }
}

TEST(WeekKeyTable, TheDailyRowsStayTheDailyViews) {
  // Same row length as the other two views and no special rights, so the view number 1 is what
  // sets these results apart from theirs.
  KeyTableFlags daily{false, false, false, 20, 1};
  EXPECT_EQ(dailyKeyAction(key::kTab, booked(), daily), DailyKey::None);
  // The same key on the same entry has three answers: None here, MoveLeft in the week and Clink in
  // the group view.
  EXPECT_EQ(dailyKeyAction(key::kCtrl + key::kLeft, booked(), daily), DailyKey::None);
  // The daily view's operations check the day's lock themselves.
  EXPECT_EQ(dailyKeyAction(key::kDelete, booked(true, 40, 2), daily), DailyKey::Clear);
}

// One entry per name, three views: installing the week's handler keeps the day's, and a call
// reaches the handler of its own view with its own column.
TEST(ViewOperations, EachViewReachesItsOwnHandler) {
  // Handlers and trail are shared state. The trail is compared as a whole further down, so an
  // entry left by an earlier test would break that comparison.
  clearDailyOperations();
  dailyOperationTrail().clear();
  // The handlers hold this vector by reference, so they must be removed before it goes out of
  // scope.
  std::vector<std::string> reached;
  // The same name is registered three times; view is captured by value because the loop variable
  // is gone when the handlers run.
  for (int view = 1; view <= 3; ++view)
    setViewOperation("CLEARAPPOINTMENT", view, [&reached, view](int column, const OperationArgs&, std::string*) {
      reached.push_back(std::to_string(view) + ":" + std::to_string(column));
      return true;
    });
  EXPECT_TRUE(runViewOperation("CLEARAPPOINTMENT", 1, 1));
  // View and column differ here and in the next call, so swapped arguments would show: 2:3 would
  // come out as 3:2.
  EXPECT_TRUE(runViewOperation("CLEARAPPOINTMENT", 2, 3));
  EXPECT_TRUE(runViewOperation("CLEARAPPOINTMENT", 3, 2, {"0"}));
  EXPECT_EQ(reached, (std::vector<std::string>{"1:1", "2:3", "3:2"}));
  // The trail notes name, view and column, then any extra arguments: the "0" of the third call
  // shows up here but not in reached, as the handler ignores it.
  EXPECT_EQ(dailyOperationTrail(),
            (std::vector<std::string>{"CLEARAPPOINTMENT(1, 1)", "CLEARAPPOINTMENT(2, 3)", "CLEARAPPOINTMENT(3, 2, 0)"}));
  // A view without its own handler refuses: nothing else runs for it.
  clearDailyOperations();
  // Only view 1 gets a handler, and it leaves a mark, so a fallback from view 2 to the daily view
  // would be noticed.
  setViewOperation("EDITMANAGER", 1, [&reached](int, const OperationArgs&, std::string*) {
    reached.push_back("daily edit");
    return true;
  });
  EXPECT_FALSE(runViewOperationOrRefuse("EDITMANAGER", 2, 4, "Edit"));
  EXPECT_FALSE(hasViewOperation("EDITMANAGER", 2));
  // reached was not emptied, so its last entry is still that of the third call above; "daily edit"
  // here would mean the daily handler ran for the week.
  EXPECT_EQ(reached.back(), "3:2");
  // Drops the handler that refers to the local vector, so that no later test can call it.
  clearDailyOperations();
}

}  // namespace
}  // namespace vt
