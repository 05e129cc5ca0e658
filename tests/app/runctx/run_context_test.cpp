#include <sys/stat.h>

#include <filesystem>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/services.h"
#include "planted.h"
#include "runctx_fixture.h"

namespace vt {
namespace {

using test::RunContextTest;
using test::ScratchFolder;

TEST_F(RunContextTest, FillsTheRunStateFromTheEnvironment) {
  auto env = environment({"/Load:/home/Ann/Old Data", "largefonts"});
  env.volumeSerialData = 77;  // the data folder lies on another file system
  configureRunContext(env);
  const RunState& rs = runState();
  EXPECT_EQ(rs.cCommandLine, "/LOAD:/HOME/ANN/OLD DATA LARGEFONTS");
  EXPECT_EQ(rs.cCommandLineAsTyped, "/Load:/home/Ann/Old Data largefonts");
  EXPECT_EQ(rs.cDataPathName, data.path().string());
  EXPECT_EQ(rs.cUserName, "Ann");
  EXPECT_EQ(rs.cUserDirectory, (programFolder.path() / "Vantrel").string());
  EXPECT_TRUE(std::filesystem::is_directory(rs.cUserDirectory));
  EXPECT_FALSE(rs.lIsLocalMode);
  EXPECT_FALSE(rs.IsKelvo);
  EXPECT_FALSE(rs.Debugging);
  EXPECT_EQ(rs.cUserConfigFile, (data.path() / "UserData" / "Ann.CFG").string());
  EXPECT_TRUE(sounds.empty());  // the console stayed closed

  env.volumeSerialData = env.volumeSerialLocal;
  configureRunContext(env);
  EXPECT_TRUE(runState().lIsLocalMode);
}

TEST_F(RunContextTest, UserNamesAreProperCasedAndFileNamesStayInsideTheFolder) {
  for (auto [login, user] : {std::pair{"ANN", "Ann"}, {"mary ann", "Mary Ann"}, {"bob", "Bob"}}) {
    auto env = environment();
    env.loginName = login;
    configureRunContext(env);
    EXPECT_EQ(runState().cUserName, user);
  }
  struct Case {
    const char* user;
    const char* file;
  } cases[] = {{"Ann", "Ann.CFG"},
               {"Mary Ann", "Mary Ann.CFG"},
               {"J.Smith", "J.Smith.CFG"},
               {"a/b", "a_b.CFG"},
               {"..", "__.CFG"},
               {"../../etc", "______etc.CFG"},
               {"x\\y", "x_y.CFG"}};
  for (const auto& c : cases) EXPECT_EQ(userConfigFileName(c.user), c.file) << c.user;
}

TEST_F(RunContextTest, DebugSwitchOrCtrlOpensTheConsoleWithTheTraces) {
  struct Case {
    std::vector<std::string> args;
    StartKeys keys;
    bool opens;
  } cases[] = {
      {{"/debug"}, StartKeys::None, true},
      {{"--x/debugging"}, StartKeys::None, true},  // found anywhere in the text
      {{}, StartKeys::Ctrl, true},
      {{}, StartKeys::Shift, false},
      {{}, StartKeys::Other, false},
      {{"/DEBUG"}, StartKeys::CtrlShift, true},  // opened once, stays open
      {{"DEBUG"}, StartKeys::None, false},
  };
  for (const auto& c : cases) {
    if (runState().Debugging) DEBUGONOFF();
    sounds.clear();
    configureRunContext(environment(c.args, c.keys));
    EXPECT_EQ(bool(runState().Debugging), c.opens) << ::testing::PrintToString(c.args);
    if (!c.opens) continue;
    auto lines = consoleLines();
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[0], "UserName=Ann");
    EXPECT_EQ(lines[8], "Local Mode");
    EXPECT_EQ(lines[9], asShown("Data Directory=" + data.path().string()));
    EXPECT_EQ(lines[10], asShown("Program Directory=" + (programFolder.path() / "Vantrel").string()));
    // One opening, one ding.
    EXPECT_EQ(sounds, (std::vector<std::string>{"stop", "Ding.Wav"}));
  }
}

TEST_F(RunContextTest, CtrlShiftDeletesOnlyTheIndexFilesThatExistInOrder) {
  data.write("VTLData.CDX", "x");
  data.write("clients.cdx", "x");  // a folder copied from elsewhere may spell it otherwise
  data.write("UZIPCODE.CDX", "x");
  data.write("VTLData.DBF", "keep");
  configureRunContext(environment({}, StartKeys::CtrlShift));
  ASSERT_TRUE(runState().Debugging);
  auto lines = consoleLines();
  std::vector<std::string> deletions(lines.end() - 3, lines.end());
  EXPECT_EQ(deletions, (std::vector<std::string>{"- Client Index Deleted", "- Schedule Index Deleted",
                                                 "- UK Post Code Index Deleted"}));
  EXPECT_FALSE(std::filesystem::exists(data.file("VTLData.CDX")));
  EXPECT_FALSE(std::filesystem::exists(data.file("clients.cdx")));
  EXPECT_FALSE(std::filesystem::exists(data.file("UZIPCODE.CDX")));
  EXPECT_TRUE(std::filesystem::exists(data.file("VTLData.DBF")));
  // The deletions are traced in the error colour, after a blank row.
  const int row = debugConsoleModel().currentRow();
  EXPECT_EQ(debugConsoleModel().cell(row, 1).attribute, consoleAttribute("R+/N"));
  EXPECT_EQ(debugConsoleModel().cell(row, 1).attribute, 0x0C);
}

TEST_F(RunContextTest, PreferencesAreRestoredAndShiftResetsThem) {
  const std::string file = (data.path() / "UserData" / "Ann.CFG").string();
  data.write("UserData/Ann.CFG",
             "Vantrel Preferences 1\r\nRestore_View N 2\r\nRestore_Sound_Pref L F\r\n");

  configureRunContext(environment());
  EXPECT_EQ(int(prefs().nCurrentView), 2);
  EXPECT_FALSE(prefs().Play_Sounds);
  EXPECT_TRUE(std::filesystem::exists(file));

  // Shift alone: the file goes, every preference starts from its default.
  configureRunContext(environment({"/DEBUG"}, StartKeys::Shift));
  EXPECT_EQ(int(prefs().nCurrentView), 1);
  EXPECT_TRUE(prefs().Play_Sounds);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(consoleLines().back(), "- User Preferences Reset");

  // Shift with no file: nothing traced, the defaults.
  DEBUGONOFF();
  configureRunContext(environment({"/DEBUG"}, StartKeys::Shift));
  EXPECT_EQ(consoleLines().back(), asShown("Program Directory=" + runState().cUserDirectory));
  EXPECT_EQ(int(prefs().nCurrentView), 1);
}

// Another account's link or pipe at the user's preference file, or a file of gigabytes there: the
// start tells it and goes on with the defaults at once, reads nothing through the link or of the
// file, and the next save puts a file of the user's own, readable by no one else, in its place.
TEST_F(RunContextTest, ALinkPipeOrHugeFileAtThePreferenceFileIsRefusedAndReplacedByTheUsersOwn) {
  ScratchFolder outside;
  const std::filesystem::path theirs = outside.write("theirs.CFG", "Vantrel Preferences 1\r\nRestore_View N 3\r\n");
  const std::filesystem::path file = data.path() / "UserData" / "Ann.CFG";
  std::vector<std::string> alerts;
  const auto savedAlert = commonServices().alertBox;
  commonServices().alertBox = [&alerts](const AlertRequest& a) { alerts.push_back(a.text); };
  const mode_t oldMask = ::umask(022);
  const struct {
    const char* what;
    std::function<bool()> plant;
  } plants[] = {
      {"a link", [&] { std::filesystem::create_symlink(theirs, file); return true; }},
      {"a link pointing nowhere", [&] { std::filesystem::create_symlink(outside.file("new.CFG"), file); return true; }},
      {"a pipe", [&] { return test::plantPipe(file); }},
      {"a file of three gigabytes", [&] { return test::plantHugeFile(file); }},
  };
  for (const auto& p : plants) {
    SCOPED_TRACE(p.what);
    alerts.clear();
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(p.plant());
    EXPECT_TRUE(test::endsWithin(20, {file}, [&] { configureRunContext(environment()); }));
    EXPECT_EQ(alerts, std::vector<std::string>{std::string(p.what) == "a file of three gigabytes"
                                                   ? unreadFileText(file, EFBIG)
                                                   : nonRegularFileText(file)});
    EXPECT_EQ(int(prefs().nCurrentView), 1);
    ASSERT_TRUE(writePreferences(file, prefs()));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ScratchFolder::read(theirs), "Vantrel Preferences 1\r\nRestore_View N 3\r\n");
    EXPECT_FALSE(std::filesystem::exists(outside.file("new.CFG")));
    std::filesystem::remove(file);
  }
  ::umask(oldMask);
  commonServices().alertBox = savedAlert;
}

