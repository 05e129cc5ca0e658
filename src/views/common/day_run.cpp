#include "views/common/day_run.h"

#include "data/table_trouble.h"

namespace vt {

namespace {

// The run under way on this thread (runs do not nest in the program; an inner one takes what it
// meets, and the outer one goes on as before).
thread_local DayRun* tCurrentRun = nullptr;

}  // namespace

DayRun::DayRun() : outer_(tCurrentRun) { tCurrentRun = this; }

DayRun::~DayRun() { tCurrentRun = outer_; }

bool DayRun::stopsAt(const tables::TableError& error) {
  std::string held = heldFileOf(error);
  if (held.empty()) return false;
  if (heldFile_.empty()) heldFile_ = std::move(held);
  return true;
}

bool DayRun::takesHeld(const tables::TableError& refusal) {
  return tCurrentRun && tCurrentRun->stopsAt(refusal);
}

}  // namespace vt
