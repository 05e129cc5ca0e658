// The imports from dBase tables: the dBase import's field map, typed values and run, and the tax
// program's client file by its fixed map. Source tables are written by another dBase writer
// (python3-dbf), in the layouts other programs leave.

#include <fstream>
#include <sstream>

#include "../data/data_fixture.h"
#include "core/date.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "import/dbase_import.h"
#include "import/lacerte_import.h"
#include "index_partners.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

// Opens in binary so that no line-end conversion hides a change. The import tests take these bytes
// before and after a run and compare them, which would catch even a header update in the source
// table.
std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The row each column is preselected for (0: none), in column order.
std::vector<int> rowsOf(const Settings& s, const std::vector<std::string>& columns, bool comments = true) {
  // chooseImportColumns answers per map row with a 1-based column number, 0 for none. This helper
  // turns that round to a row number per column. If two rows chose the same column, the later row
  // would overwrite the earlier one here.
  const std::vector<ImportTarget> rows = dbase_import::fieldMap(s, comments);
  const std::vector<int> chosen = chooseImportColumns(rows, columns);
  std::vector<int> byColumn(columns.size(), 0);
  for (size_t i = 0; i < rows.size(); ++i)
    if (chosen[i] > 0) byColumn[static_cast<size_t>(chosen[i] - 1)] = rows[i].target;
  return byColumn;
}

// Each case pairs source columns with the row expected for each. Order matters because rows choose
// in turn: in the second case ST goes to row 1, so FNAME, which would otherwise take that row, is
// left with 0.
TEST(DBaseFieldMap, ColumnsArePreselectedByTheTablesOwnLists) {
  Settings s;
  s.cClientLabel = "Client";
  struct Case {
    std::vector<std::string> columns;
    std::vector<int> rows;
  } cases[] = {
      // ST falls inside HOMESTREET2 (row 4) before row 6 is built.
      {{"FNAME", "LNAME", "ADDR1", "CITY", "ST", "ZIP", "PHONE"}, {1, 2, 3, 5, 4, 7, 8}},
      {{"ST", "FNAME", "LNAME"}, {1, 0, 2}},
      {{"FIRST_NAME", "LAST_NAME"}, {1, 2}},
      {{"NAME"}, {1}},
      {{"WORKNO"}, {9}},
      {{"CLNO"}, {14}},
      {{"CLIENTNUM"}, {14}},
      {{"ID"}, {14}},
  };
  // A failure is labelled with the case's first column name, so keep the first names different
  // when adding cases.
  for (const Case& c : cases) EXPECT_EQ(rowsOf(s, c.columns), c.rows) << c.columns.front();

  // Captions are not accepted names; the code row's caption names the client label.
  const auto rows = dbase_import::fieldMap(s, true);
  EXPECT_EQ(rows.front().caption, "Company/First Name");
  // The vector counts from 0 and the targets from 1, so index 13 is the row that CLNO, CLIENTNUM
  // and ID reach as 14. The caption is the label set above, "Client", followed by "Code".
  EXPECT_EQ(rows[13].caption, "Client Code");
  EXPECT_EQ(rows.back().target, 18);
  for (const ImportTarget& row : dbase_import::fieldMap(s, false)) EXPECT_NE(row.target, 18) << "no comments row";

  // A repurposed spouse date: its list holds "SpouseDate" in mixed case, so SPOUSEDATE is not
  // taken, while a column named after the caption is.
  s.cSpouseDate = "Engaged On";
  EXPECT_EQ(rowsOf(s, {"SPOUSEDATE"}), std::vector<int>{0});
  // A dBase field name cannot hold a space, so the caption "Engaged On" has to match a column that
  // has an underscore in its place.
  EXPECT_EQ(rowsOf(s, {"ENGAGED_ON"}), std::vector<int>{17});
}

