// The backup, the local copy and the restore as the user meets them, on the offscreen platform:
// questions, messages, sounds, the threads, the mail and the quit.
#include "maintenance/backup_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>

#include <fcntl.h>
#include <fstream>
#include <regex>

#include "app/prefs.h"
#include "app/quit.h"
#include "app/settings_reader.h"
#include "core/codepage.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/background_threads.h"
#include "damaged_memo.h"
#include "gui_driver.h"
#include "mail/mail_recorder.h"
#include "mail/mail_system.h"
#include "maintenance/backup.h"
#include "maintenance/load_switch.h"
#include "maintenance/zip_files.h"
#include "maintenance_fixture.h"
#include "other_account.h"
#include "platform/os/sound_output.h"
#include "text/dates.h"
#include "ui/common/common_services.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;

// The text of a label shown in any window (the run's message line, a notice).
std::string shownLabel(const char* objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* l = w->findChild<QLabel*>(objectName); l && w->isVisible()) return fromQt(l->text());
  return {};
}

class Maintenance : public OfficeTest {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    OfficeTest::SetUp();
    runState().cUserDirectory = user.path().string();
    runState().cUserConfigFile = user.file("prefs.CFG").string();
    s.cBackUpPath = backups.path().string() + "/";
    apply();
    installCommonServices(sound_);
    prefs().Play_Sounds = true;
    commonServices().alertBox = [this](const AlertRequest& r) {
      alerts.push_back(r.text);
      alertWaves.push_back(r.wave);
      alertTimeouts.push_back(r.timeoutHundredths);
    };
    commonServices().isConfirmed = [this](const ConfirmRequest& r) {
      questions.push_back(r);
      return answer;
    };
    maintenancePause() = [this](int) {
      const std::string m = shownLabel("oMessage");
      if (!m.empty() && (messages.empty() || messages.back() != m)) messages.push_back(m);
    };
    backupToday() = [] { return Date::fromYmd(2009, 12, 21); };
    previousMail = installMailSystem(std::unique_ptr<MailSystem>(mail = new RecordingMailSystem));
    quitHooks() = {};
    quitHooks().isCtrlKey = [] { return false; };
    quitHooks().endProcess = [this](int status) { ended = status; };
    stopsBefore = autoExchangeStops();
    startsBefore = autoExchangeStarts();
  }
  void TearDown() override {
    installMailSystem(std::move(previousMail));
    maintenancePause() = [](int) {};
    backupToday() = [] { return Date::today(); };
    restoreArchiveChooser() = nullptr;
    quitHooks() = {};
    uninstallCommonServices();
    fs::current_path(fs::temp_directory_path());  // the restore made the scratch data folder current
    OfficeTest::TearDown();
    ::unsetenv("XDG_DATA_HOME");
  }

  std::vector<std::string> archives() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(backups.path())) names.push_back(e.path().filename().string());
    return names;
  }
  // The folders that keep what a restore replaced, one a restore.
  std::vector<fs::path> replacedFileFolders() const {
    std::vector<fs::path> found;
    if (fs::is_directory(folder.file("Pre-Restore")))
      for (const auto& e : fs::directory_iterator(folder.file("Pre-Restore"))) found.push_back(e.path());
    return found;
  }
  // An archive of this office (its note) in the backup folder, last written on the day given.
  fs::path ownArchive(const std::string& name, int y, int m, int d) const {
    const fs::path archive = backups.file(name);
    EXPECT_TRUE(ZIPFILE({folder.file("Vantrel.Ini").string()}, archive.string(),
                        backupOfficeNote(officeOfFolder(folder.path()))));
    dateFile(archive, y, m, d);
    return archive;
  }
  int threadStops() const { return autoExchangeStops() - stopsBefore; }
  int threadStarts() const { return autoExchangeStarts() - startsBefore; }
  std::vector<std::string> played() const { return sound_->played(); }

  ScratchFolder home, user, backups;
  std::shared_ptr<RecordingSoundOutput> sound_ = std::make_shared<RecordingSoundOutput>();
  RecordingMailSystem* mail = nullptr;
  std::unique_ptr<MailSystem> previousMail;
  std::vector<ConfirmRequest> questions;
  std::vector<int> alertTimeouts;
  std::vector<std::string> messages;
  bool answer = true;
  int ended = -1;
  int stopsBefore = 0, startsBefore = 0;
};

TEST_F(Maintenance, TheQuitsOfferHonoursSuppressBackupTheMenuDoesNot) {
  installBackupHooks();
  s.SuppressBackup = true;
  apply();
  quitHooks().systemBackup();
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(archives().empty());

  answer = false;  // "Not Now"
  SYSTEMBACKUP(false);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Do You Want to|Backup System Data Files?");
  EXPECT_EQ(questions[0].captions, (std::vector<std::string>{"Yes", "Not Now"}));
  EXPECT_EQ(questions[0].bitmap, 3002);
  EXPECT_EQ(questions[0].wave, "Whistle.Wav");
  EXPECT_TRUE(archives().empty());
  EXPECT_EQ(threadStops(), 0);

  answer = true;
  SYSTEMBACKUP(false);
  EXPECT_EQ(archives().size(), 1u);
  s.SuppressBackup = false;
  apply();
  quitHooks().systemBackup();  // at quit, not suppressed: asked and written
  EXPECT_EQ(questions.size(), 3u);
  EXPECT_GE(archives().size(), 1u);
  EXPECT_EQ(threadStops(), 2);
  EXPECT_EQ(threadStarts(), 2);
}

// A backup folder that is not there is refused in words that stay until the user answers them and
// name the folder (in the code page the box shows), from the menu and at the quit, which then goes
// on to its own question.
TEST_F(Maintenance, AMissingBackupFolderIsRefusedUntilAnsweredAndNamed) {
  installBackupHooks();
  s.cBackUpPath = backups.file("B\xC3\xBCro gone").string() + "/";
  apply();
  // The folder whole, broken into lines of the box (a path has no blank to wrap at).
  const auto refused = [&](std::string text) {
    const std::string head = "The Backup Was Not Made:|", tail = "|Could Not Be Found.";
    if (!text.starts_with(head) || !text.ends_with(tail)) return false;
    text = text.substr(head.size(), text.size() - head.size() - tail.size()) + "|";
    std::string whole;
    for (size_t at = 0, bar; (bar = text.find('|', at)) != std::string::npos; at = bar + 1) {
      const std::string line = text.substr(at, bar - at);
      // Each line but the last ends after a "/", or is a full line of a longer name.
      if (line.empty() || line.size() > 35 || (bar + 1 < text.size() && line.back() != '/' && line.size() != 35))
        return false;
      whole += line;
    }
    return whole == backups.path().string() + "/B\x81ro gone";
  };
  SYSTEMBACKUP(false);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_TRUE(refused(alerts[0])) << alerts[0];
  EXPECT_EQ(alertTimeouts[0], 0);  // no time-out: it waits for the user
  EXPECT_EQ(alertWaves[0], "Whistle.Wav");
  EXPECT_EQ(threadStops(), 0);
  EXPECT_TRUE(archives().empty());

  questions.clear();
  EXPECT_TRUE(SYSTEMQUIT(true));
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1], alerts[0]);
  EXPECT_EQ(alertTimeouts[1], 0);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].text, "Do You Want to|Backup System Data Files?");
  EXPECT_EQ(questions[1].text, "Are You Sure You Want To Quit?");
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(archives().empty());
}

