#pragma once
// Finding a record by key on a named index tag, or by reading the table when that tag is not
// attached (a table opened without its index, as tests and tools do, or one whose index was found
// damaged under the running station and set aside: see data/table_trouble.h).

#include <initializer_list>
#include <string_view>

namespace vt::tables {
class WorkArea;
}

namespace vt {

// Positions the work area on the first visible record whose key fields, joined, begin with
// `key`; false (at end of file) when there is none. The tag, when attached, becomes the active
// order.
bool seekOnTag(tables::WorkArea& area, std::string_view tag, std::string_view key,
               std::initializer_list<std::string_view> keyFields);

}  // namespace vt
