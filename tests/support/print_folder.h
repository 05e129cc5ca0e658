#pragma once
// The folder a running program prints into when VT_PRINT_PDF names it: one PDF file a job, named
// "Print 0001.pdf", "Print 0002.pdf" and so on in the order of the jobs.

#include <filesystem>
#include <string>
#include <utility>

namespace vt::test {

class PrintFolder {
 public:
  // Makes `folder` when it is missing.
  explicit PrintFolder(std::filesystem::path folder);

  // The environment entry that sends the program's printing here.
  std::pair<std::string, std::string> env() const;
  // The file of job n (from 1), written or not.
  std::filesystem::path job(int n) const;
  // Whether job n is written as a readable PDF of at least one page within `seconds`.
  bool printed(int n, int seconds = 60) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace vt::test
