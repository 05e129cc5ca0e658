#pragma once
// A system library the program opens when it is first needed instead of linking it: a start that
// never sends mail or makes a backup then never loads the library nor everything it brings with
// it. The functions are looked up by name once, at the open; a library that is missing, or lacks
// one of them, leaves the caller with `loaded()` false to report in its own words.
//
// The program's own modules (libraries built with it that link what a start should not load) are
// opened the same way from the files `programModuleFiles` names.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace vt {

class OpenedLibrary {
 public:
  // Opens `soname` (the library's versioned file name, found the way the dynamic linker finds it).
  explicit OpenedLibrary(const char* soname) : handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) noteError();
  }
  // Opens the first of `files` that opens.
  explicit OpenedLibrary(const std::vector<std::string>& files) : handle_(nullptr) {
    for (const std::string& file : files) {
      if ((handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))) return;
      noteError();
    }
    if (files.empty()) error_ = "no file to open";
  }
  OpenedLibrary(const OpenedLibrary&) = delete;
  OpenedLibrary& operator=(const OpenedLibrary&) = delete;
  // Never closed: code of the library may be referred to for as long as the program runs.
  ~OpenedLibrary() = default;

  // Sets `fn` to the library's function `name`; false (and `loaded()` false from then on) when
  // there is none.
  template <class Fn>
  bool find(Fn& fn, const char* name) {
    fn = handle_ ? reinterpret_cast<std::remove_reference_t<Fn>>(::dlsym(handle_, name)) : nullptr;
    if (!fn) {
      complete_ = false;
      if (handle_) error_ = std::string(name) + " is missing from the library";
    }
    return fn != nullptr;
  }

  bool loaded() const { return handle_ && complete_; }
  // Why the library is not loaded, as the dynamic linker put it (empty while it is).
  const std::string& error() const { return error_; }

 private:
  void noteError() {
    const char* why = ::dlerror();
    error_ = why ? why : "the library could not be opened";
  }

  void* handle_;
  bool complete_ = true;
  std::string error_;
};

// Whether the build's copy of a module may be opened: a regular file that the user owns in a folder
// the user owns, neither of them writable by anyone else. Another account's file there would run
// in the program with the user's rights.
inline bool ownBuildCopy(const std::filesystem::path& file) {
  struct stat st {};
  const auto own = [&st] { return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; };
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !own()) return false;
  return ::stat(file.parent_path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && own();
}

// Where a module of the program's own is looked for: beside the program, where it is installed
// (a release build looks nowhere else), then in a test build the copy the build made
// (`buildCopy`, empty in a release build) while it is the user's own.
inline std::vector<std::string> programModuleFiles(const char* fileName, const char* buildCopy) {
  std::vector<std::string> files;
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && program.is_absolute()) files.push_back((program.parent_path() / fileName).string());
  if (buildCopy && *buildCopy && ownBuildCopy(buildCopy)) files.emplace_back(buildCopy);
  return files;
}

}  // namespace vt
