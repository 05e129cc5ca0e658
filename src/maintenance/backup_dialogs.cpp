#include "maintenance/backup_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/gui/file_dialogs.h"
#include "app/configure.h"
#include "app/debug_console.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/system_log.h"
#include "core/codepage.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/auto_refresh.h"
#include "data/background_threads.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "mail/mail_system.h"
#include "maintenance/backup.h"
#include "maintenance/load_switch.h"
#include "maintenance/restore.h"
#include "maintenance/work_folder.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/input_dropped.h"
#include "platform/gui/widgets.h"
#include "text/dates.h"
#include "text/format.h"
#include "ui/common/busy_indicators.h"
#include "ui/common/current_view.h"
#include "ui/common/file_helpers.h"
#include "ui/common/message_boxes.h"
#include "ui/common/notices.h"
#include "ui/common/progress_bar.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

void pause(int hundredths) {
  if (maintenancePause()) maintenancePause()(hundredths);
}

// A maintenance run's window: fixed size, centred, no close box, application-modal, with the
// white-framed picture at the left.
std::unique_ptr<Dialog> workWindow(QWidget* owner, Size size, const std::string& title, int bitmap,
                                   const char* objectName) {
  auto box = std::make_unique<Dialog>(owner, CENTERPOS(size, desktopSize()), size, title);
  box->setObjectName(objectName);
  box->setCloseBox(false);
  box->setFixedSize(box->size());
  // The picture's frame stands 2 pixels above the lower edge so that the whole of it shows in the
  // 120-pixel window (the drawing area is the window less its title bar).
  QWidget* frame = whiteFrame(box.get(), {10, 2}, {80, 84});
  makePictureStatic(frame, {2, 3}, {76, 73}, st::kBitmap, bitmap);
  return box;
}

void closeWorkWindow(std::unique_ptr<Dialog>& box, ModalWindow& modal) {
  modal.end();
  box.reset();
}

void showMessage(QWidget* oMessage, const std::string& text, long colour = -1, const char* font = nullptr) {
  if (colour >= 0) setForeground(oMessage, colour);
  if (font) setFontName(oMessage, font);
  setStaticText(oMessage, text);
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The two background threads, stopped for a restore and started again only when the restore
// does not end the program.
struct ThreadsForRestore {
  bool stopped = false;
  void stop() {
    AUTOREFRESHSTOP();
    AUTOEXCHANGESTOP();
    stopped = true;
  }
  void startAgain() {
    if (!stopped) return;
    AUTOREFRESHSTART();
    AUTOEXCHANGESTART();
    stopped = false;
  }
};

}  // namespace

std::function<void(int)>& maintenancePause() {
  static std::function<void(int)> wait = [](int hundredths) { pauseWithoutInput(hundredths); };
  return wait;
}

std::function<Date()>& backupToday() {
  static std::function<Date()> today = [] { return Date::today(); };
  return today;
}

std::function<std::string(QWidget*, const std::string&)>& restoreArchiveChooser() {
  static std::function<std::string(QWidget*, const std::string&)> chooser = [](QWidget*, const std::string& folder) {
    return chooseZipArchive(" Restore Databases from an Archived Backup", "Local Archive Files", folder);
  };
  return chooser;
}

std::string chooseZipArchive(const std::string& title, const std::string& filterName, const std::string& folder) {
  QFileDialog dialog(nullptr, toQt(title));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({toQt(filterName) + " (*.Zip *.zip *.ZIP)"});
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  startFileDialogIn(dialog, folder);
  // An archive's name carries its office after the date and time: the list shows names whole.
  dialog.resize(std::max(dialog.width(), 880), dialog.height());
  if (auto* list = dialog.findChild<QTreeView*>()) list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
  return pathFromQt(dialog.selectedFiles().front());
}

// ---- backup ----

namespace {

// The most characters a line of the alert box shows.
constexpr size_t kAlertLine = 35;

// A path on lines of the alert box, whole: a path has no blank to wrap at, so it is broken after a
// "/" where a line would pass the box's width, and a name longer than a line where the line ends.
std::string pathOnLines(const std::string& path) {
  std::string text, line;
  const auto endLine = [&] {
    if (line.empty()) return;
    text += (text.empty() ? "" : "|") + boxLiteral(line);
    line.clear();
  };
  for (size_t at = 0; at < path.size();) {
    const size_t slash = path.find('/', at);
    std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash + 1 - at);
    at += part.size();
    if (line.size() + part.size() > kAlertLine) endLine();
    for (; part.size() > kAlertLine; part.erase(0, kAlertLine)) {
      line = part.substr(0, kAlertLine);
      endLine();
    }
    line += part;
  }
  endLine();
  return text;
}

}  // namespace

