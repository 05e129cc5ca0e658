#include "search/bulk/repeat_booking.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "app/settings.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "data/lookups.h"
#include "data/table_trouble.h"
#include "data/time_grid.h"
#include "mail/appointment_time.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "text/dates.h"
#include "text/format.h"
#include "views/common/day_record.h"
#include "views/common/day_run.h"
#include "views/common/schedule_store.h"

namespace vt {

namespace {

const char kAddedMark = '\xFA';  // 250: shows as a middle dot

// The grid rows an entry of `length` minutes takes: whole rows, at least one.
int rowsOf(long length, int interval) {
  if (interval <= 0) return 1;
  return std::max<int>(1, static_cast<int>((length + interval - 1) / interval));
}

}  // namespace

Date nextOccurrence(Date d, int step) {
  if (step == 28 && (d + 28).month() == d.month() && (d + 28).year() == d.year()) d = d + 7;
  return d + step;
}

std::vector<std::string> dayOccupancy(std::string_view dayText) {
  const Settings& s = settings();
  const int rows = LastAppointment();
  std::vector<std::string> occupancy(static_cast<size_t>(std::max(rows, 0)), " ");
  bool blocked = false;
  dayrec::forEachToken(dayText, [&](std::string_view token, int) {
    if (blocked || Empty(token)) return;
    switch (dayrec::tokenKind(token)) {
      case dayrec::TokenKind::Lock: blocked = true; return;
      case dayrec::TokenKind::Location:
        if (LOCATIONLOCKED(LOCATIONITEM(Val(token.substr(1))))) blocked = true;
        return;
      case dayrec::TokenKind::Entry: {
        const dayrec::DayEntry e = dayrec::parseEntry(token);
        const int first = static_cast<int>(std::floor(SLOT(static_cast<double>(e.start))));
        if (first < 1 || first > rows) return;
        const std::string key = e.key.empty() ? std::string(dayrec::kMissingKey) : e.key;
        const int last = std::min(rows, first + rowsOf(e.length, s.Schedule_Interval) - 1);
        for (int r = first; r <= last; ++r) occupancy[static_cast<size_t>(r - 1)] = key;
        return;
      }
      default: return;
    }
  });
  if (blocked) return {};
  return occupancy;
}

std::optional<std::vector<std::string>> LOADDAYSSCHEDULE(ScheduleStore& store, std::string_view personCode, Date date) {
  if (!store.seekDay(personCode, date)) return dayOccupancy({});
  const std::optional<std::string> text = dayText(store.table());
  if (!text) return std::nullopt;
  return dayOccupancy(*text);
}

bool COULDNOTLOCK(ScheduleStore& store, std::string_view personCode, Date date, double now) {
  tables::WorkArea& area = store.table();
  if (area.eof()) {
    // A new day: made only while it is still missing (another station may be making it now),
    // then looked up again, whoever made it.
    const std::string none;
    const std::string text = dayrec::stampToken(dayrec::formatStamp(now)) + dayrec::kTokenEnd +
                             dayrec::locationToken(1) + dayrec::kTokenEnd;
    StoreOutcome outcome = store.UPDATESCHEDULE(personCode, date, text, &none);
    if (outcome != StoreOutcome::Stored && outcome != StoreOutcome::Stale) return true;
    if (!store.seekDay(personCode, date)) return true;
  }
  if (area.rlock()) return false;
  // A day another station is changing is passed at once; the table's lock is held for the moment
  // a day is made, or by a station stopped in the middle of a save.
  if (!area.tableLockedElsewhere()) return true;
  if (store.SCHEDULERECORDLOCKED()) return false;
  store.refusedLock();  // a table held through every try is handed to the run, which stops
  return true;
}

bool BLOCKISOPEN(Date date, int nRow, int nSlots, const std::vector<std::string>& occupancy, std::string& refusal) {
  const Settings& s = settings();
  const int rows = LastAppointment();
  nSlots = std::min(nSlots, rows);
  const int weekday = date.dow();
  const OfficeHours hours = weekday >= 1 ? s.aOfficeHours[static_cast<size_t>(weekday - 1)] : OfficeHours{};
  for (int r = nRow; r <= nRow + nSlots - 1; ++r) {
    const long t = s.Day_Start + static_cast<long>(r - 1) * s.Schedule_Interval;
    if (r < 1 || r > rows || r > static_cast<int>(occupancy.size())) {
      refusal = "! Office Closed at " + RESULTSTEXT(t, date);
      return false;
    }
    if (occupancy[static_cast<size_t>(r - 1)] != " ") {
      refusal = "! Schedule Conflict at " + RESULTSTEXT(t, date);
      return false;
    }
    if (t < hours.opening || t >= hours.closing) {
      refusal = "! Office Closed at " + RESULTSTEXT(t, date);
      return false;
    }
  }
  return true;
}

std::string RESULTSTEXT(long minute, Date date) {
  return APPOINTMENTSTARTTIME(minute) + " on " + Left(CDOW(date), 3) + ". " + Left(CMONTH(date), 3) +
         PadL(std::to_string(date.day()), 3) + "," + PadL(std::to_string(date.year()), 5) + CRLF();
}

std::string eventCount(long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (long at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), 1, ',');
  return n < 0 ? "-" + digits : digits;
}

