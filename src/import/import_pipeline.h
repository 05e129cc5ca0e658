#pragma once
// The client import's working parts, shared by the comma-separated and the dBase import: the
// import field map and the choice of a source column by its name, the conversion of one source
// record into the values of a client (GETIMPORTDATA), new client codes (CLIENTCODE), the duplicate
// test (ISDUPLICATE) and the fill-empty merge (MERGEIMPORTDATA) on the client table.
//
// Targets are numbered as in the field map: 1 FirstName ... 18 Comments, 19 PREFPHONE and the
// custom client fields after it; the converted record's 20th value holds the custom values.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/date.h"
#include "data/client_codes.h"
#include "data/free_client_code.h"
#include "text/normalise.h"

namespace vt {
struct Settings;
struct EMailField;
class CodesInUse;
namespace tables {
class WorkArea;
}

// One row of the mapping dialog: a target, its caption and the names a column may carry for it.
struct ImportTarget {
  int target = 0;
  std::string caption;
  std::string accepted;     // the accepted names followed by the caption, upper-cased, stripped
  int customPosition = 0;   // the custom field's position 1..15; 0 for a standard target
};

// The rows in building order (top to bottom), the custom rows last (they go on their own page).
// `hasPrefPhone`: the client table has the field PREFPHONE.
std::vector<ImportTarget> importFieldMap(const Settings& s, bool hasPrefPhone);
// The spouse rows (15 to 17) both imports share: the repurposed columns' captions when the spouse
// columns carry user fields, else the spouse captions when spouse data are shown; `add` gets the
// target, the caption and the accepted names.
void importSpouseRows(const Settings& s, const std::function<void(int, std::string, std::string)>& add);

// A column name as it is compared with accepted names: upper-cased, blanks, "_" and "-" removed.
std::string importColumnKey(std::string_view columnName);

// The column each row comes up with, 1-based (0: none): the first column in file order that no
// earlier row has taken and whose key occurs in the row's accepted text. An empty key fits no row.
std::vector<int> chooseImportColumns(const std::vector<ImportTarget>& rows,
                                     const std::vector<std::string>& columnNames);

// Which import a run serves: the comma-separated one, or the dBase one with its own rules (typed
// values, no address split, spouse names as they come, no preferred telephone or custom values).
enum class ImportKind { Csv, DBase };

// What a run needs beyond the settings (the mapping dialog's result and the table's shape).
struct ImportContext {
  ImportKind kind = ImportKind::Csv;
  // By target number (index 0 unused): the source column, 0 when not mapped, -1 without a row.
  std::vector<int> aMapping = std::vector<int>(19, -1);
  struct CustomColumn {
    int position = 0;  // the custom field's position 1..15
    int column = 0;    // the source column, 0 when not mapped
  };
  std::vector<CustomColumn> aCustomFieldMap;
  bool lIsComments = true;
  bool lIsPrefPhone = true;
  // While a run holds the client table alone, only the run adds codes: per code prefix the
  // counter below which every code is taken, so a new code need not count again from 1, and
  // whether the last look found no code of the prefix above it (`openAbove`): the run then takes
  // that counter without looking again, until it stores a code of the prefix at or above it.
  bool tableHeld = false;
  struct CodeCounter {
    int takenBelow = 0;
    bool openAbove = false;
  };
  mutable std::unordered_map<std::string, CodeCounter> codeCounters;
  // Records from this number on were added by the run holding the table (0: none known); a run
  // deletes no record, so a code of theirs is never a retired client's.
  uint32_t addedFrom = 0;
  // The codes the days, the to-do lists and the claims still name, which no new code may be
  // (a run gathers them before it holds the table; nothing: none known).
  std::shared_ptr<const CodesInUse> codesInUse;
  // The records the client index lacks, asked once by a run holding the table (nothing: asked at
  // each look for a code).
  std::shared_ptr<const AskedBesideTheIndex> besideTheIndex;

  // The column of a target, or 0 when it has none.
  int column(int target) const {
    return target > 0 && target < static_cast<int>(aMapping.size()) && aMapping[target] > 0
               ? aMapping[target]
               : 0;
  }
  // The captions of the targets by number (see importTargetCaptions), made at the first note of a
  // run that has none yet: a run notes changes under their captions for many rows.
  mutable std::vector<std::string> captions;
  // The widths of the text fields the report compares, read once by a run holding the table.
  mutable std::vector<int> noteWidths;
  // The states the client editor takes (see clientStates), looked up by a run before it holds
  // the table; a state outside them is stored as read and named in the report. Nothing: no check.
  std::optional<std::vector<std::string>> knownStates;
  std::string caption(int target) const;
  // Fills the map from a chosen column per row of importFieldMap.
  void setColumns(const std::vector<ImportTarget>& rows, const std::vector<int>& columns);
};

// GETFIELDMAP: the source column mapped to a target (0 when none).
int GETFIELDMAP(const std::vector<int>& mapping, int target);

// A value the import did not store as it was read, or a row it skipped: one line of its report.
struct ImportNote {
  long row = 0;        // the source's row, a file's header being row 1; a table's record number
  std::string field;   // the field as the mapping dialog names it; empty for a whole row
  std::string read;    // the value as read
  std::string stored;  // the value stored; empty when none was
  std::string what;    // "changed", "cut to 30 characters", "left empty: ...", or why the row was skipped
  int target = 0;      // the field's target number; 0 for a whole row or a custom field
  std::string readUtf8;  // the value as the file held it (UTF-8), when the code page could not hold it
};

// The converted record `aClientData`.
struct ImportRecord {
  std::array<std::string, 21> text;  // by target; 13 and 17 unused, 20 the custom values
  Date dob;                          // target 13
  Date spouseDob;                    // target 17
  std::string refusal;               // why the record cannot be stored (empty: it can)
  std::vector<ImportNote> notes;     // the values changed, cut or left empty by the conversion