TEST(DBaseValues, TypedValuesGiveTheirTexts) {
  // Date texts follow this program-wide format, so it must be set before a date value is
  // converted. Month first with slashes turns 4 March 2026 into 03/04/2026.
  setDateFormat({DateFormat::Order::MonthFirst, true, '/'});
  EXPECT_EQ(dbase_import::valueText(Value(std::string("abc"))), "abc");
  // Whole numbers lose the decimal point, so a numeric code or telephone column does not arrive as
  // "42.0" or the like.
  EXPECT_EQ(dbase_import::valueText(Value(42.0)), "42");
  EXPECT_EQ(dbase_import::valueText(Value(2.5)), "2.5");
  EXPECT_EQ(dbase_import::valueText(Value(true)), "T");
  EXPECT_EQ(dbase_import::valueText(Value(Date::fromYmd(2026, 3, 4))), "03/04/2026");
  // Zero, false, a blank text and a date without a value all count as empty. A numeric 0 in a
  // source column is therefore no value at all, while true gives the text "T".
  for (const Value& empty : {Value(std::string("  ")), Value(0.0), Value(false), Value(Date())})
    EXPECT_TRUE(dbase_import::isEmptyValue(empty));
  EXPECT_FALSE(dbase_import::isEmptyValue(Value(std::string("x"))));
}

// Fixture for runs against real client tables in a scratch folder. It fixes the settings the
// expected results depend on, writes source tables through Python, and reads the client table back
// as plain texts.
class TableImport : public DataFolderTest {
 protected:
  // The data home is redirected to the scratch folder before the base set-up runs, so that
  // whatever the set-up or a run stores under that home stays out of the user's own.
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    DataFolderTest::SetUp();
    setDateFormat({DateFormat::Order::MonthFirst, true, '/'});
    s.cClientLabel = "Client";
    s.Allow_Company_Names = false;
    s.Show_Spouse_Data = true;
    // Expected telephones rest on this area code: a seven-digit 555-0100 is stored as 2125550100.
    s.cDefault_Area_Code = "212";
    // The settings are applied before the system tables are opened. A test that changes a setting
    // later, such as cImportPrefix, has to call apply() again before its run.
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  }
  // The base tears down first, while the scratch data home is still in force; the variable is
  // removed after that.
  void TearDown() override {
    DataFolderTest::TearDown();
    ::unsetenv("XDG_DATA_HOME");
  }
  WorkArea& clientTable() { return dataTables().select(kClientAlias); }

  // Writes a table with python3-dbf: `spec` its fields, `rows` Python tuples, `deleted` the
  // record numbers (0-based) marked deleted.
  std::filesystem::path makeTable(const std::string& name, const std::string& spec, const std::string& rows,
                                  const std::string& type = "db3", const std::string& deleted = "") {
    const auto path = folder.file(name);
    // The arguments are pasted into the script as they stand. `rows` and `deleted` land inside
    // list brackets, so an empty `deleted` marks nothing and "10" marks the eleventh record.
    // Marked records stay in the file, which lets a test check that the import passes over them.
    const std::string out = runPython("import dbf, datetime\nD=datetime.date\n"
                                      "t = dbf.Table(\"" + path.string() + "\", \"" + spec + "\", dbf_type=\"" + type + "\")\n"
                                      "t.open(dbf.READ_WRITE)\n"
                                      "for r in [" + rows + "]: t.append(r)\n"
                                      "for n in [" + deleted + "]: dbf.delete(t[n])\n"
                                      "t.close()\nprint(\"ok\")\n");
    // "ok" is printed last, so a Python error anywhere in the script shows up here. EXPECT is used
    // because ASSERT cannot return from a function that has a result.
    EXPECT_EQ(out, "ok\n");
    return path;
  }

  // Live clients as "code first last", in code order.
  std::vector<std::string> clients() {
    WorkArea& c = clientTable();
    // Deleted records are hidden before the walk, so clients removed by an Overwrite cannot appear
    // in the list. The setting and the order stay on the work area after the call.
    c.setDeletedHidden(true);
    c.setOrder("ClientCode");
    std::vector<std::string> out;
    for (c.goTop(); !c.eof(); c.skip())
      out.push_back(RTrim(c.get("ClientID").text()) + " " + RTrim(c.get("FirstName").text()) + " " +
                    RTrim(c.get("LastName").text()));
    return out;
  }
  std::string field(const std::string& code, const std::string& name) {
    WorkArea& c = clientTable();
    c.setOrder("ClientCode");
    // The marker text keeps a missing client apart from a client whose field is empty, so an
    // expected "" cannot pass by accident.
    if (!c.seek(Value(code))) return "(no client)";
    const Value v = c.get(name);
    // Dates come back as yyyymmdd, whatever display format is set: 2 January 1970 reads
    // "19700102".
    return v.isDate() ? DTOS(v.date()) : RTrim(v.text());
  }

  ScratchFolder home;
};

