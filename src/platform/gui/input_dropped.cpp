#include "platform/gui/input_dropped.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace vt {

namespace {

int gSpells = 0;

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

// A press or release of a mouse button: what a click on a control is made of (keys reach a control
// only through the focus, which may stand anywhere).
bool isClick(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
}

}  // namespace

// Installed last, so it sees the input before any other filter of the application.
class InputDropped::Filter : public QObject {
 public:
  Filter() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) quiet_.emplace_back(w);
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (auto* native = qobject_cast<QWindow*>(watched)) {
      // A native window hands its input on to its controls, where it is dropped; it keeps its
      // own record of the buttons held down. Its close request, from the window manager (the
      // close box, Alt+F4), is the user's too.
      if (event->type() != QEvent::Close || !event->spontaneous()) return false;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == native) return isQuiet(w);
      return false;
    }
    if (!isUserInput(event->type())) return false;
    if (isClick(event->type()) && watched->isWidgetType() && isLetThrough(static_cast<QWidget*>(watched))) return false;
    // A control's input is its window's; a shortcut's (sent to its action) the active window's.
    return isQuiet(watched->isWidgetType() ? static_cast<QWidget*>(watched)->window() : QApplication::activeWindow());
  }

  void letThrough(QWidget* control) { open_.emplace_back(control); }

 private:
  bool isQuiet(const QWidget* window) const {
    return window && std::any_of(quiet_.begin(), quiet_.end(), [window](const QPointer<QWidget>& w) { return w == window; });
  }

  bool isLetThrough(const QWidget* widget) const {
    return std::any_of(open_.begin(), open_.end(), [widget](const QPointer<QWidget>& w) { return w && w == widget; });
  }

  std::vector<QPointer<QWidget>> quiet_;
  std::vector<QPointer<QWidget>> open_;
};

InputDropped::InputDropped() {
  if (!qApp) return;
  filter_ = std::make_unique<Filter>();
  ++gSpells;
}

InputDropped::~InputDropped() { end(); }

void InputDropped::end() {
  if (!filter_) return;
  // What the display sent before now joins the queue, and is taken and dropped.
  QGuiApplication::sync();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  --gSpells;
  filter_.reset();
}

void InputDropped::letThrough(QWidget* control) {
  if (filter_ && control) filter_->letThrough(control);
}

void keepWindowsDrawing(int ms) {
  QCoreApplication::processEvents(gSpells > 0 ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, ms);
}

}  // namespace vt