// A backup folder written with blanks or a tab after "=", as the office's other statements are
// written, is the folder: the archive is made there from the menu and at the quit's offer.
TEST_F(Maintenance, ABackupFolderWrittenWithBlanksTakesTheArchiveAtTheMenuAndAtQuit) {
  installBackupHooks();
  const std::string there = backups.path().string();
  for (const std::string& line : {"BackUpPath = " + there, "BackUpPath= " + there, "BackUpPath=\t" + there + "\t"}) {
    SCOPED_TRACE(line);
    folder.write("Vantrel.Ini", "[Office]\r\nCompanyName = Harbour Street Associates\r\n" + line + "\r\n");
    ConfigureContext ctx;
    ctx.cUserName = "Ann";
    ctx.cDataPathName = folder.path();
    ctx.cUserDirectory = user.path();
    s.cBackUpPath.clear();
    applySettingsText(s, ctx, ScratchFolder::read(folder.file("Vantrel.Ini")));
    apply();
    EXPECT_EQ(s.cBackUpPath, there + "/");
    SYSTEMBACKUP(false);
    EXPECT_EQ(archives().size(), 1u);
    for (const std::string& name : archives()) fs::remove(backups.file(name));
    quitHooks().systemBackup();
    EXPECT_EQ(archives().size(), 1u);
    for (const std::string& name : archives()) fs::remove(backups.file(name));
    EXPECT_TRUE(alerts.empty());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Backup Successful!");
  }
}

TEST_F(Maintenance, ABackupMailsAMaskedTwinOverSmtpOrTheHandOff) {
  s.cBackUpEMail = "backups@example.com";
  s.nBackupRetention = 7;
  apply();
  const fs::path old = ownArchive("Sun Dec 13, 2009 (100000).Zip", 2009, 12, 13);
  const fs::path notes = backups.write("notes.zip", "kept");
  dateFile(notes, 2009, 12, 1);
  mail->smtp = true;
  SYSTEMBACKUP(false);
  ASSERT_EQ(mail->textMails.size(), 1u);
  const SmtpTextMail& m = mail->textMails[0];
  EXPECT_EQ(m.recipient, "backups@example.com");
  EXPECT_EQ(m.subject, "Vantrel Backup for December 21, 2009");
  EXPECT_EQ(m.text, "Backup File Attached");
  EXPECT_FALSE(m.copy.has_value());
  EXPECT_FALSE(m.blindCopy.has_value());
  ASSERT_EQ(fs::path(m.attachment).parent_path(), user.path());
  EXPECT_TRUE(isBackupArchiveName(fs::path(m.attachment).filename().string()));
  ScratchFolder twin, whole;
  UNZIPFILE(m.attachment, twin.path().string());
  EXPECT_NE(ScratchFolder::read(twin.file("Vantrel.INI")).find("SMTP Password=********"), std::string::npos);
  // The archive itself: the settings file whole; the expired archive gone, "notes.zip" kept.
  const std::vector<std::string> names = archives();
  EXPECT_EQ(names.size(), 2u);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(notes));
  UNZIPFILE((backups.path() / fs::path(m.attachment).filename()).string(), whole.path().string());
  EXPECT_NE(ScratchFolder::read(whole.file("Vantrel.INI")).find("SMTP Password=s3cret"), std::string::npos);
  EXPECT_EQ(messages, (std::vector<std::string>{"Creating Backup for Mon Dec 21, 2009", "Purging Expired Archives",
                                                "Sending Backup File to\r\nbackups@example.com", "Backup Successful!"}));

  mail->smtp = false;
  SYSTEMBACKUP(false);
  ASSERT_EQ(mail->posts.size(), 1u);
  EXPECT_EQ(mail->posts[0].subject, "Vantrel Backup for Monday,  December 21, 2009");
  EXPECT_EQ(mail->posts[0].text, "Backup File Attached");
  EXPECT_EQ(fs::path(mail->posts[0].attachment).parent_path(), user.path());
  // One twin is kept: the last one.
  int twins = 0;
  for (const auto& e : fs::directory_iterator(user.path())) twins += isBackupArchiveName(e.path().filename().string());
  EXPECT_EQ(twins, 1);
}

// A mail that did not go, over SMTP or through the mail program: the archive is there, and the
// backup says it was made and not mailed, ending in no success, in words that wait for the user.
TEST_F(Maintenance, ABackupWhoseMailFailedSaysTheArchiveWasMadeAndNotMailed) {
  s.cBackUpEMail = "backups@example.com";
  apply();
  mail->smtp = true;
  mail->sendResult = false;
  mail->failureWords = "the server did not answer in time";
  SYSTEMBACKUP(false);
  ASSERT_EQ(mail->textMails.size(), 1u);
  ASSERT_EQ(archives().size(), 1u);
  const std::string archive = archives()[0];
  EXPECT_EQ(messages.back(), "Archive Made but Not Mailed!");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "The Archive Was Made:|" + archive +
                           "|But It Was Not Mailed to|backups@example.com|(the server did not answer in time).");
  EXPECT_EQ(alertTimeouts[0], 0);

  mail->smtp = false;
  mail->postResult = 2;  // the mail program did not take it
  fs::remove(backups.file(archive));
  SYSTEMBACKUP(false);
  ASSERT_EQ(mail->posts.size(), 1u);
  ASSERT_EQ(archives().size(), 1u);
  EXPECT_EQ(messages.back(), "Archive Made but Not Mailed!");
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1], "The Archive Was Made:|" + archives()[0] + "|But It Was Not Mailed to|backups@example.com.");

  // Sent: success, and nothing more to say.
  mail->postResult = 0;
  SYSTEMBACKUP(false);
  EXPECT_EQ(messages.back(), "Backup Successful!");
  EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(Maintenance, AFailedArchiveSkipsLocalCopyPurgeAndMailAndRestartsTheThreads) {
  s.cBackUpEMail = "backups@example.com";
  s.nBackupRetention = 1;
  s.MakeALocalCopy = true;
  apply();
  runState().nVolumeSerialData = 1;
  runState().nVolumeSerialLocal = 2;
  const fs::path old = ownArchive("Sun Dec 13, 2009 (100000).Zip", 2009, 12, 13);
  fs::remove(folder.file("Vantrel.Ini"));
  SYSTEMBACKUP(false);
  EXPECT_EQ(messages.back(), "Could Not Create Backup!");
  EXPECT_EQ(archives(), (std::vector<std::string>{"Sun Dec 13, 2009 (100000).Zip"}));
  EXPECT_TRUE(mail->calls.empty());
  EXPECT_FALSE(fs::exists(user.file("Clients.DBF")));
  EXPECT_EQ(threadStops(), 1);
  EXPECT_EQ(threadStarts(), 1);
  const std::vector<std::string> heard = played();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "Whistle.Wav"), 1);
}

// A link planted at the settings file: besides the failure, the user is told which file is at fault.
TEST_F(Maintenance, ABackupRefusedAtALinkedSettingsFileNamesTheFile) {
  ScratchFolder outside;
  const fs::path settingsFile = folder.file("Vantrel.Ini");
  fs::remove(settingsFile);
  fs::create_symlink(outside.write("theirs.ini", "x\r\n"), settingsFile);
  SYSTEMBACKUP(false);
  EXPECT_EQ(messages.back(), "Could Not Create Backup!");
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back(), "\"" + settingsFile.string() + "\"|Is a Link or Not a Regular File.|Nothing Was Written or Read There.");
  EXPECT_TRUE(archives().empty());
}

