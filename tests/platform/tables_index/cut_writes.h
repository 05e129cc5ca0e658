#pragma once
// What the tests of writes cut short share: a table whose records cross a page of the file now and
// then, and a station in a child process that ends in the middle of a record's write or after it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <unistd.h>

#include "core/xstring.h"
#include "forwarding_file.h"
#include "platform/tables/sharing.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "stations.h"

namespace vt::tables {

// Three long fields, so that a record spans a page now and then.
inline void makeTable(const test::ScratchFolder& dir) {
  WorkArea::create(dir.file("W"), {{"A", 'C', 100, 0}, {"B", 'C', 100, 0}, {"C", 'C', 100, 0}});
  auto a = WorkArea::open(dir.file("W"), "W", {false, false});
  for (int i = 1; i <= 40; ++i) {
    ASSERT_TRUE(a->appendBlank());
    for (const char* f : {"A", "B", "C"}) a->put(f, Value(std::string(f) + " v1"));
  }
}

// The first record after `after` whose bytes cross a page of the file.
inline uint32_t recordAcrossAPage(WorkArea& a, uint32_t after = 0) {
  const uint64_t header = a.table().headerSize(), size = a.table().recordSize();
  for (uint32_t r = after + 1; r <= a.recCount(); ++r) {
    const uint64_t at = header + (r - 1) * size;
    if (at / kPage != (at + size - 1) / kPage) return r;
  }
  return 0;
}

// Real files with a fault at one write: the process ends in the middle of it (after the first page
// when it crosses one, else after the whole write), ends after it or before it, or the write fails.
// Writes are counted over the table, its memo file and its journal; with `acrossPagesOfTheTable`
// only the writes of the ".DBF" that cross a page count.
class FaultyWrites final : public test::WrappingFiles {
 public:
  enum class Fault { Cut, EndAfter, EndBefore, Fail };
  FaultyWrites(Fault fault, int at, bool acrossPagesOfTheTable = false)
      : fault_(fault), left_(at), acrossPages_(acrossPagesOfTheTable) {}
  // Whether the fault's write came.
  bool met() const { return left_ <= 0; }
  // Runs before a file beside the table (its journal) is made, or opened to be made when missing.
  std::function<void()> beforeMakingASideFile;
  std::unique_ptr<File> openSide(const std::filesystem::path& p, bool make, const std::filesystem::path& like) override {
    if (make && beforeMakingASideFile) beforeMakingASideFile();
    return WrappingFiles::openSide(p, make, like);
  }

 protected:
  std::unique_ptr<File> wrap(std::unique_ptr<File> f) override { return std::make_unique<Faulty>(std::move(f), *this); }

 private:
  class Faulty final : public test::ForwardingFile {
   public:
    Faulty(std::unique_ptr<File> f, FaultyWrites& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
    void writeAt(uint64_t o, const void* d, size_t n) override {
      const uint64_t boundary = (o / kPage + 1) * kPage;
      const bool across = n > 0 && o + n > boundary;
      const bool counted = owner_.acrossPages_ ? path().extension() == ".DBF" && across : true;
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
  bool acrossPages_;
};

// Another station locks record `recno` and writes all three fields as "v2" in one write, and
// ends in the middle of it or right after it.
inline void endWhileWriting(const test::ScratchFolder& dir, uint32_t recno, bool cut) {
  ASSERT_EQ(inChild([&] {
              FaultyWrites files(cut ? FaultyWrites::Fault::Cut : FaultyWrites::Fault::EndAfter, 1, true);
              auto a = WorkArea::open(dir.file("W"), "W", {true, false, &files});
              a->goTo(recno);
              if (!a->rlock()) return 3;
              const WorkArea::PutScope once(*a);
              for (const char* f : {"A", "B", "C"}) a->put(f, Value(std::string(f) + " v2"));
              return 2;  // the commit at the end of the scope ends the process
            }),
            0);
}

// Gives every record of the table its second version in one batch, one change a record: a slice
// of the batch may end between two changes.
inline void rewriteAllInABatch(WorkArea& a) {
  WorkArea::Batch batch(a);
  for (uint32_t r = 1; r <= a.recCount(); ++r) {
    a.goTo(r);
    const WorkArea::PutScope once(a);
    for (const char* f : {"A", "B", "C"}) a.put(f, Value(std::string(f) + " v2"));
  }
  batch.finish();
}

inline std::string versions(WorkArea& a, uint32_t recno) {
  a.goTo(recno);
  return RTrim(a.get("A").text()) + " " + RTrim(a.get("B").text()) + " " + RTrim(a.get("C").text());
}

inline std::string versionsByPython(const test::ScratchFolder& dir, uint32_t recno) {
  return Trim(test::runCommand("/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + dir.file("W.DBF").string() +
                                  "\")\nt.open()\nr=t[" + std::to_string(recno - 1) +
                                  "]\nprint(r.a.strip(),r.b.strip(),r.c.strip(),end=\"\")'"));
}

}  // namespace vt::tables