TEST_F(TableImport, DBaseRunConvertsTypedValuesAndCountsWhatItStores) {
  appendClients(clientTable(), {{"SMTH0001", "John", "Smith", "5551234567"}});
  {
    WorkArea& c = clientTable();
    c.setOrder("ClientCode");
    ASSERT_TRUE(c.seek(Value("SMTH0001")));
    // The table is open to other stations, so the record is locked before its fields are changed
    // and released afterwards, ahead of the import.
    ASSERT_TRUE(c.rlock());
    // The byte above the ASCII range shows that the merge does not convert or cut user values it
    // has no mapping for.
    c.put("UserData", Value(std::string("kept\xDB")));
    c.put("PREFPHONE", Value(std::string("2")));
    c.unlock();
  }
  // Ten records, three without a first name, one more marked deleted.
  const auto path = makeTable(
      "people.dbf", "FNAME C(20); LNAME C(20); PHONE C(16); DOB D; BIRTHDAY C(10); SPOUSEFN C(15); NOTES M; AGE N(3,0)",
      "(\"john\",\"smith\",\"(555) 123-4567\",D(1970,1,2),\"\",\"\",\"first note\",0),"
      "(\"ann\",\"st.clair\",\"555-0100\",None,\"04/05/1980\",\"SMITH\",\"\",33),"
      "(\"\",\"nofirst1\",\"\",None,\"\",\"\",\"\",0),(\"\",\"nofirst2\",\"\",None,\"\",\"\",\"\",0),"
      "(\"\",\"nofirst3\",\"\",None,\"\",\"\",\"\",0),"
      "(\"bob\",\"ray\",\"none\",None,\"not a date\",\"\",\"\",0),(\"cy\",\"moe\",\"\",None,\"\",\"\",\"\",0),"
      "(\"dee\",\"lu\",\"\",None,\"\",\"\",\"\",0),(\"eve\",\"kim\",\"\",None,\"\",\"\",\"\",0),"
      "(\"gus\",\"oh\",\"\",None,\"\",\"\",\"\",0),(\"zed\",\"gone\",\"\",None,\"\",\"\",\"\",0)",
      "db3", "10");
  const std::string before = fileBytes(path);
  auto source = WorkArea::open(path, "ImportFile", {.shared = true, .readOnly = true});
  ImportContext ctx;
  ctx.kind = ImportKind::DBase;
  ctx.lIsPrefPhone = false;
  // The index is the target row and the value the 1-based source column, 0 meaning not mapped.
  // Nineteen places make row 18 addressable, with index 0 unused. BIRTHDAY (column 5) and AGE
  // (column 8) are left unmapped on purpose of the expected results below.
  ctx.aMapping = std::vector<int>(19, 0);
  ctx.aMapping[1] = 1, ctx.aMapping[2] = 2, ctx.aMapping[8] = 3, ctx.aMapping[13] = 4, ctx.aMapping[15] = 6;
  ctx.aMapping[18] = 7;
  int steps = 0;
  // The second callback fires once per record read, which is what `steps` counts; the first one's
  // number is ignored.
  ImportResult r = dbase_import::IMPORTDATA(ctx, path.string(), *source, ImportMethod::Append,
                                             {[](int) {}, [&steps] { ++steps; }});
  EXPECT_EQ(r.status, ImportResult::Status::Done);
  EXPECT_EQ(r.merged, 1);
  // Of eleven records one is deleted and three have no first name. That leaves seven: John Smith
  // merges into the client on file and six are added. The message reports the sum, 7.
  EXPECT_EQ(r.added, 6);
  EXPECT_EQ(r.message, "7 Client Records Imported from\r\npeople.dbf");
  EXPECT_EQ(steps, 10) << "the deleted record is not read";
  EXPECT_TRUE(r.safetyCopy.empty()) << "no Pre-Import copy before an Append";
  // The expected codes take the last name's letters without vowels, then the first name's, up to
  // four characters, and fill with zeros to eight. Ray, Bob gives RYBB0001; Lu, Dee gives only LD,
  // hence LD000001.
  EXPECT_EQ(clients(), (std::vector<std::string>{"HGS00001 Gus Oh", "KMV00001 Eve Kim", "LD000001 Dee Lu",
                                                 "MCY00001 Cy Moe", "RYBB0001 Bob Ray", "SMTH0001 John Smith",
                                                 "ST.C0001 Ann St.Clair"}))
      << "the dBase strip set keeps the period";
  // The merged client: its own values kept, its empty ones filled, its user values untouched.
  EXPECT_EQ(field("SMTH0001", "DOB"), "19700102");
  EXPECT_EQ(field("SMTH0001", "Comments"), "first note");
  EXPECT_EQ(field("SMTH0001", "UserData"), "kept\xDB");
  EXPECT_EQ(field("SMTH0001", "PREFPHONE"), "2");
  // A date column's date, an unconverted spouse name, a telephone with the area code.
  EXPECT_EQ(field("ST.C0001", "SpouseFN"), "SMITH");
  EXPECT_EQ(field("ST.C0001", "DayPhone"), "2125550100");
  EXPECT_EQ(field("RYBB0001", "DayPhone"), "") << "a telephone without digits stays empty";
  EXPECT_EQ(fileBytes(path), before) << "the source is only read";
}