// An office whose company name has accented letters of the code page backs up from the menu, at
// the quit's offer and with the mail's twin: every archive whole, its name and its note in UTF-8.
TEST_F(Maintenance, AnAccentedOfficeBacksUpFromTheMenuAtQuitAndByMail) {
  folder.write("Vantrel.Ini", "[Office]\r\nCompanyName=Caf\x82 M\x81ller & Pe\xA4" "a\r\nSMTP Password=s3cret\r\n");
  s.cBackUpEMail = "backups@example.com";
  apply();
  mail->smtp = true;
  const std::string company = "Caf\xC3\xA9 M\xC3\xBCller & Pe\xC3\xB1" "a";
  const auto madeWhole = [&](const fs::path& archive) {
    SCOPED_TRACE(archive.string());
    EXPECT_NE(archive.filename().string().find(company), std::string::npos);
    int status = -1;
    runCommand("unzip -tq " + shellWord(archive), &status);
    EXPECT_EQ(status, 0);
    const std::string note = runCommand("unzip -zq " + shellWord(archive), &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(isValidUtf8(note));
    EXPECT_NE(note.find("CompanyName=" + company), std::string::npos) << note;
  };
  SYSTEMBACKUP(false);
  EXPECT_EQ(messages.back(), "Backup Successful!");
  ASSERT_EQ(archives().size(), 1u);
  ASSERT_EQ(mail->textMails.size(), 1u);
  madeWhole(backups.file(archives()[0]));
  madeWhole(mail->textMails[0].attachment);
  // At the quit's offer (the menu's archive moved aside: both may be made in one second).
  fs::remove(backups.file(archives()[0]));
  SYSTEMBACKUP(true);
  EXPECT_EQ(messages.back(), "Backup Successful!");
  ASSERT_EQ(archives().size(), 1u);
  ASSERT_EQ(mail->textMails.size(), 2u);
  madeWhole(backups.file(archives()[0]));
  madeWhole(mail->textMails[1].attachment);
  EXPECT_TRUE(alerts.empty());
}

// A backup folder the archive cannot be written in (a share mounted read-only): besides the
// failure, the user is told where and why.
TEST_F(Maintenance, ABackupThatCannotBeWrittenSaysWhereAndWhy) {
  ScratchFolder mount;
  int status = -1;
  runCommand("bindfs -r " + shellWord(backups.path()) + " " + shellWord(mount.path()) + " 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "bindfs cannot mount a folder here";
  struct Unmount {
    fs::path at;
    ~Unmount() {
      int done = -1;
      runCommand("fusermount -u " + shellWord(at) + " 2>&1", &done);
      if (done != 0) runCommand("umount -l " + shellWord(at) + " 2>&1");
    }
  } unmount{mount.path()};
  s.cBackUpPath = mount.path().string() + "/";
  apply();
  SYSTEMBACKUP(false);
  EXPECT_EQ(messages.back(), "Could Not Create Backup!");
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back(), "The Archive Could Not Be Written in|\"" + s.cBackUpPath + "\"|(Read-only file system).");
  EXPECT_TRUE(archives().empty());
}

TEST_F(Maintenance, TheLocalCopyFollowsABackupSilentlyAndDingsFromTheMenu) {
  s.MakeALocalCopy = true;
  apply();
  runState().nVolumeSerialData = runState().nVolumeSerialLocal = 7;  // the data on this machine's disk
  SYSTEMBACKUP(false);
  EXPECT_FALSE(fs::exists(user.file("Clients.DBF")));
  runState().nVolumeSerialLocal = 8;
  sound_->clear();
  SYSTEMBACKUP(false);
  EXPECT_TRUE(fs::exists(user.file("Clients.DBF")));
  EXPECT_TRUE(fs::exists(user.file("VTLData.CDX")));
  const std::vector<std::string> heard = played();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "Ding.Wav"), 2);  // the backup's own two; the local copy's run is silent

  fs::remove(user.file("Clients.DBF"));
  sound_->clear();
  MAKEALOCALCOPY(1);
  EXPECT_TRUE(fs::exists(user.file("Clients.DBF")));
  EXPECT_EQ(played(), (std::vector<std::string>{"Ding.Wav"}));
  EXPECT_EQ(threadStops(), 2);  // the two backups' only
}

