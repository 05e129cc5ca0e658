// The layer's tables: key codes, geometry, colour numbers and font names.
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"

namespace vt {
namespace {

// Pairs one Qt key event with the single number it must translate to. The numbers are additive:
// Insert gives 196653 under Shift and 589869 under Ctrl, and the Alt+Shift row is the Alt row plus
// key::kShift.
struct KeyCase {
  Qt::Key key;
  Qt::KeyboardModifiers mods;
  // UTF-8, because the test decodes it with QString::fromUtf8: the two bytes "\xc3\xa9" arrive in
  // the event as the one character é.
  const char* text;
  int code;
};

// The rows fix which input decides the code. Ctrl+S carries the control character 19 as its text
// and yields just 19, while Alt+d has no text and yields a number built from key and modifier.
// Key_Backtab and Key_Tab under Shift must agree on 131081, and Return and the keypad's Enter on
// 13. Input without a code gives 0.
TEST(KeyCodes, TranslatesQtKeyEvents) {
  const KeyCase cases[] = {
      {Qt::Key_D, Qt::AltModifier, "", 327748},            // Alt+d
      {Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier, "", 327748 + key::kShift},
      {Qt::Key_Backtab, Qt::ShiftModifier, "", 131081},    // Shift+Tab
      {Qt::Key_Tab, Qt::ShiftModifier, "", 131081},
      {Qt::Key_Home, Qt::ControlModifier, "", 589860},     // Ctrl+Home
      {Qt::Key_End, Qt::ControlModifier, "", 589859},
      {Qt::Key_F4, Qt::AltModifier, "", 327795},           // Alt+F4
      {Qt::Key_Delete, Qt::NoModifier, "", 65582},
      {Qt::Key_F1, Qt::NoModifier, "", 65648},
      {Qt::Key_F5, Qt::NoModifier, "", 65652},
      {Qt::Key_S, Qt::ControlModifier, "\x13", 19},        // Ctrl+S
      {Qt::Key_A, Qt::ControlModifier, "\x01", 1},
      {Qt::Key_Z, Qt::ControlModifier, "\x1a", 26},
      {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, "\x06", 655366},
      {Qt::Key_Insert, Qt::ShiftModifier, "", 196653},
      {Qt::Key_Insert, Qt::ControlModifier, "", 589869},
      {Qt::Key_Backspace, Qt::ControlModifier, "", 524415},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
      {Qt::Key_Return, Qt::NoModifier, "\r", 13},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27},
      {Qt::Key_Up, Qt::NoModifier, "", 65574},
      {Qt::Key_Down, Qt::KeypadModifier, "", 65576},
      {Qt::Key_PageDown, Qt::NoModifier, "", 65570},
      {Qt::Key_A, Qt::NoModifier, "a", 'a'},
      {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},
      {Qt::Key_A, Qt::NoModifier, "", 'a'},                // synthetic event without text
      {Qt::Key_1, Qt::NoModifier, "1", '1'},
      {Qt::Key_Space, Qt::NoModifier, " ", ' '},
      {Qt::Key_Eacute, Qt::NoModifier, "\xc3\xa9", 130},   // é is byte 130 of the code page
      {Qt::Key_Shift, Qt::ShiftModifier, "", 0},           // a lone modifier
      {Qt::Key_unknown, Qt::NoModifier, "\xe2\x82\xac", 0},  // the euro sign is not in the code page
  };
  for (const auto& c : cases) {
    QKeyEvent e(QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the message
    // names the key and modifiers, since the loop shares one source line.
    EXPECT_EQ(keyCodeOf(e), c.code) << "key " << c.key << " mods " << c.mods.toInt();
  }
}

// The round trip starts from codes, not events, because several events share a code: Return and
// Enter both become 13, so an event could not be recovered from its number.
TEST(KeyCodes, PostedKeyEventsTranslateBack) {
  // The element type is spelled out because the list mixes int and char, from which a braced list
  // could not deduce one type.
  for (int code : std::initializer_list<int>{327748, 131081, 589860, 327795, 65582, 19, 655366, 524415, 13, 27, 8, 9, 'a',
                   'Z', '5', 130, key::fKey(12), key::kShift + key::kDown}) {
    // The caller owns the event that makeKeyEvent returns.
    std::unique_ptr<QKeyEvent> e(makeKeyEvent(code));
    EXPECT_EQ(keyCodeOf(*e), code) << code;
  }
}

TEST(KeyCodes, KeyboardStateSums) {
  EXPECT_EQ(keyboardStateOf(Qt::NoModifier), 0);
  EXPECT_EQ(keyboardStateOf(Qt::ShiftModifier), 2);
  EXPECT_EQ(keyboardStateOf(Qt::ControlModifier), 260);
  // Modifiers add up: 260 for Ctrl plus 2 for Shift is 262. The keypad flag adds nothing, so Alt
  // stays 520 with or without it.
  EXPECT_EQ(keyboardStateOf(Qt::ControlModifier | Qt::ShiftModifier), 262);
  EXPECT_EQ(keyboardStateOf(Qt::AltModifier), 520);
  EXPECT_EQ(keyboardStateOf(Qt::AltModifier | Qt::KeypadModifier), 520);
}

TEST(Geometry, ChildrenArePlacedFromTheLowerLeftAndStayThere) {
  QWidget parent;
  parent.resize(300, 200);
  // A visible widget gets its resize event at once, a hidden one not until it is about to be
  // shown; the child's position is checked straight after the resize below.
  parent.show();
  // Declared after the parent, so it is destroyed first and takes itself out of the parent's child
  // list before the parent deletes what is left there.
  QFrame child(&parent);
  setPosAndSize(&child, {8, 8}, {100, 20});
  // Qt counts y from the top, Pos from the bottom: 200 high, less 8 below and 20 of the child's
  // own height, puts the top edge at 172.
  EXPECT_EQ(child.geometry(), QRect(8, 172, 100, 20));
  EXPECT_EQ(currentPos(&child), (Pos{8, 8}));
  EXPECT_EQ(currentSize(&child), (Size{100, 20}));

  parent.resize(300, 260);  // the parent grows: the child keeps its distance from the bottom
  // 260 - 8 - 20 = 232, while the Pos read back stays {8, 8}.
  EXPECT_EQ(child.geometry(), QRect(8, 232, 100, 20));
  EXPECT_EQ(currentPos(&child), (Pos{8, 8}));

  setPos(&child, {20, 100});
  // Moving keeps the size, so the top is 260 - 100 - 20 = 140.
  EXPECT_EQ(child.geometry(), QRect(20, 140, 100, 20));
}

TEST(Geometry, WindowsAreSizedByTheirOuterSize) {
  // The frame takes 8 pixels of the width and 31 of the height: 400 - 8 = 392 and 135 - 31 = 104.
  // The next line checks that the two conversions undo each other.
  EXPECT_EQ(clientSizeOf({400, 135}), (Size{392, 104}));
  EXPECT_EQ(outerSizeOf(clientSizeOf({380, 140})), (Size{380, 140}));
  QWidget window;
  setPosAndSize(&window, {100, 50}, {400, 135});
  // Qt's own size() leaves the frame out, whereas currentSize() must give back the outer size that
  // was set.
  EXPECT_EQ(window.size(), QSize(392, 104));
  EXPECT_EQ(currentSize(&window), (Size{400, 135}));
  EXPECT_EQ(currentPos(&window), (Pos{100, 50}));
  const Size desk = desktopSize();
  // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge; the
  // frame below it then ends 50 pixels above the desktop's bottom.
  EXPECT_EQ(window.geometry().bottom() + 1 + kFrameWidth, desk.h - 50);
}

TEST(Colors, NumbersMapToOneTable) {
  EXPECT_EQ(colorOf(clr::kDarkRed), QColor(128, 0, 0));
  EXPECT_EQ(colorOf(10), QColor(128, 0, 0));
  EXPECT_EQ(colorOf(-2), QColor(Qt::white));
  EXPECT_EQ(colorOf(-1), QColor(Qt::black));
  EXPECT_EQ(colorOf(1), QColor(0, 0, 255));
  EXPECT_EQ(colorOf(15), QColor(204, 204, 204));
  EXPECT_TRUE(colorOf(0).isValid());
  EXPECT_TRUE(colorOf(-56).isValid());
  // Numbers from 16777216 upwards hold the colour itself, with red in the lowest byte; 16777216
  // alone is therefore black.
  EXPECT_EQ(rgbColorNumber(255, 0, 0), 16777216 + 255);
  EXPECT_EQ(colorOf(rgbColorNumber(10, 20, 30)), QColor(10, 20, 30));
  EXPECT_EQ(colorOf(16777216), QColor(0, 0, 0));
  // A number outside the table gives an invalid QColor, not a substitute colour.
  EXPECT_FALSE(colorOf(99).isValid());

  QLabel label;
  setForeground(&label, 10);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(128, 0, 0));
}

// A name is a size, a dot, then the family with an optional style. The style may be shortened or
// joined to the family ("ArialBld", "ArialBold"), and outer blanks are ignored.
TEST(Fonts, CompoundNamesParse) {
  struct Case {
    const char* name;
    int size;
    const char* family;
    bool bold;
  } cases[] = {
      {"7.ArialBld", 7, "Arial", true},        {"10.Arial Bold", 10, "Arial", true},
      {"10.ArialBold", 10, "Arial", true},     {"11.Verdana Bold", 11, "Verdana", true},
      {"10.Courier", 10, "Courier", false},    {"9.Arial", 9, "Arial", false},
      {"18.ArialBold", 18, "Arial", true},     {" 8.Arial ", 8, "Arial", false},
  };
  for (const auto& c : cases) {
    auto name = parseFontName(c.name);
    // ASSERT, because the next lines dereference the result.
    ASSERT_TRUE(name) << c.name;
    EXPECT_EQ(name->pointSize, c.size) << c.name;
    EXPECT_EQ(name->family, c.family) << c.name;
    EXPECT_EQ(name->bold, c.bold) << c.name;
    auto font = fontFromName(c.name);
    ASSERT_TRUE(font) << c.name;
    EXPECT_EQ(font->bold(), c.bold) << c.name;
  }
  // Sizes are the desktop's pixels (a point is 96/72 pixel), whatever this screen's resolution,
  // in the metric twin of the face.
  struct Twin {
    const char* name;
    int pixels;
    const char* family;
  } twins[] = {{"8.Arial", 11, "Liberation Sans"},     {"10.Arial Bold", 13, "Liberation Sans"},
               {"10.Courier", 13, "Liberation Mono"},  {"12.Times New Roman", 16, "Liberation Serif"},
               {"11.Verdana Bold", 15, "DejaVu Sans"}, {"9.MS Sans Serif", 12, "Liberation Sans"}};
  for (const auto& t : twins) {
    auto font = fontFromName(t.name);
    ASSERT_TRUE(font) << t.name;
    // Points times 96/72, rounded: 8 gives 10.67, so 11; 10 gives 13.33, so 13; 11 gives 14.67, so
    // 15. pixelSize() would be -1 for a font sized in points.
    EXPECT_EQ(font->pixelSize(), t.pixels) << t.name;
    // QFontInfo reports the face actually matched, not the one asked for, so the twin fonts have
    // to be installed where the test runs.
    EXPECT_EQ(QFontInfo(*font).family().toStdString(), t.family) << t.name;
  }
  // The twin takes Arial's advance widths: "Arial" is 4097 of Arial's 2048 units to the em, 22.0
  // pixels at 11 pixels to the em (a pixel either way for rounding per glyph).
  EXPECT_NEAR(QFontMetrics(*fontFromName("8.Arial")).horizontalAdvance("Arial"), 22, 1);
  EXPECT_FALSE(fontFromName(""));
  EXPECT_FALSE(fontFromName("Arial"));
  EXPECT_FALSE(fontFromName("x.Arial"));
  EXPECT_FALSE(fontFromName("99999999999.Arial"));  // no size at all, and no crash
  EXPECT_TRUE(parseFontName("10.Arial Bold Italic")->italic);

  // "Arial" resolves to a metric twin of its own, not to some unrelated face.
  QFontInfo info(*fontFromName("10.Arial"));
  EXPECT_EQ(info.family().toStdString(), "Liberation Sans");

  QLabel label;
  QFont before = label.font();
  setFontName(&label, "");
  // setFontName leaves the label's font as it was when the name yields none.
  EXPECT_EQ(label.font(), before);
  setFontName(&label, "7.ArialBld");
  EXPECT_TRUE(label.font().bold());
}

}  // namespace
}  // namespace vt
