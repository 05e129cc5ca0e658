#pragma once
// An office's folder served through a FUSE mount: a pass-through mount (bindfs) of a folder at a
// scratch folder of its own, where the table engine reads its files with pread rather than through
// a mapping. Unmounted when it goes (lazily when a file there is still open). A test skips when
// bindfs cannot mount here (no FUSE device, no right to it).

#include <filesystem>
#include <string>

#include "run_command.h"
#include "scratch_folder.h"

namespace vt::test {

class FuseMount {
 public:
  // `options`: more of bindfs's options, such as a desk's own mount of an office's folder, whose
  // locks reach the folder: "--multithreaded --enable-lock-forwarding".
  explicit FuseMount(const std::filesystem::path& backing, const std::string& options = {}) {
    int status = -1;
    // From the root folder: bindfs started in a folder that was removed meanwhile (a test before
    // this one in the process worked in a scratch folder of its own) never mounts, and never ends.
    runCommand("cd / && bindfs " + options + " " + word(backing) + " " + word(at_.path()) + " 2>&1", &status);
    mounted_ = status == 0;
  }
  ~FuseMount() {
    if (!mounted_) return;
    int done = -1;
    runCommand("fusermount -u " + word(at_.path()) + " 2>&1", &done);
    if (done != 0) runCommand("umount -l " + word(at_.path()) + " 2>&1");
  }
  FuseMount(const FuseMount&) = delete;
  FuseMount& operator=(const FuseMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& path() const { return at_.path(); }
  std::filesystem::path file(const std::string& name) const { return at_.file(name); }

 private:
  static std::string word(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
  ScratchFolder at_;
  bool mounted_ = false;
};

}  // namespace vt::test