// One day's text is damaged in the memo file for good (its length runs past the file's end), and
// one client's notes point past that end. The backup is made all the same, from the menu, at the
// quit's offer and with its mail, and so is the local copy: each holds every other day and every
// client, that one without the notes, and the notice and the system log (and the mail) name the
// day and the client, with Repair Databases as the cure. The archive restores to an office that
// opens.
TEST_F(Maintenance, ACopyBesideRecordsThatCannotBeReadHoldsEveryOtherAndNamesThem) {
  installBackupHooks();
  s.aPersonList = {{"Dr. Smith", "SMITH", "", 1}};
  apply();
  const auto giveNotes = [&](const char* code, const char* notes) {
    tables::WorkArea& c = clients();
    c.setOrder("ClientCode");
    ASSERT_TRUE(c.seek(tables::Value(code)));
    ASSERT_TRUE(c.rlock());
    c.put("Comments", tables::Value(std::string(notes)));
    c.unlock();
  };
  giveNotes("SMTH0001", "notes of John");
  giveNotes("JONE0001", "notes of Mary");
  dataTables().closeAll();
  {
    // The record of `value` in `field`, and its memo block in `memoField`: where it stands in the
    // table file, and where the memo stands in the memo file.
    const auto damage = [](const fs::path& table, const char* field, const char* value, const char* memoField,
                           bool pointer) {
      auto area = tables::WorkArea::open(table, "Damaged", tables::OpenOptions{false, false});
      tables::DbfFile& t = area->table();
      const int memo = area->fieldIndex(memoField);
      for (area->goTop(); !area->eof(); area->skip()) {
        if (Trim(area->get(field).text()) != value) continue;
        std::string record;
        t.readRecord(area->recNo(), record);
        if (pointer) {
          const unsigned char past[4] = {0x00, 0xFF, 0xFF, 0x00};  // block 16776960
          t.file().writeAt(t.headerSize() + uint64_t(area->recNo() - 1) * t.recordSize() + t.fields()[size_t(memo)].offset,
                           past, sizeof past);
        } else {
          const unsigned char huge[4] = {0x7F, 0xFF, 0xFF, 0xF0};
          t.memo()->file().writeAt(uint64_t(t.memoBlock(record, memo)) * t.memo()->blockSize() + 4, huge, sizeof huge);
        }
        return;
      }
      ADD_FAILURE() << value;
    };
    damage(folder.file("VTLData.DBF"), "ApptDate", "20091221", "Schedule", false);
    damage(folder.file("Clients.DBF"), "ClientID", "SMTH0001", "Comments", true);
  }
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  runState().nVolumeSerialData = runState().nVolumeSerialLocal = 7;

  const std::string named = "|But What Follows Cannot Be Read|and Is Not in It:|The Comments of Smith, John (SMTH0001)|"
                            "The Schedule of Dr. Smith on 12/21/09|Every Other Record Is in It.||"
                            "Repair Databases (File, Database Maintenance)|Leaves Out What Cannot Be Read.";
  ScratchFolder made;
  const struct {
    const char* how;
    std::function<void()> run;
    bool archive;
  } cases[] = {
      {"from the menu", [] { SYSTEMBACKUP(false); }, true},
      {"at the quit's offer", [] { quitHooks().systemBackup(); }, true},
      {"mailed",
       [&] {
         s.cBackUpEMail = "backups@example.com";
         apply();
         mail->smtp = true;
         SYSTEMBACKUP(false);
         s.cBackUpEMail.clear();
         apply();
       },
       true},
      {"the local copy", [] { MAKEALOCALCOPY(1); }, false},
  };
  fs::path firstArchive;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    alerts.clear();
    const std::string logBefore = exists("Vantrel.Log") ? ScratchFolder::read(folder.file("Vantrel.Log")) : "";
    c.run();
    fs::path copy = user.path();
    std::string copyName = "The local copy";
    std::string notice = "The Local Copy Was Made," + named;
    if (c.archive) {
      ASSERT_EQ(archives().size(), 1u);
      const std::string name = archives()[0];
      const fs::path archive = made.file(std::to_string(&c - cases) + ".Zip");
      fs::rename(backups.file(name), archive);
      if (firstArchive.empty()) firstArchive = archive;
      int status = -1;
      runCommand("unzip -tq " + shellWord(archive), &status);
      EXPECT_EQ(status, 0);
      copy = made.file(std::to_string(&c - cases));
      fs::create_directory(copy);
      UNZIPFILE(archive.string(), copy.string());
      copyName = "The backup archive \"" + name + "\"";
      notice = "The Archive Was Made:|" + name + named;
      EXPECT_EQ(messages.back(), "Backup Made but Not Whole!");
    }
    EXPECT_EQ(readTable(copy / "VTLData.DBF", "acctid apptdate schedule"), "SMITH|20091222|day two\n");
    EXPECT_EQ(readTable(copy / "Clients.DBF", "clientid lastname comments"),
              "SMTH0001|Smith|\nJONE0001|Jones|notes of Mary\n|Person|\nBLNK0001|Company Only|\n");
    EXPECT_EQ(alerts, std::vector<std::string>{notice});
    const std::string logged = ScratchFolder::read(folder.file("Vantrel.Log")).substr(logBefore.size());
    for (const std::string& line :
         {copyName + " holds Smith, John (SMTH0001) without the Comments, which cannot be read (",
          copyName + " lacks the schedule of Dr. Smith on 12/21/09, which cannot be read ("})
      EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    EXPECT_NE(logged.find("): Repair Databases (File, Database Maintenance) leaves that day out"), std::string::npos) << logged;
  }
  ASSERT_EQ(mail->textMails.size(), 1u);
  EXPECT_EQ(mail->textMails[0].text,
            "Backup File Attached\r\n\r\n"
            "What follows cannot be read and is not in the archive; every other record is in it:\r\n"
            "The Comments of Smith, John (SMTH0001)\r\nThe Schedule of Dr. Smith on 12/21/09\r\n"
            "Repair Databases (File, Database Maintenance) leaves out what cannot be read.\r\n");

  // Restored, the office opens with every other record, found through the indexes built anew.
  dataTables().closeAll();
  EXPECT_TRUE(RESTOREBACKUPFILE(firstArchive.string()));
  resetDataFilesState();
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  schedule().setOrder("ByAcct");
  EXPECT_TRUE(schedule().seek(tables::Value("SMITH   20091222")));
  EXPECT_FALSE(schedule().seek(tables::Value("SMITH   20091221")));
  clients().setOrder("ClientCode");
  ASSERT_TRUE(clients().seek(tables::Value("JONE0001")));
  EXPECT_EQ(clients().get("Comments").text(), "notes of Mary");
  ASSERT_TRUE(clients().seek(tables::Value("SMTH0001")));
  EXPECT_EQ(clients().get("Comments").text(), "");
}

// The system log is UTF-8 throughout: the archive's name (an accented company and a folder named
// with a letter beyond the code page) and the memo file's path in the engine's words stand in one
// line as the file system holds them, beside the program's own text.
TEST_F(Maintenance, TheSystemLogNamesTheArchiveAndTheMemoFileAsTheFileSystemDoes) {
  ScratchFolder above;
  TablesClosedAtEnd closed;
  s.aPersonList = {{"Dr. M\x81ller", "SMITH", "", 1}};
  apply();
  dataTables().closeAll();
  const fs::path data = above.path() / "B\xC3\xBCro \xC5\x81\xC3\xB3" "d\xC5\xBA";
  fs::copy(folder.path(), data, fs::copy_options::recursive);
  std::ofstream(data / "Vantrel.Ini", std::ios::binary) << "[Office]\r\nCompanyName=Caf\x82\r\n";
  dataFolderAt(data);
  {
    auto area = tables::WorkArea::open(data / "VTLData.DBF", "Damaged", tables::OpenOptions{false, false});
    for (area->goTop(); !area->eof(); area->skip())
      if (area->get("ApptDate").text() == "20091221" && Trim(area->get("AcctID").text()) == "SMITH")
        damageMemoOf(*area, area->recNo(), "Schedule");
  }
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  SYSTEMBACKUP(false);
  ASSERT_EQ(archives().size(), 1u);
  const std::string archive = archives()[0];
  EXPECT_NE(archive.find("Caf\xC3\xA9 - B\xC3\xBCro \xC5\x81\xC3\xB3" "d\xC5\xBA"), std::string::npos) << archive;

  const std::string log = ScratchFolder::read(data / "Vantrel.Log");
  EXPECT_TRUE(isValidUtf8(log)) << log;
  const std::string event = "The backup archive \"" + archive + "\" lacks the schedule of Dr. M\xC3\xBCller on 12/21/09, "
                            "which cannot be read (corrupt memo: " + (data / "VTLData.FPT").string() +
                            ": memo at block 8 runs past the end): Repair Databases (File, Database Maintenance) leaves "
                            "that day out\r\n";
  const size_t at = log.find(event);
  ASSERT_NE(at, std::string::npos) << log;
  const size_t lineStart = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
  EXPECT_TRUE(std::regex_match(log.substr(lineStart, at - lineStart),
                               std::regex(R"(\d\d/\d\d/\d\d @ \d\d:\d\d:\d\d by [^\r\n]*: )")))
      << log.substr(lineStart, at - lineStart);
  dataTables().closeAll();
  dataFolderAt(folder.path());
}

