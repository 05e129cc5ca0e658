#include "platform/gui/hover_highlight.h"

#include <QEvent>
#include <QVariant>

#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"

namespace vt {

void setTextColour(QWidget* label, int colour) {
  label->setProperty("vtColour", colour);
  setForeground(label, colour);
}

int textColour(const QWidget* label) { return label->property("vtColour").toInt(); }

void setHoverSense(QWidget* control, HoverSense sense) {
  control->setProperty("vtSense", sense.highlight);
  control->setProperty("vtSenseType", sense.type);
  control->setProperty("vtSenseColour", sense.colour);
}

void HoverHighlight::watch(QWidget* w) {
  w->installEventFilter(this);
  w->setAttribute(Qt::WA_Hover);
}

void HoverHighlight::sense(QWidget* c, int frameType, int highlightColour, bool keep) {
  if (c == control) {
    if (keep) colour = textColour(c);
    return;
  }
  end();
  control = c;
  type = c->parentWidget() ? frameLook(c->parentWidget()) : 1;
  colour = textColour(c);
  setTextColour(c, highlightColour);
  if (frameType && c->parentWidget()) setFrameLook(c->parentWidget(), frameType);
}

void HoverHighlight::end() {
  if (QWidget* c = control) {
    if (c->parentWidget()) setFrameLook(c->parentWidget(), type);
    setTextColour(c, colour);
  }
  forget();
}

void HoverHighlight::forget() {
  control = nullptr;
  type = 1;
  colour = -3;
}

bool HoverHighlight::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w) return false;
  if (event->type() == QEvent::Enter) {
    if (w->property("vtSense").toBool())
      sense(w, w->property("vtSenseType").toInt(), w->property("vtSenseColour").toInt());
    else
      end();
  } else if (event->type() == QEvent::Leave && w == control) {
    end();
  }
  return false;
}

}  // namespace vt
