// A new office's data folder made by another dBase program (python3-dbf: FoxPro tables with
// FoxPro memo files under lower-case names, no index files, the header's index mark clear),
// taken through the program's own functions: the start builds the indexes and marks the tables,
// then a CSV import appends, the find window finds a client's appointments, the repair rebuilds
// and the label run sorts. The independent reader reads the tables after each step.

#include <QKeyEvent>
#include <QListWidget>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "../../search/find/find_fixture.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "gui_driver.h"
#include "import/import_run.h"
#include "mail/labels/label_run_tables.h"
#include "maintenance/rebuild.h"
#include "platform/gui/keys.h"
#include "search/find/client_name_rows.h"
#include "search/find/find_window.h"
#include "search/find/search_state.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

std::string script() { return "/usr/bin/python3 " + (sourceDir() / "tests/data/other_program/make_folder.py").string(); }

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

class OtherProgramFolder : public FindTest {
 protected:
  const Date today = Date::today();

  void SetUp() override {
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    // The other program's folder is there before the program first starts in it.
    {
      std::ofstream days(folder.file("days.txt"));
      days << "JANEDOE0\t" << DTOS(today - 1) << '\t' << hex(day({entry(600, "SMTH0001")})) << '\n'
           << "ROBROE00\t" << DTOS(today + 2) << '\t' << hex(day({entry(540, "SMTH0001"), entry(600, "ADAM0001")}))
           << '\n'
           << "JANEDOE0\t" << DTOS(today + 5) << '\t' << hex(day({entry(480, "TAYL0001")})) << '\n';
    }
    int status = -1;
    const std::string made = runCommand(script() + " " + folder.path().string() + " " +
                                            folder.file("days.txt").string() + " " + kind() + " 2>&1",
                                        &status);
    ASSERT_EQ(status, 0) << made;
    std::filesystem::remove(folder.file("days.txt"));
    for (const char* table : {"clients.dbf", "vtldata.dbf"}) ASSERT_EQ(indexMark(table), 0) << table;
    FindTest::SetUp();
    searchState() = {};
    parent.resize(640, 480);
    parent.show();
  }
  void TearDown() override {
    resetFindWindowSeams();
    FindTest::TearDown();
    ::unsetenv("XDG_DATA_HOME");
  }

  // The repair of the system databases, its safety copies in the home folder.
  RebuildOutcome repair() {
    RebuildJob job;
    job.dataFolder = folder.path();
    job.safetyFolder = home.file("Pre-Repair");
    job.stamp = "1";
    return rebuildSystemDatabases(job);
  }
  // The other program's table kind (python3-dbf's name for it).
  virtual std::string kind() const { return "fp"; }
  int indexMark(const char* table) const {
    return static_cast<unsigned char>(ScratchFolder::read(folder.file(table))[28]) & 1;
  }
  // The folder's table, memo and index files (the maintenance runs' claim file aside).
  std::vector<std::string> tableFiles() const {
    std::vector<std::string> names = folderFiles();
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return Upper(n).ends_with(".LCK"); }),
                names.end());
    return names;
  }
  // What the independent reader sees: the clients by name, then the day records.
  std::string readerView() const { return runCommand(script() + " read " + folder.path().string() + " 2>&1"); }

  ScratchFolder home;
  QWidget parent;
};

// The same program's folder with dBase III tables, their memos in dBase III memo files.
class DBaseThreeFolder : public OtherProgramFolder {
 protected:
  std::string kind() const override { return "db3"; }
};

}  // namespace

