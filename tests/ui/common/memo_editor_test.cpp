// The memo editor and its commands: the search's walk through the matches, the name insertion,
// the menu's rows, the printout's lines, and the editor itself on real files: loading, the Save
// button's state, saving byte for byte, a file it cannot write, the alert box, the heading's
// geometry, the masked password and the clipboard copy.
#include "ui/common/memo_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/settings_reader.h"
#include "core/qt_text.h"
#include "gui_driver.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "recorded_sound.h"
#include "scratch_folder.h"
#include "ui/common/memo_commands.h"
#include "ui/common/window_helpers.h"

namespace vt {
namespace {

TEST(MemoSearch, WalksThroughTheMatchesAndStartsAgain) {
  MemoSearchState s{"abc", 0};
  const std::string text = "xABCxabc";
  // The cursor stands after the mark each step leaves.
  long cursor = 1;
  std::vector<long> found;
  bool fromTop = true;
  for (int i = 0; i < 4; ++i) {
    const long at = locateText(text, cursor, fromTop, s);
    found.push_back(at);
    if (at) cursor = at + 3;
    fromTop = false;
  }
  EXPECT_EQ(found, (std::vector<long>{2, 6, 0, 2}));

  // A cursor moved before the last match continues from the cursor; after it, from the match.
  MemoSearchState t{"ab", 0};
  const std::string list = "ab ab ab ab";
  EXPECT_EQ(locateText(list, 1, true, t), 1);
  EXPECT_EQ(locateText(list, 3, false, t), 4);
  EXPECT_EQ(locateText(list, 1, false, t), 1);   // cursor back at the start
  EXPECT_EQ(locateText(list, 11, false, t), 4);  // cursor beyond: from just after the match
  MemoSearchState none;
  EXPECT_EQ(locateText(list, 1, false, none), 0);
}

TEST(MemoCommands, UserNameInsertion) {
  EXPECT_EQ(userNameInsertion("ADMINISTRATOR=", "Ann"), "Ann;");
  EXPECT_EQ(userNameInsertion("ADMINISTRATOR=Bob;", "Ann"), "Ann;");
  EXPECT_EQ(userNameInsertion("ADMINISTRATOR=Bob", "Ann"), ";Ann");
  EXPECT_EQ(userNameInsertion("", "Ann"), "Ann;");
}

TEST(MemoCommands, MenuRows) {
  prefs().Show_ShortCuts = true;
  MemoMenuState plain;
  std::vector<MemoMenuRow> rows = memoMenuRows(plain);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front().caption, "Save and Exit\t[Ctrl+S]");
  EXPECT_FALSE(rows[0].enabled);  // nothing changed
  EXPECT_FALSE(rows[2].enabled);
  EXPECT_FALSE(rows[6].enabled);  // no text to search
  EXPECT_FALSE(rows[7].enabled);  // nothing searched yet
  EXPECT_EQ(rows.back().caption, "Custom Color Codes");

  MemoMenuState full{true, true, true, true, true};
  rows = memoMenuRows(full);
  ASSERT_EQ(rows.size(), 14u);
  for (const MemoMenuRow& row : rows) EXPECT_TRUE(row.enabled) << row.caption;
  EXPECT_EQ(rows[8].caption, "Print\t[Ctrl+P]");
  EXPECT_EQ(rows[12].caption, "Submit Configuration");
  EXPECT_EQ(rows[13].caption, "Send to Clipboard");
  prefs().Show_ShortCuts = false;
  EXPECT_EQ(memoMenuRows(plain).front().caption, "Save and Exit");
  prefs().Show_ShortCuts = true;
}

TEST(MemoCommands, PrintedLinesAndPages) {
  const std::vector<std::string> lines = memoPrintLines(std::string(81, 'x'));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 80u);
  EXPECT_EQ(lines[1], "x");
  EXPECT_EQ(memoPrintLines("one two\r\nthree").size(), 2u);

