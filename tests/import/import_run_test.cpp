// The import run on a real client table: Overwrite and Append, the safety copy, the counts and
// the closing text, and a table another handle holds.

#include <map>

#include "../data/data_fixture.h"
#include "app/settings_reader.h"
#include "app/settings_text.h"
#include "core/xstring.h"
#include "damaged_memo.h"
#include "data/table_defs.h"
#include "import/import_run.h"
#include "platform/tables/index_order.h"
#include "platform/tables/table_error.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class ImportRun : public DataFolderTest {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (home.path()).c_str(), 1);
    DataFolderTest::SetUp();
    s.cClientLabel = "Client";
    s.Allow_Company_Names = false;
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    appendClients(dataTables().select(kClientAlias), {{"SMTH0001", "John", "Smith", "5551234567"}});
    // A retired record, left out of the safety copy.
    WorkArea& c = dataTables().select(kClientAlias);
    appendClients(c, {{"GONE0001", "Old", "Gone"}});
    c.deleteRecord();
    // First, last name, day phone, city: mapped in file order.
    ctx.aMapping = std::vector<int>(19, 0);
    ctx.aMapping[1] = 1, ctx.aMapping[2] = 2, ctx.aMapping[8] = 3, ctx.aMapping[5] = 4;
  }
  void TearDown() override {
    DataFolderTest::TearDown();
    ::unsetenv("XDG_DATA_HOME");
  }

  ImportResult run(const std::string& bytes, ImportMethod method) {
    const auto path = folder.write("people.csv", bytes);
    CsvFile file;
    EXPECT_TRUE(file.open(path, CsvEncoding::Detect));
    std::vector<std::string> header;
    READCSVLINE(file, header);
    steps = 0;
    return IMPORTDATA(ctx, path.string(), file, method, {[this](int max) { maximum = max; }, [this] { ++steps; }});
  }

  // The live clients as "ID First Last", in code order.
  std::vector<std::string> clients() {
    WorkArea& c = dataTables().select(kClientAlias);
    c.setDeletedHidden(true);
    c.setOrder("ClientCode");
    std::vector<std::string> out;
    for (c.goTop(); !c.eof(); c.skip())
      out.push_back(RTrim(c.get("ClientID").text()) + " " + RTrim(c.get("FirstName").text()) + " " +
                    RTrim(c.get("LastName").text()));
    return out;
  }

  ScratchFolder home;
  ImportContext ctx;
  int maximum = 0;
  int steps = 0;
};

TEST_F(ImportRun, OverwriteReplacesEveryClient) {
  const ImportResult r = run("First,Last,Phone,City\r\nann,lee,5550001111,x\r\nbob,ray,,y\r\n\"cy, jr\",moe,,z\r\n",
                             ImportMethod::Overwrite);
  EXPECT_EQ(r.status, ImportResult::Status::Done);
  EXPECT_EQ(r.added, 3);
  EXPECT_EQ(r.message, "3 Client Records Imported from\r\npeople.csv");
  EXPECT_EQ(clients(), (std::vector<std::string>{"LNN00001 Ann Lee", "MCYJ0001 Cy, Jr. Moe", "RYBB0001 Bob Ray"}));
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(maximum, 3);
  // The tables are open shared again.
  EXPECT_TRUE(dataTables().select(kClientAlias).shared());
  EXPECT_TRUE(dataTables().select(kScheduleAlias).shared());

  // The safety copy holds the clients before the run, without the retired one; other dBase
  // readers read it.
  ASSERT_FALSE(r.safetyCopy.empty());
  EXPECT_TRUE(std::filesystem::exists(r.safetyCopy));
  const std::string out = runPython(
      "import dbf\n"
      "t = dbf.Table(\"" + r.safetyCopy + "\")\n"
      "t.open()\n"
      "print(len(t), [r.clientid.strip() for r in t])\n");
  EXPECT_EQ(out, "1 ['SMTH0001']\n");
  const auto fpt = std::filesystem::path(r.safetyCopy).replace_extension(".FPT");
  EXPECT_TRUE(std::filesystem::exists(fpt)) << fpt;
}

