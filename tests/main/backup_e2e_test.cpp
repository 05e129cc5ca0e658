// A backup made and restored from the File menu of the running daily view, with the real boxes
// answered as a user does, and the program started again on the restored folder.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../maintenance/maintenance_fixture.h"
#include "app/prefs.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "daily_start.h"
#include "main/startup.h"
#include "maintenance/backup_dialogs.h"
#include "platform/gui/events.h"
#include "platform/tables/work_area.h"
#include "platform/zip/zip_archive.h"
#include "program_on_display.h"
#include "run_command.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/daily/daily_schedule.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// Triggers the menu item with this caption, wherever its menu is.
bool chooseMenuItem(const std::string& caption) {
  for (QWidget* w : QApplication::allWidgets()) {
    auto* menu = qobject_cast<QMenu*>(w);
    if (!menu) continue;
    for (QAction* a : menu->actions()) {
      std::string text = fromQt(a->text());
      std::erase(text, '&');
      if (text == caption && a->isEnabled()) {
        a->trigger();
        return true;
      }
    }
  }
  return false;
}

std::string dayWith(const std::string& client) {
  return dayrec::stampToken("45296.37") + std::string(1, dayrec::kTokenEnd) + dayrec::locationToken(1) +
         std::string(1, dayrec::kTokenEnd) + "600" + '\xB3' + client + '\xB3' + "1" + '\xB3' + "40" + '\xB3' + '\xB3' +
         '\xB3' + '\xB3' + '\xB3' + " " + '\xB3' + std::string(1, dayrec::kTokenEnd);
}

std::string storedDay(const fs::path& data, Date day) {
  auto schedule = tables::WorkArea::open(data / "VTLData.DBF", "Reader", {true, true});
  schedule->setDeletedHidden(true);
  for (schedule->goTop(); !schedule->eof(); schedule->skip())
    if (schedule->get("AcctID").text().rfind("BERG", 0) == 0 && schedule->get("ApptDate").text() == DTOS(day))
      return schedule->get("Schedule").text();
  return {};
}