  // Printable area from 2700 down to 100: lines from 2486 down, 4.5 mm apart; a new page when
  // less than 5 mm would remain.
  std::vector<PrintedLine> placed = memoPrintLayout(std::vector<std::string>(60, "a"), 2700, 100, 0);
  EXPECT_EQ(placed[0].y, 2486);
  EXPECT_EQ(placed[0].x, 100);
  EXPECT_EQ(placed[1].y, 2441);
  int firstOnPage2 = 0;
  while (placed[static_cast<size_t>(firstOnPage2)].page == 1) ++firstOnPage2;
  EXPECT_GE(placed[static_cast<size_t>(firstOnPage2 - 1)].y, 150);
  EXPECT_EQ(placed[static_cast<size_t>(firstOnPage2)].y, 2486);
  EXPECT_EQ(memoPrintLayout({"a"}, 2700, 100, 30)[0].y, 2456);  // the extra top margin
}

TEST(MemoCommands, MaskedSecretsKeepTheStoredValue) {
  const std::string stored = "COUNTRY=CANADA\r\nSMTP_PASSWORD=s3cret\r\nSMTP_USER=ann\r\n";
  const std::string shown = maskSettingsSecrets(stored);
  EXPECT_EQ(shown.find("s3cret"), std::string::npos);
  EXPECT_EQ(restoreMaskedSecrets(shown, stored), stored);
  const std::string changed = "SMTP_PASSWORD=new\r\n";
  EXPECT_EQ(restoreMaskedSecrets(changed, stored), changed);
}

class MemoEditorTest : public test::RecordedSound {
 protected:
  void SetUp() override {
    test::RecordedSound::SetUp();
    Settings s;
    s.cClientLabel = "Client";
    installSettings(s);
    runState().cUserName = "Ann";
    commonServices().alertBox = [this](const AlertRequest& a) { alerts.push_back(a.text); };
    memoSearchState() = {};
  }

  MemoEditorRequest settingsFile(const std::string& bytes) {
    MemoEditorRequest r;
    r.cTitle = "Vantrel Configuration File:  Ann";
    r.cFile = data.write("Vantrel.Ini", bytes).string();
    r.aSize = {525, 360};
    r.cHeading = "Modify the Statements Below to Configure Your Vantrel Application";
    r.lAllowPrint = true;
    r.lSendConfiguration = true;
    return r;
  }
  static QPlainTextEdit* memoOf(QWidget* box) { return box->findChild<QPlainTextEdit*>("oMemo"); }
  static QPushButton* saveOf(QWidget* box) { return box->findChild<QPushButton*>("oSaveMemoButton"); }

  test::ScratchFolder data;
  std::vector<std::string> alerts;
};

TEST_F(MemoEditorTest, CloseBoxLeavesTheFileAsItWas) {
  const std::string bytes = "ADMINISTRATOR=&Administrator&\r\nVIEWONLY=&Administrator&;Bob\r\n  ";
  MemoEditorRequest r = settingsFile(bytes);
  std::string shown;
  test::whenModal([&](QWidget* box) {
    shown = fromQt(memoOf(box)->toPlainText());
    memoOf(box)->insertPlainText("x");
    postAppEvent(ev::kClose, 0, box);
  });
  EXPECT_FALSE(MEMOEDITOR(r));
  EXPECT_EQ(shown, "ADMINISTRATOR=&Administrator&\nVIEWONLY=&Administrator&;Bob\n  ");
  EXPECT_EQ(test::ScratchFolder::read(*r.cFile), bytes);
  EXPECT_TRUE(r.aPos.has_value());
}

TEST_F(MemoEditorTest, ALineWiderThanTheBoxCanBeScrolledTo) {
  MemoEditorRequest r = settingsFile("Location=2=" + std::string(120, 'R') + ";4\r\nInterval=20\r\n");
  bool scrollable = false;
  test::whenModal([&](QWidget* box) {
    QPlainTextEdit* memo = memoOf(box);
    scrollable = memo->horizontalScrollBar()->isVisible() && memo->horizontalScrollBar()->maximum() > 0;
    postAppEvent(ev::kClose, 0, box);
  });
  EXPECT_FALSE(MEMOEDITOR(r));
  EXPECT_TRUE(scrollable);
}

