#pragma once
// The program's event loops. A dialog or view waits for the next input event (optionally with a
// time-out in hundredths of a second), looks at it first, and then either consumes it or lets the
// target handle it as it would have without the loop. In Qt terms: a nested QEventLoop and one
// application event filter that turns the input events of the waiting loop's window into
// `AppEvent`s (event number, key code or position, target). Events posted to an object with
// `postAppEvent` reach the waiting loop the same way, or their target directly when no loop waits.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/gui/geometry.h"

class QEvent;
class QEventLoop;

namespace vt {

namespace ev {
inline constexpr int kNone = 0;  // the wait timed out
inline constexpr int kKeyboard = 1048580;
inline constexpr int kLbDown = 1048583;
inline constexpr int kRbDown = 1048584;
inline constexpr int kLbUp = 1048586;
inline constexpr int kRbUp = 1048587;
inline constexpr int kMotion = 1048598;
inline constexpr int kWheel = 1048599;
inline constexpr int kActivate = 1048609;
inline constexpr int kClose = 1048632;
// No input: something the waiting loop did not take itself (a button's keyboard mnemonic, which Qt
// clicks a moment later) changed the dialog's state; the loop looks at its state again.
inline constexpr int kStateChanged = 2097152;
}  // namespace ev

struct AppEvent {
  int number = ev::kNone;
  long mp1 = 0;   // keyboard: the key code
  Pos pos;        // mouse events: the pointer inside the target, from its lower-left corner
  int wheel = 0;  // mouse wheel: the distance, positive when turned away from the user
  QPointer<QWidget> target;
  std::shared_ptr<QEvent> original;  // the Qt event, kept for the default handling
  bool typedToFocus = false;         // a key that came to the control with the keyboard focus
};

// The Esc key (code 27), as a key event or as the event number a scripted loop hands in: the
// schedule views leave their loop on it, and the main procedure enters the view again with a reload.
inline bool isEscape(const AppEvent& e) { return e.number == 27 || (e.number == ev::kKeyboard && e.mp1 == 27); }

// Gathers the input events of one loop. While `next` waits, the input events of `scope` (a window
// and its controls; every window when nullptr) come to the loop instead of their targets.
class EventLoop {
 public:
  explicit EventLoop(QWidget* scope = nullptr);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // The next event; one with number `ev::kNone` when `timeoutHundredths` (> 0) passed first, and
  // a close request for the scope's window while the application is quitting.
  AppEvent next(int timeoutHundredths = 0);
  // The next event without waiting for one: what Qt has ready is handled (input of the scope
  // joining the queue) and the first queued event returned; number `ev::kNone` when there is none.
  AppEvent poll();
  // Ends a wait in `next` now, as a time-out would (for a loop whose end was decided outside
  // any event it handles).
  void wake();
  // Whether an event is already waiting to be taken.
  bool pending() const { return !queue_.empty(); }
  // Keys (program key codes) this loop takes before the window's keyboard shortcuts: while it
  // waits, such a key comes to it as an event, where otherwise a menu title with that Alt+letter
  // would open. Other keys keep their shortcuts.
  void claimKeys(std::vector<long> codes) { claimed_ = std::move(codes); }
  bool claims(long code) const;
  // The default handling: the target gets the event as if no loop had looked at it.
  static void handle(const AppEvent& event);
  // Tells the innermost waiting loop, if one waits, that state changed behind its back: its wait
  // returns an `ev::kStateChanged` event (no target, so handling it does nothing).
  static void stateChanged();
  // The loop made last of those that still exist (nullptr when none does).
  static EventLoop* innermost();

 private:
  friend class EventRouter;
  bool wants(QWidget* target) const;
  void push(AppEvent event);
  // The first queued event (number `ev::kNone` when there is none), noted as the last event.
  AppEvent take();
  // A new batch of gathered events begins: the focus as it stands when they start to be taken.
  void beginBatch();

  QPointer<QWidget> scope_;
  std::vector<long> claimed_;
  std::vector<AppEvent> queue_;
  QEventLoop* waiting_ = nullptr;
  bool woken_ = false;
  // The focus when the last event was taken, and the moves of the focus that handling the
  // events of this batch made (from, to): keys gathered before a move follow it.
  QPointer<QWidget> focusAtTake_;
  std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> focusMoves_;
};

// Posts an event to `target`: it joins the queue of the loop that waits for the target's events,
// or is handled by the target at once when none does. Keyboard events carry a key code in mp1;
// mouse-button events a position inside the target. Any thread may post once watchInputEvents has
// run on the GUI thread.
void postAppEvent(int number, long mp1, QWidget* target, Pos pos = {}, int wheel = 0);

// Starts watching the application's input events (the last key, the waiting loops); idempotent.
// Every loop and post does it; start-up does it once so that the last key is known from the start.
void watchInputEvents();

// Handles every event already waiting, without waiting for more: Qt's queue, then what the
// innermost loop has gathered and not yet taken. A drain asked for while one runs does nothing.
void drainEvents();

// The number of the last event a loop took or the application received; readable from any thread.
int lastAppEventNumber();

}  // namespace vt
