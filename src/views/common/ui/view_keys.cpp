/*
 * Decides what a key means in a schedule view, without touching the schedule or a window.
 * dailyKeyAction picks the table of the current view, and the first row whose key and condition
 * both hold gives the answer. The order of the rows therefore carries rules: those above the
 * view-only test serve all users, those below it only users who may make changes. Keys still open
 * at the end go to clientRows, and what that does not take comes back as None.
 */
#include "views/common/ui/view_keys.h"

#include "platform/gui/keys.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace {

// The rows both views share after their own first rows: the client's keys.
DailyKey clientRows(int k, const CursorFacts& cursor, const KeyTableFlags& flags) {
  // The client keys need a client's appointment, except Ctrl+D, which takes any entry, breaks
  // included. Where a condition fails, the key falls through to None.
  if (k == CTRL("B") && cursor.appointment) return DailyKey::ClipAddress;
  if (k == CTRL("D") && cursor.scheduled) return DailyKey::Summary;
  if (k == CTRL("E") && !flags.emailCustomPicture && cursor.appointment) return DailyKey::Mail;
  if (k == CTRL("P") && cursor.appointment) return DailyKey::PrintClient;
  if (k == CTRL("U") && cursor.appointment) return DailyKey::UpdateClient;
  if (k == CTRL("F") && cursor.appointment) return DailyKey::FindClient;
  return DailyKey::None;
}

// Key codes are sums of the modifier and the key, so a combination is compared as one number.
constexpr int kAltUp = key::kAlt + key::kUp;
constexpr int kAltDown = key::kAlt + key::kDown;

DailyKey dailyRows(int k, const CursorFacts& cursor, const KeyTableFlags& flags) {
  if (k == ALT("F")) return DailyKey::PressFind;
  if (k == ALT("D")) return DailyKey::JumpToDate;
  if (k == ALT("U") && flags.isSystemAdmin) return DailyKey::ActiveUsers;
  if (k == key::kF1) return DailyKey::Help;
  // View-only users stop here. A row placed below this line is closed to them, so a key that
  // changes the schedule must not move above it.
  if (flags.isViewOnly) return DailyKey::None;
  if (k == key::kDelete && cursor.scheduled && !cursor.claimed) return DailyKey::Clear;
  // Moves are answered without looking at the entry or the space around it, since the cursor facts
  // say nothing of neighbouring rows. Whoever runs the action has to test that.
  if (k == key::kCtrl + key::kUp) return DailyKey::MoveUp;
  // Must stay ahead of the next Alt+Up and Alt+Down rows, which do not test for a claim
  // themselves.
  if ((k == kAltUp || k == kAltDown) && cursor.claimed) return DailyKey::Clink;
  // An entry can shrink only while it is longer than one interval: with an interval of 20, a
  // length of 40 compresses and a length of 20 clinks.
  if (k == kAltUp) return cursor.length > flags.interval ? DailyKey::Compress : DailyKey::Clink;
  if (k == key::kCtrl + key::kDown) return DailyKey::MoveDown;
  if (k == kAltDown) return DailyKey::Stretch;
  if (k == CTRL("X") && cursor.scheduled) return DailyKey::Cut;
  if (k == CTRL("C") && cursor.scheduled) return DailyKey::Copy;
  if (k == CTRL("V") && !cursor.scheduled) return DailyKey::Paste;
  return clientRows(k, cursor, flags);
}