TEST_F(MemoEditorTest, SaveWaitsForAChangeAndBytesComeBackAsTheyWere) {
  const std::string bytes = "NAME=\xDB\x8D\xAE Office\r\nADMINISTRATOR=&Administrator&\r\nEND=1";
  MemoEditorRequest r = settingsFile(bytes);
  bool disabledFirst = false, enabledAfter = false;
  // Each step runs once the editor's loop has taken the keys of the step before.
  auto next = [](std::function<void()> step) { test::whenReady([] { return true; }, step); };
  test::whenModal([&](QWidget* box) {
    test::pressKey(box, key::kEnd);  // any event: the Save button reflects the state
    next([&, box] {
      disabledFirst = !saveOf(box)->isEnabled();
      test::pressKey(box, 'z');
      next([&, box] {
        enabledAfter = saveOf(box)->isEnabled();
        test::pressKey(box, key::kBackspace);
        test::pressKey(box, CTRL("S"));
      });
    });
  });
  EXPECT_TRUE(MEMOEDITOR(r));
  EXPECT_TRUE(disabledFirst);
  EXPECT_TRUE(enabledAfter);
  EXPECT_EQ(test::ScratchFolder::read(*r.cFile),
            "NAME=\xDB\x8D\xAE Office\r\nADMINISTRATOR=&Administrator&\r\nEND=1");
}

// A list the user keeps offers Save from the start, and Save takes the mouse: its press and its
// release, each handled by the editor's loop like every event, make the click that saves.
TEST_F(MemoEditorTest, SaveOfAListTakesTheMouse) {
  MemoEditorRequest r;
  r.cTitle = "Reminders Not Sent";
  r.cText = "Emily Walker <emily.walker@x.org>  01/11/10 11:00am: refused";
  r.aSize = {620, 360};
  r.cSaveUnchanged = "Save the List in a Text File";
  r.lTrimText = false;
  bool enabledAtStart = false;
  auto next = [](std::function<void()> step) { test::whenReady([] { return true; }, step); };
  test::whenModal([&](QWidget* box) {
    QPushButton* save = saveOf(box);
    enabledAtStart = save->isEnabled();
    const QPoint middle = save->rect().center();
    QTest::mousePress(save, Qt::LeftButton, Qt::NoModifier, middle);
    next([&, box, middle] {
      QTest::mouseRelease(saveOf(box), Qt::LeftButton, Qt::NoModifier, middle);
      // Had the release not clicked, the editor would still be open here: leave it then.
      test::whenReady([] { return true; }, [open = QPointer<QWidget>(box)] {
        if (open && open->isVisible()) postAppEvent(ev::kClose, 0, open);
      });
    });
  });
  EXPECT_TRUE(MEMOEDITOR(r));
  EXPECT_TRUE(enabledAtStart);
  EXPECT_EQ(r.cText, "Emily Walker <emily.walker@x.org>  01/11/10 11:00am: refused");
}

// A letter the code page cannot hold (typed or pasted) is not saved as "?" unseen: the editor
// names the line as it would be saved and saves it so only when told to.
TEST_F(MemoEditorTest, ALetterTheFileCannotHoldIsToldBeforeItIsSaved) {
  MemoEditorRequest r = settingsFile("A=1\r\n");
  std::vector<std::string> asked;
  bool answer = false;
  commonServices().isConfirmed = [&](const ConfirmRequest& q) {
    asked.push_back(q.text);
    return answer;
  };
  auto next = [](std::function<void()> step) { test::whenReady([] { return true; }, step); };
  test::whenModal([&](QWidget* box) {
    QApplication::clipboard()->setText(QString::fromUtf8("Person=S\u00f8ren \u20ac Berg;BERG\n"));
    memoOf(box)->moveCursor(QTextCursor::End);
    pasteIntoMemo(memoOf(box));
    test::pressKey(box, CTRL("S"));
    next([&, box] {
      answer = true;
      test::pressKey(box, CTRL("S"));
    });
  });
  EXPECT_TRUE(MEMOEDITOR(r));
  ASSERT_EQ(asked.size(), 2u) << "the first answer keeps the editor open";
  EXPECT_NE(asked[0].find("|Person=S?ren ? Berg;BERG|"), std::string::npos) << asked[0];
  EXPECT_EQ(test::ScratchFolder::read(*r.cFile), "A=1\r\nPerson=S?ren ? Berg;BERG\r\n");
  EXPECT_EQ(linesLosingCharacters(QStringLiteral("A=1\nB=\u00e9\u00fc")), std::vector<std::string>{})
      << "letters the code page holds pass";
}

