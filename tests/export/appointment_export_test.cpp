/*
 * Runs the appointment and mail merge exports over a small schedule and checks what lands in the
 * files. The fixture fills the client and schedule tables, the scan picks the client appointments
 * out of the days, and the writers turn them into CSV text or a DBF table. Results are compared
 * with golden files and also read back through Python, so a mistake shared by writer and test
 * helper does not go unnoticed. Tests that change the settings in `s` call apply() before they
 * expect an effect.
 */
#include "export/appointment_export.h"
#include "export/appointment_layout.h"

#include "core/xstring.h"
#include "data/lookups.h"
#include "export/mail_merge.h"
#include "views/common/schedule_scan.h"
#include "export_fixture.h"
#include "views/common/column_settings.h"
#include "views/common/schedule_column.h"

namespace vt::test {
namespace {

using exporting::FileFormat;

// Fixture with two clients and two schedule days. Entry times are minutes after midnight, so 570
// is 9:30am. Of the five entries on the first day a task and a break are no clients and GONE0000
// has no client record, which leaves two appointments; the second day adds one.
class AppointmentExportTest : public ExportTest {
 protected:
  const Date d1 = Date::fromYmd(2008, 3, 3);
  const Date d2 = Date::fromYmd(2008, 3, 4);
  void SetUp() override {
    // The base setup has to come first, as it provides the tables that are filled below.
    ExportTest::SetUp();
    // The blank after the state is deliberate: the mail merge must give "NY" without it. The
    // spouse has no last name, which leads to the "Mr. & Mrs." form of the joint name.
    addClient({"SMITJOHN", "John", "Smith", "Mary", "", "Albany", "NY ", "12345", Date(), "", ""});
    addClient({"DOEJANE0", "Jane", "Doe", "", "", "Troy", "NY", "12180", Date(), "", ""});
    // In this order Doe stands before Smith; AThreeLetterStateIsCutInTheTable counts on that when
    // it changes the first record.
    clients().setOrder("Name");
    // One day with everything a day record holds; the deleted client gives no row.
    addDay("JANEDOE0", d1,
           day({dayrec::stampToken("    5.25"), dayrec::locationToken(2), dayrec::lockToken(),
                entry(480, "%Task 001", 0, "Call\xF7lab"), entry(720, "%Break 01", 0),
                entry(570, "SMITJOHN", 5, "Bring card\r\nfasting\x8D\nnote", "C"), entry(600, "GONE0000"),
                entry(630, "DOEJANE0", 9)}));
    // A day without location token: the person's default location (2 for Rob Roe).
    addDay("ROBROE00", d2, day({dayrec::stampToken("    6.00"), entry(540, "SMITJOHN")}));
    schedule().setOrder("ByDate");
  }
};

TEST_F(AppointmentExportTest, ScanFindsOnlyClientAppointmentsWithTheirLocation) {
  std::vector<std::string> seen;
  // The callback reads the last name straight from the client table, so the scan must have moved
  // that table to the appointment's client before each call.
  const long n = scanAppointments(schedule(), clients(), d1, d2, [&](const FoundAppointment& f) {
    seen.push_back(DTOS(f.date) + " " + f.personCode + " " + f.entry->key + " " + LOCATIONNAME(f.locationPosition) +
                   " " + Trim(clients().get("LastName").text()));
  });
  EXPECT_EQ(n, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"20080303 JANEDOE0 SMITJOHN Main Smith",
                                            "20080303 JANEDOE0 DOEJANE0 Main Doe",
                                            "20080304 ROBROE00 SMITJOHN Main Smith"}));
  EXPECT_EQ(scanAppointments(schedule(), clients(), d2, d2, [](auto&) {}), 1);
  // A range that ends before it begins finds nothing and is not an error.
  EXPECT_EQ(scanAppointments(schedule(), clients(), d2, d1, [](auto&) {}), 0);
  EXPECT_EQ(firstStoredDay(schedule()), d1);
  EXPECT_EQ(lastStoredDay(schedule()), d2);
}

