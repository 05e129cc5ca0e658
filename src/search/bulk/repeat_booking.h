#pragma once
// Repeat booking: one booked item of a schedule view (a client appointment, a task or a break)
// copied forward, `nStep` days at a time, `nCount` times, straight into the person's stored days.
//
// Each occurrence is one short transaction on one day record: the day is sought, locked with a
// single try (a day another station is changing is skipped, never waited for), read again under
// the lock, tested for room and written with a fresh save stamp. The occupancy and the text the
// copy is added to are those read under the lock, so a booking another station made a moment
// earlier is never booked over. Every day tried gets one result line; the lines are shown at the
// end in the results window. A file every day needs that another station holds through the whole
// wait (a station stopped in the middle of a save) stops the series at that date, as every run
// over many days stops (DayRun): the window names the file and lists the dates not tried, which the
// count of possible events includes. A day whose text cannot be read for good is not booked (what
// it holds is not known): its date is listed as not read, Repair Databases named as the cure, and
// the series goes on with the later dates.
//
// The pieces that decide (dates, occupancy, room, texts) are plain functions; the driver takes
// its dialogs, sounds, clock and thread control as hooks, so tests run it on a real table without
// a display.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"

namespace vt {

class ScheduleStore;

// The date of the occurrence after `d`. A step of 28 is the monthly series: it keeps the weekday
// and lands in the month after `d` (four weeks, or five when four stay in `d`'s month).
Date nextOccurrence(Date d, int step);

// The rows of one stored day: one element per grid row, " " for a free row, otherwise the key of
// the entry that covers it; an empty list for a day that takes no booking (locked, or its
// location locked). Every entry takes its rows, also one that follows an entry of the same key.
std::vector<std::string> dayOccupancy(std::string_view dayText);

// LOADDAYSSCHEDULE: seeks the person's day (the work area stays on its record, or at the end of
// the table when there is none) and returns its occupancy; a day with no record is all free.
// Nothing for a day whose text cannot be read for good (noted in the reading under way).
std::optional<std::vector<std::string>> LOADDAYSSCHEDULE(ScheduleStore& store, std::string_view personCode, Date date);

// COULDNOTLOCK: right after LOADDAYSSCHEDULE for the same day. A day without a record gets one
// holding a new save stamp and location 1; then the record is locked with one try. True when
// that failed (no retries, no sound). A try refused while another station holds the table's lock
// (which refuses every record's) is made again as the store makes it, for the moment a station at
// work holds it: one that holds it through the whole wait, or another file the new record needs,
// stops the run over many days under way (DayRun).
bool COULDNOTLOCK(ScheduleStore& store, std::string_view personCode, Date date, double now);

// BLOCKISOPEN: whether `nSlots` rows from `nRow` are inside the grid, free and inside the
// weekday's office hours; otherwise `refusal` gets the result line of the first refused row.
bool BLOCKISOPEN(Date date, int nRow, int nSlots, const std::vector<std::string>& occupancy,
                 std::string& refusal);

// RESULTSTEXT: "9:30am on Mon. Jan  5, 2009" and CR LF.
std::string RESULTSTEXT(long minute, Date date);

// A count as the summaries show it: thousands separated by commas ("1,234").
std::string eventCount(long n);
// "3 Days Were" or "1 Day Was": a count, its noun and the verb, as the results tell a count.
std::string countWas(long n, std::string_view noun);
// A box's text ("|" breaking its lines) as lines of the results window, then an empty line.
std::string resultParagraph(std::string_view boxText);
// The paragraph of a results window over `n` days (n > 0) whose text could not be read: how many,
// and Repair Databases as the cure.
std::string notReadParagraph(long n);
// A results window's line for a day whose text cannot be read: "! Cannot Be Read: January 6, 2009,
// Ann Lee" and CR LF.
std::string cannotBeReadLine(std::string_view personCode, Date date);
// The summary line of a run: "* 4 Events were Added Successfully." or
// "! 1 of 3 Possible Events were added." (`skipped` counts the dates refused and those not tried).
std::string repeatSummary(long added, long skipped);

// The item being copied: what the view's slot record of its first row holds.
struct RepeatItem {
  int row = 1;            // the item's first grid row
  std::string key;        // client code, "%Task nnn" or "%Break nn"
  int typeIndex = 0;      // position in the appointment types
  long length = 0;        // minutes
  std::string notes;
};

// The copy's day entry: seven fields (start, key, type code, length, notes, the booking user
// without a date, an empty status-by user), each ended by 179, then the token end 174. Notes,
// key and user are cleaned of the separator bytes.
std::string copyEntryToken(long start, std::string_view key, long typeCode, long length, std::string_view notes,
                           std::string_view user);
// The day text after the copy: the new stamp token, then the location token of `location` when the
// stored text is empty or blank, otherwise the stored text without its leading save stamp (only
// when it has one) and without trailing blanks, then the copy.
std::string textWithCopy(std::string_view stored, std::string_view newStamp, long location,
                         std::string_view entryToken);

// "This Appointment", "This Task" or "a " + the break's label.
std::string repeatItemWords(std::string_view key);
// "Every Day", "Every Week" or "Every Month".
std::string repeatPeriodWords(int step);

struct RepeatHooks {
  // The question before a series; true goes on.
  std::function<bool(const std::string& question)> confirm;
  // Stops both background threads; the returned object starts them again when it goes.
  std::function<std::shared_ptr<void>()> stopThreads;
  // SHOWRESULTS.
  std::function<void(const std::string& results, const std::string& title)> showResults;
  std::function<void()> clink;
  // Waits the given hundredths of a second (before each write, so stamps differ).
  std::function<void(int hundredths)> pause;
  // Seconds since midnight, now.
  std::function<double()> clock;
  // The user the copies are booked by.
  std::string userName;
};

// SCHEDULEFORWARD for `personCode`: true when at least one copy was added (false also when the
// question was declined, in which case nothing was stopped or written). `label` is the span in
// words for a series; absent for a single date.
bool SCHEDULEFORWARD(ScheduleStore& store, std::string_view personCode, const RepeatItem& item, Date date,
                     long location, int step, int count, const std::optional<std::string>& label,
                     const RepeatHooks& hooks);

}  // namespace vt