// The question names the lines as they would be saved, long ones too: every line of it stands whole
// in its box, none cut at the box's top or bottom, and "Yes" saves them so.
TEST_F(MemoEditorTest, TheQuestionOfLettersTheFileCannotHoldIsShownWhole) {
  MemoEditorRequest r = settingsFile("A=1\r\n");
  std::vector<std::string> misfits;
  std::string question;
  auto next = [](std::function<void()> step) { test::whenReady([] { return true; }, step); };
  test::whenModal([&](QWidget* box) {
    QApplication::clipboard()->setText(QString::fromUtf8(
        "PERSON=S\u00d8REN WESTERGAARD-M\u00d8LLER;WEST\n"
        "LOCATION=1=CAF\u00c9 \u2013 HARBOUR STREET BRANCH;4\n"
        "COMPANYNAME=\u201cWESTERGAARD\u201d ASSOCIATES\n"));
    memoOf(box)->moveCursor(QTextCursor::End);
    pasteIntoMemo(memoOf(box));
    test::whenModal([&](QWidget* asked) {
      next([&, asked] {
        // (Read as one text: the box may break a line of the question where it is too wide.)
        question = fromQt(asked->findChild<QLabel*>("oText")->text().replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        misfits = test::textsThatDoNotFit(asked);
        // For people: the screen as it stands (on a real display), else the box as drawn.
        if (const char* dir = std::getenv("VT_SCREENSHOTS")) {
          const std::string file = std::string(dir) + "/settings-editor-question.png";
          QTest::qWait(300);
          if (QGuiApplication::platformName() == QLatin1String("xcb"))
            EXPECT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0);
          else
            asked->grab().save(QString::fromStdString(file));
        }
        test::pressKey(asked, 'y');
      });
    });
    test::pressKey(box, CTRL("S"));
  });
  EXPECT_TRUE(MEMOEDITOR(r));
  EXPECT_NE(question.find("LOCATION=1=CAF\x90 ? HARBOUR STREET BRANCH;4"), std::string::npos) << question;
  std::string report;
  for (const std::string& m : misfits) report += m + "\n";
  EXPECT_TRUE(misfits.empty()) << report;
  EXPECT_EQ(test::ScratchFolder::read(*r.cFile),
            "A=1\r\nPERSON=S?REN WESTERGAARD-M?LLER;WEST\r\nLOCATION=1=CAF\x90 ? HARBOUR STREET BRANCH;4\r\n"
            "COMPANYNAME=?WESTERGAARD? ASSOCIATES\r\n");
}

TEST_F(MemoEditorTest, AFileItCannotWriteIsReportedAndKept) {
  MemoEditorRequest r = settingsFile("A=1\r\n");
  std::filesystem::permissions(*r.cFile, std::filesystem::perms::owner_read);
  test::whenModal([&](QWidget* box) {
    memoOf(box)->insertPlainText("B=2\n");
    test::pressKey(box, CTRL("S"));
  });
  EXPECT_FALSE(MEMOEDITOR(r));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find(*r.cFile), std::string::npos);
  EXPECT_EQ(test::ScratchFolder::read(*r.cFile), "A=1\r\n");
  std::filesystem::permissions(*r.cFile, std::filesystem::perms::owner_all);
}

