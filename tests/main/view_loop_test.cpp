// The view loop, the current view and the second-copy channel, in this process.
#include <QApplication>
#include <QElapsedTimer>
#include <atomic>
#include <thread>
#include <QLocalSocket>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "other_account.h"
#include "app/configure.h"
#include "daily_start.h"
#include "app/prefs.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/settings_reader.h"
#include "data/auto_refresh.h"
#include "data/data_files.h"
#include "main/startup.h"
#include "platform/gui/click_static.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/os/second_copy.h"
#include "platform/os/sound_output.h"
#include "scratch_folder.h"
#include "gui_driver.h"
#include "ui/common/common_services.h"
#include "ui/common/current_view.h"
#include "ui/common/display.h"
#include "views/common/daily_schedule.h"
#include "views/common/schedule_column.h"
#include "views/daily/daily_schedule.h"
#include "views/daily/month_calendar.h"
#include "views/group/group_schedule.h"
#include "views/week/week_view.h"

namespace vt {
namespace {

void installGroups(bool withGroups) {
  Settings s;
  if (withGroups) s.aGroupNames = {"A.Berg, C.Diaz"};
  installSettings(s);
}

struct FakeViews {
  QWidget daily, weekly, group;
  std::vector<std::string> calls;  // "daily(<handed over>)"
  std::vector<std::vector<bool>> ticks;
  std::vector<int> script;  // the view each call chooses next
  Menu* menu = nullptr;

  std::string nameOf(QWidget* w) const {
    return w == &daily ? "Main" : w == &weekly ? "Week" : w == &group ? "Group" : "none";
  }
  std::function<QWidget*(QWidget*)> view(const char* name, QWidget* own) {
    return [this, name, own](QWidget* handOver) {
      calls.push_back(std::string(name) + "(" + nameOf(handOver) + ")");
      std::vector<bool> t;
      for (int i = 1; i <= menu->numItems(); ++i) t.push_back(menu->isItemChecked(i));
      ticks.push_back(t);
      prefs().nCurrentView = script.at(calls.size() - 1);
      return own;
    };
  }
};

TEST(ViewLoop, CallsTheChosenViewWithTheWindowHandedOverAndTicksItsItem) {
  for (bool groups : {false, true}) {
    SCOPED_TRACE(groups ? "with groups" : "without groups");
    installGroups(groups);
    Menu file("File");
    file.addItem("Daily View");
    file.addItem("Weekly View");
    if (groups) file.addItem("Group View");
    file.addSeparator();
    file.addItem("Exit");
    sharedFileMenu() = &file;

    FakeViews fake;
    fake.menu = &file;
    fake.script = groups ? std::vector<int>{2, 3, 1, 1} : std::vector<int>{2, 1, 1};
    const ViewEntries views{fake.view("daily", &fake.daily), fake.view("weekly", &fake.weekly),
                            fake.view("group", &fake.group)};
    prefs().nCurrentView = 1;
    QWidget* window = nullptr;
    for (size_t i = 0; i < fake.script.size(); ++i) window = viewLoopPass(views, window);

    if (groups) {
      EXPECT_EQ(fake.calls, (std::vector<std::string>{"daily(none)", "weekly(Main)", "group(Week)", "daily(Group)"}));
      EXPECT_EQ(fake.ticks[0], (std::vector<bool>{true, false, false, false, false}));
      EXPECT_EQ(fake.ticks[1], (std::vector<bool>{false, true, false, false, false}));
      EXPECT_EQ(fake.ticks[2], (std::vector<bool>{false, false, true, false, false}));
    } else {
      EXPECT_EQ(fake.calls, (std::vector<std::string>{"daily(none)", "weekly(Main)", "daily(Week)"}));
      EXPECT_EQ(fake.ticks[1], (std::vector<bool>{false, true, false, false}));
      EXPECT_EQ(fake.ticks[2], (std::vector<bool>{true, false, false, false}));
    }
    sharedFileMenu() = nullptr;
  }
}

TEST(ViewLoop, AViewNumberOutsideTheViewsCountsAsTheDailyView) {
  installGroups(false);
  QWidget daily;
  std::vector<std::string> calls;
  const ViewEntries views{[&](QWidget*) { calls.push_back("daily"); return &daily; },
                          [&](QWidget*) { calls.push_back("weekly"); return &daily; },
                          [&](QWidget*) { calls.push_back("group"); return &daily; }};
  for (int view : {0, 4, -1}) {
    prefs().nCurrentView = view;
    viewLoopPass(views, nullptr);
    EXPECT_EQ(prefs().nCurrentView, 1);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"daily", "daily", "daily"}));
}

