/*
 * Makes QPrinter objects and sets paper and bin on them. Both makers ask pdfOutputSetting() first,
 * and a value there leads through makePdfPrinter() and pdfFileFor() to a PDF printer before the
 * system or the dialog is involved. The form and bin setters look at the printer's output format,
 * so they belong after that format has been set.
 */
#include "platform/print/printer/printers.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vt {

namespace {

constexpr double kPdfMarginMm = 6.35;

bool isFolderTarget(const std::string& target) {
  // A trailing slash is enough, even when no such folder exists yet.
  if (!target.empty() && target.back() == '/') return true;
  std::error_code ec;
  // With an error code the check does not throw; a path that cannot be examined counts as a file
  // name.
  return std::filesystem::is_directory(target, ec);
}

}  // namespace

void setPrinterForm(QPrinter& printer, bool landscape, bool legal) {
  // Puts the painter's origin at the corner of the printable area, which
  // QtPrintSurface::toDevice() counts from.
  printer.setFullPage(false);
  printer.setPageSize(QPageSize(legal ? QPageSize::Legal : QPageSize::Letter));
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (printer.outputFormat() == QPrinter::PdfFormat)
    printer.setPageMargins(QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                           QPageLayout::Millimeter);
}

std::optional<QPrinter::PaperSource> paperSourceForBin(int bin) {
  switch (bin) {
    // Qt gives OnlyOne and Upper the same value, so this is the upper bin.
    case 1: return QPrinter::OnlyOne;
    case 2: return QPrinter::Lower;
    case 3: return QPrinter::Middle;
    case 4: return QPrinter::Manual;
    case 5: return QPrinter::Envelope;
    case 6: return QPrinter::EnvelopeManual;
    case 7: return QPrinter::Auto;
    case 8: return QPrinter::Tractor;
    case 9: return QPrinter::SmallFormat;
    case 10: return QPrinter::LargeFormat;
    case 11: return QPrinter::LargeCapacity;
    case 14: return QPrinter::Cassette;
    case 15: return QPrinter::FormSource;
    default: return std::nullopt;
  }
}

bool setPaperBin(QPrinter& printer, int bin) {
  const auto source = paperSourceForBin(bin);
  // A PDF file has no bins; a queue that does not know the source keeps its own.
  if (!source || printer.outputFormat() == QPrinter::PdfFormat) return false;
  printer.setPaperSource(*source);
  // The setter returns nothing, so reading the source back shows whether the printer took it.
  return printer.paperSource() == *source;
}

std::optional<std::string> pdfOutputSetting() {
  const char* value = std::getenv("VT_PRINT_PDF");
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::string pdfFileFor(const std::string& target) {
  if (!isFolderTarget(target)) return target;
  const std::filesystem::path folder(target);
  // Takes the lowest free number: with 0001 and 0003 present the result is "Print 0002.pdf". The
  // width is a minimum, so 10000 simply gets five digits. If exists() fails it returns false,
  // which ends the search with that name.
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Print %04d.pdf", n);
    std::error_code ec;
    if (!std::filesystem::exists(folder / name, ec)) return (folder / name).string();
  }
}

std::unique_ptr<QPrinter> makePdfPrinter(const std::string& target) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(pdfFileFor(target)));
  return printer;
}

std::unique_ptr<QPrinter> makeDefaultPrinter() {
  if (auto pdf = pdfOutputSetting()) return makePdfPrinter(*pdf);
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

std::unique_ptr<QPrinter> choosePrinterInDialog() {
  if (auto pdf = pdfOutputSetting()) return makePdfPrinter(*pdf);
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // The dialog works on this printer object directly, so after acceptance it already carries the
  // user's choice.
  QPrintDialog dialog(printer.get(), nullptr);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return printer;
}

}  // namespace vt