TEST_F(Maintenance, TheMenusRestoreAsksThenEndsTheProgram) {
  s.SuppressBackup = false;
  apply();
  // An archive of the data as it is now, then a change.
  SYSTEMBACKUP(false);
  ASSERT_EQ(archives().size(), 1u);
  const fs::path archive = backups.file(archives()[0]);
  const std::string before = ScratchFolder::read(folder.file("VTLData.DBF"));
  appendDay(schedule(), "SMITH", "20091230", "after the backup");
  const auto changed = folderBytes(folder.path());
  const int stops = threadStops();

  std::string offeredFolder;
  restoreArchiveChooser() = [&](QWidget*, const std::string& f) {
    offeredFolder = f;
    return std::string();
  };
  questions.clear();
  EXPECT_FALSE(RESTOREBACKUPFILE());
  EXPECT_EQ(offeredFolder, s.cBackUpPath);
  EXPECT_TRUE(questions.empty());
  restoreArchiveChooser() = [&](QWidget*, const std::string&) { return archive.string(); };
  answer = false;
  EXPECT_FALSE(RESTOREBACKUPFILE());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Restoring an Archived Backup will|Overwrite Your Databases!|Continue with Restore?");
  EXPECT_EQ(folderBytes(folder.path()), changed);
  EXPECT_EQ(threadStops(), stops);  // nothing stopped: the threads still run
  EXPECT_TRUE(dataTables().find(kClientAlias)->fileLocked() == false);

  // Another station has the client table open: refused, the tables open again, threads running.
  {
    auto station = tables::WorkArea::open(folder.file("Clients.DBF"));
    answer = true;
    EXPECT_FALSE(RESTOREBACKUPFILE());
  }
  EXPECT_EQ(alerts.back(), "Databases Cannot Be Restored|While Other Users Are Logged On!");
  EXPECT_EQ(alertWaves.back(), "Whistle.Wav");
  EXPECT_EQ(folderBytes(folder.path()), changed);
  EXPECT_NE(dataTables().find(kScheduleAlias), nullptr);
  EXPECT_EQ(threadStarts() - threadStops(), 0);

  EXPECT_TRUE(RESTOREBACKUPFILE());
  const std::vector<fs::path> kept = replacedFileFolders();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(alerts.back(), "Databases Have Been Restored!|You Must Restart to Effect the Changes.|Vantrel Will Now Terminate.|"
                           "The Files It Replaced Are Kept in|" + kept[0].string());
  EXPECT_TRUE(fs::exists(kept[0] / "VTLData.DBF"));
  EXPECT_EQ(alertTimeouts.back(), 1500);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(ScratchFolder::read(folder.file("VTLData.DBF")).size() < changed.at("VTLData.DBF").size(), true);
  EXPECT_EQ(threadStops() - threadStarts(), 1);  // stopped, and left so: the program ends
  EXPECT_EQ(dataTables().size(), 0u);
  (void)before;
}

// The office's own archive in a backup folder whose name has an accent ("Büro/Sicherung"), chosen
// in the restore's dialog: the dialog starts in that folder, and the archive's name, accents and
// a letter the code page lacks included, reaches the restore as the file system names it.
TEST_F(Maintenance, TheMenusRestoreTakesTheArchiveChosenAsTheFileSystemNamesIt) {
  folder.write("Vantrel.Ini", "CompanyName=Caf\x82 M\x81ller & Pe\xA4" "a\r\n");
  const fs::path office = backups.file("B\xC3\xBCro") / "Sicherung";
  fs::create_directories(office);
  s.cBackUpPath = office.string() + "/";
  s.SuppressBackup = false;
  apply();
  SYSTEMBACKUP(false);
  std::vector<fs::path> made;
  for (const auto& e : fs::directory_iterator(office)) made.push_back(e.path());
  ASSERT_EQ(made.size(), 1u);
  // The archive as the office keeps it, renamed with a dash the code page lacks.
  const fs::path archive = office / ("\xE2\x80\x93 " + made[0].filename().string());
  fs::rename(made[0], archive);
  appendDay(schedule(), "SMITH", "20091230", "after the backup");

  QString startedIn;
  whenModal([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    startedIn = d->directory().absolutePath();
    d->selectFile(QString::fromUtf8(archive.filename().string()));
    QMetaObject::invokeMethod(d, "accept");
  });
  restoreArchiveChooser() = [](QWidget*, const std::string& start) {
    return chooseZipArchive(" Restore Databases from an Archived Backup", "Local Archive Files", start);
  };
  questions.clear();
  EXPECT_TRUE(RESTOREBACKUPFILE());
  EXPECT_EQ(startedIn, QString::fromUtf8(office.string()));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Restoring an Archived Backup will|Overwrite Your Databases!|Continue with Restore?");
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back().rfind("Databases Have Been Restored!", 0), 0u) << alerts.back();
  EXPECT_EQ(ended, 0);
}

TEST_F(Maintenance, AStartUpRestoreAsksNothingAndTellsOnlyAMissingArchive) {
  SYSTEMBACKUP(false);
  const fs::path archive = backups.file(archives()[0]);
  dataTables().closeAll();
  fs::copy_file(archive, folder.file("Saved.zip"));
  const std::size_t questionsBefore = questions.size();
  const std::size_t alertsBefore = alerts.size();
  // An archive that is not there: nothing is changed, and the user is told so.
  runState().cCommandLineAsTyped = "/restore:Other /NOAPPCHECK";
  runState().cCommandLine = "/RESTORE:OTHER /NOAPPCHECK";
  RESTOREONLOAD();
  EXPECT_TRUE(exists("Clients.CDX"));
  ASSERT_EQ(alerts.size(), alertsBefore + 1);
  EXPECT_EQ(alerts.back(), "Could Not Find the Archive|" + folder.file("Other.ZIP").string() +
                               "|Your Data Files Have Not Been Changed.");
  EXPECT_EQ(alertWaves.back(), "Whistle.Wav");
  // The name as typed with ".ZIP" added finds "Saved.zip".
  runState().cCommandLineAsTyped = "/restore:Saved /NOAPPCHECK";
  runState().cCommandLine = "/RESTORE:SAVED /NOAPPCHECK";
  RESTOREONLOAD();
  EXPECT_FALSE(exists("Clients.CDX"));
  EXPECT_TRUE(fs::exists(folder.file("Pre-Restore")));
  EXPECT_EQ(questions.size(), questionsBefore);
  EXPECT_EQ(alerts.size(), alertsBefore + 1);
  EXPECT_EQ(ended, -1);
  EXPECT_TRUE(RESTOREBACKUPFILE(archive.string()));
  EXPECT_EQ(alerts.size(), alertsBefore + 1);
}

// An archive that does not tell its office (neither note nor settings file: another program's zip
// of the tables, say) may be any office's: the start's "/RESTORE:" asks before it replaces anything.
TEST_F(Maintenance, AStartUpRestoreOfAnArchiveThatNamesNoOfficeAsks) {
  dataTables().closeAll();
  std::vector<std::string> tables;
  for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT"}) tables.push_back(folder.file(n).string());
  ASSERT_TRUE(ZIPFILE(tables, folder.file("Tables.zip").string()));
  const auto before = folderBytes(folder.path());
  runState().cCommandLineAsTyped = "/restore:Tables /NOAPPCHECK";
  runState().cCommandLine = "/RESTORE:TABLES /NOAPPCHECK";
  answer = false;
  RESTOREONLOAD();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, untoldOfficeRestoreText());
  EXPECT_EQ(questions[0].wave, "Whistle.Wav");
  EXPECT_EQ(folderBytes(folder.path()), before);
  EXPECT_TRUE(replacedFileFolders().empty());
  answer = true;
  RESTOREONLOAD();
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(replacedFileFolders().size(), 1u);
  EXPECT_EQ(ended, -1);
}

