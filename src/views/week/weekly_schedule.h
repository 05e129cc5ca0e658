#pragma once
// The week view's entry under the view loop. Until the week view is built it shows its window,
// hands the screen back to the daily view (`nCurrentView` 1) and returns its window, which the
// daily view hides.

class QWidget;

namespace vt {

QWidget* WEEKLYSCHEDULE(QWidget* oLastWindow);

}  // namespace vt
