#include "maintenance/backup.h"

#include <sys/stat.h>
#include <acl/libacl.h>
#include <sys/acl.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>
#include <system_error>

#include "app/services.h"
#include "app/settings_reader.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "data/lookups.h"
#include "data/safety_stamp.h"
#include "data/table_defs.h"
#include "data/table_trouble.h"
#include "maintenance/table_rewrite.h"
#include "maintenance/work_folder.h"
#include "maintenance/zip_files.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"
#include "platform/zip/zip_archive.h"
#include "text/normalise.h"

namespace vt {

namespace fs = std::filesystem;
using tables::WorkArea;

namespace {

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

bool filled(WorkArea& record, const char* field) {
  const int index = record.fieldIndex(field);
  return index >= 0 && !blank(record.get(index).text());
}

void clockTime(int& hour, int& minute, int& second) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  hour = local.tm_hour;
  minute = local.tm_min;
  second = local.tm_sec;
}

std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The natural order for the length of a copy, the area's own order again afterwards.
struct NaturalOrder {
  WorkArea& area;
  size_t was;
  explicit NaturalOrder(WorkArea& a) : area(a), was(a.orderNumber()) { area.setOrder(size_t(0)); }
  ~NaturalOrder() {
    const uint32_t recno = area.recNo();
    const bool eof = area.eof();
    area.setOrder(was);
    if (!eof) area.goTo(recno);
  }
};

// The table's files ".DBF", ".FPT" and ".CDX" in `from` take the place of those in `to`; a file
// the new set lacks is removed from `to`.
void moveTableFiles(const fs::path& from, const fs::path& to, const std::string& table) {
  for (const char* ext : {".DBF", ".FPT", ".CDX"}) {
    const fs::path made = from / (table + ext);
    const fs::path old = fileInFolder(to, table + ext);
    if (fs::exists(made)) {
      if (old.filename() != made.filename()) fs::remove(old);
      fs::rename(made, to / (table + ext));
    } else {
      fs::remove(old);
    }
  }
}

// A field's text, trimmed; empty where the table has no such field.
std::string trimmedField(WorkArea& record, const char* field) {
  const int index = record.fieldIndex(field);
  return index < 0 ? std::string() : AllTrim(record.get(index).text());
}

// "Smith, John (SMTH0001)": a client as a notice names it, whatever of it is on file.
std::string clientLabel(WorkArea& record) {
  const std::string last = trimmedField(record, "LastName"), first = trimmedField(record, "FirstName");
  const std::string code = trimmedField(record, "ClientID");
  std::string name = last.empty() || first.empty() ? last + first : last + ", " + first;
  if (!code.empty()) name += (name.empty() ? "(" : " (") + code + ")";
  return name.empty() ? "Client Record " + std::to_string(record.recNo()) : name;
}

// The copy of one of the office's tables: the records of `area` that `test` takes, whatever of
// them cannot be read noted in `notes`.
void copyPastUnreadable(WorkArea& area, const fs::path& file, const WorkArea::RecordTest& test,
                        const UnreadableNotes& notes) {
  copyTableRecords(area, file, notes.test(test), notes.memo());
}

// The archive's copy of a table, as copyPastUnreadable, in the table's own layout. A table another
// dBase program made (dBase III with its ".DBT" memos, FoxPro 2) is copied as such, so that the
// restore gives that program back a table it reads.
void copyKeepingLayout(WorkArea& area, const fs::path& file, const WorkArea::RecordTest& test,
                       const UnreadableNotes& notes) {
  if (inProgramLayout(area)) {
    copyPastUnreadable(area, file, test, notes);
    return;
  }
  tables::DbfFile::createLike(file, area.table());
  auto copy = WorkArea::open(file, "", tables::OpenOptions{false, false, nullptr, false});
  copy->appendFrom(area.path(), notes.test(test), notes.memo());
}

// The memo file of a table (a work copy, or a table of the data folder under any letter case),
// whichever kind it has; empty when it has none.
fs::path memoOf(const fs::path& table) {
  for (const char* ext : {".FPT", ".DBT"}) {
    const fs::path memo = fileInFolder(table.parent_path(), table.stem().string() + ext);
    std::error_code ec;
    if (fs::exists(memo, ec)) return memo;
  }
  return {};
}

}  // namespace

std::string backupDateText(Date d) {
  return CDOW(d).substr(0, 3) + " " + CMONTH(d).substr(0, 3) + " " + std::to_string(d.day()) + ", " +
         std::to_string(d.year());
}