TEST(CurrentView, NamesTheWindowAndBrowseOfViewsOneToThreeAndNoneOtherwise) {
  QWidget main, week, group, mainBrowse, weekBrowse, groupBrowse;
  MainWindow = &main;
  WeekWindow = &week;
  GroupWindow = &group;
  oMainBrowser = &mainBrowse;
  oWeekBrowser = &weekBrowse;
  oGroupBrowser = &groupBrowse;
  const std::pair<int, std::pair<QWidget*, QWidget*>> cases[] = {
      {0, {nullptr, nullptr}}, {1, {&main, &mainBrowse}}, {2, {&week, &weekBrowse}},
      {3, {&group, &groupBrowse}}, {4, {nullptr, nullptr}}};
  for (const auto& [view, expected] : cases) {
    prefs().nCurrentView = view;
    EXPECT_EQ(CURRENTWINDOW(), expected.first) << view;
    EXPECT_EQ(CURRENTBROWSER(), expected.second) << view;
  }
  prefs().nCurrentView = 1;
  MainWindow = nullptr;
  WeekWindow = GroupWindow = oMainBrowser = oWeekBrowser = oGroupBrowser = nullptr;
}

bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A scratch folder whose sockets' names fit a socket address: in the temporary folder, or in /tmp
// where that lies too deep (a private temporary folder of a long path, as pam_tmpdir's may be).
std::unique_ptr<test::ScratchFolder> socketFolder() {
  auto folder = std::make_unique<test::ScratchFolder>();
  constexpr size_t kLongestSocketName = 27;  // "/vantrel-" and a key of 12, ".copy"
  if (folder->path().string().size() + kLongestSocketName < sizeof(sockaddr_un::sun_path)) return folder;
  return std::make_unique<test::ScratchFolder>("/tmp");
}

// The socket's name: the program's name and a key in the channel's folder where that fits the 107
// bytes a socket address holds, else the key alone; whatever the temporary folder's depth.
TEST(SecondCopy, TheSocketsNameFitsASocketAddressInAnyFolder) {
  // The key does not depend on the folder: a shallow one shows it whole.
  const QString shallow = SecondCopyChannel::serverName("/run/user/1000", "/opt/x/Vantrel", 1000, ":7");
  ASSERT_TRUE(shallow.startsWith("/run/user/1000/vantrel-") && shallow.endsWith(".copy")) << shallow.toStdString();
  const QString key = shallow.mid(QString("/run/user/1000/vantrel-").size(), 12);
  test::ScratchFolder scratch;
  const QString folders[] = {"/run/user/1000", QString::fromStdString(scratch.path().string()),
                             "/tmp/user/1000/" + QString(60, 'x'), "/tmp/" + QString(90, 'd')};
  int shortNames = 0;
  for (const QString& folder : folders) {
    SCOPED_TRACE(folder.toStdString());
    const QString full = folder + "/vantrel-" + key + ".copy";
    const bool fits = QFile::encodeName(full).size() <= 107;
    shortNames += !fits;
    EXPECT_EQ(SecondCopyChannel::serverName(folder, "/opt/x/Vantrel", 1000, ":7"),
              fits ? full : folder + "/" + key.left(8) + ".copy");
  }
  EXPECT_GE(shortNames, 1) << "no folder too deep for the full name was tried";
}