// Starts the program in `data` with `args`, waits for its daily view, ends it as a session end
// does, and returns the exit status (-1 when the view never came).
int runProgramUntilDailyView(const fs::path& data, const std::vector<std::string>& args, std::string& events) {
  test::ScratchFolder home;
  fs::create_directories(home.path() / "rt");
  fs::permissions(home.path() / "rt", fs::perms::owner_all, fs::perm_options::replace);
  const fs::path log = home.path() / "events.log";
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::chdir(data.c_str()) != 0) ::_exit(120);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_RUNTIME_DIR", (home.path() / "rt").c_str(), 1);
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    ::setenv("VT_EVENT_LOG", log.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(VT_VANTREL)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VT_VANTREL, argv.data());
    ::_exit(121);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  bool shown = false;
  while (!(shown = test::ScratchFolder::read(log).find(" daily view\n") != std::string::npos) &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  events = test::ScratchFolder::read(log);
  return shown && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BackupEndToEnd, BackUpFromTheMenuRestoreEndsTheProgramAndTheNextStartRunsOnTheRestoredDay) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  test::ScratchFolder backups;
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nBackupPath=" +
                                      backups.path().string() + "\r\n");
  installCommonOperations();
  maintenancePause() = [](int) {};
  const Date today = Date::today();
  std::vector<std::string> asked;
  commonServices().isConfirmed = [&](const ConfirmRequest& r) {
    asked.push_back(r.text);
    return true;  // "Yes" to the backup and to the restore
  };
  int ended = -1;
  fs::path archive;
  std::string before;

  bool ran = false;
  dailyViewHooks().nextEvent = [&](EventLoop&, int) {
    AppEvent chosen;
    chosen.number = ev::kActivate;
    if (ran) {
      prefs().nCurrentView = 2;  // the view ends with this event
      return chosen;
    }
    ran = true;
    // The day as it is at the backup.
    auto other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
    EXPECT_EQ(ScheduleStore(*other).storeDay("BERG0000", today, dayWith("C0000001"), nullptr), StoreOutcome::Stored);
    before = storedDay(start.data.path(), today);

    EXPECT_TRUE(chooseMenuItem("Backup Data Files"));
    for (const auto& e : fs::directory_iterator(backups.path())) archive = e.path();
    EXPECT_FALSE(archive.empty());
    int status = -1;
    test::runCommand("unzip -tq '" + archive.string() + "'", &status);
    EXPECT_EQ(status, 0);

    // A change after the backup, then the restore from the menu.
    EXPECT_EQ(ScheduleStore(*other).storeDay("BERG0000", today, dayWith("C0000002"), nullptr), StoreOutcome::Stored);
    other.reset();
    restoreArchiveChooser() = [&](QWidget*, const std::string&) { return archive.string(); };
    quitHooks().endProcess = [&](int code) { ended = code; };
    EXPECT_TRUE(chooseMenuItem("Restore an Archived Backup"));
    prefs().nCurrentView = 2;
    return chosen;
  };
  DAILYSCHEDULE(nullptr);
  dailyViewHooks() = {};
  restoreArchiveChooser() = nullptr;

  EXPECT_EQ(asked, (std::vector<std::string>{"Do You Want to|Backup System Data Files?",
                                             "Restoring an Archived Backup will|Overwrite Your Databases!|Continue with Restore?"}));
  ASSERT_FALSE(start.alerts.empty());
  // The notice names the folder that keeps the files the restore replaced; the day saved after
  // the backup is there.
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(start.data.path() / "Pre-Restore")) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(start.alerts.back().text,
            "Databases Have Been Restored!|You Must Restart to Effect the Changes.|Vantrel Will Now Terminate.|"
            "The Files It Replaced Are Kept in|" + kept[0].string());
  EXPECT_NE(storedDay(kept[0], today).find("C0000002"), std::string::npos);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(fs::exists(start.data.path() / "VTLData.CDX"));
  EXPECT_NE(before.find("C0000001"), std::string::npos);
  EXPECT_EQ(storedDay(start.data.path(), today), before);

  // The program itself starts on the restored folder: the index files are built again and the
  // daily view runs; the day is the one of the backup.
  std::string events;
  EXPECT_EQ(runProgramUntilDailyView(start.data.path(), {}, events), 0) << events;
  EXPECT_TRUE(fs::exists(start.data.path() / "VTLData.CDX"));
  EXPECT_EQ(storedDay(start.data.path(), today), before);

  // A start with "/RESTORE:" and the archive's name (".ZIP" added, found in any letter case) puts
  // the backup back before the tables open: no question, the view runs on the restored day.
  fs::copy_file(archive, start.data.path() / "Saved.zip");
  {
    auto other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
    other->setOrder(size_t(0));
    EXPECT_EQ(ScheduleStore(*other).storeDay("BERG0000", today, dayWith("C0000003"), nullptr), StoreOutcome::Stored);
  }
  EXPECT_NE(storedDay(start.data.path(), today), before);
  EXPECT_EQ(runProgramUntilDailyView(start.data.path(), {"/restore:Saved"}, events), 0) << events;
  EXPECT_EQ(storedDay(start.data.path(), today), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(start.data.path() / "Pre-Restore"), fs::directory_iterator()), 2);
}

// Sets the day of `person` today in a schedule table, appending its record when there is none.
void putDay(const fs::path& table, const std::string& person, const std::string& text) {
  auto days = tables::WorkArea::open(table, "", {false, false, nullptr, false});
  const std::string date = DTOS(Date::today());
  for (days->goTop(); !days->eof(); days->skip()) {
    if (days->get("AcctID").text() == person && days->get("ApptDate").text() == date) {
      days->put("Schedule", tables::Value(text));
      return;
    }
  }
  days->appendBlank();
  days->put("AcctID", tables::Value(person));
  days->put("ApptDate", tables::Value(date));
  days->put("Schedule", tables::Value(text));
}

// Makes an administrator's tables in `data`, the run's data folder, with Anna Berg's day today
// holding the client C0000005.
void makeTablesWithADay(const fs::path& data) {
  runState().cDataPathName = data.string();
  Settings s;
  s.IsSystemAdmin = true;
  installSettings(s);
  CREATECLIENTFILE();
  CREATESCHEDULEFILE();
  putDay(data / "VTLData.DBF", "BERG0000", dayWith("C0000005"));
}

