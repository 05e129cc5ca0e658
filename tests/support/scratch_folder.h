#pragma once
// A fresh, empty folder for one test (a scratch data folder), removed again afterwards unless
// VT_KEEP_SCRATCH is set in the environment.

#include <filesystem>
#include <string>

namespace vt::test {

class ScratchFolder {
 public:
  ScratchFolder();
  // The folder inside `parent` instead of the system's temporary folder.
  explicit ScratchFolder(const std::filesystem::path& parent);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }
  // Writes a file (bytes as given) inside the folder and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& bytes) const;
  // Reads a whole file; empty when it does not exist.
  static std::string read(const std::filesystem::path& p);

 private:
  std::filesystem::path path_;
};

// Whether this process has the file at `path` mapped (its reads then come from the mapping).
bool mappedHere(const std::filesystem::path& path);

// The project's source folder (for fixtures beside the tests).
std::filesystem::path sourceDir();

}  // namespace vt::test
