#pragma once
// What the work area's source files share and its header keeps to itself.

#include "platform/tables/index_io.h"
#include "platform/tables/kept_records.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/work_area.h"

namespace vt::tables {

template <class F>
auto WorkArea::repairingIndexes(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const idx::CorruptIndexError&) {
    if (!repairMarkedIndexes()) throw;
  }
  return f();
}

// A LOCATE in natural order and its CONTINUEs go on with one pass over the table while it stands
// as the pass found it: the table's change stamp and record count as at the pass's start (every
// change of a station moves one or the other), and the work area neither changed it nor moved off
// the record found. Otherwise a CONTINUE begins a pass of its own after the record it stands on.
// Other programs move neither stamp nor count: a CONTINUE more than KeptRecords::kTrustedFor after
// the pass read its records reads those it has still to test again, and tests again the ones that
// changed (their memos read ahead stay: a memo's blocks are not written again while another handle
// may read them).
//
// The pass tests the records in record order, their memos read ahead by their place in the file
// (in place where the memo file is mapped), few at first (a LOCATE, or a CONTINUE after a pause,
// that finds its record soon reads about the memos of the records up to it). Where each read is a
// system call and the memos lie scattered (saved again in any order), a read costs many times the
// bytes it brings: once a LOCATE or CONTINUE has spent in reads about what reading the memos of
// the rest in large reads would cost, the pass tests the rest at once in the order of its memos in
// the file, and takes the records that meet the condition from that list in record order, each
// read again and tested once more before it is the answer. The rest is taken at once, not in
// stretches of records: the memos of a stretch lying close enough together are read with what lies
// between them, most of the file where the memos lie anywhere, so that each stretch would cost
// about what the rest costs. Having spent about as much in its reads one by one, the pass reads at
// most about twice what the better of the two ways would have.
struct WorkArea::LocatePass {
  DbfFile::HeaderLook look;
  KeptRecords::Clock::time_point at;  // when the records it tests were read
  bool deletedHidden = false;
  uint32_t first = 0;  // the record the pass began at
  uint32_t next = 0;   // the record a CONTINUE goes on from
  std::unique_ptr<SequentialScan> scan;  // in record order, up to the first stretch
  // Once in memo order: the records [listedFrom, listedEnd) as they were tested, those that met
  // the condition, and the next of them to hand out.
  uint32_t listedFrom = 0, listedEnd = 0;
  std::string listed;
  std::vector<uint32_t> met;
  size_t metAt = 0;
};

}  // namespace vt::tables
