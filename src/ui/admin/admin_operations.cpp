#include "ui/admin/admin_operations.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <cstdlib>

#include "ui/admin/about_box.h"
#include "ui/admin/desktop_links.h"
#include "ui/admin/system_configure.h"
#include "ui/admin/system_menu.h"
#include "ui/common/display.h"
#include "views/common/ui/daily_later.h"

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
  setDailyOperation("ABOUTBOX", [](const OperationArgs&, std::string*) {
    admin::ABOUTBOX();
    return true;
  });
  // The button bar's right click: the pointer's position over the configuration button.
  setDailyOperation("SHOWSERIALNUMBER", [](const OperationArgs& args, std::string*) {
    Pos at;
    if (args.size() >= 2) at = Pos{std::atoi(args[0].c_str()), std::atoi(args[1].c_str())};
    QWidget* object = MainWindow ? MainWindow->findChild<QWidget*>("MainButtonBar") : nullptr;
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    admin::SHOWSERIALNUMBER(at, 0, under && object && object->isAncestorOf(under) ? under : object);
    return true;
  });
  setDailyOperation("OPENWEBPAGE", [](const OperationArgs& args, std::string*) {
    admin::OPENWEBPAGE(args.empty() ? 1 : std::atoi(args[0].c_str()));
    return true;
  });
  setDailyOperation("SENDEMAIL", [](const OperationArgs&, std::string*) {
    admin::SENDEMAIL();
    return true;
  });
  setDailyOperation("ADDNETWORKICON", [](const OperationArgs&, std::string*) {
    admin::ADDNETWORKICON();
    return true;
  });
}

}  // namespace vt
