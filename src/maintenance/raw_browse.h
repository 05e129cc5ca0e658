#pragma once
// What the raw browse of the schedule table does to a record, without its window (no Qt): the
// retirement of a day by the Delete key and the administrative edit of a day's text.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/tables/work_area.h"

namespace vt {

// Why the Delete key did nothing (a clink), or what it did.
enum class BrowseDelete { Retired, Declined, Refused };

// The Delete key on record `recno`: a deleted record, a hidden one (a "%" in its person code, as
// the user list) or one locked elsewhere is refused; otherwise `confirm` is asked with the
// question's text and, when it agrees, all three fields get character 19 + "Deleted" and the
// record is marked deleted.
BrowseDelete retireBrowsedDay(tables::WorkArea& schedule, uint32_t recno,
                              const std::function<bool(const std::string& question)>& confirm);

// The day text of the record `schedule` stands on as the browse lists it; a day whose text cannot
// be read for good shows kDayNotReadableText (and is noted in the reading under way, see
// data/day_reading.h): the browse lists every other day.
inline constexpr const char* kDayNotReadableText =
    "* Cannot Be Read: Repair Databases (File, Database Maintenance) Leaves It Out *";
std::string browsedDayText(tables::WorkArea& schedule);

// "Schedule of <person> for <date>".
std::string dayEditHeading(tables::WorkArea& schedule);
// A day's text for the editor: each token on its own line (character 174 becomes CR LF), and back
// (every line break the user typed ends a token).
std::string dayTextForEditing(const std::string& stored);
std::string dayTextFromEditing(const std::string& edited);

enum class DayEditOutcome { Stored, Locked, ChangedElsewhere };
// Writes the edited text (with a fresh save stamp) into record `recno`, but only while it still
// holds `opened`, the text the edit began with; the record is locked at one try.
DayEditOutcome storeEditedDay(tables::WorkArea& schedule, uint32_t recno, const std::string& opened,
                              const std::string& edited, const std::string& stamp);

}  // namespace vt