TEST_F(TableImport, DBaseOverwriteKeepsACopyAndAMappedCodeMergesTheSecondRecord) {
  appendClients(clientTable(), {{"SMTH0001", "John", "Smith"}});
  const auto path = makeTable("codes.dbf", "CLNO C(10); FNAME C(10); LNAME C(10); CITY C(10)",
                              "(\"12\",\"ann\",\"lee\",\"\"),(\"12\",\"ann\",\"lee\",\"albany\"),"
                              "(\"123456789\",\"bob\",\"ray\",\"\")",
                              "vfp");
  auto source = WorkArea::open(path, "ImportFile", {.shared = true, .readOnly = true});
  ImportContext ctx;
  ctx.kind = ImportKind::DBase;
  ctx.aMapping = std::vector<int>(19, 0);
  // The code is the first source column but target 14, so the mapping does not follow the column
  // order.
  ctx.aMapping[14] = 1, ctx.aMapping[1] = 2, ctx.aMapping[2] = 3, ctx.aMapping[5] = 4;
  const ImportResult r = dbase_import::IMPORTDATA(ctx, path.string(), *source, ImportMethod::Overwrite);
  // The first record is added as 00000012. The second has the same code and merges into it, so it
  // does not count as added.
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.refused, 1) << "a code longer than 8 characters";
  EXPECT_FALSE(r.safetyCopy.empty());
  EXPECT_TRUE(std::filesystem::exists(r.safetyCopy));
  // John Smith was on file before the run; his absence shows that Overwrite emptied the table
  // first. The code "12" is filled with zeros to eight characters.
  EXPECT_EQ(clients(), std::vector<std::string>{"00000012 Ann Lee"});
  EXPECT_EQ(field("00000012", "City"), "Albany") << "the second record with the code filled the first";
}

