#pragma once
// A system library the program opens when it is first needed instead of linking it: a start that
// never sends mail or makes a backup then never loads the library nor everything it brings with
// it. The functions are looked up by name once, at the open; a library that is missing, or lacks
// one of them, leaves the caller with `loaded()` false to report in its own words.

#include <dlfcn.h>

#include <type_traits>

namespace vt {

class OpenedLibrary {
 public:
  // Opens `soname` (the library's versioned file name, found the way the dynamic linker finds it).
  explicit OpenedLibrary(const char* soname) : handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}
  OpenedLibrary(const OpenedLibrary&) = delete;
  OpenedLibrary& operator=(const OpenedLibrary&) = delete;
  // Never closed: code of the library may be referred to for as long as the program runs.
  ~OpenedLibrary() = default;

  // Sets `fn` to the library's function `name`; false (and `loaded()` false from then on) when
  // there is none.
  template <class Fn>
  bool find(Fn& fn, const char* name) {
    fn = handle_ ? reinterpret_cast<std::remove_reference_t<Fn>>(::dlsym(handle_, name)) : nullptr;
    if (!fn) complete_ = false;
    return fn != nullptr;
  }

  bool loaded() const { return handle_ && complete_; }

 private:
  void* handle_;
  bool complete_ = true;
};

}  // namespace vt
