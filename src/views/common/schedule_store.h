#pragma once
// The day record store: the one place where a day record of the shared schedule table is created
// or replaced.
//
// Stations share the table, so every write happens under a lock and no lock outlives a call: a day
// record is locked only while its text is written. A missing day gets a record under the table's
// file lock: the store seeks again once it holds the lock, then reuses a retired record or appends
// one, so two stations creating the same day at once never leave two live records for it. A write
// that should replace the version of the day a view showed is made only while the stored day is
// still that version, its whole text compared under the record lock; otherwise nothing is written
// and the caller is told.
//
// Locks and appends that fail are retried a bounded number of times with pauses; the pause, the
// cue and the trace are hooks, so that tests count the tries instead of waiting for them.

#include "core/date.h"
#include "data/try_hooks.h"
#include "views/common/column_loader.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vt::tables {
class TableError;
class WorkArea;
}

namespace vt {

class DayReading;

struct StoreHooks : TryHooks {
  // The alert that no record could be made for a new day, or that the memo file is damaged.
  std::function<void(const std::string& text)> alert;

  // Hooks left empty do what the program does (for the alert, show the alert box).
  static StoreHooks program();
};

inline constexpr int kScheduleTries = 20;
inline constexpr int kSchedulePauseHundredths = 50;

// A memo file too damaged to take the day (its header points far past its end): nothing is
// stored, and the repair of the databases writes the file afresh.
std::string damagedMemoText(const std::filesystem::path& memo);

class ScheduleStore : public DayStore {
 public:
  // `schedule` is the calling thread's open work area of the schedule table, shared and for
  // update; with the index tag ByAcct attached days are sought on it, otherwise by a scan.
  explicit ScheduleStore(tables::WorkArea& schedule, StoreHooks hooks = {});

  std::optional<std::string> readDay(std::string_view personCode, Date date) override;
  // The day's text read as the readers read it (data/day_reading.h), under a reading of its own.
  StoredDay readShownDay(std::string_view personCode, Date date) override;
  StoreOutcome storeDay(std::string_view personCode, Date date, std::string_view text,
                        const std::string* expectedVersion) override;
  StoreOutcome replaceDay(std::string_view personCode, Date date, std::string_view text,
                          const std::string& expectedVersion) override;
  // The day record stays locked while `handOn` runs.
  StoreOutcome replaceDayAfter(std::string_view personCode, Date date, std::string_view text,
                               const std::string& expectedVersion, const std::function<bool()>& handOn) override;

  // UPDATESCHEDULE: stores the text as the person's day record for the date. With an expected
  // version (the whole text the caller read) only while the stored day is still that text; with
  // mustExist only into an existing record (Stale when there is none). A damaged memo file stores
  // nothing: the user is told which file and how to mend it (NoRecord). So does a stored day whose
  // text cannot be read for good, where it was to be compared with the expected version: the day
  // is named, to the user or to the reading under way (data/day_reading.h), which tells it. The
  // day's own record held at another station through every try is Locked; a lock over a whole file held so (the table's
  // for a new day or under the record's, the memo file's allocation, the index file's), by a
  // station stopped in the middle of a save, is Held, and the user is told which file and that
  // waking or restarting that station is the cure.
  StoreOutcome UPDATESCHEDULE(std::string_view personCode, Date date, std::string_view text,
                              const std::string* expectedVersion = nullptr, bool mustExist = false,
                              const std::function<bool()>* handOn = nullptr);
  // SCHEDULERECORDRECALLED: makes a retired record the current, locked, live record (one lock try).
  bool SCHEDULERECORDRECALLED();
  // SCHEDULERECORDADDED: appends a blank record and makes it current and locked (20 tries).
  bool SCHEDULERECORDADDED();
  // SCHEDULERECORDLOCKED: locks the current record (20 tries half a second apart). Refused, it
  // notes whether the table's lock was what refused it at every try (tableHeldThroughout).
  bool SCHEDULERECORDLOCKED();
  // What the last refusal of SCHEDULERECORDLOCKED comes to: Held where the table's lock refused it
  // at every try (told as a save tells it), Locked where the day's own record did.
  StoreOutcome refusedLock();
  // Positions the work area on the live day record of a person and date; false (at end of file)
  // when there is none.
  bool seekDay(std::string_view personCode, Date date);
  // Retires the current record, which the caller has locked: both keys get the retired mark, the
  // text is emptied, the record is marked deleted and its lock released.
  void retireCurrentRecord();

  tables::WorkArea& table() { return schedule_; }

 private:
  bool seekKey(std::string_view key);
  StoreOutcome updateDay(std::string_view personCode, Date date, std::string_view text,
                         const std::string* expectedVersion, bool mustExist, const std::function<bool()>* handOn);
  StoreOutcome writeLocked(std::string_view text, const std::string* expectedVersion,
                           const std::function<bool()>* handOn = nullptr);
  // A day whose text cannot be read for good, met where its stored version was to be compared:
  // nothing is written (NoRecord), and the day is told, by the store or by the action reading it.
  StoreOutcome unreadable(DayReading& reading);
  // Retires the record just taken for a new day whose write failed; never throws.
  void retireTaken() noexcept;
  // What a lock refused through every try comes to: the day's own record is Locked; a lock over a
  // whole file is Held, told to the user (or to the run over many days under way, see DayRun).
  StoreOutcome refused(const tables::TableError& refusal);
  void pause(int hundredths);
  void trace(const std::string& text, const std::string& colour);
  bool debugging();
  void clink();

  tables::WorkArea& schedule_;
  StoreHooks hooks_;
  // A station at work holds the table's lock for moments, one stopped in the middle of a save
  // throughout.
  bool tableHeldThroughout_ = false;
};

// The schedule table's key of a person's day: the 8-character person code and the date as yyyymmdd.
std::string dayKey(std::string_view personCode, Date date);

}  // namespace vt