std::string missingBackupFolderText(const std::string& folder) {
  if (folder.empty()) return "The Backup Was Not Made:|No Backup Folder Is Named.";
  std::string shown = folder;
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  return "The Backup Was Not Made:|" + pathOnLines(shownPath(shown)) + "|Could Not Be Found.";
}

std::string notMailedText(const std::filesystem::path& archive, const std::string& address, const std::string& why) {
  return "The Archive Was Made:|" + boxLiteral(shownPath(archive.filename().string())) + "|But It Was Not Mailed to|" +
         boxLiteral(address) + (why.empty() ? "." : "|(" + boxLiteral(why) + ").");
}

std::string toldIncomplete(const std::string& copy, const std::string& made, const std::vector<IncompleteRecord>& records) {
  if (records.empty()) return {};
  for (const IncompleteRecord& r : records) {
    const std::string line = incompleteRecordLogLine(copy, r);
    DEBUG(line, "R+/N");
    LOGFILEWRITE(line);
  }
  return incompleteCopyText(made, records);
}

namespace {

LocalCopyOutcome localCopyRun(int nMode);

}  // namespace

void PURGEOLDFILES(QWidget* oMessage, const std::string& cFolder, const std::string& keep) {
  if (oMessage) showMessage(oMessage, "Purging Expired Archives");
  const BackupOffice office = officeOfFolder(dataFolder());
  for (const std::string& name : purgeOldArchives(cFolder, settings().nBackupRetention, backupToday()(), office, keep))
    DEBUG("Purged " + name);
  pause(200);
}

