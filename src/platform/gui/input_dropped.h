#pragma once
// A spell during which what the user does with the mouse and the keyboard in the program's windows
// is dropped, not held back. Work that keeps the windows drawing while it waits on something slow
// (a mail server) lets only the program's own events run; the user's clicks and keys would wait
// in the queue and, once the work is over, land on whatever stands under them then (another day,
// an editor opened on another client).
//
// Only the windows that show when the spell begins are quiet: a window that opens during it (a
// question, the list of those a run did not reach) takes its input as usual, and a control let
// through takes its clicks.

#include <memory>

class QWidget;

namespace vt {

class InputDropped {
 public:
  InputDropped();
  ~InputDropped();
  InputDropped(const InputDropped&) = delete;
  InputDropped& operator=(const InputDropped&) = delete;

  // Ends the spell now: what the user did meanwhile, also what is still on its way from the
  // display, is dropped first. Later calls do nothing.
  void end();

  // A control of a quiet window that still takes the user's clicks (a run's Cancel, which the run
  // reads between its steps); keys stay dropped, stray ones included. A control destroyed
  // meanwhile is let go.
  void letThrough(QWidget* control);

  class Filter;

 private:
  std::unique_ptr<Filter> filter_;
};

// Lets the windows draw and the program's own events run, for at most `ms` milliseconds (0: what
// is there now). While an InputDropped lives the user's input is taken in and dropped; otherwise
// it is held back for later.
void keepWindowsDrawing(int ms = 0);

}  // namespace vt
