#pragma once
// The first code of a prefix that no live client holds: what every maker of a new client's code
// asks (the client editor's save of a new client, the code given to a client another program wrote
// without one, at a booking or at an update, and the imports), so that one code never names two
// clients.
//
// A live client holds its code wherever its record is. The client table's ClientCode order is
// walked from the prefix's first code on, and the records that order lacks are asked as well:
// another dBase program that appended clients without the index leaves them out of it until a
// station writes the index anew (see records_beside_index.h). While the order holds an entry for
// every record, that look costs the count of its entries and a look at the table's header: nothing
// of the table is read. Where the order cannot tell what it lacks (a tag of another program's
// making), is not attached, or was set aside as damaged, the table is read once for the prefix's
// codes instead.
//
// The answer holds for as long as the caller holds the lock its code is stored under (the table's
// file lock, or the table taken whole): no station stores a code meanwhile.
//
// The same rule answers which client holds a code another office, another program or a source file
// gives (seekHeldCode): a client added under a code no look found must be the only one holding it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records_beside_index.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

class CodesInUse;

// The records the ClientCode order lacks, as a caller asked them once (recordsBesideTheIndex with
// that order controlling: nothing where the order cannot tell) while it holds the table whole, so
// that no station appends until it lets go: a run over many records asks once, not at each.
struct AskedBesideTheIndex {
  std::optional<std::vector<RecordBesideTheIndex>> records;
};
// Asks them of `clients` (its order and record as they were afterwards).
AskedBesideTheIndex askBesideTheIndex(tables::WorkArea& clients);

struct FreeCodeLook {
  // Every counter below this one is known to be taken (a run holding the table counts on).
  int from = 1;
  // Records numbered `live` or higher are known not to be deleted (0: none known), so their codes
  // are taken without a read of the record.
  uint32_t live = 0;
  // The codes the office's days, to-do lists and claims still name: as good as taken (a new client
  // given one would take over a removed client's appointments).
  const CodesInUse* inUse = nullptr;
  // Told of each code passed over, in counter order, after the look and with the table free to
  // move: the record of the client holding it, 0 for a code the office's data name.
  std::function<void(const std::string& code, uint32_t record)> passedOver;
  // What the caller asked once (nothing: asked at this look).
  const AskedBesideTheIndex* asked = nullptr;
};

struct FreeCode {
  std::string code;
  // No live client holds a code of the prefix above this one.
  bool openAbove = false;
};

// The lowest free code of `prefix` (four characters) from counter `look.from` on, in the client
// table `clients`; nothing when every counter up to 9999 is taken. Clients whose records are marked
// deleted hold no code. The table stays on its record, in its order, with deleted records hidden
// or shown as they were.
std::optional<FreeCode> firstFreeClientCode(tables::WorkArea& clients, std::string_view prefix,
                                            const FreeCodeLook& look = {});

// Puts `clients` on the live client holding `code` (as stored, blanks after it aside): sought on the
// ClientCode order, then among the records the order lacks (`asked` as FreeCodeLook's); where the
// order cannot tell, is not attached or was set aside as damaged, by reading the table. False, the
// table at its end, when no live client holds it. The controlling order stays, and deleted records
// stay hidden or shown as they were.
bool seekHeldCode(tables::WorkArea& clients, std::string_view code, const AskedBesideTheIndex* asked = nullptr);

}  // namespace vt
