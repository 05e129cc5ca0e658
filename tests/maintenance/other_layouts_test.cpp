// A backup and a restore of a data folder another dBase program made (python3-dbf: dBase III
// tables with their ".dbt" memo files, FoxPro 2, Visual FoxPro, under lower-case names): each
// table comes back in its own layout with its own memo file, that program reads every value as it
// was, and the "Pre-Restore" folder holds every file the restore replaced. An archive of the
// program's own layout restored into such a folder leaves no memo file of the old kind beside
// the tables.
#include <algorithm>
#include <map>
#include <set>

#include "data/table_defs.h"
#include "maintenance/restore.h"
#include "maintenance_fixture.h"
#include "platform/zip/zip_archive.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;
using tables::Value;

std::string script() { return (sourceDir() / "tests/maintenance/other_layouts.py").string(); }

class OtherLayoutFolder : public DataFolderTest {
 protected:
  // The other program's folder, opened by the program (which indexes the tables).
  void make(const char* kind) {
    int status = -1;
    const std::string made = runCommand("/usr/bin/python3 " + shellWord(script()) + " make " + shellWord(folder.path()) +
                                            " " + kind + " 2>&1",
                                        &status);
    ASSERT_EQ(status, 0) << made;
    folder.write("Vantrel.Ini", "[Office]\r\nSMTP Server=mail.example.com\r\n");
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  }
  // What the other program reads: each table's version byte and memo file, every live value.
  std::string readerView() const {
    return runCommand("/usr/bin/python3 " + shellWord(script()) + " dump " + shellWord(folder.path()) + " 2>&1");
  }
  // The names of the data folder's files (not its folders), the swap claim's file left out.
  std::set<std::string> fileNames() const {
    std::set<std::string> names;
    for (const auto& [name, bytes] : folderBytes(folder.path()))
      if (name != "Vantrel.Lck") names.insert(name);
    return names;
  }
  fs::path backUp() {
    BackupJob j;
    j.clients = &dataTables().select(kClientAlias);
    j.schedule = &dataTables().select(kScheduleAlias);
    j.dataFolder = folder.path();
    j.backupFolder = backups.path();
    j.tempRoot = backups.path();
    j.started = Date::fromYmd(2010, 1, 20);
    const BackupOutcome out = writeBackupArchive(j);
    EXPECT_TRUE(out.archived) << out.problem;
    return out.archive;
  }
  RestoreOutcome restore(const fs::path& archive) {
    dataTables().closeAll();
    RestoreJob j;
    j.archive = archive;
    j.dataFolder = folder.path();
    return restoreArchiveFiles(j);
  }
  static std::set<std::string> entryNames(const fs::path& archive) {
    std::vector<zip::ArchiveEntry> entries;
    EXPECT_TRUE(zip::listArchive(archive, &entries));
    std::set<std::string> names;
    for (const auto& e : entries) names.insert(e.name);
    return names;
  }

  // The round trip of one layout: `version` the tables' version byte, `memo` their memo files'
  // extension.
  void backupAndRestoreKeepTheLayout(const char* kind, const char* version, const std::string& memo) {
    make(kind);
    const std::string before = readerView();
    ASSERT_NE(before.find("clients version " + std::string(version) + " memo clients." + memo + "\n"), std::string::npos)
        << before;
    ASSERT_NE(before.find("vtldata version " + std::string(version) + " memo vtldata." + memo + "\n"), std::string::npos)
        << before;
    const fs::path archive = backUp();
    EXPECT_EQ(entryNames(archive), (std::set<std::string>{"Clients.DBF", "Clients." + Upper(memo), "VTLData.DBF",
                                                           "VTLData." + Upper(memo), "Vantrel.INI"}));
    // After the backup a client and a day change, and so do the settings.
    tables::WorkArea& c = dataTables().select(kClientAlias);
    c.setOrder("ClientCode");
    ASSERT_TRUE(c.seek(Value("SMTH0001")));
    ASSERT_TRUE(c.rlock());
    c.put("FirstName", Value("Johnny"));
    c.put("Comments", Value("changed after the backup"));
    c.unlock();
    tables::WorkArea& days = dataTables().select(kScheduleAlias);
    ASSERT_TRUE(days.appendBlank());
    days.put("AcctID", Value("JANEDOE0"));
    days.put("ApptDate", Value("20100131"));
    days.put("Schedule", Value("a day after the backup"));
    days.unlock();
    folder.write("Vantrel.Ini", "[Office]\r\nchanged\r\n");
    dataTables().closeAll();
    ASSERT_NE(readerView(), before);
    const auto replaced = folderBytes(folder.path());

    const RestoreOutcome out = restore(archive);
    ASSERT_TRUE(out.ok()) << out.problem;
    // The tables under their own names with their own memo files, nothing beside them.
    EXPECT_EQ(fileNames(), (std::set<std::string>{"clients.dbf", "clients." + memo, "vtldata.dbf", "vtldata." + memo,
                                                  "Vantrel.Ini"}));
    EXPECT_EQ(readerView(), before);
    EXPECT_EQ(ScratchFolder::read(folder.file("Vantrel.Ini")), "[Office]\r\nSMTP Server=mail.example.com\r\n");
    // Every file replaced is in the safety folder as it was.
    std::map<std::string, std::string> expectedAside;
    for (const auto& [name, bytes] : replaced)
      if (name != "Vantrel.Lck") expectedAside[name] = bytes;
    EXPECT_EQ(expectedAside.size(), 7u);  // two tables, their memo and index files, the settings
    EXPECT_EQ(folderBytes(out.safetyFolder), expectedAside);
    // The program opens the restored folder and indexes it again; the other program still reads it.
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
    tables::WorkArea& back = dataTables().select(kClientAlias);
    back.setOrder("ClientCode");
    ASSERT_TRUE(back.seek(Value("SMTH0001")));
    EXPECT_EQ(Trim(back.get("FirstName").text()), "John");
    dataTables().closeAll();
    EXPECT_EQ(readerView(), before);
  }

