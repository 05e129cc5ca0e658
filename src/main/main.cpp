// The vantrel executable: start-up hooks, then the main procedure.
#include <QApplication>
#include <clocale>

#include "app/configure.h"
#include "app/error_handler.h"
#include "data/table_drivers.h"
#include "data/table_trouble.h"
#include "mail/mail_system.h"
#include "main/startup.h"
#include "platform/gui/application.h"
#include "platform/gui/deferred_icons.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/os/start_heap.h"
#include "print/memo_printout.h"
#include "ui/common/common_services.h"

int main(int argc, char** argv) {
  vt::prepareStartHeap();
  vt::readFontConfigurationAhead();
  // The menus stay in their windows on every desktop. A global menu bar is looked for on the
  // desktop's session bus when the first menu bar is made, before the first window shows, and
  // where no bus is named the bus library even tries to start one.
  QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  vt::Application app(argc, argv);
  // Qt adopts the user's locale for the C library too; numbers in tables, index keys and day
  // records are always written with a decimal point, whatever the station's language.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Vantrel");
  vt::installDefaultFont();
  vt::readFontListAhead();
  vt::deferToolBarExtensionIcons();
  vt::ERRORSYS();
  // An engine error of any window is told in the office's words and the window goes on.
  vt::guardTableErrors();
  vt::installCommonServices();
  vt::installMemoPrinter();
  vt::installProgramOperations();
  vt::watchInputEvents();
  vt::installTerminationRequests();
  vt::startEnvironment() = vt::RunEnvironment::fromSystem(argc, argv);
  vt::DBESYS();
  {
    std::string parameters;
    for (const std::string& a : vt::startEnvironment().arguments) parameters += (parameters.empty() ? "" : " ") + a;
    vt::SOCMAPII(parameters);
  }
  vt::APPSYS();
  vt::MAIN();
}
