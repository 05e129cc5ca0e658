#include "export/appointment_export.h"

#include "core/csv_record.h"
#include "core/xstring.h"
#include "data/lookups.h"
#include "mail/appointment_time.h"
#include "platform/tables/work_area.h"

namespace vt::exporting {

std::string oneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += ';';
      ++i;
    } else if (c == '\x8D' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else if (c == '\r' || c == '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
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

namespace {

class PlainLayout final : public AppointmentRowWriter {
 public:
  std::string csvHeader() const override {
    std::string line;
    for (const auto& f : fields()) line += CSVFIELD(Value(f.name), false);
    line.back() = '\r';
    return line + "\n";
  }
  std::string csvRow(const AppointmentValues& v, const tables::WorkArea&) const override {
    const EmptyDate blank = EmptyDate::BlankText;
    return CSVFIELD(Value(v.date), false, blank) + CSVFIELD(Value(APPOINTMENTSTARTTIME(v.start)), false, blank) +
           CSVFIELD(Value(Val(v.length)), false, blank) + CSVFIELD(Value(v.personName), false, blank) +
           CSVFIELD(Value(LOCATIONNAME(v.locationPosition)), false, blank) + CSVFIELD(Value(v.clientCode), false, blank) +
           CSVFIELD(Value(APPTTYPENAME(v.typePosition)), false, blank) + CSVFIELD(Value(v.status), false, blank) +
           CSVFIELD(Value(v.bookedBy), false, blank) + CSVFIELD(Value(v.notes), false, blank) +
           CSVFIELD(Value(v.customValues), true, blank);
  }
  std::vector<tables::FieldDef> dbfFields(const tables::WorkArea&) const override { return fields(); }
  void fillDbf(const AppointmentValues& v, const tables::WorkArea&, DbfOutput& out) const override {
    out.set("APPT_DATE", tables::Value(v.date));
    out.set("APPT_TIME", tables::Value(APPOINTMENTSTARTTIME(v.start)));
    out.set("APPT_LEN", tables::Value(Val(v.length)));
    out.set("PERSON", tables::Value(v.personName));
    out.set("LOCATION", tables::Value(LOCATIONNAME(v.locationPosition)));
    out.set("CLIENTCODE", tables::Value(v.clientCode));
    out.set("APPT_TYPE", tables::Value(APPTTYPENAME(v.typePosition)));
    out.set("STATUS", tables::Value(v.status));
    out.set("BOOKED_BY", tables::Value(v.bookedBy));
    out.set("NOTES", tables::Value(v.notes));
    out.set("CUSTOM", tables::Value(v.customValues));
  }

 private:
  static std::vector<tables::FieldDef> fields() {
    return {{"APPT_DATE", 'D', 8, 0}, {"APPT_TIME", 'C', 8, 0},   {"APPT_LEN", 'N', 4, 0},
            {"PERSON", 'C', 40, 0},   {"LOCATION", 'C', 40, 0},   {"CLIENTCODE", 'C', 8, 0},
            {"APPT_TYPE", 'C', 36, 0}, {"STATUS", 'C', 8, 0},     {"BOOKED_BY", 'C', 40, 0},
            {"NOTES", 'C', 254, 0},   {"CUSTOM", 'C', 254, 0}};
  }
};

}  // namespace

const AppointmentRowWriter& plainAppointmentLayout() {
  static const PlainLayout layout;
  return layout;
}

long writeAppointmentExport(tables::WorkArea& schedule, tables::WorkArea& clients, Date start, Date end,
                            const std::filesystem::path& path, FileFormat format, bool suppressHeader,
                            const AppointmentRowWriter& layout) {
  long count = 0;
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
  return count;
}

}  // namespace vt::exporting
