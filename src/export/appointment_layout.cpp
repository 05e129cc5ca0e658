#include "export/appointment_layout.h"

#include <cstdio>

#include "app/settings.h"
#include "core/csv_record.h"
#include "core/xstring.h"
#include "data/lookups.h"
#include "mail/appointment_time.h"
#include "platform/tables/work_area.h"
#include "views/common/column_settings.h"
#include "views/common/schedule_column.h"

namespace vt::exporting {

namespace {

constexpr char kStampSeparator = '\x92';   // 146
constexpr char kCustomSeparator = '\xDB';  // 219

// The custom appointment fields that give a column: every definition but the separators.
std::vector<const CustomField*> customColumns(const Settings& s) {
  std::vector<const CustomField*> out;
  for (const CustomField& f : s.aApptFields)
    if (f.position > 0) out.push_back(&f);
  return out;
}

std::string textOf(const tables::WorkArea& area, std::string_view name) {
  const int i = area.fieldIndex(name);
  if (i < 0) return {};
  const tables::Value v = area.get(i);
  return v.isText() ? v.text() : std::string();
}

int widthOf(const tables::WorkArea& area, std::string_view name, int otherwise) {
  const int i = area.fieldIndex(name);
  return i < 0 ? otherwise : area.field(i).width;
}

std::string twoDigits(int n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

std::string dispositionOf(const Settings& s, std::string_view status) {
  return AllTrim(status).empty() ? std::string() : DISPOSITION(status, ColumnSettings::from(s));
}

// The booking date is kept as the text the booking station wrote; a date it reads as is written
// with its four-digit year like every other date of the file.
std::string bookingDateField(const std::string& text) {
  const Date d = CTOD(AllTrim(text));
  return CSVFIELD(Value(d.isEmpty() ? text : csvDate(d)), false);
}

class StandardLayout final : public AppointmentRowWriter {
 public:
  std::string csvHeader() const override { return CSVHEADER(settings()); }

  std::string csvRow(const AppointmentValues& v, const tables::WorkArea& clients) const override {
    const Settings& s = settings();
    std::string row;
    row.reserve(256 + v.notes.size());
    for (const std::string& text :
         {csvDate(v.date), APPOINTMENTTIME(v.start), v.length, v.personName, LOCATIONNAME(v.locationPosition),
          v.clientCode})
      appendCsvText(row, text);
    for (const char* name : {"FirstName", "LastName", "DayPhone", "BusPhone", "CellPhone"})
      appendCsvText(row, textOf(clients, name));
    for (const std::string& text : {APPTTYPENAME(v.typePosition), dispositionOf(s, v.status), bookedByUser(v.bookedBy)})
      appendCsvText(row, text);
    row += bookingDateField(bookingDateText(v.bookedBy));
    for (const CustomField* f : customColumns(s)) appendCsvText(row, customValue(v.customValues, f->position));
    appendCsvText(row, v.notes, true);
    return row;
  }

  std::vector<tables::FieldDef> dbfFields(const tables::WorkArea& clients) const override {
    return appointmentTableFields(settings(), clients);
  }

  void fillDbf(const AppointmentValues& v, const tables::WorkArea& clients, DbfOutput& out) const override {
    const Settings& s = settings();
    using tables::Value;
    out.set("APPT_DATE", Value(v.date));
    out.set("APPT_TIME", Value(APPOINTMENTTIME(v.start)));
    out.set("APPT_LEN", Value(Val(v.length)));
    out.set("RESOURCE", Value(v.personName));
    out.set("LOCATION", Value(LOCATIONNAME(v.locationPosition)));
    out.set("CLIENTCODE", Value(v.clientCode));
    out.set("FIRST_NAME", Value(textOf(clients, "FirstName")));
    out.set("LAST_NAME", Value(textOf(clients, "LastName")));
    out.set("HOME_PHONE", Value(textOf(clients, "DayPhone")));
    out.set("WORK_PHONE", Value(textOf(clients, "BusPhone")));
    out.set("CELL_PHONE", Value(textOf(clients, "CellPhone")));
    out.set("APPT_TYPE", Value(APPTTYPENAME(v.typePosition)));
    out.set("APPT_DISP", Value(dispositionOf(s, v.status)));
    out.set("BOOKED_BY", Value(bookedByUser(v.bookedBy)));
    out.set("DATEBOOKED", Value(CTOD(AllTrim(bookingDateText(v.bookedBy)))));
    for (const CustomField* f : customColumns(s)) {
      const std::string name = "APPTFLD_" + twoDigits(f->position);
      const std::string value = customValue(v.customValues, f->position);
      if (f->type == "D") out.set(name, Value(CTOD(AllTrim(value))));
      else if (f->type == "N" || f->type == "M") out.set(name, Value(Val(value)));
      else out.set(name, Value(value));
    }
    out.set("COMMENTS", Value(Left(v.notes, 254)));
  }
};

}  // namespace

std::string CSVHEADER() { return CSVHEADER(settings()); }

std::string CSVHEADER(const Settings& s) {
  std::vector<std::string> names = {"APPT_DATE",  "APPT_TIME",  "APPT_LENGTH", Upper(s.cProfession), "LOCATION",
                                    Upper(s.cClientLabel) + "_CODE", "FIRST_NAME", "LAST_NAME", "HOME_PHONE",
                                    "WORK_PHONE", "CELL_PHONE", "APPT_TYPE",   "APPT_DISP", "BOOKED_BY", "DATE_BOOKED"};
  for (const CustomField* f : customColumns(s)) names.push_back(Upper(f->caption));
  names.push_back("COMMENTS");
  std::string line;
  for (const std::string& n : names) line += (line.empty() ? "\"" : ",\"") + n + "\"";
  return line + "\r\n";
}

std::string bookedByUser(std::string_view stamp) {
  const size_t cut = stamp.find(kStampSeparator);
  return std::string(cut == std::string_view::npos ? stamp : stamp.substr(0, cut));
}

std::string bookingDateText(std::string_view stamp) {
  const size_t cut = stamp.find(kStampSeparator);
  if (cut == std::string_view::npos) return {};
  const std::string_view rest = stamp.substr(cut + 1);
  return std::string(rest.substr(0, rest.find(kStampSeparator)));
}

std::string customValue(std::string_view values, int position) {
  for (int n = 1; position > 0; ++n) {
    const size_t cut = values.find(kCustomSeparator);
    if (n == position) return std::string(values.substr(0, cut));
    if (cut == std::string_view::npos) return {};
    values.remove_prefix(cut + 1);
  }
  return {};
}

std::vector<tables::FieldDef> appointmentTableFields(const Settings& s, const tables::WorkArea& clients) {
  std::vector<tables::FieldDef> f = {
      {"APPT_DATE", 'D', 8, 0},
      {"APPT_TIME", 'C', 8, 0},
      {"APPT_LEN", 'N', 4, 0},
      {"RESOURCE", 'C', 40, 0},
      {"LOCATION", 'C', 40, 0},
      {"CLIENTCODE", 'C', 8, 0},
      {"FIRST_NAME", 'C', widthOf(clients, "FirstName", 20), 0},
      {"LAST_NAME", 'C', widthOf(clients, "LastName", 24), 0},
      {"HOME_PHONE", 'C', widthOf(clients, "DayPhone", 14), 0},
      {"WORK_PHONE", 'C', widthOf(clients, "BusPhone", 14), 0},
      {"CELL_PHONE", 'C', widthOf(clients, "CellPhone", 14), 0},
      {"APPT_TYPE", 'C', 36, 0},
      {"APPT_DISP", 'C', 24, 0},
      {"BOOKED_BY", 'C', 40, 0},
      {"DATEBOOKED", 'D', 8, 0},
  };
  for (const CustomField* c : customColumns(s)) {
    const std::string name = "APPTFLD_" + twoDigits(c->position);
    if (c->type == "D") f.push_back({name, 'D', 8, 0});
    else if (c->type == "N") f.push_back({name, 'N', 12, 3});
    else if (c->type == "M") f.push_back({name, 'N', 2, 0});
    else f.push_back({name, 'C', 40, 0});
  }
  f.push_back({"COMMENTS", 'C', 254, 0});
  return f;
}

const AppointmentRowWriter& standardAppointmentLayout() {
  static const StandardLayout layout;
  return layout;
}

}  // namespace vt::exporting
