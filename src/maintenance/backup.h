#pragma once
// The backup and the local copy without their windows: the dated archive of the live client and
// schedule records with the settings file, the purge of expired archives, and the local copy of
// both tables with fresh index files. No Qt; the dialogs (backup_dialogs.h) drive these.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"
#include "platform/tables/work_area.h"

namespace vt {

// Which office an archive holds: the office's name as its settings file gives it, its data
// folder, and its settings. An account may run several offices (the demo office and its own) whose
// archives share one backup folder; an archive carries its office in its name and in a note inside
// it, so that a restore tells another office's archive from the office's own.
struct BackupOffice {
  BackupOffice() = default;
  BackupOffice(std::string companyName, std::filesystem::path dataFolder, std::string settingsText = {})
      : company(std::move(companyName)), folder(std::move(dataFolder)), settings(std::move(settingsText)) {}
  std::string company;
  std::filesystem::path folder;  // empty where the archive does not say (archives made before the note)
  std::string settings;          // the settings file's text; empty where it was not read
  bool known() const { return !company.empty() || !folder.empty(); }
};
// The office of a data folder: the company name of its settings file (the default name when the
// file has none), the folder itself, as an absolute path, and the settings file's text.
BackupOffice officeOfFolder(const std::filesystem::path& dataFolder);
// The note an archive carries (its zip comment), in UTF-8 as a zip's comment must be, and the
// office read back from one (the company name in the settings' code page again; a note written in
// that code page is read as it stands); nothing known from a text that is no such note.
std::string backupOfficeNote(const BackupOffice& office);
BackupOffice officeFromNote(const std::string& note);
// The office an archive holds: from its note, else (an archive made before the note) the company
// name of the settings file it holds, without a folder; nothing known when neither can be read.
// The settings are the settings file it holds.
BackupOffice officeOfArchive(const std::filesystem::path& archive);
// Whether an archive of `held` is another office's than `here`: another company name (letter
// case and outer blanks aside), or, where the archive names a data folder that is neither this
// folder nor one of its name, settings that are not this office's (or were not read). A station
// may mount the office's folder at a path and under a name of its own: an archive another station
// made names the folder as that station reaches it, and the office is the same by its company
// name and its settings. An archive whose office is not known is not called another's.
bool anotherOffice(const BackupOffice& held, const BackupOffice& here);

// The group an archive made in `backupFolder` of the files `archived` (the data folder's tables,
// memo files and settings file) is readable by besides its maker: the data folder's own group,
// where that group already reads what the archive holds (every member reaches the data folder:
// may search every folder above it, a home folder of 0700 shutting them out; the data folder is
// of that group and the group may read and search it, and every file archived is of that group
// and the group may read it) and the backup folder is of that group and the group may write it
// (the office's shared backup folder, set-group-id as the README sets it up). What the group may
// do is what the system lets a member do, an ACL's mask and entries for the group included, and it
// must be what every member may do: an ACL that names a user (or, where the group's rights are the
// others', another group) with less keeps the archive from the group. None anywhere else: the
// archive is then its maker's alone, so that it opens nothing to a member that the data folder
// keeps from them.
std::optional<gid_t> archiveReadingGroup(const std::filesystem::path& backupFolder,
                                         const std::filesystem::path& dataFolder,
                                         const std::vector<std::filesystem::path>& archived);

// The archive's name: "Mon Dec 21, 2009 (143015) Harbour Street - Demo.Zip": the run's start
// date, the time of day at which the name is built, and the office: its company name and the name
// of its data folder, without the characters a file name of another system may not hold (without
// an office: "Mon Dec 21, 2009 (143015).Zip", as archives were named before).
std::string backupArchiveName(Date started, int hour, int minute, int second, const BackupOffice& office = {});
// "Mon Dec 21, 2009": the date as the archive name writes it.
std::string backupDateText(Date d);
// Whether a file name is one the backup gives its archives, with or without the office (any
// letter case of ".Zip").
bool isBackupArchiveName(const std::string& name);

// The records the archive and the local copy hold: every live client record, whatever it lacks
// (another dBase program sharing the table writes companies without a first name and clients
// without a code; the program's own spare records are retired, so deleted); live days with a
// person code, a date and a day record.
bool backupClientRecord(tables::WorkArea& record);
bool backupScheduleRecord(tables::WorkArea& record);

// The local copy's record test of both tables: advances the progress first, then the archive's
// test of the client table (mode 1) or of the schedule table (mode 2).
bool LOCALCOPYCOUNTER(const std::function<void()>& oProgress, int nMode, tables::WorkArea& record);

// Copies the records of `area` that pass `test` into `file` (table and memo file), walking the
// table in its natural order whatever order is active; the area's order and position stay. A memo
// that cannot be read goes to `unreadable` (see WorkArea::copyTo).
uint32_t copyTableRecords(tables::WorkArea& area, const std::filesystem::path& file,
                          const tables::WorkArea::RecordTest& test,
                          const tables::WorkArea::UnreadableMemo& unreadable = {});

// A record that an archive or a local copy holds without what of it cannot be read for good (a
// memo whose block lies past the memo file's end, or whose length runs past it): the rest of the
// office is copied all the same. A day whose day record cannot be read is left out: a day is
// nothing without it, and a part of it taken as it stands could book what nobody booked; Repair
// Databases leaves it out too, so the archive restores the office that Repair makes. A client is
// kept with that memo empty, as Repair keeps it: the code, the name and the telephones are what
// the days booking the client find again.
struct IncompleteRecord {
  bool day = false;        // a day left out; else a client kept with a memo emptied
  std::string personCode;  // a day's, trimmed
  std::string date;        // a day's, yyyymmdd
  std::string client;      // a client's name and code: "Smith, John (SMTH0001)"
  std::string field;       // the client's memo emptied, as a user reads its name ("Comments")
  std::string damage;      // the engine's words
};
// What a copy of one of the office's tables for an archive or a local copy could not read, noted
// in `into` as it goes: the record test of the schedule's copy leaves out a day whose text the
// test cannot judge, and the memo handler of either copy (WorkArea::copyTo) notes a memo it
// copies empty. Both refer to this object: it outlives the copy.
struct UnreadableNotes {
  std::vector<IncompleteRecord>& into;
  bool days;  // the schedule table's records; else the client table's