void SYSTEMBACKUP(bool lAtQuit) {
  const Settings& s = settings();
  const RunState& run = runState();
  const Date today = backupToday()();
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  DEBUG("Backup Path=" + shownPath(s.cBackUpPath), "G+/N");
  DEBUG("Temp Folder=" + temp.string(), "G+/N");
  if (lAtQuit && s.SuppressBackup) return;
  if (!ISCONFIRMED(CURRENTWINDOW(), "Do You Want to|Backup System Data Files?", 3002, "Whistle.Wav", {"Yes", "Not Now"}))
    return;
  // A folder that is not there (a share not mounted, a name mistyped) is said until the user has
  // read it: a notice that passes by itself leaves an office believing it has a backup.
  if (s.cBackUpPath.empty() || !ISDIR(s.cBackUpPath)) {
    DEBUG("Backup Path Could Not Be Found: " + shownPath(s.cBackUpPath), "R+/N");
    ALERTBOX(CURRENTWINDOW(), missingBackupFolderText(s.cBackUpPath), 1777, "Whistle.Wav");
    return;
  }

  const Size size{420, 120};
  std::unique_ptr<Dialog> box = workWindow(nullptr, size, " File Maintenance: Backup", 5000, "BackupWindow");
  QWidget* oMessage = messageText(box.get(), {100, 30}, {size.w - 120, 30}, "Creating Backup for " + backupDateText(today),
                                  st::kCenter | st::kVCenter | st::kWordBreak, "11.Arial Bold", clr::kDarkBlue);
  oMessage->setObjectName("oMessage");
  ModalWindow modal(box.get(), focusBefore);
  box->setFocus();
  HOURGLASSCURSOR(box.get(), true);
  DING();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // From the mail on, up to the moment the window has gone: the mail waits on the server or the
  // mail program, and what the user does meanwhile is dropped, not acted on afterwards.
  std::optional<InputDropped> quiet;
  std::string notMailed;   // what is said when the archive was made and its mail did not go
  std::string incomplete;  // what is said when it was made without what cannot be read
  {
    BackgroundThreadsStopped paused;
    BackupJob job;
    tables::Workspace& ws = dataTables();
    job.clients = ws.find(kClientAlias);
    job.schedule = ws.find(kScheduleAlias);
    job.dataFolder = dataFolder();
    job.backupFolder = s.cBackUpPath;
    job.tempRoot = temp;
    job.started = today;
    if (!s.cBackUpEMail.empty()) job.twinFolder = run.cUserDirectory;
    job.creating = [&](const std::string& archive) {
      if (run.Debugging) DEBUG("Creating Backup File: " + archive);
    };
    BackupOutcome outcome;
    if (job.clients && job.schedule) {
      outcome = writeBackupArchive(job);
    } else {
      outcome.problem = "the tables are not open";
    }
    pause(100);
    if (!outcome.archived) {
      DEBUG("Backup failed: " + outcome.problem, "R+/N");
      showMessage(oMessage, "Could Not Create Backup!", clr::kDarkRed, "14.Arial Bold");
      WHISTLE();
      pause(600);
      if (!outcome.userText.empty()) ALERTBOX(box.get(), outcome.userText);
    } else {
      const std::string name = outcome.archive.filename().string();
      // The log names the archive as the file system does; the notice in the program's letters.
      incomplete = toldIncomplete("The backup archive \"" + name + "\"",
                                  "The Archive Was Made:|" + boxLiteral(shownPath(name)), outcome.incomplete);
      // The local copy is made of the same records a moment later: the archive's notice names
      // what both lack, the log each.
      if (s.MakeALocalCopy && run.nVolumeSerialData != run.nVolumeSerialLocal)
        toldIncomplete("The local copy", {}, localCopyRun(0).incomplete);
      if (s.nBackupRetention > 0) PURGEOLDFILES(oMessage, s.cBackUpPath, outcome.archive.string());
      if (!s.cBackUpEMail.empty()) {
        quiet.emplace();
        const Size was = currentSize(oMessage);
        setSize(oMessage, {was.w, was.h + 10});
        showMessage(oMessage, "Sending Backup File to" + CRLF() + s.cBackUpEMail);
        DING();
        // The mail carries the twin, whose settings file shows no password.
        const std::string attachment = outcome.twin.empty() ? std::string() : outcome.twin.string();
        bool mailed = false;
        std::string why;
        if (attachment.empty()) {
          DEBUG("Backup mail: the masked copy could not be made; nothing sent", "R+/N");
          why = "the copy for the mail could not be made";
        } else if (ISSMTP()) {
          SmtpTextMail mail;
          mail.recipient = s.cBackUpEMail;
          mail.subject = "Vantrel Backup for " + DATETOWORDS(today);
          mail.text = attachedMailText("Backup File Attached", outcome.incomplete);
          mail.attachment = attachment;
          mailed = SMTP_SENDTEXT(mail);
          if (!mailed) why = mailSystem().lastSendFailure();
        } else {
          mailed = SENDANEMAIL(s.cBackUpEMail, "Vantrel Backup for " + DATETOWORDS(today, true),
                               attachedMailText("Backup File Attached", outcome.incomplete), attachment);
        }
        if (!mailed) notMailed = notMailedText(outcome.archive, s.cBackUpEMail, why);
        pause(300);
        setSize(oMessage, was);
      }
      // The archive is there either way; a mail that did not go, or records it lacks, are no
      // success to report.
      if (notMailed.empty() && incomplete.empty()) {
        showMessage(oMessage, "Backup Successful!", clr::kDarkGreen, "13.Arial Bold");
        DING();
      } else {
        showMessage(oMessage, notMailed.empty() ? "Backup Made but Not Whole!" : "Archive Made but Not Mailed!",
                    clr::kDarkRed, "13.Arial Bold");
        WHISTLE();
      }
      pause(200);
    }
  }
  HOURGLASSCURSOR(box.get(), false);
  pause(100);
  closeWorkWindow(box, modal);
  quiet.reset();
  // Said once the window has gone and input is taken again: each box waits for its answer.
  if (!incomplete.empty()) ALERTBOX(focusBefore, incomplete, 1777, "Whistle.Wav");
  if (!notMailed.empty()) ALERTBOX(focusBefore, notMailed, 1777, "Whistle.Wav");
}

// ---- local copy ----

void MAKEALOCALCOPY(int nMode) {
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  const LocalCopyOutcome outcome = localCopyRun(nMode);
  if (const std::string told = toldIncomplete("The local copy", "The Local Copy Was Made,", outcome.incomplete); !told.empty())
    ALERTBOX(focusBefore, told, 1777, "Whistle.Wav");
}

