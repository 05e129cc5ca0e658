#pragma once
// Small helpers shared by the table engine tests.

#include <ostream>

#include "platform/tables/value.h"

namespace vt::tables {
// Readable values in test failure messages.
inline void PrintTo(const Value& v, std::ostream* os) { *os << describe(v); }
}  // namespace vt::tables
