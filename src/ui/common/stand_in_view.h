#pragma once
// A view not built yet: its window (made on the first call) is shown and the one passed in
// hidden, and the screen goes back to the daily view (`nCurrentView` 1). Returns the window.

#include <QPointer>
#include <QWidget>

namespace vt {

QWidget* showStandInView(QPointer<QWidget>& window, const char* name, const char* title,
                         QWidget* oLastWindow);

}  // namespace vt
