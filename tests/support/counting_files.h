#pragma once
// Real table files that count the reads of a table's records (reads of a .DBF file at or past
// `headerSize`): a test shows with it that a walk reads the table in pieces, not a record at a
// time. The files it hands out are read with pread, as on a share the engine does not map.

#include <cstdint>
#include <memory>

#include "forwarding_file.h"
#include "platform/tables/file.h"

namespace vt::test {

class CountingFiles final : public tables::FileOpener {
 public:
  int recordReads = 0;
  uint64_t headerSize = UINT64_MAX;
  std::unique_ptr<tables::File> open(const std::filesystem::path& p, tables::FileAccess a) override {
    return std::make_unique<Counted>(tables::openFile(p, a), *this);
  }
  std::unique_ptr<tables::File> create(const std::filesystem::path& p) override { return tables::createFile(p); }

 private:
  class Counted final : public ForwardingFile {
   public:
    Counted(std::unique_ptr<tables::File> f, CountingFiles& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
    size_t readAt(uint64_t o, void* b, size_t n) override {
      if (path().extension() == ".DBF" && o >= owner_.headerSize) ++owner_.recordReads;
      return inner().readAt(o, b, n);
    }

   private:
    CountingFiles& owner_;
  };
};

}  // namespace vt::test
