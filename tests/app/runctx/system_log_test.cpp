#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <chrono>
#include <regex>
#include <sstream>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/settings.h"
#include "app/system_log.h"
#include "runctx_fixture.h"

namespace vt {
namespace {

using test::RunContextTest;
using test::ScratchFolder;
using Clock = std::chrono::steady_clock;

class SystemLogTest : public RunContextTest {
 protected:
  void SetUp() override {
    RunContextTest::SetUp();
    runState().cUserName = "Ann";
    runState().cDataPathName = data.path().string();
    Settings s;
    s.Lock_Attempts = 3;
    s.Lock_Delay = 1;
    installSettings(s);
  }
  std::string log() const { return ScratchFolder::read(data.file("Vantrel.Log")); }
};

TEST_F(SystemLogTest, AppendsOneLineAnEventInTheFormatInForce) {
  EXPECT_TRUE(LOGFILEWRITE("Updated System Configuration"));
  EXPECT_TRUE(LOGFILEWRITE("  Cleared all appointments for Smith   "));
  const std::regex line(
      R"(\d\d/\d\d/\d\d @ \d\d:\d\d:\d\d by Ann: Updated System Configuration\r\n)"
      R"(\d\d/\d\d/\d\d @ \d\d:\d\d:\d\d by Ann:   Cleared all appointments for Smith\r\n)");
  EXPECT_TRUE(std::regex_match(log(), line)) << log();

  // Day-first countries write the four-digit year first in the day.
  Settings uk;
  uk.cDateFormat = "dd/mm/yyyy";
  installSettings(uk);
  EXPECT_TRUE(std::regex_match(systemLogLine("x"),
                               std::regex(R"(\d\d/\d\d/\d{4} @ \d\d:\d\d:\d\d by Ann: x)")))
      << systemLogLine("x");
  EXPECT_EQ(sounds, std::vector<std::string>{});
}

// A control byte of an event's text (a folder's path may hold a line end) is written as "\xHH": the
// event stays one line of the log, and forges none.
TEST_F(SystemLogTest, AnEventsControlBytesAreEscapedAndForgeNoLine) {
  runState().cUserName = "Ann\r\n";
  EXPECT_TRUE(LOGFILEWRITE("/srv/Off\x01ice\r\n01/01/24 @ 09:00:00 by Boss: Updated System Configuration\t\x7F"));
  const std::regex line(
      R"(\d\d/\d\d/\d\d @ \d\d:\d\d:\d\d by Ann\\x0D\\x0A: /srv/Off\\x01ice\\x0D\\x0A01/01/24 @ 09:00:00 by Boss: )"
      R"(Updated System Configuration\\x09\\x7F\r\n)");
  EXPECT_TRUE(std::regex_match(log(), line)) << log();
}

// One encoding for the whole file: the program's text (the code page: a user, an archive named for
// an accented company) converted to UTF-8, and a path the engine's words carry as the file system
// holds it, letters beyond the code page included, byte for byte.
TEST_F(SystemLogTest, AnEventIsWrittenInUtf8WithNamesAsTheFileSystemHoldsThem) {
  runState().cUserName = "J\x81rgen";
  EXPECT_TRUE(LOGFILEWRITE("The backup archive \"Caf\x82 M\x81ller.Zip\" lacks the schedule of Dr. \x9A" "ber, which cannot be "
                           "read (/srv/B\xC3\xBCro \xC5\x81\xC3\xB3" "d\xC5\xBA/VTLData.FPT: the memo is damaged)"));
  const std::regex line(
      "\\d\\d/\\d\\d/\\d\\d @ \\d\\d:\\d\\d:\\d\\d by J\xC3\xBCrgen: The backup archive \"Caf\xC3\xA9 M\xC3\xBCller\\.Zip\" lacks "
      "the schedule of Dr\\. \xC3\x9C" "ber, which cannot be read \\(/srv/B\xC3\xBCro \xC5\x81\xC3\xB3" "d\xC5\xBA/VTLData\\.FPT: "
      "the memo is damaged\\)\r\n");
  EXPECT_TRUE(std::regex_match(log(), line)) << log();
}

// Another account may plant a link under the log's name: the user's own file it points at is
// never written; the event is dropped instead.
TEST_F(SystemLogTest, ALinkPlantedAtTheLogsNameIsNotWrittenThrough) {
  ScratchFolder outside;
  const auto own = outside.write("notes.txt", "the user's own file");
  std::filesystem::create_symlink(own, data.file("Vantrel.Log"));
  EXPECT_FALSE(LOGFILEWRITE("Updated System Configuration"));
  EXPECT_EQ(ScratchFolder::read(own), "the user's own file");
  EXPECT_TRUE(std::filesystem::is_symlink(data.file("Vantrel.Log")));
}

TEST_F(SystemLogTest, SwitchedOffWritesNothing) {
  Settings off;
  off.lSystemLog = false;
  installSettings(off);
  EXPECT_FALSE(LOGFILEWRITE("Updated System Configuration"));
  EXPECT_FALSE(std::filesystem::exists(data.file("Vantrel.Log")));
}

TEST_F(SystemLogTest, LockedFileIsRetriedThenDroppedWithATrace) {
  data.write("Vantrel.Log", "earlier line\r\n");
  // Another station holds the whole file locked (a separate process, POSIX lock).
  QProcess holder;
  holder.start("/usr/bin/python3",
               {"-c",
                "import fcntl,sys\n"
                "f=open(sys.argv[1],'r+')\n"
                "fcntl.lockf(f,fcntl.LOCK_EX)\n"
                "print('locked',flush=True)\n"
                "sys.stdin.read()\n",
                QString::fromStdString(data.file("Vantrel.Log").string())});
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  ASSERT_EQ(holder.readLine().trimmed(), "locked");

  DEBUGONOFF();
  sounds.clear();
  const auto start = Clock::now();
  EXPECT_FALSE(LOGFILEWRITE("Updated System Configuration"));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));  // 3 pauses of 1/100 s
  EXPECT_EQ(sounds, std::vector<std::string>(3, "sound Update.Wav"));
  EXPECT_EQ(consoleLines().back(), "Could Not Update Log");
  EXPECT_EQ(log(), "earlier line\r\n");

