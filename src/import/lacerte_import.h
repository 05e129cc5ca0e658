#pragma once
// The client import from the tax program's client file ("DATA1I*.DBF", fields C1_0 to C1_67) by
// its fixed map: the client code made from the tax program's client number, the client with that
// code updated in place, every other client appended. No mapping dialog and no duplicate test.

#include <functional>
#include <string>
#include <string_view>

#include "import/import_run.h"

namespace vt {
namespace tables {
class WorkArea;
}

namespace lacerte {

// Why the table cannot be the tax program's client file: a field of the map missing, or C1_10
// and C1_12 not dates, the others not texts; empty when it can.
std::string structureProblem(const tables::WorkArea& source);

// The client code of a client number: the prefix, then the number without blanks padded on the
// left with "0" to the room the prefix leaves, the whole upper-cased; empty when the number does
// not fit that room (or holds nothing).
std::string clientCode(std::string_view number, std::string_view prefix);

// ISNEWCLIENT: the current source record's client code into `code`, sought as seekHeldCode seeks
// it (the ClientCode order, and the records it lacks: `asked`, when the run asked them once); true
// when no live client has it (the table then stands at its end), false when one has (the table
// stands on that client).
bool ISNEWCLIENT(const tables::WorkArea& source, tables::WorkArea& clients, std::string& code,
                 std::string_view prefix, const AskedBesideTheIndex* asked = nullptr);

// QUOTED: "," and the text trimmed, in double quotes; "," alone for an empty text.
std::string QUOTED(std::string_view text, std::string_view unused = {});
// SOURCEDATA: a one-line summary of the current source record.
std::string SOURCEDATA(const tables::WorkArea& source);

struct LacerteResult {
  ImportResult::Status status = ImportResult::Status::Done;
  long added = 0;
  long updated = 0;
  long skipped = 0;  // no client number or no last name
  long refused = 0;  // a client number too long for the code
  std::string safetyCopy;
  std::vector<IncompleteRecord> safetyCopyLacks;
  std::vector<std::string> problems;
  std::vector<ImportNote> notes;  // the records skipped or refused, by record number
  std::string failure;
};

// The run over the open source table, on the data folder's tables (the client table locked by
// the caller for an Append). Overwrite first makes the Pre-Import copy, then holds the client
// table alone (refused, nothing changes: TableInUse) and empties it. Afterwards the tables are
// reopened for shared use, the client table ordered by Name at its first record.
LacerteResult runLacerteImport(tables::WorkArea& source, ImportMethod method, const ImportProgress& progress = {});

}  // namespace lacerte
}  // namespace vt
