// The backup's and the local copy's cores on a scratch office, checked with unzip and with an
// independent dBase reader.
#include "maintenance/backup.h"

#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "core/codepage.h"
#include "core/date.h"
#include "damaged_memo.h"
#include "fuse_mount.h"
#include "maintenance/restore.h"
#include "maintenance/zip_files.h"
#include "maintenance_fixture.h"
#include "planted.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/table_error.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;

TEST(BackupNames, DateAtTheStartTimeWhenNamed) {
  const struct {
    Date started;
    int h, m, sec;
    const char* name;
  } cases[] = {
      {Date::fromYmd(2009, 12, 21), 14, 30, 15, "Mon Dec 21, 2009 (143015).Zip"},
      {Date::fromYmd(2010, 3, 5), 9, 7, 3, "Fri Mar 5, 2010 (090703).Zip"},
      // Begun at 23:59:50 on the 21st, named 30 seconds later: the start's date, the name's time.
      {Date::fromYmd(2009, 12, 21), 0, 0, 20, "Mon Dec 21, 2009 (000020).Zip"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(backupArchiveName(c.started, c.h, c.m, c.sec), c.name);
    EXPECT_TRUE(isBackupArchiveName(c.name));
  }
  for (const char* other : {"notes.zip", "Mon Dec 21, 2009.Zip", "Mon Dec 21, 2009 (1430).Zip", "x Mon Dec 21, 2009 (143015).Zip"})
    EXPECT_FALSE(isBackupArchiveName(other)) << other;
  EXPECT_TRUE(isBackupArchiveName("Tue Jan 5, 2010 (000000).ZIP"));
}

// An archive's name carries its office: the company name and the data folder's name, as a file
// name of any system may hold them; its note inside carries both whole. Name and note are UTF-8
// (libzip takes no other note), the company name of the code page and a folder's name that is no
// UTF-8 alike; the note gives back the same office.
TEST(BackupNames, TheOfficeFollowsTheDateAndTime) {
  const Date d = Date::fromYmd(2009, 12, 21);
  const struct {
    BackupOffice office;
    std::string name;
  } cases[] = {
      {{"Harbour Street Associates", "/home/ann/.local/share/Vantrel/Demo"},
       "Mon Dec 21, 2009 (143015) Harbour Street Associates - Demo.Zip"},
      {{"Smith/Jones: \"Dental\"\t*?<>|", "/srv/office/"}, "Mon Dec 21, 2009 (143015) Smith Jones Dental - office.Zip"},
      {{"A Company Name Far Longer Than Any List Shows Whole", "/srv/vantrel"},
       "Mon Dec 21, 2009 (143015) A Company Name Far Longer Than Any List - vantrel.Zip"},
      {{"M\x81ller & S\x94hne", "/srv/vantrel"}, "Mon Dec 21, 2009 (143015) M\xC3\xBCller & S\xC3\xB6hne - vantrel.Zip"},
      {{"Pe\xA4" "a", "/srv/Caf\xE9"}, "Mon Dec 21, 2009 (143015) Pe\xC3\xB1" "a - Caf\xCE\x98.Zip"},
      {{"Solo", ""}, "Mon Dec 21, 2009 (143015) Solo.Zip"},
      {{"...", "/srv/vantrel"}, "Mon Dec 21, 2009 (143015) vantrel.Zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.office.company);
    EXPECT_EQ(backupArchiveName(d, 14, 30, 15, c.office), c.name);
    EXPECT_TRUE(isBackupArchiveName(c.name));
    const std::string note = backupOfficeNote(c.office);
    EXPECT_TRUE(isValidUtf8(note)) << note;
    const BackupOffice back = officeFromNote(note);
    EXPECT_EQ(back.company, c.office.company);
    EXPECT_EQ(back.folder.string(), eitherToUtf8(c.office.folder.string()));
    EXPECT_FALSE(anotherOffice(back, c.office));
  }
  // A note written in the code page as it stood still tells its office.
  EXPECT_EQ(officeFromNote("Vantrel Backup\r\nCompanyName=Pe\xA4" "a\r\nDataFolder=/srv/vantrel\r\n").company, "Pe\xA4" "a");
  EXPECT_FALSE(officeFromNote("").known());
  EXPECT_FALSE(officeFromNote("made by another program\r\nCompanyName=X\r\n").known());
}

TEST(BackupNames, AnArchiveIsAnotherOfficesWhenItsCompanyOrItsFolderAndSettingsDiffer) {
  ScratchFolder here, there;
  const fs::path linked = there.file("linked");
  fs::create_directory_symlink(here.path(), linked);
  const std::string settings = "CompanyName=Harbour Street Associates\r\nPerson=Anna Berg;BERG\r\n";
  const BackupOffice office{"Harbour Street Associates", here.path(), settings};
  const struct {
    const char* what;
    BackupOffice held;
    bool another;
  } cases[] = {
      {"the same office", {"Harbour Street Associates", here.path()}, false},
      {"the name in other letters and blanks", {" harbour street associates ", here.path()}, false},
      {"the folder by another way", {"Harbour Street Associates", linked}, false},
      {"the folder as another station mounts it", {"Harbour Street Associates", fs::path("/mnt/share") / here.path().filename()}, false},
      {"its name in other letters", {"Harbour Street Associates", fs::path("/mnt/share") / Upper(here.path().filename().string())}, false},
      // A desk that mounts the office's folder under a name of its own: the office by its settings.
      {"the folder as a desk mounts it under another name", {"Harbour Street Associates", "/mnt/appts", settings}, false},
      {"the same settings with other line ends and blanks",
       {"Harbour Street Associates", "/mnt/appts", "\tCompanyName=Harbour Street Associates \n\nPerson=Anna Berg;BERG\n"}, false},
      // The settings by their statements: a comment, a blank line, another order, blanks or a tab
      // around "=" or at a line's end change none; a changed or added statement does.
      {"the same settings with a comment line added",
       {"Harbour Street Associates", "/mnt/appts", "* Anna's desk mounts it at /mnt/appts\r\n" + settings}, false},
      {"the same settings with a blank line and in another order",
       {"Harbour Street Associates", "/mnt/appts", "Person=Anna Berg;BERG\r\n\r\nCompanyName=Harbour Street Associates\r\n"}, false},
      {"the same settings with blanks and tabs around their values",
       {"Harbour Street Associates", "/mnt/appts", "Company Name = Harbour Street Associates\r\nPerson=\tAnna Berg;BERG \t\r\n"}, false},
      {"a changed statement beside a comment line",
       {"Harbour Street Associates", "/mnt/appts", "# new\r\nCompanyName=Harbour Street Associates\r\nPerson=Anna Berg;BERGA\r\n"},
       true},
      {"a statement in other letters", {"Harbour Street Associates", "/mnt/appts", "CompanyName=Harbour Street Associates\r\nPerson=anna berg;BERG\r\n"}, true},
      {"a statement added", {"Harbour Street Associates", "/mnt/appts", settings + "AreaCode=044\r\n"}, true},
      {"another folder with other settings",
       {"Harbour Street Associates", "/mnt/appts", "CompanyName=Harbour Street Associates\r\nPerson=Carl Diaz;DIAZ\r\n"}, true},
      {"another name", {"Riverside Dental", here.path()}, true},
      {"another name with the same settings", {"Riverside Dental", "/mnt/appts", settings}, true},
      {"another folder", {"Harbour Street Associates", there.path()}, true},
      {"a folder no longer there", {"Harbour Street Associates", there.file("gone")}, true},
      {"an older archive of the same name", {"Harbour Street Associates", {}}, false},
      {"an older archive of another name", {"Riverside Dental", {}}, true},
      {"an archive that says nothing", {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(anotherOffice(c.held, office), c.another) << c.what;
}

class Backup : public OfficeTest {
 protected:
  BackupJob job() {
    BackupJob j = backupJob(backups.path());
    j.tempRoot = temp.path();
    j.timeOfDay = [](int& h, int& m, int& sec) { h = 14, m = 30, sec = 15; };
    return j;
  }
  // The data folder's name as an archive's name carries it: the first 40 characters (a scratch
  // folder's name holds no character a file name may not).
  std::string folderName() const { return folder.path().filename().string().substr(0, 40); }
  // The archive's name: this office has no company name of its own.
  std::string archiveName() const { return "Mon Dec 21, 2009 (143015) Your Office Name - " + folderName() + ".Zip"; }
  ScratchFolder backups, temp;
};

// The archive names its office and notes it inside, where unzip shows it; the mail's twin too. An
// archive made before the note still tells its company name, from the settings file it holds.
TEST_F(Backup, TheArchiveNamesAndNotesItsOffice) {
  folder.write("Vantrel.Ini", "CompanyName=Harbour Street Associates\r\nSMTP Password=s3cret\r\n");
  ScratchFolder mailFolder;
  BackupJob j = job();
  j.twinFolder = mailFolder.path();
  const BackupOutcome out = writeBackupArchive(j);
  ASSERT_TRUE(out.archived) << out.problem;
  const std::string name = "Mon Dec 21, 2009 (143015) Harbour Street Associates - " + folderName() + ".Zip";
  EXPECT_EQ(out.archive, backups.file(name));
  EXPECT_EQ(out.twin, mailFolder.file(name));
  const fs::path absolute = fs::absolute(folder.path());
  for (const fs::path& archive : {out.archive, out.twin}) {
    int status = -1;
    const std::string shown = runCommand("unzip -z " + shellWord(archive), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(shown.find("Vantrel Backup\nCompanyName=Harbour Street Associates\nDataFolder=" + absolute.string() + "\n"),
              std::string::npos)
        << shown;
    const BackupOffice held = officeOfArchive(archive);
    EXPECT_EQ(held.company, "Harbour Street Associates");
    EXPECT_EQ(held.folder, absolute);
    EXPECT_FALSE(anotherOffice(held, officeOfFolder(folder.path())));
    runCommand("unzip -tq " + shellWord(archive), &status);
    EXPECT_EQ(status, 0);
  }
  // The same files zipped without the note, as archives were made before it.
  ScratchFolder open;
  UNZIPFILE(out.archive.string(), open.path().string());
  const fs::path older = backups.file("Mon Dec 21, 2009 (101010).Zip");
  ASSERT_TRUE(ZIPFILE({open.file("Clients.DBF").string(), open.file("Clients.FPT").string(), open.file("VTLData.DBF").string(),
                       open.file("VTLData.FPT").string(), open.file("Vantrel.INI").string()},
                      older.string()));
  const BackupOffice held = officeOfArchive(older);
  EXPECT_EQ(held.company, "Harbour Street Associates");
  EXPECT_TRUE(held.folder.empty());
  // No settings file in it, or no archive at all: nothing is known.
  ScratchFolder bare;
  ASSERT_TRUE(ZIPFILE({open.file("Clients.DBF").string()}, bare.file("bare.zip").string()));
  EXPECT_FALSE(officeOfArchive(bare.file("bare.zip")).known());
  EXPECT_FALSE(officeOfArchive(bare.file("missing.zip")).known());
}

// An office whose company name has an accented letter of the code page backs up: the archive, its
// mail twin too, is made whole, its name and note in UTF-8, and it tells its office again. So does
// an office whose folder's name is no UTF-8.
TEST_F(Backup, AnAccentedOfficeIsArchivedWithItsNameAndNoteInUtf8) {
  const struct {
    const char* company;  // as the settings file holds it
    const char* utf8;
  } cases[] = {{"Caf\x82", "Caf\xC3\xA9"}, {"M\x81ller", "M\xC3\xBCller"}, {"Pe\xA4" "a", "Pe\xC3\xB1" "a"}};
  ScratchFolder mailFolder;
  const auto madeWhole = [](const BackupOutcome& out, const std::string& company, const std::string& noted) {
    ASSERT_TRUE(out.archived) << out.problem;
    for (const fs::path& archive : {out.archive, out.twin}) {
      SCOPED_TRACE(archive.string());
      EXPECT_TRUE(isValidUtf8(archive.filename().string()));
      int status = -1;
      runCommand("unzip -tq " + shellWord(archive), &status);
      EXPECT_EQ(status, 0);
      const std::string shown = runCommand("unzip -z " + shellWord(archive), &status);
      EXPECT_EQ(status, 0);
      EXPECT_NE(shown.find(noted), std::string::npos) << shown;
      EXPECT_EQ(officeOfArchive(archive).company, company);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    folder.write("Vantrel.Ini", std::string("CompanyName=") + c.company + "\r\n");
    BackupJob j = job();
    j.twinFolder = mailFolder.path();
    const BackupOutcome out = writeBackupArchive(j);
    madeWhole(out, c.company, std::string("\nCompanyName=") + c.utf8 + "\nDataFolder=");
    EXPECT_EQ(out.archive.filename().string(),
              "Mon Dec 21, 2009 (143015) " + std::string(c.utf8) + " - " + folderName() + ".Zip");
    EXPECT_FALSE(anotherOffice(officeOfArchive(out.archive), officeOfFolder(folder.path())));
  }
  // A folder named in another code page ("Caf\xE9", Latin-1): the name and the note read it as ours.
  const fs::path latin = folder.file("Caf\xE9");
  fs::create_directory(latin);
  folder.write("Caf\xE9/Vantrel.Ini", "CompanyName=Caf\x82\r\n");
  BackupJob j = job();
  j.dataFolder = latin;
  j.twinFolder = mailFolder.path();
  const BackupOutcome out = writeBackupArchive(j);
  madeWhole(out, "Caf\x82", "\nDataFolder=" + eitherToUtf8(fs::absolute(latin).string()) + "\n");
  EXPECT_EQ(out.archive.filename().string(), "Mon Dec 21, 2009 (143015) Caf\xC3\xA9 - Caf\xCE\x98.Zip");
  EXPECT_FALSE(anotherOffice(officeOfArchive(out.archive), officeOfFolder(latin)));
}

// A desk that reaches the office's folder through a mount of another name: an archive made at the
// folder itself is this office's at the desk, and one the desk made is the office's at the folder;
// the desk's retention purges the office's archives. Another office of the same company name with
// settings of its own stays another's.
TEST_F(Backup, AnArchiveIsTheOfficesOwnThroughAMountOfAnotherName) {
  folder.write("Vantrel.Ini", "CompanyName=Harbour Street Associates\r\nPerson=Anna Berg;BERG\r\n");
  FuseMount desk(folder.path());
  if (!desk.mounted()) GTEST_SKIP() << "bindfs cannot mount a folder here";
  ASSERT_NE(desk.path().filename(), folder.path().filename());
  const BackupOutcome atFolder = writeBackupArchive(job());
  ASSERT_TRUE(atFolder.archived) << atFolder.problem;
  BackupJob j = job();
  j.dataFolder = desk.path();
  j.timeOfDay = [](int& h, int& m, int& sec) { h = 14, m = 31, sec = 0; };
  const BackupOutcome atDesk = writeBackupArchive(j);
  ASSERT_TRUE(atDesk.archived) << atDesk.problem;
  EXPECT_NE(atFolder.archive, atDesk.archive);
  EXPECT_FALSE(anotherOffice(officeOfArchive(atFolder.archive), officeOfFolder(desk.path())));
  EXPECT_FALSE(anotherOffice(officeOfArchive(atDesk.archive), officeOfFolder(folder.path())));
  dateFile(atFolder.archive, 2009, 12, 1);
  EXPECT_EQ(purgeOldArchives(backups.path(), 7, Date::fromYmd(2009, 12, 21), officeOfFolder(desk.path()), atDesk.archive),
            (std::vector<std::string>{atFolder.archive.filename().string()}));
  ScratchFolder other;
  other.write("Vantrel.Ini", "CompanyName=Harbour Street Associates\r\nPerson=Carl Diaz;DIAZ\r\n");
  EXPECT_TRUE(anotherOffice(officeOfArchive(atDesk.archive), officeOfFolder(other.path())));
  // A comment line added to the settings file since an archive made at the folder (the desk's
  // administrator edits it): the desk still calls the archive the office's. A statement changed
  // since: not the office's own, as nothing else tells it through that mount.
  const BackupOutcome earlier = writeBackupArchive(job());
  ASSERT_TRUE(earlier.archived) << earlier.problem;
  const BackupOffice held = officeOfArchive(earlier.archive);
  ASSERT_EQ(held.folder, fs::absolute(folder.path()));
  const auto settingsAtDesk = [&](const std::string& text) {
    std::ofstream(desk.path() / "Vantrel.Ini", std::ios::binary | std::ios::trunc) << text;
    return officeOfFolder(desk.path());
  };
  EXPECT_FALSE(anotherOffice(held, settingsAtDesk("* the front desk mounts this folder under a name of its own\r\n"
                                                  "CompanyName=Harbour Street Associates\r\nPerson=Anna Berg;BERG\r\n")));
  EXPECT_TRUE(anotherOffice(held, settingsAtDesk("CompanyName=Harbour Street Associates\r\nPerson=Anna Berg-Lund;BERG\r\n")));
}

// Clients another dBase program writes into the shared table (a company without a first name, a
// client without a code) are live clients like any other: the archive holds every live client
// record and its restore gives every one back, as another dBase reader counts them; retired and
// deleted records stay out.
TEST_F(Backup, EveryLiveClientIsArchivedAndRestored) {
  // While the program has the table open, another program appends a company, a client without a
  // code, and a client it deletes again.
  python("import dbf, sys\n"
         "t = dbf.Table(sys.argv[1])\n"
         "t.open(dbf.READ_WRITE)\n"
         "t.append({'clientid': 'ACME0001', 'lastname': 'Acme Plumbing Ltd'})\n"
         "t.append({'firstname': 'Nora', 'lastname': 'Kim'})\n"
         "t.append({'clientid': 'DROP0001', 'firstname': 'Dropped', 'lastname': 'Client'})\n"
         "dbf.delete(t[-1])\n"
         "t.close()\n",
         {folder.file("Clients.DBF")});
  // The live client records as another dBase reader finds them: their number, then each, sorted.
  const auto liveClients = [](const fs::path& table) {
    return python("import dbf, sys\n"
                  "t = dbf.Table(sys.argv[1])\n"
                  "t.open()\n"
                  "rows = sorted('|'.join(str(r[f]).strip() for f in ('clientid', 'firstname', 'lastname'))\n"
                  "              for r in t if not dbf.is_deleted(r))\n"
                  "print(len(rows))\n"
                  "print('\\n'.join(rows))\n",
                  {table});
  };
  const std::string live = liveClients(folder.file("Clients.DBF"));
  ASSERT_EQ(live, "6\nACME0001||Acme Plumbing Ltd\nBLNK0001||Company Only\nJONE0001|Mary|Jones\nSMTH0001|John|Smith\n"
                  "|NoCode|Person\n|Nora|Kim\n");

  const BackupOutcome out = writeBackupArchive(job());
  ASSERT_TRUE(out.archived) << out.problem;
  ScratchFolder open;
  UNZIPFILE(out.archive.string(), open.path().string());
  EXPECT_EQ(liveClients(open.file("Clients.DBF")), live);
  EXPECT_EQ(readTable(open.file("Clients.DBF"), "clientid").find('*'), std::string::npos);  // nothing deleted in it

  // Restored, every live client is on file again, each code found by the program's own index.
  dataTables().closeAll();
  RestoreJob restore;
  restore.archive = out.archive;
  restore.dataFolder = folder.path();
  const RestoreOutcome restored = restoreArchiveFiles(restore);
  ASSERT_TRUE(restored.ok()) << restored.problem;
  EXPECT_EQ(liveClients(folder.file("Clients.DBF")), live);
  resetDataFilesState();
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  clients().setOrder("ClientCode");
  for (const char* code : {"ACME0001", "BLNK0001", "SMTH0001"}) EXPECT_TRUE(clients().seek(tables::Value(code))) << code;
}

TEST_F(Backup, TheArchiveHoldsTheLiveRecordsAndTheSettingsFile) {
  clients().setOrder("Phone_1");  // an order that leaves clients out must not shorten the copy
  const BackupOutcome out = writeBackupArchive(job());
  ASSERT_TRUE(out.archived) << out.problem;
  EXPECT_EQ(out.archive, backups.file(archiveName()));
  EXPECT_EQ(clients().orderNumber(), 3u);
  int status = -1;
  runCommand("unzip -tq " + shellWord(out.archive), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(python("import zipfile,sys\nprint(zipfile.ZipFile(sys.argv[1]).namelist())", {out.archive}),
            "['Clients.DBF', 'Clients.FPT', 'VTLData.DBF', 'VTLData.FPT', 'Vantrel.INI']\n");
  EXPECT_TRUE(fs::is_empty(temp.path()));  // the work copies went with their folder

  ScratchFolder open;
  ASSERT_EQ(UNZIPFILE(out.archive.string(), open.path().string()).size(), 5u);
  EXPECT_EQ(readTable(open.file("Clients.DBF"), "clientid firstname lastname"),
            "SMTH0001|John|Smith\nJONE0001|Mary|Jones\n|NoCode|Person\nBLNK0001||Company Only\n");
  EXPECT_EQ(readTable(open.file("VTLData.DBF"), "acctid apptdate schedule"), "SMITH|20091221|day one\nSMITH|20091222|day two\n");
  // The settings file whole, password and all: the archive is what a restore puts back.
  EXPECT_EQ(ScratchFolder::read(open.file("Vantrel.INI")), ScratchFolder::read(folder.file("Vantrel.Ini")));
}

TEST_F(Backup, ATwinForTheMailMasksThePasswordAndReplacesTheLastTwin) {
  ScratchFolder mailFolder;
  const fs::path oldTwin = mailFolder.write("Sun Dec 20, 2009 (101010).Zip", "last one");
  const fs::path other = mailFolder.write("Clients.DBF", "not a twin");
  BackupJob j = job();
  j.twinFolder = mailFolder.path();
  const BackupOutcome out = writeBackupArchive(j);
  ASSERT_TRUE(out.archived);
  ASSERT_EQ(out.twin, mailFolder.file(archiveName()));
  EXPECT_FALSE(fs::exists(oldTwin));
  EXPECT_TRUE(fs::exists(other));
  ScratchFolder a, b;
  UNZIPFILE(out.archive.string(), a.path().string());
  UNZIPFILE(out.twin.string(), b.path().string());
  EXPECT_NE(ScratchFolder::read(a.file("Vantrel.INI")).find("SMTP Password=s3cret"), std::string::npos);
  const std::string masked = ScratchFolder::read(b.file("Vantrel.INI"));
  EXPECT_NE(masked.find("SMTP Password=********\r\n"), std::string::npos) << masked;
  EXPECT_EQ(masked.find("s3cret"), std::string::npos);
  EXPECT_EQ(ScratchFolder::read(a.file("VTLData.FPT")), ScratchFolder::read(b.file("VTLData.FPT")));
}

TEST_F(Backup, NoSettingsFileOrNoMemoFieldsShapeTheArchive) {
  // A client table without memo fields: no "Clients.FPT" in the archive.
  tables::WorkArea::create(folder.file("Plain.DBF"), {{"ClientID", 'C', 8, 0}, {"FirstName", 'C', 20, 0}});
  auto plain = tables::WorkArea::open(folder.file("Plain.DBF"));
  ASSERT_TRUE(plain->appendBlank());
  plain->put("ClientID", tables::Value("PLN00001"));
  plain->put("FirstName", tables::Value("Ann"));
  plain->unlock();
  BackupJob j = job();
  j.clients = plain.get();
  const BackupOutcome out = writeBackupArchive(j);
  ASSERT_TRUE(out.archived);
  EXPECT_EQ(python("import zipfile,sys\nprint(zipfile.ZipFile(sys.argv[1]).namelist())", {out.archive}),
            "['Clients.DBF', 'VTLData.DBF', 'VTLData.FPT', 'Vantrel.INI']\n");

  // Without the settings file no archive is written, and an older one of that name is gone.
  fs::remove(folder.file("Vantrel.Ini"));
  const BackupOutcome none = writeBackupArchive(job());
  EXPECT_FALSE(none.archived);
  EXPECT_FALSE(fs::exists(none.archive));
  EXPECT_EQ(none.problem, "no settings file");
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

// A link or pipe another account planted under the settings file's name: the backup is refused
// with its name at once, nothing is read through it, and no archive is written.
TEST_F(Backup, ALinkOrPipeAtTheSettingsFileIsRefused) {
  ScratchFolder outside;
  const fs::path theirs = outside.write("theirs.ini", "SMTP Password=theirs\r\n");
  const fs::path settingsFile = folder.file("Vantrel.Ini");
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "a pipe" : "a link");
    fs::remove(settingsFile);
    if (pipe) ASSERT_TRUE(plantPipe(settingsFile));
    else fs::create_symlink(theirs, settingsFile);
    BackupOutcome out;
    const BackupJob j = job();  // the tables of this thread; the backup runs on another
    EXPECT_TRUE(endsWithin(20, {settingsFile}, [&] { out = writeBackupArchive(j); }));
    EXPECT_FALSE(out.archived);
    EXPECT_NE(out.problem.find("\"" + settingsFile.string() + "\" is not a regular file"), std::string::npos) << out.problem;
    EXPECT_EQ(out.userText, "\"" + settingsFile.string() + "\"|Is a Link or Not a Regular File.|Nothing Was Written or Read There.");
    EXPECT_TRUE(fs::is_empty(backups.path()));
    EXPECT_TRUE(fs::is_empty(temp.path()));
  }
}

// One day's text is damaged in the memo file for good while another station, in a process of its
// own, saves the other days over and over, each save's text longer or shorter and so in new
// blocks of the memo file. Every archive and local copy made meanwhile lacks that day alone and
// names it alone: a day the other station is saving at that moment is read again, never taken for
// damaged, and comes whole, as one of its saves.
TEST_F(Backup, BesideADamagedDayThatAnotherStationSavesAroundOnlyThatDayIsLeftOut) {
  constexpr int kDays = 120, kDamaged = 57;
  const auto dateOf = [](int i) { return DTOS(Date::fromYmd(2010, 1, 1).addDays(i)); };
  const auto textOf = [](int i, int save) {
    return "day " + std::to_string(i) + " save " + std::to_string(save) + " " + std::string(size_t((i * 7 + save * 113) % 700), 'x') + ".";
  };
  uint32_t damagedRecord = 0;
  for (int i = 0; i < kDays; ++i) {
    appendDay(schedule(), "JONES", dateOf(i).c_str(), textOf(i, 0).c_str());
    if (i == kDamaged) damagedRecord = schedule().recNo();
  }
  damageMemoOf(schedule(), damagedRecord, "Schedule");
  const uint32_t firstDay = damagedRecord - kDamaged;

  struct Shared {
    std::atomic<int> stop{0}, saves{0};
  };
  void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = new (memory) Shared;
  const fs::path table = folder.file("VTLData.DBF");
  // The other station opens the table itself, in a process that took no descriptor of this one's.
  dataTables().closeAll();
  const pid_t other = tables::startChild([&] {
    auto days = tables::WorkArea::open(table, "Other");
    for (int save = 1; shared->stop.load() == 0; ++save)
      for (int i = 0; i < kDays && shared->stop.load() == 0; ++i) {
        if (i == kDamaged) continue;
        days->goTo(firstDay + uint32_t(i));
        if (!days->rlock()) continue;
        days->put("Schedule", tables::Value(textOf(i, save)));
        days->unlock();
        shared->saves.fetch_add(1);
      }
    return 0;
  });
  ASSERT_GT(other, 0);
  struct Ended {
    Shared* shared;
    pid_t other;
    ~Ended() {
      shared->stop.store(1);
      tables::endOfChild(other);
      ::munmap(shared, sizeof(Shared));
    }
  } ended{shared, other};
  ASSERT_TRUE(OPENSYSTEMDATAFILES());

  // Whether `copy` holds every day but the damaged one, each as one of its saves; what is wrong.
  const auto wrongIn = [&](const fs::path& copy) {
    std::string wrong;
    std::set<int> found;
    std::istringstream lines(readTable(copy, "acctid apptdate schedule"));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("JONES|", 0) != 0) continue;
      const std::string date = line.substr(6, 8), text = line.substr(15);
      int i = 0;
      while (i < kDays && dateOf(i) != date) ++i;
      const int save = std::atoi(text.c_str() + text.find(" save ") + 6);
      if (i == kDays || i == kDamaged || text != textOf(i, save) || !found.insert(i).second)
        wrong += line.substr(0, 60) + "\n";
    }
    if (found.size() != size_t(kDays - 1)) wrong += std::to_string(found.size()) + " days\n";
    return wrong;
  };
  const auto namesTheDamagedDayAlone = [&](const std::vector<IncompleteRecord>& incomplete) {
    return incomplete.size() == 1 && incomplete[0].day && incomplete[0].personCode == "JONES" &&
           incomplete[0].date == dateOf(kDamaged);
  };

  // Each copy is made while the other station saves (it has saved before the copy starts and
  // again by its end), three of each kind however slowly a loaded machine runs the two.
  const auto waitForSaves = [&](int from) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shared->saves.load() <= from + 5) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  };
  ASSERT_TRUE(waitForSaves(0)) << "the other station saved no day within a minute";
  int archives = 0, localCopies = 0;
  for (int run = 0; (archives < 3 || localCopies < 3) && run < 40; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const int before = shared->saves.load();
    ScratchFolder into;
    std::vector<IncompleteRecord> incomplete;
    fs::path copy;
    if (run % 2 == 0) {
      BackupJob j = job();
      j.backupFolder = j.tempRoot = into.path();
      const BackupOutcome out = writeBackupArchive(j);
      ASSERT_TRUE(out.archived) << out.problem;
      UNZIPFILE(out.archive.string(), into.path().string());
      incomplete = out.incomplete;
      copy = into.file("VTLData.DBF");
    } else {
      LocalCopyJob j;
      j.clients = &clients();
      j.schedule = &schedule();
      j.dataFolder = folder.path();
      j.userFolder = into.path();
      const LocalCopyOutcome out = makeLocalCopy(j);
      ASSERT_TRUE(out.copied) << out.problem;
      incomplete = out.incomplete;
      copy = into.file("VTLData.DBF");
    }
    EXPECT_TRUE(namesTheDamagedDayAlone(incomplete)) << incomplete.size() << " named";
    EXPECT_EQ(wrongIn(copy), "");
    if (shared->saves.load() > before) ++(run % 2 == 0 ? archives : localCopies);
  }
  EXPECT_GE(archives, 3) << "archives made while the other station saved";
  EXPECT_GE(localCopies, 3) << "local copies made while the other station saved";
  shared->stop.store(1);
  EXPECT_EQ(tables::endOfChild(other), 0);
  ended.other = -1;
}

// The retention goes by an archive's file date, never the date in its name, and only over the
// office's own archives: another office's beside them in a shared backup folder stays, and so does
// one that does not tell its office.
TEST(Retention, TheOfficesOwnArchivesOlderThanTheRetentionGoByTheirFileDate) {
  ScratchFolder dir, files;
  const std::string settings = files.write("Vantrel.INI", "CompanyName=Harbour Street Associates\r\n").string();
  const std::string table = files.write("Clients.DBF", "no settings file").string();
  const BackupOffice office{"Harbour Street Associates", "/srv/offices/Harbour"};
  const auto archive = [&](const std::string& name, const std::string& note, int y, int m, int d,
                           const std::string& holding) {
    const fs::path made = dir.file(name);
    EXPECT_TRUE(ZIPFILE({holding}, made.string(), note)) << name;
    dateFile(made, y, m, d);
    return made;
  };
  const auto noted = [](const char* company, const char* folder) { return backupOfficeNote({company, folder}); };
  const fs::path d14 = archive("Mon Dec 14, 2009 (100000).Zip", backupOfficeNote(office), 2009, 12, 14, settings);
  archive("Sun Dec 13, 2009 (100000).Zip", backupOfficeNote(office), 2009, 12, 13, settings);
  // Dated old, named new; made where a station mounts the folder at a path of its own.
  archive("Mon Dec 21, 2009 (090000).Zip", noted("Harbour Street Associates", "/mnt/h/Harbour"), 2009, 11, 1, settings);
  // Made before archives carried a note: its settings file tells the office.
  archive("Sun Dec 13, 2009 (110000).Zip", "", 2009, 12, 13, settings);
  const std::vector<fs::path> stay = {
      archive("Sat Dec 12, 2009 (100000) Riverside Dental - Riverside.Zip", noted("Riverside Dental", "/srv/offices/Riverside"),
              2009, 1, 1, settings),
      archive("Sat Dec 12, 2009 (100001) Harbour Street Associates - Demo.Zip",
              noted("Harbour Street Associates", "/home/ann/.local/share/Vantrel/Demo"), 2009, 1, 1, settings),
      archive("Sat Dec 12, 2009 (100002).Zip", "", 2009, 1, 1, table),  // tells no office
      dir.write("Fri Dec 11, 2009 (100000).Zip", "no archive at all"),
      dir.write("notes.zip", "not a backup"),
  };
  for (const fs::path& p : stay) dateFile(p, 2009, 1, 1);
  const fs::path keep = archive("Tue Dec 1, 2009 (000000).Zip", backupOfficeNote(office), 2009, 1, 1, settings);
  const Date today = Date::fromYmd(2009, 12, 21);
  EXPECT_TRUE(purgeOldArchives(dir.path(), 0, today, office, keep).empty());
  EXPECT_EQ(folderBytes(dir.path()).size(), 10u);
  auto gone = purgeOldArchives(dir.path(), 7, today, office, keep);
  std::sort(gone.begin(), gone.end());
  EXPECT_EQ(gone, (std::vector<std::string>{"Mon Dec 21, 2009 (090000).Zip", "Sun Dec 13, 2009 (100000).Zip",
                                            "Sun Dec 13, 2009 (110000).Zip"}));
  EXPECT_TRUE(fs::exists(d14));
  EXPECT_TRUE(fs::exists(keep));
  for (const fs::path& p : stay) EXPECT_TRUE(fs::exists(p)) << p;
  // One day: yesterday's stays, the day before's goes.
  dateFile(d14, 2009, 12, 20);
  archive("Sat Dec 19, 2009 (100000).Zip", backupOfficeNote(office), 2009, 12, 19, settings);
  EXPECT_EQ(purgeOldArchives(dir.path(), 1, today, office, keep), (std::vector<std::string>{"Sat Dec 19, 2009 (100000).Zip"}));
}

class LocalCopy : public OfficeTest {
 protected:
  LocalCopyOutcome run(const std::function<void()>& tick = {}) {
    LocalCopyJob j;
    j.clients = &clients();
    j.schedule = &schedule();
    j.dataFolder = folder.path();
    j.userFolder = user.path();
    j.tick = tick;
    return makeLocalCopy(j);
  }
  std::vector<std::string> walk(const std::string& table, const std::string& tag, const std::string& field) {
    auto t = tables::WorkArea::open(user.file(table));
    t->setOrder(tag);
    std::vector<std::string> values;
    for (t->goTop(); !t->eof(); t->skip()) {
      std::string v = t->get(field).text();
      v.erase(v.find_last_not_of(' ') + 1);
      values.push_back(v);
    }
    return values;
  }
  static void expectTagsIn(const fs::path& cdx, const std::vector<std::string>& names) {
    auto file = cdx::CdxFile::open(cdx, true);
    std::vector<std::string> found;
    for (int i = 1; i <= file->tagCount(); ++i) {
      std::string n = file->tag(i)->definition().name;
      for (char& ch : n) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      found.push_back(n);
    }
    EXPECT_EQ(found, names) << cdx;
  }
  ScratchFolder user;
};

TEST_F(LocalCopy, TheCopyHasEveryLiveRecordAndItsOwnIndexTags) {
  int ticks = 0;
  const LocalCopyOutcome out = run([&] { ++ticks; });
  ASSERT_TRUE(out.copied) << out.problem;
  EXPECT_TRUE(out.settingsCopied);
  EXPECT_EQ(ticks, 4 + 4);  // the records examined: live clients and live days (deleted ones are hidden)
  // Clients without a first name or a code are in the local copy, as in a backup.
  EXPECT_EQ(readTable(user.file("Clients.DBF"), "clientid"), "SMTH0001\nJONE0001\n\nBLNK0001\n");
  EXPECT_EQ(readTable(user.file("VTLData.DBF"), "acctid apptdate"), "SMITH|20091221\nSMITH|20091222\n");
  EXPECT_EQ(ScratchFolder::read(user.file("Vantrel.Ini")), ScratchFolder::read(folder.file("Vantrel.Ini")));
  expectTagsIn(user.file("Clients.CDX"), {"CLIENTCODE", "NAME", "PHONE_1", "PHONE_2", "PHONE_3"});
  expectTagsIn(user.file("VTLData.CDX"), {"BYACCT", "BYDATE"});
  // Seven tags, each seeking right; empty telephones are not in the telephone tags.
  auto c = tables::WorkArea::open(user.file("Clients.DBF"));
  c->setOrder("ClientCode");
  EXPECT_TRUE(c->seek(tables::Value("JONE0001")));
  EXPECT_EQ(c->get("FirstName").text().substr(0, 4), "Mary");
  c->setOrder("Name");
  EXPECT_TRUE(c->seek(tables::Value("SMITH, JOHN")));
  c->setOrder("Phone_1");
  EXPECT_TRUE(c->seek(tables::Value("5550000000")));
  EXPECT_EQ(walk("Clients.DBF", "Phone_1", "ClientID"), (std::vector<std::string>{"", "SMTH0001"}));
  EXPECT_TRUE(walk("Clients.DBF", "Phone_2", "ClientID").empty());
  EXPECT_TRUE(walk("Clients.DBF", "Phone_3", "ClientID").empty());
  EXPECT_EQ(walk("VTLData.DBF", "ByAcct", "ApptDate"), (std::vector<std::string>{"20091221", "20091222"}));
  auto v = tables::WorkArea::open(user.file("VTLData.DBF"));
  v->setOrder("ByDate");
  EXPECT_TRUE(v->seek(tables::Value("20091222SMITH")));
}

TEST_F(LocalCopy, AnotherRunReplacesTheCopyAndAFailedOneKeepsIt) {
  ASSERT_TRUE(run().copied);
  // The next run sees one client fewer: the old index file is replaced, not added to.
  tables::WorkArea& c = clients();
  c.setOrder("ClientCode");
  ASSERT_TRUE(c.seek(tables::Value("SMTH0001")));
  ASSERT_TRUE(c.rlock());
  c.deleteRecord();
  c.unlock();
  ASSERT_TRUE(run().copied);
  EXPECT_EQ(walk("Clients.DBF", "Phone_1", "ClientID"), (std::vector<std::string>{""}));
  EXPECT_EQ(walk("Clients.DBF", "ClientCode", "ClientID").size(), 3u);

  const auto before = folderBytes(user.path());
  // A run that fails part-way (the schedule's copy) leaves the previous copy as it was.
  int ticks = 0;
  const LocalCopyOutcome failed = run([&] {
    if (++ticks == 5) throw tables::TableError(tables::TableErrc::Io, "disk full");
  });
  EXPECT_FALSE(failed.copied);
  EXPECT_NE(failed.problem.find("disk full"), std::string::npos);
  EXPECT_EQ(folderBytes(user.path()), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(user.path()), fs::directory_iterator()), long(before.size()));

  // No settings file in the data folder: the tables are copied, the local settings file stays.
  fs::remove(folder.file("Vantrel.Ini"));
  user.write("Vantrel.Ini", "the local settings");
  const LocalCopyOutcome noSettings = run();
  EXPECT_TRUE(noSettings.copied);
  EXPECT_FALSE(noSettings.settingsCopied);
  EXPECT_EQ(ScratchFolder::read(user.file("Vantrel.Ini")), "the local settings");
}

}  // namespace
}  // namespace vt::test
