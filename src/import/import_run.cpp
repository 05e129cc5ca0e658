#include "import/import_run.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/run_context.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "data/client_states.h"
#include "data/codes_in_use.h"
#include "data/data_files.h"
#include "data/safety_stamp.h"
#include "data/table_defs.h"
#include "app/services.h"
#include "maintenance/backup_dialogs.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "platform/tables/workspace.h"
#include "text/format.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

std::string shortName(const std::string& fileName) {
  const size_t cut = fileName.find_last_of("/\\");
  return cut == std::string::npos ? fileName : fileName.substr(cut + 1);
}

}  // namespace

std::string importCountsLine(const ImportResult& r) {
  long changed = 0;
  for (const ImportNote& n : r.notes) changed += !n.field.empty();
  return countText(r.added) + " Added, " + countText(r.merged) + " Merged, " + countText(r.skipped) +
         " Skipped, " + countText(changed) + " Value" + (changed == 1 ? "" : "s") + " Changed";
}

std::vector<std::string> importReportLines(const ImportResult& r, const std::string& fileName) {
  std::vector<std::string> lines{"Import of " + shownPath(shortName(fileName)) + " on " + DTOC(Date::today()),
                                 importCountsLine(r), ""};
  for (const ImportNote& n : r.notes) {
    std::string line = "Row " + std::to_string(n.row) + ": ";
    if (n.field.empty()) {
      line += n.what;
    } else {
      line += n.field + " \"" + n.read + "\" " + n.what;
      if (!n.stored.empty() && n.stored != n.read) line += " to \"" + n.stored + "\"";
    }
    lines.push_back(line);
  }
  return lines;
}

std::string writeSafetyCopy(tables::WorkArea& clients, const std::string& userFolder,
                            std::vector<IncompleteRecord>* lacks) {
  const fs::path folder = fs::path(userFolder) / "Pre-Import";
  fs::path target = freeSafetyName(folder, "Clients", safetyStampNow());
  target += ".DBF";
  std::vector<IncompleteRecord> own;
  const UnreadableNotes notes{lacks ? *lacks : own, false};
  clients.copyTo(target, [](tables::WorkArea& r) { return !r.deleted(); }, notes.memo());
  tables::keepFilesPrivate(folder);
  return target.string();
}

std::string clientSafetyCopy(std::vector<IncompleteRecord>* lacks) {
  tables::WorkArea& shared = dataTables().select(kClientAlias);
  shared.setDeletedHidden(true);
  shared.setOrder("ClientCode");
  return writeSafetyCopy(shared, USERDATAPATH(), lacks);
}

std::string safetyCopyLacksText(const std::string& copy, const std::vector<IncompleteRecord>& lacks) {
  return toldIncomplete("The import's safety copy " + copy,
                        "The Safety Copy Before the Import Was Made:|" + boxLiteral(shownPath(copy)), lacks);
}

bool takeClientTableWhole() {
  dataTables().closeAll();
  if (OPENEXCLUSIVE(kClientTable, kClientAlias)) return true;
  OPENSYSTEMDATAFILES();
  return false;
}

