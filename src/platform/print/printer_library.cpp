/*
 * Opens the printer library on first use and passes calls on to it. opened() does the loading once
 * and keeps either the function table or an error text, which the two accessors hand out. The
 * printer makers and the deleter go through that table, so a printer is freed by the library that
 * made it.
 */
#include "platform/print/printer_library.h"

#include "core/opened_library.h"

namespace vt {

namespace {

struct OpenedPrinterLibrary {
  const PrinterFunctions* functions = nullptr;
  std::string error;
};

const OpenedPrinterLibrary& opened() {
  // Runs at the first call only; a failed load is kept as well and not tried again.
  static const OpenedPrinterLibrary library = [] {
#ifdef VT_PRINTER_MODULE
    const char* buildCopy = VT_PRINTER_MODULE;
#else
    const char* buildCopy = "";
#endif
    // Static, so that the module lasts as long as the function pointers taken from it.
    static OpenedLibrary module(programModuleFiles(kPrinterLibraryName, buildCopy));
    OpenedPrinterLibrary result;
    const PrinterFunctions* (*entry)() = nullptr;
    if (module.find(entry, kPrinterLibraryEntry)) result.functions = entry();
    // Also covers an entry function that was found but returned null, where the module may have no
    // error text.
    if (!result.functions)
      result.error = std::string("The printer library ") + kPrinterLibraryName + " could not be loaded: " +
                     (module.error().empty() ? "it offers no printers" : module.error());
    return result;
  }();
  return library;
}

}  // namespace

void PrinterDeleter::operator()(QPrinter* printer) const {
  // A printer is made by the printer library, so the library is open whenever there is one.
  if (const PrinterFunctions* functions = printerFunctions(); printer && functions) functions->release(printer);
}

const PrinterFunctions* printerFunctions() { return opened().functions; }

const std::string& printerLibraryError() { return opened().error; }

Printer systemDefaultPrinter() {
  const PrinterFunctions* functions = printerFunctions();
  // Without the library this gives an empty Printer, the same as when no default printer is
  // configured; printerLibraryError() tells the two apart.
  return Printer(functions ? functions->defaultPrinter() : nullptr);
}

Printer printerFromDialog() {
  const PrinterFunctions* functions = printerFunctions();
  return Printer(functions ? functions->chosenPrinter() : nullptr);
}

}  // namespace vt
