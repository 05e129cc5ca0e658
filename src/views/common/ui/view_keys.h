#pragma once
// The key table of the schedule views: one table, with the rows each view has, tested in the
// order the view tests them. A key's action runs when its key and condition hold; a key that no
// row takes goes on to the control it was addressed to. The views' loops turn the answer into
// their own operations.

namespace vt {

// What the key table does with a key.
enum class DailyKey {
  None,  // no row takes it: the key goes to the control it was addressed to
  PressFind,
  JumpToDate,
  ActiveUsers,
  Help,
  Clear,
  MoveUp,      // when the entry may move up, else clink
  Clink,
  Compress,
  MoveDown,    // when the entry may move down, else clink
  Stretch,     // when the entry may grow, else clink
  Cut,
  Copy,
  Paste,
  ClipAddress,
  Summary,
  Mail,
  PrintClient,
  UpdateClient,
  FindClient,
  PressClientData,  // the week and group views' client-data button (Alt+I, Tab)
  MoveLeft,         // to the same rows of the previous column, when it may, else clink
  MoveRight,        // ... of the next column
  DumpPasteBuffer,  // the group view's Ctrl+Alt+Shift+F11: the cut buffer to the debug console
};

// The cursor cell as the key table tests it.
struct CursorFacts {
  bool scheduled = false;    // the row holds an entry (its key is not empty)
  bool appointment = false;  // ... a client's appointment (no "%" in the key)
  bool claimed = false;      // its status is "kept and submitted as a claim"
  long length = 0;           // its length in minutes (on an entry's first row)
  int lockState = 0;         // the cursor column's: 0 open, + 1 location locked, + 2 day locked
};

// The user's rights, the settings the key table reads and the view whose rows apply.
struct KeyTableFlags {
  bool isSystemAdmin = false;
  bool isViewOnly = false;
  bool emailCustomPicture = false;  // the client's e-mail column has a picture of its own
  int interval = 20;                // Schedule_Interval
  int view = 1;                     // 1 daily, 2 week, 3 group
};

// The view's key table: the first row whose key and condition hold. Alt+D's own condition (the
// jump-to-date dialog) is the caller's: when the dialog gives no new date the key goes on to the
// control. A locked day (lock state 2 or more) takes no change from the week's keys: Delete, Ctrl+X
// and Ctrl+V go on to the control, Alt+Up clinks.
DailyKey dailyKeyAction(int key, const CursorFacts& cursor, const KeyTableFlags& flags);

}  // namespace vt
