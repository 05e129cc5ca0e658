#pragma once
// The calendar exchange dialog (one person's period to a ".VCS" file) and the claim dialog (a kept
// appointment's diagnosis codes to the billing program's claim file).

#include <functional>
#include <string>
#include <vector>

#include "core/date.h"

class QWidget;

namespace vt {

// PDAEXPORT: the period dialog for the current person, then the file, then the file written (and
// opened with its program when the settings say so).
void PDAEXPORT();

// The days the week view shows (empty while there is none): the calendar export's default period.
std::function<std::vector<Date>()>& shownWeekDays();

// SENTTOEZCLAIM: the claim dialog for the appointment of `clientCode` on `date` with its notes;
// true when the user submitted and the claim line was written. With `claimLine` the line is not
// written but handed back (true when the user submitted): the caller writes it with
// WRITETOEZCLAIM at the moment the appointment's mark can be stored with it.
bool SENTTOEZCLAIM(const std::string& clientCode, Date date, const std::string& notes,
                   std::string* claimLine = nullptr);

// WRITETOEZCLAIM: appends a claim line of `clientCode` to the claim file, with the tries the
// settings give; false, with what to tell the user in `failure`, when every try failed.
bool WRITETOEZCLAIM(const std::string& line, const std::string& clientCode, std::string* failure = nullptr);

// The pause between two tries at the claim file (tests shorten it).
std::function<void(int hundredths)>& claimRetryPause();

}  // namespace vt
