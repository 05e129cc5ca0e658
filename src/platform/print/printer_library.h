#pragma once
// Printers and PDF files are drawn on through Qt's print support, which with its plug-ins is one
// of the larger things a start would load. That part of the print layer (printer/: the printers,
// the printer dialog and the presentation space on a QPrinter) is a library of its own,
// libvt_printer.so, that the program opens at its first print job instead of linking it: a start
// that prints nothing never loads it. This is all the rest of the program sees of it.
//
// The library is looked for in the program's own folder, where it is installed, then where the
// build made it.

#include <memory>
#include <string>

#include "platform/print/print_surface.h"

class QPrinter;

namespace vt {

// Frees a printer through the library that made it.
struct PrinterDeleter {
  PrinterDeleter() = default;
  // A printer made by the library's code linked directly (tests do) becomes a `Printer` too.
  PrinterDeleter(std::default_delete<QPrinter>) {}  // NOLINT: implicit on purpose
  void operator()(QPrinter* printer) const;
};
using Printer = std::unique_ptr<QPrinter, PrinterDeleter>;

// The library's functions. Every printer handed to them was made by one of them.
struct PrinterFunctions {
  // The system's default printer, or a PDF file when VT_PRINT_PDF names one; nullptr when no
  // default printer is configured.
  QPrinter* (*defaultPrinter)();
  // The printer chosen in the printer dialog, or the PDF file VT_PRINT_PDF names; nullptr when
  // the dialog was cancelled.
  QPrinter* (*chosenPrinter)();
  void (*release)(QPrinter* printer);
  // Sets the paper bin as print drivers number them; false when the printer does not offer it
  // (a PDF file has none) and keeps its own.
  bool (*setPaperBin)(QPrinter& printer, int bin);
  // The printer's name as the system knows it.
  std::string (*printerName)(const QPrinter& printer);
  // The presentation space on `printer`, which it takes over, with orientation and form set. A
  // printer's document starts with the first drawing, so that a job cancelled before its first
  // page feeds no blank sheet; a PDF file is written from the start.
  PrintSurface* (*presentationSpace)(QPrinter* printer, bool landscape, bool legal);
  // Opens the job on a presentation space made by `presentationSpace`; false, with the reason
  // in `error`, when the printer or file cannot take it.
  bool (*begin)(PrintSurface& ps, std::string& error);
};

// The name the library is built and looked for under.
inline constexpr const char* kPrinterLibraryName = "libvt_printer.so";
// The function of the library that hands out its PrinterFunctions.
inline constexpr const char* kPrinterLibraryEntry = "vt_printer_functions";

// The library's functions, opened at the first call; nullptr when it cannot be opened, with the
// reason in `printerLibraryError()`. GUI thread only.
const PrinterFunctions* printerFunctions();
const std::string& printerLibraryError();

// The default printer and the printer dialog's choice (see PrinterFunctions); nothing also when
// the library cannot be opened.
Printer systemDefaultPrinter();
Printer printerFromDialog();

}  // namespace vt
