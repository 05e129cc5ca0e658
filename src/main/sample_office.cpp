/*
 * Fills an empty office with invented clients and day records, after reading the folder's settings
 * and creating its tables. Client codes come first, because the bookings refer to clients by code;
 * a single running counter then hands those codes out across the persons and days. Each person's
 * day is built in memory as a list of entries, sorted, and written as one text into one schedule
 * record. Variety comes from remainders of list positions, not from chance, so the same settings
 * and the same `today` give the same bookings.
 */
#include "main/sample_office.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <vector>

#include "app/run_context.h"
#include "app/settings.h"
#include "app/settings_reader.h"
#include "clients/client_store.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/tables/folder.h"
#include "platform/tables/work_area.h"
#include "views/common/day_record.h"

namespace vt {

namespace {

using tables::Value;
using tables::WorkArea;

// Who books in the sample office, as the booked-by field names them.
constexpr const char* kBooker = "Front Desk";

struct SampleClient {
  const char* first;
  const char* last;
  const char* street;
};

// Forty clients; streets, phones and e-mail are derived from their place in the list.
constexpr SampleClient kClients[] = {
    {"Olivia", "Anderson", "Maple Avenue"},   {"Liam", "Brooks", "Oak Street"},
    {"Emma", "Carter", "Cedar Lane"},         {"Noah", "Dawson", "Elm Street"},
    {"Ava", "Edwards", "Pine Road"},          {"Elijah", "Foster", "Birch Court"},
    {"Sophia", "Garcia", "Walnut Street"},    {"James", "Hughes", "Lakeview Drive"},
    {"Isabella", "Ingram", "Chestnut Street"}, {"Benjamin", "Jensen", "Willow Way"},
    {"Mia", "Keller", "Park Avenue"},         {"Lucas", "Lawson", "Spruce Street"},
    {"Charlotte", "Morgan", "Hillcrest Road"}, {"Henry", "Nguyen", "Sunset Boulevard"},
    {"Amelia", "Ortiz", "River Road"},        {"Alexander", "Patel", "Meadow Lane"},
    {"Harper", "Quinn", "Washington Street"}, {"Daniel", "Reyes", "Lincoln Avenue"},
    {"Evelyn", "Sullivan", "Jefferson Street"}, {"Matthew", "Turner", "Adams Street"},
    {"Abigail", "Underwood", "Monroe Drive"}, {"Samuel", "Vasquez", "Madison Avenue"},
    {"Emily", "Walker", "Franklin Street"},   {"David", "Young", "Highland Avenue"},
    {"Ella", "Zimmerman", "Grove Street"},    {"Joseph", "Bennett", "Orchard Lane"},
    {"Grace", "Coleman", "Prairie Road"},     {"Samuel", "Dixon", "Capitol Avenue"},
    {"Chloe", "Ellis", "Wabash Avenue"},      {"Owen", "Fleming", "Stanford Avenue"},
    {"Lily", "Gibson", "Ash Street"},         {"Jack", "Harrison", "Fayette Avenue"},
    {"Zoe", "Irwin", "Bruns Lane"},           {"Ryan", "Jacobs", "Iles Avenue"},
    {"Nora", "Klein", "Cook Street"},         {"Leo", "Lambert", "Governor Street"},
    {"Hannah", "Mitchell", "Allen Street"},   {"Caleb", "Norris", "Edwards Street"},
    {"Stella", "O'Brien", "Vine Street"},     {"Isaac", "Palmer", "Lawrence Avenue"},
};

// Ten digits without punctuation: phone(555, 1017) is "2175551017". The callers' line numbers stay
// below 10000 (the highest is 7000 + 40 * 13 = 7520), so the padded part is four digits wide.
std::string phone(int exchange, int line) {
  return "217" + std::to_string(exchange) + PadL(std::to_string(line), 4, '0');
}

// Appends the clients; their codes as the client editor makes them (name prefix and a counter).
std::vector<std::string> addClients(WorkArea& clients) {
  std::vector<std::string> codes;
  std::set<std::string> taken;
  int n = 0;
  for (const SampleClient& c : kClients) {
    ++n;
    const std::string prefix = clientCodePrefix(c.first, c.last);
    std::string code;
    // The empty code forces a first pass; after that the counter climbs until the code is new. Two
    // clients with the same prefix get 0001 and 0002 behind it. Only codes of this run are
    // compared, which is enough because a folder with a client table has been refused before.
    for (int counter = 1; code.empty() || taken.count(code); ++counter)
      code = prefix + PadL(std::to_string(counter), 4, '0');
    taken.insert(code);
    // A failed append ends the list early. The code is pushed only after its record is filled, so
    // the returned codes name written clients only.
    if (!clients.appendBlank()) break;
    clients.put("ClientID", Value(code));
    clients.put("FirstName", Value(c.first));
    clients.put("LastName", Value(c.last));
    clients.put("Address1", Value(std::to_string(100 + n * 37) + " " + c.street));
    clients.put("City", Value(n % 4 == 0 ? "Chatham" : "Springfield"));
    clients.put("State", Value("IL"));
    // Uses the same n % 4 test as the city, so that town and zip code agree. The others run from
    // 62701 to 62712: client 1 gets 62702.
    clients.put("ZipCode", Value(n % 4 == 0 ? "62629" : "627" + PadL(std::to_string(n % 12 + 1), 2, '0')));
    clients.put("DayPhone", Value(phone(555, 1000 + n * 17)));
    if (n % 3 == 0) clients.put("BusPhone", Value(phone(555, 4000 + n * 11)));
    if (n % 2 == 0) clients.put("CellPhone", Value(phone(555, 7000 + n * 13)));
    if (n % 3 != 1) clients.put("EMail", Value(Lower(std::string(c.first) + "." + c.last) + "@example.com"));
    // The day stays within 1 to 27 and is therefore valid in every month; client 40 is born on May
    // 14, 1950.
    clients.put("DOB", Value(Date::fromYmd(1950 + n % 40, n % 12 + 1, n % 27 + 1)));
    clients.unlock();
    codes.push_back(code);
  }
  return codes;
}

// The start minutes of a person's day: the grid's rows from its start to its end.
struct DayPlan {
  int start;
  int end;
  int interval;
};

// One day of one person: lunch at noon, a few appointments around it (statuses on the days
// already past), now and then a task or a staff meeting.
std::string sampleDay(const Settings& s, const Person& person, int personIndex, Date day, Date today, int dayIndex,
                      const std::vector<std::string>& codes, int& nextClient) {
  const int interval = s.Schedule_Interval;
  std::vector<dayrec::DayEntry> entries;
  const std::string booked = std::string(kBooker) + dayrec::kBookedBySeparator + DTOC(day.addDays(-7));
  // Collects an entry in memory. Empty notes and an empty status become a single blank, and the
  // status names a booker only when there is a status.
  const auto add = [&](int start, const std::string& key, long type, long minutes, const std::string& notes,
                       const std::string& status = {}) {
    dayrec::DayEntry e;
    e.start = start;
    e.key = key;
    e.typeCode = type;
    e.length = minutes;
    e.notes = notes.empty() ? " " : notes;
    e.bookedBy = booked;
    e.statusBy = status.empty() ? " " : kBooker;
    e.statusCode = status.empty() ? " " : status;
    entries.push_back(e);
  };
  const auto breakKey = [](int position) { return "%Break" + PadL(std::to_string(position), 2, '0'); };
  // Starts at type k modulo the list's size and goes round the list once, taking the first type
  // open to everybody or listing this person's code. With five types and k = 7 the order is 2, 3,
  // 4, 0, 1. When none fits, the first type is used.
  const auto typeFor = [&](int k) -> const ApptType& {
    // Types meant for some persons only are left to them.
    for (size_t t = 0; t < s.aApptTypeList.size(); ++t) {
      const ApptType& type = s.aApptTypeList[(static_cast<size_t>(k) + t) % s.aApptTypeList.size()];
      if (type.validFor.empty() || type.validFor.find(person.code) != std::string::npos) return type;
    }
    return s.aApptTypeList.front();
  };
  // Cuts a length down to whole grid rows, but never below one: at an interval of 20, 50 minutes
  // become 40 and 10 become 20.
  const auto rowsOf = [&](int minutes) { return std::max(interval, minutes / interval * interval); };

  // Morning and afternoon appointments, at hours that differ by person and day.
  const int seed = personIndex * 7 + dayIndex * 3;
  // Minutes since midnight. Person 1 on day 2 has seed 13 and starts at 8:20, 10:20, 13:20 and
  // 15:00.
  const int starts[] = {8 * 60 + 20 * (seed % 3), 10 * 60 + 20 * (seed % 2), 13 * 60 + 20 * (seed % 3),
                        15 * 60 + 20 * ((seed + 1) % 2)};
  int k = 0;
  for (int start : starts) {
    // With seed 13 the second hour is left free, as 14 % 5 is 4. k has to advance here too, or the
    // same test would skip all the remaining hours.
    if ((seed + k) % 5 == 4) {  // a free hour now and then
      ++k;
      continue;
    }
    const ApptType& type = typeFor(seed + k);
    // The cap of 60 keeps an appointment from reaching the next start, the closest being 8:40 to
    // 10:00 and 13:40 to 15:00. A type without a length counts as 40 minutes.
    const int minutes = rowsOf(type.minutes > 0 ? std::min(type.minutes, 60) : 40);
    std::string status;
    if (day.dayNumber() < today.dayNumber() && !s.aDispositions.empty()) {
      // Mostly the first disposition, now and then the second; the min falls back to the first
      // when the list has only one.
      const Disposition& d = s.aDispositions[(seed + k) % 7 == 3 ? std::min<size_t>(1, s.aDispositions.size() - 1) : 0];
      // Numbers below 10 get a leading blank, so 3 is stored as " 3".
      status = (d.number < 10 ? " " : "") + std::to_string(d.number);
    }
    // The counter belongs to the caller and moves on only for hours really booked, so clients take
    // turns over the whole two weeks; with forty codes the 41st booking returns to the first.
    add(start, codes[static_cast<size_t>(nextClient++) % codes.size()], type.code, minutes,
        (seed + k) % 4 == 0 ? "Bring last year's return" : "", status);
    ++k;
  }
  if (!s.aDayBreaks.empty()) add(12 * 60, breakKey(1), 0, rowsOf(s.aDayBreaks[0].minutes), "");
  if (dayIndex % 5 == 2 && s.aDayBreaks.size() > 1) add(11 * 60 + 20, breakKey(2), 0, rowsOf(s.aDayBreaks[1].minutes), "");
  if ((dayIndex + personIndex) % 4 == 1) {
    const int start = 16 * 60 + 20;
    // The task's key carries its one-based grid row: with a day starting at 480 and an interval of
    // 20, 16:20 is (980 - 480) / 20 + 1 = 26, giving "%Task026".
    const int row = (start - s.Day_Start) / interval + 1;
    add(start, "%Task" + PadL(std::to_string(row), 3, '0'), 0, 40,
        dayrec::taskNotes("File quarterly reports", "Sort the mail and file the quarterly reports"));
  }
  // Breaks and the task were added after the appointments, so the entries are not yet in the order
  // of the day.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.start < b.start; });

  std::string text = dayrec::stampToken(dayrec::formatStamp(8 * 3600 + personIndex)) + dayrec::kTokenEnd;
  text += dayrec::locationToken(person.defaultLocation) + dayrec::kTokenEnd;
  for (const dayrec::DayEntry& e : entries) text += dayrec::formatEntry(e) + dayrec::kTokenEnd;
  return text;
}

}  // namespace

SampleOfficeResult makeSampleOffice(const std::filesystem::path& folder, Date today) {
  SampleOfficeResult result;
  // Checked before any state is set or table opened; the file name matches in any letter case.
  if (tables::existsAnyCase(folder / "Clients.DBF")) {
    result.error = folder.string() + " already holds an office's clients";
    return result;
  }
  RunState& run = runState();
  run.cDataPathName = folder.string();
  if (run.cUserName.empty()) run.cUserName = kBooker;
  ConfigureContext ctx;
  ctx.cUserName = run.cUserName;
  ctx.cDataPathName = folder;
  ctx.trace = [](const std::string&, const std::string&) {};
  ctx.traceWait = [](const std::string&) {};
  Settings s;
  if (!configureSettings(s, ctx)) {
    result.error = "no settings file in " + folder.string();
    return result;
  }
  s.IsSystemAdmin = true;  // the one who makes the sample office creates its tables
  installSettings(s);
  resetDataFilesState();
  if (!OPENSYSTEMDATAFILES(true)) {
    result.error = "the tables could not be made in " + folder.string();
    return result;
  }
  const std::vector<std::string> codes = addClients(dataTables().select(kClientAlias));
  result.clients = static_cast<int>(codes.size());

  // This week (from its Sunday, as the calendar counts it) and the next, on the working days.
  WorkArea& schedule = dataTables().select(kScheduleAlias);
  // dow() counts Sunday as 1, so a Wednesday (4) goes back three days and a Sunday none.
  const Date sunday = today.addDays(-(today.dow() - 1));
  int nextClient = 0;
  for (int d = 0; d < 14; ++d) {
    const Date day = sunday.addDays(d);
    if (!s.Working_Days[static_cast<size_t>(day.dow() - 1)]) continue;
    for (size_t p = 0; p < s.aPersonList.size(); ++p) {
      const std::string text = sampleDay(s, s.aPersonList[p], static_cast<int>(p), day, today, d, codes, nextClient);
      if (!schedule.appendBlank()) continue;
      schedule.put("AcctID", Value(s.aPersonList[p].code));
      schedule.put("ApptDate", Value(DTOS(day)));
      schedule.put("Schedule", Value(text));
      schedule.unlock();
      // Counts records, one for each person and working day, not calendar days.
      ++result.days;
    }
  }
  dataTables().closeAll();
  // One client and one day record are enough for success; a partly failed run shows only in the
  // counts.
  result.ok = result.clients > 0 && result.days > 0;
  if (!result.ok) result.error = "the sample bookings could not be written";
  return result;
}

}  // namespace vt