namespace {

constexpr const char* kNoteMark = "Vantrel Backup";
constexpr const char* kNoteCompany = "CompanyName=";
constexpr const char* kNoteFolder = "DataFolder=";
// The most of a company or folder name an archive's name carries.
constexpr size_t kLongestNamePart = 40;

// The company name a settings text gives (the default name when it has no statement).
std::string companyOf(std::string_view settingsText) {
  Settings read;
  ConfigureContext ctx;
  applySettingsText(read, ctx, settingsText);
  return AllTrim(read.Company_Name);
}

// A part of a file name from `text` (UTF-8): the characters no file name of another system holds
// (a copy of the backup folder may go to a stick) and control characters become blanks, blanks
// run together, and it is cut to a length a list shows.
std::string fileNamePart(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 32 || c == 127 || std::string_view("/\\:*?\"<>|").find(char(c)) != std::string_view::npos) c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += char(c);
  }
  if (out.size() > kLongestNamePart) {
    out.resize(kLongestNamePart);
    // Not in the middle of a character.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  return out;
}

// The folder's own name ("/srv/office/" gives "office").
std::string ownName(const fs::path& folder) {
  return (folder.has_filename() ? folder.filename() : folder.parent_path().filename()).string();
}

// Whether two data folders are one office's: the same folder here, or the same own name. A
// station that mounts the share at a path of its own sees the folder under its own name all the
// same, where the path before it is the station's.
bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  // Letter case aside (a share's names may be typed in either), ASCII's only: the names are UTF-8.
  const auto folded = [](const fs::path& folder) {
    std::string name = eitherToUtf8(ownName(folder.lexically_normal()));
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
  };
  const std::string name = folded(a);
  return !name.empty() && name == folded(b);
}

// A settings text's statements as the reader takes them, in one order whatever the file's.
std::vector<SettingsStatement> sortedStatements(std::string_view text) {
  std::vector<SettingsStatement> statements = settingsStatements(text);
  std::sort(statements.begin(), statements.end());
  return statements;
}

// Whether two settings texts, both read, hold the same statements: comments, blank lines, the
// order of the lines and the blanks and tabs around a name and its value aside (an office's
// settings file gains a comment line, or is tidied, between two backups).
bool sameStatements(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && sortedStatements(a) == sortedStatements(b);
}

}  // namespace

namespace {

constexpr unsigned kRead = 4, kWrite = 2, kSearch = 1;

// The entries of a file's access ACL that decide what a member of a group may do there (libacl
// gives a file without an ACL of its own the entries of its mode). False when it cannot be read.
struct AccessEntries {
  unsigned mask = 7, others = 0;
  std::vector<unsigned> ownGroup;      // the group's: the owning group's where the file is of it, one naming it
  std::vector<unsigned> namedUsers;    // a user the ACL names (the owner aside)
  std::vector<unsigned> namedGroups;   // another group the ACL names
};

bool readAccessEntries(const fs::path& file, const struct stat& st, gid_t group, AccessEntries& out) {
  acl_t acl = ::acl_get_file(file.c_str(), ACL_TYPE_ACCESS);
  if (!acl) {
    // A file system without ACLs: the mode's bits alone.
    if (errno != ENOTSUP && errno != ENOSYS) return false;
    if (st.st_gid == group) out.ownGroup.push_back((st.st_mode >> 3) & 7);
    out.others = st.st_mode & 7;
    return true;
  }
  bool read = true;
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t set;
    if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &set) != 0) {
      read = false;
      break;
    }
    const unsigned permissions = (::acl_get_perm(set, ACL_READ) == 1 ? kRead : 0) |
                                 (::acl_get_perm(set, ACL_WRITE) == 1 ? kWrite : 0) |
                                 (::acl_get_perm(set, ACL_EXECUTE) == 1 ? kSearch : 0);
    gid_t named = 0;
    if (tag == ACL_GROUP) {
      void* qualifier = ::acl_get_qualifier(entry);
      if (!qualifier) {
        read = false;
        break;
      }
      named = *static_cast<gid_t*>(qualifier);
      ::acl_free(qualifier);
    }
    switch (tag) {
      case ACL_GROUP_OBJ:
        if (st.st_gid == group) out.ownGroup.push_back(permissions);
        break;
      case ACL_GROUP: (named == group ? out.ownGroup : out.namedGroups).push_back(permissions); break;
      case ACL_USER: out.namedUsers.push_back(permissions); break;
      case ACL_MASK: out.mask = permissions; break;
      case ACL_OTHER: out.others = permissions; break;
      default: break;
    }
  }
  ::acl_free(acl);
  return read;
}