// The day of `person` today as an independent dBase reader finds it in the data folder.
std::string dayReadByPeer(const fs::path& data, const std::string& person) {
  return test::python(
      "import dbf,sys\n"
      "t=dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)\n"
      "for r in t:\n"
      "  if not dbf.is_deleted(r) and r.acctid.strip()==sys.argv[2] and r.apptdate.strip()==sys.argv[3]:\n"
      "    sys.stdout.buffer.write(r.schedule.encode('cp437') if isinstance(r.schedule,str) else r.schedule)\n",
      {data / "VTLData.DBF", person, DTOS(Date::today())});
}

const char* const kOfficeSettings = "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n";
const char* const kOtherOfficeSettings = "SystemAdministrator=&Administrator&\r\nPerson=Carl Diaz;DIAZ\r\n";

// The start switches in the running program: an office of Anna Berg whose day today holds the
// client C0000001; a backup of it from before, whose day held C0000005; and the transfer folder of
// another office ("Old Office", a name with a blank), whose settings name Carl Diaz, a person this
// office does not have, with a day today (C0000009).
class StartSwitchesInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.ready());
    const fs::path data = screen.data().path();
    screen.data().write("Vantrel.Ini", kOfficeSettings);
    makeTablesWithADay(data);
    fs::create_directories(archive.parent_path());
    std::vector<zip::ArchiveInput> inputs;
    for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT", "Vantrel.Ini"})
      inputs.push_back({data / n, n});
    ASSERT_TRUE(zip::createArchive(archiveFile(), inputs));
    putDay(data / "VTLData.DBF", "BERG0000", dayWith("C0000001"));
    CREATECLIENTINDEX();
    CREATESCHEDULEINDEX();
    fs::create_directories(transfer);
    for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT"}) fs::copy_file(data / n, transfer / n);
    std::ofstream(transfer / "Vantrel.Ini", std::ios::binary) << kOtherOfficeSettings;
    putDay(transfer / "VTLData.DBF", "DIAZ0000", dayWith("C0000009"));
  }
  fs::path archiveFile() const { return archive.string() + ".Zip"; }
  // The question a load of another office's folder asks at start, answered yes.
  void answerYesToTheLoad(const test::ChildProcess& program, const char* picture = nullptr) const {
    const std::string question = screen.window(program.pid(), "User Action Confirmation");
    ASSERT_FALSE(question.empty()) << screen.events();
    if (picture) screen.screenshotWindow(question, picture);
    EXPECT_TRUE(screen.pressUntilGone(question, "y")) << screen.events();
  }
  // Waits for the daily view and returns the main window's title.
  std::string titleOnceShown(const test::ChildProcess& program) const {
    EXPECT_TRUE(test::waitUntil([&] { return screen.event("daily view"); }, 90)) << screen.events();
    const std::string window = screen.window(program.pid(), "Appointments for");
    std::string title = window.empty() ? std::string() : screen.xdotool("getwindowname " + window);
    if (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
  }

  test::ProgramOnDisplay screen{VT_VANTREL};
  test::ScratchFolder places;
  const fs::path transfer = places.path() / "Old Office";
  const fs::path archive = places.path() / "My Backups" / "Mon Dec 21, 2009 (143015)";
};

