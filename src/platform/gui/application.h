#pragma once
// The program's application object, and the one place where a fault that the handling of an event
// lets out is settled.
//
// Qt hands out every event through QApplication::notify, in the program's own loops as in Qt's
// (the main loop, a dialog's exec, a menu's, a message box's). An exception that gets past an
// event's handler into Qt ends the process there ("Qt has caught an exception thrown from an event
// handler"): whatever the handler meant to tell the user is never told. Application::notify hands
// such an exception to the installed `eventFaultHandler`, and when the handler settles it the event
// counts as not handled and the program goes on: the window it was meant for stays as it was, its
// own loop waiting for the next event. The program's own loops that take an event themselves before
// its target (Dialog::exec) run each event's handling through `handleEventSafely`, the same guard.
//
// Without a handler, or for a fault the handler does not settle, nothing changes: the exception
// goes on its way as Qt lets it.
//
// It also takes a paste into a text editor while the clipboard holds nothing before the editor
// sees it: this Qt's editors end the process on such a paste.

#include <QApplication>
#include <exception>
#include <functional>

namespace vt {

// Settles an exception the handling of one event let out (true), or leaves it to go on (false).
// Called on the thread that handled the event. Set once at start.
using EventFaultHandler = std::function<bool(std::exception_ptr fault)>;
EventFaultHandler& eventFaultHandler();

// Runs the handling of one event; true unless it let out a fault, which is then settled by the
// handler or, when the handler does not settle it, thrown on.
bool handleEventSafely(const std::function<void()>& handle);

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vt
