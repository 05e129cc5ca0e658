#pragma once
// How an entry field of the client editor shows a refused value: the window colour on pink, and
// back to its normal colours once the value is accepted.

class QWidget;

namespace vt {

// Gives an entry field its normal colours (blue on the field's own background).
void unmarkField(QWidget* field);
// Gives an entry field the colours of a refused value (the window colour on pink).
void markField(QWidget* field);
// Whether a field shows the colours of a refused value.
bool fieldMarked(const QWidget* field);

}  // namespace vt
