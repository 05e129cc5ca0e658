// The window, key, event and menu-item helpers.
#include "ui/common/window_helpers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "app/prefs.h"
#include "core/value.h"
#include "gui_driver.h"
#include "recorded_sound.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "ui/common/common_services.h"
#include "ui/common/display.h"

namespace vt {
namespace {

TEST(WindowHelpers, CenterPos) {
  struct Case {
    Size inner, outer;
    Pos expected;
  } cases[] = {
      {{400, 135}, {1024, 768}, {312, 316}},
      {{101, 100}, {200, 200}, {49, 50}},     // an odd difference is cut
      {{1101, 900}, {1024, 768}, {-38, -66}},  // larger than the desktop: cut toward zero
      {{1024, 768}, {1024, 768}, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(CENTERPOS(c.inner, c.outer), c.expected);
}

TEST(WindowHelpers, KeyCodeBuilders) {
  EXPECT_EQ(ALT("d"), 327748);
  EXPECT_EQ(ALT("D"), 327748);
  EXPECT_EQ(ALT("Cancel"), ALT("C"));
  EXPECT_EQ(ALT(9), 327689);
  EXPECT_EQ(CTRL("s"), 19);
  EXPECT_EQ(CTRL("S"), 19);
  EXPECT_EQ(CTRL("a"), 1);
  for (int k : {65, 90, 97, 122}) EXPECT_TRUE(ISALPHAKEY(k)) << k;
  for (int k : {64, 91, 96, 123, 0, 65574}) EXPECT_FALSE(ISALPHAKEY(k)) << k;
}

TEST(WindowHelpers, ModifierTestsCompareTheWholeState) {
  struct Case {
    int state;
    bool shift, ctrl, ctrlShift, alt;
  } cases[] = {
      {0, false, false, false, false},    {1, true, false, false, false},
      {2, true, false, false, false},     {260, false, true, false, false},
      {1028, false, true, false, false},  {262, false, false, true, false},
      {1030, false, false, false, false}, {520, false, false, false, true},
      {2056, false, false, false, true},  {522, false, false, false, false},
      {kbd::kShift, true, false, false, false},
      {kbd::kCtrl + kbd::kShift, false, false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ISSHIFTKEY(c.state), c.shift) << c.state;
    EXPECT_EQ(ISCTRLKEY(c.state), c.ctrl) << c.state;
    EXPECT_EQ(ISCTRLSHIFTKEY(c.state), c.ctrlShift) << c.state;
    EXPECT_EQ(ISALTKEY(c.state), c.alt) << c.state;
  }
}

TEST(WindowHelpers, MenuAttributesShortcutsAndScreenFonts) {
  EXPECT_EQ(CHECKITEMIF(true), 8192);
  EXPECT_EQ(CHECKITEMIF(false), 0);
  EXPECT_EQ(ITEMCHECK(true), 8192);
  EXPECT_EQ(DISABLEITEMIF(true), 16384);
  EXPECT_EQ(DISABLEITEMIF(false), 0);
  EXPECT_EQ(ENABLEITEMIF(true), 0);
  EXPECT_EQ(ENABLEITEMIF(false), 16384);
  EXPECT_EQ(ISITEMENABLED(false), 16384);

  prefs().Show_ShortCuts = true;
  EXPECT_EQ(SHORTCUT("Ctrl+S"), "\t[Ctrl+S]");
  EXPECT_EQ(SHORTCUT("  Del "), "\t[Del]");
  EXPECT_EQ("Save and Exit" + SHORTCUT("Ctrl+S"), "Save and Exit\t[Ctrl+S]");
  prefs().Show_ShortCuts = false;
  EXPECT_EQ(SHORTCUT("Ctrl+S"), "");
  EXPECT_EQ(SHORTCUT(""), "");
  prefs().Show_ShortCuts = true;

  struct Case {
    int role;
    const char *normal, *large;
  } fonts[] = {
      {1, "9.Arial", "8.Arial"}, {2, "7.ArialBold", "7.Arial"}, {3, "9.Arial", "6.Arial"},
      {4, "9.Arial", "6.Arial"}, {5, "", "6.Arial"},            {6, "9.Arial", "6.Arial"},
      {0, "9.Arial", "8.Arial"}, {7, "9.Arial", "8.Arial"},     {-3, "9.Arial", "8.Arial"},
  };
  for (const auto& c : fonts) {
    UseLargeFonts = false;
    EXPECT_EQ(SCREENFONT(c.role), c.normal) << c.role;
    UseLargeFonts = true;
    EXPECT_EQ(SCREENFONT(c.role), c.large) << c.role;
  }
  UseLargeFonts = false;
}

TEST(WindowHelpers, ValuesEventsAndKeys) {
  EXPECT_FALSE(ISVALUE(std::vector<std::string>{"AB", "CD"}, std::string("A")));
  EXPECT_TRUE(ISVALUE(std::vector<std::string>{"AB", "CD"}, std::string("CD")));
  EXPECT_FALSE(ISVALUE(std::vector<int>{}, 0));
  EXPECT_TRUE(ISVALUE(std::vector<Value>{Value("x"), Value(3)}, Value(3)));

  EXPECT_EQ(LASTEVENT(), 0);  // nothing recorded yet
  EXPECT_TRUE(ISEVENT(0));
  EXPECT_EQ(LASTEVENT(ev::kKeyboard), ev::kKeyboard);
  EXPECT_EQ(LASTEVENT(), ev::kKeyboard);
  EXPECT_TRUE(ISEVENT(ev::kLbDown, ev::kKeyboard));
  EXPECT_FALSE(ISEVENT(ev::kLbDown, ev::kLbUp));
  EXPECT_FALSE(ISEVENT());

  installCommonServices(std::make_shared<RecordingSoundOutput>());  // as start-up does
  QLineEdit field;
  test::pressKey(&field, ALT("x"));
  EXPECT_TRUE(ISLASTKEY(key::kEsc, ALT("x")));
  EXPECT_FALSE(ISLASTKEY(key::kEsc));
  EXPECT_FALSE(ISLASTKEY());
  test::pressKey(&field, 'q');
  EXPECT_TRUE(ISALPHAKEY());
  test::pressKey(&field, key::kF1);
  EXPECT_FALSE(ISALPHAKEY());
  uninstallCommonServices();
}

using WindowHelpersWithSound = test::RecordedSound;

TEST_F(WindowHelpersWithSound, CenterDialogBoxMovesOrClinks) {
  Dialog dialog(nullptr, {0, 0}, {400, 135}, "Box");
  const Size desk = desktopSize();
  EXPECT_FALSE(CENTERDIALOGBOX(&dialog));
  EXPECT_EQ(currentPos(&dialog), CENTERPOS({400, 135}, desk));
  EXPECT_TRUE(sound_->played().empty());
  EXPECT_FALSE(CENTERDIALOGBOX(&dialog));  // already centred: only the clink
  EXPECT_EQ(currentPos(&dialog), CENTERPOS({400, 135}, desk));
  EXPECT_EQ(sound_->played(), std::vector<std::string>{"Update.Wav"});

  Dialog full(nullptr, {10, 10}, desk, "Full");
  CENTERDIALOGBOX(&full);
  EXPECT_EQ(currentPos(&full), (Pos{0, 0}));
  EXPECT_EQ(sound_->played().size(), 1u);
  CENTERDIALOGBOX(&full);
  EXPECT_EQ(sound_->played().size(), 2u);
}

TEST_F(WindowHelpersWithSound, FlashFieldMarksTheFieldAndWhistles) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  window.show();
  EXPECT_FALSE(FLASHFIELD(field));
  EXPECT_TRUE(FLASHFIELD(field, true));
  EXPECT_EQ(field->palette().color(QPalette::Text), colorOf(0));
  EXPECT_EQ(field->palette().color(QPalette::Base), colorOf(3));
  EXPECT_EQ(sound_->played(), (std::vector<std::string>{"Whistle.Wav", "Whistle.Wav"}));
  EXPECT_EQ(window.focusWidget(), field);
}

TEST(WindowHelpers, PressButtonRunsItsActivationWhenEventsAreProcessed) {
  QWidget window;
  window.resize(200, 100);
  int pressed = 0;
  QPushButton* button = makePushButton(&window, {10, 10}, {80, 24}, "~OK", [&] { ++pressed; });
  window.show();
  EXPECT_TRUE(ISBUTTON(button));
  EXPECT_FALSE(ISBROWSER(button));
  EXPECT_FALSE(ISBUTTON(&window));
  EXPECT_EQ(OBJECTCLASS(button), "XbpPushButton");
  EXPECT_EQ(OBJECTCLASS(&window), "QWidget");
  PRESSBUTTON(button);
  EXPECT_EQ(pressed, 0);  // only posted
  test::pump();
  EXPECT_EQ(pressed, 1);
}

TEST(WindowHelpers, MouseWheelBecomesUpAndDownKeys) {
  Dialog dialog(nullptr, {0, 0}, {200, 100}, "Wheel");
  dialog.show();
  EventLoop loop(&dialog);
  EXPECT_FALSE(ISMOUSEWHEEL(ev::kKeyboard, 120, &dialog));
  EXPECT_TRUE(ISMOUSEWHEEL(ev::kWheel, 120, &dialog));
  EXPECT_TRUE(ISMOUSEWHEEL(ev::kWheel, -120, &dialog));
  AppEvent up = loop.next(100);
  AppEvent down = loop.next(100);
  AppEvent none = loop.next(5);
  EXPECT_EQ(up.number, ev::kKeyboard);
  EXPECT_EQ(up.mp1, key::kUp);
  EXPECT_EQ(down.mp1, key::kDown);
  EXPECT_EQ(none.number, ev::kNone);
}

TEST(WindowHelpers, LinesMeasuresPointersAndPrint) {
  QWidget window;
  window.resize(300, 200);
  QWidget* rule = DRAWLINE(&window, 10, 50, 280);
  EXPECT_EQ(rule->geometry(), QRect(10, 200 - 50 - 2, 280, 2));
  EXPECT_EQ(OBJECTCLASS(rule), "XbpStatic");

  auto* label = new QLabel(&window);
  label->resize(101, 20);
  EXPECT_EQ(MIDPOINT(label), 51);
  label->resize(100, 20);
  EXPECT_EQ(MIDPOINT(label), 50);
  const int shortText = GETDISPLAYLENGTH(label, "Ann");
  EXPECT_GT(shortText, 0);
  EXPECT_GT(GETDISPLAYLENGTH(label, "Ann Berg-Fischer"), shortText);
  EXPECT_EQ(GETDISPLAYLENGTH(label, ""), 0);

  EXPECT_FALSE(SETBUSYCURSOR(&window));
  EXPECT_NE(window.cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(SETBUSYCURSOR(&window, false));
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
  try {
    BusyCursor busy(&window);
    EXPECT_NE(window.cursor().shape(), Qt::ArrowCursor);
    throw std::runtime_error("search failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);  // back even after the error

  PRINT(2, 5, "Hello", 10);  // no main window yet: nothing happens
  MainWindow = &window;
  PRINT(2, 5, "Hello", 10, 8, ".");
  auto* printed = window.findChild<QLabel*>("vtPrint:2:5");
  ASSERT_TRUE(printed);
  EXPECT_EQ(printed->text(), QString("Hello..."));
  EXPECT_EQ(printed->palette().color(QPalette::WindowText), colorOf(10));
  PRINT(2, 5, "Bye");
  EXPECT_EQ(printed->text(), QString("Bye"));
  MainWindow = nullptr;
}

}  // namespace
}  // namespace vt
