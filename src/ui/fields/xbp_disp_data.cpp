#include "ui/fields/xbp_disp_data.h"

#include "platform/gui/widgets.h"

namespace vt {

XbpDispData::XbpDispData(QWidget* parent, Pos pos, Size size) : QLineEdit(parent) {
  setClassName(this, "XbpDispData");
  setPosAndSize(this, pos, size);
  hide();
}

XbpDispData& XbpDispData::Create(bool visible) {
  dispData.clear();
  setVisible(visible);
  return *this;
}

}  // namespace vt
