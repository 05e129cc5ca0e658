#pragma once
// The records of a shared table that its index has no entry for. Another dBase program (a tool, a
// script) that appends to a table without its compound index leaves the index short: the records
// it appended are in the table, and a look-up by the index does not find them. The stations go on
// with the index they have; what the index lacks is found cheaply, without reading the table:
// every order of the office's tables without a condition holds one entry for each record, deleted
// ones among them (a deletion or a recall changes a record's mark, never its entry), so an order
// that holds as many entries as the table's header counts records lacks none.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vt::tables {
class WorkArea;
}

namespace vt {

// Whether the controlling order of `area` may lack records: it holds fewer entries than the
// table's header counts records. The entries are counted from the headers of the tag's leaves,
// once for each state of the index file; the shortfall is judged under the index's shared lock, so
// that an append of a station at work (the count written before the entries) is not taken for a
// record left out. std::nullopt where the order cannot tell: no compound-index tag, or one with a
// condition or of unique keys, which holds an entry for some records only.
std::optional<bool> orderMayLackRecords(tables::WorkArea& area);

// A record the controlling order has no entry for, with the key the order would hold for it.
struct RecordBesideTheIndex {
  uint32_t record = 0;
  std::string key;
  bool deleted = false;
};

// The records the controlling order of `area` lacks: none, without a read of the table, where it
// lacks none (orderMayLackRecords); otherwise those found by reading the table backward from its
// last record, each record's entry sought in the tag, until as many were found as the entries fall
// short. The records another program appended lie after the records the index was built from, and
// a station's own appends since have their entries, so the read ends a few records from the end.
// std::nullopt where the order cannot tell (see orderMayLackRecords): the caller reads the table.
// The work area stays where it stood.
std::optional<std::vector<RecordBesideTheIndex>> recordsBesideTheIndex(tables::WorkArea& area);

}  // namespace vt
