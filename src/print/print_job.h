#pragma once
// A print job: `STARTPRINTER` picks the printer, opens the presentation space and shows the
// printing indicator over the current view's Print button; `CLOSEPRINTER` ends the document and
// hides the indicator again. A report does this:
//
//   PresentationSpace ps = STARTPRINTER();      // nothing: cancelled or failed (already told)
//   if (!ps) return;
//   const PaperSizes size = ps->paperSizes();
//   const FontTable fonts = LOADFONTS(*ps);      // report_fonts.h
//   ... PRINTOUTAT / PARAGRAPH (text_placement.h), ps->newPage() between pages ...
//   if (CLOSEPRINTER(ps)) DING();
//
// or, so that a report leaving early still ends its document and hides the indicator, holds a
// `PrintJob` (below), whose destructor closes what is still open.
//
// The printer: with `UseDefaultPrinter` on, the system's default printer (the printer dialog when
// none is configured); otherwise the printer dialog for every job. VT_PRINT_PDF replaces both by a
// PDF file (platform/print/printer/printers.h). The printers come from the printer library, opened
// by the first job (platform/print/printer_library.h). A document that cannot be started or ended
// is reported to the user with a clear message; STARTPRINTER then returns nothing and CLOSEPRINTER
// false.
//
// Everything here runs on the GUI thread.

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/print/print_surface.h"
#include "platform/print/printer_library.h"

class QWidget;
class QLabel;

namespace vt {

using PresentationSpace = std::shared_ptr<PrintSurface>;

// A running animation of the printing indicator; destroying it or `stop` ends it.
class PrintingAnimation {
 public:
  virtual ~PrintingAnimation() = default;
  virtual void stop() = 0;
};

// What the print layer needs of the rest of the program, replaceable by tests and installed by
// the layers that own it. Every member has a working default.
struct PrintSeams {
  // The system's default printer; nothing when none is configured (default: systemDefaultPrinter).
  std::function<Printer()> defaultPrinter;
  // The printer dialog: the chosen printer, or nothing when cancelled (default: printerFromDialog).
  std::function<Printer()> chooser;
  // Opens the presentation space for a job in place of a printer (tests of reports install one
  // that returns a RecordingSurface; nothing means "cancelled"). Empty: a real printer is used.
  std::function<PresentationSpace(bool landscape, bool legal)> openSurface;
  // The Print button of view n (1 daily, 2 week, 3 group); nothing while that view has none
  // (default: the views' PrintButton list, ui/common/display.h).
  std::function<QWidget*(int view)> printButton;
  // Makes the data folder the current folder again (default: CHECKDATAPATH).
  std::function<void()> checkDataPath;
  // Starts the animation of the printing indicator on `icon` through the given icons. Default: the
  // common Animation (a frame every 15 hundredths, "Printing.Wav" at each first frame).
  std::function<std::unique_ptr<PrintingAnimation>(QLabel* icon, const std::vector<int>& icons)>
      startAnimation;
};

PrintSeams& printSeams();
// Back to the defaults (tests).
void resetPrintSeams();

// Opens a print job: portrait or landscape, letter or legal, and the paper bin (as print drivers
// number bins) when given; a bin the printer cannot honour is traced and ignored. Returns the
// presentation space, or nothing when the dialog was cancelled (no indicator, no message) or the
// document could not be started or the printer library could not be opened (the user is told why).
PresentationSpace STARTPRINTER(bool landscape = false, bool legal = false,
                               std::optional<int> paperBin = std::nullopt);
// The presentation space on `printer` with orientation and form set; nothing without a printer.
// With `Debugging` and `IsKelvo` both on, the eight paper-size values go to the debug console.
std::shared_ptr<PrintSurface> PRINTERPS(Printer printer, bool landscape = false, bool legal = false);
// Ends the job's document, makes the data folder current and hides the indicator. True when the
// document was written; false when there was no open job (nothing happens) or it failed (the
// user is told why). A report plays its DING only on true.
bool CLOSEPRINTER(const PresentationSpace& ps);
// Ends the job as CLOSEPRINTER does, but throws its document away: a job the user cancelled before
// anything was printed makes no page and no file.
void discardPrintJob(const PresentationSpace& ps);
// Shows (true) or hides (false) the printing indicator over the Print button of the current view.
// A second show replaces the first, stopping its animation; hiding when nothing shows is harmless.
void PRINTINGICON(bool show);
// Asks for a new page on `ps`, or on the default presentation space when none is given.
void PRINTER_EJECT(const PresentationSpace& ps = nullptr);

// The character-cell defaults (see character_cells.h); each stores its argument, empty included.
void SETFONT(const std::optional<PrintFont>& font);
void SETREFERENCE(const std::optional<PrintFont>& font);
void SETOPRESSPACE(const PresentationSpace& ps);
const std::optional<PrintFont>& defaultPrintFont();
const std::optional<PrintFont>& referencePrintFont();
// The default presentation space; nothing when none was set or its job has ended.
PresentationSpace defaultPresentationSpace();

// The widgets of the printing indicator while it shows (tests).
struct PrintingIndicator {
  QPointer<QWidget> frame;
  QPointer<QLabel> icon;
  bool animating = false;
};
PrintingIndicator printingIndicator();

// A print job held for a scope: closed (document ended, indicator hidden) when the scope ends,
// unless it was closed already.
class PrintJob {
 public:
  PrintJob(bool landscape = false, bool legal = false, std::optional<int> paperBin = std::nullopt)
      : ps_(STARTPRINTER(landscape, legal, paperBin)) {}
  ~PrintJob() { close(); }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  explicit operator bool() const { return ps_ != nullptr; }
  const PresentationSpace& ps() const { return ps_; }
  PrintSurface& operator*() const { return *ps_; }
  PrintSurface* operator->() const { return ps_.get(); }
  // CLOSEPRINTER once; later calls return false.
  bool close() {
    if (!ps_ || closed_) return false;
    closed_ = true;
    return CLOSEPRINTER(ps_);
  }
  // discardPrintJob once, in place of close.
  void discard() {
    if (!ps_ || closed_) return;
    closed_ = true;
    discardPrintJob(ps_);
  }

 private:
  PresentationSpace ps_;
  bool closed_ = false;
};

}  // namespace vt
