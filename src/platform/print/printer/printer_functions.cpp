// The printer library's entry: the functions the rest of the program calls once it has opened the
// library (../printer_library.h).
#include <QPrinter>

#include "platform/print/printer/printers.h"
#include "platform/print/printer/qt_print_surface.h"
#include "platform/print/printer_library.h"

namespace vt {

namespace {

// The function table passes raw pointers, so ownership leaves the unique_ptr here. The pointer
// must later go to release() or presentationSpace(); with no printer it is null.
QPrinter* defaultPrinter() { return makeDefaultPrinter().release(); }

QPrinter* chosenPrinter() { return choosePrinterInDialog().release(); }

void release(QPrinter* printer) { delete printer; }

bool setBin(QPrinter& printer, int bin) { return setPaperBin(printer, bin); }

std::string printerName(const QPrinter& printer) { return printer.printerName().toStdString(); }

PrintSurface* presentationSpace(QPrinter* printer, bool landscape, bool legal) {
  // Takes ownership first, so the printer is freed even if a later step throws.
  std::unique_ptr<QPrinter> owned(printer);
  setPrinterForm(*owned, landscape, legal);
  // Read before the move in the next line, which leaves `owned` empty.
  const bool onPaper = owned->outputFormat() != QPrinter::PdfFormat;
  return new QtPrintSurface(std::move(owned), onPaper);
}

bool begin(PrintSurface& ps, std::string& error) {
  // The cast is unchecked: `ps` must be a surface that presentationSpace() made.
  auto& surface = static_cast<QtPrintSurface&>(ps);
  if (surface.begin()) return true;
  error = surface.errorText();
  return false;
}

// Filled by position. defaultPrinter and chosenPrinter have the same type, so swapping them would
// still compile.
constexpr PrinterFunctions kFunctions{defaultPrinter, chosenPrinter, release,          setBin,
                                      printerName,    presentationSpace, begin};

}  // namespace

}  // namespace vt

extern "C" __attribute__((visibility("default"))) const vt::PrinterFunctions* vt_printer_functions() {
  return &vt::kFunctions;
}
