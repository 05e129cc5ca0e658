#pragma once
// XbpDispData: a single-line edit with three members for display data. Only `dispData` is set by
// the class itself: it is empty once the field is created.

#include <QLineEdit>
#include <functional>
#include <string>

#include "core/value.h"
#include "platform/gui/geometry.h"

namespace vt {

class XbpDispData : public QLineEdit {
 public:
  // Init: the edit is made, not yet shown.
  XbpDispData(QWidget* parent, Pos pos, Size size);

  // Empties `dispData` and shows the edit when `visible`.
  XbpDispData& Create(bool visible = true);

  std::string dispData;
  Value cDispBlock;                   // kept for the field's users; the class does not read it
  std::function<Value()> bDispBlock;  // the same
};

}  // namespace vt
