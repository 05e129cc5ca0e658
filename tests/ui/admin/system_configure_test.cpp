// The settings-file editor on a real settings file in a scratch data folder: what a save writes and
// logs, the restart question and its two answers, and a cancel that leaves everything as it was.
#include "ui/admin/system_configure.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/quit.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/settings_reader.h"
#include "core/qt_text.h"
#include "gui_driver.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/os/sound_output.h"
#include "scratch_folder.h"
#include "ui/common/common_services.h"
#include "ui/common/window_helpers.h"

namespace vt {
namespace {

class SystemConfigureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installCommonServices(std::make_shared<RecordingSoundOutput>());
    Settings s;
    s.lSystemLog = true;
    installSettings(s);
    runState().cDataPathName = data.path().string();
    runState().cUserName = "Ann";
    commonServices().isConfirmed = [this](const ConfirmRequest& c) {
      questions.push_back(c);
      return answer;
    };
    quitHooks() = {};
    quitHooks().endProcess = [this](int code) { ended.push_back(code); };
  }
  void TearDown() override {
    quitHooks() = {};
    uninstallCommonServices();
  }
  std::string log() const {
    const auto file = data.path() / "Vantrel.Log";
    return std::filesystem::exists(file) ? test::ScratchFolder::read(file) : "";
  }
  // Opens the editor; `edit` runs on its text control, then Ctrl+S saves (or the close box
  // cancels when `save` is false). Returns the text the editor showed.
  std::string runEditor(bool save, std::function<void(QPlainTextEdit*)> edit = {}) {
    std::string shown;
    test::whenModal([&](QWidget* box) {
      title = fromQt(box->windowTitle());
      auto* memo = box->findChild<QPlainTextEdit*>("oMemo");
      shown = fromQt(memo->toPlainText());
      if (edit) edit(memo);
      if (save)
        test::pressKey(box, CTRL("S"));
      else
        postAppEvent(ev::kClose, 0, box);
    });
    admin::SYSTEM_CONFIGURE(nullptr);
    return shown;
  }

  test::ScratchFolder data;
  std::vector<ConfirmRequest> questions;
  std::vector<int> ended;
  bool answer = false;
  std::string title;
};

