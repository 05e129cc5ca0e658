// The restore's core: a backup put back byte for byte, and every way it can fail leaving the data
// folder exactly as it was.
#include "other_account.h"
#include "maintenance/load_switch.h"
#include "maintenance/restore.h"

#include <sys/wait.h>

#include <csignal>
#include <tuple>

#include <algorithm>
#include <list>
#include <unistd.h>

#include "core/xstring.h"
#include "maintenance/backup.h"
#include "maintenance/backup_dialogs.h"
#include "maintenance/work_folder.h"
#include "maintenance/zip_files.h"
#include "maintenance_fixture.h"
#include "platform/zip/zip_archive.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;

class Restore : public OfficeTest {
 protected:
  void SetUp() override {
    OfficeTest::SetUp();
    const BackupOutcome out = writeBackupArchive(backupJob(backups.path()));
    ASSERT_TRUE(out.archived) << out.problem;
    archive = out.archive;
    UNZIPFILE(archive.string(), inArchive.path().string());
    // After the backup: a client and a day change.
    tables::WorkArea& c = clients();
    c.setOrder("ClientCode");
    ASSERT_TRUE(c.seek(tables::Value("SMTH0001")));
    ASSERT_TRUE(c.rlock());
    c.put("FirstName", tables::Value("Johnny"));
    c.unlock();
    appendDay(schedule(), "SMITH", "20091224", "a new day");
    folder.write("Vantrel.Ini", "[Office]\r\nchanged\r\n");
  }

  RestoreOutcome restore(const fs::path& from, std::function<void(const fs::path&, const fs::path&)> rename = {}) {
    RestoreJob j;
    j.archive = from;
    j.dataFolder = folder.path();
    j.rename = std::move(rename);
    return restoreArchiveFiles(j);
  }

  // An archive with the backup's entries but for the named ones left out or replaced.
  fs::path archiveWith(const std::string& name, const std::map<std::string, std::string>& replace) {
    std::vector<zip::ArchiveInput> inputs;
    ScratchFolder& work = extra.emplace_back();
    for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT", "Vantrel.INI"}) {
      auto r = replace.find(n);
      if (r != replace.end() && r->second == "<none>") continue;
      const fs::path f = r == replace.end() ? inArchive.file(n) : work.write(n, r->second);
      inputs.push_back({f, n});
    }
    const fs::path made = backups.file(name);
    EXPECT_TRUE(zip::createArchive(made, inputs));
    return made;
  }

  ScratchFolder backups, inArchive;
  std::list<ScratchFolder> extra;
  fs::path archive;
};

TEST_F(Restore, TheArchivesFilesReplaceTheTablesAndTheIndexesAreBuiltAgain) {
  dataTables().closeAll();
  const auto before = folderBytes(folder.path());
  const RestoreOutcome out = restore(archive);
  ASSERT_TRUE(out.ok()) << out.problem;
  for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT"})
    EXPECT_EQ(ScratchFolder::read(folder.file(n)), ScratchFolder::read(inArchive.file(n))) << n;
  // The archive's "Vantrel.INI" took the place of the folder's "Vantrel.Ini": one settings file.
  EXPECT_EQ(ScratchFolder::read(folder.file("Vantrel.Ini")), ScratchFolder::read(inArchive.file("Vantrel.INI")));
  EXPECT_FALSE(exists("Vantrel.INI"));
  EXPECT_FALSE(exists("Clients.CDX"));
  EXPECT_FALSE(exists("VTLData.CDX"));
  // The replaced files, index files included, are the Pre-Restore copy.
  ASSERT_EQ(out.safetyFolder.parent_path(), folder.file("Pre-Restore"));
  const auto saved = folderBytes(out.safetyFolder);
  for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT", "Vantrel.Ini", "Clients.CDX", "VTLData.CDX"})
    EXPECT_EQ(saved.at(n), before.at(n)) << n;
  // Nothing else is left behind (no staging folder).
  for (const auto& e : fs::directory_iterator(folder.path()))
    EXPECT_NE(e.path().filename().string().rfind(".swap", 0), 0u) << e.path();
  EXPECT_FALSE(exists("Vantrel.Swp"));

  // The next open builds the index files, and the old data is back.
  resetDataFilesState();
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  EXPECT_TRUE(exists("Clients.CDX"));
  tables::WorkArea& c = clients();
  c.setOrder("ClientCode");
  ASSERT_TRUE(c.seek(tables::Value("SMTH0001")));
  EXPECT_EQ(c.get("FirstName").text().substr(0, 5), "John ");
  tables::WorkArea& v = schedule();
  v.setOrder("ByAcct");
  EXPECT_TRUE(v.seek(tables::Value("SMITH   20091222")));
  EXPECT_FALSE(v.seek(tables::Value("SMITH   20091224")));
}