// An account that runs two offices keeps both offices' archives side by side in its backup folder.
// The other office's archive is named and asked about, from the menu and at the start's
// "/RESTORE:" alike, and nothing is replaced without the answer; the office's own archive gets the
// ordinary question.
TEST_F(Maintenance, AnotherOfficesArchiveIsNamedAndAskedAboutFirst) {
  s.SuppressBackup = false;
  apply();
  SYSTEMBACKUP(false);
  ASSERT_EQ(archives().size(), 1u);
  const fs::path ours = backups.file(archives()[0]);
  // The demo office of the same account: its own name and folder, its archive beside ours.
  ScratchFolder demo;
  demo.write("Vantrel.Ini", "CompanyName=Harbour Street Associates\r\n");
  BackupJob other = backupJob(backups.path());
  other.dataFolder = demo.path();
  other.timeOfDay = [](int& h, int& m, int& sec) { h = 9, m = 7, sec = 3; };
  const BackupOutcome theirs = writeBackupArchive(other);
  ASSERT_TRUE(theirs.archived) << theirs.problem;
  // The demo's company name and folder; the folder's end where the whole path is longer than the
  // box shows on a line.
  const auto namesTheDemo = [&](const std::string& text) {
    const std::string head = "This Archive Is the Backup of|Harbour Street Associates|";
    const std::string tail = ",|Not of This Office!|Continue with Restore?";
    if (text.rfind(head, 0) != 0 || text.size() < head.size() + tail.size() ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
      return false;
    const std::string shown = text.substr(head.size(), text.size() - head.size() - tail.size());
    const std::string whole = fs::absolute(demo.path()).string();
    return shown.size() <= 28 && (shown == whole || (shown.rfind("...", 0) == 0 && whole.ends_with(shown.substr(3))));
  };
  const auto before = folderBytes(folder.path());

  // From the menu: named and asked; declined, nothing changes.
  restoreArchiveChooser() = [&](QWidget*, const std::string&) { return theirs.archive.string(); };
  questions.clear();
  answer = false;
  EXPECT_FALSE(RESTOREBACKUPFILE());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(namesTheDemo(questions[0].text)) << questions[0].text;
  EXPECT_EQ(questions[0].wave, "Whistle.Wav");
  EXPECT_EQ(folderBytes(folder.path()), before);

  // An archive made before archives carried their office tells it by its settings file: another
  // company name is named and asked about, the office's own gets the ordinary question.
  ScratchFolder older;
  UNZIPFILE(theirs.archive.string(), older.path().string());
  const auto zipOlder = [&](const fs::path& archive) {
    std::vector<std::string> files;
    for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT", "Vantrel.INI"})
      files.push_back(older.file(n).string());
    return ZIPFILE(files, archive.string());
  };
  ASSERT_TRUE(zipOlder(backups.file("Sun Dec 20, 2009 (101010).Zip")));
  restoreArchiveChooser() = [&](QWidget*, const std::string&) { return backups.file("Sun Dec 20, 2009 (101010).Zip").string(); };
  questions.clear();
  EXPECT_FALSE(RESTOREBACKUPFILE());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "This Archive Is the Backup of|Harbour Street Associates,|Not of This Office!|Continue with Restore?");
  fs::copy_file(folder.file("Vantrel.Ini"), older.file("Vantrel.INI"), fs::copy_options::overwrite_existing);
  ASSERT_TRUE(zipOlder(backups.file("Sat Dec 19, 2009 (101010).Zip")));
  restoreArchiveChooser() = [&](QWidget*, const std::string&) { return backups.file("Sat Dec 19, 2009 (101010).Zip").string(); };
  questions.clear();
  EXPECT_FALSE(RESTOREBACKUPFILE());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Restoring an Archived Backup will|Overwrite Your Databases!|Continue with Restore?");
  EXPECT_EQ(folderBytes(folder.path()), before);

  // At the start: asked as well; declined, nothing changes and the start goes on.
  dataTables().closeAll();
  fs::copy_file(theirs.archive, folder.file("Theirs.zip"));
  const auto atStart = folderBytes(folder.path());
  runState().cCommandLineAsTyped = "/restore:Theirs /NOAPPCHECK";
  runState().cCommandLine = "/RESTORE:THEIRS /NOAPPCHECK";
  questions.clear();
  RESTOREONLOAD();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(namesTheDemo(questions[0].text)) << questions[0].text;
  EXPECT_EQ(folderBytes(folder.path()), atStart);
  EXPECT_TRUE(replacedFileFolders().empty());
  EXPECT_EQ(ended, -1);

  // The office's own archive: the ordinary question, and the restore.
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  restoreArchiveChooser() = [&](QWidget*, const std::string&) { return ours.string(); };
  questions.clear();
  answer = true;
  EXPECT_TRUE(RESTOREBACKUPFILE());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Restoring an Archived Backup will|Overwrite Your Databases!|Continue with Restore?");
  EXPECT_EQ(replacedFileFolders().size(), 1u);
  EXPECT_EQ(ended, 0);
}

TEST_F(Maintenance, AStartUpLoadThatCannotHappenIsToldOnce) {
  ScratchFolder from;
  for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT"}) fs::copy_file(folder.file(n), from.file(n));
  from.write("Vantrel.Ini", "the other office's settings");
  runState().cCommandLineAsTyped = "/load:" + from.path().string() + " /NOAPPCHECK";
  runState().cCommandLine = Upper(runState().cCommandLineAsTyped);
  // This station's own tables are open: nothing may be replaced under them.
  const auto before = folderBytes(folder.path());
  const std::size_t alertsBefore = alerts.size();
  LOADFROMDISK();
  EXPECT_EQ(folderBytes(folder.path()), before);
  ASSERT_EQ(alerts.size(), alertsBefore + 1);
  EXPECT_EQ(alerts.back(), "Could Not Load from|" + from.path().string() + "/|Your Data Files Have Not Been Changed.");
  EXPECT_EQ(alertWaves.back(), "Whistle.Wav");
  // With the tables closed, as at start, the load goes through without a word (once the user has
  // said yes to another office's folder, asked about each time).
  dataTables().closeAll();
  LOADFROMDISK();
  EXPECT_EQ(alerts.size(), alertsBefore + 1);
  EXPECT_EQ(ScratchFolder::read(folder.file("Vantrel.Ini")), "the other office's settings");
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  clients().setOrder("ClientCode");
  EXPECT_TRUE(clients().seek(tables::Value("SMTH0001")));
  EXPECT_EQ(questions.size(), 2u);
}

