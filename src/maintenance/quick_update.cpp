/*
 * Carries recent schedule days and clients from one office to another as a zip archive. The
 * sending side filters the two shared tables into work tables in a private folder and packs these
 * with their memo files. The receiving side locks both shared tables, unpacks the archive, checks
 * the work tables' fields and only then writes, replacing a record whose key matches and appending
 * the others. Both sides find the work tables by the same two name constants, and failures come
 * back in the outcome structures.
 */
#include "maintenance/quick_update.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/xstring.h"
#include "data/free_client_code.h"
#include "maintenance/backup.h"
#include "maintenance/work_folder.h"
#include "maintenance/zip_files.h"
#include "platform/tables/table_error.h"
#include "text/dates.h"
#include "views/common/day_record.h"

namespace vt {

namespace fs = std::filesystem;
using tables::Value;
using tables::WorkArea;

// Walks back from today's month and puts each month in front, so the lists end up oldest first and
// the month of `step` lands at entry 13 - step. For a day in March, January comes at step 3 and is
// entry 10; for a day in December it comes at step 12 and is entry 1.
QuickUpdateMonths quickUpdateMonths(Date today) {
  QuickUpdateMonths m;
  Date first = today.firstOfMonth();
  for (int step = 1; step <= 12; ++step) {
    char year[8];
    // The width of five gives a four-digit year its leading blank, as in "January, 2009".
    std::snprintf(year, sizeof year, "%5d", first.year());
    m.captions.insert(m.captions.begin(), CMONTH(first) + "," + year);
    m.firsts.insert(m.firsts.begin(), first);
    if (first.month() == 1 && m.selected == 12 && step > 0) m.selected = 13 - step;
    first = first.addMonths(-1).firstOfMonth();
  }
  return m;
}

EmailCheck checkEmailAddress(const std::string& typed) {
  EmailCheck c;
  std::string packed;
  for (char ch : typed)
    if (ch != ' ') packed += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Padding keeps the length the user typed: "Al @X.Com " has ten characters, eight remain without
  // blanks, and two blanks are added at the end.
  c.text = packed + std::string(typed.size() - packed.size(), ' ');
  if (packed.empty()) return c;
  const size_t at = typed.find('@');
  const size_t dot = typed.rfind('.');
  const bool refused = at == std::string::npos || dot == std::string::npos || dot < at;
  c.state = refused ? EmailCheck::State::Refused : EmailCheck::State::Accepted;
  return c;
}

QuickDumpOutcome writeQuickUpdateArchive(const QuickDumpJob& job) {
  QuickDumpOutcome out;
  std::error_code ec;
  // The previous archive goes first, so that a run that fails cannot leave an older extract in its
  // place.
  fs::remove(job.archive, ec);
  try {
    const fs::path days = job.workFolder / (std::string(kQuickSchedule) + ".DBF");
    const fs::path clients = job.workFolder / (std::string(kQuickClients) + ".DBF");
    {
      // Every live day from the start date on, in date order.
      WorkArea& s = *job.schedule;
      const size_t order = s.orderNumber();
      const uint32_t at = s.recNo();
      // DTOS writes the date as year, month, day in eight digits, so comparing the texts compares
      // the dates.
      const std::string from = DTOS(job.start);
      s.setOrder("ByDate");
      const UnreadableNotes notes{out.incomplete, true};
      out.days = s.copyTo(days, notes.test([&](WorkArea& r) { return !r.deleted() && r.get("ApptDate").text() >= from; }),
                          notes.memo());
      s.setOrder(order);
      s.goTo(at);
    }
    {
      // The last 50 live clients in record order.
      WorkArea& c = *job.clients;
      const size_t order = c.orderNumber();
      const uint32_t at = c.recNo();
      // Order 0 is record order; in a key order the bottom would be the highest key instead of the
      // latest record.
      c.setOrder(size_t{0});
      c.goBottom();
      // Stepping back 49 from the last record makes 50 with the last one counted. At end of file
      // there is no record to start from, and the limit falls back to 1.
      c.skip(-49);
      const uint32_t first = c.eof() ? 1 : c.recNo();
      const UnreadableNotes notes{out.incomplete, false};
      out.clients =
          copyTableRecords(c, clients, [first](WorkArea& r) { return !r.deleted() && r.recNo() >= first; }, notes.memo());
      c.setOrder(order);
      c.goTo(at);
    }
    std::vector<std::string> files;
    for (const fs::path& table : {days, clients}) {
      files.push_back(table.string());
      // The memo file travels with its table, since the table holds only pointers into it.
      files.push_back(fs::path(table).replace_extension(".FPT").string());
    }
    out.archived = ZIPFILE(files, job.archive.string());
    if (!out.archived) out.problem = "the archive " + job.archive.string() + " could not be written";
  } catch (const std::exception& e) {
    out.problem = e.what();
  }
  // Covers both ways of failing, a false from ZIPFILE and an exception, so a half-written archive
  // does not stay behind.
  if (!out.archived) fs::remove(job.archive, ec);
  return out;
}

std::string quickUpdateSubject(Date today) { return "Vantrel Data Update for " + DATETOWORDS(today, true); }

const std::vector<std::string>& quickUpdateClientFields() {
  // Each name here is required of an incoming client table: one that lacks it is refused as not an
  // update. Adding a name therefore also refuses archives made without that field.
  static const std::vector<std::string> fields = {"ClientID", "FirstName", "LastName", "Address1", "Address2",
                                                  "City",     "State",     "ZipCode",  "DayPhone", "BusPhone",
                                                  "CellPhone", "Fax",      "EMail",    "DOB"};
  return fields;
}

// Only a stamp at the very front is replaced, up to its token end, which is kept from the old
// text. A stamp without a token end takes the whole text with it; an empty text becomes just the
// new stamp and a token end.
std::string restampDay(const std::string& text, const std::string& stamp) {
  if (!text.empty() && text.front() == dayrec::kStampMark) {
    const size_t end = text.find(dayrec::kTokenEnd);
    return dayrec::stampToken(stamp) + (end == std::string::npos ? std::string(1, dayrec::kTokenEnd) : text.substr(end));
  }
  return dayrec::stampToken(stamp) + dayrec::kTokenEnd + text;
}

namespace {

bool hasField(WorkArea& t, const std::string& name) { return t.fieldIndex(name) >= 0; }

}  // namespace

QuickApplyOutcome applyQuickUpdate(const QuickApplyJob& job) {
  QuickApplyOutcome out;
  WorkArea& schedule = *job.schedule;
  WorkArea& clients = *job.clients;
  // Both file locks, or none.
  if (!clients.flock()) {
    out.status = QuickApplyOutcome::Status::Locked;
    return out;
  }
  if (!schedule.flock()) {
    clients.unlock();
    out.status = QuickApplyOutcome::Status::Locked;
    return out;
  }
  // Created only once both locks are held, these release them on every later return, the refusal
  // and the failure included.
  tables::UnlockAtEnd releaseClients{clients};
  tables::UnlockAtEnd releaseSchedule{schedule};
  try {
    UNZIPFILE(job.archive.string(), job.workFolder.string());
    const fs::path days = fileInFolder(job.workFolder, std::string(kQuickSchedule) + ".DBF");
    const fs::path people = fileInFolder(job.workFolder, std::string(kQuickClients) + ".DBF");
    std::unique_ptr<WorkArea> dayUpdate;
    std::unique_ptr<WorkArea> clientUpdate;
    // A failure to open or a missing field means the archive is not an update. It has its own
    // handler because nothing has been written yet, unlike failures further down.
    try {
      dayUpdate = WorkArea::open(days, "UpdateFile", tables::OpenOptions{false, true, nullptr, false});
      clientUpdate = WorkArea::open(people, "UpdateClients", tables::OpenOptions{false, true, nullptr, false});
      for (const char* f : {"AcctID", "ApptDate", "Schedule"})
        if (!hasField(*dayUpdate, f)) throw tables::TableError(tables::TableErrc::NoSuchField, f);
      for (const std::string& f : quickUpdateClientFields())
        if (!hasField(*clientUpdate, f)) throw tables::TableError(tables::TableErrc::NoSuchField, f);
    } catch (const std::exception& e) {
      out.status = QuickApplyOutcome::Status::NotAnUpdate;
      out.problem = e.what();
      return out;
    }
    // Taken once, so that all days of one update carry the same stamp.
    const std::string stamp = job.stamp ? job.stamp() : dayrec::formatStamp(secondsSinceMidnightNow());

    // With deleted records hidden, a seek does not land on a deleted day, and the sent day is
    // appended instead of being written into it.
    schedule.setDeletedHidden(true);
    schedule.setOrder("ByAcct");
    for (uint32_t n = 1; n <= dayUpdate->recCount(); ++n) {
      dayUpdate->goTo(n);
      if (dayUpdate->deleted()) continue;
      const Value acct = dayUpdate->get("AcctID");
      const Value date = dayUpdate->get("ApptDate");
      // The key is person code followed by date, joined as read without trimming. Afterwards the
      // table stands on the match or on the new blank record, and the writes below serve both
      // cases.
      const bool found = schedule.seek(Value(acct.text() + date.text()));
      if (!found) {
        if (!schedule.appendBlank()) throw tables::TableError(tables::TableErrc::Io, "no day record could be appended");
      }
      schedule.put("AcctID", acct);
      schedule.put("ApptDate", date);
      schedule.put("Schedule", Value(restampDay(dayUpdate->get("Schedule").text(), stamp)));
      ++(found ? out.daysReplaced : out.daysAdded);
    }

    // A copy, because the optional fields are added to it and the shared list must stay as it is.
    std::vector<std::string> fields = quickUpdateClientFields();
    for (const char* optional : {"Comments", "Alert"})
      if (hasField(clients, optional) && hasField(*clientUpdate, optional)) fields.push_back(optional);
    clients.setDeletedHidden(true);
    clients.setOrder("ClientCode");
    // A sent client updates the live client holding its code, also one another program appended
    // without the client index (asked once: the table's lock keeps other stations' clients out).
    const AskedBesideTheIndex besideTheIndex = askBesideTheIndex(clients);
    for (uint32_t n = 1; n <= clientUpdate->recCount(); ++n) {
      clientUpdate->goTo(n);
      if (clientUpdate->deleted()) continue;
      const bool found = seekHeldCode(clients, clientUpdate->get("ClientID").text(), &besideTheIndex);
      if (!found) {
        if (!clients.appendBlank()) throw tables::TableError(tables::TableErrc::Io, "no client record could be appended");
      }
      // ClientID is among the fields, so an appended client gets its code here too.
      for (const std::string& f : fields) clients.put(f, clientUpdate->get(f));
      ++(found ? out.clientsUpdated : out.clientsAdded);
    }
    out.status = QuickApplyOutcome::Status::Applied;
  } catch (const std::exception& e) {
    out.status = QuickApplyOutcome::Status::Failed;
    out.problem = e.what();
  }
  return out;
}

}  // namespace vt