TEST(SecondCopy, TheSecondClaimAsksTheFirstToComeToTheFront) {
  const auto scratch = socketFolder();
  const test::ScratchFolder& folder = *scratch;
  const QString name = SecondCopyChannel::serverName(QString::fromStdString(folder.path().string()),
                                                     "/opt/x/Vantrel", 1000, ":7");
  // Whichever form the folder leaves room for (see above).
  EXPECT_TRUE(name.startsWith(QString::fromStdString(folder.path().string()) + "/")) << name.toStdString();
  EXPECT_TRUE(name.endsWith(".copy"));
  // Another display or another build folder is another program; the same file is the same one.
  EXPECT_NE(name, SecondCopyChannel::serverName(QString::fromStdString(folder.path().string()), "/opt/x/Vantrel", 1000, ":8"));
  EXPECT_NE(name, SecondCopyChannel::serverName(QString::fromStdString(folder.path().string()), "/opt/y/Vantrel", 1000, ":7"));
  EXPECT_NE(name, SecondCopyChannel::serverName(QString::fromStdString(folder.path().string()), "/opt/x/Vantrel", 1001, ":7"));
  EXPECT_EQ(name, SecondCopyChannel::serverName(QString::fromStdString(folder.path().string()), "/opt/x/Vantrel", 1000, ":7"));
  SecondCopyChannel first;
  int raised = 0;
  first.comeToFront = [&] { ++raised; };
  ASSERT_EQ(first.claim(name), SecondCopyChannel::Claim::First);

  // The request is answered while the first copy's event loop runs: ask from a helper thread.
  std::atomic<bool> asked{false};
  std::thread second([&] { asked = SecondCopyChannel::askToComeToFront(name, 3000); });
  EXPECT_TRUE(waitFor([&] { return raised == 1 && asked; }));
  second.join();

  // Anything but the one request is ignored.
  QLocalSocket stranger;
  stranger.connectToServer(name);
  ASSERT_TRUE(stranger.waitForConnected(3000));
  stranger.write("quit\n");
  stranger.write(QByteArray(200, 'x'));
  stranger.flush();
  waitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }, 3000);
  EXPECT_EQ(raised, 1);
}

TEST(SecondCopy, ASocketLeftByACrashedCopyDoesNotBlockANewStart) {
  const auto scratch = socketFolder();
  const test::ScratchFolder& folder = *scratch;
  const std::string path = (folder.path() / "vantrel-1.copy").string();
  // A bound socket file nobody listens on, as a killed copy leaves it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(std::filesystem::exists(path));

  SecondCopyChannel channel;
  EXPECT_EQ(channel.claim(QString::fromStdString(path)), SecondCopyChannel::Claim::First);
}

