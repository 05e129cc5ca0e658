#pragma once
// The appointment export: every client appointment of a period, all persons, as a CSV file or a
// dBase III table. The scan gathers each appointment's values; a row writer lays them out.

#include <filesystem>
#include <string>
#include <vector>

#include "core/date.h"
#include "data/day_reading.h"
#include "export/export_file.h"
#include "views/common/schedule_scan.h"
#include "platform/tables/dbf_file.h"

namespace vt::exporting {

// What an export of appointments tells of the days it could not read: their appointments are not
// in the file, the days named with Repair Databases as the cure.
std::string appointmentsLeftOutText(const std::vector<UnreadableDay>& days);

// What the export takes from one day entry.
struct AppointmentValues {
  Date date;
  std::string personName;     // PERSONNAME of the record's person
  int locationPosition = 0;
  std::string clientCode;     // field 2
  long start = 0;             // field 1, minutes
  int typePosition = 0;       // APPTTYPEITEM of field 3; 0 for an unknown code
  std::string length;         // field 4 as digits
  std::string notes;          // field 5: CR LF as ";", byte 141 + LF and a lone CR or LF as a blank
  std::string bookedBy;       // field 6, the same replacements
  std::string status;         // field 8
  std::string customValues;   // field 9
};
AppointmentValues gatherAppointment(const FoundAppointment& found);
// A memo text on one line: a line end (CR LF) becomes `lineEnd`, a wrap of the memo editor (byte
// 141 + LF) `wrap`, a lone CR or LF `lone`. The defaults are those of the notes and booked-by
// columns.
std::string oneLine(std::string_view text, char lineEnd = ';', char wrap = ' ', char lone = ' ');

// The layouts of the export file: header, text row, table structure and table row. `clients`
// stands on the appointment's client.
class AppointmentRowWriter {
 public:
  virtual ~AppointmentRowWriter() = default;
  virtual std::string csvHeader() const = 0;
  virtual std::string csvRow(const AppointmentValues& values, const tables::WorkArea& clients) const = 0;
  virtual std::vector<tables::FieldDef> dbfFields(const tables::WorkArea& clients) const = 0;
  virtual void fillDbf(const AppointmentValues& values, const tables::WorkArea& clients, DbfOutput& out) const = 0;
};

// The standard layout (appointment_layout.h).
const AppointmentRowWriter& standardAppointmentLayout();

// EXTRACT's writing part over the period. With no appointment found the file is removed and 0
// returned; ExportError when the output cannot be created or written (nothing left behind). A day
// whose text cannot be read is passed and goes to `unread` where given, else to the reading under
// way (see data/day_reading.h); the file holds every other day's appointments.
long writeAppointmentExport(tables::WorkArea& schedule, tables::WorkArea& clients, Date start, Date end,
                            const std::filesystem::path& path, FileFormat format, bool suppressHeader,
                            const AppointmentRowWriter& layout = standardAppointmentLayout(),
                            std::vector<UnreadableDay>* unread = nullptr);

}  // namespace vt::exporting
