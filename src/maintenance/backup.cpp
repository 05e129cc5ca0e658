#include "maintenance/backup.h"

#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <fstream>
#include <regex>
#include <system_error>

#include "app/services.h"
#include "app/settings_reader.h"
#include "data/safety_stamp.h"
#include "data/table_defs.h"
#include "maintenance/table_rewrite.h"
#include "maintenance/work_folder.h"
#include "maintenance/zip_files.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"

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

// The archive's copy of a table: the records of `area` that pass `test`, in the table's own
// layout. A table another dBase program made (dBase III with its ".DBT" memos, FoxPro 2) is
// copied as such, so that the restore gives that program back a table it reads.
void copyKeepingLayout(WorkArea& area, const fs::path& file, const WorkArea::RecordTest& test) {
  if (inProgramLayout(area)) {
    copyTableRecords(area, file, test);
    return;
  }
  tables::DbfFile::createLike(file, area.table());
  auto copy = WorkArea::open(file, "", tables::OpenOptions{false, false, nullptr, false});
  copy->appendFrom(area.path(), test);
}

// The memo file of a work copy, whichever kind its table has; empty when it has none.
fs::path memoOf(const fs::path& table) {
  for (const char* ext : {".FPT", ".DBT"}) {
    const fs::path memo = fs::path(table).replace_extension(ext);
    if (fs::exists(memo)) return memo;
  }
  return {};
}

}  // namespace

std::string backupDateText(Date d) {
  return CDOW(d).substr(0, 3) + " " + CMONTH(d).substr(0, 3) + " " + std::to_string(d.day()) + ", " +
         std::to_string(d.year());
}

std::string backupArchiveName(Date started, int hour, int minute, int second) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d%02d%02d", hour % 100, minute % 100, second % 100);
  return backupDateText(started) + " (" + time + ").Zip";
}

bool isBackupArchiveName(const std::string& name) {
  static const std::regex pattern(R"(^[A-Z][a-z]{2} [A-Z][a-z]{2} \d{1,2}, \d{4} \(\d{6}\)\.[Zz][Ii][Pp]$)");
  return std::regex_match(name, pattern);
}

bool backupClientRecord(WorkArea& record) {
  return !record.deleted() && filled(record, "FirstName") && filled(record, "ClientID");
}

bool backupScheduleRecord(WorkArea& record) {
  return !record.deleted() && filled(record, "AcctID") && filled(record, "ApptDate") && filled(record, "Schedule");
}

bool LOCALCOPYCOUNTER(const std::function<void()>& oProgress, int nMode, WorkArea& record) {
  if (oProgress) oProgress();
  if (record.deleted()) return false;
  if (nMode == 1) return true;
  return filled(record, "AcctID") && filled(record, "ApptDate") && filled(record, "Schedule");
}

uint32_t copyTableRecords(WorkArea& area, const fs::path& file, const WorkArea::RecordTest& test) {
  NaturalOrder natural(area);
  return area.copyTo(file, test);
}

BackupOutcome writeBackupArchive(const BackupJob& job) {
  BackupOutcome out;
  try {
    PrivateFolder work(job.tempRoot, "vantrel-backup-");
    copyKeepingLayout(*job.clients, work.file("Clients.DBF"), backupClientRecord);
    copyKeepingLayout(*job.schedule, work.file("VTLData.DBF"), backupScheduleRecord);
    std::vector<std::string> files;
    for (const char* table : {"Clients.DBF", "VTLData.DBF"}) {
      files.push_back(work.file(table).string());
      if (const fs::path memo = memoOf(work.file(table)); !memo.empty()) files.push_back(memo.string());
    }
    // The settings file as it is now, under the name the archive gives it. Without it the list
    // names a file that does not exist, and no archive is made.
    const fs::path settingsFile = fileInFolder(job.dataFolder, kSettingsFileName);
    const fs::path settingsCopy = work.file("Vantrel.INI");
    if (tables::holdsOtherThanFile(settingsFile)) {
      out.problem = "\"" + settingsFile.string() + "\" is not a regular file (a link or a pipe); it was not read";
      out.userText = nonRegularFileText(settingsFile);
      return out;
    }
    if (fs::exists(settingsFile)) copyWholeFile(settingsFile, settingsCopy);
    files.push_back(settingsCopy.string());

    int hour = 0, minute = 0, second = 0;
    (job.timeOfDay ? job.timeOfDay : clockTime)(hour, minute, second);
    out.archive = job.backupFolder / backupArchiveName(job.started, hour, minute, second);
    if (job.creating) job.creating(out.archive.string());
    std::error_code ec;
    fs::remove(out.archive, ec);
    out.archived = ZIPFILE(files, out.archive.string());
    if (!out.archived) {
      out.problem = fs::exists(settingsCopy) ? "the archive could not be written" : "no settings file";
      return out;
    }
    if (!job.twinFolder.empty()) {
      fs::create_directories(job.twinFolder, ec);
      for (const fs::directory_entry& e : fs::directory_iterator(job.twinFolder, ec))
        if (isBackupArchiveName(e.path().filename().string())) fs::remove(e.path(), ec);
      const std::string masked = maskSettingsSecrets(readWhole(settingsCopy));
      std::ofstream(settingsCopy, std::ios::binary | std::ios::trunc) << masked;
      const fs::path twin = job.twinFolder / out.archive.filename();
      if (ZIPFILE(files, twin.string())) out.twin = twin;
    }
  } catch (const tables::TableError& e) {
    out.archived = false;
    out.problem = e.what();
  } catch (const fs::filesystem_error& e) {
    out.archived = false;
    out.problem = e.what();
  }
  return out;
}

std::vector<std::string> purgeOldArchives(const fs::path& folder, int retention, Date today, const fs::path& keep) {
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
    if (today - written > retention && fs::remove(e.path(), ec)) deleted.push_back(name);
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
      copyTableRecords(*t.area, copy, [&](WorkArea& r) { return LOCALCOPYCOUNTER(job.tick, t.mode, r); });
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
