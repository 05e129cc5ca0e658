#pragma once
// Loading a stored day into a schedule column and saving the column back, with the refresh
// protocol around both. The view that shows the column (daily, week, group) is reached only
// through ColumnView, and the schedule table only through DayStore, so the same loader and writer
// serve every view and the tests drive them with recorders.

#include "core/date.h"
#include "data/day_reading.h"
#include "views/common/schedule_column.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

enum class Cue { Clink, Ding, Cricket };

// What a store of a day came to.
enum class StoreOutcome {
  Stored,
  Stale,     // the stored day is no longer the version the column read or wrote: nothing written
  Locked,    // the day record stayed locked by another station through every try: nothing written
  NoRecord,  // no record could be reused or appended for a new day: nothing written
  // Another station held a lock over a whole file the store needs (the table's, the memo file's
  // allocation, the index file's) through every try: nothing written, and the store has told the
  // user which file, and that waking or restarting that station is the cure.
  Held,
  Withheld,  // what was to go with the write (replaceDayAfter's handOn) did not: nothing written
};

// A stored day as a view's load reads it: its text, or nothing when it has no record, or, where its
// text cannot be read for good, the day named for the view to tell.
struct StoredDay {
  std::optional<std::string> text;
  std::optional<UnreadableDay> unreadable;
};

class DayStore {
 public:
  virtual ~DayStore() = default;
  // The stored text of a person's day; nothing when the day has no record.
  virtual std::optional<std::string> readDay(std::string_view personCode, Date date) = 0;
  // The day as a view loads it (data/day_reading.h): one whose text cannot be read for good comes
  // back named, not as an error, and the view shows it as unreadable. A store that cannot tell
  // reads as readDay.
  virtual StoredDay readShownDay(std::string_view personCode, Date date) { return {readDay(personCode, date), {}}; }
  // Stores the text as the person's day. With an expected version (the whole text the caller read
  // or wrote; empty for a day that had no record) the text is written only while the stored day,
  // when there is one, is still exactly that text.
  virtual StoreOutcome storeDay(std::string_view personCode, Date date, std::string_view text,
                                const std::string* expectedVersion) = 0;
  // Replaces a day that was read from its stored record: written only while that record still
  // exists and holds that version. A day whose record was retired meanwhile (its entries removed
  // at another station) gives Stale and is not made again, so removed entries do not come back.
  // A store that cannot tell stores as storeDay does.
  virtual StoreOutcome replaceDay(std::string_view personCode, Date date, std::string_view text,
                                  const std::string& expectedVersion) {
    return storeDay(personCode, date, text, &expectedVersion);
  }
  // Replaces a stored day as replaceDay does, once `handOn` has done what goes with the change
  // outside the day (a claim handed on to the billing program): it runs while the stored day is
  // held and known to be the expected version, so that no other station can change the day
  // between the two, and the text is written only when it answers true (Withheld otherwise).
  // A store that cannot hold the day compares the version first and then runs it.
  virtual StoreOutcome replaceDayAfter(std::string_view personCode, Date date, std::string_view text,
                                       const std::string& expectedVersion, const std::function<bool()>& handOn) {
    const std::optional<std::string> stored = readDay(personCode, date);
    if (!stored || *stored != expectedVersion) return StoreOutcome::Stale;
    if (!handOn()) return StoreOutcome::Withheld;
    return replaceDay(personCode, date, text, expectedVersion);
  }
  // The words of the refusal of the last store (NoRecord, Held) where the store leaves telling
  // them to its caller, emptied by the call; empty where it told them itself. A view shows the
  // day as stored before the notice.
  virtual std::string takeRefusal() { return {}; }
};

// The view-side effects of loading and saving a column.
class ColumnView {
 public:
  virtual ~ColumnView() = default;
  virtual void pauseRefresh() = 0;   // AUTOREFRESHPAUSE
  virtual void resumeRefresh() = 0;  // AUTOREFRESHRESUME
  virtual void setTitle() = 0;       // the window title for the column's person
  virtual void redraw() = 0;         // every row of the browse
  // The column's location changed: tick it in the Location menu, set the header caption and colour.
  virtual void showLocation() = 0;
  // The "Lock Schedule Day" tick.
  virtual void showDayLock(bool locked) = 0;
  virtual void cue(Cue cue) = 0;
  virtual void trace(const std::string& text, const std::string& colour) = 0;
  // A save was refused; the text tells the user why. The column shows the day as stored already
  // (as last read, where it cannot be read).
  virtual void saveRefused(StoreOutcome outcome, const std::string& text) = 0;
  // Days a load found unreadable and showed so, not yet told at this station (unreadableDaysText).
  virtual void cannotRead(const std::vector<UnreadableDay>& days) { (void)days; }
};

struct ColumnContext {
  const ColumnSettings* settings = nullptr;
  DayStore* store = nullptr;
  ColumnView* view = nullptr;
  ClientDirectory* clients = nullptr;
  // Seconds since midnight, now; the wall clock when not set.
  std::function<double()> clock;
};

// Seconds since midnight by the local wall clock, with hundredths.
double wallClockSeconds();

inline constexpr std::string_view kDayChangedElsewhereText =
    "This Day Was Changed at Another Station!|Your Change Was Not Saved.||The Day Is Shown as Stored.";
