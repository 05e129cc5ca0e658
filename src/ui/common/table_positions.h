#pragma once
// Table positions on the caller's current work area, in its controlling order: the record numbers
// of the first and last record, a skip, and a seek that may look in another work area and another
// order and always puts the work area and order back as they were.
//
// The table engine keeps no "selected" work area of its own; the caller's current work area is
// passed in, and DBFSEEK's other area is named by alias within the caller's workspace.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/tables/value.h"

namespace vt::tables {
class WorkArea;
class Workspace;
}  // namespace vt::tables

namespace vt {

// An order by number (0 natural order) or by tag name; nothing keeps the controlling order.
using OrderChoice = std::variant<std::monostate, size_t, std::string>;

// Goes to the first record and returns its record number.
uint32_t DBFTOP(tables::WorkArea& area);
// Goes to the last record in `order` (the controlling order when none is given) and returns its
// record number; the controlling order stays what it was and the pointer stays on that record.
uint32_t DBFBOTTOM(tables::WorkArea& area, std::optional<size_t> order = std::nullopt);
// Skips `count` records (backward when negative) and returns the record number reached.
uint32_t DBFSKIP(tables::WorkArea& area, long count);
// Seeks `key` in the work area `alias` of `workspace` (`current` when no alias is given), in
// `order` when given, softly when `soft`; that area's order is put back whatever happens, and
// `current` stays the current work area. The searched area stays where the seek left it.
bool DBFSEEK(tables::Workspace& workspace, tables::WorkArea& current, const tables::Value& key,
             std::string_view alias = {}, const OrderChoice& order = {}, bool soft = false);

}  // namespace vt
