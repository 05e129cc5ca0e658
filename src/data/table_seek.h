#pragma once
// Finding a record by key on a named index tag, or by reading the table when that tag is not
// attached (a table opened without its index, as tests and tools do, or one whose index was found
// damaged under the running station and set aside: see data/table_trouble.h).

#include <functional>
#include <initializer_list>
#include <string_view>

#include "data/table_defs.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

// Positions the work area on the first visible record whose key fields, joined, begin with
// `key`; false (at end of file) when there is none. The tag, when attached, becomes the active
// order.
bool seekOnTag(tables::WorkArea& area, std::string_view tag, std::string_view key,
               std::initializer_list<std::string_view> keyFields);

// The same for a tag of the office's own tables as table_defs.h defines it, whose key may be any
// expression (the clients' Name): without the tag, the first visible record that the tag's condition
// admits and whose key, computed as the tag computes it, begins with `key` is looked for by reading
// the table. The controlling order stays (natural order once the index was set aside).
bool seekOnTag(tables::WorkArea& area, const TagSpec& tag, std::string_view key);

// Makes tag `tag` the controlling order and runs `step` (a move of the table, a read); true when
// it ran in the tag's order. Where the index is damaged (found so by the order or the step, or set
// aside before) the damage is set aside and told as every path tells it, and `step` runs with the
// table in its own order: the answer is then false, for the caller to read without the tag.
bool inTagOrder(tables::WorkArea& area, std::string_view tag, const std::function<void()>& step);

}  // namespace vt