TEST_F(ImportRun, AppendMergesDuplicatesAndSkipsEmptyLines) {
  const ImportResult r = run("First,Last,Phone,City\r\n"
                             "john,smith,(555) 123-4567,Albany\r\n"  // on file: merged
                             "\r\n"                                  // skipped, reading goes on
                             "ann,lee,,\r\n"
                             ",nofirst,,\r\n"                        // no first name: not imported
                             "ann,lee,,\r\n",                        // no phone to compare: new
                             ImportMethod::Append);
  EXPECT_EQ(r.merged, 1);
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.message.substr(0, 31), "3 Client Records Imported from\r");
  EXPECT_EQ(clients(), (std::vector<std::string>{"LNN00001 Ann Lee", "LNN00002 Ann Lee", "SMTH0001 John Smith"}));
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0], "line 3: an empty line was skipped");
  EXPECT_EQ(steps, 5);
  WorkArea& c = dataTables().select(kClientAlias);
  ASSERT_TRUE(c.seek(Value("SMTH0001")));
  EXPECT_EQ(RTrim(c.get("City").text()), "Albany");

  // A header alone imports nothing; a second copy within the second gets its own name.
  const ImportResult none = run("First,Last,Phone,City\r\n", ImportMethod::Append);
  EXPECT_EQ(none.message, "0 Client Records Imported from\r\npeople.csv");
  EXPECT_NE(none.safetyCopy, r.safetyCopy);
}

// Within one run the free codes of a prefix are taken in order: a gap on file first, a code made
// for a row that is then skipped again, and a code read from the file is never made twice.
TEST_F(ImportRun, ARunTakesEachFreeCodeOfAPrefixOnceAndInOrder) {
  appendClients(dataTables().select(kClientAlias), {{"SMTH0003", "X", "Smith"}});
  ctx.aMapping[14] = 5;
  const ImportResult r = run("First,Last,Phone,City,ID\r\n"
                             "john,smith,,,\r\n"          // the gap on file
                             "ann,smith,,,\r\n"           // past the code on file
                             ",smith,,,\r\n"              // skipped: its code stays free
                             "bob,smith,,,SMTH0006\r\n"   // a code of the file's own
                             "cy,smith,,,\r\n"            // the one the skipped row left
                             "dan,smith,,,\r\n"           // past the file's own
                             "eve,smith,,,\r\n",
                             ImportMethod::Append);
  EXPECT_EQ(r.added, 6);
  EXPECT_EQ(clients(), (std::vector<std::string>{"SMTH0001 John Smith", "SMTH0002 John Smith", "SMTH0003 X Smith",
                                                 "SMTH0004 Ann Smith", "SMTH0005 Cy Smith", "SMTH0006 Bob Smith",
                                                 "SMTH0007 Dan Smith", "SMTH0008 Eve Smith"}));
}

// An Overwrite removes every client but not their appointments, to-do notes or claims: a new
// client never gets a code any of these still names (it would take over the removed client's
// bookings, printouts and reminders), and no later Append gives one either.
TEST_F(ImportRun, NoNewClientGetsACodeTheDaysTheToDoListsOrTheClaimsStillName) {
  const std::string F(1, '\xB3'), T(1, '\xAE');
  // Evelyn Sullivan's and Sue Sullivan's bookings, a to-do note about Ann Lee, a claim of Bob Ray's.
  {
    WorkArea& days = dataTables().select(kScheduleAlias);
    ASSERT_TRUE(days.appendBlank());
    days.put("AcctID", Value("ANN00000"));
    days.put("ApptDate", Value("20300102"));
    days.put("Schedule", Value("540" + F + "SLLV0001" + F + "1" + F + "20" + F + F + F + F + F + F + T + "600" + F +
                               "SLLV0003" + F + "1" + F + "20" + F + F + F + F + F + F + T));
    days.unlock();
  }
  const auto toDo = folder.file("VTLToDo.DBF");
  WorkArea::create(toDo, toDoFields());
  {
    auto list = WorkArea::open(toDo, "Notes");
    ASSERT_TRUE(list->appendBlank());
    list->put("UserName", Value("ANN0000000000000"));
    list->put("ItemList", Value(tables::ValueList{Value("Ring LNN0-0001 about the bill")}));
  }
  ScratchFolder exchange;
  exchange.write("Vantrel.AXF", "\"RYBB0001\",01/02/2030,\"V70.0\",\"\",\"\",\"\",\"\",\"Ann\"\r\n");
  s.cClientExchangeFolder = exchange.path().string();
  apply();

  const ImportResult r = run("First,Last,Phone,City\r\nsiobhan,o'sullivan-byrne,,\r\nann,lee,,\r\nbob,ray,,\r\n"
                             "sam,sullivan,,\r\n",
                             ImportMethod::Overwrite);
  EXPECT_EQ(r.added, 4);
  const ImportResult more = run("First,Last,Phone,City\r\nzoe,sullivan,,\r\n", ImportMethod::Append);
  EXPECT_EQ(more.added, 1);
  std::vector<std::string> codes;
  for (const std::string& c : clients()) codes.push_back(c.substr(0, 8));
  EXPECT_EQ(codes, (std::vector<std::string>{"LNN00002", "RYBB0002", "SLLV0002", "SLLV0004", "SLLV0005"}));
}