// A link another account put in place of the "UserData" folder itself: the preferences are never
// written through it (the folder is opened without following a link), and the save says it failed.
TEST_F(RunContextTest, PreferencesAreNotWrittenThroughALinkInPlaceOfTheUserDataFolder) {
  ScratchFolder outside;
  const std::filesystem::path file = data.path() / "UserData" / "Ann.CFG";
  std::filesystem::create_directory_symlink(outside.path(), data.path() / "UserData");
  EXPECT_FALSE(writePreferences(file, prefs()));
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
  // With the folder its own again, the save goes in as ever.
  std::filesystem::remove(data.path() / "UserData");
  EXPECT_TRUE(writePreferences(file, prefs()));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
}

// A program folder that is a link, or another account's folder: the start says so, and nothing
// of the user's is made private there (it is left as it is).
TEST_F(RunContextTest, AProgramFolderThatIsALinkOrAnotherAccountsIsSaid) {
  std::vector<std::string> alerts;
  const auto savedAlert = commonServices().alertBox;
  commonServices().alertBox = [&alerts](const AlertRequest& a) { alerts.push_back(a.text); };
  ScratchFolder outside;
  RunEnvironment env = environment();
  std::filesystem::remove_all(env.userDirectory);
  std::filesystem::create_directory_symlink(outside.path(), env.userDirectory);
  ::chmod(outside.path().c_str(), 0755);
  configureRunContext(env);
  EXPECT_EQ(alerts, std::vector<std::string>{notOwnFolderText(env.userDirectory)});
  struct stat st {};
  ASSERT_EQ(::stat(outside.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // The user's own folder passes in silence.
  std::filesystem::remove(env.userDirectory);
  alerts.clear();
  configureRunContext(env);
  EXPECT_TRUE(alerts.empty());
  commonServices().alertBox = savedAlert;
}

TEST_F(RunContextTest, DeveloperModeOnlyForStationsListedInTheLocalFile) {
  const auto folder = programFolder.path() / "Vantrel";
  struct Case {
    const char* file;  // nullptr: no file
    const char* commandLine;
    bool expected;
  } cases[] = {
      {nullptr, "", false},
      {"2049\r\n", "", true},
      {"  FrontDesk  \n", "", true},
      {"1234\nbackoffice\n", "", false},
      {"20490\n", "", false},  // whole entries only
      {"2049\n", "/NOKELVO", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(folder / "Developer Stations.Txt");
    if (c.file) {
      std::filesystem::create_directories(folder);
      programFolder.write("Vantrel/Developer Stations.Txt", c.file);
    }
    EXPECT_EQ(ISKELVO(c.commandLine, folder, 2049, "frontdesk"), c.expected)
        << (c.file ? c.file : "(none)") << " " << c.commandLine;
  }

  // Decided at start, and it turns the default printer off even when the file says on.
  programFolder.write("Vantrel/Developer Stations.Txt", "frontdesk\n");
  data.write("UserData/Ann.CFG", "Vantrel Preferences 1\r\nRestore_Printer L T\r\n");
  configureRunContext(environment());
  EXPECT_TRUE(runState().IsKelvo);
  EXPECT_FALSE(prefs().UseDefaultPrinter);
  // The data folder is never where the list is looked for.
  std::filesystem::remove(folder / "Developer Stations.Txt");
  data.write("Developer Stations.Txt", "frontdesk\n");
  configureRunContext(environment());
  EXPECT_FALSE(runState().IsKelvo);
}

TEST_F(RunContextTest, SystemEnvironmentIsUsable) {
  char arg0[] = "vantrel";
  char arg1[] = "/Debug";
  char* argv[] = {arg0, arg1, nullptr};
  auto env = RunEnvironment::fromSystem(2, argv);
  EXPECT_EQ(env.arguments, std::vector<std::string>{"/Debug"});
  EXPECT_EQ(env.dataFolder, std::filesystem::current_path());
  EXPECT_FALSE(env.loginName.empty());
  EXPECT_EQ(env.userDirectory.filename(), "Vantrel");
  EXPECT_NE(env.volumeSerialLocal, 0u);
  EXPECT_EQ(env.keysHeld(), StartKeys::None);  // nothing is held on the offscreen platform
}

}  // namespace
}  // namespace vt
