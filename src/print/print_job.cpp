#include "print/print_job.h"

#include <QFrame>
#include <QLabel>
#include <QObject>
#include <QPrinter>
#include <QTimer>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/services.h"
#include "platform/gui/geometry.h"
#include "platform/gui/resources.h"
#include "platform/print/printers.h"
#include "platform/print/qt_print_surface.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace {

const std::vector<int> kPrintingIcons = {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009};
constexpr int kFrameMilliseconds = 150;

// The indicator's animation when no other is installed: steps through the icons on the GUI
// thread's timer (it moves whenever the print run lets events through).
class TimerAnimation : public PrintingAnimation {
 public:
  TimerAnimation(QLabel* icon, std::vector<int> icons) : icon_(icon), icons_(std::move(icons)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
    step();
    timer_.start(kFrameMilliseconds);
  }
  void stop() override { timer_.stop(); }

 private:
  void step() {
    if (icons_.empty()) return;
    if (next_ == 0) PLAYSOUND("Printing.Wav");
    if (icon_) icon_->setPixmap(picture(icons_[next_]));
    next_ = (next_ + 1) % icons_.size();
  }

  QPointer<QLabel> icon_;
  std::vector<int> icons_;
  size_t next_ = 0;
  QTimer timer_;
};

struct IndicatorState {
  QPointer<QFrame> frame;
  QPointer<QLabel> icon;
  std::unique_ptr<PrintingAnimation> animation;
};

IndicatorState& indicator() {
  static IndicatorState state;
  return state;
}

struct CellDefaults {
  std::optional<PrintFont> font;
  std::optional<PrintFont> reference;
  PresentationSpace ps;
};

CellDefaults& cellDefaults() {
  static CellDefaults defaults;
  return defaults;
}

PrintSeams defaultSeams() {
  PrintSeams s;
  s.defaultPrinter = [] { return makeDefaultPrinter(); };
  s.chooser = [] { return choosePrinterInDialog(); };
  s.printButton = [](int) -> QWidget* { return nullptr; };
  s.checkDataPath = [] {};
  s.startAnimation = [](QLabel* icon, const std::vector<int>& icons) -> std::unique_ptr<PrintingAnimation> {
    return std::make_unique<TimerAnimation>(icon, icons);
  };
  return s;
}

void checkDataPath() {
  if (printSeams().checkDataPath) printSeams().checkDataPath();
}

}  // namespace

PrintSeams& printSeams() {
  static PrintSeams seams = defaultSeams();
  return seams;
}

void resetPrintSeams() { printSeams() = defaultSeams(); }

std::shared_ptr<PrintSurface> PRINTERPS(std::unique_ptr<QPrinter> printer, bool landscape, bool legal) {
  setPrinterForm(*printer, landscape, legal);
  auto ps = std::make_shared<QtPrintSurface>(std::move(printer));
  if (runState().Debugging && runState().IsKelvo) {
    const PaperSizes sizes = ps->paperSizes();
    DEBUG();
    for (int n = 1; n <= 8; ++n)
      DEBUG(std::vector<std::string>{kPaperSizeLabels[static_cast<size_t>(n - 1)], std::to_string(sizes[n])});
    DEBUG();
  }
  return ps;
}

PresentationSpace STARTPRINTER(bool landscape, bool legal, std::optional<int> paperBin) {
  PrintSeams& seams = printSeams();
  PresentationSpace ps;
  if (seams.openSurface) {
    ps = seams.openSurface(landscape, legal);
    if (!ps) return nullptr;
  } else {
    std::unique_ptr<QPrinter> printer;
    if (prefs().UseDefaultPrinter && seams.defaultPrinter) printer = seams.defaultPrinter();
    if (!printer && seams.chooser) printer = seams.chooser();
    if (!printer) return nullptr;
    if (paperBin && !setPaperBin(*printer, *paperBin))
      DEBUG("Paper bin " + std::to_string(*paperBin) + " is not offered by " +
            printer->printerName().toStdString() + "; the printer's own bin is used");
    auto surface = PRINTERPS(std::move(printer), landscape, legal);
    auto* qt = static_cast<QtPrintSurface*>(surface.get());
    if (!qt->begin()) {
      ALERTBOX(nullptr, "The printout could not be started.|" + qt->errorText());
      return nullptr;
    }
    ps = surface;
  }
  checkDataPath();
  PRINTINGICON(true);
  return ps;
}

bool CLOSEPRINTER(const PresentationSpace& ps) {
  if (!ps || !ps->isOpen()) return false;
  const bool written = ps->end();
  checkDataPath();
  PRINTINGICON(false);
  if (!written) ALERTBOX(nullptr, "The printout could not be finished.|" + ps->errorText());
  return written;
}

void PRINTINGICON(bool show) {
  IndicatorState& state = indicator();
  if (state.animation) state.animation->stop();
  state.animation.reset();
  if (state.frame) state.frame->hide();
  if (!show) return;

  delete state.frame.data();  // the earlier indicator, icon included
  QWidget* button = printSeams().printButton ? printSeams().printButton(prefs().nCurrentView) : nullptr;
  if (!button) return;
  const Size size{button->width(), button->height()};
  auto* frame = new QFrame(button);
  frame->setObjectName("oPrintingFrame");
  frame->setAutoFillBackground(true);
  setPosAndSize(frame, {0, 0}, size);
  auto* icon = new QLabel(frame);
  icon->setObjectName("oPrintingIcon");
  icon->setAlignment(Qt::AlignCenter);
  setPosAndSize(icon, CENTERPOS({32, 32}, size), {32, 32});
  frame->show();
  frame->raise();
  state.frame = frame;
  state.icon = icon;
  if (printSeams().startAnimation) state.animation = printSeams().startAnimation(icon, kPrintingIcons);
}

PrintingIndicator printingIndicator() {
  const IndicatorState& state = indicator();
  PrintingIndicator shown;
  shown.frame = state.frame.data();
  shown.icon = state.icon.data();
  shown.animating = state.animation != nullptr;
  return shown;
}

void PRINTER_EJECT(const PresentationSpace& ps) {
  const PresentationSpace target = ps ? ps : defaultPresentationSpace();
  if (target) target->newPage();
}

void SETFONT(const std::optional<PrintFont>& font) { cellDefaults().font = font; }
void SETREFERENCE(const std::optional<PrintFont>& font) { cellDefaults().reference = font; }
void SETOPRESSPACE(const PresentationSpace& ps) { cellDefaults().ps = ps; }
const std::optional<PrintFont>& defaultPrintFont() { return cellDefaults().font; }
const std::optional<PrintFont>& referencePrintFont() { return cellDefaults().reference; }

PresentationSpace defaultPresentationSpace() {
  const PresentationSpace& ps = cellDefaults().ps;
  return ps && ps->isOpen() ? ps : nullptr;
}

}  // namespace vt