TEST_F(ImportRun, ARetiredClientsCodeIsFreeAgainAndTheIndexesAgreeWithTheTable) {
  WorkArea& c = dataTables().select(kClientAlias);
  appendClients(c, {{"LNN00001", "Ann", "Lee"}});
  c.deleteRecord();
  std::string rows = "First,Last,Phone,City\r\n";
  for (int i = 0; i < 300; ++i) rows += "ann,lee,555" + std::to_string(1000000 + i) + ",\r\n";
  const ImportResult r = run(rows, ImportMethod::Append);
  EXPECT_EQ(r.added, 300);
  const std::vector<std::string> live = clients();
  ASSERT_EQ(live.size(), 301u);
  EXPECT_EQ(live[0], "LNN00001 Ann Lee");  // the retired client's code was free
  EXPECT_EQ(live[299], "LNN00300 Ann Lee");
  EXPECT_EQ(live[300], "SMTH0001 John Smith");
  WorkArea& after = dataTables().select(kClientAlias);  // the run opened the tables again
  for (size_t n = 1; n <= after.orderCount(); ++n) {
    try {
      dynamic_cast<tables::ExpressionOrder&>(*after.order(n)).check();
    } catch (const tables::TableError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// A run of some thousands of rows, its records and memos written in a few large writes at its
// end: every row is there with its comment, the duplicates within the run are merged, and every
// index agrees with the table.
TEST_F(ImportRun, ALargeRunKeepsEveryRowItsMemoAndIndexesThatAgree) {
  ctx.aMapping[18] = 5;
  std::string rows = "First,Last,Phone,City,Notes\r\n";
  constexpr int kRows = 2000;
  for (int i = 0; i < kRows; ++i) {
    // Every tenth row repeats the row before it (same name and phone), with a city to fill in.
    const int who = i % 10 == 9 ? i - 1 : i;
    rows += "ann,lee" + std::to_string(who) + ",555" + std::to_string(1000000 + who) + "," +
            (who != i ? "Leeds" : "") + ",\"note " + std::to_string(who) + "\nline two\"\r\n";
  }
  const ImportResult r = run(rows, ImportMethod::Append);
  EXPECT_EQ(r.status, ImportResult::Status::Done) << r.failure;
  EXPECT_EQ(r.added, kRows - kRows / 10);
  EXPECT_EQ(r.merged, kRows / 10);
  WorkArea& after = dataTables().select(kClientAlias);
  for (size_t n = 1; n <= after.orderCount(); ++n) {
    try {
      dynamic_cast<tables::ExpressionOrder&>(*after.order(n)).check();
    } catch (const tables::TableError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // Read by another dBase reader: every imported client with its own comment, the merged ones
  // with the city.
  const std::string out = runPython(
      "import dbf\n"
      "t = dbf.Table(\"" + (folder.path() / "Clients.DBF").string() + "\")\n"
      "t.open()\n"
      "ok = 0\n"
      "leeds = 0\n"
      "for r in t:\n"
      "    phone = str(r.dayphone).strip()\n"
      "    if dbf.is_deleted(r) or phone[:3] != \"555\":\n"
      "        continue\n"
      "    who = int(phone[3:]) - 1000000\n"
      "    ok += r.comments == \"note %d\\r\\nline two\" % who\n"
      "    leeds += r.city.strip() == \"Leeds\"\n"
      "print(ok, leeds)\n");
  EXPECT_EQ(out, std::to_string(kRows - kRows / 10) + " " + std::to_string(kRows / 10) + "\n");
}

TEST_F(ImportRun, RefusedRecordsAreCountedAndNamed) {
  ctx.aMapping[14] = 3;  // the phone column read as the client ID: too long
  const ImportResult r = run("First,Last,ID\r\nann,lee,123456789\r\nbob,ray,7\r\n", ImportMethod::Append);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.refused, 1);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_NE(r.problems[0].find("123456789"), std::string::npos);
  EXPECT_EQ(clients(), (std::vector<std::string>{"00000007 Bob Ray", "SMTH0001 John Smith"}));
}

// The office's area code as a text editor may write it, with blanks or tabs around "=": a short
// telephone number of an import takes the same code as from "AreaCode=044", read back by
// another dBase reader.
TEST_F(ImportRun, AnAreaCodeWrittenWithBlanksGivesShortNumbersTheSameCode) {
  for (const char* line : {"AreaCode=044", "AreaCode = 044", "AreaCode\t=\t044\t"}) {
    SCOPED_TRACE(line);
    ConfigureContext reading;
    applySettingsText(s, reading, line);
    apply();
    const ImportResult r = run("First,Last,Phone,City\r\nAnn,Lee,555-0199,Zurich\r\n", ImportMethod::Overwrite);
    ASSERT_EQ(r.added, 1);
    dataTables().closeAll();
    EXPECT_EQ(runPython("import dbf\n"
                        "t = dbf.Table(\"" + folder.file("Clients.DBF").string() + "\")\n"
                        "t.open()\n"
                        "print([r.dayphone for r in t if r.lastname.strip() == \"Lee\" and not dbf.is_deleted(r)])\n"),
              "['0445550199    ']\n");
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  }
}

// A list from another program with a few bad rows, once as UTF-8 and once as Windows-1252: what
// could not be stored as it was read is reported row by row, and nothing is stored cut short.
TEST_F(ImportRun, TheReportListsEveryValueChangedOrLeftEmptyAndEverySkippedRow) {
  ctx.aMapping = std::vector<int>(19, 0);
  ctx.aMapping[1] = 1, ctx.aMapping[2] = 2, ctx.aMapping[3] = 3, ctx.aMapping[5] = 4, ctx.aMapping[6] = 5;
  ctx.aMapping[7] = 6, ctx.aMapping[8] = 7, ctx.aMapping[12] = 8, ctx.aMapping[13] = 9;
  const std::string longMail = std::string(100, 'a') + "@example.com";  // 112 characters
  const auto rows = [&](const std::string& umlaut) {
    return "First,Last,Address,City,State,Zip,Phone,EMail,Born\r\n"
           "Ann,Lee,12 Oak Lane,Springfield,IL,62701,(217) 555-0100,ann@example.com,06/23/1940\r\n"
           "Bob,M" + umlaut + "ller,,,,,," + longMail + ",\r\n"
           "Cy,Moe,,,,62701-12345-999,,,\r\n"
           "Di,Fay,,,,,,,13/45/1999\r\n"
           ",Nofirst,,,,,,,\r\n"
           "Ed,Gray,\"1 Elm Street\nApt 2\",,,,555-0100,,\r\n";
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"UTF-8", rows("\xC3\xBC")}, {"Windows-1252", rows("\xFC")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.cDefault_Area_Code = "217";
    apply();
    const ImportResult r = run(c.bytes, ImportMethod::Overwrite);
    EXPECT_EQ(r.added, 5);
    EXPECT_EQ(r.skipped, 1);
    const int mailWidth = dataTables().select(kClientAlias).field(dataTables().select(kClientAlias).fieldIndex("EMail")).width;
    std::vector<std::string> notes;
    for (const ImportNote& n : r.notes) notes.push_back(std::to_string(n.row) + "|" + n.field + "|" + n.read + "|" + n.stored + "|" + n.what);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "3|E\xFAMail|" + longMail + "||left empty: 112 characters, the field holds " + std::to_string(mailWidth),
                         "4|Zip Code|62701-12345-999||left empty: 13 characters, the field holds 10",
                         "5|Date of Birth|13/45/1999||left empty: not a date",
                         "6||||skipped: no first name",
                         "7|Address 1|1 Elm Street / Apt 2|1 Elm Street / Apt 2.|changed",
                         "7|Home Phone|555-0100|2175550100|changed",
                     }));
    EXPECT_EQ(importCountsLine(r), "5 Added, 0 Merged, 1 Skipped, 5 Values Changed");
    const std::vector<std::string> lines = importReportLines(r, "/x/people.csv");
    EXPECT_EQ(lines.at(0).rfind("Import of people.csv on ", 0), 0u);
    EXPECT_EQ(lines.at(1), "5 Added, 0 Merged, 1 Skipped, 5 Values Changed");
    EXPECT_EQ(lines.at(4), "Row 4: Zip Code \"62701-12345-999\" left empty: 13 characters, the field holds 10");
    EXPECT_EQ(lines.at(6), "Row 6: skipped: no first name");

    // Another dBase reader finds no address cut short, no postal code cut short, the name whole.
    dataTables().closeAll();
    const std::string stored = runPython(
        "import dbf\n"
        "t = dbf.Table(\"" + folder.file("Clients.DBF").string() + "\")\n"
        "t.open()\n"
        "for r in sorted(t, key=lambda r: r.lastname):\n"
        "  print(\"|\".join([r.lastname.strip(), r.email.strip(), r.zipcode.strip(), str(r.dob), r.address1.strip(), r.address2.strip()]))\n");
    EXPECT_EQ(stored,
              "Fay|||None||\n"
              "Gray|||None|1 Elm Street|Apt 2.\n"
              "Lee|ann@example.com|62701|1940-06-23|12 Oak Lane|\n"
              "Moe|||None||\n"
              "M\u00fcller|||None||\n");
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  }
}

// A value the formaliser only tidied as the field compares it (blanks in a name or an address,
// punctuation in a telephone number or postal code, the case of an e-mail address or state) is
// no change; a change of letters or digits, or of a name's case, is one.
TEST_F(ImportRun, OnlyChangesTheFieldWouldShowAreNoted) {
  ctx.aMapping = std::vector<int>(19, 0);
  ctx.aMapping[1] = 1, ctx.aMapping[2] = 2, ctx.aMapping[3] = 3, ctx.aMapping[5] = 4, ctx.aMapping[6] = 5;
  ctx.aMapping[7] = 6, ctx.aMapping[8] = 7, ctx.aMapping[12] = 8;
  s.cDefault_Area_Code = "217";
  apply();
  const ImportResult r = run(
      "First,Last,Address,City,State,Zip,Phone,EMail\r\n"
      "  Ann ,Lee,12  Oak   Lane,Springfield,il,62701 1234,217.555.0100, Ann@Example.COM \r\n"
      "bob,Ray,12 oak lane,springfield,IL,(62701),555 0100,bob@example.com\r\n"
      "Cy,Moe,1 Elm Street,Springfield,IL,62701,2175550199,cy@exam ple.com\r\n",
      ImportMethod::Overwrite);
  EXPECT_EQ(r.added, 3);
  std::vector<std::string> notes;
  for (const ImportNote& n : r.notes)
    notes.push_back(std::to_string(n.row) + "|" + n.field + "|" + n.read + "|" + n.stored + "|" + n.what);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "3|First Name|bob|Bob|changed",
                       "3|Address 1|12 oak lane|12 Oak Lane|changed",
                       "3|City/Town|springfield|Springfield|changed",
                       "3|Home Phone|555 0100|2175550100|changed",
                       "4|E\xFAMail|cy@exam ple.com|cy@example.com|changed",
                   }));
}

