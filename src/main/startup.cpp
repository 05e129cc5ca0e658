#include "main/startup.h"

#include "mail/labels/label_prints.h"
#include "mail/labels/label_run.h"
#include "mail/labels/post_cards.h"

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "app/branding.h"
#include "app/configure.h"
#include "app/prefs.h"
#include "app/process_events.h"
#include "app/quit.h"
#include "app/services.h"
#include "app/settings.h"
#include "clients/client_envelope.h"
#include "clients/client_names.h"
#include "clients/client_removal.h"
#include "clients/editor/client_editor.h"
#include "clients/editor/client_lookups.h"
#include "core/xstring.h"
#include "data/client_exchange.h"
#include "data/data_files.h"
#include "data/schedule_repair.h"
#include "data/table_trouble.h"
#include "data/table_defs.h"
#include "editing/appointment/appointment_editor.h"
#include "editing/task/task_editor.h"
#include "editing/todo/todo_window.h"
#include "export/calendar_claim_dialogs.h"
#include "export/export_dialogs.h"
#include "import/import_dialogs.h"
#include "maintenance/backup_dialogs.h"
#include "mail/send_configuration.h"
#include "maintenance/maintenance_dialogs.h"
#include "views/common/daily_schedule.h"
#include "platform/gui/menu.h"
#include "platform/os/second_copy.h"
#include "platform/tables/work_area.h"
#include "search/bulk/bulk_operations.h"
#include "search/bulk/clear_appointments.h"
#include "search/find/find_window.h"
#include "ui/admin/about_box.h"
#include "ui/admin/admin_operations.h"
#include "ui/common/current_view.h"
#include "ui/common/custom_modules.h"
#include "ui/common/display.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/date_jump.h"
#include "views/daily/daily_prints.h"
#include "views/daily/daily_schedule.h"
#include "views/group/group_schedule.h"
#include "print/group_sheet.h"
#include "print/week_sheet.h"
#include "views/week/week_view.h"

namespace vt {

namespace {

[[noreturn]] void endNow(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

int gSignalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] auto written = ::write(gSignalPipe[1], &byte, 1);
}

}  // namespace

void comeToFront() {
  QWidget* window = CURRENTWINDOW();
  if (!window || !window->isVisible()) window = oLoadingBox;
  if (window && window->isMinimized()) window->showNormal();
  QWidget* front = QApplication::activeModalWidget();
  if (!front) front = window;
  if (!front) return;
  if (front->isMinimized()) front->showNormal();
  front->raise();
  front->activateWindow();
  noteProcessEvent("come to front");
}

bool ISAPPRUNNING() {
  static SecondCopyChannel* channel = new SecondCopyChannel(qApp);
  channel->comeToFront = comeToFront;
  if (channel->claim(SecondCopyChannel::serverNameForThisProcess()) != SecondCopyChannel::Claim::Second)
    return false;
  noteProcessEvent("second copy");
  // No setting has been read: the sound plays whatever the user's sound switch says.
  STOPSOUND();
  PLAYWAVEFILE("Ahem.Wav");
  QEventLoop wait;
  QTimer::singleShot(1000, &wait, &QEventLoop::quit);
  wait.exec();
  noteProcessEvent("second copy ends");
  endNow(0);
}

void APPSYS() {
  RunEnvironment& env = startEnvironment();
  std::string commandLine;
  for (const std::string& argument : env.arguments) commandLine += (commandLine.empty() ? "" : " ") + argument;
  if (Upper(commandLine).find("/NOAPPCHECK") == std::string::npos) ISAPPRUNNING();
  VAR_CONFIGURE(env.dataFolder);
}

QWidget* viewLoopPass(const ViewEntries& views, QWidget* handOver) {
  Prefs& p = prefs();
  if (p.nCurrentView < 1 || p.nCurrentView > 3) p.nCurrentView = 1;
  const int view = p.nCurrentView;
  if (Menu* file = sharedFileMenu()) tickViewItems(*file, view, !settings().aGroupNames.empty());
  QWidget* returned = handOver;
  const bool shown = onUserPath([&] {
    switch (view) {
      case 2: returned = views.weekly(handOver); break;
      case 3: returned = views.group(handOver); break;
      default: returned = views.daily(handOver); break;
    }
  });
  // A week or group view whose days could not be read to be shown has told why: the daily view,
  // which shows without its day, takes the screen again.
  if (!shown) p.nCurrentView = 1;
  return returned;
}

void MAIN() {
  oLoadingBox = LOADING_ALERT();
  noteProcessEvent("loading");
  nLastPeriod = 1;
  QWidget* window = DAILYSCHEDULE(nullptr);
  const ViewEntries views{DAILYSCHEDULE, WEEKLYSCHEDULE, GROUPSCHEDULE};
  for (;;) window = viewLoopPass(views, window);
}