// A start-up load of another office's folder, and of one that does not say whose it is, is asked
// about as a restore of such an archive is: declined, nothing changes; accepted, the files it
// replaces are kept, as a restore keeps them. A copy of the office's own folder loads unasked.
TEST_F(Maintenance, AStartUpLoadOfAnotherOfficesFolderIsAskedAboutAndKeepsWhatItReplaces) {
  dataTables().closeAll();
  const char* const tableFiles[] = {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT"};
  ScratchFolder from;
  for (const char* n : tableFiles) fs::copy_file(folder.file(n), from.file(n));
  const std::string theirs = "CompanyName=Harbour Street Associates\r\n";
  from.write("Vantrel.Ini", theirs);
  const auto loadFrom = [&](const fs::path& place) {
    runState().cCommandLineAsTyped = "/load:" + place.string() + " /NOAPPCHECK";
    runState().cCommandLine = Upper(runState().cCommandLineAsTyped);
    questions.clear();
    LOADFROMDISK();
  };
  const std::string ours = ScratchFolder::read(folder.file("Vantrel.Ini"));
  const auto before = folderBytes(folder.path());
  const std::size_t alertsBefore = alerts.size();

  // Declined: named (its company and folder), nothing changes, nothing more is said.
  answer = false;
  loadFrom(from.path());
  ASSERT_EQ(questions.size(), 1u);
  const std::string head = "This Folder Holds the Data of|Harbour Street Associates|";
  const std::string tail = ",|Not of This Office!|Continue with Load?";
  EXPECT_EQ(questions[0].text.rfind(head, 0), 0u) << questions[0].text;
  EXPECT_TRUE(questions[0].text.ends_with(tail)) << questions[0].text;
  EXPECT_EQ(questions[0].wave, "Whistle.Wav");
  EXPECT_EQ(folderBytes(folder.path()), before);
  EXPECT_TRUE(replacedFileFolders().empty());
  EXPECT_EQ(alerts.size(), alertsBefore);

  // Without a settings file nothing tells whose the tables are: asked too.
  fs::remove(from.file("Vantrel.Ini"));
  loadFrom(from.path());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text,
            "This Folder Does Not Name|the Office It Holds!|Loading It Will|Overwrite Your Databases!|Continue with Load?");
  EXPECT_EQ(folderBytes(folder.path()), before);

  // Yes: loaded, and the files it replaced are kept.
  from.write("Vantrel.Ini", theirs);
  answer = true;
  loadFrom(from.path());
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(ScratchFolder::read(folder.file("Vantrel.Ini")), theirs);
  const std::vector<fs::path> kept = replacedFileFolders();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ScratchFolder::read(kept[0] / "Vantrel.Ini"), ours);
  for (const char* n : tableFiles)
    EXPECT_EQ(ScratchFolder::read(kept[0] / n), before.at(n)) << n;
  EXPECT_EQ(alerts.size(), alertsBefore);

  // A copy of the office's own folder (its name, the office's settings) loads without a question.
  ScratchFolder places;
  const fs::path copy = places.path() / fs::absolute(folder.path()).filename();
  fs::create_directories(copy);
  for (const char* n : tableFiles) fs::copy_file(from.file(n), copy / n);
  std::ofstream(copy / "Vantrel.Ini", std::ios::binary) << theirs;
  loadFrom(copy);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(replacedFileFolders().size(), 2u);
}

// Two administrators of one office, each an account of the office's group (its only group), and
// the office's folder as the README's recipe shares it (the group's, set-group-id, 2770, files
// 0660). The scratch folders are made where those accounts reach them.
constexpr gid_t kOfficeGroup = 4300;
constexpr gid_t kAnotherGroup = 4310;
constexpr uid_t kFirstAdministrator = 4301;
constexpr uid_t kSecondAdministrator = 4302;

class SharedBackupFolder : public ReachedByOtherAccounts<Maintenance> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to work as the office's accounts";
    if (!reached()) GTEST_SKIP() << kNoPlaceOthersReach;
    Maintenance::SetUp();
    dataTables().closeAll();
    fs::remove(folder.file("Vantrel.Lck"));
    give(folder.path(), 0, kOfficeGroup, 02770);
    for (const auto& e : fs::recursive_directory_iterator(folder.path()))
      give(e.path(), 0, kOfficeGroup, e.is_directory() ? 02770 : 0660);
  }
  static void give(const fs::path& p, uid_t owner, gid_t group, mode_t mode) {
    ASSERT_EQ(::chown(p.c_str(), owner, group), 0) << p;
    ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;
  }
  // A backup from the menu by `account` under `umask`, into `into`: the archive's path, or what
  // went wrong.
  std::string menuBackupBy(uid_t account, const fs::path& into, mode_t umask = 022) {
    s.cBackUpPath = into.string() + "/";
    apply();
    return asAccount(account, kOfficeGroup, [&] {
      ::umask(umask);
      ::setenv("TMPDIR", into.c_str(), 1);  // the work copies: where this account writes
      if (!OPENSYSTEMDATAFILES()) return std::string("the tables did not open");
      SYSTEMBACKUP(false);
      std::string made;
      for (const auto& e : fs::directory_iterator(into))
        if (isBackupArchiveName(e.path().filename().string())) made = e.path().string();
      return made.empty() ? "no archive: " + (messages.empty() ? std::string() : messages.back()) : made;
    });
  }
  // The menu's restore by `account` of `archive`: what it asked and told, and whether the program
  // ended after it.
  // (Each text told shortened to its first two lines unless `whole`.)
  std::string menuRestoreBy(uid_t account, const fs::path& archive, bool whole = false) {
    return asAccount(account, kOfficeGroup, [&] {
      restoreArchiveChooser() = [&](QWidget*, const std::string&) { return archive.string(); };
      const bool restored = RESTOREBACKUPFILE();
      std::string told = restored ? "restored" : "not restored";
      for (const ConfirmRequest& q : questions) told += "\nasked " + q.text;
      for (const std::string& a : alerts) told += "\ntold " + (whole ? a : a.substr(0, a.find('|', a.find('|') + 1)));
      return told + (ended == 0 ? "\nended" : "");
    });
  }
  static std::string modeAndGroup(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return "missing";
    char text[32];
    std::snprintf(text, sizeof text, "%o %u", unsigned(st.st_mode & 07777), unsigned(st.st_gid));
    return text;
  }
};

// In the office's shared backup folder (its group's, set-group-id, 2770) an archive is readable by
// the office's group and nobody else, whatever the umask of the administrator who made it, so that
// the second administrator's menu restore restores it; in a folder others read, or of another group, it stays its maker's alone, and the other
// administrator is told that archive cannot be read by this account, nothing else.
TEST_F(SharedBackupFolder, TheGroupReadsAndRestoresAnArchiveOfItsSharedFolderOnlyThere) {
  ScratchFolder shared, open, foreign;
  give(shared.path(), 0, kOfficeGroup, 02770);
  give(open.path(), kFirstAdministrator, kOfficeGroup, 0755);
  give(foreign.path(), kFirstAdministrator, kAnotherGroup, 02770);
  const std::string ours = ScratchFolder::read(folder.file("Vantrel.Ini"));

  const fs::path archive = menuBackupBy(kFirstAdministrator, shared.path());
  ASSERT_TRUE(fs::exists(archive)) << archive;
  EXPECT_EQ(modeAndGroup(archive), "640 " + std::to_string(kOfficeGroup));
  {
    // The other administrator's, whose umask closes everything to the group: the group's all the same.
    ScratchFolder sharedToo;
    give(sharedToo.path(), 0, kOfficeGroup, 02770);
    const fs::path closedUmask = menuBackupBy(kSecondAdministrator, sharedToo.path(), 077);
    ASSERT_TRUE(fs::exists(closedUmask)) << closedUmask;
    EXPECT_EQ(modeAndGroup(closedUmask), "640 " + std::to_string(kOfficeGroup));
  }
  for (const auto& [where, group] : {std::pair{&open, kOfficeGroup}, std::pair{&foreign, kAnotherGroup}}) {
    const fs::path kept = menuBackupBy(kFirstAdministrator, where->path());
    ASSERT_TRUE(fs::exists(kept)) << kept;
    EXPECT_EQ(modeAndGroup(kept), "600 " + std::to_string(group)) << kept;
  }

  // A change after the backup; the other administrator restores the shared folder's archive.
  folder.write("Vantrel.Ini", "changed after the backup\r\n");
  give(folder.file("Vantrel.Ini"), 0, kOfficeGroup, 0660);
  EXPECT_EQ(menuRestoreBy(kSecondAdministrator, archive),
            "restored\nasked " + restoreQuestionText() + "\ntold Databases Have Been Restored!|You Must Restart to Effect the Changes.\nended");
  EXPECT_EQ(ScratchFolder::read(folder.file("Vantrel.Ini")), ours);

  // The first administrator's own archive: named as one this account cannot read.
  const fs::path theirs = menuBackupBy(kFirstAdministrator, open.path());
  const auto before = folderBytes(folder.path());
  EXPECT_EQ(menuRestoreBy(kSecondAdministrator, theirs, true),
            "not restored\ntold The Archive|" + theirs.filename().string() +
                "|Cannot Be Read by This Account.|Your Databases Have Not Been Changed.");
  EXPECT_EQ(folderBytes(folder.path()), before);
}

