/*
 * Copies clients from a tax program's table into the client table, one source record at a time. A
 * caller can check the source's fields first with structureProblem; runLacerteImport then reads
 * those fields by name without checking again. For each record, ISNEWCLIENT derives the code and
 * leaves a matching client current, so the writes that follow land on that client or on a newly
 * appended one. The fixed map fills the fields, then two passes tidy the phone numbers on the
 * stored record. Both methods end by closing and reopening the tables, unless an Overwrite could
 * not get the table to itself.
 */
#include "import/lacerte_import.h"

#include <algorithm>
#include <cctype>

#include "app/run_context.h"
#include "app/settings.h"
#include "core/xstring.h"
#include "data/client_codes.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/tables/field_text.h"
#include "platform/tables/table_error.h"
#include "platform/tables/value.h"
#include "platform/tables/work_area.h"
#include "platform/tables/workspace.h"
#include "text/format.h"
#include "text/normalise.h"

namespace vt::lacerte {

using tables::Value;
using tables::WorkArea;

namespace {

// Serves ZIP codes as well as phone numbers: "(555) 123-4567" becomes "5551234567", and
// "12345-6789" becomes "123456789".
constexpr std::string_view kPhoneStrip = " ()-";

// Parsed texts: as a person's name, a town, or an address line (see TEXTPARSER).
enum class Rule { Name, Place, Address, Upper, Stripped, Date, EMail };

// The source field must exist, as structureProblem checks; a client field the table lacks is
// passed over during the run.
struct Row {
  const char* source;
  const char* client;
  Rule rule;
};

// The fixed map, in the order it is applied.
constexpr Row kMap[] = {
    {"C1_2", "FirstName", Rule::Name},     {"C1_3", "SpouseFN", Rule::Name},     {"C1_4", "LastName", Rule::Name},
    {"C1_5", "SpouseLN", Rule::Name},      {"C1_10", "DOB", Rule::Date},         {"C1_12", "SpouseDOB", Rule::Date},
    {"C1_14", "Address1", Rule::Address},  {"C1_21", "Address2", Rule::Address}, {"C1_15", "City", Rule::Place},
    {"C1_16", "State", Rule::Upper},       {"C1_17", "ZipCode", Rule::Stripped}, {"C1_19", "DayPhone", Rule::Stripped},
    {"C1_28", "BusPhone", Rule::Stripped}, {"C1_40", "Fax", Rule::Stripped},     {"C1_67", "CellPhone", Rule::Stripped},
    {"C1_57", "EMail", Rule::EMail},
};

bool blank(std::string_view s) { return AllTrim(s).empty(); }

bool hasField(const WorkArea& area, std::string_view name) { return area.fieldIndex(name) >= 0; }

// A value with the rest of its characters all digits once the word and punctuation are gone:
// the tax program's way of keeping a cell phone in the e-mail field ("Cell 555-1234").
std::string cellNumberIn(std::string_view email) {
  if (email.find('@') != std::string_view::npos) return {};
  // "Cell 555-1234" leaves "5551234" and is taken; "Cell 555-1234 Bob" still holds letters and
  // gives an empty result, so the e-mail field stays as it is.
  const std::string rest = TEXTPARSER(email, "CcEeLl#()- ");
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isdigit(c); })) return {};
  return rest;
}

}  // namespace

// A field of the wrong type is reported at once, ahead of any missing one; otherwise the first
// missing field is named. An empty text means the source can be read.
std::string structureProblem(const WorkArea& source) {
  std::vector<std::string> missing;
  const auto type = [&](const char* name) { return source.field(source.fieldIndex(name)).type; };
  for (const char* name : {"C1_0", "C1_2", "C1_3", "C1_4", "C1_5", "C1_10", "C1_12", "C1_14", "C1_21", "C1_15", "C1_16",
                           "C1_17", "C1_19", "C1_28", "C1_40", "C1_67", "C1_57"}) {
    // Must come before the type is asked: a missing field has a negative index, which cannot be
    // used to look up its type.
    if (!hasField(source, name)) {
      missing.push_back(name);
      continue;
    }
    const char t = type(name);
    const bool isDateField = std::string_view(name) == "C1_10" || std::string_view(name) == "C1_12";
    if (isDateField ? t != 'D' : (t != 'C' && t != 'M' && t != 'V'))
      return std::string("the field ") + name + (isDateField ? " is no date" : " is no text");
  }
  if (!missing.empty()) return "the field " + missing.front() + " is missing";
  return {};
}