// What the table's code page cannot hold and what the formaliser tidied is stored differently
// from what the file held: the report lists each, with the value as the file held it, once from
// a UTF-8 file and once from a Windows-1252 one.
TEST_F(ImportRun, TheReportListsLostCharactersAndTheFormalisersEdits) {
  ctx.aMapping = std::vector<int>(19, 0);
  ctx.aMapping[1] = 1, ctx.aMapping[2] = 2, ctx.aMapping[3] = 3, ctx.aMapping[5] = 4;
  struct Case {
    const char* name;
    std::string oSlash, euro, openQuote, closeQuote, apostrophe;
  };
  const Case cases[] = {{"UTF-8", "\xC3\xB8", "\xE2\x82\xAC", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x99"},
                        {"Windows-1252", "\xF8", "\x80", "\x93", "\x94", "\x92"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = run("First,Last,Address,City\r\n"
                               "S" + c.oSlash + "ren,Lund,Apt 2,Oslo\r\n"
                               "Ann,\"Smith, Jr\",1 Elm Street,Cork " + c.euro + "\r\n"
                               "Bo,NoLastName,\"" + c.openQuote + "The Mill" + c.closeQuote + "\",Ely\r\n"
                               "Cy,Moe,Ann" + c.apostrophe + "s Way,Ely\r\n",
                               ImportMethod::Overwrite);
    EXPECT_EQ(r.added, 4);
    std::vector<std::string> notes;
    for (const ImportNote& n : r.notes)
      notes.push_back(std::to_string(n.row) + "|" + n.field + "|" + n.read + "|" + n.stored + "|" + n.what + "|" +
                      n.readUtf8);
    // The formaliser's edits first, then what the code page could not hold; a value with both says both.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "2|Address 1|Apt 2|Apt 2.|changed|",
                         "2|First Name|S<U+00F8>ren|S?ren|changed: 1 character the table cannot hold was replaced|"
                         "S\xC3\xB8ren",
                         "3|Last Name|Smith, Jr|Smith, Jr.|changed|",
                         "3|City/Town|Cork <U+20AC>|Cork ?.|changed; 1 character the table cannot hold was replaced|"
                         "Cork \xE2\x82\xAC",
                         "4|Last Name|NoLastName|Nolastname|changed|",
                         "4|Address 1|<U+201C>The Mill<U+201D>|?the Mill?|changed; 2 characters the table cannot "
                         "hold were replaced|\xE2\x80\x9CThe Mill\xE2\x80\x9D",
                         "5|Address 1|Ann<U+2019>s Way|Ann's Way|changed: 1 character the table cannot hold was "
                         "replaced|Ann\xE2\x80\x99s Way",
                     }));
    EXPECT_EQ(importCountsLine(r), "4 Added, 0 Merged, 0 Skipped, 7 Values Changed");
    const std::vector<std::string> lines = importReportLines(r, "/x/people.csv");
    EXPECT_EQ(lines.at(4), "Row 2: First Name \"S<U+00F8>ren\" changed: 1 character the table cannot hold was "
                           "replaced to \"S?ren\"");
  }
}