// An Overwrite removes every client but not their bookings. The dBase import keeps ".", "," and
// "+" in its prefixes: the codes of Mary St. James, A.B.C. Corp and Ai O+Neil, still booked, go to
// none of the clients the run adds, whose names make the same prefixes.
TEST_F(TableImport, DBaseOverwriteGivesNoNewClientACodeADayStillBooks) {
  // F separates the fields of a booking in the schedule text and T ends the booking.
  const std::string F(1, '\xB3'), T(1, '\xAE');
  appendClients(clientTable(), {{"ST.J0001", "Mary", "St. James"}, {".B.C0001", "Al", "A.B.C. Corp"},
                                {"+NL00001", "Ai", "O+Neil"}});
  {
    std::string day;
    int start = 540;
    // `start` is raised before it is used, so the three bookings begin at 570, 600 and 630. Each
    // names one of the client codes that the Overwrite is about to remove.
    for (const char* code : {"ST.J0001", ".B.C0001", "+NL00001"})
      day += std::to_string(start += 30) + F + code + F + "1" + F + "30" + F + F + F + F + F + F + T;
    WorkArea& days = dataTables().select(kScheduleAlias);
    ASSERT_TRUE(days.appendBlank());
    days.put("AcctID", Value("ANN00000"));
    days.put("ApptDate", Value("20300102"));
    days.put("Schedule", Value(day));
    days.unlock();
  }
  const auto path = makeTable("people.dbf", "FNAME C(20); LNAME C(20)",
                              "(\"paul\",\"st. john\"),(\"bo\",\"a.b.c. corp\"),(\"io\",\"o+neil\")");
  auto source = WorkArea::open(path, "ImportFile", {.shared = true, .readOnly = true});
  ImportContext ctx;
  ctx.kind = ImportKind::DBase;
  ctx.lIsPrefPhone = false;
  ctx.aMapping = std::vector<int>(19, 0);
  ctx.aMapping[1] = 1, ctx.aMapping[2] = 2;
  const ImportResult r = dbase_import::IMPORTDATA(ctx, path.string(), *source, ImportMethod::Overwrite);
  EXPECT_EQ(r.added, 3);
  // With the client table emptied, numbering by that table alone would begin at 1 again and hand
  // Paul St. John the code ST.J0001, along with Mary's booking. The schedule's codes count as
  // taken, so each new client gets 2. The list is in byte order: "+", ".", then letters.
  EXPECT_EQ(clients(), (std::vector<std::string>{"+NL00002 Io O+Neil", ".B.C0002 Bo A.B.C. Corp",
                                                 "ST.J0002 Paul St. John"}));
}

// ---- the tax program's client file ----

TEST(LacerteCodes, ClientNumbersBecomeCodes) {
  struct Case {
    const char* number;
    const char* prefix;
    const char* code;
  } cases[] = {{"45 6", "", "00000456"}, {"123", "ab", "AB000123"}, {"7", "", "00000007"},
               {" 4 5 6 ", "", "00000456"}, {"12345", "abc", "ABC12345"}, {"123456", "abc", ""}, {"1234567", "abc", ""}, {"  ", "", ""}};
  // Blanks are removed from the number, the prefix is put in capitals, and zeros fill the gap to
  // eight characters. "abc" with 12345 fits exactly; with 123456 it would need nine, so the result
  // is empty rather than cut. A blank number gives no code either.
  for (const Case& c : cases) EXPECT_EQ(lacerte::clientCode(c.number, c.prefix), c.code) << c.number;
  // The text carries its own leading comma and is trimmed inside the quotes. A blank value leaves
  // the bare comma, which keeps the later columns in place.
  EXPECT_EQ(lacerte::QUOTED("  Smith "), ",\"Smith\"");
  EXPECT_EQ(lacerte::QUOTED("   "), ",");
}

