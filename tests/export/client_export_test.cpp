#include "export/client_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <tuple>

#include "app/services.h"
#include "core/xstring.h"
#include "export/claim.h"
#include "export/vcalendar.h"
#include "export_fixture.h"
#include "planted.h"

namespace vt::test {
namespace {

using exporting::ClientExportLayout;
using exporting::FileFormat;
using exporting::writeClientExport;

class ClientExportTest : public ExportTest {
 protected:
  static CustomField custom(int position, const char* caption, const char* type) {
    CustomField f;
    f.position = position;
    f.caption = caption;
    f.type = type;
    return f;
  }
  void addThree() {
    addClient({"SMITJOHN", "John", "Smith", "Mary", "", "Albany", "NY", "12345", Date::fromYmd(1960, 5, 1),
               "Likes mornings", "\xDB\xDB" "2"});
    addClient({"MULLHANS", "Hans", "M\x81ller", "", "", "Bonn", "", "", Date(),
               "First line\r\nSays \"hello\", twice", ""});
    addClient({"DOEJANE0", "Jane", "Doe", "", "", "", "", "", Date(), "", ""});
    clients().setOrder("Name");
  }
};

TEST_F(ClientExportTest, HeaderNamesFollowTheSpouseAndEMailSettings) {
  const std::string standard =
      "\"CLIENTID\",\"FIRSTNAME\",\"LASTNAME\",\"DAYPHONE\",\"BUSPHONE\",\"ADDRESS1\",\"ADDRESS2\",\"CITY\","
      "\"STATE\",\"ZIPCODE\",\"CELLPHONE\",\"FAX\",\"PREFPHONE\",\"EMAIL\",\"DOB\",\"SPOUSEFN\",\"SPOUSELN\","
      "\"SPOUSEDOB\",\"ALERT\",\"COMMENTS\"\r\n";
  struct Case {
    const char* name;
    std::vector<SpouseField> spouse;
    std::string spouseDate;
    bool emailLabel;
    std::vector<std::pair<std::string, std::string>> replaced;
  };
  const Case cases[] = {
      {"standard", {}, "", false, {}},
      {"one spouse label", {{"Partner", "", "C"}}, "", false, {{"SPOUSEFN", "PARTNER"}}},
      {"two spouse labels", {{"Partner", "", "C"}, {"Surname", "", "C"}}, "", false,
       {{"SPOUSEFN", "PARTNER"}, {"SPOUSELN", "SURNAME"}}},
      {"spouse date", {}, "Anniversary", false, {{"SPOUSEDOB", "ANNIVERSARY"}}},
      {"own e-mail label", {}, "", true, {{"EMAIL", "WEB MAIL"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings t = s;
    t.aSpouseFields = c.spouse;
    t.cSpouseDate = c.spouseDate;
    t.aEMailField.pictureSet = c.emailLabel;
    t.aEMailField.caption = "Web Mail";
    std::string expected = standard;
    for (const auto& [from, to] : c.replaced)
      expected.replace(expected.find("\"" + from + "\""), from.size() + 2, "\"" + to + "\"");
    EXPECT_EQ(ClientExportLayout(clients(), t).csvHeader(), expected);
  }
}

TEST_F(ClientExportTest, CsvFileIsUtf8AndReadsBackWhole) {
  addThree();
  s.nClientFields = 1;
  s.aClientFields = {custom(3, "Visits", "N")};
  apply();
  const auto path = folder.file("clients.txt");
  EXPECT_EQ(writeClientExport(clients(), s, path, FileFormat::Csv, false), 3);
  expectGolden(path, "clients.csv");
  const std::string rows = pythonCsv(path);
  // Name order; an empty field for a missing date, as a spreadsheet reads it; the two-line note
  // with its quote.
  EXPECT_NE(rows.find("\"VISITS\", \"COMMENTS\"]"), std::string::npos) << rows;
  EXPECT_NE(rows.find("\"M\\u00fcller\""), std::string::npos) << rows;
  EXPECT_NE(rows.find("\"First line\\r\\nSays \\\"hello\\\", twice\"]"), std::string::npos) << rows;
  std::string jane = "[\"DOEJANE0\", \"Jane\", \"Doe\"";
  for (int column = 4; column <= 18; ++column) jane += ", \"\"";  // DAYPHONE to SPOUSEDOB
  jane += ", \"No\", \"\", \"\"]";
  EXPECT_NE(rows.find(jane), std::string::npos) << rows;
  EXPECT_EQ(rows.find("/  /"), std::string::npos) << rows;
  EXPECT_LT(rows.find("\"DOEJANE0\""), rows.find("\"MULLHANS\""));
  EXPECT_LT(rows.find("\"MULLHANS\""), rows.find("\"SMITJOHN\""));

  EXPECT_EQ(writeClientExport(clients(), s, path, FileFormat::Csv, true), 3);
  EXPECT_EQ(ScratchFolder::read(path).rfind("\"DOEJANE0\"", 0), 0u);
}

TEST_F(ClientExportTest, BirthDatesKeepTheirCenturyUnderATwoDigitYearFormat) {
  addClient({"OLDAGNES", "Agnes", "Old", "", "", "", "", "", Date::fromYmd(1940, 6, 23), "", ""});
  addClient({"NEWNORA0", "Nora", "New", "", "", "", "", "", Date(), "", ""});
  setDateFormat(DateFormat::american());
  const auto path = folder.file("clients.csv");
  EXPECT_EQ(writeClientExport(clients(), s, path, FileFormat::Csv, false), 2);
  const std::string rows = pythonCsv(path);
  EXPECT_NE(rows.find("\"06/23/1940\""), std::string::npos) << rows;
  EXPECT_EQ(rows.find("/  /"), std::string::npos) << rows;
}

TEST_F(ClientExportTest, DbaseTableReplacesSpouseColumnsAndAddsCustomFields) {
  addThree();
  s.aSpouseFields = {{"Partner", "", "C"}};
  s.nClientFields = 2;
  s.aClientFields = {custom(3, "Level", "M"), CustomField(), custom(1, "Since", "D"), custom(2, "Note", "C")};
  apply();
  const auto path = folder.file("export.dbf");
  EXPECT_EQ(writeClientExport(clients(), s, path, FileFormat::Dbf, false), 3);
  const std::string out = pythonDbf(path);
  EXPECT_NE(out.find("\"version\": 3,"), std::string::npos) << out;
  const auto width = [&](const char* name) {
    return std::to_string(clients().field(clients().fieldIndex(name)).width);
  };
  const std::string spouseFirst = "[\"USER_SP_FN\", \"C\", " + width("SpouseFN") + ", 0]";
  const std::string spouseLast = "[\"USER_SP_LN\", \"C\", " + width("SpouseLN") + ", 0]";
  for (const std::string& field : {spouseFirst, spouseLast, std::string("[\"USERDATE\", \"D\", 8, 0]"), std::string("[\"USERFLD_03\", \"N\", 2, 0]"),
                                   std::string("[\"USERFLD_01\", \"D\", 8, 0]"),
                                   std::string("[\"USERFLD_02\", \"C\", 40, 0]"),
                                   std::string("[\"COMMENTS\", \"C\", 254, 0]")})
    EXPECT_NE(out.find(field), std::string::npos) << field << "\n" << out;
  EXPECT_EQ(out.find("SPOUSEFN"), std::string::npos);
  // Smith: level 2 from the third custom piece; Doe: no birth date is an empty date.
  EXPECT_NE(out.find("\"Mary\", \"\", null, false, 2.0, null, \"\", \"Likes mornings\"]"), std::string::npos)
      << out;
  EXPECT_NE(out.find("[\"DOEJANE0\", \"Jane\", \"Doe\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", "
                     "\"\", \"\", null,"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\"First line\\r\\nSays \\\"hello\\\", twice\"]"), std::string::npos) << out;
}

// A client table another dBase program gave fields of its own kinds (a currency, a datetime, an
// integer, a double, a float, a second memo, a picture): the dBase table holds each in dBase III
// terms and leaves the picture out, naming it; python3-dbf reads every value.
TEST_F(ClientExportTest, FieldsAnotherProgramAddedAreWrittenInDBaseThreeTermsOrLeftOutAndNamed) {
  const std::filesystem::path table = folder.file("other.dbf");
  ScratchFolder scripts;
  const std::string made = runCommand(
      "/usr/bin/python3 '" +
      scripts
          .write("make.py",
                 "import datetime, dbf, sys\n"
                 "t = dbf.Table(sys.argv[1], 'ClientID C(8); FirstName C(30); LastName C(25); Comments M; Fee Y; "
                 "Seen T; Visits I; Balance B; Rate F(8,2); Notes2 M; Photo G', dbf_type='vfp', codepage='cp437')\n"
                 "t.open(dbf.READ_WRITE)\n"
                 "t.append({'clientid': 'SMITJOHN', 'firstname': 'John', 'lastname': 'Smith', 'comments': 'Likes mornings',"
                 " 'fee': 12.5, 'seen': datetime.datetime(2024, 3, 5, 14, 30), 'visits': 42, 'balance': -1234.56,"
                 " 'rate': 7.25, 'notes2': 'second memo ' + 'x' * 300, 'photo': b'PNG'})\n"
                 "t.append({'clientid': 'DOEJANE0', 'firstname': 'Jane', 'lastname': 'Doe'})\n"
                 "t.close()\n")
          .string() +
      "' '" + table.string() + "' 2>&1");
  ASSERT_EQ(made, "");
  auto other = tables::WorkArea::open(table, "Other", tables::OpenOptions{true, true});
  const auto path = folder.file("export.dbf");
  std::vector<std::string> leftOut;
  EXPECT_EQ(writeClientExport(*other, s, path, FileFormat::Dbf, false, {}, &leftOut), 2);
  EXPECT_EQ(leftOut, std::vector<std::string>{"PHOTO"});
  EXPECT_EQ(exporting::leftOutFieldsText(leftOut),
            "This Field Was Left Out of the dBase File:|PHOTO|No dBase III Field Holds Its Kind of Data.");
  const std::string out = pythonDbf(path);
  EXPECT_NE(out.find("\"version\": 3,"), std::string::npos) << out;
  EXPECT_NE(out.find("\"fields\": [[\"CLIENTID\", \"C\", 8, 0], [\"FIRSTNAME\", \"C\", 30, 0], "
                     "[\"LASTNAME\", \"C\", 25, 0], [\"FEE\", \"N\", 19, 4], [\"SEEN\", \"D\", 8, 0], "
                     "[\"VISITS\", \"N\", 11, 0], [\"BALANCE\", \"N\", 19, 6], [\"RATE\", \"N\", 8, 2], "
                     "[\"NOTES2\", \"C\", 254, 0], [\"COMMENTS\", \"C\", 254, 0]]"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[\"SMITJOHN\", \"John\", \"Smith\", 12.5, \"20240305\", 42.0, -1234.56, 7.25, \"second memo " +
                     std::string(254 - 12, 'x') + "\", \"Likes mornings\"]"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[\"DOEJANE0\", \"Jane\", \"Doe\", 0.0, null, 0.0, 0.0,"), std::string::npos) << out;
  // Nothing is left out of a table in the program's own layout.
  EXPECT_EQ(writeClientExport(clients(), s, path, FileFormat::Dbf, false, {}, &leftOut), 0);
  EXPECT_TRUE(leftOut.empty());
  // The CSV file writes every field with a text: the datetime as its day and time (an empty one
  // empty); the picture's bytes are no text, and it is named as left out.
  setDateFormat(DateFormat::american());
  const auto csv = folder.file("export.csv");
  EXPECT_EQ(writeClientExport(*other, s, csv, FileFormat::Csv, false, {}, &leftOut), 2);
  EXPECT_EQ(leftOut, std::vector<std::string>{"PHOTO"});
  EXPECT_EQ(exporting::leftOutFieldsText(leftOut, FileFormat::Csv),
            "This Field Was Left Out of the CSV File:|PHOTO|Its Data (a Picture or Other Binary Data) Is No Text.");
  const std::string rows = pythonCsv(csv);
  EXPECT_NE(rows.find("[\"CLIENTID\", \"FIRSTNAME\", \"LASTNAME\", \"FEE\", \"SEEN\", \"VISITS\", \"BALANCE\", "
                      "\"RATE\", \"NOTES2\", \"COMMENTS\"]"),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("[\"SMITJOHN\", \"John\", \"Smith\", \"12.5000\", \"03/05/2024 14:30:00\", \"42.0000\", "
                      "\"-1234.5600\", \"7.2500\", \"second memo "),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("[\"DOEJANE0\", \"Jane\", \"Doe\", \"0.0000\", \"\", "), std::string::npos) << rows;
}

// Numbers as their fields store them, digit for digit, in both formats: 16 digits and more do not
// pass through a double (which would make ...7768 end in ...7769, and 99999999999999.9999, which
// fits its N(19,4), 100000000000000 that does not). The CSV file writes every decimal of the field,
// four at least, as the dBase file keeps them: a field of ten decimals holds values that four would
// make 0.0000.
TEST_F(ClientExportTest, NumbersAreWrittenAsTheirFieldsStoreThem) {
  const std::filesystem::path table = folder.file("numbers.dbf");
  tables::WorkArea::create(table, {{"ClientID", 'C', 8, 0}, {"Owed", 'N', 19, 4}, {"Big", 'N', 20, 6},
                                   {"Visits", 'N', 10, 0}, {"Rate", 'F', 8, 2}, {"Tiny", 'N', 14, 10}});
  struct Case {
    const char* code;
    std::vector<const char*> stored;  // Owed, Big, Visits, Rate, Tiny as the field holds them
    const char* csv;                  // the numbers as the CSV file writes them
  };
  const Case cases[] = {
      {"SMITJOHN", {"828648389810.7768", "1234567890123.123456", "1234567890", "7.25", "0.0000012345"},
       "828648389810.7768,1234567890123.123456,1234567890.0000,7.2500,0.0000012345"},
      {"RICHANNA", {"99999999999999.9999", "-999999999999.999995", "-5", "-0.00", "-0.0000000001"},
       "99999999999999.9999,-999999999999.999995,-5.0000,0.0000,-0.0000000001"},
      {"DOEJANE0", {"", "", "", "", ""}, "0.0000,0.000000,0.0000,0.0000,0.0000000000"},
  };
  {
    auto area = tables::WorkArea::open(table, "Numbers", tables::OpenOptions{false, false});
    for (const Case& c : cases) {
      ASSERT_TRUE(area->appendBlank());
      area->put("ClientID", tables::Value(c.code));
      area->unlock();
    }
    // The digits go into the records' bytes as another program writes them.
    std::fstream file(table, std::ios::in | std::ios::out | std::ios::binary);
    for (size_t row = 0; row < std::size(cases); ++row) {
      for (size_t n = 0; n < 5; ++n) {
        const tables::FieldInfo& f = area->table().fields()[n + 1];
        const std::string text = PadL(cases[row].stored[n], size_t(f.width));
        file.seekp(static_cast<std::streamoff>(area->table().headerSize() + row * area->table().recordSize() + f.offset));
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
      }
    }
  }
  auto numbers = tables::WorkArea::open(table, "Numbers", tables::OpenOptions{true, true});
  const auto csv = folder.file("numbers.csv");
  EXPECT_EQ(writeClientExport(*numbers, s, csv, FileFormat::Csv, true), 3);
  const std::string text = ScratchFolder::read(csv);
  const auto dbf = folder.file("numbers-export.dbf");
  std::vector<std::string> leftEmpty;
  EXPECT_EQ(writeClientExport(*numbers, s, dbf, FileFormat::Dbf, false, {}, nullptr, &leftEmpty), 3);
  EXPECT_EQ(leftEmpty, std::vector<std::string>{});
  const std::string bytes = ScratchFolder::read(dbf);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_NE(text.find("\"" + std::string(c.code) + "\"," + c.csv + ","), std::string::npos) << text;
    // The table written holds each number's own digits in a field of the same width.
    std::string record = PadR(c.code, 8);
    const int widths[] = {19, 20, 10, 8, 14};
    for (size_t n = 0; n < 5; ++n) record += PadL(c.stored[n], size_t(widths[n]));
    if (std::string(c.stored[0]).empty()) continue;  // an empty field is no number to compare
    EXPECT_NE(bytes.find(record), std::string::npos) << record;
  }
}

// Amounts as the table holds them: a currency written to the ten-thousandth as stored (a double
// would make 828,648,389,810.7768 end in ...7769), in CSV and in dBase; a value too wide for its
// dBase field leaves that field empty and is named, and the rest of the client is written.
TEST_F(ClientExportTest, AmountsAreWrittenExactlyAndAValueTooWideIsNamed) {
  const std::filesystem::path table = folder.file("money.dbf");
  tables::WorkArea::create(table, {{"ClientID", 'C', 8, 0}, {"FirstName", 'C', 30, 0}, {"LastName", 'C', 25, 0},
                                   {"Fee", 'Y', 8, 4}, {"Balance", 'B', 8, 0}, {"Comments", 'M', 4, 0}});
  // The currency amounts in ten-thousandths, as the field holds them.
  const std::vector<std::tuple<const char*, int64_t, double>> rows = {
      {"SMITJOHN", 8286483898107768LL, 12.5},
      {"RICHANNA", 1000000000000000000LL, 1.5e12},
      {"DOEJANE0", -1, 0.0},
      {"HUGEBILL", 0, 1e60}};
  {
    auto area = tables::WorkArea::open(table, "Money", tables::OpenOptions{false, false});
    for (const auto& [code, fee, balance] : rows) {
      ASSERT_TRUE(area->appendBlank());
      area->put("ClientID", tables::Value(code));
      area->put("LastName", tables::Value(std::string(code).substr(0, 4)));
      area->put("Balance", tables::Value(balance));
      area->unlock();
    }
    // The amounts go into the records' bytes as another program writes them.
    std::fstream file(table, std::ios::in | std::ios::out | std::ios::binary);
    const tables::FieldInfo& fee = area->table().fields()[static_cast<size_t>(area->fieldIndex("Fee"))];
    for (size_t i = 0; i < rows.size(); ++i) {
      file.seekp(static_cast<std::streamoff>(area->table().headerSize() + i * area->table().recordSize() + fee.offset));
      const int64_t units = std::get<1>(rows[i]);
      file.write(reinterpret_cast<const char*>(&units), 8);
    }
  }
  auto money = tables::WorkArea::open(table, "Money", tables::OpenOptions{true, true});
  const auto csv = folder.file("money.csv");
  EXPECT_EQ(writeClientExport(*money, s, csv, FileFormat::Csv, true), 4);
  const std::string text = ScratchFolder::read(csv);
  EXPECT_NE(text.find("\"SMITJOHN\",\"\",\"SMIT\",828648389810.7768,12.5000,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"RICHANNA\",\"\",\"RICH\",100000000000000.0000,1500000000000.0000,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"DOEJANE0\",\"\",\"DOEJ\",-0.0001,0.0000,"), std::string::npos) << text;

  const auto dbf = folder.file("money-export.dbf");
  std::vector<std::string> leftEmpty;
  EXPECT_EQ(writeClientExport(*money, s, dbf, FileFormat::Dbf, false, {}, nullptr, &leftEmpty), 4);
  ASSERT_EQ(leftEmpty.size(), 3u);
  leftEmpty.resize(2);
  EXPECT_EQ(leftEmpty, (std::vector<std::string>{"RICHANNA FEE 100000000000000.0000", "RICHANNA BALANCE 1500000000000.000000"}));
  EXPECT_EQ(exporting::valuesLeftEmptyText(leftEmpty),
            "These Values Were Too Wide for Their dBase Fields|and Were Left Empty:|RICHANNA FEE 100000000000000.0000|"
            "RICHANNA BALANCE 1500000000000.000000|The Rest of Each Record Was Written.");
  // A value of any length is named whole: the double nearest 1e60 has 60 digits before its point.
  std::vector<std::string> huge;
  writeClientExport(*money, s, dbf, FileFormat::Dbf, false, {}, nullptr, &huge);
  ASSERT_EQ(huge.size(), 3u);
  EXPECT_EQ(huge[2].rfind("HUGEBILL BALANCE 9999999999999999493", 0), 0u) << huge[2];
  EXPECT_EQ(huge[2].size(), std::string("HUGEBILL BALANCE ").size() + 60 + 7) << huge[2];
  EXPECT_EQ(huge[2].substr(huge[2].size() - 7), ".000000") << huge[2];
  // The field's own digits (a reader's double cannot tell ...7768 from ...7769 at this size).
  const std::string bytes = ScratchFolder::read(dbf);
  EXPECT_NE(bytes.find("  828648389810.7768"), std::string::npos);
  const std::string out = pythonDbf(dbf);
  EXPECT_NE(out.find("[\"SMITJOHN\", \"\", \"SMIT\", 828648389810.77"), std::string::npos) << out;
  EXPECT_NE(out.find(", 12.5, \"\"]"), std::string::npos) << out;
  EXPECT_NE(out.find("[\"RICHANNA\", \"\", \"RICH\", null, null, \"\"]"), std::string::npos) << out;
  EXPECT_NE(out.find("[\"DOEJANE0\", \"\", \"DOEJ\", -0.0001, 0.0, \"\"]"), std::string::npos) << out;
}

// A number the table keeps as a binary double is written so that it reads back as that double,
// however small or however many digits it takes; one of few digits keeps four decimals.
TEST_F(ClientExportTest, ADoubleIsWrittenSoThatItReadsBackAsTheSameNumber) {
  const std::filesystem::path table = folder.file("doubles.dbf");
  tables::WorkArea::create(table, {{"ClientID", 'C', 8, 0}, {"FirstName", 'C', 30, 0}, {"LastName", 'C', 25, 0},
                                   {"Balance", 'B', 8, 0}});
  const std::vector<std::tuple<const char*, double, const char*>> rows = {
      {"TINY0001", 1.2345e-06, "0.0000012345"},
      {"THRD0001", 0.1 + 0.2, "0.30000000000000004"},
      {"NEGS0001", -2.5e-7, "-0.00000025"},
      {"PLAI0001", 12.5, "12.5000"}};
  {
    auto area = tables::WorkArea::open(table, "Doubles", tables::OpenOptions{false, false});
    for (const auto& [code, balance, csv] : rows) {
      ASSERT_TRUE(area->appendBlank());
      area->put("ClientID", tables::Value(code));
      area->put("LastName", tables::Value(std::string(code).substr(0, 4)));
      area->put("Balance", tables::Value(balance));
      area->unlock();
    }
  }
  auto doubles = tables::WorkArea::open(table, "Doubles", tables::OpenOptions{true, true});
  const auto out = folder.file("doubles.csv");
  EXPECT_EQ(writeClientExport(*doubles, s, out, FileFormat::Csv, true), 4);
  const std::string text = ScratchFolder::read(out);
  for (const auto& [code, balance, csv] : rows) {
    SCOPED_TRACE(code);
    const std::string before = "\"" + std::string(code) + "\",\"\",\"" + std::string(code).substr(0, 4) + "\",";
    const size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string field = text.substr(at + before.size(), text.find(',', at + before.size()) - at - before.size());
    EXPECT_EQ(field, csv);
    EXPECT_EQ(std::strtod(field.c_str(), nullptr), balance) << field;
  }
}

// An export over a file another account put under the name (open to all, with its set-id bits):
// the export is the user's own, in the user's default mode, never the planted file's.
TEST_F(ClientExportTest, AnExportOverAnotherAccountsFileTakesTheUsersOwnMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another account's file";
  addThree();
  const mode_t oldMask = ::umask(022);
  for (FileFormat format : {FileFormat::Csv, FileFormat::Dbf}) {
    SCOPED_TRACE(format == FileFormat::Csv ? "CSV" : "dBase");
    const auto path = folder.write("planted.out", "another account's file");
    ASSERT_EQ(::chown(path.c_str(), 4101, 4101), 0);
    ASSERT_EQ(::chmod(path.c_str(), 06777), 0);
    EXPECT_EQ(writeClientExport(clients(), s, path, format, false), 3);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_NE(ScratchFolder::read(path), "another account's file");
    std::filesystem::remove(path);
  }
  ::umask(oldMask);
}

TEST_F(ClientExportTest, AFileThatCannotBeWrittenLeavesNothing) {
  addThree();
  // The client table itself, open here: refused, and the table is untouched.
  const std::string before = ScratchFolder::read(folder.file("Clients.DBF"));
  EXPECT_THROW(writeClientExport(clients(), s, folder.file("Clients.DBF"), FileFormat::Dbf, false),
               exporting::ExportError);
  EXPECT_EQ(ScratchFolder::read(folder.file("Clients.DBF")), before);
  for (FileFormat f : {FileFormat::Csv, FileFormat::Dbf}) {
    const auto path = folder.file("missing/clients.txt");
    EXPECT_THROW(writeClientExport(clients(), s, path, f, false), exporting::ExportError);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// Links and pipes another account planted under an export's name or the claim file's: each is
// refused at once with its name, nothing is written where a link points, and no write waits on a
// pipe. A regular file under the name is replaced whole, and no draft is left beside it.
TEST_F(ClientExportTest, ALinkOrPipeUnderAnExportsNameIsRefusedAndNothingOutsideIsWritten) {
  namespace fs = std::filesystem;
  addThree();
  tables::WorkArea& table = clients();  // the writers run on a thread of their own
  ScratchFolder outside;
  const fs::path own = outside.write("own.txt", "the user's own file");
  const struct {
    const char* what;
    std::function<bool(const fs::path&)> plant;
  } plants[] = {
      {"a link to a file", [&](const fs::path& p) { fs::create_symlink(own, p); return true; }},
      {"a link pointing nowhere", [&](const fs::path& p) { fs::create_symlink(outside.file("new.txt"), p); return true; }},
      {"a pipe", [](const fs::path& p) { return plantPipe(p); }},
  };
  const struct {
    const char* what;
    const char* name;
    std::function<bool(const fs::path&)> write;  // true: written
  } writers[] = {
      {"CSV export", "export.txt", [&](const fs::path& p) { return writeClientExport(table, s, p, FileFormat::Csv, false) > 0; }},
      {"dBase export", "export.dbf", [&](const fs::path& p) { return writeClientExport(table, s, p, FileFormat::Dbf, false) > 0; }},
      {"calendar file", "Anna Berg.VCS", [](const fs::path& p) { return exporting::writeVCalFile(p, "Vantrel", {}); }},
      {"claim file", exporting::kClaimFileName, [](const fs::path& p) {
         int tries = 0;
         const bool written = exporting::appendClaimLine(p.parent_path().string(), "\"A\"\r\n",
                                                         {3, [&tries] { ++tries; }}, {}, "Client", "A");
         EXPECT_EQ(tries, 0) << "refused at once, not tried again";
         return written;
       }},
  };
  for (const auto& w : writers) {
    for (const auto& p : plants) {
      SCOPED_TRACE(std::string(w.what) + " at " + p.what);
      const fs::path target = folder.file(w.name);
      ASSERT_TRUE(p.plant(target));
      bool written = true;
      std::string refusal;
      EXPECT_TRUE(endsWithin(20, {target}, [&] {
        try {
          written = w.write(target);
        } catch (const exporting::ExportError& e) {
          written = false;
          refusal = e.what();
        }
      }));
      EXPECT_FALSE(written);
      if (std::string(w.what).find("export") != std::string::npos) {
        EXPECT_EQ(refusal, nonRegularFileText(target));
      }
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(target))) << "what was planted is left as it was";
      EXPECT_EQ(ScratchFolder::read(own), "the user's own file");
      EXPECT_FALSE(fs::exists(outside.file("new.txt")));
      fs::remove(target);
    }
    // A regular file of the name is replaced (the claim file appended to), and nothing else stays.
    const fs::path target = folder.file(w.name);
    folder.write(w.name, "\"old\"\r\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(w.write(target)) << w.what;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << w.what << " keeps the mode of the file it replaces";
    EXPECT_NE(ScratchFolder::read(target), "\"old\"\r\n");
    for (const auto& e : fs::directory_iterator(folder.path()))
      EXPECT_NE(e.path().filename().string().front(), '.') << "a draft left: " << e.path();
  }
}

}  // namespace
}  // namespace vt::test
