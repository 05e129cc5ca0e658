#pragma once
// The tests' one layer of faults in the engine's files (see FaultyWrites).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <signal.h>
#include <unistd.h>

#include "forwarding_file.h"
#include "platform/tables/sharing.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

// Real files with a fault at one call: the process ends in the middle of it (a write after its
// first page when it crosses one, else after the whole call), ends after it or before it, the
// call fails as the system's would (a query of others' locks then cannot tell), the call is
// held until the test lets it go (a share that stalls, a station frozen in the middle of it), the
// process stops there (SIGSTOP: a station frozen with what it holds, for another process to meet)
// and makes the call once continued, or a read gives bytes the file does not hold (every byte
// 0xFF: a read racing a writer on a share that served it from a stale cache). The calls counted
// are those of `calls` over the table, its memo, index and journal files (their opens among them)
// and the renames that put a pack's files in place; `counted` narrows the writes counted to those
// of the table that cross a page, or every kind of call but renames to those of index files, of
// journal files or of memo files.
//
// Where the opener is put in the place of the real files for the whole process (openFilesThrough),
// the calls of every thread are counted, in the order they come.
class FaultyWrites final : public test::WrappingFiles {
 public:
  enum class Fault { Cut, EndAfter, EndBefore, Fail, Hold, Stop, Garble };
  enum class Counted { AllFiles, TableWritesAcrossPages, IndexFiles, JournalFiles, MemoFiles };
  enum Calls : unsigned { Writes = 1, Renames = 2, Reads = 4, Locks = 8, Truncations = 16, Opens = 32 };
  static constexpr unsigned kEveryCall = Writes | Renames | Reads | Locks | Truncations | Opens;
  FaultyWrites(Fault fault, int at, Counted counted = Counted::AllFiles, unsigned calls = Writes | Renames)
      : fault_(fault), left_(at), counted_(counted), calls_(calls) {}
  ~FaultyWrites() override { release(); }
  // Whether the fault's call came.
  bool met() const {
    std::lock_guard lock(mutex_);
    return left_ <= 0;
  }
  // The calls counted so far (a run without the fault's call counts them all).
  int callsCounted() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // What the fault's call was ("open", "read", "lock" ... and its file), once it came.
  std::string metAt() const {
    std::lock_guard lock(mutex_);
    return metAt_;
  }
  // No call is counted, nor meets the fault, from now on: the files opened through this opener
  // that stay open (a program's tables) go on as real files; until the calls are counted anew,
  // from none, for a fault at the `at`th of them, on every file opened through it.
  void disarm() {
    std::lock_guard lock(mutex_);
    disarmed_ = true;
  }
  void arm(int at) {
    std::lock_guard lock(mutex_);
    disarmed_ = false;
    left_ = at;
    seen_ = 0;
    metAt_.clear();
  }

