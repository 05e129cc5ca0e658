#include "platform/gui/events.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>

#include "platform/gui/controls_p.h"
#include "platform/gui/keys.h"

namespace vt {

namespace {

std::atomic<int> gLastEvent{0};

// An event posted with postAppEvent, carried to its target through Qt's queue.
class PostedAppEvent : public QEvent {
 public:
  explicit PostedAppEvent(AppEvent e) : QEvent(type()), appEvent(std::move(e)) {}
  static QEvent::Type type() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
  }
  AppEvent appEvent;
};

Pos yUp(QWidget* target, QPointF qtPos) {
  return {int(qtPos.x()), target->height() - int(qtPos.y())};
}

QPointF qtPoint(QWidget* target, Pos pos) {
  return QPointF(pos.x, target->height() - pos.y);
}

// The AppEvent of a Qt input event, or number kNone for events loops do not see.
AppEvent translate(QWidget* target, QEvent* event) {
  AppEvent e;
  e.target = target;
  switch (event->type()) {
    case QEvent::KeyPress: {
      int code = keyCodeOf(*static_cast<QKeyEvent*>(event));
      if (code == 0) return e;
      e.number = ev::kKeyboard;
      e.mp1 = code;
      e.typedToFocus = target == QApplication::focusWidget();
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      bool press = event->type() != QEvent::MouseButtonRelease;
      if (me->button() == Qt::LeftButton) e.number = press ? ev::kLbDown : ev::kLbUp;
      else if (me->button() == Qt::RightButton) e.number = press ? ev::kRbDown : ev::kRbUp;
      else return e;
      e.pos = yUp(target, me->position());
      break;
    }
    case QEvent::MouseMove:
      e.number = ev::kMotion;
      e.pos = yUp(target, static_cast<QMouseEvent*>(event)->position());
      break;
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(event);
      e.number = ev::kWheel;
      e.wheel = we->angleDelta().y();
      e.pos = yUp(target, we->position());
      break;
    }
    case QEvent::Close:
      if (!target->isWindow()) return e;
      e.number = ev::kClose;
      break;
    default:
      return e;
  }
  e.original.reset(event->clone());
  return e;
}

}  // namespace

// The one application event filter: records the last key and event, and hands the input events of
// the innermost waiting loop to that loop.
class EventRouter : public QObject {
 public:
  static EventRouter& instance() {
    static EventRouter* router = [] {
      auto* r = new EventRouter;
      r->setParent(qApp);
      qApp->installEventFilter(r);
      return r;
    }();
    return *router;
  }

  std::vector<EventLoop*> waiting;
  std::vector<EventLoop*> live;  // every loop that exists, innermost last
  const QEvent* delivering = nullptr;  // an event handed on by EventLoop::handle
  QObject* bypass = nullptr;           // the target EventLoop::handle is delivering to

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (event == delivering || (watched == bypass && event->type() != PostedAppEvent::type()))
      return dispatchCallbackSlots(target, event);
    // A key the waiting loop claims is not a shortcut: accepting the override sends it on as a
    // key press, which the loop then takes.
    if (event->type() == QEvent::ShortcutOverride) {
      EventLoop* loop = waitingFor(target);
      if (loop && loop->claims(keyCodeOf(*static_cast<QKeyEvent*>(event)))) {
        event->accept();
        return true;
      }
      return dispatchCallbackSlots(target, event);
    }
    if (event->type() == PostedAppEvent::type()) {
      AppEvent e = static_cast<PostedAppEvent*>(event)->appEvent;
      EventLoop* loop = waitingFor(target);
      if (loop) loop->push(std::move(e));
      else EventLoop::handle(e);
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      if (int code = keyCodeOf(*static_cast<QKeyEvent*>(event))) recordLastKey(code);
    }
    EventLoop* loop = waitingFor(target);
    if (!loop) return dispatchCallbackSlots(target, event);
    AppEvent e = translate(target, event);
    if (e.number == ev::kNone) return dispatchCallbackSlots(target, event);
    if (event->type() == QEvent::Close) event->ignore();  // the loop decides whether it closes
    loop->push(std::move(e));
    return true;
  }

 private:
  EventLoop* waitingFor(QWidget* target) const {
    if (waiting.empty()) return nullptr;
    EventLoop* loop = waiting.back();
    return loop->wants(target) ? loop : nullptr;
  }
};

EventLoop::EventLoop(QWidget* scope) : scope_(scope) { EventRouter::instance().live.push_back(this); }

EventLoop::~EventLoop() {
  auto& router = EventRouter::instance();
  for (auto* list : {&router.waiting, &router.live})
    list->erase(std::remove(list->begin(), list->end(), this), list->end());
}

EventLoop* EventLoop::innermost() {
  auto& live = EventRouter::instance().live;
  return live.empty() ? nullptr : live.back();
}

bool EventLoop::wants(QWidget* target) const {
  if (!scope_) return true;
  return target == scope_ || scope_->isAncestorOf(target);
}

bool EventLoop::claims(long code) const {
  return code != 0 && std::find(claimed_.begin(), claimed_.end(), code) != claimed_.end();
}

void EventLoop::push(AppEvent event) {
  queue_.push_back(std::move(event));
  if (waiting_) waiting_->quit();
}

void EventLoop::wake() {
  woken_ = true;
  if (waiting_) waiting_->quit();
}