namespace {

// The local copy with its window, and its failure told; what it was made without is the caller's
// to tell.
LocalCopyOutcome localCopyRun(int nMode) {
  const RunState& run = runState();
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  const Size size{400, 120};
  std::unique_ptr<Dialog> box = workWindow(nullptr, size, " File Exchange: Local Copy", 3004, "LocalCopyWindow");
  messageText(box.get(), {100, 45}, {size.w - 120, 25}, "Creating Local Copy of Databases",
              st::kCenter | st::kVCenter | st::kWordBreak, "10.ArialBold", clr::kDarkRed);
  HOURGLASSCURSOR(box.get(), true);
  tables::Workspace& ws = dataTables();
  LocalCopyJob job;
  job.clients = ws.find(kClientAlias);
  job.schedule = ws.find(kScheduleAlias);
  job.dataFolder = dataFolder();
  job.userFolder = run.cUserDirectory;
  long total = 25;
  if (job.clients) total += job.clients->recCount();
  if (job.schedule) total += job.schedule->recCount();
  auto* bar = new ProgressBar(box.get(), nullptr, {110, 25}, {260, 17}, false);
  bar->setObjectName("oProgress");
  bar->color = clr::kDarkRed;
  bar->minimum(1);
  bar->maximum(double(total));
  ModalWindow modal(box.get(), focusBefore);
  bar->create();
  box->setFocus();

  LocalCopyOutcome outcome;
  if (job.clients && job.schedule) {
    job.tick = [bar] { bar->increment(); };
    outcome = makeLocalCopy(job);
  } else {
    outcome.problem = "the tables are not open";
  }
  bar->increment(25);
  if (!outcome.copied) DEBUG("Local copy failed: " + outcome.problem, "R+/N");
  else if (!outcome.settingsCopied) DEBUG("Local copy: no settings file in the data folder; the local one is kept", "R+/N");
  if (outcome.copied && nMode > 0) DING();
  pause(150);
  HOURGLASSCURSOR(box.get(), false);
  bar->destroy();
  closeWorkWindow(box, modal);
  if (!outcome.copied)
    ALERTBOX(focusBefore, "The Local Copy Could Not Be Made!|The Previous Copy Has Been Kept.", 1777, "Whistle.Wav");
  return outcome;
}

}  // namespace

// ---- restore ----

std::string restoreRefusedEntryText(const std::string& entry) {
  return "Could Not Restore from Archive!|Its Entry \"" + entry + "\" Is Refused.|Your Databases Have Not Been Changed.";
}

std::string unreadableArchiveText(const std::filesystem::path& archive) {
  return "The Archive|" + boxLiteral(shownPath(archive.filename().string())) +
         "|Cannot Be Read by This Account.|Your Databases Have Not Been Changed.";
}

std::string restoreQuestionText() {
  return "Restoring an Archived Backup will|Overwrite Your Databases!|Continue with Restore?";
}

namespace {

// The most of a line the confirmation box shows unbroken.
constexpr size_t kQuestionLine = 28;

// A folder on a line of the question: a path does not wrap, so a long one shows its end, the
// folders that tell it from another office's ("...share/Vantrel/Demo").
std::string shownFolder(const fs::path& folder) {
  const std::string path = folder.string();
  if (path.size() <= kQuestionLine) return path;
  const std::string tail = path.substr(path.size() - (kQuestionLine - 3));
  const size_t slash = tail.find('/');
  return "..." + (slash == std::string::npos || slash + 1 == tail.size() ? tail : tail.substr(slash));
}

}  // namespace

namespace {

// The question about another office's data: what holds it (`lead`), the office, and the work.
std::string anotherOfficeText(const std::string& lead, const BackupOffice& held, const std::string& work) {
  std::string text = lead + "|" + held.company;
  // The box shows the code page; the note holds the path in UTF-8.
  if (!held.folder.empty()) text += "|" + shownFolder(shownPath(held.folder.string()));
  return text + ",|Not of This Office!|Continue with " + work + "?";
}

std::string untoldOfficeText(const std::string& what, const std::string& working, const std::string& work) {
  return "This " + what + " Does Not Name|the Office It Holds!|" + working + " It Will|Overwrite Your Databases!|Continue with " +
         work + "?";
}

}  // namespace

std::string anotherOfficeRestoreText(const BackupOffice& held) {
  return anotherOfficeText("This Archive Is the Backup of", held, "Restore");
}

std::string untoldOfficeRestoreText() { return untoldOfficeText("Archive", "Restoring", "Restore"); }

std::string anotherOfficeLoadText(const BackupOffice& held) {
  return anotherOfficeText("This Folder Holds the Data of", held, "Load");
}

std::string untoldOfficeLoadText() { return untoldOfficeText("Folder", "Loading", "Load"); }

std::string restoredText(const std::filesystem::path& replacedFiles) {
  return "Databases Have Been Restored!|You Must Restart to Effect the Changes.|" + systemShortName() +
         " Will Now Terminate.|The Files It Replaced Are Kept in|" + shownPath(replacedFiles.string());
}

