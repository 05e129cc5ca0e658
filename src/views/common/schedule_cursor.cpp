#include "views/common/schedule_cursor.h"

#include "data/time_grid.h"

#include <atomic>
#include <cstdlib>

namespace vt {

namespace {

std::atomic<int> gLastMotion{-1};

bool isClosed(const std::vector<SlotRecord>& rows, int row) { return rows[size_t(row - 1)].closed; }
long lengthOf(const std::vector<SlotRecord>& rows, int row) { return rows[size_t(row - 1)].length; }

}  // namespace

int LASTMOTION(std::optional<int> motion) {
  if (motion) gLastMotion = *motion;
  return gLastMotion;
}

int SKIPPER(int n, int& cargo) { return SKIPPER(n, cargo, LastAppointment()); }

int SKIPPER(int n, int& cargo, int last) {
  int done = n;
  if (cargo + n < 1) done = 1 - cargo;
  else if (cargo + n > last) done = last - cargo;
  cargo += done;
  LASTMOTION(std::abs(done) == 1 ? done : -1);
  return done;
}

std::vector<PresParam> PRESPARAM(int kind, int rowHeight) {
  using P = PresParam;
  switch (kind) {
    case 1:
      return {P{pp::kFont, 0, kNationalFont}, P{pp::kRowHeight, 16, {}}, P{pp::kDataFg, 9, {}},
              P{pp::kDataBg, -2, {}}, P{pp::kHiliteFg, 3, {}}, P{pp::kHiliteBg, -2, {}},
              P{pp::kWidth, 100, {}}, P{110, 5, {}}, P{113, 2, {}}, P{114, 18, {}}, P{115, 18, {}}};
    case 2:
      return {P{pp::kFont, 0, kNationalFont}, P{pp::kRowHeight, 16, {}}, P{pp::kWidth, 279, {}},
              P{110, 4, {}}, P{pp::kDataFg, 9, {}}, P{pp::kDataBg, 0, {}}, P{pp::kFont, 0, "7.ArialBld"},
              P{113, 2, {}}, P{114, 18, {}}, P{pp::kHiliteFg, 0, {}}, P{pp::kHiliteBg, 3, {}},
              P{115, 34, {}}};
    case 3:
      return {P{pp::kFont, 0, kNationalFont}, P{111, 8, {}}, P{pp::kRowHeight, rowHeight, {}},
              P{pp::kWidth, 240, {}}, P{110, 4, {}}, P{pp::kDataFg, 1, {}}, P{pp::kDataBg, 0, {}},
              P{pp::kFont, 0, kNationalFont2}, P{113, 0, {}}, P{114, 18, {}}, P{pp::kHiliteFg, 0, {}},
              P{pp::kHiliteBg, 3, {}}, P{115, 32, {}}};
    default:
      return {P{pp::kFont, 0, kNationalFont}};
  }
}

int rowAfter(int cargo, const std::vector<int>& moves, int last) {
  for (int n : moves) {
    if (cargo + n < 1) cargo = 1;
    else if (cargo + n > last) cargo = last;
    else cargo += n;
  }
  return cargo;
}

std::vector<int> officeHoursMoves(const std::vector<SlotRecord>& rows, int cargo) {
  const int last = static_cast<int>(rows.size());
  if (cargo < 1 || cargo > last || !isClosed(rows, cargo)) return {};
  for (int r = cargo; r >= 1; --r)
    if (!isClosed(rows, r)) return {r - cargo};
  for (int r = cargo; r <= last; ++r)
    if (!isClosed(rows, r)) return {r - cargo};
  return {};
}

Snap snapToStart(const std::vector<SlotRecord>& rows, int cargo, int lastMotion, GridEvent event,
                 int navigateCode) {
  Snap snap;
  const int last = static_cast<int>(rows.size());
  bool up = lastMotion < 0;
  int r = cargo;
  if (r > last || r < 1) {
    snap.handOn = false;
    return snap;
  }
  if (isClosed(rows, r)) {
    snap.moves = officeHoursMoves(rows, r);
    return snap;
  }
  if (event == GridEvent::Keyboard || event == GridEvent::Motion) return snap;

  if (event == GridEvent::Navigate && navigateCode == kNavigateDown && lengthOf(rows, r) > 0) {
    up = false;
    snap.moves.push_back(1);
    r = rowAfter(r, {1}, last);
    snap.handOn = false;  // the browse must not move again
  }
  else if (event == GridEvent::ItemMarked) {
    up = true;
  }
  else if (event == GridEvent::Wheel) {
    snap.wheel = true;
    snap.handOn = false;
    return snap;
  }

  const long length = lengthOf(rows, r);
  if (length < 0) {
    if (up) {
      snap.moves.push_back(static_cast<int>(length));  // back to the entry's first row
    }
    else {
      int to = r;
      while (to < last && lengthOf(rows, to) < 0) ++to;
      snap.moves.push_back(to - r);
    }
  }
  return snap;
}

bool isAppointmentRow(const SlotRecord& row) {
  return !row.key.empty() && row.key.find('%') == std::string::npos;
}

bool isScheduledRow(const SlotRecord& row) { return !row.key.empty(); }

}  // namespace vt