// Each row merged into a client names it: one on file, or one an earlier row of the run added.
TEST_F(ImportRun, TheReportNamesEachMergedRowAndTheClientItWentInto) {
  const ImportResult r = run("First,Last,Phone,City\r\n"
                             "John,Smith,5551234567,Albany\r\n"
                             "Ann,Lee,5550001111,Troy\r\n"
                             "Ann,Lee,5550001111,\r\n",
                             ImportMethod::Append);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.merged, 2);
  std::vector<std::string> notes;
  for (const ImportNote& n : r.notes) notes.push_back(std::to_string(n.row) + "|" + n.field + "|" + n.what);
  EXPECT_EQ(notes, (std::vector<std::string>{"2||merged into Client SMTH0001 (John Smith)",
                                             "4||merged into Client LNN00001 (Ann Lee), added from row 3"}));
  EXPECT_EQ(importCountsLine(r), "1 Added, 2 Merged, 0 Skipped, 0 Values Changed");
  const std::vector<std::string> lines = importReportLines(r, "/x/people.csv");
  EXPECT_EQ(lines.back(), "Row 4: merged into Client LNN00001 (Ann Lee), added from row 3");
}

// The import stores in the e-mail column only what the mailings would send to, by the mailings' own
// test, and names what it leaves empty in the mailings' own words; a state cut to its column and
// no longer a state is named too.
TEST_F(ImportRun, AnAddressTheMailingsWouldRefuseIsLeftEmptyAndNamed) {
  ctx.aMapping = std::vector<int>(19, 0);
  ctx.aMapping[1] = 1, ctx.aMapping[2] = 2, ctx.aMapping[12] = 3, ctx.aMapping[6] = 4;
  const std::vector<std::string> addresses = {
      "ann@example.com",       "@example.com",          "ann@x.org; bob@y.org", "Bo Blank@Example.com",
      "ann@@x.org",            "ann@localhost",         "\"max power\"@example.com", "ann@x.org,bob@y.org",
      "stella.o'brien@example.com", "<ann@x.org>",      "Ann Lee <ann@x.org>",  "ann@x.org."};
  std::string file = "First,Last,EMail,State\r\n";
  for (size_t i = 0; i < addresses.size(); ++i)
    file += "Ann,Lee" + std::to_string(i) + ",\"" + StrTran(addresses[i], "\"", "\"\"") + "\"," + (i == 0 ? "Texas" : "NY") + "\r\n";
  const ImportResult r = run(file, ImportMethod::Overwrite);
  ASSERT_EQ(r.added, static_cast<long>(addresses.size()));
  std::map<long, std::string> mailNotes, stateNotes;
  for (const ImportNote& n : r.notes) (n.target == 12 ? mailNotes : stateNotes)[n.row] = n.read + "|" + n.stored + "|" + n.what;
  EXPECT_EQ(stateNotes, (std::map<long, std::string>{{2, "Texas|TEX|cut to 3 characters; not a known state"}}));
  WorkArea& c = dataTables().select(kClientAlias);
  c.setOrder("ClientCode");
  for (size_t i = 0; i < addresses.size(); ++i) {
    SCOPED_TRACE(addresses[i]);
    const long row = static_cast<long>(i) + 2;
    // What the import makes of the value before any test: no blanks, lower case.
    const std::string taken = Lower(StrTran(addresses[i], " ", ""));
    ASSERT_TRUE(c.locate("LastName = 'Lee" + std::to_string(i) + "'"));
    const std::string stored = RTrim(c.get("EMail").text());
    if (const std::optional<std::string> usable = usableMailAddress(taken)) {
      EXPECT_EQ(stored, *usable);
      EXPECT_EQ(mailNotes.count(row) == 1, taken != addresses[i]) << "a value stored as read is no change";
    } else {
      EXPECT_EQ(stored, "");
      EXPECT_EQ(mailNotes[row], addresses[i] + "||left empty: " + mailAddressFault(taken));
    }
  }
  // The values the old test let through are among them.
  EXPECT_EQ(mailNotes[3], "@example.com||left empty: " + mailAddressFault("@example.com"));
  EXPECT_EQ(mailNotes[4], "ann@x.org; bob@y.org||left empty: the field holds more than one address");
}

