#pragma once
// Between the event filter and the callback slots.

class QEvent;
class QWidget;

namespace vt {

// Calls the callback slot an event stands for; true when the event is dealt with and must not
// reach its target.
bool dispatchCallbackSlots(QWidget* target, QEvent* event);

}  // namespace vt