AppEvent EventLoop::next(int timeoutHundredths) {
  if (queue_.empty()) {
    QEventLoop loop;
    QTimer timer;
    if (timeoutHundredths > 0) {
      timer.setSingleShot(true);
      timer.setTimerType(Qt::PreciseTimer);  // a coarse timer may end the wait 5% early
      QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
      timer.start(timeoutHundredths * 10);
    }
    auto& router = EventRouter::instance();
    router.waiting.push_back(this);
    waiting_ = &loop;
    woken_ = false;
    // Events posted before the wait began may already sit in Qt's queue.
    QCoreApplication::sendPostedEvents();
    // Once the application has been told to quit, every nested wait returns at once: the loop's
    // window is then asked to close, so that a box waiting for an answer ends instead of spinning.
    bool leaving = false;
    if (queue_.empty() && !woken_) leaving = loop.exec() < 0;
    waiting_ = nullptr;
    beginBatch();
    router.waiting.erase(std::remove(router.waiting.begin(), router.waiting.end(), this),
                         router.waiting.end());
    if (leaving && queue_.empty()) {
      AppEvent close;
      close.number = ev::kClose;
      close.target = scope_ ? scope_->window() : nullptr;
      gLastEvent.store(close.number, std::memory_order_relaxed);
      return close;
    }
  }
  return take();
}

AppEvent EventLoop::take() {
  if (queue_.empty()) return AppEvent{};
  AppEvent e = std::move(queue_.front());
  queue_.erase(queue_.begin());
  // Keys typed ahead follow the focus: when handling the events before them moved the focus (a
  // Tab, an Enter that moves on), the keys gathered behind those events in one go go to the field
  // the focus moved to, not to the one it left, as they would have had they come one by one. A
  // click gathered in the same go moved the focus already when it was gathered: the keys before
  // it keep their field. A key sent to a control of its own keeps it.
  QWidget* focus = QApplication::focusWidget();
  if (focusAtTake_ && focus && focus != focusAtTake_) {
    for (auto& move : focusMoves_)
      if (move.second == focusAtTake_) move.second = focus;
    focusMoves_.emplace_back(focusAtTake_, focus);
  }
  if (e.typedToFocus)
    for (const auto& [from, to] : focusMoves_)
      if (from == e.target && to && wants(to)) {
        e.target = to;
        break;
      }
  focusAtTake_ = focus;
  gLastEvent.store(e.number, std::memory_order_relaxed);
  return e;
}

void EventLoop::beginBatch() {
  focusAtTake_ = QApplication::focusWidget();
  focusMoves_.clear();
}

AppEvent EventLoop::poll() {
  if (queue_.empty()) {
    auto& router = EventRouter::instance();
    router.waiting.push_back(this);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    router.waiting.erase(std::remove(router.waiting.begin(), router.waiting.end(), this), router.waiting.end());
    beginBatch();
  }
  return take();
}

void EventLoop::stateChanged() {
  auto& router = EventRouter::instance();
  if (router.waiting.empty()) return;
  AppEvent e;
  e.number = ev::kStateChanged;
  router.waiting.back()->push(std::move(e));
}

void EventLoop::handle(const AppEvent& event) {
  QWidget* target = event.target;
  if (!target) return;
  auto& router = EventRouter::instance();
  // While the target handles the event, nothing it receives goes back to a loop.
  struct Bypass {
    EventRouter& r;
    QObject* before = r.bypass;
    const QEvent* beforeEvent = r.delivering;
    ~Bypass() {
      r.bypass = before;
      r.delivering = beforeEvent;
    }
  } bypass{router};
  router.bypass = target;
  auto deliver = [&](QEvent* e) {
    router.delivering = e;
    QCoreApplication::sendEvent(target, e);
  };
  if (event.number == ev::kClose) {
    target->close();
    return;
  }
  // Enter on a push button that has the focus presses it, wherever the button stands: Qt would
  // press only the buttons of its own dialogs so.
  if (event.number == ev::kKeyboard && event.mp1 == key::kEnter) {
    if (auto* button = qobject_cast<QPushButton*>(target); button && button->isEnabled()) {
      button->click();
      return;
    }
  }
  if (event.original) {
    std::unique_ptr<QEvent> copy(event.original->clone());
    deliver(copy.get());
    return;
  }
  switch (event.number) {
    case ev::kKeyboard: {
      std::unique_ptr<QKeyEvent> key(makeKeyEvent(int(event.mp1)));
      deliver(key.get());
      break;
    }
    case ev::kLbDown:
    case ev::kLbUp: {
      QPointF at = qtPoint(target, event.pos);
      bool down = event.number == ev::kLbDown;
      QMouseEvent me(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at,
                     target->mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                     Qt::NoModifier);
      deliver(&me);
      break;
    }
    case ev::kActivate:
      if (auto* button = qobject_cast<QAbstractButton*>(target)) button->click();
      break;
    default:
      break;
  }
}

void postAppEvent(int number, long mp1, QWidget* target, Pos pos, int wheel) {
  if (!target) return;
  // The router belongs to the GUI thread; start-up makes it there (watchInputEvents), so a post
  // from another thread finds it in place.
  if (QThread::currentThread() == qApp->thread()) EventRouter::instance();
  AppEvent e;
  e.number = number;
  e.mp1 = mp1;
  e.pos = pos;
  e.wheel = wheel;
  e.target = target;
  QCoreApplication::postEvent(target, new PostedAppEvent(std::move(e)));
}

void watchInputEvents() { EventRouter::instance(); }

void drainEvents() {
  // A drain started while one runs (a focus change inside it asks again) is part of that one.
  static bool draining = false;
  if (draining) return;
  draining = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (EventLoop* loop = EventLoop::innermost())
    while (loop->pending()) EventLoop::handle(loop->next());
  draining = false;
}

int lastAppEventNumber() { return gLastEvent.load(std::memory_order_relaxed); }

}  // namespace vt