std::string clientCode(std::string_view number, std::string_view prefix) {
  return client_codes::taxProgramCode(number, prefix);
}

bool ISNEWCLIENT(const WorkArea& source, WorkArea& clients, std::string& code, std::string_view prefix,
                 const AskedBesideTheIndex* asked) {
  // An empty code also returns true, without a search, so the caller must test the code before it
  // appends anything.
  code = clientCode(tables::fieldText(source, "C1_0"), prefix);
  // The record found stays current under the caller's order.
  return code.empty() || !seekHeldCode(clients, code, asked);
}

// The separator comes first, so results can be joined directly: "Ann" gives ,"Ann" and a blank
// text gives a lone comma that keeps its column.
std::string QUOTED(std::string_view text, std::string_view) {
  const std::string t = AllTrim(text);
  return t.empty() ? std::string(",") : ",\"" + t + "\"";
}

std::string SOURCEDATA(const WorkArea& source) {
  const std::string name = TEXTPARSER(tables::fieldText(source, "C1_2"), {}, TextKind::Name) + " " +
                           TEXTPARSER(tables::fieldText(source, "C1_4"), {}, TextKind::Name);
  const std::string place = TEXTPARSER(tables::fieldText(source, "C1_15"), {}, TextKind::Place) + ", " +
                            Upper(TEXTPARSER(tables::fieldText(source, "C1_16")));
  // Fixed columns: the number right-aligned in 8, then name and place in 25 each, with the phone
  // last because its length varies.
  return PadL(STRIPCHAR(tables::fieldText(source, "C1_0"), " "), 8) + "  " + PadR(name, 25) + " " + PadR(place, 25) + " " +
         TEXTPARSER(tables::fieldText(source, "C1_19"), kPhoneStrip);
}

