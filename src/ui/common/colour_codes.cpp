#include "ui/common/colour_codes.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <cmath>
#include <map>

#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "text/format.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace {

constexpr Size kDialogSize{680, 185};
constexpr int kPaletteBitmap = 6000;

struct Kept {
  std::optional<std::array<int, 3>> rgb;  // red, green, blue
  std::optional<Pos> pos;
};
Kept& kept() {
  static Kept k;
  return k;
}

std::map<long, QImage>& deviceContexts() {
  static std::map<long, QImage> contexts;
  return contexts;
}

}  // namespace

long RGB(int nRed, int nGreen, int nBlue) {
  return static_cast<long>(std::trunc(nRed + 256.0 * nGreen + 65536.0 * nBlue + 16777216.0));
}

std::array<int, 3> GETRGBVALS(std::optional<double> nColor) {
  const long n = nColor ? static_cast<long>(std::trunc(std::fabs(*nColor))) % 16777216L : 0;
  if (n == 0) return {0, 0, 0};
  return {static_cast<int>(n % 256), static_cast<int>((n % 65536) / 256),
          static_cast<int>(n / 65536)};
}

int SENDCOLORTOCLIPBOARD(long nColor) {
  CLICK();
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(toQt(AllTrim(Str(static_cast<double>(nColor), 12))));
  return -1;
}

void MOUSEWATCH(QWidget* oXbp, int x, int y, bool& lHotSpot) {
  const Size size = currentSize(oXbp);
  const bool inside = x > 0 && x < size.w && y >= 0 && y <= size.h;
  if (inside && !lHotSpot) {
    lHotSpot = true;
    oXbp->grabMouse();
  } else if (!inside && lHotSpot) {
    lHotSpot = false;
    oXbp->releaseMouse();
  }
}

long GETWINDOWDC(QWidget* hWnd) {
  auto* label = qobject_cast<QLabel*>(hWnd);
  if (!label || label->pixmap().isNull()) return 0;
  static long next = 0;
  deviceContexts()[++next] = label->pixmap().toImage();
  return next;
}

int RELEASEDC(QWidget*, long hDC) { return deviceContexts().erase(hDC) ? 1 : 0; }

long GETPIXEL(long hDC, int nX, int nY) {
  auto it = deviceContexts().find(hDC);
  if (it == deviceContexts().end() || !it->second.valid(nX, nY)) return -1;
  const QColor c = it->second.pixelColor(nX, nY);
  return c.red() + 256L * c.green() + 65536L * c.blue();
}