DailyKey weekRows(int k, const CursorFacts& cursor, const KeyTableFlags& flags) {
  // States 0 and 1 pass, so a locked location alone still allows changes; 2 (day locked) and 3
  // (both locked) do not.
  const bool changeable = cursor.lockState < 2;
  if (k == ALT("D")) return DailyKey::JumpToDate;
  if (k == ALT("F")) return DailyKey::PressFind;
  if (k == ALT("U") && flags.isSystemAdmin) return DailyKey::ActiveUsers;
  // Stands above the view-only test, so those users reach the client data too. On a free row no
  // other row takes Tab, and it goes on to the control.
  if ((k == ALT("I") || k == key::kTab) && cursor.scheduled) return DailyKey::PressClientData;
  if (k == key::kF1) return DailyKey::Help;
  if (flags.isViewOnly) return DailyKey::None;
  if (k == key::kCtrl + key::kLeft) return DailyKey::MoveLeft;
  if (k == key::kCtrl + key::kUp) return DailyKey::MoveUp;
  if (k == key::kCtrl + key::kRight) return DailyKey::MoveRight;
  if (k == key::kCtrl + key::kDown) return DailyKey::MoveDown;
  if ((k == kAltUp || k == kAltDown) && cursor.claimed) return DailyKey::Clink;
  // Shortening changes the day too: a locked day refuses it as it refuses every other change.
  if (k == kAltUp) return cursor.length > flags.interval && changeable ? DailyKey::Compress : DailyKey::Clink;
  if (k == kAltDown) return DailyKey::Stretch;
  if (k == key::kDelete && cursor.scheduled && !cursor.claimed && changeable) return DailyKey::Clear;
  if (k == CTRL("X") && cursor.scheduled && !cursor.claimed && changeable) return DailyKey::Cut;
  // Copying changes nothing, so neither a claim nor a locked day holds it back.
  if (k == CTRL("C") && cursor.scheduled) return DailyKey::Copy;
  if (k == CTRL("V") && !cursor.scheduled && changeable) return DailyKey::Paste;
  return clientRows(k, cursor, flags);
}

DailyKey groupRows(int k, const CursorFacts& cursor, const KeyTableFlags& flags) {
  if (k == ALT("D")) return DailyKey::JumpToDate;
  if (k == ALT("F")) return DailyKey::PressFind;
  if ((k == ALT("I") || k == key::kTab) && cursor.scheduled) return DailyKey::PressClientData;
  if (k == ALT("U") && flags.isSystemAdmin) return DailyKey::ActiveUsers;
  if (k == key::kF1) return DailyKey::Help;
  if (flags.isViewOnly) return DailyKey::None;
  // The group view has no sideways move: both keys are taken and answered with a clink, where the
  // week view moves the entry.
  if (k == key::kCtrl + key::kLeft || k == key::kCtrl + key::kRight) return DailyKey::Clink;
  if (k == key::kCtrl + key::kUp) return DailyKey::MoveUp;
  if (k == key::kCtrl + key::kDown) return DailyKey::MoveDown;
  if ((k == kAltUp || k == kAltDown) && cursor.claimed) return DailyKey::Clink;
  // Shortening changes the day: a locked day refuses it, as it refuses every other change.
  if (k == kAltUp) return cursor.length > flags.interval && cursor.lockState < 2 ? DailyKey::Compress : DailyKey::Clink;
  if (k == kAltDown) return DailyKey::Stretch;
  // Comes after the view-only test, so the dump is not available to view-only users.
  if (k == key::kCtrl + key::kAlt + key::kShift + key::fKey(11)) return DailyKey::DumpPasteBuffer;
  if (k == key::kDelete && cursor.scheduled && !cursor.claimed) return DailyKey::Clear;
  if (k == CTRL("X") && cursor.scheduled && !cursor.claimed) return DailyKey::Cut;
  if (k == CTRL("C") && cursor.scheduled) return DailyKey::Copy;
  if (k == CTRL("V") && !cursor.scheduled) return DailyKey::Paste;
  return clientRows(k, cursor, flags);
}

}  // namespace

DailyKey dailyKeyAction(int k, const CursorFacts& cursor, const KeyTableFlags& flags) {
  switch (flags.view) {
    case 1: return dailyRows(k, cursor, flags);
    case 3: return groupRows(k, cursor, flags);
    // View 2 and any number other than 1 or 3 use the week's table.
    default: return weekRows(k, cursor, flags);
  }
}

}  // namespace vt