// An archive of the shared backup folder is the group's to read only where the group reads the
// data already. Beside a data folder closed to it (2700, files 0600: only the administrator's
// account runs the program), one with a file of it closed, one of another group, one below a folder
// the group may not search (a home of the administrator's alone, 0700; a folder whose ACL names the
// group without search) or one whose ACL shuts the group out, the archive is its maker's alone, and
// an account of the office's group reads nothing of it. A folder above that the group searches,
// through its own bits, the others' or its ACL, keeps it the group's. So does an ACL that names a
// member who reads, or another group, while the group's own entry lets every member read; one that
// names a member with less (the folder or a table shut to them) keeps the archive from that
// member, who would read every client and the mail password in it.
TEST_F(SharedBackupFolder, TheGroupReadsAnArchiveOnlyWhereItReadsTheDataAlready) {
  const struct {
    const char* what;
    gid_t group;
    mode_t folderMode, fileMode;
    const char* closedFile;  // this one 0600
    const char* folderAcl;   // entries setfacl gives the data folder
    mode_t aboveMode;        // a folder of the first administrator's holding the data folder (0: none)
    gid_t aboveGroup;
    const char* aboveAcl;
    const char* archive;     // its mode, and whether the second administrator opens it
    const char* clientsAcl = nullptr;  // entries setfacl gives Clients.DBF
  } cases[] = {
      {"open to the group", kOfficeGroup, 02770, 0660, nullptr, nullptr, 0, 0, nullptr, "640 read"},
      {"closed to the group", kOfficeGroup, 02700, 0600, nullptr, nullptr, 0, 0, nullptr, "600 refused"},
      {"its folder not listed by the group", kOfficeGroup, 02730, 0660, nullptr, nullptr, 0, 0, nullptr, "600 refused"},
      {"its settings file closed", kOfficeGroup, 02770, 0660, "Vantrel.Ini", nullptr, 0, 0, nullptr, "600 refused"},
      {"its client notes closed", kOfficeGroup, 02770, 0660, "Clients.FPT", nullptr, 0, 0, nullptr, "600 refused"},
      {"of another group", kAnotherGroup, 02770, 0660, nullptr, nullptr, 0, 0, nullptr, "600 refused"},
      {"its ACL shutting the group out", kOfficeGroup, 02770, 0660, nullptr, "u:4303:rwx,g::---", 0, 0, nullptr,
       "600 refused"},
      {"below a home of its administrator's alone", kOfficeGroup, 02770, 0660, nullptr, nullptr, 0700, kFirstAdministrator,
       nullptr, "600 refused"},
      {"below a folder whose ACL names the group without search", kOfficeGroup, 02770, 0660, nullptr, nullptr, 0711,
       kAnotherGroup, "g:4300:r--", "600 refused"},
      {"below a folder the group searches", kOfficeGroup, 02770, 0660, nullptr, nullptr, 0710, kOfficeGroup, nullptr,
       "640 read"},
      {"below a folder others search", kOfficeGroup, 02770, 0660, nullptr, nullptr, 0701, kAnotherGroup, nullptr,
       "640 read"},
      {"below a home whose ACL lets the group search it", kOfficeGroup, 02770, 0660, nullptr, nullptr, 0700,
       kFirstAdministrator, "g:4300:--x", "640 read"},
      {"its ACL shutting one member out", kOfficeGroup, 02770, 0660, nullptr, "u:4302:---", 0, 0, nullptr,
       "600 refused"},
      {"its clients' ACL shutting one member out", kOfficeGroup, 02770, 0660, nullptr, nullptr, 0, 0, nullptr,
       "600 refused", "u:4302:---"},
      {"its ACL naming a member who reads", kOfficeGroup, 02770, 0660, nullptr, "u:4302:r-x", 0, 0, nullptr, "640 read"},
      {"its ACL naming another group without read", kOfficeGroup, 02770, 0660, nullptr, "g:4310:---", 0, 0, nullptr,
       "640 read"},
      {"its ACL's mask keeping the group from listing it", kOfficeGroup, 02770, 0660, nullptr, "m::--x", 0, 0, nullptr,
       "600 refused"},
      {"below a folder others search whose ACL names a group without search", kOfficeGroup, 02770, 0660, nullptr,
       nullptr, 0701, kAnotherGroup, "g:4311:r--", "600 refused"},
  };
  const auto setfacl = [](const char* entries, const fs::path& where) {
    int status = -1;
    const std::string said = runCommand("setfacl -m " + std::string(entries) + " " + shellWord(where) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << said;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder above;
    fs::path data = folder.path();
    if (c.aboveMode != 0) {
      data = above.path() / "office";
      fs::copy(folder.path(), data, fs::copy_options::recursive);
      dataFolderAt(data);
    }
    give(data, kFirstAdministrator, c.group, c.folderMode);
    for (const auto& e : fs::directory_iterator(data))
      if (e.is_regular_file())
        give(e.path(), kFirstAdministrator, c.group, c.closedFile && e.path().filename() == c.closedFile ? 0600 : c.fileMode);
    if (c.folderAcl) setfacl(c.folderAcl, data);
    if (c.clientsAcl) setfacl(c.clientsAcl, data / "Clients.DBF");
    if (c.aboveMode != 0) give(above.path(), kFirstAdministrator, c.aboveGroup, c.aboveMode);
    if (c.aboveAcl) setfacl(c.aboveAcl, above.path());
    ScratchFolder shared;
    give(shared.path(), 0, kOfficeGroup, 02770);
    const fs::path archive = menuBackupBy(kFirstAdministrator, shared.path());
    if (c.folderAcl) runCommand("setfacl -b " + shellWord(data));
    if (c.clientsAcl) runCommand("setfacl -b " + shellWord(data / "Clients.DBF"));
    dataFolderAt(folder.path());
    ASSERT_TRUE(fs::exists(archive)) << archive;
    const std::string read = asAccount(kSecondAdministrator, kOfficeGroup, [&] {
      const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      return std::string(fd >= 0 ? "read" : "refused");
    });
    const std::string mode = modeAndGroup(archive);
    EXPECT_EQ(mode.substr(0, mode.find(' ')) + " " + read, c.archive);
    EXPECT_EQ(mode.substr(mode.find(' ') + 1), std::to_string(kOfficeGroup));  // the backup folder's group
  }
}

}  // namespace
}  // namespace vt::test