// Another account listening where a copy of ours would: it runs as "nobody" in a child process,
// accepts one connection and reports the bytes it received through a pipe.
class StrangerListener {
 public:
  explicit StrangerListener(const std::string& path) {
    int ready[2], heard[2];
    if (::pipe(ready) != 0 || ::pipe(heard) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(heard[0]);
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
      if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) ::_exit(3);
      ::chmod(path.c_str(), 0777);
      if (::write(ready[1], "r", 1) != 1) ::_exit(4);
      const int peer = ::accept(fd, nullptr, nullptr);
      char buffer[64];
      ssize_t n;
      while (peer >= 0 && (n = ::read(peer, buffer, sizeof buffer)) > 0)
        if (::write(heard[1], buffer, static_cast<size_t>(n)) != n) break;
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(heard[1]);
    char c = 0;
    listening_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    heard_ = heard[0];
  }
  ~StrangerListener() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (heard_ >= 0) ::close(heard_);
  }
  bool listening() const { return listening_; }
  // What it heard on its one connection, once the peer closed it.
  std::string heard() {
    std::string out;
    char buffer[64];
    ssize_t n;
    while ((n = ::read(heard_, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return out;
  }

 private:
  pid_t pid_ = -1;
  int heard_ = -1;
  bool listening_ = false;
};

TEST(SecondCopy, AnotherAccountsListenerIsNoCopyAndHearsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
  const std::filesystem::path place = test::placeOtherAccountsReach();
  if (place.empty()) GTEST_SKIP() << test::kNoPlaceOthersReach;
  test::ScratchFolder shared(place);
  std::filesystem::permissions(shared.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  const std::string path = (shared.path() / "vantrel-0.copy").string();
  StrangerListener stranger(path);
  ASSERT_TRUE(stranger.listening());
  EXPECT_FALSE(SecondCopyChannel::askToComeToFront(QString::fromStdString(path), 3000));
  EXPECT_EQ(stranger.heard(), "");
}

TEST(SecondCopy, WithoutARuntimeFolderTheChannelIsInAPrivateFolderAndAStrangerOnTheOldNameIsNoCopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
  // A temporary folder every account may write, as /tmp is: where the machine's own is private
  // to this account (pam_tmpdir, a private temporary folder), the stranger could not plant its
  // listener there, so the test makes one and names it the temporary folder for its length.
  const std::filesystem::path place = test::placeOtherAccountsReach();
  if (place.empty()) GTEST_SKIP() << test::kNoPlaceOthersReach;
  // A short name: a socket's path holds about a hundred characters.
  std::string made = (place / "vt-XXXXXX").string();
  ASSERT_NE(::mkdtemp(made.data()), nullptr);
  const std::filesystem::path temporary = made;
  std::filesystem::permissions(temporary, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  const QByteArray tmpdir = qgetenv("TMPDIR");
  ::setenv("TMPDIR", temporary.c_str(), 1);
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  ::unsetenv("XDG_RUNTIME_DIR");
  // The name earlier builds used: the shared temporary folder, the program's name and the user.
  const std::string oldName = (std::filesystem::temp_directory_path() /
                               (QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower().toStdString() +
                                "-" + std::to_string(::getuid()) + ".copy")).string();
  std::filesystem::remove(oldName);
  {
    StrangerListener stranger(oldName);
    ASSERT_TRUE(stranger.listening());
    const QString name = SecondCopyChannel::serverNameForThisProcess();
    const std::filesystem::path folder = std::filesystem::path(name.toStdString()).parent_path();
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    EXPECT_NE(name.toStdString(), oldName);
    SecondCopyChannel channel;
    EXPECT_EQ(channel.claim(name), SecondCopyChannel::Claim::First);
  }
  std::filesystem::remove(oldName);
  if (!runtime.isEmpty()) ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
  if (tmpdir.isNull())
    ::unsetenv("TMPDIR");
  else
    ::setenv("TMPDIR", tmpdir.constData(), 1);
  std::filesystem::remove_all(temporary);
}

TEST(SecondCopy, ComingToTheFrontRestoresTheViewWindowAndRaisesAnOpenModalDialog) {
  QWidget main;
  MainWindow = &main;
  prefs().nCurrentView = 1;
  main.showMinimized();
  comeToFront();
  EXPECT_FALSE(main.isMinimized());

  QWidget dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
  dialog.showMinimized();
  comeToFront();
  EXPECT_FALSE(dialog.isMinimized());
  dialog.hide();
  MainWindow = nullptr;
}

TEST(DailyStart, WithoutASettingsFileTheAlertShowsAndTheProgramEndsWithoutWritingThere) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  DAILYSCHEDULE(nullptr);
  ASSERT_EQ(start.alerts.size(), 1u);
  EXPECT_EQ(start.alerts[0].text, missingSettingsFileText(start.data.path(), runState().lIsLocalMode));
  EXPECT_EQ(start.ended, std::vector<int>{1});
  EXPECT_TRUE(std::filesystem::is_empty(start.data.path()));
  EXPECT_EQ(MainWindow, nullptr);
}

TEST(DailyStart, ARestoredWeekViewIsTheFirstWindowShownAndTheMainWindowStaysHidden) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n");
  start.data.write("UserData/Tester.CFG", "Vantrel Preferences 1\r\nRestore_View N 2\r\n");

  std::vector<QWidget*> shown;
  struct ShowRecorder : QObject {
    std::vector<QWidget*>* shown;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
        shown->push_back(static_cast<QWidget*>(o));
      return false;
    }
  } recorder;
  recorder.shown = &shown;
  qApp->installEventFilter(&recorder);

  QWidget* window = DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);
  EXPECT_EQ(window, MainWindow.data());
  EXPECT_FALSE(MainWindow->isVisible());
  EXPECT_TRUE(start.alerts.empty()) << "no configuration prompt when the daily view is not shown";
  EXPECT_EQ(prefs().nCurrentView, 2);
  ASSERT_NE(oAutoRefresher(), nullptr);
  EXPECT_TRUE(oAutoRefresher()->running());

  const ViewEntries views{DAILYSCHEDULE, WEEKLYSCHEDULE, GROUPSCHEDULE};
  // The week's loop ends at its first wait: the daily view is chosen.
  weekViewHooks().nextEvent = [](EventLoop&, int) {
    prefs().nCurrentView = 1;
    AppEvent chosen;
    chosen.number = ev::kActivate;
    return chosen;
  };
  viewLoopPass(views, window);
  weekViewHooks() = {};
  qApp->removeEventFilter(&recorder);
  ASSERT_NE(sharedFileMenu(), nullptr);
  EXPECT_TRUE(sharedFileMenu()->isItemChecked(2));
  EXPECT_FALSE(sharedFileMenu()->isItemChecked(1));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), WeekWindow.data());
  EXPECT_FALSE(MainWindow->isVisible());
  EXPECT_EQ(std::count(shown.begin(), shown.end(), MainWindow.data()), 0);
}

