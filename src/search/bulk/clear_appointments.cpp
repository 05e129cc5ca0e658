#include "search/bulk/clear_appointments.h"

#include <algorithm>

#include "app/prefs.h"
#include "app/settings.h"
#include "app/system_log.h"
#include "clients/client_removal.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "data/day_scan.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "data/table_trouble.h"
#include "platform/tables/field_text.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "search/bulk/repeat_booking.h"
#include "search/bulk/results_window.h"
#include "text/dates.h"
#include "text/format.h"
#include "views/common/column_loader.h"
#include "views/common/daily_schedule.h"
#include "views/common/day_record.h"
#include "views/common/day_run.h"
#include "views/common/schedule_store.h"

namespace vt {

namespace {

using tables::Value;
using tables::WorkArea;

// A stored day found by the first pass of a walk.
struct FoundDay {
  std::string personCode;  // as stored (8 characters)
  Date date;
};

// Keeps the work area's controlling order and puts it back when the walk ends, with every lock
// released, also when a table error ends the walk.
class WalkScope {
 public:
  explicit WalkScope(WorkArea& area) : area_(area), order_(area.orderNumber()), hidden_(area.deletedHidden()) {
    area_.setDeletedHidden(true);
  }
  ~WalkScope() {
    area_.unlock();
    try {
      area_.setOrder(order_);
    } catch (const tables::TableError&) {
      // The order went with the table's indexes; natural order stays.
    }
    area_.setDeletedHidden(hidden_);
  }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;