// Whether a member of `group` may do `wanted` (of kRead, kWrite, kSearch) there, as the system
// decides it: an entry for the group grants it all, within the mask; where no entry is for the
// group, the others' entry does. With `everyMember`, also every member the ACL can single out: a
// user it names (whose own entry alone counts, within the mask), and, where the group's rights are
// the others', a member of a group it names (whose entry counts then). The owner's entry singles
// out nobody: an owner may change the mode at will. An ACL that cannot be read grants nothing.
bool groupMay(const fs::path& file, const struct stat& st, gid_t group, unsigned wanted, bool everyMember) {
  const auto grants = [wanted](unsigned permissions) { return (permissions & wanted) == wanted; };
  AccessEntries e;
  if (!readAccessEntries(file, st, group, e)) return false;
  const auto withinMask = [&](unsigned permissions) { return grants(permissions & e.mask); };
  const bool forGroup = !e.ownGroup.empty();
  if (forGroup ? std::none_of(e.ownGroup.begin(), e.ownGroup.end(), withinMask) : !grants(e.others)) return false;
  if (!everyMember) return true;
  if (!std::all_of(e.namedUsers.begin(), e.namedUsers.end(), withinMask)) return false;
  return forGroup || std::all_of(e.namedGroups.begin(), e.namedGroups.end(), withinMask);
}

// The same for a file or folder of that group; false for one of another group or not there.
bool groupsOwnMay(const fs::path& file, gid_t group, unsigned wanted, bool folder, bool everyMember) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode) == folder && st.st_gid == group &&
         groupMay(file, st, group, wanted, everyMember);
}

// Whether every member of `group` reaches `folder`: may search every folder above it.
bool groupReaches(const fs::path& folder, gid_t group) {
  std::error_code ec;
  const fs::path real = fs::canonical(folder, ec);
  if (ec) return false;
  for (fs::path above = real.parent_path();; above = above.parent_path()) {
    struct stat st {};
    if (::stat(above.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !groupMay(above, st, group, kSearch, true))
      return false;
    if (above == above.parent_path()) return true;
  }
}

}  // namespace

std::optional<gid_t> archiveReadingGroup(const fs::path& backupFolder, const fs::path& dataFolder,
                                         const std::vector<fs::path>& archived) {
  struct stat data {};
  if (::stat(dataFolder.c_str(), &data) != 0) return std::nullopt;
  const gid_t group = data.st_gid;
  if (!groupsOwnMay(backupFolder, group, kWrite | kSearch, true, false)) return std::nullopt;
  // Every member reads the data already: reaches the folder, lists it and reads every file the
  // archive takes. One member an ACL shuts out of any of it (a user named with less, a mask)
  // would read it all in the archive.
  if (!groupsOwnMay(dataFolder, group, kRead | kSearch, true, true) || !groupReaches(dataFolder, group))
    return std::nullopt;
  for (const fs::path& file : archived)
    if (!groupsOwnMay(file, group, kRead, false, true)) return std::nullopt;
  return group;
}

BackupOffice officeOfFolder(const fs::path& dataFolder) {
  BackupOffice office;
  std::error_code ec;
  office.folder = fs::absolute(dataFolder, ec).lexically_normal();
  if (!office.folder.has_filename()) office.folder = office.folder.parent_path();  // "/srv/office/"
  office.settings = readFolderFile(dataFolder, kSettingsFileName).text;
  office.company = companyOf(office.settings);
  return office;
}

std::string backupOfficeNote(const BackupOffice& office) {
  const auto oneLine = [](std::string text) {
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    return text;
  };
  // UTF-8 throughout, as a zip's comment must be (libzip refuses any other): the company name is
  // in the settings' code page, the folder's path as the file system gives it (bytes that are no
  // UTF-8 read as the code page).
  return std::string(kNoteMark) + "\r\n" + kNoteCompany + oneLine(toUtf8(office.company)) + "\r\n" + kNoteFolder +
         oneLine(eitherToUtf8(office.folder.string())) + "\r\n";
}

