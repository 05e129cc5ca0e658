#pragma once
// The birthday merge file: every client, and every client's spouse, born in the coming month,
// one person a TAB-separated line under a header, for a word processor's mail merge. UTF-8,
// lines ended by CR LF.

#include <filesystem>
#include <functional>
#include <string>

#include "app/settings.h"
#include "core/date.h"
#include "platform/tables/work_area.h"

namespace vt::labels {

// The month after `today`'s (January after December) and its full name in the default locale.
int birthdayMonth(Date today);
std::string birthdayMonthName(int month);

// The lines of every client (and spouse) of `clients` born in `month`, from the table's current
// order, handed to `line` in file order; `step` is called once per record read. Only the records of
// people born in the month are read in full.
void birthdayScan(tables::WorkArea& clients, int month, const Settings& s,
                  const std::function<void(const std::string&)>& line, const std::function<void()>& step = {});

// Writes the file for `month` from the client table in its current order, calling `step` once
// per record read. The file is created first: when it cannot be, nothing else happens and the
// result is false. Otherwise both background threads are stopped for the scan and started again
// after the tables have been reopened, whatever happens. Returns true when the file was written.
bool writeBirthdayFile(const std::filesystem::path& path, int month, const std::function<void()>& step = {});

}  // namespace vt::labels
