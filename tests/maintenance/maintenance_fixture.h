#pragma once
// A scratch office for the backup, local copy and restore tests: the shared tables open in a data
// folder with a settings file, a few clients and days, some of them the kind a backup leaves out.

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <map>

#include "../data/data_fixture.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "maintenance/backup.h"

namespace vt::test {

inline std::string shellWord(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Runs a Python program (the system interpreter, with the dBase reader) with the given arguments.
inline std::string python(const std::string& code, const std::vector<std::filesystem::path>& args = {},
                          int* status = nullptr) {
  ScratchFolder scripts;
  std::string command = "/usr/bin/python3 " + shellWord(scripts.write("s.py", code));
  for (const auto& a : args) command += " " + shellWord(a);
  return runCommand(command + " 2>&1", status);
}

// Sets a file's last-write time to noon of a day (local time).
inline void dateFile(const std::filesystem::path& file, int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  utimbuf times{when, when};
  ::utime(file.c_str(), &times);
}

// Every regular file of a folder (not below it) with its bytes.
inline std::map<std::string, std::string> folderBytes(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().filename().string()] = ScratchFolder::read(e.path());
  return files;
}

class OfficeTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    folder.write("Vantrel.Ini", "[Office]\r\nSMTP Server=mail.example.com\r\nSMTP Password=s3cret\r\n");
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    tables::WorkArea& clients = dataTables().select(kClientAlias);
    appendClients(clients, {{"SMTH0001", "John", "Smith", "5551234567"},
                            {"JONE0001", "Mary", "Jones", ""},
                            {"", "NoCode", "Person", "5550000000"},
                            {"BLNK0001", "", "Company Only", ""}});
    // A retired client: the key character 19 and "Deleted", marked deleted.
    appendClients(clients, {{kRetiredKey, "Old", "Gone", ""}});
    clients.goTo(clients.recCount());
    ASSERT_TRUE(clients.rlock());
    clients.deleteRecord();
    clients.unlock();
    tables::WorkArea& schedule = dataTables().select(kScheduleAlias);
    appendDay(schedule, "SMITH", "20091221", "day one");
    appendDay(schedule, "SMITH", "20091222", "day two");
    appendDay(schedule, "JONES", "20091221", "");        // an empty day
    appendDay(schedule, "", "20091223", "no person");   // no person code
    appendDay(schedule, kRetiredKey, kRetiredKey, "retired");
    schedule.goTo(schedule.recCount());
    ASSERT_TRUE(schedule.rlock());
    schedule.deleteRecord();
    schedule.unlock();
    joinUserList();  // the hidden user-list record
  }

  static void appendDay(tables::WorkArea& schedule, const char* person, const char* date, const char* day) {
    ASSERT_TRUE(schedule.appendBlank());
    schedule.put("AcctID", tables::Value(person));
    schedule.put("ApptDate", tables::Value(date));
    schedule.put("Schedule", tables::Value(day));
    schedule.unlock();
  }

  // The backup of this office into `backups` (its work copies made there too), started on
  // 21 December 2009.
  BackupJob backupJob(const std::filesystem::path& backups) {
    BackupJob j;
    j.clients = &clients();
    j.schedule = &schedule();
    j.dataFolder = folder.path();
    j.backupFolder = backups;
    j.tempRoot = backups;
    j.started = Date::fromYmd(2009, 12, 21);
    return j;
  }

  tables::WorkArea& clients() { return dataTables().select(kClientAlias); }
  tables::WorkArea& schedule() { return dataTables().select(kScheduleAlias); }

  // What another dBase reader finds in a table: one line per record, "*" before a deleted one.
  static std::string readTable(const std::filesystem::path& table, const std::string& fields) {
    return python("import dbf, sys\n"
                  "t = dbf.Table(sys.argv[1])\n"
                  "t.open()\n"
                  "for r in t:\n"
                  "  print(('*' if dbf.is_deleted(r) else '') + '|'.join(str(r[f]).strip() for f in '" + fields +
                      "'.split()))\n",
                  {table});
  }
};

}  // namespace vt::test