  // A held call: whether one waits now, waiting up to `ms` for one to come; and letting it go on.
  bool holding(int ms = 0) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return holding_; });
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

  // Runs before a file beside the table (its journal) is made, or opened to be made when missing.
  std::function<void()> beforeMakingASideFile;

  std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
    if (meets(Opens, p)) fault("open", p, [&] { test::WrappingFiles::open(p, a); });
    return test::WrappingFiles::open(p, a);
  }
  std::unique_ptr<File> create(const std::filesystem::path& p) override {
    if (meets(Opens, p)) fault("open", p, [&] { test::WrappingFiles::create(p); });
    return test::WrappingFiles::create(p);
  }
  std::unique_ptr<File> openSide(const std::filesystem::path& p, bool make, const std::filesystem::path& like) override {
    if (make && beforeMakingASideFile) beforeMakingASideFile();
    if (meets(Opens, p)) fault("open", p, [&] { test::WrappingFiles::openSide(p, make, like); });
    return test::WrappingFiles::openSide(p, make, like);
  }

  void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (counted_ == Counted::AllFiles && meets(Renames, from)) fault("rename", from, [&] { FileOpener::rename(from, to); });
    FileOpener::rename(from, to);
  }

 protected:
  std::unique_ptr<File> wrap(std::unique_ptr<File> f) override { return std::make_unique<Faulty>(std::move(f), *this); }

 private:
  // Whether this call of a kind, on `file`, is the fault's (`acrossAPage`: a write that crosses a
  // page of the file).
  bool meets(Calls kind, const std::filesystem::path& file, bool acrossAPage = false) {
    if ((calls_ & kind) == 0 || !counts(kind, file, acrossAPage)) return false;
    std::lock_guard lock(mutex_);
    if (left_ <= 0 || disarmed_) return false;
    ++seen_;
    return --left_ == 0;
  }
  // Meets the fault at a call that `done` makes (`cut`, when given, makes it in part).
  template <typename Done, typename Cut>
  void fault(const char* call, const std::filesystem::path& file, Done done, Cut cut) {
    {
      std::lock_guard lock(mutex_);
      metAt_ = std::string(call) + " of " + file.filename().string();
    }
    switch (fault_) {
      case Fault::Fail:
        throw TableError(TableErrc::Io, "injected " + std::string(call) + " failure: " + file.string());
      case Fault::EndBefore: ::_exit(0);
      case Fault::Cut: cut(); ::_exit(0);
      case Fault::EndAfter: done(); ::_exit(0);
      case Fault::Stop:
        ::raise(SIGSTOP);
        return;  // the call itself follows
      case Fault::Garble:  // the read itself follows, and its bytes are then made wrong
        return;
      case Fault::Hold: {
        std::unique_lock lock(mutex_);
        holding_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        holding_ = false;
        return;  // the call itself follows
      }
    }
  }
  template <typename Done>
  void fault(const char* call, const std::filesystem::path& file, Done done) {
    fault(call, file, done, done);
  }
  // Whether a call of `kind` on `file` counts.
  bool counts(Calls kind, const std::filesystem::path& file, bool acrossAPage) const {
    switch (counted_) {
      case Counted::AllFiles: return true;
      case Counted::TableWritesAcrossPages: return kind != Writes || (file.extension() == ".DBF" && acrossAPage);
      case Counted::IndexFiles: return file.extension() == ".CDX";
      case Counted::JournalFiles: return file.extension() == ".$RJ";
      case Counted::MemoFiles: return file.extension() == ".FPT";
    }
    return false;
  }

  class Faulty final : public test::ForwardingFile {
   public:
    Faulty(std::unique_ptr<File> f, FaultyWrites& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
    void writeAt(uint64_t o, const void* d, size_t n) override {
      const uint64_t boundary = (o / kPage + 1) * kPage;
      const bool across = n > 0 && o + n > boundary;
      if (owner_.meets(Writes, path(), across))
        owner_.fault("write", path(), [&] { inner().writeAt(o, d, n); },
                     [&] { inner().writeAt(o, d, across ? size_t(boundary - o) : n); });
      inner().writeAt(o, d, n);
    }
    size_t readAt(uint64_t o, void* b, size_t n) override {
      if (!owner_.meets(Reads, path())) return inner().readAt(o, b, n);
      owner_.fault("read", path(), [&] { inner().readAt(o, b, n); });
      const size_t got = inner().readAt(o, b, n);
      if (owner_.fault_ == Fault::Garble) std::memset(b, 0xFF, got);
      return got;
    }
    void truncate(uint64_t l) override {
      if (owner_.meets(Truncations, path())) owner_.fault("truncation", path(), [&] { inner().truncate(l); });
      inner().truncate(l);
    }
    bool tryLock(uint64_t o, uint64_t l, bool e) override {
      if (owner_.meets(Locks, path())) owner_.fault("lock", path(), [&] { inner().tryLock(o, l, e); });
      return inner().tryLock(o, l, e);
    }
    bool writeLockedElsewhere(uint64_t o, uint64_t l) override {
      if (owner_.meets(Locks, path())) {
        if (owner_.fault_ == Fault::Fail) return true;  // a query that fails cannot tell
        owner_.fault("lock query", path(), [&] { inner().writeLockedElsewhere(o, l); });
      }
      return inner().writeLockedElsewhere(o, l);
    }

   private:
    FaultyWrites& owner_;
  };
  Fault fault_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int left_;
  int seen_ = 0;
  std::string metAt_;
  bool holding_ = false;
  bool released_ = false;
  bool disarmed_ = false;
  Counted counted_;
  unsigned calls_;
};

}  // namespace vt::tables