TEST_F(MemoEditorTest, NotesWithTheAlertBox) {
  MemoEditorRequest r;
  r.cTitle = "Client Notes for Jones";
  r.cText = "  Prefers mornings.  ";
  r.aSize = {525, 350};
  r.lWordWrap = true;
  r.nAlert = 1;
  std::string caption;
  bool disabledAgain = false;
  test::whenModal([&](QWidget* box) {
    auto* alert = box->findChild<QCheckBox*>("oClientAlert");
    caption = buttonText(alert);
    QTest::mouseClick(alert, Qt::LeftButton);
    QTest::mouseClick(alert, Qt::LeftButton);
    test::pressKey(box, key::kEnd);
    disabledAgain = !saveOf(box)->isEnabled();
    QTest::mouseClick(alert, Qt::LeftButton);
    test::pressKey(box, CTRL("S"));
  });
  EXPECT_TRUE(MEMOEDITOR(r));
  EXPECT_EQ(caption, "Client Alert In Effect");
  EXPECT_TRUE(disabledAgain);
  EXPECT_EQ(r.nAlert, 2);
  EXPECT_EQ(r.cText, "Prefers mornings.");  // trimmed
}

TEST_F(MemoEditorTest, HeadingGeometry) {
  struct Case {
    std::string heading;
    Pos boxPos;
    Size boxSize;
    Size memoSize;
  } cases[] = {
      {"Modify the Statements", {15, 297}, {485, 28}, {485, 230}},
      {"One\rTwo\rThree", {15, 269}, {485, 56}, {485, 202}},
  };
  for (const Case& c : cases) {
    MemoEditorRequest r;
    r.cTitle = "Edit";
    r.aSize = {525, 360};
    r.cHeading = c.heading;
    Pos boxPos, memoPos;
    Size boxSize, memoSize;
    test::whenModal([&](QWidget* box) {
      QWidget* heading = box->findChild<QWidget*>("oHeading");
      boxPos = currentPos(heading);
      boxSize = currentSize(heading);
      memoPos = currentPos(memoOf(box));
      memoSize = currentSize(memoOf(box));
      test::pressKey(box, key::kEsc);
    });
    EXPECT_FALSE(MEMOEDITOR(r));
    EXPECT_EQ(boxPos, c.boxPos) << c.heading;
    EXPECT_EQ(boxSize, c.boxSize) << c.heading;
    EXPECT_EQ(memoPos, (Pos{15, 55})) << c.heading;
    EXPECT_EQ(memoSize, c.memoSize) << c.heading;
  }
}

TEST_F(MemoEditorTest, SearchBarAndFindNext) {
  Dialog window(nullptr, {100, 100}, {525, 360}, "Edit");
  auto* memo = new QPlainTextEdit(&window);
  memo->setPlainText("xABCxabc");
  window.show();
  test::whenReady([&] { return window.findChild<QWidget*>("oFindField") != nullptr; }, [&] {
    QWidget* field = window.findChild<QWidget*>("oFindField");
    for (char c : std::string("abc")) {
      std::unique_ptr<QKeyEvent> k(makeKeyEvent(c));
      QApplication::sendEvent(field, k.get());
    }
    std::unique_ptr<QKeyEvent> enter(makeKeyEvent(key::kEnter));
    QApplication::sendEvent(field, enter.get());
  });
  MEMOSEARCH(memo, &window);
  auto mark = [&] {
    QTextCursor c = memo->textCursor();
    return std::pair<int, int>(c.selectionStart() + 1, c.selectionEnd() + 1);
  };
  EXPECT_EQ(memoSearchState().cLastSearch, "abc");
  EXPECT_EQ(mark(), (std::pair<int, int>{2, 5}));
  EXPECT_EQ(window.findChild<QWidget*>("oFindField"), nullptr);  // the bar is gone
  LOCATETEXTSTRING(memo, false);
  EXPECT_EQ(mark(), (std::pair<int, int>{6, 9}));
  sound_->clear();
  LOCATETEXTSTRING(memo, false);
  EXPECT_EQ(sound_->played(), (std::vector<std::string>{"Update.Wav"}));  // the clink
  LOCATETEXTSTRING(memo, false);
  EXPECT_EQ(mark(), (std::pair<int, int>{2, 5}));
}

