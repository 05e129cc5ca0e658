#include "export/mail_merge.h"

#include "core/csv_record.h"
#include "core/xstring.h"
#include "data/day_reading.h"
#include "data/lookups.h"
#include "mail/appointment_time.h"
#include "platform/tables/field_text.h"
#include "platform/tables/work_area.h"
#include "print/client_texts.h"
#include "text/dates.h"

namespace vt::exporting {

namespace {

std::string firstWord(const std::string& text) {
  const std::string t = AllTrim(text);
  return t.substr(0, t.find(' '));
}

std::string joined(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

enum Column {
  kJointName, kGreeting, kFirstName, kLastName, kSpouseFirst, kSpouseLast, kAddress1, kAddress2, kCity, kState,
  kZip, kCityStZip, kBirthDate, kApptDate, kDateText, kApptTime, kLocation, kWith
};

const char* const kHeaders[kMailMergeColumns] = {
    "JOINT_NAME", "JOINT_GREETING", "FIRST_NAME", "LAST_NAME",   "SPOUSE_FIRST", "SPOUSE_LAST",
    "STREET_ADDR1", "STREET_ADDR2", "CITY",     "STATE",       "ZIP_CODE",     "CITY_ST_ZIP",
    "BIRTH_DATE", "APPT_DATE",    "DATE_TEXT", "APPT_TIME",   "APPT_LOCATION", "APPT_WITH"};

}  // namespace

ClientNames clientNames(const tables::WorkArea& clients) {
  return {Trim(tables::fieldText(clients, "FirstName")), Trim(tables::fieldText(clients, "LastName")), Trim(tables::fieldText(clients, "SpouseFN")),
          Trim(tables::fieldText(clients, "SpouseLN"))};
}

std::string JOINTNAME(const ClientNames& n, bool showSpouse) {
  const std::string own = joined({n.first, n.last});
  if (n.spouseFirst.empty() || !showSpouse) return own;
  const std::string last = Upper(AllTrim(n.last));
  if (n.spouseLast.empty() || (!last.empty() && Upper(n.spouseLast).find(last) != std::string::npos))
    return "Mr. & Mrs. " + own;
  return own + " & " + joined({n.spouseFirst, n.spouseLast});
}

std::string JOINTGREETING(const ClientNames& n, bool showSpouse) {
  std::string greeting = "Dear " + firstWord(n.first);
  if (showSpouse && !n.spouseFirst.empty()) greeting += " and " + firstWord(n.spouseFirst);
  return greeting;
}

std::array<Value, kMailMergeColumns> mailMergeRow(const tables::WorkArea& clients, const FoundAppointment& found,
                                                  bool showSpouse) {
  const ClientNames names = clientNames(clients);
  const std::string zip = FORMATZIPCODE(tables::fieldText(clients, "ZipCode"), settings());
  const tables::Value dob = clients.get("DOB");
  std::array<Value, kMailMergeColumns> row;
  row[kJointName] = JOINTNAME(names, showSpouse);
  row[kGreeting] = JOINTGREETING(names, showSpouse);
  row[kFirstName] = firstWord(names.first);
  row[kLastName] = names.last;
  row[kSpouseFirst] = firstWord(names.spouseFirst);
  row[kSpouseLast] = names.spouseLast;
  row[kAddress1] = tables::fieldText(clients, "Address1");
  row[kAddress2] = tables::fieldText(clients, "Address2");
  row[kCity] = tables::fieldText(clients, "City");
  row[kState] = tables::fieldText(clients, "State");  // as stored: the file's city line keeps its blank
  row[kZip] = zip;
  row[kCityStZip] = Trim(tables::fieldText(clients, "City")) + ", " + tables::fieldText(clients, "State") + " " + zip;
  row[kBirthDate] = Value(dob.isDate() ? dob.date() : Date());
  row[kApptDate] = Value(found.date);
  row[kDateText] = DATETOWORDS(found.date, true);
  row[kApptTime] = APPOINTMENTSTARTTIME(found.entry ? found.entry->start : 0);
  row[kLocation] = LOCATIONNAME(found.locationPosition);
  row[kWith] = PERSONNAME(found.personCode);
  return row;
}

std::string mailMergeCsvHeader() {
  std::string line;
  for (int i = 0; i < kMailMergeColumns; ++i) line += CSVFIELD(Value(kHeaders[i]), i + 1 == kMailMergeColumns);
  return line;
}

std::string mailMergeCsvRecord(const std::array<Value, kMailMergeColumns>& row) {
  std::string line;
  for (int i = 0; i < kMailMergeColumns; ++i) line += CSVFIELD(row[size_t(i)], i + 1 == kMailMergeColumns);
  return line;
}

std::vector<tables::FieldDef> mailMergeDbfFields() {
  return {{"Joint_Name", 'C', 60, 0}, {"Greeting", 'C', 30, 0},   {"Address_1", 'C', 40, 0},
          {"Address_2", 'C', 40, 0},  {"City", 'C', 30, 0},       {"State", 'C', 2, 0},
          {"Zipcode", 'C', 10, 0},    {"CityStZip", 'C', 40, 0},  {"First_Name", 'C', 20, 0},
          {"Last_Name", 'C', 20, 0},  {"DOB", 'D', 8, 0},         {"Spouse_FN", 'C', 20, 0},
          {"Spouse_LN", 'C', 20, 0},  {"Appt_Date", 'D', 8, 0},   {"Appt_Text", 'C', 30, 0},
          {"Appt_Time", 'C', 8, 0},   {"Appt_With", 'C', 30, 0},  {"Appt_Loc", 'C', 30, 0}};
}

void fillMailMergeDbf(const std::array<Value, kMailMergeColumns>& row, DbfOutput& out) {
  const auto text = [&](Column c) { return tables::Value(row[c].text()); };
  out.set("Joint_Name", text(kJointName));
  out.set("Greeting", text(kGreeting));
  out.set("Address_1", text(kAddress1));
  out.set("Address_2", text(kAddress2));
  out.set("City", text(kCity));
  out.set("State", text(kState));
  out.set("Zipcode", text(kZip));
  // The table's city line takes the state without its filling blank.
  out.set("CityStZip", tables::Value(Trim(row[kCity].text()) + ", " + Trim(row[kState].text()) + " " +
                                     row[kZip].text()));
  out.set("First_Name", text(kFirstName));
  out.set("Last_Name", text(kLastName));
  out.set("DOB", tables::Value(row[kBirthDate].date()));
  out.set("Spouse_FN", text(kSpouseFirst));
  out.set("Spouse_LN", text(kSpouseLast));
  out.set("Appt_Date", tables::Value(row[kApptDate].date()));
  out.set("Appt_Text", text(kDateText));
  out.set("Appt_Time", text(kApptTime));
  out.set("Appt_With", text(kWith));
  out.set("Appt_Loc", text(kLocation));
}

long writeMailMerge(tables::WorkArea& schedule, tables::WorkArea& clients, Date start, Date end,
                    const std::filesystem::path& path, FileFormat format, bool showSpouse,
                    std::vector<UnreadableDay>* unread) {
  long count = 0;
  DayReading reading;
  if (format == FileFormat::Csv) {
    CsvOutput out(path);
    out.write(mailMergeCsvHeader());
    count = scanAppointments(schedule, clients, start, end, [&](const FoundAppointment& found) {
      out.write(mailMergeCsvRecord(mailMergeRow(clients, found, showSpouse)));
    });
    if (count == 0) out.discard(); else out.finish();
  } else {
    DbfOutput out(path, mailMergeDbfFields());
    count = scanAppointments(schedule, clients, start, end, [&](const FoundAppointment& found) {
      fillMailMergeDbf(mailMergeRow(clients, found, showSpouse), out);
      out.append();
    });
    if (count == 0) out.discard(); else out.finish();
  }
  if (unread) *unread = reading.take();
  return count;
}

}  // namespace vt::exporting
