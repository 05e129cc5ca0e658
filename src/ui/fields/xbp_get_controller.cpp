#include "ui/fields/xbp_get_controller.h"

#include <QApplication>
#include <QTimer>
#include <map>
#include <utility>

#include "platform/gui/events.h"
#include "platform/gui/widgets.h"
#include "ui/common/message_boxes.h"

namespace vt {

namespace {

namespace es = exit_state;

std::map<long, SlotCallback>& keyActions() {
  static std::map<long, SlotCallback> actions;
  return actions;
}

struct Validating {
  explicit Validating(int& depth) : d(depth) { ++d; }
  ~Validating() { --d; }
  int& d;
};

bool isWindowKind(const QWidget* w) { return isDerivedFrom(w, "XbpDialog") || isDerivedFrom(w, "XbpCrt"); }

template <class List>
int indexIn(const List& list, const QWidget* w) {
  if (!w) return 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == w) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

XbpGetController::XbpGetController(QWidget* window) : oWindow(window) {}

XbpGetController::~XbpGetController() {
  if (created_) destroy();
}

void XbpGetController::setKeyAction(long key, SlotCallback action) {
  if (action) keyActions()[key] = std::move(action);
  else keyActions().erase(key);
}

XbpGetController& XbpGetController::create(QWidget* window) {
  if (window) oWindow = window;
  if (!oWindow) return *this;
  aControls.clear();
  aGetList.clear();
  aCallback.clear();
  nCurrent = 1;
  aNewCB = {
      [this](long mp1, long mp2, QWidget* w) { close(mp1, mp2, w); return true; },
      [this](long mp1, long mp2, QWidget* w) { setInputFocus(mp1, mp2, w); return false; },
      [this](long mp1, long mp2, QWidget* w) { setDisplayFocus(mp1, mp2, w); return false; },
      [this](long mp1, long mp2, QWidget* w) { killDisplayFocus(mp1, mp2, w); return false; },
      [this](long mp1, long, QWidget* w) {
        bool consumed = false;
        runKey(mp1, w, consumed);
        return consumed;
      },
      [this](long mp1, long mp2, QWidget* w) { tabActivate(mp1, mp2, w); return false; },
  };
  created_ = true;
  collect(oWindow);
  return *this;
}

void XbpGetController::collect(QWidget* object) {
  if (!object) return;
  auto replacement = [this](CallbackSlot s) { return aNewCB[static_cast<size_t>(s) - 1]; };
  if (isWindowKind(object)) {
    for (CallbackSlot s : {CallbackSlot::Close, CallbackSlot::SetInputFocus, CallbackSlot::KillDisplayFocus,
                           CallbackSlot::SetDisplayFocus})
      saveCallBack(object, s, replacement(s));
  }
  if (auto* dialog = dynamic_cast<Dialog*>(object)) {
    QWidget* area = dialog->drawingArea();
    if (area != object) collect(area);
    else for (QWidget* child : childList(area)) collect(child);  // the dialog is its own drawing area
    return;
  }
  if (hasMember(object, "dataLink")) {
    addEditControl(object);
    if (hasMember(object, "tabStop")) addFocusControl(object);
  } else {
    if (isDerivedFrom(object, "XbpTabPage")) saveCallBack(object, CallbackSlot::TabActivate, replacement(CallbackSlot::TabActivate));
    else if (hasMember(object, "tabStop")) addFocusControl(object);
    for (QWidget* child : childList(object)) collect(child);
  }
  if (hasMember(object, "Controller")) {
    if (auto* field = dynamic_cast<ControlledField*>(object)) field->setController(this);
    if (aGetList.empty() || aGetList.back() != object) aGetList.emplace_back(object);
  }
}

XbpGetController& XbpGetController::addEditControl(QWidget* control) {
  if (!control || indexIn(aGetList, control)) return *this;
  aGetList.emplace_back(control);
  if (hasMember(control, "tabStop")) setTabStop(control, true);
  return *this;
}

XbpGetController& XbpGetController::addFocusControl(QWidget* control) {
  if (!control || !tabStop(control)) return *this;
  aControls.emplace_back(control);
  // A get-driven field hands its keys over itself.
  SlotCallback replacement = isDerivedFrom(control, "XbpGet") ? SlotCallback{}
                                                               : aNewCB[static_cast<size_t>(CallbackSlot::Keyboard) - 1];
  saveCallBack(control, CallbackSlot::Keyboard, std::move(replacement));
  return *this;
}

void XbpGetController::saveCallBack(QWidget* object, CallbackSlot slot, SlotCallback replacement) {
  CallbackRecord record{slot, object, callbackSlot(object, slot)};
  setCallbackSlot(object, slot, std::move(replacement));
  aCallback.push_back(std::move(record));
}

SlotCallback XbpGetController::getCallback(QWidget* object, CallbackSlot slot) const {
  for (const auto& r : aCallback)
    if (r.object == object && r.slot == slot) return r.callable;
  return {};
}

void XbpGetController::restCallBack() {
  for (const auto& r : aCallback)
    if (r.object) setCallbackSlot(r.object, r.slot, r.callable);
}

XbpGetController& XbpGetController::destroy() {
  for (const auto& w : aGetList)
    if (w && hasMember(w, "Controller"))
      if (auto* field = dynamic_cast<ControlledField*>(w.data())) field->setController(nullptr);
  restCallBack();
  aCallback.clear();
  aControls.clear();
  aGetList.clear();
  aNewCB = {};
  thisXbp = lastXbp = oWindow = nullptr;
  created_ = false;
  return *this;
}

void XbpGetController::callOwn(CallbackSlot slot) {
  QWidget* window = oWindow;
  if (SlotCallback own = getCallback(window, slot)) own(0, 0, window);
}

void XbpGetController::focusOn(QWidget* control) {
  if (!control) return;
  if (validating_ == 0) {
    giveFocus(control);
    return;
  }
  // Validation runs inside the focus change that asked for it: the focus moves once that change
  // is over, as the control it leaves expects.
  QTimer::singleShot(0, control, [c = QPointer<QWidget>(control)] { giveFocus(c); });
}

void XbpGetController::killDisplayFocus(long, long, QWidget*) {
  QWidget* focus = QApplication::focusWidget();
  const int p = indexIn(aControls, focus);
  if (p && p != nCurrent) {
    nCurrent = p;
    thisXbp = focus;
  }
  doPostValidate = false;
  lastXbp = thisXbp;
  thisXbp = nullptr;
  exitState_ = es::kGoBack;
  callOwn(CallbackSlot::KillDisplayFocus);
}

void XbpGetController::setDisplayFocus(long, long, QWidget*) {
  callOwn(CallbackSlot::SetDisplayFocus);
  setInputFocus();
}

void XbpGetController::setInputFocus(long, long, QWidget*) {
  doPostValidate = true;
  if (lastXbp) {
    thisXbp = lastXbp;
    focusOn(lastXbp);
    return;
  }
  if (!thisXbp && nCurrent >= 1 && nCurrent <= static_cast<int>(aControls.size()))
    thisXbp = aControls[static_cast<size_t>(nCurrent) - 1];
  callOwn(CallbackSlot::SetInputFocus);
  focusOn(thisXbp);
}

void XbpGetController::tabActivate(long mp1, long mp2, QWidget* page) {
  SlotCallback own = getCallback(page, CallbackSlot::TabActivate);
  if (exitState_ != es::kGoBack) {
    if (own) own(mp1, mp2, page);
    return;
  }
  // The focus must go back to a control: its page stays in front.
  QWidget* control = thisXbp ? thisXbp.data() : lastXbp.data();
  QWidget* o = parentOf(control);
  while (o && !isDerivedFrom(o, "XbpTabPage") && o != oWindow && !isDerivedFrom(o, "XbpIWindow") && !o->isWindow())
    o = parentOf(o);
  if (o) toFront(o);
}

QWidget* XbpGetController::activate() {
  if (nCurrent >= 1 && nCurrent <= static_cast<int>(aControls.size())) {
    thisXbp = aControls[static_cast<size_t>(nCurrent) - 1];
    focusOn(thisXbp);
  }
  return thisXbp;
}

std::vector<bool> XbpGetController::shownControls() const {
  std::vector<bool> shown;
  for (const auto& w : aControls) shown.push_back(w && isShown(w));
  return shown;
}

QWidget* XbpGetController::down() {
  std::optional<int> p = focusStep(shownControls(), nCurrent, +1);
  if (!p) return thisXbp;  // nothing shown: the focus stays where it is
  nCurrent = *p;
  return activate();
}

QWidget* XbpGetController::up() {
  std::optional<int> p = focusStep(shownControls(), nCurrent, -1);
  if (!p) return thisXbp;
  nCurrent = *p;
  return activate();
}

QWidget* XbpGetController::first() {
  if (aControls.empty()) return thisXbp;
  nCurrent = 1;
  if (!isShown(aControls.front())) {
    std::optional<int> p = focusStep(shownControls(), nCurrent, +1);
    if (!p) return thisXbp;
    nCurrent = *p;
  }
  return activate();
}

QWidget* XbpGetController::last() {
  if (aControls.empty()) return thisXbp;
  nCurrent = static_cast<int>(aControls.size());
  if (!isShown(aControls.back())) {
    std::optional<int> p = focusStep(shownControls(), nCurrent, -1);
    if (!p) return thisXbp;
    nCurrent = *p;
  }
  return activate();
}

bool XbpGetController::keyboard(long key, long, QWidget* control) {
  bool consumed = false;
  return runKey(key, control, consumed);
}

bool XbpGetController::runKey(long key, QWidget* control, bool& consumed) {
  SlotCallback action;
  if (auto it = keyActions().find(key); it != keyActions().end()) action = it->second;
  exitState_ = es::kNothing;
  setHome = true;
  consumed = false;
  bool ownCallback = false;
  if (!action) {
    QWidget* current = thisXbp;
    const ReadKeyRule rule = readKeyRule(key, current && !childList(current).empty(),
                                         current && isDerivedFrom(current, "XbpPushbutton"));
    exitState_ = rule.exitState;
    setHome = rule.setHome;
    switch (rule.action) {
      case ReadAction::None: return false;
      case ReadAction::PostClose:
        // A container stands for the window that holds it.
        if (oWindow) postAppEvent(ev::kClose, 0, oWindow->window());
        consumed = true;
        return true;
      case ReadAction::Down: action = [this](long, long, QWidget*) { down(); return true; }; break;
      case ReadAction::Up: action = [this](long, long, QWidget*) { up(); return true; }; break;
      case ReadAction::First: action = [this](long, long, QWidget*) { first(); return true; }; break;
      case ReadAction::Last: action = [this](long, long, QWidget*) { last(); return true; }; break;
      case ReadAction::PostActivate:
        action = [](long, long, QWidget* button) {
          postAppEvent(ev::kActivate, 0, button);
          return true;
        };
        break;
      case ReadAction::ControlCallback:
        action = getCallback(current, CallbackSlot::Keyboard);
        ownCallback = true;
        if (!action) return false;
        break;
    }
  }
  // A control that got the focus by the mouse is moved from correctly.
  const int p = indexIn(aControls, control);
  if (p && p != nCurrent) {
    nCurrent = p;
    lastXbp = thisXbp;
    thisXbp = control;
  }
  const bool answer = action(key, 0, thisXbp);
  consumed = ownCallback ? answer : true;
  return true;
}

bool XbpGetController::preValidate(QWidget* control) {
  Validating scope(validating_);
  if (!control) control = thisXbp;
  bool answer = true;
  bool refused = false;
  if (lastXbp != control && exitState_ != es::kGoBack)
    if (auto* v = dynamic_cast<ValidatedControl*>(control)) refused = !(answer = v->preValidate());
  if (!refused) {
    if (exitState_ == es::kGoBack && lastXbp) {
      focusOn(lastXbp);
      answer = false;
      clearEventLoop();
      exitState_ = es::kNothing;
    } else {
      thisXbp = lastXbp = control;
      nCurrent = indexIn(aControls, control);
    }
    return answer;
  }
  setHome = true;
  if (exitState_ == es::kUp) up();
  else if (exitState_ == es::kDown || !lastXbp) down();
  else focusOn(lastXbp);
  exitState_ = es::kRefused;
  return false;
}

bool XbpGetController::postValidate(QWidget* control) {
  Validating scope(validating_);
  if (!control) control = thisXbp;
  bool answer = true;
  const bool minimised = frameState(oWindow) == fs::kMinimized && lastAppEventNumber() != ev::kClose;
  const bool skip = !doPostValidate || !control || exitState_ == es::kRefused ||
                    exitState_ == es::kGoBack || minimised;
  if (!skip) {
    if (auto* v = dynamic_cast<ValidatedControl*>(control)) {
      const bool kept = doPostValidate;
      doPostValidate = false;  // what the control's own checks set off is not validated
      if (!v->postValidate()) {
        answer = false;
        lastXbp = control;
        exitState_ = es::kGoBack;
        if (control == thisXbp) focusOn(control);
        else {
          thisXbp = control;
          nCurrent = indexIn(aControls, control);
        }
      }
      doPostValidate = kept;
    }
  }
  if (exitState_ == es::kNothing) exitState_ = es::kLeft;
  return answer;
}

XbpGetController& XbpGetController::close(long, long, QWidget*) {
  const bool kept = doPostValidate;
  if (!thisXbp) thisXbp = lastXbp;
  doPostValidate = true;
  readExit_ = postValidate(thisXbp);
  doPostValidate = kept;
  if (readExit_) {
    if (readLoop_) readLoop_->wake();
    callOwn(CallbackSlot::Close);
    destroy();
    return *this;
  }
  QPointer<QWidget> window = oWindow;
  messageBox(window, "Illegal data. Please correct before closing the window.", systemShortName());
  if (window && frameState(window) == fs::kMinimized) setFrameState(window->window(), fs::kNormal);
  if (window) focusOn(window->window());
  focusOn(lastXbp);
  return *this;
}

XbpGetController& XbpGetController::clearEventLoop() {
  drainEvents();
  return *this;
}

XbpGetController& XbpGetController::read(int start, bool modal) {
  QPointer<QWidget> window = oWindow;
  if (!window) return *this;
  if (modal && !window->window()->isVisible()) vt::setModalState(window, 2);
  window->window()->show();
  window->show();
  setData();
  if (start < 1 || start > static_cast<int>(aGetList.size())) return *this;
  QPointer<QWidget> active = getActive(aGetList[static_cast<size_t>(start) - 1]);
  if (!modal) {
    activate();
    return *this;
  }
  vt::setModalState(window, 2);
  readExit_ = false;
  activate();
  EventLoop loop(window->window());
  EventLoop* outer = std::exchange(readLoop_, &loop);
  while (!readExit_ && window) EventLoop::handle(loop.next());
  readLoop_ = outer;
  if (window) vt::setModalState(window, 1);
  focusOn(active);
  return *this;
}

XbpGetController& XbpGetController::killRead() {
  if (oWindow) {
    close();
  } else {
    readExit_ = true;
    if (readLoop_) readLoop_->wake();
  }
  return *this;
}

QWidget* XbpGetController::getActive(QWidget* control) {
  QWidget* active = thisXbp ? thisXbp.data() : lastXbp ? lastXbp.data() : QApplication::focusWidget();
  if (control && indexIn(aGetList, control)) nCurrent = indexIn(aControls, control);
  return active;
}

std::vector<QWidget*> XbpGetController::getList() const {
  std::vector<QWidget*> out;
  for (const auto& w : aGetList) out.push_back(w);
  return out;
}

std::vector<QWidget*> XbpGetController::controls() const {
  std::vector<QWidget*> out;
  for (const auto& w : aControls) out.push_back(w);
  return out;
}

XbpGetController& XbpGetController::setData() {
  for (const auto& w : aGetList)
    if (w && dataLinkSet(w)) vt::setData(w);
  return *this;
}

XbpGetController& XbpGetController::getData() {
  for (const auto& w : aGetList)
    if (w) vt::getData(w);
  return *this;
}

}  // namespace vt