ImportResult runImport(const ImportContext& mapping, const std::string& fileName, const ImportSource& next,
                       int total, ImportMethod method, const ImportProgress& progress, SafetyCopy copy) {
  const Settings& s = settings();
  ImportContext ctx = mapping;
  ctx.tableHeld = true;
  ctx.codeCounters.clear();
  ctx.captions.clear();
  ctx.noteWidths.clear();
  // Looked up while the postal-code table is open: the run closes it with the other tables.
  ctx.knownStates = clientStates(s);
  // The codes of clients no longer on file that days, to-do lists or claims still name: a new
  // client given one would take over those appointments (an Overwrite removes every client).
  if (!ctx.codesInUse) ctx.codesInUse = std::make_shared<const CodesInUse>(CodesInUse::ofTheOffice());
  ImportResult result;
  // A day another station is stopped in the middle of writing may book any code: no client is
  // given one until every day could be read.
  if (!ctx.codesInUse->whole()) {
    result.status = ImportResult::Status::TableInUse;
    result.refusal = ctx.codesInUse->notWholeText("No " + s.cClientLabel + " Records Were Imported!");
    return result;
  }
  tables::Workspace& ws = dataTables();
  if (copy == SafetyCopy::Always || method == ImportMethod::Overwrite) result.safetyCopy = clientSafetyCopy(&result.safetyCopyLacks);
  // The client table is taken whole, or nothing is changed.
  if (!takeClientTableWhole()) {
    result.status = ImportResult::Status::TableInUse;
    return result;
  }
  if (progress.start) progress.start(total);
  try {
    tables::WorkArea& clients = ws.select(kClientAlias);
    clients.setDeletedHidden(true);
    clients.setOrder("ClientCode");
    if (method == ImportMethod::Overwrite) clients.zap();
    ctx.addedFrom = clients.recCount() + 1;
    // Held whole, the table takes no other station's clients until the run ends: the records its
    // index lacks (another program appended them without it) are asked once, for every code the
    // run looks for or makes.
    ctx.besideTheIndex = std::make_shared<const AskedBesideTheIndex>(askBesideTheIndex(clients));
    // The whole run is one batch: the client table's index files are marked as being changed
    // once, their pages written once at the end, and the records and memos are written whenever
    // some megabytes of them have collected (see WorkArea::Batch).
    tables::WorkArea::Batch batch(clients);
    ImportRecord r;
    std::string skipped;
    // The row that added each record the run appended, by record number from ctx.addedFrom on
    // (the run holds the table alone, so its records follow one another at the table's end); 0
    // where none did.
    std::vector<long> addedRows;
    // Most rows of an office's file leave a note (a name put in capitals, a row merged): room for
    // one a row is made at once, so that the notes of a large file are not moved again and again
    // as they grow (beyond it they grow as they need).
    result.notes.reserve(static_cast<size_t>(std::max(total, 0)));
    // Rows as the office sees them: a file's header is row 1, a table's first record is 1.
    long line = ctx.kind == ImportKind::DBase ? 0 : 1;
    for (;;) {
      skipped.clear();
      r = ImportRecord{};
      const bool more = next(r, ctx, clients, skipped);
      ++line;
      const auto skip = [&](const std::string& why) {
        ++result.skipped;
        result.notes.push_back({line, "", "", "", "skipped: " + why, 0, {}});
      };
      if (!skipped.empty()) {
        result.problems.push_back("line " + std::to_string(line) + ": " + skipped);
        skip(skipped);
        if (progress.step) progress.step();
        continue;
      }
      if (!more) break;
      const bool noName = r[1].empty() || (r[2].empty() && !s.Allow_Company_Names);
      if (noName) {
        skip(r[1].empty() ? "no " + Lower(ctx.caption(1)) : "no last name (company names are not allowed)");
      } else if (!r.refusal.empty()) {
        ++result.refused;
        result.problems.push_back("line " + std::to_string(line) + ": " + r.refusal);
        skip(r.refusal);
      } else {
        for (ImportNote& n : r.notes) {
          n.row = line;
          result.notes.push_back(std::move(n));
        }
        // An Overwrite tests nothing against the old clients (they are gone), but a second record
        // with a code already read is merged into the first rather than stored twice.
        const bool codeMapped = GETFIELDMAP(ctx.aMapping, 14) > 0;
        if ((method == ImportMethod::Append || codeMapped) && ISDUPLICATE(ctx, r, clients)) {
          // The row goes into a client on file, or one an earlier row of this run added: the
          // report names it, so the office can see which rows became one client.
          const std::string code = RTrim(clients.get("ClientID").text());
          std::string into = "merged into " + s.cClientLabel + " " + code + " (" +
                             AllTrim(RTrim(clients.get("FirstName").text()) + " " +
                                     RTrim(clients.get("LastName").text())) + ")";
          if (const uint32_t at = clients.recNo();
              at >= ctx.addedFrom && at - ctx.addedFrom < addedRows.size() && addedRows[at - ctx.addedFrom] > 0)
            into += ", added from row " + std::to_string(addedRows[at - ctx.addedFrom]);
          MERGEIMPORTDATA(ctx, r, false, clients);
          ++result.merged;
          result.notes.push_back({line, "", "", "", std::move(into), 0, {}});
        } else {
          MERGEIMPORTDATA(ctx, r, true, clients);
          ++result.added;
          if (const uint32_t at = clients.recNo(); at >= ctx.addedFrom) {
            if (at - ctx.addedFrom >= addedRows.size()) addedRows.resize(at - ctx.addedFrom + 1, 0);
            addedRows[at - ctx.addedFrom] = line;
          }
        }
      }
      if (progress.step) progress.step();
    }
    batch.finish();
  } catch (const tables::TableError& e) {
    result.status = ImportResult::Status::WriteFailed;
    result.failure = e.what();
  }
  result.message = countText(result.added + result.merged) + " " + s.cClientLabel + " Records Imported from\r\n" +
                   shownPath(shortName(fileName));
  ws.closeAll();
  OPENSYSTEMDATAFILES();
  return result;
}

ImportResult IMPORTDATA(const ImportContext& ctx, const std::string& fileName, CsvFile& file,
                        ImportMethod method, const ImportProgress& progress) {
  size_t expected = 0;
  if (tables::WorkArea* shared = dataTables().find(kClientAlias))
    expected = shared->fieldCount() + static_cast<size_t>(std::max(settings().nClientFields, 0));
  std::vector<std::string> fields;
  std::vector<std::string> asRead;
  const ImportSource next = [&](ImportRecord& record, const ImportContext& run, tables::WorkArea& clients,
                                std::string& skipped) {
    if (READCSVLINE(file, fields, expected, &asRead)) {
      record = GETIMPORTDATA(run, fields, clients, &asRead);
      return true;
    }
    // A line of one value (an empty line, say) is no record; reading goes on to the file's end.
    if (!file.atEnd()) skipped = fields[0].empty() ? "an empty line was skipped" : "a line without separators was skipped";
    return false;
  };
  return runImport(ctx, fileName, next, std::max(file.lineCount() - 1, 1), method, progress);
}

}  // namespace vt
