#pragma once
// What the tests of writes cut short share: a table whose records cross a page of the file now and
// then, and a station in a child process that ends in the middle of a record's write or after it.

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "core/xstring.h"
#include "forwarding_file.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "stations.h"

namespace vt::tables {

inline constexpr uint64_t kPage = 4096;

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

// Real files with a fault at one call: the process ends in the middle of it (a write after its
// first page when it crosses one, else after the whole call), ends after it or before it, or the
// call fails as the system's would (a query of others' locks then cannot tell). The calls counted
// are those of `calls` over the table, its memo, index and journal files and the renames that put
// a pack's files in place; with `acrossPagesOfTheTable` only the writes of the ".DBF" that cross a
// page count.
class FaultyWrites final : public test::WrappingFiles {
 public:
  enum class Fault { Cut, EndAfter, EndBefore, Fail };
  enum Calls : unsigned { Writes = 1, Renames = 2, Reads = 4, Locks = 8, Truncations = 16 };
  FaultyWrites(Fault fault, int at, bool acrossPagesOfTheTable = false, unsigned calls = Writes | Renames)
      : fault_(fault), left_(at), acrossPages_(acrossPagesOfTheTable), calls_(calls) {}
  // Whether the fault's call came.
  bool met() const { return left_ <= 0; }

  void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (meets(Renames)) fault("rename", [&] { FileOpener::rename(from, to); });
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

  class Faulty final : public test::ForwardingFile {
   public:
    Faulty(std::unique_ptr<File> f, FaultyWrites& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
    void writeAt(uint64_t o, const void* d, size_t n) override {
      const uint64_t boundary = (o / kPage + 1) * kPage;
      const bool across = n > 0 && o + n > boundary;
      if ((!owner_.acrossPages_ || (path().extension() == ".DBF" && across)) && owner_.meets(Writes))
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
    void lockWait(uint64_t o, uint64_t l, bool e) override {
      if (owner_.meets(Locks)) owner_.fault("lock", [&] { inner().lockWait(o, l, e); });
      inner().lockWait(o, l, e);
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
  bool acrossPages_;
  unsigned calls_;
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
