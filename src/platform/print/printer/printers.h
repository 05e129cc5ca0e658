#pragma once
// Getting a printer: the system's default printer, the one chosen in the printer dialog, or a PDF
// file; and setting orientation, form and paper bin on it.
//
// The environment variable VT_PRINT_PDF, when set, stands in for every printer: it names a PDF
// file (overwritten by each job), or an existing folder (or a path ending in "/"), which takes one
// numbered file per job ("Print 0001.pdf", "Print 0002.pdf", ...). Tests always set it.

#include <QPrinter>
#include <memory>
#include <optional>
#include <string>

namespace vt {

// Orientation (portrait or landscape) and form (letter, or legal when `legal`). A PDF printer gets
// margins of a quarter inch on every side, as a laser printer has.
void setPrinterForm(QPrinter& printer, bool landscape, bool legal);

// The Qt paper source of a paper-bin number as print drivers count bins (1 upper, 2 lower,
// 3 middle, 4 manual, 5 envelope, 6 envelope manual, 7 automatic, 8 tractor, 9 small format,
// 10 large format, 11 large capacity, 14 cassette, 15 form source); nothing for other numbers.
std::optional<QPrinter::PaperSource> paperSourceForBin(int bin);
// Sets the bin on the printer. False (the printer keeps its bin) when the number means nothing,
// the printer does not take that source, or the output is a PDF file.
bool setPaperBin(QPrinter& printer, int bin);

// The value of VT_PRINT_PDF; nothing when unset or empty.
std::optional<std::string> pdfOutputSetting();
// A printer writing PDF to `target` (a file, or a folder taking numbered files).
std::unique_ptr<QPrinter> makePdfPrinter(const std::string& target);
// The file a PDF job for `target` writes: the target itself, or in a folder the first
// "Print NNNN.pdf" not yet there.
std::string pdfFileFor(const std::string& target);

// The system's default printer; nothing when none is configured. With VT_PRINT_PDF: a PDF printer.
std::unique_ptr<QPrinter> makeDefaultPrinter();
// Shows the printer dialog (no owner window) and returns the chosen printer, or nothing when the
// user cancelled. With VT_PRINT_PDF: a PDF printer, without a dialog.
std::unique_ptr<QPrinter> choosePrinterInDialog();

}  // namespace vt
