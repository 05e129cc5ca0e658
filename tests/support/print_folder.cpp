/*
 * Names the PDF of each print job in one folder and polls until a job's file can be read.
 */
#include "print_folder.h"

#include <cstdio>

#include "pdf_text.h"
#include "program_on_display.h"

namespace vt::test {

PrintFolder::PrintFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
}

std::pair<std::string, std::string> PrintFolder::env() const { return {"VT_PRINT_PDF", folder_.string() + "/"}; }

std::filesystem::path PrintFolder::job(int n) const {
  char name[32];
  std::snprintf(name, sizeof name, "Print %04d.pdf", n);
  return folder_ / name;
}

bool PrintFolder::printed(int n, int seconds) const {
  const std::filesystem::path file = job(n);
  // A file that exists may still be half written; a page count of 0 keeps the wait going.
  return waitUntil([&] { return std::filesystem::exists(file) && pdfPageCount(file) > 0; }, seconds);
}

}  // namespace vt::test