  ScratchFolder backups;
};

TEST_F(OtherLayoutFolder, DBaseThreeTablesKeepTheirLayoutAndMemoFiles) { backupAndRestoreKeepTheLayout("db3", "83", "dbt"); }

TEST_F(OtherLayoutFolder, FoxProTwoTablesKeepTheirLayoutAndMemoFiles) { backupAndRestoreKeepTheLayout("fp", "f5", "fpt"); }

TEST_F(OtherLayoutFolder, VisualFoxProTablesKeepTheirLayoutAndMemoFiles) { backupAndRestoreKeepTheLayout("vfp", "30", "fpt"); }

// An archive of the program's own layout (an older backup) restored into a dBase III folder: the
// tables come in under the folder's names with memo files of their own spelling, and the old
// ".dbt" files go to the safety folder instead of staying beside them for another reader to take.
TEST_F(OtherLayoutFolder, AnArchiveOfTheProgramsLayoutLeavesNoDBaseThreeMemoBeside) {
  make("db3");
  const auto old = folderBytes(folder.path());
  ScratchFolder own;
  tables::WorkArea::create(own.file("Clients.DBF"), clientFields(settings().aFieldLength));
  tables::WorkArea::create(own.file("VTLData.DBF"), scheduleFields());
  {
    auto c = tables::WorkArea::open(own.file("Clients.DBF"), "C", tables::OpenOptions{false, false});
    appendClients(*c, {{"KEPT0001", "Kept", "Client"}});
    c->goTop();
    ASSERT_TRUE(c->rlock());
    c->put("Comments", Value("a note in the archive"));
    c->unlock();
    auto d = tables::WorkArea::open(own.file("VTLData.DBF"), "D", tables::OpenOptions{false, false});
    ASSERT_TRUE(d->appendBlank());
    d->put("AcctID", Value("JANEDOE0"));
    d->put("ApptDate", Value("20100105"));
    d->put("Schedule", Value("the day in the archive"));
    d->unlock();
  }
  own.write("Vantrel.INI", "[Office]\r\n");
  std::vector<zip::ArchiveInput> inputs;
  for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT", "Vantrel.INI"})
    inputs.push_back({own.file(n), n});
  ASSERT_TRUE(zip::createArchive(backups.file("own.Zip"), inputs));

  const RestoreOutcome out = restore(backups.file("own.Zip"));
  ASSERT_TRUE(out.ok()) << out.problem;
  EXPECT_EQ(fileNames(), (std::set<std::string>{"clients.dbf", "clients.fpt", "vtldata.dbf", "vtldata.fpt", "Vantrel.Ini"}));
  const std::string view = readerView();
  EXPECT_NE(view.find("clients version 30 memo clients.fpt\n"), std::string::npos) << view;
  EXPECT_NE(view.find("'a note in the archive'"), std::string::npos) << view;
  EXPECT_NE(view.find("'the day in the archive'"), std::string::npos) << view;
  const auto aside = folderBytes(out.safetyFolder);
  for (const char* n : {"clients.dbf", "clients.dbt", "clients.cdx", "vtldata.dbf", "vtldata.dbt", "vtldata.cdx", "Vantrel.Ini"}) {
    ASSERT_EQ(aside.count(n), 1u) << n;
    EXPECT_EQ(aside.at(n), old.at(n)) << n;
  }
}

}  // namespace
}  // namespace vt::test