std::string countWas(long n, std::string_view noun) {
  return eventCount(n) + " " + std::string(noun) + PLURAL(static_cast<double>(n)) + (n == 1 ? " Was" : " Were");
}

std::string resultParagraph(std::string_view boxText) { return StrTran(boxText, "|", CRLF()) + CRLF(2); }

std::string notReadParagraph(long n) {
  return resultParagraph(countWas(n, "Day") + " Not Read: " + (n == 1 ? "Its" : "Their") + " Text Is Damaged.|" +
                         kRepairDatabasesLine + "|Leaves Out What Cannot Be Read.");
}

std::string cannotBeReadLine(std::string_view personCode, Date date) {
  return "! Cannot Be Read: " + DATETOWORDS(date) + ", " + PERSONNAME(personCode) + CRLF();
}

std::string repeatSummary(long added, long skipped) {
  if (skipped == 0)
    return "* " + eventCount(added) + " Event" + PLURAL(static_cast<double>(added)) +
           (added > 1 ? " were" : " was") + " Added Successfully.";
  const long possible = added + skipped;
  return "! " + eventCount(added) + " of " + eventCount(possible) + " Possible Event" +
         PLURAL(static_cast<double>(possible)) + (added > 0 ? " were" : " was") + " added.";
}

std::string copyEntryToken(long start, std::string_view key, long typeCode, long length, std::string_view notes,
                           std::string_view user) {
  using dayrec::EntryText;
  const char end = dayrec::kFieldEnd;
  std::string token = std::to_string(start) + end;
  token += dayrec::cleanEntryText(key, EntryText::Plain) + end;
  token += std::to_string(typeCode) + end;
  token += std::to_string(length) + end;
  token += dayrec::cleanEntryText(notes, EntryText::Notes) + end;
  token += dayrec::cleanEntryText(user, EntryText::Plain) + end;
  token += end;  // the status-by user: none
  token += dayrec::kTokenEnd;
  return token;
}

