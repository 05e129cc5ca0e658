#pragma once
// The appointment mail-merge file: one row per client appointment of a period with what a word
// processor needs for a letter: joint name and greeting, names, address, birth date, the
// appointment's date, time, location and person.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/date.h"
#include "data/day_reading.h"
#include "core/value.h"
#include "export/export_file.h"
#include "views/common/schedule_scan.h"
#include "platform/tables/dbf_file.h"

namespace vt::tables {
class WorkArea;
}

namespace vt::exporting {

// The client's names as the joint name and greeting read them.
struct ClientNames {
  std::string first, last, spouseFirst, spouseLast;
};
ClientNames clientNames(const tables::WorkArea& clients);

// "First Last"; "Mr. & Mrs. First Last" when the spouse has no last name of their own or shares
// the client's (an empty client last name is never shared); else "First Last & Spouse Names".
// Without a spouse first name or with `showSpouse` off: "First Last".
std::string JOINTNAME(const ClientNames& names, bool showSpouse);
// "Dear " and the first word of the first name, with " and " and the spouse's first word when
// `showSpouse` is on and there is one.
std::string JOINTGREETING(const ClientNames& names, bool showSpouse);

inline constexpr int kMailMergeColumns = 18;
// The 18 values of one row, in the CSV file's column order (dates as dates).
std::array<vt::Value, kMailMergeColumns> mailMergeRow(const tables::WorkArea& clients, const FoundAppointment& found,
                                                  bool showSpouse);

// CSVHEADER: the 18 column names, CR LF included.
std::string mailMergeCsvHeader();
// One row as the shared CSV writer writes it (code page), CR LF included.
std::string mailMergeCsvRecord(const std::array<vt::Value, kMailMergeColumns>& row);
// OPENDBFILE's structure (its own field order).
std::vector<tables::FieldDef> mailMergeDbfFields();
void fillMailMergeDbf(const std::array<vt::Value, kMailMergeColumns>& row, DbfOutput& out);

// EXTRACT's writing part: as writeAppointmentExport, the header always written.
long writeMailMerge(tables::WorkArea& schedule, tables::WorkArea& clients, Date start, Date end,
                    const std::filesystem::path& path, FileFormat format, bool showSpouse,
                    std::vector<UnreadableDay>* unread = nullptr);

}  // namespace vt::exporting
