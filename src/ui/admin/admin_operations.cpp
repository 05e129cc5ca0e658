#include "ui/admin/admin_operations.h"

#include <QApplication>
#include <QWidget>

#include "ui/admin/system_configure.h"
#include "ui/common/display.h"
#include "views/daily/daily_later.h"

namespace vt {

namespace {

// The window an operation's first argument names (a top-level window's object name); the main
// window when it names none that is open.
QWidget* ownerNamed(const OperationArgs& args) {
  if (!args.empty() && args[0] != "MainWindow") {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName().toStdString() == args[0] && w->isVisible()) return w;
  }
  return MainWindow;
}

}  // namespace

void installAdminOperations() {
  setDailyOperation("SYSTEM_CONFIGURE", [](const OperationArgs& args, std::string*) {
    admin::SYSTEM_CONFIGURE(ownerNamed(args));
    return true;
  });
}

}  // namespace vt
