#pragma once
// The keys and the event loop of a window of schedule columns side by side (the week, the group):
// the key rows both views carry out alike on the cursor's column, and the run of the window from
// being shown until another view is chosen. Each view hands in its own rows and its move rule.

#include <functional>
#include <optional>

#include "views/common/ui/view_keys.h"
#include "views/common/ui/view_loop.h"

class QWidget;

namespace vt {

class ColumnWindow;
struct SlotRecord;

struct ColumnKeys {
  // The view's own rows on the cursor's cell: the answer, or nothing where the shared row holds.
  std::function<std::optional<bool>(DailyKey action, const SlotRecord& slot)> own;
  // A move of the cursor's entry by the edit `name` when the view's rule allows it (kind as
  // OKTOMOVE's: 2 one row up, 4 one row down or longer); `what` names it when refused.
  std::function<void(int kind, const char* name, const char* what)> move;
};

// Carries out a key's row; false when the key goes on to its control. The refresh stays paused
// while it runs.
bool runColumnKey(ColumnWindow& w, DailyKey action, const ColumnKeys& keys);

// The window shown (`oLastWindow` hidden when it is another), the refresh resumed and the view's
// loop run with `runKey` until another view is chosen, then the refresh paused. `note` is the
// event log's line for the view.
void runColumnWindow(ColumnWindow& w, QWidget* oLastWindow, const ViewLoopHooks& hooks, const char* note,
                     std::function<bool(DailyKey action)> runKey);

}  // namespace vt
