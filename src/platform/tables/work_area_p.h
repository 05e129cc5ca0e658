#pragma once
// What the work area's source files share and its header keeps to itself.

#include "platform/tables/index_io.h"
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

}  // namespace vt::tables
