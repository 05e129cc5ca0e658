// The error notice, the self-sizing label, the large-font test and the loading splash.
#include "ui/common/notices.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "recorded_sound.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "ui/common/common_services.h"
#include "ui/common/mail_program_notice.h"
#include "ui/common/window_helpers.h"

namespace vt {
namespace {

using Notices = test::RecordedSound;

QWidget* topLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

TEST_F(Notices, ErrorMessageShowsItsPanelWhistlesAndReturnsItsResult) {
  Size panelSize;
  Pos panelPos;
  std::string text;
  QColor fg, bg;
  QFont font;
  bool wrapped = true;
  Qt::Alignment alignment;
  QTimer::singleShot(50, [&] {  // while the notice shows
    QWidget* panel = topLevel("ErrorMessage");
    ASSERT_TRUE(panel);
    panelSize = currentSize(panel);
    panelPos = currentPos(panel);
    auto* label = panel->findChild<QLabel*>("oText");
    text = label->text().toStdString();
    font = label->font();
    wrapped = label->wordWrap();
    alignment = label->alignment();
    fg = label->palette().color(QPalette::WindowText);
    bg = label->palette().color(QPalette::Window);
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(ERRORMESSAGE("Could Not Lock Files!", 60));
  EXPECT_GE(clock.elapsed(), 600);
  EXPECT_EQ(panelSize, (Size{340, 75}));
  EXPECT_EQ(panelPos, CENTERPOS({340, 75}, desktopSize()));
  EXPECT_EQ(font, *fontFromName("10.Arial Bold"));
  EXPECT_FALSE(wrapped);  // one line, centred both ways
  EXPECT_EQ(alignment, Qt::AlignHCenter | Qt::AlignVCenter);
  EXPECT_EQ(text, "Could Not Lock Files!");
  EXPECT_EQ(fg, colorOf(clr::kWhite));
  EXPECT_EQ(bg, colorOf(clr::kDarkRed));
  EXPECT_EQ(sound_->played(), std::vector<std::string>{"Whistle.Wav"});
  EXPECT_FALSE(topLevel("ErrorMessage"));  // gone again

  // A text of several lines wraps, on a panel tall enough to hold it.
  bool fits = false;
  QTimer::singleShot(50, [&] {
    QWidget* panel = topLevel("ErrorMessage");
    ASSERT_TRUE(panel);
    panelSize = currentSize(panel);
    auto* label = panel->findChild<QLabel*>("oText");
    wrapped = label->wordWrap();
    fits = label->heightForWidth(label->width()) <= label->height();
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR")) {
      EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/smtp-notice.png").c_str()), 0);
    }
  });
  ERRORMESSAGE("The Message to Ann Lee Was Not Sent:\nthe server answered \"554 5.7.1 Message rejected as spam by "
               "the content filter\"",
               60);
  EXPECT_TRUE(wrapped);
  EXPECT_TRUE(fits);
  EXPECT_EQ(panelSize.w, 340);
  EXPECT_GE(panelSize.h, 75);

  EXPECT_TRUE(ERRORMESSAGE("Requested Time No Longer Available!", 5, true));
  EXPECT_EQ(ERRORMESSAGE("SMTP Error 550", 5, 7), 7);
}

TEST_F(Notices, TextBoxSizesAndAlignsItself) {
  QWidget area;
  area.resize(400, 200);
  const QFontMetrics bold(*fontFromName("10.Arial Bold"));
  const int w = bold.horizontalAdvance("E-Mail:") + 1, h = bold.height() + 1;

  TextBoxStyle caption;
  caption.font = "10.Arial Bold";
  caption.foreground = 9;
  caption.align = -1;
  QLabel* label = TEXTBOX(&area, 200, 50, {90, 30}, "E-Mail:", caption);
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->geometry(), QRect(200 - w, 200 - 50 - h, w, h));
  EXPECT_EQ(label->palette().color(QPalette::WindowText), colorOf(9));

  TextBoxStyle centred = caption;
  centred.align = 0;
  EXPECT_EQ(TEXTBOX(&area, 200, 50, {90, 30}, "E-Mail:", centred)->x(), 200 - w / 2);
  for (int align : {1, 5}) {
    TextBoxStyle start = caption;
    start.align = align;
    EXPECT_EQ(TEXTBOX(&area, 200, 50, {90, 30}, "E-Mail:", start)->x(), 200);
  }

  QLabel* fixed = TEXTBOX(&area, 10, 10, {-120, -30}, "A rather long heading for the label");
  EXPECT_EQ(fixed->size(), QSize(120, 30));
  QLabel* zero = TEXTBOX(&area, 10, 10, {0, 25}, "Zero");
  EXPECT_EQ(zero->width(), 0);
  EXPECT_EQ(zero->height(), QFontMetrics(zero->font()).height() + 1);

  TextBoxStyle clickable;
  int lefts = 0, rights = 0;
  clickable.leftButtonDown = [&] { ++lefts; };
  clickable.rightButtonDown = [&] { ++rights; };
  clickable.helpLink = "The client's e-mail address";
  QLabel* trimmed = TEXTBOX(&area, 10, 100, {10, 10}, "  Name  ", clickable);
  EXPECT_EQ(trimmed->text(), QString("Name"));
  EXPECT_EQ(trimmed->width(), QFontMetrics(trimmed->font()).horizontalAdvance("Name") + 1);
  EXPECT_EQ(trimmed->property("helpLink").toString(), QString("The client's e-mail address"));
  area.show();
  QTest::mouseClick(trimmed, Qt::LeftButton);
  QTest::mouseClick(trimmed, Qt::RightButton);
  EXPECT_EQ(lefts, 1);
  EXPECT_EQ(rights, 1);
}

TEST_F(Notices, LargeFontsFromTheScreenOrTheCommandLine) {
  const std::string before = runState().cCommandLine;
  runState().cCommandLine = "";
  EXPECT_FALSE(ISLARGEFONTS());  // the offscreen screen has normal fonts
  runState().cCommandLine = "/NOAPPCHECK LARGEFONTS";
  EXPECT_TRUE(ISLARGEFONTS());
  runState().cCommandLine = before;
}

TEST_F(Notices, LoadingSplashDoesNotBlockAndIsClosedByItsCaller) {
  QElapsedTimer clock;
  clock.start();
  QPointer<QWidget> box = LOADING_ALERT();
  EXPECT_LT(clock.elapsed(), 1000);
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(box->windowTitle(), QString("  Loading Vantrel..."));
  EXPECT_EQ(currentSize(box), (Size{277, 256}));
  EXPECT_EQ(box->findChild<QLabel*>("oText")->text(), QString("Please Stand By"));
  EXPECT_FALSE(box->findChild<QLabel*>("oPicture")->pixmap().isNull());
  CLOSELOADING_ALERT(box);
  EXPECT_FALSE(box);
}

// The notice that no e-mail program is set up: its words, the address to copy, and its close.
TEST_F(Notices, NoMailProgramShowsTheAddressToCopy) {
  std::string text, address;
  QTimer::singleShot(50, [&] {
    QWidget* box = topLevel("NoMailProgram");
    ASSERT_TRUE(box);
    text = box->findChild<QLabel*>("oText")->text().toStdString();
    address = box->findChild<QLineEdit*>("oAddress")->text().toStdString();
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR")) {
      QTest::qWait(300);
      EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/no-mail-program.png").c_str()), 0);
    }
    box->findChild<QPushButton*>("oCopyButton")->click();
    box->findChild<QPushButton*>("oOkButton")->click();
  });
  QGuiApplication::clipboard()->setText("before");
  showNoMailProgram(nullptr, "ann.lee@example.com");
  EXPECT_EQ(text, noMailProgramText());
  EXPECT_EQ(text.rfind("No E-Mail Program Is Set Up on this Computer.", 0), 0u);
  EXPECT_EQ(address, "ann.lee@example.com");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "ann.lee@example.com");
  EXPECT_FALSE(topLevel("NoMailProgram"));
}

}  // namespace
}  // namespace vt
