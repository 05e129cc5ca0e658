// A work area's LOCATE and CONTINUE: one pass over the table in natural order, its memos read
// ahead, kept while the table stands as the pass found it.

#include <algorithm>

#include "platform/tables/sequential_scan.h"
#include "platform/tables/work_area_p.h"

namespace vt::tables {

bool WorkArea::locate(const Expression& condition) {
  commit();
  condition.checkFields(*this);
  locateCondition_ = condition;
  locatePass_.reset();
  if (activeOrder_ == 0) return locateInNaturalOrder(1);
  const WalkScope inOneGo(*this);
  goTop();
  return locateFromHere();
}

bool WorkArea::continueLocate() {
  if (eof_) return found_ = false;
  if (activeOrder_ == 0) return locateInNaturalOrder(recno_ + 1);
  const WalkScope inOneGo(*this);
  skip(1);
  return locateFromHere();
}

bool WorkArea::locateInNaturalOrder(uint32_t from) {
  commit();
  const KeptRecords::Clock::time_point now = KeptRecords::Clock::now();
  const DbfFile::HeaderLook look = table_->lookAtHeader();
  LocatePass* pass = locatePass_.get();
  if (!pass || pass->next != from || pass->deletedHidden != deletedHidden_ || pass->look.stamp != look.stamp ||
      pass->look.count != look.count) {
    locatePass_ = std::make_unique<LocatePass>();
    pass = locatePass_.get();
    pass->look = look;
    pass->at = now;
    pass->deletedHidden = deletedHidden_;
    pass->first = from;
    pass->scan = std::make_unique<SequentialScan>(*table_);
    pass->scan->startAt(from);
    if (!deletedHidden_) pass->scan->readMemosOf([](uint32_t, std::string_view) { return true; });
  } else if (now - pass->at >= KeptRecords::kTrustedFor) {
    // Taken up again after a pause (a CONTINUE a user asked for): the records are read again, and
    // the memos of the next ones read ahead from few again, as for a LOCATE.
    if (pass->scan) pass->scan->takeUpAgain();
    if (pass->listedEnd > from) testListedAgain(from);
    pass->at = now;
  }
  // A record the pass found is read again through the work area (it may have changed since) and
  // tested once more.
  const auto found = [&](uint32_t recno) {
    goTo(recno);
    if (eof_ || !visible() || !locateCondition_.test(*this)) return false;
    locatePass_->next = recno + 1;
    return true;
  };
  const auto memoFirst = [&] {
    for (size_t i = 0; i < table_->fields().size(); ++i)
      if (const char t = table_->fields()[i].type; t == 'M' || t == 'G' || t == 'P') return int(i);
    return -1;
  };
  const uint32_t count = look.count;
  // The memos lie scattered where a read brings fewer than eight of them; the rest is taken in
  // the order of its memos once the reads one by one of this LOCATE or CONTINUE cost about what a
  // pass over the memos of the rest in large reads costs, a read on a share costing about what
  // kReadWorth bytes of a large read cost, or those of the whole pass four times that (CONTINUEs
  // that each find their record soon go on in record order longer).
  constexpr uint64_t kReadsAtLeast = 64, kScattered = 8, kReadWorth = uint64_t(512) << 10;
  const uint64_t readsBefore = pass->scan ? pass->scan->memoReads() : 0;
  while (pass->scan && pass->scan->next()) {
    SequentialScan& scan = *pass->scan;
    const uint32_t recno = scan.recordNumber();
    if (!(deletedHidden_ && scan.isDeleted()) && locateCondition_.test(scan) && found(recno)) return found_ = true;
    const uint64_t reads = scan.memoReads();
    const uint64_t rest = scan.usualMemoLength() * (count - recno);
    if (reads < kReadsAtLeast || reads * kScattered < recno - pass->first + 1 ||
        ((reads - readsBefore) * kReadWorth < rest && reads * kReadWorth < 4 * rest) || memoFirst() < 0)
      continue;
    pass->scan.reset();
    pass->listedFrom = pass->listedEnd = recno + 1;
  }
  if (!pass->scan && pass->listedEnd == pass->listedFrom) {
    // The rest, in the order of its memos.
    const uint32_t begin = pass->listedFrom;
    SequentialScan rest(*table_);
    const bool hidden = deletedHidden_;
    rest.readMemosOf([hidden](uint32_t, std::string_view record) { return !(hidden && record[0] == '*'); });
    rest.startAt(begin);
    rest.inMemoOrder(memoFirst());
    while (rest.next())
      if (locateCondition_.test(rest)) pass->met.push_back(rest.recordNumber());
    std::sort(pass->met.begin(), pass->met.end());
    pass->listed.assign(rest.recordsRead());
    pass->listedEnd = count + 1;
  }
  while (!pass->scan && pass->metAt < pass->met.size())
    if (found(pass->met[pass->metAt++])) return found_ = true;
  locatePass_.reset();
  setEof();
  return found_ = false;
}

void WorkArea::testListedAgain(uint32_t from) {
  LocatePass& pass = *locatePass_;
  const uint32_t size = table_->recordSize();
  const uint32_t end = std::min(pass.listedEnd, uint32_t(pass.listedFrom + pass.listed.size() / size));
  if (from >= end || from < pass.listedFrom) return;
  std::string now(size_t(end - from) * size, '\0');
  if (!table_->readRecords(from, end - from, now.data()))
    return;  // the table ends early: the records are read again as they are handed out
  const size_t offset = size_t(from - pass.listedFrom) * size;
  for (uint32_t r = from; r < end; ++r) {
    const size_t at = size_t(r - from) * size;
    if (now.compare(at, size, pass.listed, offset + at, size) == 0) continue;
    pass.listed.replace(offset + at, size, now, at, size);
    goTo(r);
    if (eof_ || !visible() || !locateCondition_.test(*this)) continue;
    const auto place = std::lower_bound(pass.met.begin() + long(pass.metAt), pass.met.end(), r);
    if (place == pass.met.end() || *place != r) pass.met.insert(place, r);
  }
}

bool WorkArea::locateFromHere() {
  while (!eof_) {
    // A record of a run read ahead is read again, and tested once more, before it is the answer.
    if (locateCondition_.test(*this)) {
      refresh();
      if (!eof_ && visible() && locateCondition_.test(*this)) return found_ = true;
    }
    skip(1);
  }
  return found_ = false;
}

}  // namespace vt::tables
