#pragma once
// The backup, the local copy and the restore as the user meets them: the questions, the working
// windows with their messages and progress, the threads stopped and started, the mail, the quit.
// The work itself is done by the cores of backup.h and restore.h.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/date.h"
#include "maintenance/backup.h"

class QWidget;

namespace vt {

// The backup. lAtQuit true (the quit's offer) ends at once while backups are suppressed; both
// callers are asked "Do You Want to|Backup System Data Files?". An archive made without records
// that cannot be read (IncompleteRecord) names them in a notice once its window has gone, in the
// system log and in its mail.
void SYSTEMBACKUP(bool lAtQuit = true);
// The refusal of a backup whose folder is not there, naming the folder whole on as many lines of
// the box as it takes.
std::string missingBackupFolderText(const std::string& folder);
// What a backup whose archive was made and not mailed says: the archive, the address and why
// (when the mail said).
std::string notMailedText(const std::filesystem::path& archive, const std::string& address, const std::string& why);
// "Purging Expired Archives" in `oMessage`, then this office's expired backup archives of
// `cFolder` go (never `keep`, the archive just written; never another office's).
void PURGEOLDFILES(QWidget* oMessage, const std::string& cFolder, const std::string& keep = {});
// A copy made without what cannot be read (see IncompleteRecord): each record goes to the system
// log, for whoever looks after the office, under `copy`'s name for it ("The local copy"); returns
// the notice that names them, `made` its first lines (see incompleteCopyText), or nothing when
// the copy is whole.
std::string toldIncomplete(const std::string& copy, const std::string& made, const std::vector<IncompleteRecord>& records);
// The local copy into this machine's own folder; nMode above 0 (the menu) ends with a ding. One
// made without records that cannot be read names them in a notice and in the system log.
void MAKEALOCALCOPY(int nMode = 0);
// The alert of an archive refused for one of its entries (a link, an absolute name, "..", a
// device, a size that does not match).
std::string restoreRefusedEntryText(const std::string& entry);
// The refusal of an archive this account may not read, naming it.
std::string unreadableArchiveText(const std::filesystem::path& archive);
// The restore's question: for an archive of this office, and for one of another office (`held`),
// which names that office (its company name, and its folder where the archive says).
std::string restoreQuestionText();
std::string anotherOfficeRestoreText(const BackupOffice& held);
// The restore's question for an archive that names no office (neither its note nor a settings
// file tells whose it is).
std::string untoldOfficeRestoreText();
// The same questions of a load ("/LOAD:") from another office's folder, and from one that does
// not tell whose it is (it holds no settings file).
std::string anotherOfficeLoadText(const BackupOffice& held);
std::string untoldOfficeLoadText();
// The notice after a restore from the menu: the program ends, and the files the restore replaced
// are kept in `replacedFiles`.
std::string restoredText(const std::filesystem::path& replacedFiles);
// The restore. Without an archive: the user picks one and confirms, and after the restore the
// program ends. With one (the start-up switch): no question unless the archive is another
// office's or does not tell its office, no closing message, true after a restore. Another
// office's archive is named and asked about on both paths, one that names none too. False when nothing was restored (refused, cancelled, declined, or
// failed with the data as it was).
bool RESTOREBACKUPFILE(const std::optional<std::string>& cArchive = std::nullopt);
// The start-up switch "/RESTORE:<archive>": restores the archive named on the command line when
// it exists (".ZIP" added when the name lacks it; a relative name is in the data folder); an
// archive that is not there is told in an alert, and the start goes on.
void RESTOREONLOAD();

// Fills the quit's backup offer and the start's "/RESTORE:" step.
void installBackupHooks();

// What the runs wait for their notices to be read, in hundredths of a second (default: the
// windows paint, no input is taken). Tests make the waits instant.
std::function<void(int hundredths)>& maintenancePause();
// Today for the backup's name, caption and mail subject (default: the clock's date).
std::function<Date()>& backupToday();
// The restore's file choice (default: a file dialog on the backup folder); empty when cancelled.
std::function<std::string(QWidget* owner, const std::string& folder)>& restoreArchiveChooser();
// The file dialog that picks a zip archive: `title`, one filter `filterName` for the archives, opened
// in `folder` when one is given; the chosen file's path, or nothing when cancelled.
std::string chooseZipArchive(const std::string& title, const std::string& filterName, const std::string& folder);

}  // namespace vt
