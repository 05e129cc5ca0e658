#include "ui/common/stand_in_view.h"

#include "app/prefs.h"

namespace vt {

QWidget* showStandInView(QPointer<QWidget>& window, const char* name, const char* title,
                         QWidget* oLastWindow) {
  if (!window) {
    window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(name);
    window->setWindowTitle(title);
    window->resize(640, 480);
  }
  window->show();
  if (oLastWindow && oLastWindow != window) oLastWindow->hide();
  prefs().nCurrentView = 1;
  return window;
}

}  // namespace vt
