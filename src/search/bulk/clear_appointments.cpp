#include "search/bulk/clear_appointments.h"

#include <algorithm>

#include "app/prefs.h"
#include "app/settings.h"
#include "app/system_log.h"
#include "core/xstring.h"
#include "data/data_files.h"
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

std::string rangeWords(Date from, Date to) {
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

enum class DayChange { Unchanged, Changed, Failed };

// The second pass of a walk, a run over many days: each day found is sought again and locked (with
// the store's retries) and, while it is still live, handed to `change`, one day at a time; no lock
// outlives its day. A day retired meanwhile elsewhere is passed; one that cannot be locked or
// changed is counted. A file another station holds through the whole wait stops the run: that day
// and every day after it are counted and named, the later ones as not tried.
template <class Change>
void changeEachDay(ScheduleStore& store, const std::vector<FoundDay>& days, Uncleared& uncleared, int& changed,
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
    if (result == DayChange::Changed) ++changed;
    if (result == DayChange::Failed) {
      --failures;
      uncleared.days.push_back({RTrim(day.personCode), day.date, tried});
    }
  }
  uncleared.heldFile = run.heldFile();
}

// The walk's end where a held file stopped it: what it did not clear, in the results window.
void showWhatWasNotCleared(const ClearHooks& hooks, int changed, const Uncleared& uncleared,
                           const std::string& whose) {
  hooks.showResults(clearingResults(changed, uncleared, hooks.again), "Clear All Appointments for " + whose);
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

bool Uncleared::told() const {
  return !heldFile.empty() || std::any_of(days.begin(), days.end(), [](const UnclearedDay& d) { return d.unreadable; });
}

std::string clearingResults(int cleared, const Uncleared& uncleared, std::string_view again) {
  const long notCleared = static_cast<long>(uncleared.days.size());
  const long unreadable =
      std::count_if(uncleared.days.begin(), uncleared.days.end(), [](const UnclearedDay& d) { return d.unreadable; });
  std::string text = "! " + eventCount(cleared) + " of " + countWas(cleared + notCleared, "Day") + " Cleared." + CRLF(2);
  if (!uncleared.heldFile.empty())
    text += resultParagraph(heldElsewhereText(uncleared.heldFile, countWas(notCleared, "Day") + " Not Cleared.",
                                              std::string(again)));
  if (unreadable > 0)
    text += resultParagraph(countWas(unreadable, "Day") + " Not Read: " + (unreadable == 1 ? "Its" : "Their") +
                            " Text Is Damaged.|" + kRepairDatabasesLine + "|Leaves Out What Cannot Be Read.");
  for (const UnclearedDay& day : uncleared.days)
    text += (day.unreadable ? "! Cannot Be Read: " : day.tried ? "! Not Cleared: " : "- Not Tried: ") +
            DATETOWORDS(day.date) + ", " + PERSONNAME(day.personCode) + CRLF();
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
  int changed = 0;
  Uncleared left;
  changeEachDay(store, days, left, changed, failures, [&](const FoundDay&) {
    store.retireCurrentRecord();
    return DayChange::Changed;
  });
  const std::string whose = settings().cProfession + " " + PERSONNAME(personCode);
  if (changed > 0) {
    hooks.log("Cleared all appointments for " + whose + rangeWords(from, to));
    hooks.reloadView(1);
  }
  if (left.told()) showWhatWasNotCleared(hooks, changed, left, whose);
  if (uncleared) *uncleared = std::move(left);
  return failures;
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
    WalkScope scope(area);
    const bool indexed = softSeek(area, "ByDate", fromKey(from));
    for (; !area.eof(); area.skip()) {
      const Date date = STOD(tables::fieldText(area, "ApptDate"));
      if (!to.isEmpty() && date > to) {
        if (indexed) break;
        continue;
      }
      if (!indexed && date < from) continue;
      const std::string acct = tables::fieldText(area, "AcctID");
      if (onePerson && acct != person) continue;
      try {
        if (tables::fieldText(area, "Schedule").find(code) == std::string::npos) continue;
      } catch (const tables::TableError& e) {
        // One day whose text cannot be read stops nothing else: it is named, left as it is.
        if (e.code() != tables::TableErrc::CorruptMemo) throw;
        unreadable.push_back({RTrim(acct), date, true, true});
        continue;
      }
      days.push_back({acct, date});
    }
  }
  int failures = 0;
  int changed = 0;
  Uncleared left;
  changeEachDay(store, days, left, changed, failures, [&](const FoundDay& day) {
    // The day as it stands under the lock: a change saved meanwhile elsewhere is kept.
    const std::string stored = tables::fieldText(area, "Schedule");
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
  const auto whose = [&] { return CLIENTNAME(hooks.clients, code) + (onePerson ? " with " + PERSONNAME(personCode) : ""); };
  if (changed > 0) {
    if (failures == 0) hooks.log("Cleared all appointments for " + settings().cClientLabel + " " + whose() + rangeWords(from, to));
    hooks.reloadView(5);
  }
  if (left.told()) showWhatWasNotCleared(hooks, changed, left, whose());
  if (uncleared) *uncleared = std::move(left);
  return failures;
}

namespace {

ScheduleStore guiStore() { return ScheduleStore(dataTables().select(kScheduleAlias), clearingStoreHooks()); }

ClearHooks guiHooks() {
  ClearHooks hooks;
  hooks.clients = dataTables().find(kClientAlias);
  return hooks;
}

}  // namespace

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