TEST_F(StartSwitchesInTheProgram, ALoadWhileAnotherStationHoldsTheTablesIsRefusedAndToldThenALoadBringsTheOtherOffice) {
  const fs::path data = screen.data().path();
  {
    // Another station has the schedule table open: nothing is replaced, and the user is told over
    // the loading splash; the start goes on with the office's own files.
    auto held = tables::WorkArea::open(data / "VTLData.DBF", "Other", {});
    const auto before = test::folderBytes(data);
    auto program = screen.start({}, {"/load:" + transfer.string(), "/noappcheck"});
    answerYesToTheLoad(*program, "load-question.png");
    const std::string told = "alert Could Not Load from|" + transfer.string() + "/|Your Data Files Have Not Been Changed.";
    ASSERT_TRUE(test::waitUntil([&] { return screen.event(told); }, 90)) << screen.events();
    EXPECT_EQ(test::folderBytes(data), before);
    const std::string alert = screen.window(program->pid(), "An Important Message");
    ASSERT_FALSE(alert.empty());
    for (int tries = 0; tries < 6 && !screen.event("daily view"); ++tries) {
      screen.xdotool("windowfocus --sync " + alert);
      if (tries == 0) screen.screenshot("load-refused-alert.png");
      screen.key("Return");
      test::waitUntil([&] { return screen.event("daily view"); }, 5);
    }
    EXPECT_EQ(titleOnceShown(*program), "  Vantrel Appointment Manager: Appointments for Anna Berg");
    program->stop(SIGTERM);
  }
  EXPECT_NE(dayReadByPeer(data, "BERG0000").find("C0000001"), std::string::npos);

  // Free tables: the other office's settings and tables come in once the user said yes, the index
  // is built again and the run shows the other office's person.
  screen.clearEvents();
  auto program = screen.start({}, {"/load:" + transfer.string(), "/noappcheck"});
  answerYesToTheLoad(*program);
  EXPECT_EQ(titleOnceShown(*program), "  Vantrel Appointment Manager: Appointments for Carl Diaz");
  screen.screenshot("load-daily-view.png");
  program->stop(SIGTERM);
  EXPECT_EQ(screen.events().find("alert "), std::string::npos) << screen.events();
  EXPECT_TRUE(fs::exists(data / "VTLData.CDX"));
  EXPECT_TRUE(fs::exists(data / "Clients.CDX"));
  EXPECT_EQ(test::ScratchFolder::read(data / "Vantrel.Ini"), kOtherOfficeSettings);
  EXPECT_NE(dayReadByPeer(data, "DIAZ0000").find("C0000009"), std::string::npos);
  // The office's own files the load replaced are kept.
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(data / "Pre-Restore")) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(test::ScratchFolder::read(kept[0] / "Vantrel.Ini"), kOfficeSettings);
  EXPECT_NE(dayReadByPeer(kept[0], "BERG0000").find("C0000001"), std::string::npos);
}