TEST_F(AppointmentExportTest, CsvAndTableHoldTheDaysAppointments) {
  const auto csv = folder.file("appts.txt");
  EXPECT_EQ(exporting::writeAppointmentExport(schedule(), clients(), d1, d1, csv, FileFormat::Csv, false), 2);
  expectGolden(csv, "appointments.csv");
  const std::string rows = pythonCsv(csv);
  // The notes show both kinds of line break: a carriage return with line feed becomes a semicolon,
  // while the \x8D break becomes a blank, giving "Bring card;fasting note".
  EXPECT_NE(rows.find("[\"03/03/2008\", \"9:30am\", \"30\", \"Jane Doe\", \"Main\", \"SMITJOHN\", \"John\", \"Smith\", "
                      "\"\", \"\", \"\", \"Exam\", \"Canceled\", \"jdoe\", \"\", \"Bring card;fasting note\"]"),
            std::string::npos)
      << rows;
  // Type number 9 has no name in the settings and is written as "* Unknown *", where type 5 gives
  // "Exam".
  EXPECT_NE(rows.find("\"DOEJANE0\", \"Jane\", \"Doe\", \"\", \"\", \"\", \"* Unknown *\""), std::string::npos) << rows;

  const auto dbf = folder.file("appts.dbf");
  // Both days this time, so three rows: two from the first day and one from the second.
  EXPECT_EQ(exporting::writeAppointmentExport(schedule(), clients(), d1, d2, dbf, FileFormat::Dbf, false), 3);
  const std::string table = pythonDbf(dbf);
  EXPECT_NE(table.find("\"version\": 3,"), std::string::npos) << table;
  EXPECT_NE(table.find("[\"20080304\", \"9:00am\", 30.0, \"Rob Roe\", \"Main\", \"SMITJOHN\""), std::string::npos)
      << table;
}

TEST_F(AppointmentExportTest, LayoutsFollowTheLabelsAndCustomFields) {
  // The two labels reach the header: the profession names the fourth column THERAPIST, and the
  // client label gives PATIENT_CODE.
  s.cProfession = "Therapist";
  s.cClientLabel = "Patient";
  CustomField referred;
  // The order in the list decides the order of the columns, while the position decides which piece
  // of the stored values is taken and the number in the DBF field name. Referred By therefore
  // comes first and is still apptfld_03.
  referred.position = 3, referred.caption = "Referred By", referred.type = "C";
  CustomField separator;  // a separator entry gives no column
  CustomField copay;
  copay.position = 1, copay.caption = "Copay", copay.type = "N";
  s.aApptFields = {referred, separator, copay};
  apply();
  const std::string header = exporting::CSVHEADER();
  EXPECT_EQ(header,
            "\"APPT_DATE\",\"APPT_TIME\",\"APPT_LENGTH\",\"THERAPIST\",\"LOCATION\",\"PATIENT_CODE\",\"FIRST_NAME\","
            "\"LAST_NAME\",\"HOME_PHONE\",\"WORK_PHONE\",\"CELL_PHONE\",\"APPT_TYPE\",\"APPT_DISP\",\"BOOKED_BY\","
            "\"DATE_BOOKED\",\"REFERRED BY\",\"COPAY\",\"COMMENTS\"\r\n");

  // An entry with a booking stamp, custom values with a piece missing, and long notes.
  exporting::AppointmentValues v;
  v.date = d1;
  // A start past midnight: 1500 less 1440 is 60 minutes, written as 1:00am. The date column stays
  // on the day of the schedule.
  v.start = 1500;
  v.length = "45";
  v.clientCode = "SMITJOHN";
  // The literal is split after \x92 because the hex escape would otherwise take in the digits of
  // the date that follow.
  v.bookedBy = "ann\x92" "03/01/2008";
  // Only the first piece is there. It belongs to Copay at position 1, so Referred By at position 3
  // comes out empty.
  v.customValues = "12.5";
  // Longer than a DBF character field of 254: the CSV row must carry all 300 characters, the table
  // the first 254.
  v.notes = std::string(300, 'n');
  const auto& layout = exporting::standardAppointmentLayout();
  const std::string row = layout.csvRow(v, clients());
  EXPECT_NE(row.find("\"03/03/2008\",\"1:00am\",\"45\""), std::string::npos) << row;
  EXPECT_NE(row.find("\"ann\",\"03/01/2008\",\"\",\"12.5\",\"" + std::string(300, 'n') + "\"\r\n"), std::string::npos)
      << "booked by, booking date, Referred By (missing piece), Copay, all 300 characters";
  {
    // A station with two-digit years stamped the booking; the file still carries whole years.
    setDateFormat(DateFormat::american());
    exporting::AppointmentValues old = v;
    old.date = Date::fromYmd(1999, 12, 31);
    old.bookedBy = "ann\x92" "12/30/99";
    const std::string line = layout.csvRow(old, clients());
    // The date format is shared state, so the whole-year format is put back before the checks and
    // the rest of the test.
    setDateFormat({DateFormat::Order::MonthFirst, true, '/'});
    // Finding the text at position 0 with rfind means that the line starts with it.
    EXPECT_EQ(line.rfind("\"12/31/1999\",", 0), 0u) << line;
    EXPECT_NE(line.find("\"ann\",\"12/30/1999\","), std::string::npos) << line;
  }

  const auto dbf = folder.file("layout.dbf");
  {
    exporting::DbfOutput out(dbf, layout.dbfFields(clients()));
    layout.fillDbf(v, clients(), out);
    out.append();
    v.bookedBy = "bulk";  // a pasted entry's stamp: the user alone
    v.customValues = "";
    // The same output is filled a second time without a booking date or custom values. The row
    // must then show no date and 0.0, so nothing may carry over from the record before.
    layout.fillDbf(v, clients(), out);
    out.append();
    out.finish();
  }
  // The slice skips the twelve columns before appt_disp, leaving those that depend on the custom
  // fields and their neighbours.
  const std::string table = runPython(
      "import dbf\nt = dbf.Table(\"" + dbf.string() + "\")\nt.open()\n"
      "print([(f, chr(t.field_info(f)[0]), t.field_info(f)[1], t.field_info(f)[2]) for f in t.field_names][12:])\n"
      "for r in t: print(repr(r.booked_by.strip()), r.datebooked, r.apptfld_03.strip() == \"\", r.apptfld_01, len(r.comments))\n");
  EXPECT_EQ(table,
            "[('appt_disp', 'C', 24, 0), ('booked_by', 'C', 40, 0), ('datebooked', 'D', 8, 0), "
            "('apptfld_03', 'C', 40, 0), ('apptfld_01', 'N', 12, 3), ('comments', 'C', 254, 0)]\n"
            "'ann' 2008-03-01 True 12.5 254\n"
            "'bulk' None True 0.0 254\n");
}

