#include <QWidget>
#include <filesystem>

#include "app/prefs.h"
#include "app/quit.h"
#include "app/services.h"
#include "app/settings.h"
#include "runctx_fixture.h"

namespace vt {
namespace {

using test::RunContextTest;
using test::ScratchFolder;

class QuitTest : public RunContextTest {
 protected:
  void SetUp() override {
    RunContextTest::SetUp();
    configureRunContext(environment());
    auto& h = quitHooks();
    h.isCtrlKey = [this] {
      steps.push_back("ctrl?");
      return ctrl;
    };
    h.systemBackup = [this] { steps.push_back("backup"); };
    h.currentWindow = [this] { return &window; };
    h.autoRefreshStop = [this] { steps.push_back("stop refresh"); };
    h.autoExchangeStop = [this] { steps.push_back("stop exchange"); };
    h.logoutUserName = [this] {
      steps.push_back("logout");
      if (freshFile) {
        EXPECT_FALSE(std::filesystem::exists(prefsFile()));  // saved only after the tables close
      }
    };
    h.closeTables = [this] { steps.push_back("close tables"); };
    h.endProcess = [this](int code) {
      steps.push_back("end " + std::to_string(code));
      if (freshFile) {
        EXPECT_TRUE(std::filesystem::exists(prefsFile()));
      }
    };
    commonServices().isConfirmed = [this](const ConfirmRequest& r) {
      steps.push_back("ask");
      EXPECT_EQ(r.text, "Are You Sure You Want To Quit?");
      EXPECT_EQ(r.bitmap, 3006);
      EXPECT_EQ(r.wave, "Ahem.Wav");
      EXPECT_EQ(r.captions, (std::vector<std::string>{"Yes", "No"}));
      EXPECT_EQ(r.owner, &window);
      return answerYes;
    };
  }
  void TearDown() override {
    quitHooks() = QuitHooks{};
    RunContextTest::TearDown();
  }
  std::filesystem::path prefsFile() const { return data.path() / "UserData" / "Ann.CFG"; }

  std::vector<std::string> steps;
  bool ctrl = false;
  bool answerYes = true;
  bool freshFile = false;  // no preference file before the quit
  QWidget window;
};

const std::vector<std::string> kEnd = {"stop refresh", "stop exchange", "logout", "close tables",
                                       "end 0"};

std::vector<std::string> with(std::vector<std::string> head) {
  head.insert(head.end(), kEnd.begin(), kEnd.end());
  return head;
}

TEST_F(QuitTest, DecisionTable) {
  struct Case {
    bool ctrl, ask, admin, quickEscape;
    std::vector<std::string> steps;
  } cases[] = {
      {true, true, true, false, with({"ctrl?"})},
      {true, true, false, true, with({"ctrl?"})},
      {false, false, true, false, with({"ctrl?"})},
      {false, false, false, false, with({"ctrl?"})},
      {false, true, true, false, with({"ctrl?", "backup", "ask"})},
      {false, true, true, true, with({"ctrl?", "backup"})},
      {false, true, false, false, with({"ctrl?", "ask"})},
      {false, true, false, true, with({"ctrl?"})},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(data.path() / "UserData");
    Settings s;
    s.IsSystemAdmin = c.admin;
    s.Quick_Escape = c.quickEscape;
    installSettings(s);
    ctrl = c.ctrl;
    freshFile = true;
    steps.clear();
    EXPECT_TRUE(SYSTEMQUIT(c.ask));
    EXPECT_EQ(steps, c.steps) << "ctrl " << c.ctrl << " ask " << c.ask << " admin " << c.admin
                              << " quick " << c.quickEscape;
    // The folder is created and the file holds exactly the eleven values.
    EXPECT_EQ(readNamedValues(prefsFile()).size(), 11u);
  }
}

TEST_F(QuitTest, AnsweringNoChangesNothingButABackupMade) {
  Settings s;
  s.IsSystemAdmin = true;
  installSettings(s);
  answerYes = false;
  EXPECT_FALSE(SYSTEMQUIT());
  EXPECT_EQ(steps, (std::vector<std::string>{"ctrl?", "backup", "ask"}));
  EXPECT_FALSE(std::filesystem::exists(data.path() / "UserData"));
}

TEST_F(QuitTest, SavesTheCurrentPreferencesOverThePreviousFile) {
  installSettings(Settings{});
  data.write("UserData/Ann.CFG", "Vantrel Preferences 1\r\nRestore_View N 3\r\nOld_Value N 9\r\n");
  prefs().nCurrentView = 2;
  prefs().nCurrentPerson = 5;
  prefs().Play_Sounds = false;
  prefs().lUseLargeFont = true;
  ctrl = true;
  EXPECT_TRUE(SYSTEMQUIT());
  const auto values = readNamedValues(prefsFile());
  EXPECT_EQ(values.size(), 11u);  // the foreign value is gone
  const Prefs back = prefsFromNamedValues(values, false);
  EXPECT_EQ(int(back.nCurrentView), 2);
  EXPECT_EQ(int(back.nCurrentPerson), 5);
  EXPECT_FALSE(back.Play_Sounds);
  EXPECT_TRUE(back.lUseLargeFont);

  // The next start restores them.
  configureRunContext(environment());
  EXPECT_EQ(int(prefs().nCurrentView), 2);
  EXPECT_FALSE(prefs().Play_Sounds);
}

TEST_F(QuitTest, AReadOnlyDataFolderStillEnds) {
  installSettings(Settings{});
  data.write("UserData", "a file where the folder should be");
  ctrl = true;
  EXPECT_TRUE(SYSTEMQUIT());
  EXPECT_EQ(steps.back(), "end 0");
}

}  // namespace
}  // namespace vt
