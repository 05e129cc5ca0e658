#include "platform/gui/application.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vt {

namespace {

// Whether the clipboard (or the selection) holds no format at all: an X session where nothing was
// copied yet, or whose owner of the clipboard offers none.
bool holdsNothing(QClipboard::Mode mode) {
  const QMimeData* held = QGuiApplication::clipboard()->mimeData(mode);
  return !held || held->formats().isEmpty();
}

bool editableText(const QObject* editor) {
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(editor)) return !plain->isReadOnly();
  if (const auto* rich = qobject_cast<const QTextEdit*>(editor)) return !rich->isReadOnly();
  return false;
}

// The text editors of this Qt (QPlainTextEdit, QTextEdit) paste by taking the first of the
// clipboard's formats without asking whether it has one, and end the process when it has none.
// Such a paste (Ctrl+V, Shift+Insert, the middle button's paste of the selection) is taken here
// for the nothing it is. Cheap for every other event: its type is looked at first.
bool pastesNothing(QObject* receiver, QEvent* event) {
  if (event->type() == QEvent::KeyPress)
    return static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && editableText(receiver) &&
           holdsNothing(QClipboard::Clipboard);
  if (event->type() == QEvent::MouseButtonRelease)
    return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && receiver->isWidgetType() &&
           editableText(static_cast<QWidget*>(receiver)->parentWidget()) &&
           QGuiApplication::clipboard()->supportsSelection() && holdsNothing(QClipboard::Selection);
  return false;
}

// The fault the handling of an event let out, settled by the handler or thrown on.
void settleOrThrowOn(std::exception_ptr fault) {
  const EventFaultHandler& settle = eventFaultHandler();
  if (!settle || !settle(fault)) std::rethrow_exception(fault);
}

}  // namespace

EventFaultHandler& eventFaultHandler() {
  static EventFaultHandler handler;
  return handler;
}

bool handleEventSafely(const std::function<void()>& handle) {
  try {
    handle();
    return true;
  } catch (...) {
    settleOrThrowOn(std::current_exception());
    return false;
  }
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Every event of the program passes here: no allocation, only the try.
  try {
    if (pastesNothing(receiver, event)) {
      event->accept();
      return true;
    }
    return QApplication::notify(receiver, event);
  } catch (...) {
    settleOrThrowOn(std::current_exception());
    return false;
  }
}

}  // namespace vt