void installCommonOperations() {
  // The reminder run's post cards print on the labels' card layout.
  labels::installPostCardPrinting();
  // The Print menu's one-client label sheet chooses its client in the find-client dialog; the
  // birthday merge file of the coming month.
  labels::labelClientLookup() = [] { return FINDCLIENT(); };
  setDailyOperation("PRINTONECLIENTLABEL", [](const OperationArgs&, std::string*) {
    labels::PRINTONECLIENTLABEL();
    return true;
  });
  setDailyOperation("BIRTHDAYREMINDERS", [](const OperationArgs&, std::string*) {
    labels::BIRTHDAYREMINDERS();
    return true;
  });
  installAppointmentEditor();
  installTaskEditor();
  // The look-up list's "~Add New" makes the client in the client editor; the new record is the
  // client table's current one when the editor reports it added.
  appointmentEditorHooks().updateClientDatabase = [](QWidget* owner, bool closeAfterSave, bool* added) {
    return UPDATECLIENTDATABASE(owner, closeAfterSave, added);
  };
  // The to-do list: its start-up load and the views' to-do buttons.
  installToDoOperations();
  // Finding a client's appointments (find button, Alt+F, Ctrl+F, the slot menu) and the report of
  // clients without future appointments.
  installFindAppointments();
  // A custom module's menu item: library, function, argument and whether to stop the threads.
  setDailyOperation("RUNCUSTOMMODULE", [](const OperationArgs& args, std::string*) {
    if (args.size() < 3) return false;
    RUNCUSTOMMODULE(args[0], args[1], args[2], args.size() < 4 || args[3] != "false");
    return true;
  });
  // The client editor over the current view's window: owner, close after save, client code.
  setDailyOperation("UPDATECLIENTDATABASE", [](const OperationArgs& args, std::string*) {
    const bool closeAfterSave = args.size() > 1 && (args[1] == "true" || args[1] == "1" || args[1] == ".T.");
    const std::string code = args.size() > 2 ? args[2] : std::string();
    return UPDATECLIENTDATABASE(CURRENTWINDOW(), closeAfterSave, nullptr, code);
  });
  // The client look-ups and maintenance the menus reach, and the client-exchange thread.
  setDailyOperation("PRINTCLIENTENVELOPE", [](const OperationArgs& args, std::string*) {
    PRINTCLIENTENVELOPE(args.empty() ? std::nullopt : std::optional<std::string_view>(args[0]));
    return true;
  });
  setDailyOperation("ADDNULLCLIENTS", [](const OperationArgs&, std::string*) {
    ADDNULLCLIENTS();
    return true;
  });
  setDailyOperation("UPDATEZIPCODES", [](const OperationArgs&, std::string*) { return UPDATEZIPCODES(); });
  setDailyOperation("FINDCLIENT", [](const OperationArgs&, std::string* code) {
    const bool chosen = FINDCLIENT();
    tables::WorkArea* clients = dataTables().find(kClientAlias);
    if (chosen && code && clients) *code = clientColumnText(*clients, "ClientID");
    return chosen;
  });
  setDailyOperation("startClientExchange", [](const OperationArgs&, std::string*) {
    return createClientExchange() != nullptr;
  });
  // The appointment editor's look-up list shows the client card of a right-clicked row.
  appointmentEditorHooks().clientPeek = [](Browse* list, Pos pos, int row) { CLIENTPEEK(list, pos, row); };
  // The appointment search's client list shows the client card.
  findWindowSeams().clientPeek = [](Browse* list, Pos pos, int row) { CLIENTPEEK(list, pos, row); };
  findWindowSeams().clientPeekCheck = [](const AppEvent& event) { CLIENTPEEK(event); };
  // Deleting a client clears its appointments on every person's days, without date bounds; a
  // clearing stopped by a held file tells the user to delete the client again, as no other action
  // clears every person's days of a client.
  clearClientAppointmentsHook() = [](const std::string& code, const std::string&, std::exception_ptr& toldAfter) {
    return clearDeletedClientDays(code, toldAfter);
  };
  // The exports of the Data Exchange menu and the views' Print menus.
  setDailyOperation("EXPORTCLIENTDATA", [](const OperationArgs&, std::string*) {
    EXPORTCLIENTDATA(CURRENTWINDOW());
    return true;
  });
  setDailyOperation("EXPORTAPPOINTMENTDATA", [](const OperationArgs&, std::string*) {
    EXPORTAPPOINTMENTDATA();
    return true;
  });
  setDailyOperation("PRINTMAILINGLABELS", [](const OperationArgs&, std::string*) {
    labels::PRINTMAILINGLABELS();
    return true;
  });
  // The calendar exchange file (the group view's item names the member of its cursor column first)
  // and the claim of a kept appointment.
  setDailyOperation("PDAEXPORT", [](const OperationArgs&, std::string*) {
    PDAEXPORT();
    return true;
  });
  setDailyOperation("PDAGROUP", [](const OperationArgs&, std::string*) {
    group::PDAGROUP();
    return true;
  });
  // The dialog hands the claim line back to the view, which hands it on with the appointment's
  // mark while the day is held.
  setDailyOperation("SENTTOEZCLAIM", [](const OperationArgs& args, std::string* claimLine) {
    if (args.size() < 2) return false;
    return SENTTOEZCLAIM(args[0], STOD(args[1]), args.size() > 2 ? args[2] : std::string(), claimLine);
  });
  setDailyOperation("WRITETOEZCLAIM", [](const OperationArgs& args, std::string* failure) {
    if (args.size() < 2) return false;
    return WRITETOEZCLAIM(args[0], args[1], failure);
  });
  setDailyOperation("MAILMERGEEXPORT", [](const OperationArgs&, std::string*) {
    MAILMERGEEXPORT();
    return true;
  });
  // Repeat booking (the slot menus' forward items) and the removal dialog.
  installBulkOperations();
  // The backup, the local copy and the restore of the Database Maintenance menu; the quit's
  // backup offer and the start's "/RESTORE:".
  installBackupHooks();
  setDailyOperation("SYSTEMBACKUP", [](const OperationArgs& args, std::string*) {
    SYSTEMBACKUP(args.empty() || args[0] != "false");
    return true;
  });
  setDailyOperation("RESTOREBACKUPFILE", [](const OperationArgs&, std::string*) { return RESTOREBACKUPFILE(); });
  setDailyOperation("MAKEALOCALCOPY", [](const OperationArgs& args, std::string*) {
    MAKEALOCALCOPY(args.empty() ? 0 : std::atoi(args[0].c_str()));
    return true;
  });
  // The rebuild, the purge and the raw browse of the Database Maintenance menu; the About box's
  // quick update.
  setDailyOperation("FIXDATABASES", [](const OperationArgs&, std::string*) {
    FIXDATABASES();
    return true;
  });
  // The developer's schedule repair: the shown view is read again from the rebuilt table.
  setDailyOperation("LOCATEBADSCHEDULEDATA", [](const OperationArgs&, std::string*) {
    RepairHooks hooks = RepairHooks::program();
    hooks.reloadView = [] {
      if (maintenanceReloadView()) maintenanceReloadView()(1);
    };
    repairScheduleTable(std::move(hooks));
    return true;
  });
  setDailyOperation("PURGECALENDARDAYS", [](const OperationArgs&, std::string*) {
    PURGECALENDARDAYS();
    return true;
  });
  setDailyOperation("BROWSEDATABASEFILE", [](const OperationArgs& args, std::string*) {
    const int w = args.size() > 0 ? std::atoi(args[0].c_str()) : 600;
    const int h = args.size() > 1 ? std::atoi(args[1].c_str()) : 480;
    BROWSEDATABASEFILE({w, h}, args.size() > 2 ? args[2] : std::string("Schedule Database"));
    return true;
  });
  admin::quickUpdateHooks() = {[](QWidget* owner) { SENDQUICKUPDATE(owner); }, [](QWidget* owner) { APPLYQUICKUPDATE(owner); }};
  maintenanceReloadView() = [](int mode) {
    if (prefs().nCurrentView == 1) LOADDAILYSCHEDULE(mode);
    if (prefs().nCurrentView == 2) week::reloadWeek(mode);
    if (prefs().nCurrentView == 3) group::reloadGroup(mode);
  };
  // The week: bulk removal reloads it, the calendar export takes its days, the editors its columns.
  weekViewReload() = [](int mode) { week::reloadWeek(mode); };
  shownWeekDays() = [] { return week::shownDays(); };
  shownWeekColumns() = [] {
    SheetColumns columns;
    for (int c = 1; week::shownColumn(c); ++c) columns.push_back(*week::shownColumn(c));
    return columns;
  };
  // The group: bulk removal reloads it, the printed group sheet takes its members and headers.
  groupViewReload() = [](int mode) { group::reloadGroup(mode); };
  shownGroup() = [] { return group::shownGroupNow(); };
  appointmentColumnSource() = [daily = appointmentColumnSource()](int view, int column) -> ScheduleColumn* {
    if (view == 2) return week::shownColumn(column);
    if (view == 3) return group::shownColumn(column);
    return daily ? daily(view, column) : nullptr;
  };
  // The comma-separated client import of the Data Exchange menu, the dBase import (the menu names
  // it by its older name) and the tax program's client file. An import may remove or rename the
  // clients the shown days book: the view is read again, its names looked up anew.
  const auto importing = [](void (*run)()) {
    return [run](const OperationArgs&, std::string*) {
      run();
      if (maintenanceReloadView()) maintenanceReloadView()(5);
      return true;
    };
  };
  setDailyOperation("IMPORTCSVFILE", importing([] { IMPORTCSVFILE(); }));
  setDailyOperation("IMPORTXBASEFILE", importing(IMPORTDBASEFILE));
  setDailyOperation("LOADLACERTECLIENTS", importing(LOADLACERTECLIENTS));
  // The day sheet, day summary, client data sheet, clipboard address and client mail.
  installDailyPrints();
  // Alt+D's date jump of the three views.
  installDateJump();
}

void installProgramOperations() {
  installMailServices();
  installCommonOperations();
  installAdminOperations();
}

void installTerminationRequests() {
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char byte;
    while (::read(gSignalPipe[0], &byte, 1) > 0) {
    }
    noteProcessEvent("termination requested");
    if (MainWindow && settingsInstalled()) SYSTEMQUIT(false);
    endNow(143);
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace vt