TEST_F(Restore, EveryFailureLeavesTheDataFolderByteForByte) {
  dataTables().closeAll();
  const std::string bytes = ScratchFolder::read(archive);
  const fs::path truncated = backups.write("Tue Dec 22, 2009 (000001).Zip", bytes.substr(0, bytes.size() * 2 / 3));
  const fs::path noSchedule = archiveWith("Tue Dec 22, 2009 (000002).Zip", {{"VTLData.DBF", "<none>"}});
  const fs::path notATable = archiveWith("Tue Dec 22, 2009 (000003).Zip", {{"VTLData.DBF", "this is no table"}});
  const struct {
    const char* what;
    fs::path archive;
    RestoreOutcome::Status status;
    int failAtRename;  // 0: renames work
  } cases[] = {
      {"truncated", truncated, RestoreOutcome::Status::BadArchive, 0},
      {"no VTLData.DBF", noSchedule, RestoreOutcome::Status::BadArchive, 0},
      {"not a table", notATable, RestoreOutcome::Status::BadArchive, 0},
      {"missing", backups.file("nothing.zip"), RestoreOutcome::Status::BadArchive, 0},
      {"rename fails while saving", archive, RestoreOutcome::Status::Failed, 3},
      {"rename fails while placing", archive, RestoreOutcome::Status::Failed, 8},
  };
  const auto before = folderBytes(folder.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int renames = 0;
    auto rename = [&](const fs::path& a, const fs::path& b) {
      if (++renames == c.failAtRename) throw fs::filesystem_error("rename refused", a, b, std::make_error_code(std::errc::io_error));
      fs::rename(a, b);
    };
    const RestoreOutcome out = restore(c.archive, rename);
    EXPECT_EQ(out.status, c.status) << out.problem;
    EXPECT_EQ(folderBytes(folder.path()), before);
    if (c.failAtRename) {
      EXPECT_GE(renames, c.failAtRename);
    }
    if (fs::exists(folder.file("Pre-Restore"))) {
      EXPECT_TRUE(fs::is_empty(folder.file("Pre-Restore")));
    }
  }
}