class LacerteImport : public TableImport {
 protected:
  // The tax program's client file: fields C1_0 to C1_67, texts but for the two dates.
  std::filesystem::path makeTaxFile(const std::string& rows, const std::string& type = "db3",
                                    const std::string& leaveOut = "") {
    // The field list is built in code so that a test can drop one field by name and leave the rest
    // of the layout intact. Fields 10 and 12 are the dates.
    std::string spec;
    for (int i = 0; i <= 67; ++i) {
      const std::string name = "C1_" + std::to_string(i);
      if (name == leaveOut) continue;
      // The separator depends on the text so far, not on the loop index, so leaving out C1_0 would
      // not produce a leading semicolon.
      if (!spec.empty()) spec += "; ";
      spec += name + ((i == 10 || i == 12) ? " D" : " C(30)");
    }
    // Rows are given as Python dicts by field name; the rest of each record stays empty.
    const auto path = folder.file("DATA1I01.DBF");
    const std::string out = runPython("import dbf, datetime\nD=datetime.date\n"
                                      "t = dbf.Table(\"" + path.string() + "\", \"" + spec + "\", dbf_type=\"" + type + "\")\n"
                                      "t.open(dbf.READ_WRITE)\n"
                                      "for r in [" + rows + "]: t.append(r)\n"
                                      "t.close()\nprint(\"ok\")\n");
    EXPECT_EQ(out, "ok\n");
    return path;
  }
  // Takes the steps a caller has to take, in order: open the source read-only, check its
  // structure, lock the client table for an Append, then import. The source is closed again on
  // return.
  lacerte::LacerteResult run(const std::filesystem::path& path, ImportMethod method) {
    auto source = WorkArea::open(path, "Source", {.shared = true, .readOnly = true});
    EXPECT_EQ(lacerte::structureProblem(*source), "");
    // An Append expects the caller to hold the file lock already. An Overwrite is started without
    // one, and reports TableInUse itself when another station has the table open.
    if (method == ImportMethod::Append) {
      EXPECT_TRUE(clientTable().flock());
    }
    return lacerte::runLacerteImport(*source, method);
  }
};

class LacerteLayouts : public LacerteImport, public ::testing::WithParamInterface<const char*> {};