BackupOffice officeFromNote(const std::string& note) {
  BackupOffice office;
  std::vector<std::string> lines;
  for (size_t at = 0; at < note.size();) {
    const size_t end = std::min(note.find('\n', at), note.size());
    std::string line = note.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  if (lines.empty() || lines[0] != kNoteMark) return office;
  for (const std::string& line : lines) {
    if (line.rfind(kNoteCompany, 0) == 0) {
      // Written in UTF-8; a note written in the code page as it stood is taken as it is.
      office.company = eitherToCodePage(line.substr(std::strlen(kNoteCompany)));
    } else if (line.rfind(kNoteFolder, 0) == 0) office.folder = line.substr(std::strlen(kNoteFolder));
  }
  return office;
}

BackupOffice officeOfArchive(const fs::path& archive) {
  std::string note, settingsText;
  const bool noted = zip::archiveComment(archive, note);
  const bool held = zip::readEntryText(archive, kSettingsFileName, settingsText, tables::kLargestTextFile);
  BackupOffice office = noted ? officeFromNote(note) : BackupOffice();
  if (!office.known()) {
    office = BackupOffice();
    if (held) office.company = companyOf(settingsText);
  }
  if (held) office.settings = settingsText;
  return office;
}

bool anotherOffice(const BackupOffice& held, const BackupOffice& here) {
  if (!held.known()) return false;
  if (Upper(AllTrim(held.company)) != Upper(AllTrim(here.company))) return true;
  if (held.folder.empty() || sameFolder(held.folder, here.folder)) return false;
  // A folder of another name may be this office's folder as another station mounts it (a desk
  // names its mount as it likes): the office's settings tell.
  return !sameStatements(held.settings, here.settings);
}

std::string backupArchiveName(Date started, int hour, int minute, int second, const BackupOffice& office) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d%02d%02d", hour % 100, minute % 100, second % 100);
  std::string name = backupDateText(started) + " (" + time + ")";
  std::string who = fileNamePart(toUtf8(office.company));
  if (const std::string folder = fileNamePart(eitherToUtf8(ownName(office.folder))); !folder.empty())
    who += (who.empty() ? "" : " - ") + folder;
  if (!who.empty()) name += " " + who;
  return name + ".Zip";
}

bool isBackupArchiveName(const std::string& name) {
  static const std::regex pattern(R"(^[A-Z][a-z]{2} [A-Z][a-z]{2} \d{1,2}, \d{4} \(\d{6}\)( [^/]+)?\.[Zz][Ii][Pp]$)");
  return std::regex_match(name, pattern);
}

bool backupClientRecord(WorkArea& record) { return !record.deleted(); }

bool backupScheduleRecord(WorkArea& record) {
  return !record.deleted() && filled(record, "AcctID") && filled(record, "ApptDate") && filled(record, "Schedule");
}

bool LOCALCOPYCOUNTER(const std::function<void()>& oProgress, int nMode, WorkArea& record) {
  if (oProgress) oProgress();
  return nMode == 1 ? backupClientRecord(record) : backupScheduleRecord(record);
}

void UnreadableNotes::note(WorkArea& record, int field, const tables::TableError& e) const {
  IncompleteRecord r;
  r.day = days;
  r.damage = e.what();
  if (days) {
    r.personCode = trimmedField(record, "AcctID");
    r.date = trimmedField(record, "ApptDate");
  } else {
    r.client = clientLabel(record);
    r.field = PROPER(record.field(field).name);
  }
  into.push_back(std::move(r));
}

WorkArea::RecordTest UnreadableNotes::test(const WorkArea::RecordTest& base) const {
  if (!days) return base;
  return [this, base](WorkArea& record) {
    try {
      if (!base(record)) return false;
      // The day's text is read here, whatever the base test read: a day it takes is copied whole
      // or left out, never copied without its text.
      if (const int text = record.fieldIndex("Schedule"); text >= 0) record.get(text);
      return true;
    } catch (const tables::TableError& e) {
      if (e.code() != tables::TableErrc::CorruptMemo) throw;
      note(record, -1, e);
      return false;
    }
  };
}

WorkArea::UnreadableMemo UnreadableNotes::memo() const {
  return [this](WorkArea& record, int field, const tables::TableError& e) { note(record, field, e); };
}

uint32_t copyTableRecords(WorkArea& area, const fs::path& file, const WorkArea::RecordTest& test,
                          const WorkArea::UnreadableMemo& unreadable) {
  NaturalOrder natural(area);
  return area.copyTo(file, test, unreadable);
}

