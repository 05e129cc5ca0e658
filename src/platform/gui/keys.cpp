#include "platform/gui/keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <array>
#include <atomic>

#include "core/codepage.h"
#include "core/qt_text.h"

namespace vt {

namespace {

struct VirtualKey {
  Qt::Key qt;
  int vk;
};

// Keys without a character of their own, by their virtual-key number.
constexpr std::array<VirtualKey, 14> kSpecialKeys{{
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Pause, 19},
    {Qt::Key_Print, 44},
    {Qt::Key_Menu, 93},
    {Qt::Key_Clear, 12},
}};

constexpr int kFirstFunctionVk = 112;  // F1; F1 to F24 run on

int virtualKeyOf(int qtKey) {
  for (const auto& k : kSpecialKeys)
    if (k.qt == qtKey) return k.vk;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kFirstFunctionVk + (qtKey - Qt::Key_F1);
  return 0;
}

int qtKeyOfVirtualKey(int vk) {
  for (const auto& k : kSpecialKeys)
    if (k.vk == vk) return k.qt;
  if (vk >= kFirstFunctionVk && vk < kFirstFunctionVk + 24) return Qt::Key_F1 + (vk - kFirstFunctionVk);
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  return vk;  // other ASCII keys carry their character as Qt key
}

bool isModifierKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
    case Qt::Key_AltGr: case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock:
    case Qt::Key_Super_L: case Qt::Key_Super_R: case Qt::Key_Hyper_L: case Qt::Key_Hyper_R:
    case Qt::Key_unknown:
      return true;
    default:
      return false;
  }
}

// The character code of the keys that are characters although Qt names them.
int controlCharacterOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Backspace: return key::kBackspace;
    case Qt::Key_Tab: case Qt::Key_Backtab: return key::kTab;
    case Qt::Key_Return: case Qt::Key_Enter: return key::kEnter;
    case Qt::Key_Escape: return key::kEsc;
    default: return 0;
  }
}

std::atomic<int> gLastKey{0};

}  // namespace

int keyCodeOf(const QKeyEvent& event) {
  const int qtKey = event.key();
  if (isModifierKey(qtKey)) return 0;
  const Qt::KeyboardModifiers mods = event.modifiers();
  const bool shift = mods & Qt::ShiftModifier || qtKey == Qt::Key_Backtab;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool alt = mods & Qt::AltModifier;
  const int held = (shift ? key::kShift : 0) + (alt ? key::kAlt : 0) + (ctrl ? key::kCtrl : 0);

  if (int c = controlCharacterOf(qtKey)) {
    if (ctrl && c == key::kBackspace) c = 127;
    return held + c;
  }
  if (int vk = virtualKeyOf(qtKey)) return held + key::kExtended + vk;

  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
    const int letter = qtKey - Qt::Key_A + 'A';
    if (ctrl && !alt) return (shift ? key::kCtrl + key::kShift : 0) + (letter - 64);
    if (alt || ctrl) return held + key::kExtended + letter;
  } else if ((ctrl || alt) && qtKey > 32 && qtKey < 127) {
    return held + key::kExtended + qtKey;
  }

  // A character key: its code-page byte.
  const QString text = event.text();
  char32_t ch = 0;
  if (!text.isEmpty()) {
    ch = text.toUcs4().value(0);
  } else if (qtKey >= 32 && qtKey < 127) {
    ch = (qtKey >= 'A' && qtKey <= 'Z' && !shift) ? char32_t(qtKey + 32) : char32_t(qtKey);
  }
  if (ch < 32) return 0;
  unsigned char byte = 0;
  if (!unicodeToCp437(ch, byte)) return 0;
  return byte;
}

QKeyEvent* makeKeyEvent(int code) {
  Qt::KeyboardModifiers mods;
  if (code & key::kCtrl) mods |= Qt::ControlModifier;
  if (code & key::kAlt) mods |= Qt::AltModifier;
  if (code & key::kShift) mods |= Qt::ShiftModifier;
  const int base = code & 0xFFFF;
  if (code & key::kExtended) {
    int qtKey = qtKeyOfVirtualKey(base);
    return new QKeyEvent(QEvent::KeyPress, qtKey, mods);
  }
  switch (base) {
    case key::kBackspace: case 127:
      return new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, mods);
    case key::kTab:
      return new QKeyEvent(QEvent::KeyPress, (mods & Qt::ShiftModifier) ? Qt::Key_Backtab : Qt::Key_Tab,
                           mods, QStringLiteral("\t"));
    case key::kEnter:
      return new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, mods, QStringLiteral("\r"));
    case key::kEsc:
      return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, mods, QString(QChar(27)));
    default:
      break;
  }
  if (base >= 1 && base <= 26)  // Ctrl with a letter
    return new QKeyEvent(QEvent::KeyPress, Qt::Key_A + base - 1, mods | Qt::ControlModifier,
                         QString(QChar(base)));
  const QString text = toQt(std::string(1, char(base)));
  const QChar ch = text.at(0);
  int qtKey = ch.isLetter() ? ch.toUpper().unicode() : ch.unicode();
  if (ch.isUpper()) mods |= Qt::ShiftModifier;
  return new QKeyEvent(QEvent::KeyPress, qtKey, mods, text);
}

int keyboardStateOf(Qt::KeyboardModifiers modifiers) {
  int state = 0;
  if (modifiers & Qt::ShiftModifier) state += kbd::kShift;
  if (modifiers & Qt::ControlModifier) state += kbd::kCtrl;
  if (modifiers & Qt::AltModifier) state += kbd::kAlt;
  return state;
}

int keyboardState() { return keyboardStateOf(QGuiApplication::queryKeyboardModifiers()); }

int lastKey() { return gLastKey.load(std::memory_order_relaxed); }

void recordLastKey(int code) { gLastKey.store(code, std::memory_order_relaxed); }

}  // namespace vt