// A day whose text reads wrong every time may book any code: the run gives none and imports
// nothing, and says which day and that Repair Databases is the cure (trying again cannot help).
TEST_F(ImportRun, ADayThatReadsWrongForGoodIsNamedWithTheRepairAndNothingIsImported) {
  s.aPersonList = {{"Dr. Berg", "BERG0000", "", 1}};
  apply();
  WorkArea& days = dataTables().select(kScheduleAlias);
  ASSERT_TRUE(days.appendBlank());
  days.put("AcctID", Value("BERG0000"));
  days.put("ApptDate", Value("20240305"));
  days.put("Schedule", Value("a day that will read wrong"));
  days.unlock();
  damageMemoOf(days, days.recNo(), "Schedule");

  const ImportResult r = run("First,Last,Phone,City\r\nann,lee,,\r\n", ImportMethod::Append);
  EXPECT_EQ(r.status, ImportResult::Status::TableInUse);
  EXPECT_EQ(r.refusal,
            "No Client Records Were Imported!|The Schedule of Dr. Berg on 03/05/24 Cannot Be Read:|"
            "It May Book the Code a New Client Would Be Given.||Repair Databases (File, Database Maintenance)|"
            "Leaves That Day Out, and New Clients Go In Again.");
  EXPECT_EQ(r.added, 0);
  EXPECT_EQ(clients(), (std::vector<std::string>{"SMTH0001 John Smith"}));
}

TEST_F(ImportRun, TableHeldElsewhereChangesNothing) {
  auto other = WorkArea::open(folder.file("Clients.DBF"), "Other");  // another station's handle
  const ImportResult r = run("First,Last,Phone,City\r\nann,lee,,\r\n", ImportMethod::Overwrite);
  EXPECT_EQ(r.status, ImportResult::Status::TableInUse);
  EXPECT_EQ(r.added, 0);
  other.reset();
  EXPECT_EQ(clients(), (std::vector<std::string>{"SMTH0001 John Smith"}));
  EXPECT_TRUE(std::filesystem::exists(r.safetyCopy));
}

}  // namespace
}  // namespace vt::test