std::string incompleteRecordName(const IncompleteRecord& record) {
  if (record.day) return "The Schedule of " + scheduleDayName(record.personCode, record.date);
  return "The " + record.field + " of " + record.client;
}

std::string incompleteRecordLogLine(const std::string& copy, const IncompleteRecord& record) {
  const std::string why = " (" + record.damage + "): " + kRepairDatabasesLine + " leaves ";
  if (record.day)
    return copy + " lacks the schedule of " + scheduleDayName(record.personCode, record.date) +
           ", which cannot be read" + why + "that day out";
  return copy + " holds " + record.client + " without the " + record.field + ", which cannot be read" + why +
         "them out and keeps the client";
}

std::string incompleteCopyText(const std::string& made, const std::vector<IncompleteRecord>& records) {
  // The first few by name; a notice of a few lines is read, the log holds every one.
  constexpr size_t kNamed = 5;
  std::string text = made + "|But What Follows Cannot Be Read|and Is Not in It:";
  for (size_t i = 0; i < records.size() && i < kNamed; ++i) text += "|" + boxLiteral(incompleteRecordName(records[i]));
  if (records.size() > kNamed) {
    const size_t more = records.size() - kNamed;
    text += "|and " + std::to_string(more) + (more == 1 ? " Other Record" : " Other Records") + " (the System Log Names " +
            (more == 1 ? "It)" : "Them)");
  }
  return text + "|Every Other Record Is in It.||" + kRepairDatabasesLine + "|Leaves Out What Cannot Be Read.";
}

std::string attachedMailText(const std::string& attached, const std::vector<IncompleteRecord>& records) {
  if (records.empty()) return attached;
  std::string text = attached + "\r\n\r\nWhat follows cannot be read and is not in the archive; every other record is in it:\r\n";
  for (const IncompleteRecord& r : records) text += incompleteRecordName(r) + "\r\n";
  return text + kRepairDatabasesLine + " leaves out what cannot be read.\r\n";
}

BackupOutcome writeBackupArchive(const BackupJob& job) {
  BackupOutcome out;
  try {
    PrivateFolder work(job.tempRoot, "vantrel-backup-");
    copyKeepingLayout(*job.clients, work.file("Clients.DBF"), backupClientRecord, {out.incomplete, false});
    copyKeepingLayout(*job.schedule, work.file("VTLData.DBF"), backupScheduleRecord, {out.incomplete, true});
    std::vector<std::string> files;
    for (const char* table : {"Clients.DBF", "VTLData.DBF"}) {
      files.push_back(work.file(table).string());
      if (const fs::path memo = memoOf(work.file(table)); !memo.empty()) files.push_back(memo.string());
    }
    // The settings file as it is now, under the name the archive gives it. Without it the list
    // names a file that does not exist, and no archive is made.
    const fs::path settingsFile = fileInFolder(job.dataFolder, kSettingsFileName);
    // The files of the data folder the archive's entries come from.
    std::vector<fs::path> archived = {settingsFile};
    for (const WorkArea* area : {job.clients, job.schedule}) {
      archived.push_back(area->path());
      if (const fs::path memo = memoOf(area->path()); !memo.empty()) archived.push_back(memo);
    }
    const fs::path settingsCopy = work.file("Vantrel.INI");
    if (tables::holdsOtherThanFile(settingsFile)) {
      out.problem = "\"" + settingsFile.string() + "\" is not a regular file (a link or a pipe); it was not read";
      out.userText = nonRegularFileText(settingsFile);
      return out;
    }
    if (fs::exists(settingsFile)) copyWholeFile(settingsFile, settingsCopy);
    files.push_back(settingsCopy.string());

    // The office the archive holds: the company name of the settings file it holds, and the folder.
    BackupOffice office = officeOfFolder(job.dataFolder);
    office.company = companyOf(readWhole(settingsCopy));
    const std::string note = backupOfficeNote(office);

    int hour = 0, minute = 0, second = 0;
    (job.timeOfDay ? job.timeOfDay : clockTime)(hour, minute, second);
    out.archive = job.backupFolder / backupArchiveName(job.started, hour, minute, second, office);
    if (job.creating) job.creating(out.archive.string());
    std::error_code ec;
    fs::remove(out.archive, ec);
    std::string why;
    out.archived =
        ZIPFILE(files, out.archive.string(), note, &why, archiveReadingGroup(job.backupFolder, job.dataFolder, archived));
    if (!out.archived) {
      if (!fs::exists(settingsCopy)) {
        out.problem = "no settings file";
        out.userText = "The Settings File Is Missing from|\"" + job.dataFolder.string() + "\".|Nothing Was Archived.";
      } else {
        out.problem = "the archive could not be written: " + why;
        out.userText = "The Archive Could Not Be Written in|\"" + job.backupFolder.string() + "\"|(" + why + ").";
      }
      return out;
    }
    if (!job.twinFolder.empty()) {
      fs::create_directories(job.twinFolder, ec);
      for (const fs::directory_entry& e : fs::directory_iterator(job.twinFolder, ec))
        if (isBackupArchiveName(e.path().filename().string())) fs::remove(e.path(), ec);
      const std::string masked = maskSettingsSecrets(readWhole(settingsCopy));
      std::ofstream(settingsCopy, std::ios::binary | std::ios::trunc) << masked;
      const fs::path twin = job.twinFolder / out.archive.filename();
      if (ZIPFILE(files, twin.string(), note)) out.twin = twin;
    }
  } catch (const tables::TableError& e) {
    out.archived = false;
    out.problem = e.what();
    out.userText = "The Tables Could Not Be Copied for the Archive|(" + out.problem + ").";
  } catch (const fs::filesystem_error& e) {
    out.archived = false;
    out.problem = e.what();
    out.userText = "The Work Copies Could Not Be Made in|\"" + job.tempRoot.string() + "\"|(" + e.code().message() + ").";
  }
  return out;
}