// Esc leaves the day's and the week's loop at once, whichever way it comes (the key, or the event
// number a scripted loop hands in); the main procedure then enters the view again with a reload.
TEST(ViewLoop, EscapeLeavesTheDayAndTheWeekLoop) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n");
  start.data.write("UserData/Tester.CFG", "Vantrel Preferences 1\r\nRestore_View N 2\r\n");
  QWidget* window = DAILYSCHEDULE(nullptr);  // set up; the week is the view shown
  ASSERT_NE(MainWindow, nullptr);

  for (const bool asKey : {true, false}) {
    SCOPED_TRACE(asKey ? "the Esc key" : "event 27");
    int waits = 0;
    // A second wait means the loop did not leave: it then ends by a change of view instead.
    auto escapeOnce = [&](int otherView) {
      return [&, otherView](EventLoop&, int) {
        AppEvent e;
        if (++waits > 1) {
          prefs().nCurrentView = otherView;
          e.number = ev::kActivate;
        } else if (asKey) {
          e.number = ev::kKeyboard;
          e.mp1 = key::kEsc;
        } else {
          e.number = key::kEsc;
        }
        return e;
      };
    };
    prefs().nCurrentView = 2;
    weekViewHooks().nextEvent = escapeOnce(1);
    WEEKLYSCHEDULE(window);
    EXPECT_EQ(waits, 1) << "the week's loop left on Esc";
    EXPECT_EQ(prefs().nCurrentView, 2);

    waits = 0;
    prefs().nCurrentView = 1;
    dailyViewHooks().nextEvent = escapeOnce(2);
    DAILYSCHEDULE(window);
    EXPECT_EQ(waits, 1) << "the day's loop left on Esc";
    EXPECT_EQ(prefs().nCurrentView, 1);
  }
  weekViewHooks() = {};
  dailyViewHooks() = {};
}

// A day chosen on the day view's calendar, then another view, which goes back to the day the day
// view had shown before: on coming back the calendar marks the day the grid shows, not the day
// chosen on it before.
TEST(DailyView, BackFromAnotherViewTheCalendarMarksTheDayTheGridShows) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n");
  prefs().nCurrentView = 1;
  Date first;  // the day shown at the start
  Date chosen;
  Date marked;
  const auto leaveFor = [](int view) {
    prefs().nCurrentView = view;
    AppEvent e;
    e.number = ev::kActivate;
    return e;
  };
  // At the first wait: a click on another day of the month shown, then the group view.
  dailyViewHooks().nextEvent = [&](EventLoop&, int) {
    const MonthCalendarParts& calendar = monthCalendar();
    first = currentPosition().Schedule_Date;
    const Date other = first.day() > 1 ? first - 1 : first + 1;
    for (size_t n = 0; n < calendar.sheet.cells.size(); ++n)
      if (calendar.sheet.cells[n].date == other) calendar.days[n]->lbDown(Pos{});
    chosen = currentPosition().Schedule_Date;
    return leaveFor(3);
  };
  QWidget* window = DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_NE(chosen, first) << "the calendar's click chose the other day";
  // The group view went back a day and the user came back to the day view.
  currentPosition().Schedule_Date = first;
  dailyViewHooks().nextEvent = [&](EventLoop&, int) {
    const MonthCalendarParts& calendar = monthCalendar();
    if (calendar.sheet.selected > 0) marked = calendar.sheet.cells[size_t(calendar.sheet.selected - 1)].date;
    return leaveFor(3);
  };
  prefs().nCurrentView = 1;
  DAILYSCHEDULE(window);
  dailyViewHooks() = {};
  EXPECT_EQ(dailyColumn()->date, first);
  EXPECT_EQ(marked, first);
}

}  // namespace
}  // namespace vt
