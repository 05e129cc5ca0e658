#include "print/print_job.h"

#include <QFrame>
#include <QLabel>
#include <QObject>

#include "app/configure.h"
#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/services.h"
#include "platform/gui/geometry.h"
#include "platform/gui/resources.h"
#include "ui/common/busy_indicators.h"
#include "ui/common/display.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace {

const std::vector<int> kPrintingIcons = {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009};
// The indicator's animation: the common Animation showing icons on the icon static, with its
// sound at the start of every round.
class IconAnimation : public PrintingAnimation {
 public:
  IconAnimation(QLabel* icon, const std::vector<int>& icons) : animation_(icon, 3, icons) { animation_.Start(); }
  void stop() override {
    animation_.Stop();
    animation_.advance();  // ends the run now
  }

 private:
  Animation animation_;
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
  s.defaultPrinter = [] { return systemDefaultPrinter(); };
  s.chooser = [] { return printerFromDialog(); };
  s.printButton = [](int view) -> QWidget* {
    return view >= 1 && view <= 3 ? PrintButton[static_cast<size_t>(view - 1)].data() : nullptr;
  };
  s.checkDataPath = [] { CHECKDATAPATH(); };
  s.startAnimation = [](QLabel* icon, const std::vector<int>& icons) -> std::unique_ptr<PrintingAnimation> {
    return std::make_unique<IconAnimation>(icon, icons);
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

std::shared_ptr<PrintSurface> PRINTERPS(Printer printer, bool landscape, bool legal) {
  const PrinterFunctions* printers = printerFunctions();
  if (!printer || !printers) return nullptr;
  std::shared_ptr<PrintSurface> ps(printers->presentationSpace(printer.release(), landscape, legal));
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
    const PrinterFunctions* printers = printerFunctions();
    if (!printers) {
      ALERTBOX(nullptr, "The printout could not be started.|" + printerLibraryError());
      return nullptr;
    }
    Printer printer;
    if (prefs().UseDefaultPrinter && seams.defaultPrinter) printer = seams.defaultPrinter();
    if (!printer && seams.chooser) printer = seams.chooser();
    if (!printer) return nullptr;
    if (paperBin && !printers->setPaperBin(*printer, *paperBin))
      DEBUG("Paper bin " + std::to_string(*paperBin) + " is not offered by " + printers->printerName(*printer) +
            "; the printer's own bin is used");
    auto surface = PRINTERPS(std::move(printer), landscape, legal);
    std::string error;
    if (!printers->begin(*surface, error)) {
      ALERTBOX(nullptr, "The printout could not be started.|" + error);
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

void discardPrintJob(const PresentationSpace& ps) {
  if (!ps || !ps->isOpen()) return;
  ps->discard();
  checkDataPath();
  PRINTINGICON(false);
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