  const std::string& operator[](int target) const { return text[static_cast<size_t>(target)]; }
};

// GETIMPORTDATA: one source record converted by the rules of its targets, with its client code
// (from the source when mapped, else a new one made from the name on `clients`).
// `asRead`: the record's fields as the file held them (UTF-8) when it held characters the code
// page cannot hold (see READCSVLINE); each value stored without them is noted.
ImportRecord GETIMPORTDATA(const ImportContext& ctx, const std::vector<std::string>& record,
                           tables::WorkArea& clients, const std::vector<std::string>* asRead = nullptr);
// Notes on `r` every value the conversion changed in its letters or digits, and settles values
// too long for their column: an e-mail address, a telephone number or a postal code cut short
// would name someone else, so it is left empty; another text is cut. An e-mail column's value
// that is no address is left empty too, and a state the client editor would refuse is noted as
// stored. `read` gives a target's source value (nothing when the target was not read). The
// address's two lines are compared with the one value they came from.
void noteImportChanges(const ImportContext& ctx, ImportRecord& r, tables::WorkArea& clients,
                       const std::function<std::optional<std::string>(int target)>& read);
// The caption of a target as the mapping dialog shows it.
std::string importTargetCaption(int target);
// The same for every target, by number (index 0 unused), the custom targets included.
std::vector<std::string> importTargetCaptions(const Settings& s);

// GETCUSTOMDATA: the custom values of one source record joined, each followed by character 219.
std::string GETCUSTOMDATA(const ImportContext& ctx, const std::vector<std::string>& record);

// What the formaliser takes a target's text for: the names (1, 2, 15, 16) as names, the town (5) as
// a place, anything else as an address line (see TEXTPARSER).
TextKind importTextKind(int target);

// The import's telephone, postal-code and client-code rules on their own.
std::string importPhone(std::string_view value, std::string_view areaCode);
std::string importZipCode(std::string_view value, bool unitedKingdom);
// A date value in the current date format; one followed by a time of day ("02/29/2024 23:59:59",
// as the client export writes a datetime, "2/29/2024 11:59 PM") gives its date. The empty date when
// it is none.
Date importDate(std::string_view value);
// An e-mail value by the e-mail column's picture: a picture with "@R" keeps what its template does
// not put in, another picture the normalised text, no picture the text lower-cased without blanks.
std::string importEMail(std::string_view value, const EMailField& field);
// The characters dropped from a name before it becomes a code prefix: the comma-separated
// import's and the dBase import's (client_codes.h).
inline constexpr std::string_view kCsvCodeStrip = client_codes::kCsvStrip;
inline constexpr std::string_view kDBaseCodeStrip = client_codes::kDBaseStrip;
// The four-character prefix of the codes made for a name.
std::string importCodePrefix(std::string_view name, std::string_view strip = kCsvCodeStrip);
// The lowest free code of a name's prefix, as every code maker finds it (firstFreeClientCode: the
// client table's ClientCode order from counter `from` on, every counter below it being taken, and
// the records that order lacks); nothing when all 9999 are taken. Keeps the current record.
// Records numbered `live` or higher are known not to be deleted (0: none known). A code `inUse`
// names counts as taken. `openAbove`, when given, tells whether no code of the prefix stands
// above the code returned.
std::optional<std::string> CLIENTCODE(tables::WorkArea& clients, std::string_view name, int from = 1,
                                      std::string_view strip = kCsvCodeStrip, uint32_t live = 0,
                                      bool* openAbove = nullptr, const CodesInUse* inUse = nullptr,
                                      const AskedBesideTheIndex* asked = nullptr);
// The code of a record without one of its own, as GETIMPORTDATA makes it: within a run holding
// the table, counted on from the prefix's last code; sets the record's refusal when none is free.
void newImportCode(const ImportContext& ctx, ImportRecord& r, tables::WorkArea& clients, std::string_view strip);
// The record's code: the one read (blanks around it trimmed) padded with zeros to 8 places, refused
// when longer (the refusal calls it the client's `word`, "Code" or "ID"); a new one when none was read.
void takeImportCode(const ImportContext& ctx, ImportRecord& r, tables::WorkArea& clients,
                    const std::optional<std::string>& read, std::string_view word, std::string_view strip);

// The name key of an import record as the client table's Name tag keys a client.
std::string importNameKey(const ImportRecord& r);

// ISDUPLICATE: true when the record is a client on file; the table then stands on that client.
bool ISDUPLICATE(const ImportContext& ctx, const ImportRecord& r, tables::WorkArea& clients);

// MERGEIMPORTDATA: appends a new client (isNew) or fills the empty fields of the current one.
// Throws tables::TableError when the table refuses the write.
void MERGEIMPORTDATA(const ImportContext& ctx, const ImportRecord& r, bool isNew, tables::WorkArea& clients);

// ISNEWCLIENT: whether a client with this telephone number (sought on the Phone_1 order) is
// someone else: true when no client has the number; when one has, false when both dates of birth
// are given and equal, else true only when both the first and the last name differ.
bool ISNEWCLIENT(tables::WorkArea& clients, std::string_view phone, std::string_view firstName,
                 std::string_view lastName, Date dob);

}  // namespace vt