  // Sounds off: the same tries, silent.
  prefs().Play_Sounds = false;
  sounds.clear();
  EXPECT_FALSE(LOGFILEWRITE("again"));
  EXPECT_TRUE(sounds.empty());

  // Once the other station lets go, the next event is appended below the earlier line.
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(10000));
  EXPECT_TRUE(LOGFILEWRITE("after"));
  EXPECT_TRUE(log().starts_with("earlier line\r\n")) << log();
  EXPECT_TRUE(log().ends_with(" by Ann: after\r\n")) << log();

  // No tries at all: traced and dropped at once.
  Settings none;
  none.Lock_Attempts = 0;
  installSettings(none);
  EXPECT_FALSE(LOGFILEWRITE("never"));
  EXPECT_TRUE(log().ends_with(" by Ann: after\r\n"));
}

TEST_F(SystemLogTest, TwoStationsWritingAtOnceLoseNoLine) {
  Settings patient;  // a writer waits up to 1000 x 1/100 s for the other
  patient.Lock_Attempts = 1000;
  patient.Lock_Delay = 1;
  installSettings(patient);
  std::vector<pid_t> children;
  for (int station = 0; station < 2; ++station) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      runState().cUserName = station == 0 ? "Ann" : "Bob";
      int failures = 0;
      for (int i = 0; i < 100; ++i)
        if (!LOGFILEWRITE("event " + std::to_string(i) + " " + std::string(200, 'a' + station)))
          ++failures;
      _exit(failures);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::istringstream in(log());
  std::string line;
  int ann = 0, bob = 0, count = 0;
  const std::regex whole(R"(\S+ @ \d\d:\d\d:\d\d by (Ann|Bob): event (\d+) (a{200}|b{200})\r)");
  while (std::getline(in, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
    EXPECT_EQ(m[3].str()[0], m[1] == "Ann" ? 'a' : 'b');
    (m[1] == "Ann" ? ann : bob)++;
    ++count;
  }
  EXPECT_EQ(count, 200);
  EXPECT_EQ(ann, 100);
  EXPECT_EQ(bob, 100);
}

}  // namespace
}  // namespace vt