void CUSTOMCOLORS(QWidget* oParent) {
  Kept& k = kept();
  if (!k.rgb) {
    k.rgb = std::array<int, 3>{200, 60, 25};
    k.pos = CENTERPOS(kDialogSize, desktopSize());
  }
  std::array<int, 3>& rgb = *k.rgb;
  long nRGBColor = RGB(rgb[0], rgb[1], rgb[2]);

  Dialog dialog(oParent, *k.pos, kDialogSize, "  Custom Color Code Generator");
  dialog.setObjectName("CustomColors");
  dialog.setWindowIcon(QIcon(picture(1000)));
  dialog.onClose = [&] {
    CLICK();
    dialog.status = -1;
  };
  QWidget* area = dialog.drawingArea();

  QWidget* left = makeStatic(area, {7, 7}, {150, 150}, st::kGroupBox);
  QWidget* sample = makeStatic(left, {3, 4}, {142, 136}, st::kText, {}, st::kCenter | st::kVCenter);
  sample->setObjectName("oFrame2");
  setFontName(sample, "18.ArialBold");
  setForeground(sample, clr::kBackground);
  sample->setAutoFillBackground(true);

  QSpinBox* spins[3];
  QScrollBar* bars[3];
  bool syncing = false;
  auto showColour = [&] {
    nRGBColor = RGB(rgb[0], rgb[1], rgb[2]);
    setBackground(sample, nRGBColor);
    setStaticText(sample, std::to_string(nRGBColor));
  };
  auto setComponent = [&](int i, int value) {
    rgb[static_cast<size_t>(i)] = value;
    if (syncing) return;
    syncing = true;
    spins[i]->setValue(value);
    bars[i]->setValue(value);
    syncing = false;
    showColour();
  };
  struct Row {
    const char* label;
    long labelColour;
    int y;
    long barColour;
    const char* spinName;
    const char* barName;
  } rows[3] = {{"Red:", clr::kDarkRed, 115, clr::kPink, "oRed", "oRedBar"},
               {"Green:", clr::kDarkGreen, 85, clr::kCyan, "oGreen", "oGreenBar"},
               {"Blue:", clr::kDarkBlue, 55, clr::kRed, "oBlue", "oBlueBar"}};
  for (int i = 0; i < 3; ++i) {
    const Row& row = rows[i];
    QWidget* label =
        makeStatic(area, {155, row.y}, {60, 22}, st::kText, row.label, st::kRight | st::kVCenter);
    setFontName(label, "11.ArialBold");
    setForeground(label, row.labelColour);
    auto* spin = new QSpinBox(area);
    spin->setObjectName(row.spinName);
    spin->setRange(0, 255);
    spin->setAccelerated(true);
    spin->setValue(rgb[static_cast<size_t>(i)]);
    setFontName(spin, "11.ArialBold");
    setPosAndSize(spin, {225, row.y}, {60, 22});
    spins[i] = spin;
    auto* bar = new QScrollBar(Qt::Horizontal, area);
    bar->setObjectName(row.barName);
    bar->setRange(0, 255);
    bar->setValue(rgb[static_cast<size_t>(i)]);
    setBackground(bar, row.barColour);
    setPosAndSize(bar, {300, row.y}, {200, 22});
    bars[i] = bar;
  }
  for (int i = 0; i < 3; ++i) {
    QObject::connect(spins[i], &QSpinBox::valueChanged, &dialog, [&, i](int v) { setComponent(i, v); });
    QObject::connect(bars[i], &QScrollBar::valueChanged, &dialog, [&, i](int v) { setComponent(i, v); });
  }

  QWidget* right = makeStatic(area, {kDialogSize.w - 165, 7}, {150, 150}, st::kGroupBox);
  QLabel* palette = makePictureStatic(right, {5, 2}, {140, 135}, st::kBitmap, kPaletteBitmap);
  palette->setObjectName("oPalette");
  palette->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const long hDCx = GETWINDOWDC(palette);
  bool lHotSpot = false;

  QPushButton* button = makePushButton(area, {185, 15}, {302, 24},
                                       "Copy Color Code to the Clipboard and Exit", [&] {
                                         dialog.status = SENDCOLORTOCLIPBOARD(nRGBColor);
                                         DING();
                                       });
  button->setObjectName("oButton");
  setFontName(button, "10.ArialBold");
  showColour();
  DING();

  ModalWindow modal(&dialog);
  spins[0]->setFocus();
  EventLoop loop(&dialog);
  while (dialog.status == 0) {
    AppEvent e = loop.next();
    if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) break;
    if (e.target == palette && e.number == ev::kLbDown) {
      MOUSEWATCH(palette, e.pos.x, e.pos.y, lHotSpot);
      if (lHotSpot) {
        const long pixel = GETPIXEL(hDCx, e.pos.x, currentSize(palette).h - e.pos.y);
        if (pixel >= 0) {
          const std::array<int, 3> picked = GETRGBVALS(static_cast<double>(pixel));
          for (int i = 0; i < 3; ++i) setComponent(i, picked[static_cast<size_t>(i)]);
        }
      }
      continue;
    }
    if (e.target == palette && e.number == ev::kLbUp) {
      palette->releaseMouse();
      lHotSpot = false;
      button->setFocus();
      continue;
    }
    EventLoop::handle(e);
  }
  k.pos = currentPos(&dialog);
  modal.end();
  RELEASEDC(palette, hDCx);
}

}  // namespace vt
