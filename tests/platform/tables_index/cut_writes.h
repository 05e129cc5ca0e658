#pragma once
// What the tests of writes cut short share: a table whose records cross a page of the file now and
// then, and a station in a child process that ends in the middle of a record's write or after it.

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "core/xstring.h"
#include "faulty_writes.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "stations.h"

namespace vt::tables {

// Three long fields, so that a record spans a page now and then: records 13 and 26 do.
inline void makeTable(const test::ScratchFolder& dir, int records = 40) {
  WorkArea::create(dir.file("W"), {{"A", 'C', 100, 0}, {"B", 'C', 100, 0}, {"C", 'C', 100, 0}});
  auto a = WorkArea::open(dir.file("W"), "W", {false, false});
  for (int i = 1; i <= records; ++i) {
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

// Another station locks record `recno` and writes all three fields as "v2" in one write, and
// ends in the middle of it or right after it.
inline void endWhileWriting(const test::ScratchFolder& dir, uint32_t recno, bool cut) {
  ASSERT_EQ(inChild([&] {
              FaultyWrites files(cut ? FaultyWrites::Fault::Cut : FaultyWrites::Fault::EndAfter, 1,
                                 FaultyWrites::Counted::TableWritesAcrossPages);
              auto a = WorkArea::open(dir.file("W"), "W", {true, false, &files});
              a->goTo(recno);
              if (!a->rlock()) return 3;
              const WorkArea::PutScope once(*a);
              for (const char* f : {"A", "B", "C"}) a->put(f, Value(std::string(f) + " v2"));
              return 2;  // the commit at the end of the scope ends the process
            }),
            0);
}

// Table W with a write across a page of the file cut by another station ended in the middle of
// it: the first record whose bytes cross a page, whose number it returns.
inline uint32_t tableWithACutWrite(const test::ScratchFolder& dir) {
  makeTable(dir);
  uint32_t x = 0;
  {
    auto a = WorkArea::open(dir.file("W"), "W", {true, false});
    x = recordAcrossAPage(*a);
  }
  endWhileWriting(dir, x, true);
  return x;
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
