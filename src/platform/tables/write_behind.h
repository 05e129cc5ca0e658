#pragma once
// A file of a table held against other writers (open exclusively, or a shared table whose file
// lock this handle holds) whose writes may be kept in memory for a while and then
// written in a few large writes: a run of appends (an import) otherwise costs a handful of small
// writes per record. Nothing else writes the file meanwhile (the table is held), other handles
// read it as the last writeHeld() left it, and every read through this handle sees the bytes
// held as if they were written.
//
// While writes are held they collect as runs of bytes by offset; writeHeld() writes the runs
// beyond the header first, in offset order, and the header's runs last, so that a crash or a
// failed write part way leaves the header (a table's record count, a memo file's next free
// block) saying what it said before: the bytes past it are not part of the file yet. When the
// process ends without writeHeld(), what was held is lost and the file is as the last
// writeHeld() left it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/tables/file.h"

namespace vt::tables {

class WriteBehindFile final : public File {
 public:
  explicit WriteBehindFile(std::unique_ptr<File> inner) : inner_(std::move(inner)) {}
  // Writes what is held (errors are dropped: closing cannot report them).
  ~WriteBehindFile() override;

  // Keeps writes in memory from now on; those below `headerBytes` are the header's.
  void hold(uint64_t headerBytes);
  // Writes what is held and stops holding. TableError(Io) when a write fails: nothing is held
  // any more, and the header is as before the failed write.
  void release();
  // Writes what is held and goes on holding (same failure as release()).
  void writeHeld();
  // Forgets what is held and stops holding: the file stays as the last write left it.
  void discard();
  // Writes at once, held writes or not (bytes a held write also covers go out with it later).
  void writeThrough(uint64_t offset, const void* data, size_t n) { inner_->writeAt(offset, data, n); }
  bool holding() const { return holding_; }
  // How a run of held bytes past the header reaches the file (a table's records, some of them
  // noted in its journal first); by default one write of the file underneath.
  using RunWriter = std::function<void(File& file, uint64_t offset, std::string_view bytes)>;
  void writeRunsWith(RunWriter writer) { runWriter_ = std::move(writer); }
  // The bytes held now.
  size_t heldBytes() const { return held_; }

  size_t readAt(uint64_t offset, void* buffer, size_t n) override;
  size_t readSome(uint64_t offset, void* buffer, size_t n) override {
    return holding_ ? readAt(offset, buffer, n) : inner_->readSome(offset, buffer, n);
  }
  // While writes are held nothing else writes the file, and the held bytes are read as they are.
  size_t readSteady(uint64_t offset, void* buffer, size_t n, bool* settled, Watch* watch) override {
    if (!holding_) return inner_->readSteady(offset, buffer, n, settled, watch);
    if (settled) *settled = true;
    if (watch) {
      watch->before = watch->after = 0;
      readAt(watch->at, &watch->before, sizeof watch->before);
      watch->after = watch->before;
    }
    return readAt(offset, buffer, n);
  }
  void writeAt(uint64_t offset, const void* data, size_t n) override;
  uint64_t size() override;
  void truncate(uint64_t length) override;
  void sync() override;
  bool tryLock(uint64_t offset, uint64_t length, bool exclusive) override {
    return inner_->tryLock(offset, length, exclusive);
  }
  void unlock(uint64_t offset, uint64_t length) override { inner_->unlock(offset, length); }
  bool writeLockedElsewhere(uint64_t offset, uint64_t length) override {
    return inner_->writeLockedElsewhere(offset, length);
  }
  const std::filesystem::path& path() const override { return inner_->path(); }
  bool readsInPlace() const override { return inner_->readsInPlace(); }
  void prefetch(const uint64_t* offsets, size_t count, size_t n) override {
    if (!holding_) inner_->prefetch(offsets, count, n);
  }
  // Seen in place only while nothing is held: held bytes are read through readAt.
  MappedBytes mapped(uint64_t offset, size_t n) override {
    return holding_ ? MappedBytes{} : inner_->mapped(offset, n);
  }
  bool stillNamed(const std::filesystem::path& name) override { return inner_->stillNamed(name); }

 private:
  std::unique_ptr<File> inner_;
  bool holding_ = false;
  uint64_t headerBytes_ = 0;
  // The file's size on the disk while holding (nothing else writes it).
  uint64_t innerSize_ = 0;
  // Runs of held bytes by offset; they neither overlap nor touch.
  std::map<uint64_t, std::string> runs_;
  size_t held_ = 0;
  RunWriter runWriter_;
};

}  // namespace vt::tables