TEST_P(LacerteLayouts, AppendUpdatesByCodeAndAppendsTheRest) {
  const char* type = GetParam();
  // Without a prefix the codes are digits alone, so source number 9 meets the stored client
  // 00000009.
  s.cImportPrefix = "";
  apply();
  // A client on file under code 00000009, with values the import never writes.
  appendClients(clientTable(), {{"00000009", "Old", "Nine", "5559876"}});
  {
    WorkArea& c = clientTable();
    c.setOrder("ClientCode");
    ASSERT_TRUE(c.seek(Value("00000009")));
    ASSERT_TRUE(c.rlock());
    c.put("Comments", Value(std::string("keep me")));
    c.put("PREFPHONE", Value(std::string("1")));
    c.put("CellPhone", Value(std::string("5550000000")));
    c.unlock();
  }
  const auto path = makeTaxFile(
      "{\"c1_0\":\"45 6\",\"c1_2\":\"john\",\"c1_4\":\"smith\",\"c1_10\":D(1960,5,6),\"c1_16\":\"ca\","
      "\"c1_17\":\"12345-6789\",\"c1_19\":\"555-1234\",\"c1_57\":\"Cell 555-1234\"},"
      "{\"c1_0\":\"4 56\",\"c1_2\":\"jon\",\"c1_4\":\"smith\",\"c1_15\":\"albany\"},"
      "{\"c1_0\":\"7\",\"c1_2\":\"no last name\"},"
      "{\"c1_0\":\"8\",\"c1_2\":\"marcella\",\"c1_4\":\"jones\",\"c1_57\":\"marcella@example.com\","
      "\"c1_28\":\"(555) 123-4567\",\"c1_40\":\"123456\",\"c1_67\":\"12345678\"},"
      "{\"c1_0\":\"9\",\"c1_4\":\"nine\",\"c1_57\":\"cell 555 4321\"}",
      type);
  const std::string before = fileBytes(path);
  const lacerte::LacerteResult r = run(path, ImportMethod::Append);
  EXPECT_EQ(r.status, ImportResult::Status::Done);
  EXPECT_EQ(r.added, 2);
  // "45 6" and "4 56" both become 00000456, so the first is added and the second updates it.
  // Number 9 updates the client on file, 8 is added, and 7 is skipped for want of a last name.
  EXPECT_EQ(r.updated, 2);
  EXPECT_EQ(r.skipped, 1);
  // Jon has replaced John: here a filled source field overwrites the stored value, unlike the
  // dBase merge, which keeps what the client already has.
  EXPECT_EQ(clients(), (std::vector<std::string>{"00000008 Marcella Jones", "00000009 Old Nine",
                                                 "00000456 Jon Smith"}));
  // The birth date came with the first 456 record and the city with the second, so the update left
  // alone what its own record had empty.
  EXPECT_EQ(field("00000456", "DOB"), "19600506");
  EXPECT_EQ(field("00000456", "City"), "Albany");
  EXPECT_EQ(field("00000456", "State"), "CA");
  EXPECT_EQ(field("00000456", "ZipCode"), "123456789");
  EXPECT_EQ(field("00000456", "DayPhone"), "2125551234");
  EXPECT_EQ(field("00000456", "CellPhone"), "2125551234") << "the cell phone kept in the e-mail field";
  EXPECT_EQ(field("00000456", "EMail"), "");
  // The address contains the letters "cell" inside "marcella", yet it is kept as an e-mail address
  // and not taken for a cell phone.
  EXPECT_EQ(field("00000008", "EMail"), "marcella@example.com");
  EXPECT_EQ(field("00000008", "BusPhone"), "5551234567");
  EXPECT_EQ(field("00000008", "Fax"), "123456") << "six characters: no area code";
  EXPECT_EQ(field("00000008", "CellPhone"), "12345678") << "eight characters: no area code";
  // The client on file: a stored seven-character telephone gets the area code too; an existing
  // cell phone blocks the e-mail rule; what the map does not name is kept.
  EXPECT_EQ(field("00000009", "DayPhone"), "2125559876");
  EXPECT_EQ(field("00000009", "CellPhone"), "5550000000");
  // The source held "cell 555 4321". As the cell phone field was already filled, the text went to
  // the e-mail field, with its blanks removed.
  EXPECT_EQ(field("00000009", "EMail"), "cell5554321");
  EXPECT_EQ(field("00000009", "Comments"), "keep me");
  EXPECT_EQ(field("00000009", "PREFPHONE"), "1");
  EXPECT_EQ(field("00000009", "FirstName"), "Old") << "an empty source field keeps the stored value";
  EXPECT_EQ(fileBytes(path), before) << "the tax program's file is only read";
  // The tables are shared again, the client table by name at its first record.
  WorkArea& c = clientTable();
  EXPECT_TRUE(c.shared());
  // run() took the file lock before the import, so this shows that the import gives it back.
  EXPECT_FALSE(c.fileLocked());
}