std::string textWithCopy(std::string_view stored, std::string_view newStamp, long location,
                         std::string_view entryToken) {
  std::string text = dayrec::stampToken(newStamp) + dayrec::kTokenEnd;
  if (Empty(stored)) {
    text += dayrec::locationToken(location) + dayrec::kTokenEnd;
  } else {
    // Only a save stamp goes: a day written without one keeps every byte.
    std::string_view rest = stored;
    if (rest.front() == dayrec::kStampMark) {
      const size_t end = rest.find(dayrec::kTokenEnd);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    std::string kept = RTrim(rest);
    // A text cut off after its last entry still ends that entry before the copy.
    if (!kept.empty() && kept.back() != dayrec::kTokenEnd) kept += dayrec::kTokenEnd;
    text += kept;
  }
  return text + std::string(entryToken);
}

std::string repeatItemWords(std::string_view key) {
  if (key.find("%Break") != std::string_view::npos) {
    const int position = key.empty() ? 0 : key.back() - '0';
    return "a " + BREAKLABEL(position);
  }
  if (key.find("%Task") != std::string_view::npos) return "This Task";
  return "This Appointment";
}

std::string repeatPeriodWords(int step) {
  return std::string("Every ") + (step == 1 ? "Day" : step == 7 ? "Week" : "Month");
}

bool SCHEDULEFORWARD(ScheduleStore& store, std::string_view personCode, const RepeatItem& item, Date date,
                     long location, int step, int count, const std::optional<std::string>& label,
                     const RepeatHooks& hooks) {
  const Settings& s = settings();
  const int rows = rowsOf(item.length, s.Schedule_Interval);
  const long typeCode = APPTTYPECODE(item.typeIndex);
  const long start = s.Day_Start + static_cast<long>(s.Schedule_Interval) * (item.row - 1);
  const std::string period = repeatPeriodWords(step);
  const std::string words = repeatItemWords(item.key);
  if (count != 1 &&
      !hooks.confirm("Are You Sure You Want to|Schedule " + words + "|" + period + " for " + label.value_or("") + "?"))
    return false;
  const std::string shortWords = words.substr(std::min(words.size(), words.find(' ') + 1));
  std::shared_ptr<void> threads = hooks.stopThreads ? hooks.stopThreads() : nullptr;

  const std::string entry = copyEntryToken(start, item.key, typeCode, item.length, item.notes, hooks.userName);
  tables::WorkArea& area = store.table();
  long added = 0;
  long skipped = 0;
  long notTried = 0;
  long notRead = 0;
  std::string results;
  Date d = date;
  auto refuse = [&](const std::string& line) {
    ++skipped;
    results += line;
    hooks.clink();
  };
  // A day whose text cannot be read for good: not booked, listed, and the series goes on.
  auto notReadAt = [&](Date day) {
    ++notRead;
    results += cannotBeReadLine(personCode, day);
    hooks.clink();
  };
  // The run ends before its results are shown: the window runs an event loop of its own.
  std::optional<DayRun> run(std::in_place);
  for (int occurrence = 1; occurrence <= count; ++occurrence) {
    d = nextOccurrence(d, step);
    if (!s.Working_Days[static_cast<size_t>(d.dow() - 1)]) continue;
    // A file another station holds through the whole wait would be met again by every later date.
    if (!run->goesOn()) {
      ++notTried;
      results += "- Not Tried at " + RESULTSTEXT(start, d);
      continue;
    }
    // An engine error over a file held through the whole wait (a read of the day waiting on its
    // index) stops the run as a held file the store met does.
    try {
      const std::optional<std::vector<std::string>> seen = LOADDAYSSCHEDULE(store, personCode, d);
      if (!seen) {
        notReadAt(d);
        continue;
      }
      if (seen->empty()) {
        refuse("! Schedule Blocked at " + RESULTSTEXT(start, d));
        continue;
      }
      if (COULDNOTLOCK(store, personCode, d, hooks.clock())) {
        refuse("! Could Not Lock Schedule on " + DATETOWORDS(d) + CRLF());
        continue;
      }
      tables::UnlockAtEnd unlock{area};
      // The day as it stands now that it is held: what another station stored since the first look
      // counts, so nothing is booked over it.
      const std::optional<std::string> read = dayText(area);
      if (!read) {
        notReadAt(d);
        continue;
      }
      const std::string& stored = *read;
      const std::vector<std::string> occupancy = dayOccupancy(stored);
      if (occupancy.empty()) {
        refuse("! Schedule Blocked at " + RESULTSTEXT(start, d));
        continue;
      }
      std::string refusal;
      if (!BLOCKISOPEN(d, item.row, rows, occupancy, refusal)) {
        refuse(refusal);
        continue;
      }
      hooks.pause(1);
      std::string stamp = dayrec::formatStamp(hooks.clock());
      if (stamp == dayrec::storedStamp(stored)) stamp = dayrec::stampAfter(stamp);
      const std::string text = textWithCopy(stored, stamp, location, entry);
      if (store.UPDATESCHEDULE(personCode, d, text, &stored, true) != StoreOutcome::Stored) {
        refuse("! Could Not Lock Schedule on " + DATETOWORDS(d) + CRLF());
        continue;
      }
      ++added;
      results += std::string(1, kAddedMark) + " " + shortWords + " Added at " + RESULTSTEXT(start, d);
    } catch (const tables::TableError& e) {
      if (!run->stopsAt(e)) throw;
      refuse("! Could Not Lock Schedule on " + DATETOWORDS(d) + CRLF());
    }
  }
  const std::string heldFile = run->heldFile();
  run->unreadableDays();  // each listed at its date
  run.reset();
  if (notRead > 0) results = notReadParagraph(notRead) + results;
  if (!heldFile.empty()) {
    const std::string done =
        notTried == 0 ? std::string("The Last Date Was Not Added.") : countWas(notTried, "Date") + " Not Tried.";
    results = resultParagraph(heldElsewhereText(heldFile, done, "Schedule the Series Again")) + results;
  }
  results = repeatSummary(added, skipped + notRead + notTried) + CRLF(2) + results;
  const std::string title = "Schedule a " + shortWords +
                            (label ? " " + period + " for " + *label : " on " + DTOC(d));
  hooks.showResults(results, title);
  threads.reset();
  return added > 0;
}

}  // namespace vt
