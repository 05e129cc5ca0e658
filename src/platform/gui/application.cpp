#include "platform/gui/application.h"

namespace vt {

namespace {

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
    return QApplication::notify(receiver, event);
  } catch (...) {
    settleOrThrowOn(std::current_exception());
    return false;
  }
}

}  // namespace vt