// Another dBase program appended a client without the client index while the station runs: the tax
// program's client of that code updates it; no second client gets the code.
TEST_F(LacerteImport, AClientAnotherProgramAppendedIsUpdatedByItsCode) {
  s.cImportPrefix = "";
  apply();
  appendClients(clientTable(), {{"SMTH0001", "John", "Smith"}});
  clientTable().setOrder("ClientCode");
  // The seek comes before the outside append, so the station has already used its index when a
  // record arrives that the index does not list.
  ASSERT_TRUE(clientTable().seek(Value("SMTH0001")));
  // Starts at -1 so that a status never filled in cannot pass for success.
  int status = -1;
  ASSERT_EQ(appendByAnotherProgram(folder.file("Clients.DBF"), {{"clientid", "00000009"}, {"lastname", "Nine"}}, &status), "");
  ASSERT_EQ(status, 0);
  const lacerte::LacerteResult r = run(makeTaxFile("{\"c1_0\":\"9\",\"c1_2\":\"ned\",\"c1_4\":\"nine\"}"), ImportMethod::Append);
  EXPECT_EQ(r.added, 0);
  EXPECT_EQ(r.updated, 1);
  // Reads the records through Python in file order, without the client index. A second client with
  // the same code would show here even if the index missed it.
  const std::string rows = runPython("import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
                                     "\")\nt.open()\nfor r in t: print(r.clientid.strip(), r.firstname.strip())");
  EXPECT_EQ(rows, "SMTH0001 John\n00000009 Ned\n");
}

// dBase III and Visual FoxPro layouts of the same file.
INSTANTIATE_TEST_SUITE_P(Layouts, LacerteLayouts, ::testing::Values("db3", "vfp"));

TEST_F(LacerteImport, OverwriteLeavesOneClientPerCodeAndACopy) {
  s.cImportPrefix = "ab";
  apply();
  appendClients(clientTable(), {{"SMTH0001", "John", "Smith"}, {"SPARE001", "", ""}});
  // "123" and "1 23" give the same code, AB000123. The second record therefore fills in the city
  // on the first, even though both arrive in one Overwrite.
  const auto path = makeTaxFile("{\"c1_0\":\"123\",\"c1_2\":\"ann\",\"c1_4\":\"lee\"},"
                                "{\"c1_0\":\"1 23\",\"c1_2\":\"ann\",\"c1_4\":\"lee\",\"c1_15\":\"troy\"},"
                                "{\"c1_0\":\"5\",\"c1_2\":\"bo\",\"c1_4\":\"ek\"}");
  const lacerte::LacerteResult r = run(path, ImportMethod::Overwrite);
  EXPECT_EQ(clients(), (std::vector<std::string>{"AB000005 Bo Ek", "AB000123 Ann Lee"}));
  EXPECT_EQ(field("AB000123", "City"), "Troy");
  EXPECT_TRUE(std::filesystem::exists(r.safetyCopy));

  // Held by another station: nothing is emptied.
  auto other = WorkArea::open(folder.file("Clients.DBF"), "Other");
  // The second open work area keeps the import from having the table to itself. The run must find
  // that out before it removes a client, which the count after `other` is closed confirms.
  const lacerte::LacerteResult held = run(path, ImportMethod::Overwrite);
  EXPECT_EQ(held.status, ImportResult::Status::TableInUse);
  other.reset();
  EXPECT_EQ(clients().size(), 2u);
}

TEST_F(LacerteImport, OtherTablesAreNoTaxFile) {
  // The layout is complete except for C1_57, so the message has exactly one field to name.
  const auto path = makeTaxFile("{\"c1_0\":\"1\",\"c1_4\":\"x\"}", "db3", "C1_57");
  auto source = WorkArea::open(path, "Source", {.shared = true, .readOnly = true});
  EXPECT_EQ(lacerte::structureProblem(*source), "the field C1_57 is missing");
  // C1_10 is a text here where the tax file has a date, and nearly all other fields are absent.
  // Either is reason to refuse, so the test asks for a message without fixing its words.
  const auto other = makeTable("dates.dbf", "C1_0 C(5); C1_10 C(8)", "(\"1\",\"x\")");
  auto wrong = WorkArea::open(other, "Source", {.shared = true, .readOnly = true});
  EXPECT_NE(lacerte::structureProblem(*wrong), "");
}

}  // namespace
}  // namespace vt::test
