#pragma once
// The group view's entry under the view loop. Until the group view is built it shows its window,
// hands the screen back to the daily view (`nCurrentView` 1) and returns its window, which the
// daily view hides.

class QWidget;

namespace vt {

QWidget* GROUPSCHEDULE(QWidget* oLastWindow);

}  // namespace vt