  void note(tables::WorkArea& record, int field, const tables::TableError& e) const;
  tables::WorkArea::RecordTest test(const tables::WorkArea::RecordTest& base) const;
  tables::WorkArea::UnreadableMemo memo() const;
};
// "The Schedule of Dr. Berg on 03/05/24", "The Comments of Smith, John (SMTH0001)": the record as
// a notice names it.
std::string incompleteRecordName(const IncompleteRecord& record);
// What the system log says of it: `copy` (the archive by its name, "The local copy") lacks the
// day, or holds the client without the memo, why, and that Repair Databases is the cure.
std::string incompleteRecordLogLine(const std::string& copy, const IncompleteRecord& record);
// The notice of a copy made without what cannot be read: `made` (its first lines, "The Archive Was
// Made:|..."), the records (the first few; how many more, which the system log names), that every
// other record is in it, and Repair Databases as the cure.
std::string incompleteCopyText(const std::string& made, const std::vector<IncompleteRecord>& records);
// The text of the mail of a copy: `attached` ("Backup File Attached"), then, for a copy made
// without records, every one of them, a line each, and Repair Databases as the cure.
std::string attachedMailText(const std::string& attached, const std::vector<IncompleteRecord>& records);

struct BackupJob {
  tables::WorkArea* clients = nullptr;
  tables::WorkArea* schedule = nullptr;
  std::filesystem::path dataFolder;    // holds the settings file
  std::filesystem::path backupFolder;  // where the archive goes
  std::filesystem::path tempRoot;      // the work copies go to a private folder made in here
  Date started;
  // The time of day when the name is built: hour, minute, second (default: the clock).
  std::function<void(int& hour, int& minute, int& second)> timeOfDay;
  // When not empty: a twin of the archive is made here for the mail, with the SMTP password of
  // its settings file masked; earlier twins in this folder are removed first.
  std::filesystem::path twinFolder;
  // Called after the work copies, before the archive (traces).
  std::function<void(const std::string& archive)> creating;
};

struct BackupOutcome {
  bool archived = false;
  std::filesystem::path archive;  // the name, also when it could not be written
  std::filesystem::path twin;     // the mail's twin, when one was made
  std::string problem;            // why not, for the trace
  std::string userText;           // why not, for the user, when the user or an administrator can mend it
  std::vector<IncompleteRecord> incomplete;  // made without these
};

// Work copies, archive "Clients.DBF"[, "Clients.FPT"], "VTLData.DBF", "VTLData.FPT",
// "Vantrel.INI"; each table keeps its own layout, so a dBase III table comes with its ".DBT"
// memo file in place of the ".FPT". The archive is named and noted with the office (the company
// name of the settings file it holds, and the data folder). The work copies go with their folder
// on every path. A missing settings file makes no archive. A record that cannot be read for good
// is copied as IncompleteRecord says and named in the outcome; other table errors of the copies
// are caught and reported as the problem.
BackupOutcome writeBackupArchive(const BackupJob& job);

// Deletes from `folder` the backup archives of `office` whose last-write date lies more than
// `retention` days before `today`, never `keep`; 0 keeps every archive. Another office's archives
// in the same folder, and those whose office cannot be told, stay. Returns the names deleted.
std::vector<std::string> purgeOldArchives(const std::filesystem::path& folder, int retention, Date today,
                                          const BackupOffice& office, const std::filesystem::path& keep = {});

struct LocalCopyJob {
  tables::WorkArea* clients = nullptr;
  tables::WorkArea* schedule = nullptr;
  std::filesystem::path dataFolder;  // holds the settings file
  std::filesystem::path userFolder;  // the local copy's folder
  std::function<void()> tick;        // one step per record examined
};

struct LocalCopyOutcome {
  bool copied = false;
  bool settingsCopied = false;  // false: no settings file in the data folder, the old copy stays
  std::string problem;
  std::vector<IncompleteRecord> incomplete;  // made without these
};

// Both tables with fresh index files (client tags ClientCode, Name, Phone_1..3; schedule tags
// ByAcct, ByDate) and the settings file, each built under a private folder of the user folder
// and moved into place only when all of it was made, so a failed run keeps the previous copy. A
// record that cannot be read for good is copied as in the archive (IncompleteRecord).
LocalCopyOutcome makeLocalCopy(const LocalCopyJob& job);

}  // namespace vt