LacerteResult runLacerteImport(WorkArea& source, ImportMethod method, const ImportProgress& progress) {
  const Settings& s = settings();
  LacerteResult result;
  tables::Workspace& ws = dataTables();
  if (method == ImportMethod::Overwrite) {
    // The copy reads the shared client table, so it has to be made before takeClientTableWhole
    // closes every table. If the table cannot be had, that function has already reopened the
    // system's tables, and returning here is enough.
    result.safetyCopy = clientSafetyCopy(&result.safetyCopyLacks);
    if (!takeClientTableWhole()) {
      result.status = ImportResult::Status::TableInUse;
      return result;
    }
  }
  source.setDeletedHidden(true);
  if (progress.start) progress.start(static_cast<int>(std::max<uint32_t>(source.recCount(), 1)));
  try {
    WorkArea& clients = ws.select(kClientAlias);
    clients.setDeletedHidden(true);
    clients.setOrder("Name");
    if (method == ImportMethod::Overwrite) clients.zap();
    // A run holding the table whole asks once which records the client index lacks (none, after
    // the zap); one beside other stations asks at every code.
    std::optional<AskedBesideTheIndex> asked;
    if (method == ImportMethod::Overwrite) asked = askBesideTheIndex(clients);
    // Index marks once for the whole run on the table held whole, the records written in a few
    // large writes (see WorkArea::Batch).
    WorkArea::Batch together(clients);
    for (source.goTop(); !source.eof(); source.skip()) {
      // Counted before the checks, so records left out by a continue still move the progress on.
      if (progress.step) progress.step();
      if (blank(tables::fieldText(source, "C1_0")) || blank(tables::fieldText(source, "C1_4"))) {
        ++result.skipped;
        result.notes.push_back({static_cast<long>(source.recNo()), "", "", "", "skipped: no client number or no last name", 0, {}});
        continue;
      }
      std::string code;
      const bool isNew = ISNEWCLIENT(source, clients, code, s.cImportPrefix, asked ? &*asked : nullptr);
      // A blank client number was turned away above, so an empty code here means the number could
      // not be made into one. Nothing has been appended yet.
      if (code.empty()) {
        ++result.refused;
        result.problems.push_back("the client number \"" + AllTrim(tables::fieldText(source, "C1_0")) +
                                  "\" is too long for a code");
        result.notes.push_back({static_cast<long>(source.recNo()), "", "", "", "skipped: " + result.problems.back(), 0, {}});
        continue;
      }
      // Each client's record and keys are written once, with all its values.
      const WorkArea::PutScope oneWrite(clients);
      if (isNew) {
        // The new record becomes the current one, and each put below writes to it. The throw is
        // caught at the end of this function and reported as WriteFailed.
        if (!clients.appendBlank())
          throw tables::TableError(tables::TableErrc::LockFailed, "the client table took no new record");
        clients.put("ClientID", Value(code));
        ++result.added;
      } else {
        ++result.updated;
      }
      for (const Row& row : kMap) {
        if (!hasField(clients, row.client)) continue;
        const Value v = source.get(row.source);
        if (row.rule == Rule::Date) {
          // An empty source date leaves the date on file alone, just as a blank text does below:
          // an update replaces values but does not erase them with blanks.
          if (v.isDate() && !v.date().isEmpty()) clients.put(row.client, v);
          continue;
        }
        const std::string text = v.isText() ? v.text() : std::string();
        if (blank(text)) continue;
        std::string stored;
        switch (row.rule) {
          case Rule::Name: stored = TEXTPARSER(text, {}, TextKind::Name); break;
          case Rule::Place: stored = TEXTPARSER(text, {}, TextKind::Place); break;
          case Rule::Address: stored = TEXTPARSER(text); break;
          case Rule::Upper: stored = Upper(TEXTPARSER(text)); break;
          case Rule::Stripped: stored = TEXTPARSER(text, kPhoneStrip); break;
          // Lower case matters beyond tidiness: the search for "cell" further down would not find
          // "Cell".
          case Rule::EMail: stored = Lower(STRIPCHAR(text, " ")); break;
          case Rule::Date: break;
        }
        clients.put(row.client, Value(stored));
      }
      // A cell phone already present is kept. Otherwise "Cell 555-1234", stored above as
      // "cell555-1234", moves to CellPhone as "5551234" and the e-mail is blanked.
      if (hasField(clients, "CellPhone") && hasField(clients, "EMail") && blank(clients.get("CellPhone").text())) {
        const std::string email = RTrim(clients.get("EMail").text());
        if (email.find("cell") != std::string::npos) {
          if (const std::string number = cellNumberIn(email); !number.empty()) {
            clients.put("CellPhone", Value(number));
            clients.put("EMail", Value(" "));
          }
        }
      }
      // Runs after the move above, so a number taken from the e-mail field gets its area code too.
      // With a default of "212", "5551234" becomes "2125551234"; a value of any other length is
      // left alone.
      for (const char* phone : {"BusPhone", "DayPhone", "CellPhone", "Fax"}) {
        if (!hasField(clients, phone)) continue;
        const std::string value = clients.get(phone).text();
        if (TRIMLEN(AllTrim(value)) == 7) clients.put(phone, Value(s.cDefault_Area_Code + RTrim(value)));
      }
    }
    // Kept inside the try, so that a TableError from the last writes is also reported as
    // WriteFailed.
    together.finish();
  } catch (const tables::TableError& e) {
    result.status = ImportResult::Status::WriteFailed;
    result.failure = e.what();
  }
  // Reached after a failure as well, with the counts so far kept in the result. Closing ends an
  // Overwrite's sole hold on the client table, and the work area must be looked up afresh
  // afterwards.
  ws.closeAll();
  OPENSYSTEMDATAFILES();
  if (WorkArea* clients = ws.find(kClientAlias)) {
    clients->setOrder("Name");
    clients->goTop();
  }
  return result;
}

}  // namespace vt::lacerte