std::vector<std::string> purgeOldArchives(const fs::path& folder, int retention, Date today, const BackupOffice& office,
                                          const fs::path& keep) {
  std::vector<std::string> deleted;
  if (retention <= 0) return deleted;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file(ec) || !isBackupArchiveName(name)) continue;
    if (!keep.empty() && fs::equivalent(e.path(), keep, ec)) continue;
    struct stat st {};
    if (::stat(e.path().c_str(), &st) != 0) continue;
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    const Date written = Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    if (today - written <= retention) continue;
    // Offices may share the backup folder: only this office's own archives go; one whose office
    // cannot be told (damaged, or holding neither note nor settings file) stays.
    const BackupOffice held = officeOfArchive(e.path());
    if (!held.known() || anotherOffice(held, office)) continue;
    if (fs::remove(e.path(), ec)) deleted.push_back(name);
  }
  return deleted;
}

LocalCopyOutcome makeLocalCopy(const LocalCopyJob& job) {
  LocalCopyOutcome out;
  try {
    makeCopiesFolder(job.userFolder);
    PrivateFolder work(job.userFolder, ".local-copy-");
    struct Table {
      WorkArea* area;
      const char* name;
      int mode;
      std::vector<TagSpec> tags;
    };
    for (const Table& t : {Table{job.clients, kClientTable, 1, clientTags()}, Table{job.schedule, kScheduleTable, 2, scheduleTags()}}) {
      const fs::path copy = work.file(std::string(t.name) + ".DBF");
      copyPastUnreadable(*t.area, copy, [&](WorkArea& r) { return LOCALCOPYCOUNTER(job.tick, t.mode, r); },
                         {out.incomplete, t.mode == 2});
      auto local = WorkArea::open(copy, "LocalDBF", tables::OpenOptions{false, false, nullptr, false});
      std::vector<tables::TagRequest> requests;
      for (const TagSpec& tag : t.tags) requests.push_back({tag.name, tag.key, tag.condition, tag.unique});
      tables::indexOn(*local, requests);  // the table's own (structural) index file
    }
    const fs::path settingsFile = fileInFolder(job.dataFolder, kSettingsFileName);
    out.settingsCopied = fs::is_regular_file(settingsFile) && copyWholeFile(settingsFile, work.file(kSettingsFileName));
    // Everything is made: now it takes the old copy's place.
    moveTableFiles(work.path(), job.userFolder, kClientTable);
    moveTableFiles(work.path(), job.userFolder, kScheduleTable);
    if (out.settingsCopied) {
      const fs::path old = fileInFolder(job.userFolder, kSettingsFileName);
      if (old.filename() != kSettingsFileName) fs::remove(old);
      fs::rename(work.file(kSettingsFileName), job.userFolder / kSettingsFileName);
    }
    tables::keepFilesPrivate(job.userFolder);
    out.copied = true;
  } catch (const tables::TableError& e) {
    out.problem = e.what();
  } catch (const fs::filesystem_error& e) {
    out.problem = e.what();
  }
  return out;
}

}  // namespace vt