TEST_F(OtherProgramFolder, StartImportFindRepairAndLabelsWork) {
  // The start built both indexes under the tables' own names and marked the tables.
  EXPECT_EQ(tableFiles(), (std::vector<std::string>{"clients.cdx", "clients.dbf", "clients.fpt", "vtldata.cdx",
                                                    "vtldata.dbf", "vtldata.fpt"}));
  EXPECT_EQ(indexMark("clients.dbf"), 1);
  EXPECT_EQ(indexMark("vtldata.dbf"), 1);
  expectTags("clients.cdx", {{"CLIENTCODE", "ClientID", "", false},
                             {"NAME", "Upper(PadR(IIf(Empty(LastName),\"\",Trim(LastName)+\", \")+FirstName,24))", "", false},
                             {"PHONE_1", "DayPhone", "!Empty(DayPhone)", false},
                             {"PHONE_2", "BusPhone", "!Empty(BusPhone)", false},
                             {"PHONE_3", "CellPhone", "!Empty(CellPhone)", false}});
  EXPECT_EQ(clients().orderNumber(), 2u);
  // An exclusive open finds the same index as the shared one.
  ASSERT_TRUE(OPENEXCLUSIVE(kClientTable, kClientAlias));
  EXPECT_EQ(dataTables().select(kClientAlias).orderCount(), 5u);
  ASSERT_TRUE(OPENSYSTEMDATAFILES());

  // A CSV import appends to the other program's table and its index.
  ImportContext ctx;
  ctx.aMapping = std::vector<int>(19, 0);
  ctx.aMapping[1] = 1, ctx.aMapping[2] = 2, ctx.aMapping[5] = 3;
  const auto csv = folder.write("new.csv", "First,Last,City\r\nEve,Young,Albany\r\nCy,Moe,Troy\r\n");
  {
    CsvFile file;
    ASSERT_TRUE(file.open(csv, CsvEncoding::Detect));
    std::vector<std::string> header;
    READCSVLINE(file, header);
    const ImportResult r = IMPORTDATA(ctx, csv.string(), file, ImportMethod::Append);
    EXPECT_EQ(r.status, ImportResult::Status::Done) << r.failure;
    EXPECT_EQ(r.added, 2);
    EXPECT_TRUE(r.failure.empty()) << r.failure;
  }
  std::filesystem::remove(csv);
  WorkArea& c = clients();
  c.setOrder("ClientCode");
  std::vector<std::string> codes;
  for (c.goTop(); !c.eof(); c.skip()) codes.push_back(Trim(c.get("ClientID").text()));
  ASSERT_EQ(codes.size(), 6u);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  for (const char* code : {"ADAM0001", "BAKR0001", "SMTH0001", "TAYL0001"})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;

  // The find window's client list reads the name order, and its search finds the client's days.
  {
    ClientNameRows rows(clients().path());
    EXPECT_TRUE(rows.problem().empty()) << rows.problem();
    ASSERT_EQ(rows.count(), 6);
    EXPECT_EQ(rows.displayName(1), "Adams, Zed");
    EXPECT_EQ(rows.displayName(6), "Young, Eve");
  }
  std::vector<std::string> shown;
  whenModal([&](QWidget* modal) {
    if (findWindow() && findWindow()->oListBox)
      for (int i = 0; i < findWindow()->oListBox->count(); ++i) shown.push_back(fromQt(findWindow()->oListBox->item(i)->text()));
    pressKey(modal, key::kEsc);
  });
  FINDAPPOINTMENTS(&parent, "SMTH0001");
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("with R. Roe"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("with J. Doe"), std::string::npos) << shown[1];

  // The repair rebuilds both tables; the next open indexes them again under their own names.
  const RebuildOutcome out = repair();
  ASSERT_EQ(out.status, RebuildOutcome::Status::Rebuilt) << out.problem;
  EXPECT_EQ(out.clients, 6);
  EXPECT_EQ(out.days, 3);
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_EQ(tableFiles(), (std::vector<std::string>{"clients.cdx", "clients.dbf", "clients.fpt", "vtldata.cdx",
                                                    "vtldata.dbf", "vtldata.fpt"}));
  EXPECT_EQ(indexMark("clients.dbf"), 1);
  EXPECT_EQ(indexMark("vtldata.dbf"), 1);
  // Both stay FoxPro 2 tables, which the other program opens (a Visual FoxPro header it does not).
  for (const char* table : {"clients.dbf", "vtldata.dbf"})
    EXPECT_EQ(static_cast<unsigned char>(ScratchFolder::read(folder.file(table))[0]), 0xF5) << table;
  WorkArea& days = schedule();
  ASSERT_TRUE(days.seek(Value("ROBROE00" + DTOS(today + 2))));
  EXPECT_NE(days.get("Schedule").text().find("ADAM0001"), std::string::npos);

  // The label run's sorted copy puts the clients in name order.
  labels::registerLabelIndex();
  const labels::LabelWorkFiles files = labels::labelWorkFiles(home.path());
  {
    auto copy = labels::makeSortedCopy(clients(), files, labels::kSortByName);
    std::vector<std::string> names;
    for (copy->goTop(); !copy->eof(); copy->skip()) names.push_back(Trim(copy->get("LastName").text()));
    EXPECT_EQ(names, (std::vector<std::string>{"Adams", "Baker", "Moe", "Smith", "Taylor", "Young"}));
  }
  labels::removeSortedCopy(files);

  // The other program's reader reads every table the program wrote.
  dataTables().closeAll();
  EXPECT_EQ(readerView(),
            "6 Adams/Zed Baker/Ann Moe/Cy Smith/John Taylor/Tom Young/Eve\n"
            "3 JANEDOE0@" + DTOS(today - 1) + " JANEDOE0@" + DTOS(today + 5) + " ROBROE00@" + DTOS(today + 2) + "\n");
}

}  // namespace vt::test

namespace vt::test {

// A repair rewrites dBase III tables as dBase III tables: their memo files keep their kind and
// names, so the other program still opens them, and no memo file of another kind is left beside.
TEST_F(DBaseThreeFolder, ARepairKeepsTheTablesOwnMemoFiles) {
  const std::vector<std::string> files{"clients.cdx", "clients.dbf", "clients.dbt",
                                       "vtldata.cdx", "vtldata.dbf", "vtldata.dbt"};
  EXPECT_EQ(tableFiles(), files);
  const RebuildOutcome out = repair();
  ASSERT_EQ(out.status, RebuildOutcome::Status::Rebuilt) << out.problem;
  EXPECT_EQ(out.clients, 4);
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_EQ(tableFiles(), files);
  WorkArea& c = clients();
  c.setOrder("ClientCode");
  ASSERT_TRUE(c.seek(Value("SMTH0001")));
  EXPECT_EQ(c.get("Comments").text(), "notes of John");
  ASSERT_TRUE(schedule().seek(Value("ROBROE00" + DTOS(today + 2))));
  EXPECT_NE(schedule().get("Schedule").text().find("ADAM0001"), std::string::npos);
  dataTables().closeAll();
  EXPECT_EQ(readerView(),
            "4 Adams/Zed Baker/Ann Smith/John Taylor/Tom\n"
            "3 JANEDOE0@" + DTOS(today - 1) + " JANEDOE0@" + DTOS(today + 5) + " ROBROE00@" + DTOS(today + 2) + "\n");
}

}  // namespace vt::test