 private:
  WorkArea& area_;
  size_t order_;
  bool hidden_;
};

// Goes to the first record at or after `key` on the tag; false when the table has no such tag
// (then the walk reads the whole table in natural order and tests each record itself).
bool softSeek(WorkArea& area, std::string_view tag, const std::string& key) {
  try {
    area.setOrder(tag);
  } catch (const tables::TableError&) {
    area.setOrder(0);
    area.goTop();
    return false;
  }
  area.seek(Value(key), true);
  return true;
}

std::string fromKey(Date from) { return from.isEmpty() ? std::string(8, ' ') : DTOS(from); }

// The range of a clearing's log line: an end left open (a client's delete clears every day) is
// named by the day cleared at that end.
std::string rangeWords(Date from, Date to, Date firstCleared, Date lastCleared) {
  if (from.isEmpty()) from = firstCleared;
  if (to.isEmpty()) to = lastCleared;
  return " from " + DTOC(from) + (to.isEmpty() ? std::string(" on") : " through " + DTOC(to)) + ".";
}

ClearHooks withDefaults(ClearHooks hooks) {
  if (!hooks.reloadView) hooks.reloadView = reloadShownView;
  if (!hooks.log) hooks.log = [](const std::string& line) { LOGFILEWRITE(line); };
  if (!hooks.clock) hooks.clock = [] { return wallClockSeconds(); };
  if (!hooks.showResults) hooks.showResults = SHOWRESULTS;
  return hooks;
}

// The day text with a fresh save stamp in place of its own (in front, when it had none).
std::string restamped(std::string_view text, double now) {
  const std::string old = dayrec::storedStamp(text);
  std::string stamp = dayrec::formatStamp(now);
  if (stamp == old) stamp = dayrec::stampAfter(stamp);
  std::string_view rest = text;
  if (!rest.empty() && rest.front() == dayrec::kStampMark) {
    const size_t end = rest.find(dayrec::kTokenEnd);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return dayrec::stampToken(stamp) + dayrec::kTokenEnd + std::string(rest);
}

enum class DayChange { Unchanged, Changed, Failed, Unreadable };

// The days a walk changed: how many, the first and the last.
struct Changed {
  int count = 0;
  Date first, last;
  void add(Date day) {
    ++count;
    if (first.isEmpty() || day < first) first = day;
    if (last.isEmpty() || day > last) last = day;
  }
};

// The second pass of a walk, a run over many days: each day found is sought again and locked (with
// the store's retries) and, while it is still live, handed to `change`, one day at a time; no lock
// outlives its day. A day retired meanwhile elsewhere is passed; one that cannot be locked or
// changed is counted. A file another station holds through the whole wait stops the run: that day
// and every day after it are counted and named, the later ones as not tried.
// A day whose text cannot be read for good (`change` answers Unreadable) is left as it is and named.
template <class Change>
void changeEachDay(ScheduleStore& store, const std::vector<FoundDay>& days, Uncleared& uncleared, Changed& changed,
                   int& failures, Change&& change) {
  WorkArea& area = store.table();
  WalkScope scope(area);
  DayRun run;
  for (const FoundDay& day : days) {
    const bool tried = run.goesOn();
    DayChange result = DayChange::Failed;
    if (tried) {
      try {
        if (!store.seekDay(day.personCode, day.date)) continue;
        if (store.SCHEDULERECORDLOCKED()) {
          tables::UnlockAtEnd unlock{area};
          result = area.deleted() ? DayChange::Unchanged : change(day);
        } else {
          store.refusedLock();  // a table held through every try is handed to the run, which stops
        }
      } catch (const tables::TableError& e) {
        if (!run.stopsAt(e)) throw;
      }
    }
    if (result == DayChange::Changed) changed.add(day.date);
    if (result == DayChange::Failed || result == DayChange::Unreadable) {
      --failures;
      uncleared.days.push_back({RTrim(day.personCode), day.date, tried, result == DayChange::Unreadable});
    }
  }
  run.unreadableDays();  // each named in the walk's list
  uncleared.heldFile = run.heldFile();
}

// The walk's end: the log line and the view shown loaded again when days were changed, then what
// was left in the results window. The view is on the screen as stored before the window opens; a
// reload that fails (the view drawn as last read) is told after the results, never in their place:
// by the caller that takes it (`uncleared`), or here.
int endOfWalk(const ClearHooks& hooks, const Changed& changed, const std::string& logLine, int reloadMode,
              const std::string& whose, Uncleared&& left, int failures, Uncleared* uncleared) {
  if (changed.count > 0) {
    hooks.log(logLine);
    try {
      hooks.reloadView(reloadMode);
    } catch (...) {
      left.reloadFailed = std::current_exception();
    }
  }
  if (left.told())
    hooks.showResults(clearingResults(changed.count, left, hooks.again), "Clear All Appointments for " + whose);
  std::exception_ptr reloadFailed = left.reloadFailed;
  if (uncleared) {
    *uncleared = std::move(left);
  } else if (reloadFailed) {
    std::rethrow_exception(reloadFailed);
  }
  return failures;
}

}  // namespace

StoreHooks& clearingStoreHooks() {
  static StoreHooks hooks;
  return hooks;
}

std::function<void(int mode)>& weekViewReload() {
  static std::function<void(int)> reload;
  return reload;
}

std::function<void(int mode)>& groupViewReload() {
  static std::function<void(int)> reload;
  return reload;
}

void reloadShownView(int mode) {
  switch (static_cast<int>(prefs().nCurrentView)) {
    case 2:
      if (weekViewReload()) weekViewReload()(mode);
      break;
    case 3:
      if (groupViewReload()) groupViewReload()(mode);
      break;
    default:
      // Before the daily view has its column (a tool, a test) there is nothing to reload.
      if (const ColumnContext* c = dailyContext(); c && c->view && c->store) LOADONEDAYSCHEDULE(mode);
      break;
  }
}

std::string withoutClientEntries(std::string_view dayText, std::string_view clientCode, int& cut) {
  cut = 0;
  const std::string code = AllTrim(clientCode);
  std::string kept;
  kept.reserve(dayText.size());
  size_t begin = 0;
  while (begin < dayText.size()) {
    size_t end = dayText.find(dayrec::kTokenEnd, begin);
    const size_t next = end == std::string_view::npos ? dayText.size() : end + 1;
    const std::string_view token = dayText.substr(begin, (end == std::string_view::npos ? dayText.size() : end) - begin);
    if (!code.empty() && !token.empty() && dayrec::tokenKind(token) == dayrec::TokenKind::Entry &&
        AllTrim(dayrec::entryField(token, 2)) == code) {
      ++cut;
    } else {
      kept.append(dayText.substr(begin, next - begin));
    }
    begin = next;
  }
  return kept;
}

std::string CLIENTNAME(WorkArea* clients, std::string_view clientCode) {
  const std::string unknown = "Unknown " + settings().cClientLabel + " #" + std::string(clientCode);
  if (!clients) return unknown;
  const bool wasEof = clients->eof();
  const uint32_t record = clients->recNo();
  std::string name = unknown;
  if (!Empty(clientCode) && seekClient(*clients, clientCode))
    name = AllTrim(tables::fieldText(*clients, "FirstName")) + RTrim(" " + AllTrim(tables::fieldText(*clients, "LastName")));
  if (!wasEof) clients->goTo(record);
  return name;
}

bool Uncleared::told() const { return !heldFile.empty() || !days.empty(); }

int Uncleared::inUse() const {
  return static_cast<int>(std::count_if(days.begin(), days.end(), [](const UnclearedDay& d) { return !d.unreadable; }));
}

std::string clearingResults(int cleared, const Uncleared& uncleared, std::string_view again) {
  const long notCleared = static_cast<long>(uncleared.days.size());
  const long unreadable = notCleared - uncleared.inUse();
  std::string text = "! " + eventCount(cleared) + " of " + countWas(cleared + notCleared, "Day") + " Cleared." + CRLF(2);
  if (!uncleared.heldFile.empty())
    text += resultParagraph(heldElsewhereText(uncleared.heldFile, countWas(notCleared, "Day") + " Not Cleared.",
                                              std::string(again)));
  else if (uncleared.inUse() > 0)
    text += resultParagraph(countWas(uncleared.inUse(), "Day") + " Not Cleared: In Use at Another Station.|" +
                            std::string(again) + " Later.");
  if (unreadable > 0) text += notReadParagraph(unreadable);
  for (const UnclearedDay& day : uncleared.days)
    text += day.unreadable ? cannotBeReadLine(day.personCode, day.date)
                           : (day.tried ? "! Not Cleared: " : "- Not Tried: ") + DATETOWORDS(day.date) + ", " +
                                 PERSONNAME(day.personCode) + CRLF();
  return text;
}

int clearPersonDays(ScheduleStore& store, std::string_view personCode, Date from, Date to, const ClearHooks& given,
                    Uncleared* uncleared) {
  const ClearHooks hooks = withDefaults(given);
  WorkArea& area = store.table();
  const std::string person = PadR(personCode, 8);
  std::vector<FoundDay> days;
  {
    WalkScope scope(area);
    const bool indexed = softSeek(area, "ByAcct", person + fromKey(from));
    for (; !area.eof(); area.skip()) {
      const std::string acct = tables::fieldText(area, "AcctID");
      const Date date = STOD(tables::fieldText(area, "ApptDate"));
      if (indexed) {
        if (acct != person || (!to.isEmpty() && date > to)) break;
      } else if (acct != person || date < from || (!to.isEmpty() && date > to)) {
        continue;
      }
      days.push_back({acct, date});
    }
  }
  int failures = 0;
  Changed changed;
  Uncleared left;
  changeEachDay(store, days, left, changed, failures, [&](const FoundDay&) {
    // A day whose text cannot be read is left for Repair Databases: what it holds is not known.
    if (!dayText(area)) return DayChange::Unreadable;
    store.retireCurrentRecord();
    return DayChange::Changed;
  });
  const std::string whose = settings().cProfession + " " + PERSONNAME(personCode);
  return endOfWalk(hooks, changed, "Cleared all appointments for " + whose + rangeWords(from, to, changed.first, changed.last),
                   1, whose, std::move(left), failures, uncleared);
}

int clearClientDays(ScheduleStore& store, std::string_view clientCode, std::string_view personCode, Date from,
                    Date to, const ClearHooks& given, Uncleared* uncleared) {
  // An empty code is in every text: without this the walk would read the whole table for nothing.
  const std::string code = AllTrim(clientCode);
  if (code.empty()) return 0;
  const ClearHooks hooks = withDefaults(given);
  WorkArea& area = store.table();
  const bool onePerson = !Empty(personCode);
  const std::string person = PadR(personCode, 8);
  std::vector<FoundDay> days;
  std::vector<UnclearedDay> unreadable;
  {
    // One day whose text cannot be read stops nothing else: whether it books the client is not
    // known, so it is named and left as it is.
    DayReading reading;
    WalkScope scope(area);
    ScheduleDayScan(area).daysFrom(from, [&](Date date, std::string_view acct, std::string_view text) {
      if (!to.isEmpty() && date > to) return false;
      if (onePerson && acct != AllTrim(personCode)) return true;
      if (text.find(code) != std::string_view::npos) days.push_back({PadR(acct, 8), date});
      return true;
    });
    for (const UnreadableDay& day : reading.take()) unreadable.push_back({day.personCode, day.date, true, true});
  }
  int failures = 0;
  Changed changed;
  Uncleared left;
  changeEachDay(store, days, left, changed, failures, [&](const FoundDay& day) {
    // The day as it stands under the lock: a change saved meanwhile elsewhere is kept.
    const std::optional<std::string> read = dayText(area);
    if (!read) return DayChange::Unreadable;
    const std::string& stored = *read;
    int cut = 0;
    const std::string kept = withoutClientEntries(stored, code, cut);
    if (cut == 0) return DayChange::Unchanged;
    const std::string text = restamped(kept, hooks.clock());
    return store.UPDATESCHEDULE(day.personCode, day.date, text, &stored, true) == StoreOutcome::Stored
               ? DayChange::Changed
               : DayChange::Failed;
  });
  failures -= static_cast<int>(unreadable.size());
  left.days.insert(left.days.begin(), unreadable.begin(), unreadable.end());
  const std::string whose = CLIENTNAME(hooks.clients, code) + (onePerson ? " with " + PERSONNAME(personCode) : "");
  // The days cut are logged also when others were left: the log tells what was changed.
  return endOfWalk(hooks, changed,
                   "Cleared all appointments for " + settings().cClientLabel + " " + whose +
                       rangeWords(from, to, changed.first, changed.last),
                   5, whose, std::move(left), failures, uncleared);
}

int clearDeletedClientDays(ScheduleStore& store, std::string_view clientCode, const ClearHooks& hooks,
                           std::exception_ptr& toldAfter) {
  Uncleared left;
  clearClientDays(store, clientCode, "", Date(), Date(), hooks, &left);
  toldAfter = left.reloadFailed;
  return -left.inUse();
}

namespace {

ScheduleStore guiStore() { return ScheduleStore(dataTables().select(kScheduleAlias), clearingStoreHooks()); }

ClearHooks guiHooks() {
  ClearHooks hooks;
  hooks.clients = dataTables().find(kClientAlias);
  return hooks;
}

}  // namespace

int clearDeletedClientDays(std::string_view clientCode, std::exception_ptr& toldAfter) {
  ScheduleStore store = guiStore();
  ClearHooks hooks = guiHooks();
  hooks.again = deleteClientAgainText();
  return clearDeletedClientDays(store, clientCode, hooks, toldAfter);
}

int CLEARPERSONAPPOINTMENTS(std::string_view personCode, Date from, Date to, Uncleared* uncleared) {
  ScheduleStore store = guiStore();
  return clearPersonDays(store, personCode, from, to, guiHooks(), uncleared);
}

int CLEARCLIENTAPPOINTMENTS(std::string_view clientCode, std::string_view personCode, Date from, Date to,
                            Uncleared* uncleared, std::string_view again) {
  if (Empty(clientCode)) return 0;
  ScheduleStore store = guiStore();
  ClearHooks hooks = guiHooks();
  hooks.again = again;
  return clearClientDays(store, clientCode, personCode, from, to, hooks, uncleared);
}

}  // namespace vt
