#pragma once
// The tests' one layer of faults in the engine's files (see FaultyWrites).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "forwarding_file.h"
#include "platform/tables/sharing.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

// Real files with a fault at one call: the process ends in the middle of it (a write after its
// first page when it crosses one, else after the whole call), ends after it or before it, or the
// call fails as the system's would (a query of others' locks then cannot tell). The calls counted
// are those of `calls` over the table, its memo, index and journal files and the renames that put
// a pack's files in place; `counted` narrows the writes counted to those of the table that cross
// a page, or to those of index files.
class FaultyWrites final : public test::WrappingFiles {
 public:
  enum class Fault { Cut, EndAfter, EndBefore, Fail };
  enum class Counted { AllFiles, TableWritesAcrossPages, IndexFiles };
  enum Calls : unsigned { Writes = 1, Renames = 2, Reads = 4, Locks = 8, Truncations = 16 };
  FaultyWrites(Fault fault, int at, Counted counted = Counted::AllFiles, unsigned calls = Writes | Renames)
      : fault_(fault), left_(at), counted_(counted), calls_(calls) {}
  // Whether the fault's call came.
  bool met() const { return left_ <= 0; }

  // Runs before a file beside the table (its journal) is made, or opened to be made when missing.
  std::function<void()> beforeMakingASideFile;
  std::unique_ptr<File> openSide(const std::filesystem::path& p, bool make, const std::filesystem::path& like) override {
    if (make && beforeMakingASideFile) beforeMakingASideFile();
    return WrappingFiles::openSide(p, make, like);
  }

  void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (counted_ == Counted::AllFiles && meets(Renames)) fault("rename", [&] { FileOpener::rename(from, to); });
    FileOpener::rename(from, to);
  }

 protected:
  std::unique_ptr<File> wrap(std::unique_ptr<File> f) override { return std::make_unique<Faulty>(std::move(f), *this); }

 private:
  // Whether this call of a kind is the fault's.
  bool meets(Calls kind) { return (calls_ & kind) != 0 && left_ > 0 && --left_ == 0; }
  // Meets the fault at a call that `done` makes (`cut`, when given, makes it in part).
  template <typename Done, typename Cut>
  void fault(const char* call, Done done, Cut cut) {
    switch (fault_) {
      case Fault::Fail: throw TableError(TableErrc::Io, std::string("injected ") + call + " failure");
      case Fault::EndBefore: ::_exit(0);
      case Fault::Cut: cut(); ::_exit(0);
      case Fault::EndAfter: done(); ::_exit(0);
    }
  }
  template <typename Done>
  void fault(const char* call, Done done) {
    fault(call, done, done);
  }
  // Whether a write of `file` counts.
  bool counts(const std::filesystem::path& file, bool acrossAPage) const {
    switch (counted_) {
      case Counted::AllFiles: return true;
      case Counted::TableWritesAcrossPages: return file.extension() == ".DBF" && acrossAPage;
      case Counted::IndexFiles: return file.extension() == ".CDX";
    }
    return false;
  }

  class Faulty final : public test::ForwardingFile {
   public:
    Faulty(std::unique_ptr<File> f, FaultyWrites& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
    void writeAt(uint64_t o, const void* d, size_t n) override {
      const uint64_t boundary = (o / kPage + 1) * kPage;
      const bool across = n > 0 && o + n > boundary;
      if (owner_.counts(path(), across) && owner_.meets(Writes))
        owner_.fault("write", [&] { inner().writeAt(o, d, n); },
                     [&] { inner().writeAt(o, d, across ? size_t(boundary - o) : n); });
      inner().writeAt(o, d, n);
    }
    size_t readAt(uint64_t o, void* b, size_t n) override {
      if (owner_.meets(Reads)) owner_.fault("read", [&] { inner().readAt(o, b, n); });
      return inner().readAt(o, b, n);
    }
    void truncate(uint64_t l) override {
      if (owner_.meets(Truncations)) owner_.fault("truncation", [&] { inner().truncate(l); });
      inner().truncate(l);
    }
    bool tryLock(uint64_t o, uint64_t l, bool e) override {
      if (owner_.meets(Locks)) owner_.fault("lock", [&] { inner().tryLock(o, l, e); });
      return inner().tryLock(o, l, e);
    }
    bool writeLockedElsewhere(uint64_t o, uint64_t l) override {
      if (owner_.meets(Locks)) {
        if (owner_.fault_ == Fault::Fail) return true;  // a query that fails cannot tell
        owner_.fault("lock query", [&] { inner().writeLockedElsewhere(o, l); });
      }
      return inner().writeLockedElsewhere(o, l);
    }

   private:
    FaultyWrites& owner_;
  };
  Fault fault_;
  int left_;
  Counted counted_;
  unsigned calls_;
};

}  // namespace vt::tables