TEST_F(Restore, ATableOpenInAnotherProcessRefusesTheRestore) {
  dataTables().closeAll();
  const auto before = folderBytes(folder.path());
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another station: the schedule table open, shared, until told to go.
    auto held = tables::WorkArea::open(folder.file("VTLData.DBF"));
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const RestoreOutcome out = restore(archive);
  (void)!::write(release[1], &c, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(out.status, RestoreOutcome::Status::InUse);
  EXPECT_EQ(folderBytes(folder.path()), before);
  // This process's own open table counts as well.
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_EQ(restore(archive).status, RestoreOutcome::Status::InUse);
}

// Every client with a code and every day is found through its index at its own record.
void expectEveryKeyLeadsToItsOwnRecord() {
  for (const auto& [alias, tag, fields] :
       {std::tuple<const char*, const char*, std::vector<const char*>>{kClientAlias, "ClientCode", {"ClientID"}},
        {kScheduleAlias, "ByAcct", {"AcctID", "ApptDate"}}}) {
    SCOPED_TRACE(alias);
    tables::WorkArea& t = dataTables().select(alias);
    t.setOrder(size_t{0});
    std::vector<std::pair<uint32_t, std::string>> keys;
    for (t.goTop(); !t.eof(); t.skip()) {
      std::string key;
      for (const char* f : fields) key += t.get(f).text();
      if (!Trim(key).empty()) keys.emplace_back(t.recNo(), key);
    }
    ASSERT_FALSE(keys.empty());
    t.setOrder(tag);
    for (const auto& [recno, key] : keys) {
      EXPECT_TRUE(t.seek(tables::Value(key))) << key;
      EXPECT_EQ(t.recNo(), recno) << key;
    }
  }
}

TEST_F(Restore, AKillAtAnyStepLeavesTheFolderWhollyAsItWasOrWhollyRestored) {
  dataTables().closeAll();
  const char* const kFiles[] = {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT", "Vantrel.Ini"};
  auto tableFiles = [&](const fs::path& from) {
    std::map<std::string, std::string> bytes;
    for (const char* n : kFiles) bytes[n] = ScratchFolder::read(fileInFolder(from, n));
    return bytes;
  };
  const auto asItWas = tableFiles(folder.path());
  const auto restored = tableFiles(inArchive.path());
  ScratchFolder offices;
  int kills = 0;
  for (int killAt = 1;; ++killAt) {
    SCOPED_TRACE("killed at step " + std::to_string(killAt));
    const fs::path office = offices.file(std::to_string(killAt));
    fs::copy(folder.path(), office, fs::copy_options::recursive);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RestoreJob j;
      j.archive = archive;
      j.dataFolder = office;
      int steps = 0;
      j.step = [&](const std::string&) {
        if (++steps == killAt) ::raise(SIGKILL);
      };
      ::_exit(restoreArchiveFiles(j).ok() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool killed = WIFSIGNALED(status);
    if (!killed) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    kills += killed;

    // The next start: an interrupted swap is finished before the settings file is read.
    runState().cDataPathName = office.string();
    resetDataFilesState();
    finishInterruptedSwap();
    const auto now = tableFiles(office);
    EXPECT_TRUE(now == asItWas || now == restored);
    for (const auto& e : fs::directory_iterator(office))
      EXPECT_NE(e.path().filename().string().rfind(".swap", 0), 0u) << e.path();
    EXPECT_FALSE(fs::exists(office / "Vantrel.Swp"));
    // An administrator's station and then an ordinary user's open it; no table is made anew.
    for (const bool admin : {true, false}) {
      SCOPED_TRACE(admin ? "administrator" : "user");
      s.IsSystemAdmin = admin;
      apply();
      resetDataFilesState();
      ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
      EXPECT_TRUE(alerts.empty()) << alerts.front();
      expectEveryKeyLeadsToItsOwnRecord();
      tables::WorkArea& v = schedule();
      v.setOrder("ByAcct");
      ASSERT_TRUE(v.seek(tables::Value("SMITH   20091222")));
      EXPECT_EQ(v.get("Schedule").text(), "day two");
      EXPECT_EQ(v.seek(tables::Value("SMITH   20091224")), now == asItWas);
      dataTables().closeAll();
    }
    if (!killed) break;
  }
  EXPECT_GE(kills, 10);
  runState().cDataPathName = folder.path().string();
}

TEST_F(Restore, AnArchiveWithAnEntryItRefusesIsRefusedWholeNamingTheEntry) {
  dataTables().closeAll();
  const auto before = folderBytes(folder.path());
  const std::string script = R"(import sys, zipfile, os
out, mode, src = sys.argv[1:4]
ini = open(os.path.join(src, "Vantrel.INI"), "rb").read()
def special(name, kind, data):
    i = zipfile.ZipInfo(name)
    i.create_system = 3
    i.external_attr = kind << 16
    return i, data
with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
    for n in ["Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT"]:
        z.write(os.path.join(src, n), n)
    if mode == "link":
        z.writestr(*special("Vantrel.INI", 0o120777, "/etc/passwd"))
    else:
        z.writestr("Vantrel.INI", ini)
    if mode == "device":
        z.writestr(*special("tty0", 0o020666, ""))
    if mode == "absolute":
        z.writestr(zipfile.ZipInfo("/tmp/Vantrel.INI"), ini)
    if mode == "dotdot":
        z.writestr(zipfile.ZipInfo("../Vantrel.INI"), ini)
if mode == "size":
    b = bytearray(open(out, "rb").read())
    for sig, at, name_at in ((b"PK\x01\x02", 24, 46), (b"PK\x03\x04", 22, 30)):
        p = b.find(sig + b"")
        while p >= 0:
            if b[p + name_at:p + name_at + 11] == b"Vantrel.INI":
                n = int.from_bytes(b[p + at:p + at + 4], "little") + 1
                b[p + at:p + at + 4] = n.to_bytes(4, "little")
            p = b.find(sig, p + 4)
    open(out, "wb").write(bytes(b))
)";
  const struct {
    const char* mode;
    const char* entry;
  } cases[] = {{"link", "Vantrel.INI"}, {"device", "tty0"}, {"absolute", "/tmp/Vantrel.INI"},
               {"dotdot", "../Vantrel.INI"}, {"size", "Vantrel.INI"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const fs::path made = backups.file(std::string(c.mode) + ".zip");
    int status = 0;
    const std::string said = python(script, {made, c.mode, inArchive.path()}, &status);
    ASSERT_EQ(status, 0) << said;
    const RestoreOutcome out = restore(made);
    EXPECT_EQ(out.status, RestoreOutcome::Status::BadArchive) << out.problem;
    EXPECT_EQ(out.refusedEntry, c.entry) << out.problem;
    EXPECT_EQ(folderBytes(folder.path()), before);
    EXPECT_FALSE(fs::exists(folder.file("Pre-Restore")));
  }
  EXPECT_EQ(restoreRefusedEntryText("tty0"),
            "Could Not Restore from Archive!|Its Entry \"tty0\" Is Refused.|Your Databases Have Not Been Changed.");
}

TEST_F(Restore, OldIndexFilesLeftBesideTheRestoredTablesAreFoundAtTheNextOpen) {
  dataTables().closeAll();
  ScratchFolder old;
  for (const char* n : {"Clients.CDX", "VTLData.CDX"}) fs::copy_file(folder.file(n), old.file(n));
  ASSERT_TRUE(restore(archive).ok());
  // What a restore killed at the wrong moment used to leave.
  for (const char* n : {"Clients.CDX", "VTLData.CDX"}) fs::copy_file(old.file(n), folder.file(n));
  resetDataFilesState();
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  expectEveryKeyLeadsToItsOwnRecord();
  tables::WorkArea& c = clients();
  c.setOrder("ClientCode");
  ASSERT_TRUE(c.seek(tables::Value("SMTH0001")));
  EXPECT_EQ(Trim(c.get("FirstName").text()), "John");
}

TEST(RestoreSwitch, TheArchiveNameAfterTheSwitch) {
  const struct {
    const char* typed;
    std::optional<std::string> name;
  } cases[] = {
      {"/restore:Mon Dec 21, 2009 (143015)", "Mon Dec 21, 2009 (143015).ZIP"},
      {"/RESTORE:backup.zip", "backup.zip"},
      {"/RESTORE:Backup.Zip", "Backup.Zip"},
      // A path runs on past its "/" up to the blank before the next switch.
      {"/restore:/home/ann/Backups/Mon Dec 21, 2009 (143015) /noappcheck",
       "/home/ann/Backups/Mon Dec 21, 2009 (143015).ZIP"},
      {"/restore:Backups/x.zip", "Backups/x.zip"},
      {"/Restore:sub/x.zip /NOAPPCHECK", "sub/x.zip"},
      {"/restore:Backups\\x", "Backups/x.ZIP"},  // a backslash is a separator too
      {"/RESTORE:  old.zip  /SILENT", "old.zip"},
      {"/RESTORE:old.zip;new.zip", "old.zip"},
      {"/RESTORE:\"quoted.zip\"", "\"quoted.zip"},  // begins with the quote: not found
      {"/LOAD:In /RESTORE:x", "x.ZIP"},
      {"/RESTORE:", ".ZIP"},
      {"/RESTORE:    /NOAPPCHECK", ".ZIP"},
      {"/NOAPPCHECK", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(restoreSwitchArchive(Upper(c.typed), c.typed), c.name) << c.typed;
  }
  // "/LOAD:" names a folder by its whole path: periods and commas are part of it.
  const struct {
    const char* typed;
    std::optional<std::string> folder;
  } loads[] = {
      {"/load:Transfer", "Transfer/"},
      {"/LOAD:  Old Office  /NOAPPCHECK", "Old Office/"},
      {"/load:/media/usb/Old Office /NOAPPCHECK", "/media/usb/Old Office/"},
      {"/load:/media/usb/In/", "/media/usb/In/"},
      {"/load:Old\\Office", "Old/Office/"},
      {"/LOAD:backup.2009", "backup.2009/"},
      {"/load:/srv/office.v2 /NOAPPCHECK", "/srv/office.v2/"},
      {"/load:/home/ann/.local/share/Vantrel/Transfer", "/home/ann/.local/share/Vantrel/Transfer/"},
      {"/LOAD:in,out", "in,out/"},
      {"/RESTORE:x.zip /LOAD:In", "In/"},
      {"/LOAD:", "/"},
      {"/LOAD:   ", "/"},
      {"/RESTORE:x.zip", std::nullopt},
  };
  for (const auto& c : loads) {
    EXPECT_EQ(loadSwitchFolder(Upper(c.typed), c.typed), c.folder) << c.typed;
  }
  EXPECT_TRUE(restorableEntry("vantrel.ini"));
  EXPECT_TRUE(restorableEntry("CLIENTS.FPT"));
  EXPECT_FALSE(restorableEntry("Clients.CDX"));
  EXPECT_FALSE(restorableEntry("evil.so"));
}

// A transfer folder beside the office: the office's tables copied, with John called Johnny and a
// day added there, and settings of its own.
// Its folders are made where another account reaches them: one test loads as another user.
class Load : public ReachedByOtherAccounts<OfficeTest> {
 protected:
  void SetUp() override {
    OfficeTest::SetUp();
    dataTables().closeAll();
    for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT"})
      fs::copy_file(folder.file(n), from.file(n));
    from.write("VANTREL.INI", "new settings");
    auto c = tables::WorkArea::open(from.file("Clients.DBF"), "", {false, false, nullptr, false});
    for (c->goTop(); !c->eof(); c->skip())
      if (Trim(c->get("ClientID").text()) == "SMTH0001") c->put("FirstName", tables::Value("Johnny"));
    auto d = tables::WorkArea::open(from.file("VTLData.DBF"), "", {false, false, nullptr, false});
    appendDay(*d, "SMITH", "20100104", "a day of the other office");
  }
  std::string fromFolder() const { return from.path().string() + "/"; }
  LoadOutcome load() const { return loadFromFolder(fromFolder(), folder.path()); }
  // No staging folder or staged copy is left in the data folder.
  void expectNothingStaged() const {
    for (const auto& e : fs::directory_iterator(folder.path())) {
      const std::string name = e.path().filename().string();
      EXPECT_EQ(name.find("swap"), std::string::npos) << name;
      EXPECT_EQ(name.find("$"), std::string::npos) << name;
    }
  }

  ScratchFolder from;
};

TEST_F(Load, BringsTheSettingsAndWholeTablesWithIndexesBuiltForThem) {
  fs::rename(folder.file("Clients.DBF"), folder.file("clients.dbf"));  // another spelling of the same table
  fs::remove(from.file("VTLData.FPT"));  // the schedule without its memo file: not taken
  const auto before = folderBytes(folder.path());
  const LoadOutcome out = load();
  const std::string quoted = "\"" + fromFolder() + "\"";
  ASSERT_EQ(out.trace.size(), 3u);
  EXPECT_EQ(out.trace[0].text, "Loading Configuration from " + quoted);
  EXPECT_EQ(out.trace[0].colour, "G+/N");
  EXPECT_EQ(out.trace[1].text, "Loading Client Database from " + quoted);
  EXPECT_EQ(out.trace[1].colour, "G+/N");
  EXPECT_EQ(out.trace[2].text, "Schedule Data Not Loaded: VTLData.FPT Is Missing in " + quoted);
  EXPECT_EQ(out.trace[2].colour, "R+/N");
  EXPECT_EQ(out.alert, "");
  const auto after = folderBytes(folder.path());
  EXPECT_EQ(after.at("Vantrel.Ini"), "new settings");
  EXPECT_NE(after.at("Clients.DBF").find("Johnny"), std::string::npos);  // packed as the open's build does
  EXPECT_EQ(after.at("VTLData.DBF"), before.at("VTLData.DBF"));
  EXPECT_EQ(after.at("VTLData.CDX"), before.at("VTLData.CDX"));
  // One spelling of each file; the client table comes with an index built for it.
  EXPECT_EQ(after.count("clients.dbf"), 0u);
  ASSERT_EQ(after.count("Clients.CDX"), 1u);
  EXPECT_NE(after.at("Clients.CDX"), before.at("Clients.CDX"));
  expectNothingStaged();

  // The folder opens as it is (no index is built at the open) and the index finds the loaded
  // client at its record.
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_EQ(ScratchFolder::read(folder.file("Clients.CDX")), after.at("Clients.CDX"));
  tables::WorkArea& c = clients();
  c.setOrder("ClientCode");
  ASSERT_TRUE(c.seek(tables::Value("SMTH0001")));
  EXPECT_EQ(Trim(c.get("FirstName").text()), "Johnny");

  // A folder that is not there: traced in red, nothing touched, and the user is told.
  const LoadOutcome missing = loadFromFolder(folder.path() / "Nowhere", folder.path());
  ASSERT_EQ(missing.trace.size(), 1u);
  EXPECT_EQ(missing.trace[0].colour, "R+/N");
  EXPECT_EQ(missing.trace[0].text, "Could not Find Load Directory \"" + (folder.path() / "Nowhere").string() + "\"");
  EXPECT_EQ(missing.alert, "Could Not Find the Load Folder|" + (folder.path() / "Nowhere").string() +
                               "|Your Data Files Have Not Been Changed.");
}

// Accented folder and archive names of the start switches are told in the code page the console
// and the boxes show, not as UTF-8's bytes (which show as box characters there).
TEST_F(Load, AccentedNamesAreToldAsTheConsoleAndTheBoxesShowThem) {
  const fs::path accented = from.path() / "B\xC3\xBCro";
  const std::string shown = from.path().string() + "/B\x81ro/";
  const std::string unchanged = "|Your Data Files Have Not Been Changed.";
  const auto loadFrom = [&](const fs::path& place) {
    const std::string typed = "/load:" + place.string() + " /NOAPPCHECK";
    return loadFromCommandLine(Upper(typed), typed, folder.path());
  };
  auto out = loadFrom(accented);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->trace.size(), 1u);
  EXPECT_EQ(out->trace[0].text, "Could not Find Load Directory \"" + shown + "\"");
  EXPECT_EQ(out->alert, "Could Not Find the Load Folder|" + shown + unchanged);
  fs::create_directory(accented);
  out = loadFrom(accented);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->alert, "Nothing to Load in|" + shown + unchanged);
  for (const char* n : {"Clients.DBF", "Clients.FPT", "VANTREL.INI"}) fs::copy_file(from.file(n), accented / n);
  out = loadFrom(accented);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->trace.size(), 2u);
  EXPECT_EQ(out->trace[0].text, "Loading Configuration from \"" + shown + "\"");
  EXPECT_EQ(out->trace[1].text, "Loading Client Database from \"" + shown + "\"");
  EXPECT_EQ(out->alert, "");
  EXPECT_EQ(ScratchFolder::read(folder.file("Vantrel.Ini")), "new settings");

  const std::string typed = "/restore:" + (from.path() / "Sicherung M\xC3\xA4rz").string();
  const auto restore = findRestoreSwitchArchive(Upper(typed), typed, folder.path());
  ASSERT_TRUE(restore);
  const std::string archive = from.path().string() + "/Sicherung M\x84rz.ZIP";
  EXPECT_EQ(restore->trace, "Could not Find Archive \"" + archive + "\"");
  EXPECT_EQ(restore->alert, "Could Not Find the Archive|" + archive + unchanged);
}

// A folder whose name holds periods, as a Linux user names folders, is loaded from by its whole
// name, not from the folder named by the part before its first period.
TEST_F(Load, ADottedFolderIsLoadedFromByItsWholeName) {
  const fs::path dotted = from.path() / "office.v2";
  fs::create_directory(dotted);
  fs::create_directory(from.path() / "office");
  from.write("office/Vantrel.Ini", "the undotted folder's settings");
  fs::rename(from.file("VANTREL.INI"), dotted / "Vantrel.Ini");
  const std::string typed = "/load:" + dotted.string() + " /NOAPPCHECK";
  const auto out = loadFromCommandLine(Upper(typed), typed, folder.path());
  ASSERT_TRUE(out);
  EXPECT_EQ(out->alert, "");
  ASSERT_EQ(out->trace.size(), 1u);
  EXPECT_EQ(out->trace[0].text, "Loading Configuration from \"" + dotted.string() + "/\"");
  EXPECT_EQ(ScratchFolder::read(folder.file("Vantrel.Ini")), "new settings");
}

TEST_F(Load, WhileAnotherHandleHasATableOpenNothingIsReplaced) {
  const auto before = folderBytes(folder.path());
  auto other = tables::WorkArea::open(folder.file("VTLData.DBF"));  // another station's open table
  const LoadOutcome out = load();
  EXPECT_EQ(folderBytes(folder.path()), before);
  ASSERT_FALSE(out.trace.empty());
  EXPECT_EQ(out.trace.back().colour, "R+/N");
  EXPECT_EQ(out.trace.back().text.rfind("Nothing Loaded: the data files are in use", 0), 0u) << out.trace.back().text;
  EXPECT_EQ(out.alert, "Could Not Load from|" + fromFolder() + "|Your Data Files Have Not Been Changed.");
  expectNothingStaged();
}

TEST_F(Load, AStagedTableThatDoesNotOpenStaysOutAndTheOthersComeIn) {
  const struct {
    const char* file;
    const char* set;
    const char* why;
  } cases[] = {
      {"Clients.DBF", "Client Database", "Clients.DBF Is Not a Readable Table"},
      {"VTLData.DBF", "Schedule Data", "VTLData.DBF Is Not a Readable Table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchFolder keep;
    for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT"}) fs::copy_file(from.file(n), keep.file(n));
    from.write(c.file, "this is not a table");
    const auto before = folderBytes(folder.path());
    const LoadOutcome out = load();
    const auto after = folderBytes(folder.path());
    const std::string stem = fs::path(c.file).stem().string();
    const std::string other = stem == "Clients" ? "VTLData" : "Clients";
    // The refused table, its memo and its index as they were.
    for (const char* ext : {".DBF", ".FPT", ".CDX"}) EXPECT_EQ(after.at(stem + ext), before.at(stem + ext)) << ext;
    // The settings and the other table loaded, with an index of its own.
    EXPECT_EQ(after.at("Vantrel.Ini"), "new settings");
    const std::string loaded = after.at(other + ".DBF") + after.at(other + ".FPT");
    EXPECT_NE(loaded.find(other == "Clients" ? "Johnny" : "a day of the other office"), std::string::npos);
    EXPECT_NE(after.at(other + ".CDX"), before.at(other + ".CDX"));
    bool traced = false;
    for (const LoadTrace& t : out.trace)
      traced = traced || (t.colour == "R+/N" && t.text.rfind(std::string(c.set) + " Not Loaded: " + c.why, 0) == 0);
    EXPECT_TRUE(traced);
    EXPECT_EQ(out.alert, "Could Not Load from|" + fromFolder() + "|Your " + c.set + " Has Not Been Changed.");
    expectNothingStaged();
    // Back to the office before the load, for the next case.
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
    dataTables().closeAll();
    for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT"})
      fs::copy_file(keep.file(n), from.file(n), fs::copy_options::overwrite_existing);
  }
}

// What `run` returns when run by a user without the rights of this one (nobody, when the tests run
// as root: the super-user reads any folder).
std::string asAnotherUser(const std::function<std::string()>& run) {
  // The result comes back through a folder the other user writes, made where that user reaches it.
  const fs::path place = placeOtherAccountsReach();
  if (place.empty()) {
    ADD_FAILURE() << kNoPlaceOthersReach;
    return {};
  }
  ScratchFolder out(place);
  fs::permissions(out.path(), fs::perms::all, fs::perm_options::replace);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const std::string result = run();
    FILE* f = std::fopen(out.file("result").c_str(), "w");
    if (!f) ::_exit(3);
    std::fputs(result.c_str(), f);
    std::fclose(f);
    ::_exit(0);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return ScratchFolder::read(out.file("result"));
}

TEST_F(Load, BadArgumentsAreTracedAndLeaveTheOfficeAsItWas) {
  fs::create_directory(folder.file("Saved.zip"));  // a folder where an archive is expected
  const fs::path notAFolder = from.write("Notes", "a file where a folder is expected");
  const fs::path locked = from.path() / "Locked";
  fs::create_directory(locked);
  fs::copy_file(from.file("VANTREL.INI"), locked / "Vantrel.Ini");
  fs::permissions(locked, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::others_write | fs::perms::others_exec,
                  fs::perm_options::replace);
  for (const fs::path& p : {folder.path(), from.path()})
    fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  const auto before = folderBytes(folder.path());
  // Each line: the line typed, the trace it gives (its beginning) and the first line of what the
  // user is told.
  const std::string dotted = (from.path() / "office.v2").string();
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"/load:", "Nothing to Load in \"/\"", "Nothing to Load in"},
      {"/load:     /noappcheck", "Nothing to Load in \"/\"", "Nothing to Load in"},
      {"/load:" + notAFolder.string(), "Could not Find Load Directory \"" + notAFolder.string() + "/\"",
       "Could Not Find the Load Folder"},
      {"/load:" + (from.path() / "Nowhere").string(), "Could not Find Load Directory", "Could Not Find the Load Folder"},
      // A dotted name is looked for whole: not found, although the part before the period is there.
      {"/load:" + dotted, "Could not Find Load Directory \"" + dotted + "/\"", "Could Not Find the Load Folder"},
      {"/load:" + folder.path().string(), "Load Directory \"" + folder.path().string() + "/\" Is the Data Folder",
       "The Load Folder Is the Data Folder"},
      {"/restore:", "Could not Find Archive \".ZIP\"", "Could Not Find the Archive"},
      {"/restore:    /noappcheck", "Could not Find Archive \".ZIP\"", "Could Not Find the Archive"},
      {"/restore:Saved", "Could not Find Archive \"Saved.ZIP\"", "Could Not Find the Archive"},
      {"/restore:" + from.path().string(), "Could not Find Archive \"" + from.path().string() + ".ZIP\"",
       "Could Not Find the Archive"},
  };
  fs::create_directory(from.path() / "office");
  fs::copy_file(from.file("VANTREL.INI"), from.path() / "office" / "Vantrel.Ini");
  for (const auto& [typed, trace, told] : cases) {
    SCOPED_TRACE(typed);
    const std::string upper = Upper(typed);
    std::vector<LoadTrace> lines;
    std::string alert;
    if (const auto load = loadFromCommandLine(upper, typed, folder.path())) {
      lines = load->trace;
      alert = load->alert;
    }
    if (const auto restore = findRestoreSwitchArchive(upper, typed, folder.path())) {
      EXPECT_TRUE(restore->archive.empty());
      lines.push_back({restore->trace, restore->colour});
      alert = restore->alert;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.rfind(trace, 0), 0u) << lines[0].text;
    EXPECT_EQ(lines[0].colour, "R+/N");
    EXPECT_EQ(alert.rfind(told + "|", 0), 0u) << alert;
    EXPECT_TRUE(alert.ends_with("|Your Data Files Have Not Been Changed.")) << alert;
    EXPECT_EQ(folderBytes(folder.path()), before);
  }
  // A folder this user may not read.
  const std::string typed = "/load:" + locked.string();
  const std::string traced = asAnotherUser([&] {
    const auto load = loadFromCommandLine(Upper(typed), typed, folder.path());
    return load && load->alert.starts_with("Could Not Read the Load Folder|") && load->trace.size() == 1
               ? load->trace[0].colour + " " + load->trace[0].text
               : std::string("unexpected");
  });
  EXPECT_EQ(traced.rfind("R+/N Could not Read Load Directory \"" + locked.string() + "/\": ", 0), 0u) << traced;
  EXPECT_EQ(folderBytes(folder.path()), before);
  // A name that does find the archive, in another letter case.
  fs::remove(folder.file("Saved.zip"));
  folder.write("saved.ZIP", "an archive");
  const auto found = findRestoreSwitchArchive("/RESTORE:SAVED", "/restore:Saved", folder.path());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->archive, folder.file("saved.ZIP"));
  EXPECT_EQ(found->trace, "Restoring From Saved.ZIP");
  EXPECT_EQ(found->colour, "G+/N");
}

}  // namespace
}  // namespace vt::test
