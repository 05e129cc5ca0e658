#include "ui/common/window_helpers.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <atomic>
#include <cmath>

#include "app/prefs.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"

namespace vt {

namespace {

std::atomic<int> gLastEvent{0};

int ascUpper(std::string_view c) {
  return c.empty() ? 0 : upperByte(static_cast<unsigned char>(c.front()));
}

}  // namespace

Pos CENTERPOS(Size inner, Size outer) { return {(outer.w - inner.w) / 2, (outer.h - inner.h) / 2}; }

Pos centredOver(const QWidget* window, Size size) {
  const Size desk = desktopSize();
  if (!window || !window->window()->isVisible()) return CENTERPOS(size, desk);
  const QWidget* over = window->window();
  const Pos at = currentPos(over);
  const Pos centred = CENTERPOS(size, currentSize(over));
  return {std::clamp(at.x + centred.x, 0, std::max(0, desk.w - size.w)),
          std::clamp(at.y + centred.y, 0, std::max(0, desk.h - size.h))};
}

bool CENTERDIALOGBOX(QWidget* dialog) {
  const Size desk = desktopSize();
  const Size size = currentSize(dialog);
  const Pos pos = currentPos(dialog);
  const Pos centred = CENTERPOS(size, desk);
  if (size == desk) {
    if (pos == Pos{0, 0}) CLINK();
    else setPos(dialog, {0, 0});
  } else if (centred != pos) {
    setPos(dialog, centred);
  } else {
    CLINK();
  }
  return false;
}

int MIDPOINT(const QWidget* widget) {
  return static_cast<int>(std::lround(currentSize(widget).w / 2.0));
}

int GETDISPLAYLENGTH(const QWidget* widget, std::string_view text) {
  return QFontMetrics(widget->font()).horizontalAdvance(toQt(text));
}

QWidget* DRAWLINE(QWidget* parent, int x, int y, int width) {
  return makeStatic(parent, {x, y}, {width, 2}, st::kRecessedRect);
}

bool SETBUSYCURSOR(QWidget* window, bool on) {
  if (on) {
    window->setCursor(pointer(kBusyPointer));
    window->grabMouse();
  } else {
    window->setCursor(Qt::ArrowCursor);
    window->releaseMouse();
  }
  return false;
}

BusyCursor::BusyCursor(QWidget* window) : window_(window) {
  if (window_) SETBUSYCURSOR(window_, true);
}

BusyCursor::~BusyCursor() {
  if (window_) SETBUSYCURSOR(window_, false);
}

void showRefused(QWidget* field) {
  setForeground(field, clr::kBackground);
  setBackground(field, clr::kPink);
}

void showAccepted(QWidget* field) {
  setForeground(field, clr::kBlue);
  setBackground(field, clr::kBackground);
}

bool FLASHFIELD(QWidget* field, bool result) {
  showRefused(field);
  field->setFocus();
  WHISTLE();
  return result;
}

void PRINT(int row, int col, std::string_view text, long color, int width, std::string_view fill) {
  QWidget* window = MainWindow;
  if (!window) return;
  std::string shown(text);
  if (width >= 0) shown = PadR(shown, static_cast<size_t>(width), fill.empty() ? ' ' : fill.front());
  const QString name = QStringLiteral("vtPrint:%1:%2").arg(row).arg(col);
  auto* label = window->findChild<QLabel*>(name);
  if (!label) {
    label = new QLabel(window);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
  }
  label->setText(toQt(shown));
  setForeground(label, color);
  const QFontMetrics metrics(label->font());
  label->move(col * metrics.horizontalAdvance(QLatin1Char('M')), row * metrics.height());
  label->adjustSize();
  label->show();
}

void PRESSBUTTON(QWidget* button) {
  postAppEvent(ev::kLbDown, 0, button, {8, 8});
  postAppEvent(ev::kLbUp, 0, button, {8, 8});
}

int ALT(std::string_view c) { return key::kAlt + key::kExtended + ascUpper(c); }

int ALT(int n) { return key::kAlt + key::kExtended + n; }

int CTRL(std::string_view c) { return ascUpper(c) - 64; }

bool ISBUTTON(const QObject* object) { return className(object) == "XbpPushButton"; }

bool ISBROWSER(const QObject* object) { return className(object) == "XbpBrowse"; }

std::string OBJECTCLASS(const QObject* object) { return className(object).substr(0, 15); }

bool ISALPHAKEY(int key) { return (key > 64 && key < 91) || (key > 96 && key < 123); }

bool ISLASTKEY(std::initializer_list<int> keys) { return ISVALUE(keys, lastKey()); }

int LASTEVENT() { return gLastEvent.load(std::memory_order_relaxed); }

int LASTEVENT(int event) {
  gLastEvent.store(event, std::memory_order_relaxed);
  return event;
}

bool ISEVENT(std::initializer_list<int> events) { return ISVALUE(events, LASTEVENT()); }

bool ISMOUSEWHEEL(int event, int wheelDistance, QWidget* target) {
  if (event != ev::kWheel) return false;
  postAppEvent(ev::kKeyboard, wheelDistance > 0 ? key::kUp : key::kDown, target);
  return true;
}

bool ISSHIFTKEY(int state) { return state == 1 || state == 2; }
bool ISCTRLKEY(int state) { return state == 260 || state == 1028; }
bool ISCTRLSHIFTKEY(int state) { return state == 262; }
bool ISALTKEY(int state) { return state == 520 || state == 2056; }

int CHECKITEMIF(bool condition) { return condition ? mia::kChecked : mia::kNormal; }
int ITEMCHECK(bool condition) { return CHECKITEMIF(condition); }
int DISABLEITEMIF(bool condition) { return condition ? mia::kDisabled : mia::kNormal; }
int ENABLEITEMIF(bool condition) { return DISABLEITEMIF(!condition); }
int ISITEMENABLED(bool condition) { return ENABLEITEMIF(condition); }

std::string SHORTCUT(std::string_view key) {
  if (!prefs().Show_ShortCuts) return {};
  return "\t[" + AllTrim(key) + "]";
}

std::string SCREENFONT(int role) {
  const bool large = UseLargeFonts;
  switch (role) {
    case 1: return large ? "8.Arial" : "9.Arial";
    case 2: return large ? "7.Arial" : "7.ArialBold";
    case 3: case 4: case 6: return large ? "6.Arial" : "9.Arial";
    case 5: return large ? "6.Arial" : "";
    default: return large ? "8.Arial" : "9.Arial";
  }
}

}  // namespace vt