bool RESTOREBACKUPFILE(const std::optional<std::string>& cArchive) {
  const bool given = cArchive.has_value();
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  tables::Workspace& ws = dataTables();
  tables::WorkArea* clients = ws.find(kClientAlias);
  const bool tablesWereOpen = clients != nullptr;
  if (clients && !clients->flock()) {
    PLAYSOUND("Whistle.Wav");
    return false;
  }
  std::string archive = given ? *cArchive : std::string();
  if (!given) archive = restoreArchiveChooser()(nullptr, settings().cBackUpPath);
  CHECKDATAPATH();
  // Another office's archive (an account may run several offices, whose archives share a backup
  // folder) is named and asked about, also when the start was told to restore it; so is one that
  // does not tell its office (neither note nor settings file), which may be anyone's.
  const fs::path archivePath = fs::path(archive).is_absolute() ? fs::path(archive) : dataFolder() / archive;
  // An archive this account may not read (another administrator's, kept to its maker) is named
  // for what it is: nothing of it, its office included, can be told.
  if (!archive.empty() && unreadableByThisAccount(archivePath)) {
    DEBUG("The archive cannot be read by this account: " + shownPath(archivePath.string()), "R+/N");
    ALERTBOX(nullptr, unreadableArchiveText(archivePath), 1777, "Whistle.Wav");
    if ((clients = ws.find(kClientAlias))) clients->unlock();
    return false;
  }
  const BackupOffice held = archive.empty() ? BackupOffice() : officeOfArchive(archivePath);
  const BackupOffice here = officeOfFolder(dataFolder());
  const bool another = anotherOffice(held, here);
  const bool untold = !archive.empty() && !held.known();
  if (another)
    DEBUG("The archive holds another office's databases: " + held.company + " " + held.folder.string() + ", not " +
              here.company + " " + here.folder.string(),
          "R+/N");
  const std::string question = another ? anotherOfficeRestoreText(held)
                               : untold  ? untoldOfficeRestoreText()
                                         : restoreQuestionText();
  if (archive.empty() || ((!given || another || untold) && !ISCONFIRMED(nullptr, question, 3001, "Whistle.Wav"))) {
    if ((clients = ws.find(kClientAlias))) clients->unlock();
    return false;
  }
  Dialog* notice = INFORMATIONBOX(focusBefore, {300, 125}, "Restoring from Archive...", 1018);
  pause(200);
  ws.closeAll();
  ThreadsForRestore threads;
  if (tablesWereOpen) threads.stop();

  RestoreJob job;
  job.archive = archivePath;
  job.dataFolder = dataFolder();
  const RestoreOutcome outcome = restoreArchiveFiles(job);
  closeInformationBox(notice);
  if (focusBefore) giveFocus(focusBefore);

  if (!outcome.ok()) {
    DEBUG("Restore refused: " + outcome.problem, "R+/N");
    if (outcome.status == RestoreOutcome::Status::InUse)
      ALERTBOX(nullptr, "Databases Cannot Be Restored|While Other Users Are Logged On!", 1777, "Whistle.Wav");
    else if (!outcome.refusedEntry.empty())
      ALERTBOX(nullptr, restoreRefusedEntryText(outcome.refusedEntry), 1777, "Whistle.Wav");
    else
      ALERTBOX(nullptr, "Could Not Restore from Archive!|Your Databases Have Not Been Changed.", 1777, "Whistle.Wav");
    if (tablesWereOpen) {
      OPENSYSTEMDATAFILES();
      threads.startAgain();
    }
    return false;
  }
  DEBUG("Restored from " + job.archive.string() + "; replaced files in " + outcome.safetyFolder.string(), "G+/N");
  if (given) return true;
  ALERTBOX(QApplication::focusWidget(), restoredText(outcome.safetyFolder), 1014, "Whistle.Wav", 1500);
  GONG();
  pause(100);
  SYSTEMQUIT(false);
  return true;
}

void RESTOREONLOAD() {
  const RunState& run = runState();
  const std::optional<RestoreSwitchLookup> found =
      findRestoreSwitchArchive(run.cCommandLine, run.cCommandLineAsTyped, run.cDataPathName);
  if (!found) return;
  DEBUG(found->trace, found->colour);
  if (!found->archive.empty()) RESTOREBACKUPFILE(found->archive.string());
  // A restore asked for and not done is told; the start then goes on with the data as they are.
  else if (!found->alert.empty()) ALERTBOX(nullptr, found->alert, 1777, "Whistle.Wav");
}

void installBackupHooks() {
  quitHooks().systemBackup = [] { SYSTEMBACKUP(true); };
  // "/RESTORE:" first, then "/LOAD:": files the load brings replace those of the archive.
  beforeSettingsFile() = [] {
    // A repair or restore that a killed station left half done is finished before the settings
    // file (one of the files it replaces) is read.
    finishInterruptedSwap();
    RESTOREONLOAD();
    LOADFROMDISK();
  };
}

}  // namespace vt
