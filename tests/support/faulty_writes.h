#pragma once
// The tests' one layer of faults in the engine's files (see FaultyWrites).

#include <cstdint>
#include <memory>

#include <unistd.h>

#include "forwarding_file.h"
#include "platform/tables/sharing.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

// Real files with a fault at one write: the process ends in the middle of it (after the first page
// when it crosses one, else after the whole write), ends after it or before it, or the write fails.
// The writes counted are those of every file (the table, its memo file, journal and index file),
// or only the writes of the table that cross a page, or only those of index files.
class FaultyWrites final : public test::WrappingFiles {
 public:
  enum class Fault { Cut, EndAfter, EndBefore, Fail };
  enum class Counted { AllFiles, TableWritesAcrossPages, IndexFiles };
  FaultyWrites(Fault fault, int at, Counted counted = Counted::AllFiles) : fault_(fault), left_(at), counted_(counted) {}
  // Whether the fault's write came.
  bool met() const { return left_ <= 0; }

 protected:
  std::unique_ptr<File> wrap(std::unique_ptr<File> f) override { return std::make_unique<Faulty>(std::move(f), *this); }

 private:
  class Faulty final : public test::ForwardingFile {
   public:
    Faulty(std::unique_ptr<File> f, FaultyWrites& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
    void writeAt(uint64_t o, const void* d, size_t n) override {
      const uint64_t boundary = (o / kPage + 1) * kPage;
      const bool across = n > 0 && o + n > boundary;
      const bool counted = owner_.counted_ == Counted::AllFiles                 ? true
                           : owner_.counted_ == Counted::TableWritesAcrossPages ? path().extension() == ".DBF" && across
                                                                                : path().extension() == ".CDX";
      if (!counted || owner_.left_ <= 0 || --owner_.left_ > 0) return inner().writeAt(o, d, n);
      switch (owner_.fault_) {
        case Fault::Fail: throw TableError(TableErrc::Io, "injected write failure");
        case Fault::EndBefore: ::_exit(0);
        case Fault::Cut: inner().writeAt(o, d, across ? size_t(boundary - o) : n); ::_exit(0);
        case Fault::EndAfter: inner().writeAt(o, d, n); ::_exit(0);
      }
    }

   private:
    FaultyWrites& owner_;
  };
  Fault fault_;
  int left_;
  Counted counted_;
};

}  // namespace vt::tables