TEST_F(SystemConfigureTest, SaveLogsOnceAndQuitNowEndsWithoutAsking) {
  // The placeholder of the administrator stays as written, in a statement and in a comment, so
  // that the file does not pin the administrator to the account that saved it.
  data.write("Vantrel.Ini", "; &Administrator& is whoever runs the program\r\nCOUNTRY=CANADA\r\n"
                            "ADMINISTRATOR=&Administrator&\r\n");
  answer = true;  // "Quit Now"
  const std::string shown = runEditor(true, [](QPlainTextEdit* memo) {
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText("SYSTEM_LOG=YES\n\n   ");
  });
  EXPECT_EQ(title, "  Vantrel Configuration File:  Ann");
  EXPECT_EQ(shown, "; &Administrator& is whoever runs the program\nCOUNTRY=CANADA\nADMINISTRATOR=&Administrator&\n");
  EXPECT_EQ(test::ScratchFolder::read(data.path() / "Vantrel.Ini"),
            "; &Administrator& is whoever runs the program\r\nCOUNTRY=CANADA\r\nADMINISTRATOR=&Administrator&\r\n"
            "SYSTEM_LOG=YES\r\n");  // the file's final line end is kept
  const std::string lines = log();
  EXPECT_NE(lines.find("by Ann: Updated System Configuration\r\n"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("Updated System Configuration"), lines.rfind("Updated System Configuration"));
  ASSERT_EQ(questions.size(), 1u) << "only the restart question: no quit question, no backup";
  EXPECT_EQ(questions[0].text, "You Must Restart Vantrel for Your Changes to Take Effect.");
  EXPECT_EQ(questions[0].bitmap, 1888);
  EXPECT_EQ(questions[0].wave, "Whistle.Wav");
  EXPECT_EQ(questions[0].captions, (std::vector<std::string>{"Quit Now", "OK"}));
  EXPECT_EQ(ended, std::vector<int>{0});
}

TEST_F(SystemConfigureTest, OkGoesOnAndTheStoredPasswordSurvivesTheMask) {
  data.write("Vantrel.Ini", "SMTP_SERVER=mail\r\nSMTP_PASSWORD=s3cret\r\n");
  answer = false;  // "OK"
  const std::string shown = runEditor(true, [](QPlainTextEdit* memo) {
    memo->moveCursor(QTextCursor::Start);
    memo->insertPlainText("COUNTRY=CANADA\n");
  });
  EXPECT_EQ(shown, "SMTP_SERVER=mail\nSMTP_PASSWORD=********\n");
  EXPECT_EQ(test::ScratchFolder::read(data.path() / "Vantrel.Ini"),
            "COUNTRY=CANADA\r\nSMTP_SERVER=mail\r\nSMTP_PASSWORD=s3cret\r\n");
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_TRUE(ended.empty());
}

// Alt+S saves as the Save button does and types nothing; a file of LF line ends keeps them.
TEST_F(SystemConfigureTest, AltSSavesAndAFileOfLfLinesKeepsThem) {
  data.write("Vantrel.Ini", "COUNTRY=CANADA\nSMTP_SERVER=mail\n");
  std::string before;
  std::string after;
  test::whenModal([&](QWidget* box) {
    auto* memo = box->findChild<QPlainTextEdit*>("oMemo");
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText("SYSTEM_LOG=YES\n");
    before = fromQt(memo->toPlainText());
    QTest::keyClick(memo, Qt::Key_S, Qt::AltModifier);
    after = fromQt(memo->toPlainText());
    // Should the key not end the editor, it is closed, so the test ends and says so.
    if (after != before) postAppEvent(ev::kClose, 0, box);
    else QTimer::singleShot(20000, box, [box] { postAppEvent(ev::kClose, 0, box); });
  });
  admin::SYSTEM_CONFIGURE(nullptr);
  EXPECT_EQ(after, before) << "Alt+S typed into the text";
  EXPECT_EQ(test::ScratchFolder::read(data.path() / "Vantrel.Ini"), "COUNTRY=CANADA\nSMTP_SERVER=mail\nSYSTEM_LOG=YES\n");
  EXPECT_EQ(questions.size(), 1u);
}

// A settings file a text editor saved in UTF-8 shows every letter it holds, those the code page
// lacks too, and is saved in UTF-8: the lines nobody touched stay as they stand, a name typed in
// joins them, and nothing is asked. A file in the code page stays in the code page, and the lines
// whose letters it cannot keep are named before the save.
TEST_F(SystemConfigureTest, AFileSavedInUtf8ShowsEveryLetterAndIsSavedInUtf8) {
  const std::string lines = "CompanyName=Pe\xC3\xB1" "a & M\xC3\xBCller \xE2\x80\x93 Caf\xC3\xA9\r\n"
                            "; Preise in \xE2\x82\xAC, \xE2\x80\x9E" "B\xC3\xBCro\xE2\x80\x9C, \xC3\x98re, \xC3\xB8\r\n";
  const std::string typed = "Person=Jos\xC3\xA9 Ib\xC3\xA1\xC3\xB1" "ez;IBANEZ";
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    SCOPED_TRACE(mark.empty() ? "without a byte-order mark" : "with a byte-order mark");
    data.write("Vantrel.Ini", mark + lines);
    questions.clear();
    QString shown;
    runEditor(true, [&](QPlainTextEdit* memo) {
      shown = memo->toPlainText();
      memo->moveCursor(QTextCursor::End);
      memo->insertPlainText(QString::fromUtf8(typed + "\n"));
    });
    QString expected = QString::fromUtf8(lines);
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(test::ScratchFolder::read(data.path() / "Vantrel.Ini"), mark + lines + typed + "\r\n");
    ASSERT_EQ(questions.size(), 1u);  // the restart question alone
  }

  const std::string codePage = "CompanyName=Pe\xA4" "a & M\x81ller\r\n; \xC9\xCD\xBB\r\n";
  data.write("Vantrel.Ini", codePage);
  questions.clear();
  answer = true;  // saved anyway, then "Quit Now"
  runEditor(true, [](QPlainTextEdit* memo) {
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText(QString::fromUtf8("; Preise in \xE2\x82\xAC\n"));
  });
  EXPECT_EQ(test::ScratchFolder::read(data.path() / "Vantrel.Ini"), codePage + "; Preise in ?\r\n");
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_NE(questions[0].text.find("|; Preise in ?"), std::string::npos) << questions[0].text;
}

TEST_F(SystemConfigureTest, CancelLeavesTheFileAndTheLogAlone) {
  const std::string bytes = "COUNTRY=CANADA\r\nADMINISTRATOR=&Administrator&\r\n  ";
  data.write("Vantrel.Ini", bytes);
  runEditor(false, [](QPlainTextEdit* memo) { memo->insertPlainText("x"); });
  EXPECT_EQ(test::ScratchFolder::read(data.path() / "Vantrel.Ini"), bytes);
  EXPECT_EQ(log(), "");
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(ended.empty());
}

}  // namespace
}  // namespace vt