inline constexpr std::string_view kDayRecordLockedText =
    "This Day Is Being Changed at Another Station!|Your Change Was Not Saved.||Please Try Again.";

// LOADDAILYSCHEDULE for one column. Modes:
//  -1 only remembers the given stamp (the writer, after storing the day);
//   0 the view's first load: title set; no redraw unless the day has no record;
//   1 the date or person changed: title set;
//   2 the refresh thread: no pause/resume, no title, CRICKET when the day was read again;
//   3 a manual refresh: DING when the day has no record, CLINK when it is unchanged;
//   4 the view shown again with the same day: title set;
//   5 the day was rewritten without a new stamp: always read again.
// A day without a record is shown as showWithoutRecord says, one that cannot be read as
// showUnreadable says.
void loadColumn(ScheduleColumn& column, int mode, std::string_view stamp, const ColumnContext& context);

// A load (mode as loadColumn's) that found no record for the column's day. Modes 0 and 1 show the
// day empty: the person's default location, no day lock, every row free, and a fresh stamp that
// any record stored later for the day differs from. So does every other mode where the column
// showed the day from its record: the record was retired since (the day cleared, purged, deleted
// at this station or another), and its entries must not stay on the screen to be read and
// confirmed; the refresh (mode 2) then plays its CRICKET. A column that showed the day as having
// no record already is left as it is. Mode 3 plays DING either way.
void showWithoutRecord(ScheduleColumn& column, int mode, const ColumnContext& context);

// A load (mode as loadColumn's) that found the column's day unreadable for good. The column shows it
// as such: every row closed and greyed, " Cannot Be Read" on it, nothing offered on it, no version
// to save over (the store refuses a write to it as well). A column that shows that day so already is
// left as it is, so a refresh neither redraws nor plays anything. The view is told the day
// (cannotRead) once in the process: a station that shows it again, in this or another view, after
// another day or a refresh, is not told again until the day was read whole (mended) in between.
// Without `tell` the day counts as told: what the caller tells names it already.
void showUnreadable(ScheduleColumn& column, int mode, const UnreadableDay& day, const ColumnContext& context,
                    bool tell = true);
// The text the rows of an unreadable day show.
inline constexpr std::string_view kCannotBeReadText = "Cannot Be Read";

// The view's part of a load once the stored day has been read into the column: the location and
// day lock shown, entries the grid refused traced, the browse redrawn (modes 1 to 5) and, in mode 2,
// CRICKET when anything was read. The refresh thread reads a day off the GUI thread and shows it
// through this on the GUI thread.
void showReadDay(const ScheduleColumn& column, const DayReadResult& read, int mode, const ColumnContext& context);

// The version of a column's day something was offered on (a slot menu or a header menu built, a
// question asked): the person, the date and the stored text the column showed then.
struct OfferedDay {
  std::string personCode;
  Date date;
  std::string version;
  bool stored = false;

  OfferedDay() = default;
  explicit OfferedDay(const ScheduleColumn& column)
      : personCode(column.personCode), date(column.date), version(column.shownVersion), stored(column.dayStored) {}
  bool shownIn(const ScheduleColumn& column) const {
    return column.personCode == personCode && column.date == date && column.dayStored == stored &&
           column.shownVersion == version;
  }
};

// What was offered on `offered` may act on the column only while the column still shows that
// version: its rows are the ones the offer was made from. Otherwise the day was read again in the
// meantime, because another station changed it: the user is told as a store that found the day
// changed is told, the day is shown as stored, nothing is written, and the answer is false.
bool stillOffered(const OfferedDay& offered, ScheduleColumn& column, const ColumnContext& context);

// SAVEDAILYSCHEDULE for one column: packs it with a fresh stamp, recolours its rows and stores it.
// Stored: the stamp is remembered. Any other outcome: the column is shown as stored (Held: as last
// read), then the view is told why (Stale, Locked) or told the store's words (NoRecord, Held)
// where the store left them to it. Whatever refused the save, the rows never keep the change:
// where the stored day cannot be read either, they show the day as last read.
StoreOutcome saveColumn(ScheduleColumn& column, const ColumnContext& context);

// Shows the version of the day the column last read or wrote, without reading the day again: after
// a save refused as Held, a read would wait as long for the same file (the index file's lock). The
// next load shows what the other stations stored meanwhile.
void showLastRead(ScheduleColumn& column, const ColumnContext& context);

// Shows the day as stored now, reading it again (mode 5): a change made to the rows and not stored
// leaves the screen. Where the day cannot be read, the column shows it as last read, and the
// read's error goes on.
void showAsStored(ScheduleColumn& column, const ColumnContext& context);

// What the view is told when a save that something outside the day goes with is refused.
struct RefusalTexts {
  std::string stale = std::string(kDayChangedElsewhereText);
  std::string locked = std::string(kDayRecordLockedText);
};

// saveColumn for a change of a stored day that goes with something outside the day (a claim
// handed on): `handOn` runs while the stored day is held and still the version the column shows,
// and the day is stored only when it answers true. Withheld: it answered false (the caller tells
// why). Stale or Locked: `handOn` did not run, and the view is told with `refusals`. Every outcome
// but Stored shows the column as stored.
StoreOutcome saveColumnAfter(ScheduleColumn& column, const ColumnContext& context, const std::function<bool()>& handOn,
                             const RefusalTexts& refusals);

}  // namespace vt
