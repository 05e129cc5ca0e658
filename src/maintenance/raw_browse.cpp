/*
 * Deletes a day from the raw schedule browse and carries its text to and from an editor. Both
 * writing functions take a one-try lock on the record and hold it until they return. An edit runs
 * from the stored text through editor lines and back, is compared with what the record holds now,
 * and gets a new save stamp from the quick update's `restampDay`.
 */
#include "maintenance/raw_browse.h"

#include "core/date.h"
#include "core/xstring.h"
#include "data/day_reading.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "maintenance/quick_update.h"

namespace vt {

using tables::Value;
using tables::WorkArea;

namespace {

constexpr char kTokenEndByte = '\xAE';

std::string dateOfRecord(WorkArea& schedule) { return DTOC(STOD(Trim(schedule.get("ApptDate").text()))); }

}  // namespace

BrowseDelete retireBrowsedDay(WorkArea& schedule, uint32_t recno, const std::function<bool(const std::string&)>& confirm) {
  // Deleted records must be visible here, so that `goTo` reaches one and the test below can refuse
  // it.
  tables::ShowDeleted all(schedule);
  schedule.goTo(recno);
  if (schedule.eof() || schedule.deleted() || schedule.get("AcctID").text().find('%') != std::string::npos)
    return BrowseDelete::Refused;
  // The lock comes before the question, so other stations cannot change the record while the user
  // decides.
  if (!schedule.rlock(recno)) return BrowseDelete::Refused;
  tables::UnlockAtEnd release{schedule};
  const std::string question = "Are You Sure You Want to Delete|" + PERSONNAME(Trim(schedule.get("AcctID").text())) +
                               " on " + dateOfRecord(schedule) + "?";
  if (!confirm(question)) return BrowseDelete::Declined;
  // The keys are overwritten before the deletion mark, so the record no longer carries its old
  // person and date.
  for (const char* field : {"AcctID", "ApptDate", "Schedule"}) schedule.put(field, Value(kRetiredKey));
  schedule.deleteRecord();
  return BrowseDelete::Retired;
}

std::string browsedDayText(WorkArea& schedule) {
  if (std::optional<std::string> text = dayText(schedule)) return std::move(*text);
  return kDayNotReadableText;
}

std::string dayEditHeading(WorkArea& schedule) {
  return "Schedule of " + PERSONNAME(Trim(schedule.get("AcctID").text())) + " for " + dateOfRecord(schedule);
}

std::string dayTextForEditing(const std::string& stored) {
  std::string out;
  for (char c : stored) {
    if (c == kTokenEndByte) out += "\r\n";
    else out += c;
  }
  return out;
}

std::string dayTextFromEditing(const std::string& edited) {
  std::string out;
  for (size_t i = 0; i < edited.size(); ++i) {
    // CR LF counts as one break, so its LF is skipped; otherwise each line end would make two
    // tokens.
    if (edited[i] == '\r' && i + 1 < edited.size() && edited[i + 1] == '\n') {
      out += kTokenEndByte;
      ++i;
    } else if (edited[i] == '\n' || edited[i] == '\r') {
      out += kTokenEndByte;
    } else {
      out += edited[i];
    }
  }
  return out;
}

DayEditOutcome storeEditedDay(WorkArea& schedule, uint32_t recno, const std::string& opened, const std::string& edited,
                              const std::string& stamp) {
  tables::ShowDeleted all(schedule);
  if (!schedule.rlock(recno)) return DayEditOutcome::Locked;
  tables::UnlockAtEnd release{schedule};
  schedule.goTo(recno);
  // Compared under the lock, so nothing can change between the test and the write. `opened` must
  // be the stored text, not the editor's form of it.
  if (schedule.deleted() || schedule.get("Schedule").text() != opened) return DayEditOutcome::ChangedElsewhere;
  // Line breaks become token ends first, because `restampDay` needs the token end to see where the
  // old stamp stops.
  schedule.put("Schedule", Value(restampDay(dayTextFromEditing(edited), stamp)));
  return DayEditOutcome::Stored;
}

}  // namespace vt
