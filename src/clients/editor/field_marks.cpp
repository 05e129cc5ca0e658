/*
 * Shows a refusal purely through the widget's palette and background fill; no separate flag is
 * kept, so fieldMarked reads the state back from those colours.
 */
#include "clients/editor/field_marks.h"

#include <QPalette>
#include <QWidget>

#include "platform/gui/colors.h"
#include "ui/common/window_helpers.h"

namespace vt {

void unmarkField(QWidget* field) {
  if (!field) return;
  field->setPalette(QPalette());
  field->setAutoFillBackground(false);
  setForeground(field, clr::kBlue);
}

void markField(QWidget* field) {
  if (field) showRefused(field);
}

bool fieldMarked(const QWidget* field) {
  return field && field->autoFillBackground() && field->palette().color(QPalette::Base) == colorOf(clr::kPink);
}

}  // namespace vt
