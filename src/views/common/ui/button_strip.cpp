#include "views/common/ui/button_strip.h"

#include <QVariant>
#include <algorithm>

#include "platform/gui/widgets.h"

namespace vt {

namespace {

// The strip's count of left-side buttons, kept on the strip itself.
constexpr const char* kLeftCount = "vtLeftButtons";

int nextLeftPlace(QWidget* strip) {
  const int k = strip->property(kLeftCount).toInt() + 1;
  strip->setProperty(kLeftCount, k);
  return k;
}

}  // namespace

QWidget* MAINBUTTONBAR(QWidget* window) {
  const int w = window->width();
  const int h = window->height();
  QWidget* strip = makeStatic(window, {6, h - 42}, {w - 12, 40}, st::kRecessedBox);
  setFrameLook(strip, 13);
  strip->setObjectName("MainButtonBar");
  return strip;
}

ClickStatic* MAKEMAINBUTTON(QWidget* strip, int side, int id, int icon, const std::string& helpText,
                            std::optional<Size> iconSize, ButtonPress press) {
  const int bw = strip->width();
  const int bh = strip->height();
  const Size frameSize{bh - 3, bh - 4};
  const int w = frameSize.w;
  int x = 0;
  if (side == 1) {
    const int k = nextLeftPlace(strip);
    x = k * (w + 2) - w + 1;
  }
  else {
    x = bw - w - 3;
  }
  x = std::min(x, bw - w - 3);
  const Size size = iconSize.value_or(Size{bh - 10, bh - 10});
  QWidget* frame = makeStatic(strip, {x, 2}, frameSize, st::kRaisedBox);
  setFrameLook(frame, 12);
  frame->setObjectName(QStringLiteral("buttonFrame%1").arg(id));
  auto* button = new ClickStatic(frame, {3, 3}, size, st::kIcon, {}, 0, icon);
  button->setObjectName(QStringLiteral("button%1").arg(id));
  button->cargo = id;
  button->setHelpText(helpText);
  button->lbDown = [button, press = std::move(press)](Pos) {
    if (press) press(button);
  };
  button->lbUp = [button](Pos) { RAISEBUTTON(button); };
  return button;
}

void RAISEBUTTON(QWidget* control, int frameStyle) {
  if (control && control->parentWidget()) setFrameLook(control->parentWidget(), frameStyle);
}

void LOWERBUTTON(QWidget* control) {
  if (control && control->parentWidget()) setFrameLook(control->parentWidget(), 15);
}

int titleFieldStart(ClickStatic* lastLeft, ClickStatic* printButton) {
  return currentPos(lastLeft->parentWidget()).x + printButton->width() + 8;
}

}  // namespace vt