TEST_F(MemoEditorTest, InsertingTheUserName) {
  QPlainTextEdit memo;
  memo.setPlainText("ADMINISTRATOR=");
  memo.moveCursor(QTextCursor::End);
  INSERTUSERNAME(&memo);
  EXPECT_EQ(memo.toPlainText(), QString("ADMINISTRATOR=Ann;"));
  EXPECT_EQ(memo.textCursor().selectedText(), QString("Ann"));
  runState().cUserName = "Bob";
  memo.moveCursor(QTextCursor::End);
  memo.textCursor().deletePreviousChar();
  memo.setPlainText("ADMINISTRATOR=Ann");
  memo.moveCursor(QTextCursor::End);
  INSERTUSERNAME(&memo);
  EXPECT_EQ(memo.toPlainText(), QString("ADMINISTRATOR=Ann;Bob"));
}

TEST_F(MemoEditorTest, TheBillingUserStatementIsTypedAtTheCursor) {
  MemoEditorRequest r;
  r.cTitle = "Edit";
  r.cText = "[Billing]";
  r.aSize = {525, 360};
  r.lTrimText = false;
  test::whenModal([&](QWidget* box) {
    QPlainTextEdit* memo = memoOf(box);
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText("\n");
    INSERTEZCLAIMUSER(memo);
    test::whenReady([] { return true; }, [box] { test::pressKey(box, CTRL("S")); });
  });
  EXPECT_TRUE(MEMOEDITOR(r));
  EXPECT_EQ(r.cText, "[Billing]\r\nEZClaim User=Ann\r\n");
}

TEST_F(MemoEditorTest, ThePasswordStaysMaskedAndStored) {
  MemoEditorRequest r = settingsFile("SMTP_SERVER=mail\r\nSMTP_PASSWORD=s3cret\r\n");
  r.maskSecrets = true;
  std::string shown;
  bool noticeShown = false;
  test::whenModal([&](QWidget* box) {
    QPlainTextEdit* memo = memoOf(box);
    shown = fromQt(memo->toPlainText());
    test::whenReady([&] { return box->findChild<QWidget*>("oClipboardNotice") != nullptr; },
                    [&] { noticeShown = true; });
    SENDTOCLIPBOARD(static_cast<Dialog*>(box), memo);
    memo->moveCursor(QTextCursor::Start);
    memo->insertPlainText("COUNTRY=CANADA\n");
    test::pressKey(box, CTRL("S"));
  });
  EXPECT_TRUE(MEMOEDITOR(r));
  EXPECT_EQ(shown, "SMTP_SERVER=mail\nSMTP_PASSWORD=********\n");
  EXPECT_TRUE(noticeShown);
  EXPECT_EQ(fromQt(QApplication::clipboard()->text()),
            "SMTP_SERVER=mail\r\nSMTP_PASSWORD=********\r\n");
  EXPECT_EQ(test::ScratchFolder::read(*r.cFile),
            "COUNTRY=CANADA\r\nSMTP_SERVER=mail\r\nSMTP_PASSWORD=s3cret\r\n");
}

TEST_F(MemoEditorTest, PrintGoesToThePrinterOnlyWhenAllowed) {
  std::vector<std::string> printed;
  memoPrinter() = [&](const std::vector<std::string>& lines) { printed = lines; };
  MemoEditorRequest r;
  r.cTitle = "Edit";
  r.cText = std::string(81, 'y');
  r.aSize = {525, 360};
  test::whenModal([&](QWidget* box) {
    test::pressKey(box, CTRL("P"));  // not allowed: an ordinary key
    test::pressKey(box, key::kEsc);
  });
  MEMOEDITOR(r);
  EXPECT_TRUE(printed.empty());
  r.lAllowPrint = true;
  test::whenModal([&](QWidget* box) {
    test::pressKey(box, CTRL("P"));
    test::pressKey(box, key::kEsc);
  });
  MEMOEDITOR(r);
  EXPECT_EQ(printed.size(), 2u);
  memoPrinter() = nullptr;
}

}  // namespace
}  // namespace vt