TEST_F(StartSwitchesInTheProgram, ARestoreByItsFullPathThenARestoreAndALoadOnOneLine) {
  const fs::path data = screen.data().path();
  // The archive named by its absolute path, without ".zip": the backup's day comes back.
  {
    auto program = screen.start({}, {"/restore:" + archive.string(), "/noappcheck"});
    EXPECT_EQ(titleOnceShown(*program), "  Vantrel Appointment Manager: Appointments for Anna Berg");
    program->stop(SIGTERM);
  }
  EXPECT_NE(dayReadByPeer(data, "BERG0000").find("C0000005"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(data / "Pre-Restore"));

  // Both switches: the restore runs first, then the load, whose files replace the archive's.
  putDay(data / "VTLData.DBF", "BERG0000", dayWith("C0000002"));
  screen.clearEvents();
  auto program = screen.start({}, {"/restore:" + archive.string(), "/load:" + transfer.string()});
  answerYesToTheLoad(*program);
  EXPECT_EQ(titleOnceShown(*program), "  Vantrel Appointment Manager: Appointments for Carl Diaz");
  program->stop(SIGTERM);
  EXPECT_EQ(screen.events().find("alert "), std::string::npos) << screen.events();
  EXPECT_NE(dayReadByPeer(data, "DIAZ0000").find("C0000009"), std::string::npos);
  EXPECT_NE(dayReadByPeer(data, "BERG0000").find("C0000001"), std::string::npos);  // the transfer's, not the archive's
}

// An office with an accented name whose backup folder on the server has an accent too
// ("Büro/Sicherung"), its settings file saved by a text editor in UTF-8 or written in the code
// page: the backup at quit lands in that folder, and the File menu's restore, the archive chosen
// in its dialog as a user does, puts the backed-up day back.
// Alt+F4 on the main window until the backup's question shows: its window, "" when it did not.
std::string quitToTheBackupQuestion(const test::ProgramOnDisplay& screen, const test::ProgramOnDisplay::Running& running) {
  std::string question;
  for (int tries = 0; tries < 3 && question.empty(); ++tries) {
    screen.xdotool("windowactivate --sync " + running.main);
    screen.key("alt+F4");
    question = screen.window(running.process->pid(), "User Action Confirmation", 10);
  }
  return question;
}

TEST(BackupEndToEnd, AnAccentedOfficeBacksUpAtQuitIntoItsAccentedFolderAndRestoresFromTheMenu) {
  const std::string statements = "SystemAdministrator=&Administrator&\r\nCompanyName=Caf\x82 M\x81ller & Pe\xA4" "a\r\n"
                                 "Person=Anna Berg;BERG\r\nQuickEscape=Yes\r\n";
  for (const bool inUtf8 : {true, false}) {
    SCOPED_TRACE(inUtf8 ? "UTF-8" : "code page 437");
    test::ProgramOnDisplay screen{VT_VANTREL, test::ProgramOnDisplay::WindowManager::Openbox};
    ASSERT_TRUE(screen.ready());
    test::ScratchFolder server;
    const fs::path backups = server.path() / "B\xC3\xBCro" / "Sicherung";
    fs::create_directories(backups);
    const fs::path data = screen.data().path();
    const std::string settingsFile = statements + "BackupPath=" + server.path().string() + "/B\x81ro/Sicherung/\r\n";
    screen.data().write("Vantrel.Ini", inUtf8 ? toUtf8(settingsFile) : settingsFile);
    makeTablesWithADay(data);
    CREATECLIENTINDEX();
    CREATESCHEDULEINDEX();

    // The quit: "Yes" to the backup.
    {
      auto running = screen.startToDailyView({}, {"/noappcheck"});
      ASSERT_FALSE(running.main.empty()) << screen.events();
      const std::string question = quitToTheBackupQuestion(screen, running);
      ASSERT_FALSE(question.empty()) << screen.events();
      screen.screenshot(std::string("accented-backup-question-") + (inUtf8 ? "utf8" : "cp437") + ".png");
      ASSERT_TRUE(screen.pressUntilGone(question, "y"));
      EXPECT_EQ(running.process->waitExit(90000), 0) << screen.events();
    }
    std::vector<fs::path> archives;
    for (const auto& e : fs::directory_iterator(backups)) archives.push_back(e.path());
    ASSERT_EQ(archives.size(), 1u) << screen.events();
    const std::string name = archives[0].filename().string();
    EXPECT_NE(name.find("Caf\xC3\xA9 M\xC3\xBCller & Pe\xC3\xB1" "a"), std::string::npos) << name;
    int status = -1;
    test::runCommand("unzip -tq '" + archives[0].string() + "'", &status);
    EXPECT_EQ(status, 0);

    // A change after the backup; then File, Database Maintenance, "Restore an Archived Backup".
    putDay(data / "VTLData.DBF", "BERG0000", dayWith("C0000001"));
    ASSERT_NE(dayReadByPeer(data, "BERG0000").find("C0000001"), std::string::npos);
    screen.clearEvents();
    auto running = screen.startToDailyView({}, {"/noappcheck"});
    ASSERT_FALSE(running.main.empty()) << screen.events();
    const pid_t pid = running.process->pid();
    std::string chooser;
    for (int tries = 0; tries < 3 && chooser.empty(); ++tries) {
      if (tries > 0) screen.key("Escape Escape Escape");
      screen.xdotool("windowactivate --sync " + running.main);
      screen.openMenu(pid, running.main, 20, 8, 1, "Down Down Down Right Down Return");
      chooser = screen.window(pid, "Restore Databases from an Archived Backup", 30);
    }
    ASSERT_FALSE(chooser.empty()) << screen.events();
    ASSERT_TRUE(screen.focused(chooser));
    // The dialog starts in the backup folder, where the archive is the one file listed: taken
    // from the list, as accents typed through xdotool come out unreliably.
    screen.key("shift+Tab space");
    screen.screenshot(std::string("accented-restore-chooser-") + (inUtf8 ? "utf8" : "cp437") + ".png");
    screen.key("Return");
    const std::string question = screen.window(pid, "User Action Confirmation", 30);
    ASSERT_FALSE(question.empty()) << screen.events();
    screen.screenshot(std::string("accented-restore-question-") + (inUtf8 ? "utf8" : "cp437") + ".png");
    ASSERT_TRUE(screen.pressUntilGone(question, "y"));
    ASSERT_TRUE(test::waitUntil([&] { return screen.events().find(" alert Databases Have Been Restored!|") != std::string::npos; }, 90)) << screen.events();
    const std::string told = screen.window(pid, "An Important Message", 30);
    ASSERT_FALSE(told.empty());
    ASSERT_TRUE(screen.pressUntilGone(told, "Return"));
    EXPECT_EQ(running.process->waitExit(90000), 0) << screen.events();
    EXPECT_EQ(screen.events().find("alert Could Not Restore"), std::string::npos) << screen.events();
    EXPECT_NE(dayReadByPeer(data, "BERG0000").find("C0000005"), std::string::npos);
  }
}

// At the quit of the running program: a backup folder written "BackUpPath = <folder>" takes the
// archive; one that is not there is refused in a box that outlasts the old notice's three seconds,
// stays until answered and names the folder (accents as the box shows them), and the quit then
// asks its own question.
TEST(BackupEndToEnd, AtQuitAFolderWrittenWithBlanksTakesTheArchiveAndAMissingOneIsRefusedUntilAnswered) {
  test::ProgramOnDisplay screen{VT_VANTREL, test::ProgramOnDisplay::WindowManager::Openbox};
  ASSERT_TRUE(screen.ready());
  test::ScratchFolder server;
  const fs::path backups = server.path() / "Sicherung B\xC3\xBCro";
  fs::create_directories(backups);
  const fs::path data = screen.data().path();
  const std::string statements = "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n";
  screen.data().write("Vantrel.Ini", statements + "QuickEscape=Yes\r\nBackUpPath = " + backups.string() + "\r\n");
  makeTablesWithADay(data);
  CREATECLIENTINDEX();
  CREATESCHEDULEINDEX();
  // "Yes" to the backup's question at the quit.
  const auto quitAndAnswerTheBackup = [&](const test::ProgramOnDisplay::Running& running) {
    const std::string question = quitToTheBackupQuestion(screen, running);
    EXPECT_FALSE(question.empty()) << screen.events();
    return !question.empty() && screen.pressUntilGone(question, "y");
  };
  {
    auto running = screen.startToDailyView({}, {"/noappcheck"});
    ASSERT_FALSE(running.main.empty()) << screen.events();
    ASSERT_TRUE(quitAndAnswerTheBackup(running));
    EXPECT_EQ(running.process->waitExit(90000), 0) << screen.events();
  }
  std::vector<fs::path> archives;
  for (const auto& e : fs::directory_iterator(backups)) archives.push_back(e.path());
  ASSERT_EQ(archives.size(), 1u) << screen.events();
  int status = -1;
  test::runCommand("unzip -tq '" + archives[0].string() + "'", &status);
  EXPECT_EQ(status, 0);

  // The folder gone: refused, the box waits, and the quit goes on once it is answered.
  const fs::path gone = backups / "Gone";
  screen.data().write("Vantrel.Ini", statements + "BackUpPath= " + gone.string() + "\r\n");
  screen.clearEvents();
  auto running = screen.startToDailyView({}, {"/noappcheck"});
  ASSERT_FALSE(running.main.empty()) << screen.events();
  const pid_t pid = running.process->pid();
  ASSERT_TRUE(quitAndAnswerTheBackup(running));
  const std::string told = screen.window(pid, "An Important Message", 30);
  ASSERT_FALSE(told.empty()) << screen.events();
  // The folder named whole (on lines of the box broken after a "/").
  const std::string head = " alert The Backup Was Not Made:|", tail = "|Could Not Be Found.\n";
  const std::string events = screen.events();
  const size_t from = events.find(head), to = events.find(tail, from);
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << events;
  std::string named = events.substr(from + head.size(), to - from - head.size());
  std::erase(named, '|');
  EXPECT_EQ(named, server.path().string() + "/Sicherung B\x81ro/Gone");
  screen.screenshot("backup-folder-not-found.png");
  std::this_thread::sleep_for(std::chrono::seconds(4));  // longer than the notice that passed by itself
  EXPECT_TRUE(screen.showing(told));
  ASSERT_TRUE(screen.pressUntilGone(told, "Return"));
  const std::string quitQuestion = screen.window(pid, "User Action Confirmation", 30);
  ASSERT_FALSE(quitQuestion.empty()) << screen.events();
  EXPECT_TRUE(screen.event("confirm Are You Sure You Want To Quit?")) << screen.events();
  ASSERT_TRUE(screen.pressUntilGone(quitQuestion, "y"));
  EXPECT_EQ(running.process->waitExit(90000), 0) << screen.events();
  EXPECT_FALSE(fs::exists(gone));
}

}  // namespace
}  // namespace vt
