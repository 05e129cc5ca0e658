#pragma once
// Real table files that count the reads of records (reads past a table's header) and the bytes
// they read, the reads of memo files and the bytes they read, the questions of a memo file's size,
// the writes of the change stamp (header bytes 16 to 23), the write marks the table's record reads
// take, and the questions whether a write mark is held.
// Each read goes through the wrapper, so a work area over them reads with pread as on a network
// share; with `inPlace` they say that their reads are served from a mapping where the real file's
// are, and a work area reads as on a local disk; with `mapsInPlace` as well they hand out the real
// file's mapping too, and a pass over memos reads them there, past the counts.

#include <cstdint>
#include <memory>

#include "platform/tables/dbf_file.h"
#include "platform/tables/file.h"
#include "forwarding_file.h"

namespace vt::tables {

class CountingFiles final : public FileOpener {
 public:
  int recordReads = 0;
  uint64_t recordBytesRead = 0;
  int stampWrites = 0;
  int readMarks = 0;
  int markQuestions = 0;
  uint64_t memoBytesRead = 0;
  int memoReads = 0;
  int memoSizeAsks = 0;
  uint64_t headerSize = UINT64_MAX;
  bool inPlace = false;
  bool mapsInPlace = false;
  std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
    return std::make_unique<Counted>(openFile(p, a), *this);
  }
  std::unique_ptr<File> create(const std::filesystem::path& p) override { return createFile(p); }

 private:
  class Counted final : public test::ForwardingFile {
   public:
    Counted(std::unique_ptr<File> f, CountingFiles& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
    size_t readAt(uint64_t o, void* b, size_t n) override {
      if (path().extension() == ".DBF" && o >= owner_.headerSize) {
        ++owner_.recordReads;
        owner_.recordBytesRead += n;
      }
      if (path().extension() == ".FPT") {
        owner_.memoBytesRead += n;
        ++owner_.memoReads;
      }
      return inner().readAt(o, b, n);
    }
    uint64_t size() override {
      if (path().extension() == ".FPT") ++owner_.memoSizeAsks;
      return inner().size();
    }
    bool readsInPlace() const override { return owner_.inPlace && inner().readsInPlace(); }
    MappedBytes mapped(uint64_t o, size_t n) override {
      return owner_.inPlace && owner_.mapsInPlace ? inner().mapped(o, n) : MappedBytes();
    }
    void prefetch(const uint64_t* offsets, size_t count, size_t n) override {
      if (owner_.inPlace && owner_.mapsInPlace) inner().prefetch(offsets, count, n);
    }
    void writeAt(uint64_t o, const void* d, size_t n) override {
      if (path().extension() == ".DBF" && o == 16 && n == 8) ++owner_.stampWrites;
      inner().writeAt(o, d, n);
    }
    bool writeLockedElsewhere(uint64_t o, uint64_t l) override {
      if (path().extension() == ".DBF" && o >= DbfFile::kWriteMarkBase) ++owner_.markQuestions;
      return inner().writeLockedElsewhere(o, l);
    }
    bool tryLock(uint64_t o, uint64_t l, bool e) override {
      if (path().extension() == ".DBF" && !e && o >= DbfFile::kWriteMarkBase) ++owner_.readMarks;
      return inner().tryLock(o, l, e);
    }

   private:
    CountingFiles& owner_;
  };
};

}  // namespace vt::tables
