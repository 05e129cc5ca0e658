#include "views/common/schedule_store.h"

#include "app/services.h"
#include "core/xstring.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "views/common/day_record.h"
#include "views/common/day_run.h"
#include "data/day_reading.h"
#include "data/table_seek.h"
#include "data/table_trouble.h"

namespace vt {

using tables::Value;
using tables::ShowDeleted;
using tables::UnlockAtEnd;
using tables::WorkArea;

namespace {

constexpr std::string_view kByAcct = "ByAcct";

std::string memoText(const Value& v) { return v.isText() ? v.text() : std::string(); }

}  // namespace

StoreHooks StoreHooks::program() {
  StoreHooks h;
  h.fillEmpty();
  // Over the station's own window, as the other damage notices.
  h.alert = [](const std::string& text) { alertOverWindow(stationWindow(), text, 1004, "Whistle.Wav"); };
  return h;
}

std::string damagedMemoText(const std::filesystem::path& memo) {
  return "\"" + memo.filename().string() + "\" Is Damaged!|Nothing Was Stored.|" + kRepairDatabasesLine + "|Will Mend It.";
}

std::string dayKey(std::string_view personCode, Date date) { return PadR(personCode, 8) + DTOS(date); }

ScheduleStore::ScheduleStore(WorkArea& schedule, StoreHooks hooks) : schedule_(schedule), hooks_(std::move(hooks)) {
  hooks_.fillEmpty();
  if (!hooks_.alert) hooks_.alert = StoreHooks::program().alert;
}

void ScheduleStore::pause(int hundredths) { hooks_.pause(hundredths); }
void ScheduleStore::trace(const std::string& text, const std::string& colour) { hooks_.trace(text, colour); }
bool ScheduleStore::debugging() { return hooks_.debugging(); }
void ScheduleStore::clink() { hooks_.clink(); }

bool ScheduleStore::seekKey(std::string_view key) {
  return seekOnTag(schedule_, kByAcct, key, {"AcctID", "ApptDate"});
}

bool ScheduleStore::seekDay(std::string_view personCode, Date date) {
  schedule_.setDeletedHidden(true);
  return seekKey(dayKey(personCode, date));
}

std::optional<std::string> ScheduleStore::readDay(std::string_view personCode, Date date) {
  if (!seekDay(personCode, date)) return std::nullopt;
  return memoText(schedule_.get("Schedule"));
}

StoredDay ScheduleStore::readShownDay(std::string_view personCode, Date date) {
  StoredDay day;
  if (!seekDay(personCode, date)) return day;
  // The view that loads the day tells it, once at its station; an action around the load does not.
  DayReading reading;
  day.text = dayText(schedule_);
  if (!day.text) {
    std::vector<UnreadableDay> days = reading.take();
    if (!days.empty()) day.unreadable = std::move(days.front());
  }
  return day;
}

bool ScheduleStore::SCHEDULERECORDRECALLED() {
  bool recalled = false;
  {
    ShowDeleted show(schedule_);
    if (seekKey(dayrec::kRetiredMark) && schedule_.rlock()) {
      schedule_.recall();
      recalled = true;
      if (debugging()) trace("Deleted Schedule Record Recalled", "BG+/N");
    }
  }
  return recalled;
}

bool ScheduleStore::SCHEDULERECORDADDED() {
  for (int attempt = 1; attempt <= kScheduleTries; ++attempt) {
    if (schedule_.appendBlank()) {
      if (debugging()) trace("New Schedule Record Appended", "G+/N");
      return true;
    }
    if (debugging()) trace("Schedule Append Failed, Retrying...", "RG+/N");
    pause(kSchedulePauseHundredths);
    clink();
  }
  return false;
}

bool ScheduleStore::SCHEDULERECORDLOCKED() {
  tableHeldThroughout_ = true;
  for (int tries = 1; tries <= kScheduleTries; ++tries) {
    if (schedule_.rlock()) return true;
    tableHeldThroughout_ = tableHeldThroughout_ && schedule_.tableLockedElsewhere();
    if (debugging()) {
      trace("Schedule Record Not Locked, Retrying...", "RG+/N");
      clink();
    }
    pause(kSchedulePauseHundredths);
  }
  return false;
}

StoreOutcome ScheduleStore::writeLocked(std::string_view text, const std::string* expectedVersion,
                                       const std::function<bool()>* handOn) {
  if (expectedVersion) {
    // The day as it stands under the lock. One whose text cannot be read for good is not written
    // over: what it books is not known, and Repair Databases leaves it out.
    DayReading reading;
    const std::optional<std::string> stored = dayText(schedule_);
    if (!stored) return unreadable(reading);
    if (*stored != *expectedVersion) return StoreOutcome::Stale;
  }
  if (handOn && !(*handOn)()) return StoreOutcome::Withheld;
  schedule_.put("Schedule", Value(text));
  return StoreOutcome::Stored;
}

StoreOutcome ScheduleStore::storeDay(std::string_view personCode, Date date, std::string_view text,
                                     const std::string* expectedVersion) {
  return UPDATESCHEDULE(personCode, date, text, expectedVersion);
}

StoreOutcome ScheduleStore::replaceDay(std::string_view personCode, Date date, std::string_view text,
                                       const std::string& expectedVersion) {
  return UPDATESCHEDULE(personCode, date, text, &expectedVersion, true);
}

StoreOutcome ScheduleStore::replaceDayAfter(std::string_view personCode, Date date, std::string_view text,
                                            const std::string& expectedVersion, const std::function<bool()>& handOn) {
  return UPDATESCHEDULE(personCode, date, text, &expectedVersion, true, &handOn);
}

StoreOutcome ScheduleStore::UPDATESCHEDULE(std::string_view personCode, Date date, std::string_view text,
                                           const std::string* expectedVersion, bool mustExist,
                                           const std::function<bool()>* handOn) {
  try {
    // The day lands also where its write meets the schedule's index damaged: set aside, as the
    // seeks set it aside.
    StoreOutcome outcome = StoreOutcome::NoRecord;
    writingPastDamagedIndex(schedule_, [&] { outcome = updateDay(personCode, date, text, expectedVersion, mustExist, handOn); });
    return outcome;
  } catch (const tables::TableError& e) {
    // A lock the engine waited for in vain: the record's bytes held past the record lock (another
    // program's lock there) leave the day in use, as when its record lock cannot be had; the memo
    // file's allocation or the index file's lock held so is another station stopped in the middle
    // of a save.
    if (e.code() == tables::TableErrc::LockFailed) {
      trace(e.what(), "R+/N");
      return refused(e);
    }
    if (e.code() != tables::TableErrc::CorruptMemo) throw;
    trace(e.what(), "R+/N");
    std::filesystem::path memo = schedule_.path();
    hooks_.alert(damagedMemoText(memo.replace_extension(".FPT")));
    return StoreOutcome::NoRecord;
  }
}

StoreOutcome ScheduleStore::updateDay(std::string_view personCode, Date date, std::string_view text,
                                      const std::string* expectedVersion, bool mustExist,
                                      const std::function<bool()>* handOn) {
  const std::string key = dayKey(personCode, date);
  schedule_.setDeletedHidden(true);
  for (int tries = 1; tries <= kScheduleTries; ++tries) {
    if (seekKey(key)) {
      if (!SCHEDULERECORDLOCKED()) return refusedLock();
      UnlockAtEnd unlock{schedule_};
      // The lock re-read the record: another station may have retired or re-keyed it since the
      // seek, and then the day is sought again.
      std::string k = schedule_.get("AcctID").text() + schedule_.get("ApptDate").text();
      if (schedule_.deleted() || k != key) continue;
      return writeLocked(text, expectedVersion, handOn);
    }
    // The record the caller read is gone: another station retired it, and a new one would bring
    // back what was removed there.
    if (mustExist) return StoreOutcome::Stale;
    // A new day. Under the file lock nobody else can create it meanwhile, so it is sought once
    // more and made only when it is still missing. While another station holds the table the
    // day is sought again after a pause: that station may be creating this very day.
    if (schedule_.flock()) {
      UnlockAtEnd unlock{schedule_};
      if (seekKey(key)) return writeLocked(text, expectedVersion, handOn);
      if (!SCHEDULERECORDRECALLED() && !SCHEDULERECORDADDED()) return refused(schedule_.lockRefusal());
      // The text goes in before the keys: until the keys are set no reader can find the record,
      // so no station ever sees the new day without its text (or a reused record's old one).
      try {
        schedule_.put("Schedule", Value(text));
        schedule_.put("AcctID", Value(PadR(personCode, 8)));
        schedule_.put("ApptDate", Value(DTOS(date)));
      } catch (...) {
        // A write that fails half-way (a full disk) must not leave a live record without a day's
        // keys, or with a person's keys and no text: the record is retired for the next writer.
        retireTaken();
        throw;
      }
      return StoreOutcome::Stored;
    }
    if (debugging()) {
      trace("Schedule File Not Locked, Retrying...", "RG+/N");
      clink();
    }
    pause(kSchedulePauseHundredths);
  }
  // The table's lock held through every try: a station stopped while it held it.
  return refused(schedule_.lockRefusal());
}

StoreOutcome ScheduleStore::refusedLock() {
  return tableHeldThroughout_ ? refused(schedule_.lockRefusal()) : StoreOutcome::Locked;
}

StoreOutcome ScheduleStore::refused(const tables::TableError& refusal) {
  if (refusal.held().over != tables::HeldLock::Over::File) return StoreOutcome::Locked;
  if (!DayRun::takesHeld(refusal)) hooks_.alert(saveTroubleText(refusal));
  return StoreOutcome::Held;
}

StoreOutcome ScheduleStore::unreadable(DayReading& reading) {
  // An action that reads many days tells this one with the others it passed (the reading hands it
  // on); otherwise the store tells it.
  if (!reading.within()) hooks_.alert(unreadableDaysText(reading.take(), "Not Changed"));
  return StoreOutcome::NoRecord;
}

void ScheduleStore::retireTaken() noexcept {
  try {
    schedule_.put("AcctID", Value(dayrec::kRetiredMark));
    schedule_.put("ApptDate", Value(dayrec::kRetiredMark));
    schedule_.deleteRecord();
  } catch (...) {
    // The table is failing; the error already on its way says so.
  }
}

void ScheduleStore::retireCurrentRecord() {
  UnlockAtEnd unlock{schedule_};
  schedule_.put("AcctID", Value(dayrec::kRetiredMark));
  schedule_.put("ApptDate", Value(dayrec::kRetiredMark));
  schedule_.put("Schedule", Value(std::string()));
  schedule_.deleteRecord();
}

}  // namespace vt
