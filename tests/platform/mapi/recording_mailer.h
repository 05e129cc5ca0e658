#pragma once
// A recording stand-in for xdg-email: a script named "xdg-email" in a scratch folder put first on
// PATH, which writes its arguments (NUL after each) to a file and ends with the status the test
// chose. PATH is put back when it goes.

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace vt::test {

class RecordingMailer {
 public:
  // exitStatus: what the script returns; holdFifo: when true, the script waits until release().
  explicit RecordingMailer(int exitStatus = 0, bool hold = false) {
    const char* old = std::getenv("PATH");
    oldPath_ = old ? old : "";
    std::string script = "#!/bin/sh\n";
    if (hold) {
      ::mkfifo(folder_.file("hold").c_str(), 0600);
      script += "cat '" + folder_.file("hold").string() + "' >/dev/null\n";
    }
    script += "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + folder_.file("args.tmp").string() +
              "'\nmv '" + folder_.file("args.tmp").string() + "' '" + record().string() + "'\nexit " +
              std::to_string(exitStatus) + "\n";
    const auto path = folder_.write("xdg-email", script);
    ::chmod(path.c_str(), 0755);
    ::setenv("PATH", (folder_.path().string() + ":" + oldPath_).c_str(), 1);
  }
  ~RecordingMailer() { ::setenv("PATH", oldPath_.c_str(), 1); }

  std::filesystem::path record() const { return folder_.file("args"); }
  bool ran() const { return std::filesystem::exists(record()); }
  std::vector<std::string> arguments() const {
    std::vector<std::string> out;
    const std::string bytes = ScratchFolder::read(record());
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == '\0') {
        out.push_back(bytes.substr(start, i - start));
        start = i + 1;
      }
    return out;
  }
  // Lets a holding script end.
  void release() const {
    FILE* f = std::fopen(folder_.file("hold").c_str(), "w");
    if (f) std::fclose(f);
  }
  const ScratchFolder& folder() const { return folder_; }

 private:
  ScratchFolder folder_;
  std::string oldPath_;
};

}  // namespace vt::test
