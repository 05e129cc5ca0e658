#pragma once
// The report an import run ends with: how many clients were added, merged and skipped, and one
// row per value the import changed, cut or left empty and per source row it skipped, each with
// its row number, so that the office can look the row up in its file. The report can be printed.

#include <functional>
#include <string>

#include "import/import_run.h"

class QWidget;

namespace vt {

// Shows the report window, owned by `owner`, until the user closes it.
void showImportReport(QWidget* owner, const ImportResult& result, const std::string& fileName);

// What the imports call at the end of a run (replaceable in tests): showImportReport.
std::function<void(QWidget* owner, const ImportResult& result, const std::string& fileName)>& importReportViewer();

// Prints the report's lines, long ones wrapped, through the memo printer.
void printImportReport(const ImportResult& result, const std::string& fileName);

}  // namespace vt
