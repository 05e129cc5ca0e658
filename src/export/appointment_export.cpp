#include "export/appointment_export.h"

#include "core/csv_record.h"
#include "core/xstring.h"
#include "data/day_reading.h"
#include "data/lookups.h"
#include "mail/appointment_time.h"
#include "platform/tables/work_area.h"

namespace vt::exporting {

std::string oneLine(std::string_view text, char lineEnd, char wrap, char lone) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == '\r' || c == '\x8D') && i + 1 < text.size() && text[i + 1] == '\n') {
      out += c == '\r' ? lineEnd : wrap;
      ++i;
    } else if (c == '\r' || c == '\n') {
      out += lone;
    } else {
      out += c;
    }
  }
  return out;
}

std::string appointmentsLeftOutText(const std::vector<UnreadableDay>& days) {
  if (days.empty()) return {};
  return std::string("The Appointments of ") + (days.size() == 1 ? "This Day Are" : "These Days Are") +
         " Not in the File:|" + unreadableDaysText(days);
}

AppointmentValues gatherAppointment(const FoundAppointment& found) {
  const dayrec::DayEntry& e = *found.entry;
  AppointmentValues v;
  v.date = found.date;
  v.personName = PERSONNAME(found.personCode);
  v.locationPosition = found.locationPosition;
  v.clientCode = e.key;
  v.start = e.start;
  v.typePosition = APPTTYPEITEM(double(e.typeCode), 0);
  v.length = std::to_string(e.length);
  v.notes = oneLine(e.notes);
  v.bookedBy = oneLine(e.bookedBy);
  v.status = e.statusCode;
  v.customValues = e.customValues;
  return v;
}

long writeAppointmentExport(tables::WorkArea& schedule, tables::WorkArea& clients, Date start, Date end,
                            const std::filesystem::path& path, FileFormat format, bool suppressHeader,
                            const AppointmentRowWriter& layout, std::vector<UnreadableDay>* unread) {
  long count = 0;
  DayReading reading;
  if (format == FileFormat::Csv) {
    CsvOutput out(path);
    if (!suppressHeader) out.write(layout.csvHeader());
    count = scanAppointments(schedule, clients, start, end, [&](const FoundAppointment& found) {
      out.write(layout.csvRow(gatherAppointment(found), clients));
    });
    if (count == 0) out.discard(); else out.finish();
  } else {
    DbfOutput out(path, layout.dbfFields(clients));
    count = scanAppointments(schedule, clients, start, end, [&](const FoundAppointment& found) {
      layout.fillDbf(gatherAppointment(found), clients, out);
      out.append();
    });
    if (count == 0) out.discard(); else out.finish();
  }
  if (unread) *unread = reading.take();
  return count;
}

}  // namespace vt::exporting