TEST_F(AppointmentExportTest, DispositionsByStatusCode) {
  Disposition paid;
  // Only number 1 is defined, so " 1" finds its label while " 7" gives the error text. The letter
  // codes and \xE8 have fixed texts that need no settings.
  paid.number = 1, paid.label = "Paid in Full";
  s.aDispositions = {paid};
  apply();
  const ColumnSettings cs = ColumnSettings::from(settings());
  EXPECT_EQ(DISPOSITION("C", cs), "Canceled");
  EXPECT_EQ(DISPOSITION("N", cs), "No Show");
  EXPECT_EQ(DISPOSITION("K", cs), "Kept");
  EXPECT_EQ(DISPOSITION("\xE8", cs), "Claim Submitted");
  EXPECT_EQ(DISPOSITION(" 1", cs), "Paid in Full");
  EXPECT_EQ(DISPOSITION(" 7", cs), " * Error 7");
  EXPECT_EQ(DISPOSITION("", cs), "");
}

TEST_F(AppointmentExportTest, NothingFoundOrNotWritableLeavesNoFile) {
  for (FileFormat f : {FileFormat::Csv, FileFormat::Dbf}) {
    const auto path = folder.file("empty.dbf");
    // The range begins the day after the last stored one. An export without rows must not leave an
    // empty file behind.
    EXPECT_EQ(exporting::writeAppointmentExport(schedule(), clients(), d2 + 1, d2 + 30, path, f, false), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(exporting::writeMailMerge(schedule(), clients(), d2, d1, path, f, true), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A folder that does not exist raises ExportError, so a caller can tell it from a count of 0.
    const auto missing = folder.file("no/such/folder.txt");
    EXPECT_THROW(exporting::writeAppointmentExport(schedule(), clients(), d1, d2, missing, f, false),
                 exporting::ExportError);
    EXPECT_THROW(exporting::writeMailMerge(schedule(), clients(), d1, d2, missing, f, true), exporting::ExportError);
  }
}

TEST_F(AppointmentExportTest, JointNameAndGreeting) {
  struct Case {
    const char* spouseFirst;
    const char* spouseLast;
    const char* first;
    const char* last;
    bool show;
    const char* name;
    const char* greeting;
  };
  // Without a spouse's first name, or with the spouse switched off, the client stands alone. An
  // empty spouse last name, or Smith-Jones beside Smith, counts as the same family and gives "Mr.
  // & Mrs."; otherwise both full names are joined. Greetings use the first word of a first name,
  // so "Mary Ann" becomes "Mary".
  const Case cases[] = {
      {"", "Jones", "John", "Smith", true, "John Smith", "Dear John"},
      {"Mary", "", "John", "Smith", true, "Mr. & Mrs. John Smith", "Dear John and Mary"},
      {"Mary", "Smith-Jones", "John", "Smith", true, "Mr. & Mrs. John Smith", "Dear John and Mary"},
      {"Mary Ann", "Brown", "John", "Smith", true, "John Smith & Mary Ann Brown", "Dear John and Mary"},
      {"Mary Ann", "Brown", "John Paul", "Smith", true, "John Paul Smith & Mary Ann Brown", "Dear John and Mary"},
      {"Mary", "", "John", "Smith", false, "John Smith", "Dear John"},
      {"Mary Ann", "Brown", "John", "Smith", false, "John Smith", "Dear John"},
      {"Mary", "Brown", "Cher", "", true, "Cher & Mary Brown", "Dear Cher and Mary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const exporting::ClientNames n{c.first, c.last, c.spouseFirst, c.spouseLast};
    EXPECT_EQ(exporting::JOINTNAME(n, c.show), c.name);
    EXPECT_EQ(exporting::JOINTGREETING(n, c.show), c.greeting);
  }
}

TEST_F(AppointmentExportTest, MailMergeRowsAndTable) {
  const auto csv = folder.file("merge.txt");
  EXPECT_EQ(exporting::writeMailMerge(schedule(), clients(), d1, d1, csv, FileFormat::Csv, true), 2);
  expectGolden(csv, "mail_merge.csv");
  const std::string text = ScratchFolder::read(csv);
  EXPECT_EQ(text.rfind("\"JOINT_NAME\",\"JOINT_GREETING\",", 0), 0u);
  // Dates stand without quotes, and the missing birth date leaves nothing between its commas.
  EXPECT_NE(text.find("\r\n\"Mr. & Mrs. John Smith\",\"Dear John and Mary\",\"John\",\"Smith\",\"Mary\",\"\",\"\",\"\","
                      "\"Albany\",\"NY\",\"12345\",\"Albany, NY  12345\",,03/03/2008,\"Monday,  March 3, 2008\","
                      "\"9:30am\",\"Main\",\"Jane Doe\"\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(pythonCsv(csv).find("column counts"), std::string::npos);

  // Switching the spouse off changes the joint name and the greeting only; the table's SPOUSE_FN
  // column still holds "Mary".
  s.Show_Spouse_Data = false;
  apply();
  const auto dbf = folder.file("merge.dbf");
  EXPECT_EQ(exporting::writeMailMerge(schedule(), clients(), d1, d1, dbf, FileFormat::Dbf, s.Show_Spouse_Data), 2);
  const std::string table = pythonDbf(dbf);
  // The greeting column is called JOINT_GREETING in the CSV file but GREETING here, as DBF field
  // names hold at most ten characters.
  EXPECT_NE(table.find("\"fields\": [[\"JOINT_NAME\", \"C\", 60, 0], [\"GREETING\", \"C\", 30, 0], "
                       "[\"ADDRESS_1\", \"C\", 40, 0], [\"ADDRESS_2\", \"C\", 40, 0], [\"CITY\", \"C\", 30, 0], "
                       "[\"STATE\", \"C\", 2, 0], [\"ZIPCODE\", \"C\", 10, 0], [\"CITYSTZIP\", \"C\", 40, 0], "
                       "[\"FIRST_NAME\", \"C\", 20, 0], [\"LAST_NAME\", \"C\", 20, 0], [\"DOB\", \"D\", 8, 0], "
                       "[\"SPOUSE_FN\", \"C\", 20, 0], [\"SPOUSE_LN\", \"C\", 20, 0], [\"APPT_DATE\", \"D\", 8, 0], "
                       "[\"APPT_TEXT\", \"C\", 30, 0], [\"APPT_TIME\", \"C\", 8, 0], [\"APPT_WITH\", \"C\", 30, 0], "
                       "[\"APPT_LOC\", \"C\", 30, 0]]"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("[\"John Smith\", \"Dear John\", \"\", \"\", \"Albany\", \"NY\", \"12345\", "
                       "\"Albany, NY 12345\", \"John\", \"Smith\", null, \"Mary\", \"\", \"20080303\", "
                       "\"Monday,  March 3, 2008\", \"9:30am\", \"Jane Doe\", \"Main\"]"),
            std::string::npos)
      << table;
}

TEST_F(AppointmentExportTest, AThreeLetterStateIsCutInTheTable) {
  // The top record in name order is Jane Doe, whose zip code 12180 identifies her row below. The
  // record must be locked before it is written to.
  clients().goTop();
  ASSERT_TRUE(clients().rlock());
  clients().put("State", tables::Value("NYC"));
  clients().unlock();
  const auto dbf = folder.file("merge.dbf");
  ASSERT_GT(exporting::writeMailMerge(schedule(), clients(), d1, d2, dbf, FileFormat::Dbf, true), 0);
  EXPECT_NE(pythonDbf(dbf).find("\"NY\", \"12180\""), std::string::npos);
}

}  // namespace
}  // namespace vt::test
