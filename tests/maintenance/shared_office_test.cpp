// An office folder shared by several accounts: what one account's repair, purge, restore or load
// leaves is the office group's to write, and the start of another account finishes what a killed
// job left. The start acts only on a swap journal the program could have written, and no file of
// the folder with a fixed name is ever opened through a link another account planted there.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "app/run_context.h"
#include "app/settings_reader.h"
#include "core/xstring.h"
#include "data/folder_swap.h"
#include "data/schedule_repair.h"
#include "import/import_run.h"
#include "maintenance/backup.h"
#include "maintenance/load_switch.h"
#include "maintenance/purge.h"
#include "maintenance/rebuild.h"
#include "maintenance/restore.h"
#include "maintenance/work_folder.h"
#include "maintenance_fixture.h"
#include "other_account.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;
using tables::Value;
using tables::WorkArea;

constexpr gid_t kOffice = 4100;        // the office's group
constexpr uid_t kAdministrator = 4101;  // two accounts of it, each with a group of its own
constexpr uid_t kReceptionist = 4102;

// Runs `work` in a child process as `account` (the office group its second group, the umask
// Debian's 022 unless given) and answers whether it ended with true; false when it failed or was
// killed.
bool asAccount(uid_t account, const std::function<bool()>& work, mode_t umask = 022) {
  dataTables().closeAll();
  const pid_t child = ::fork();
  if (child == 0) {
    const gid_t groups[] = {kOffice};
    if (::setgroups(1, groups) != 0 || ::setgid(account) != 0 || ::setuid(account) != 0) ::_exit(2);
    ::umask(umask);
    bool done = false;
    try {
      done = work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    ::_exit(done ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every file and folder below `folder` that the office group may not write, or that is not the
// group's, with its owner, group and mode.
std::vector<std::string> notTheOfficesToWrite(const fs::path& folder) {
  std::vector<std::string> wrong;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    const bool isFolder = S_ISDIR(st.st_mode);
    const mode_t needed = S_IRGRP | S_IWGRP | (isFolder ? S_IXGRP | S_ISGID : 0);
    if (st.st_gid != kOffice || (st.st_mode & needed) != needed || (st.st_mode & S_IWOTH) != 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%o", unsigned(st.st_mode & 07777));
      wrong.push_back(e.path().lexically_relative(folder).string() + " " + std::to_string(st.st_uid) + ":" +
                      std::to_string(st.st_gid) + " " + mode);
    }
  }
  return wrong;
}

// Every file and folder of `folder` and below that is not the office's as a 2770 folder makes it
// (files 0660, folders 2770, the office's group), with its owner, group and mode.
std::vector<std::string> notAsTheOfficesOwn(const fs::path& folder) {
  std::vector<std::string> wrong;
  const auto look = [&](const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    const mode_t wanted = S_ISDIR(st.st_mode) ? 02770 : 0660;
    if (st.st_gid != kOffice || (st.st_mode & 07777) != wanted) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%o", unsigned(st.st_mode & 07777));
      wrong.push_back((p == folder ? "." : p.lexically_relative(folder).string()) + " " + std::to_string(st.st_uid) +
                      ":" + std::to_string(st.st_gid) + " " + mode);
    }
  };
  look(folder);
  for (const auto& e : fs::recursive_directory_iterator(folder)) look(e.path());
  return wrong;
}

// Whether `account` (of the office's group) opens every file of `folder` and below to read and
// write, and lists and makes files in every folder; what it cannot goes to the test's log.
bool opensEverything(uid_t account, const fs::path& folder) {
  return asAccount(account, [&] {
    bool all = true;
    const auto refused = [&](const fs::path& p) {
      std::fprintf(stderr, "refused to %u: %s\n", unsigned(account), p.c_str());
      all = false;
    };
    const auto look = [&](const fs::path& p) {
      if (fs::is_directory(fs::symlink_status(p))) {
        if (::access(p.c_str(), R_OK | W_OK | X_OK) != 0) refused(p);
        return;
      }
      const int fd = ::open(p.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return refused(p);
      ::close(fd);
    };
    look(folder);
    for (const auto& e : fs::recursive_directory_iterator(folder)) look(e.path());
    return all;
  });
}

// The schedule repair's hooks with nothing shown and nothing played; what it tells goes to the
// test's log.
RepairHooks silentRepair() {
  RepairHooks h;
  h.openConsole = [] {};
  h.trace = [](const std::string&, const std::string&, bool) {};
  h.ding = h.gong = [] {};
  h.alert = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  h.stopExchange = h.startExchange = h.reloadView = [] {};
  return h;
}

// Everything below a folder, by name, with the bytes of its files and the targets of its links.
std::map<std::string, std::string> tree(const fs::path& folder) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = e.path().lexically_relative(folder).string();
    if (e.is_symlink()) all[name] = "-> " + fs::read_symlink(e.path()).string();
    else all[name] = e.is_regular_file() ? ScratchFolder::read(e.path()) : "<folder>";
  }
  return all;
}

// Every file and folder below `folder` that another account could read or enter (files not 0600,
// folders not 0700), with its mode.
std::vector<std::string> notTheUsersAlone(const fs::path& folder) {
  std::vector<std::string> open;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    if ((st.st_mode & 0777) != (S_ISDIR(st.st_mode) ? 0700u : 0600u)) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%o", unsigned(st.st_mode & 07777));
      open.push_back(e.path().lexically_relative(folder).string() + " " + mode);
    }
  }
  return open;
}

// The office's folder is made where the other accounts reach it.
class SharedOffice : public ReachedByOtherAccounts<OfficeTest> {
 protected:
  void SetUp() override {
    if (!reached()) GTEST_SKIP() << kNoPlaceOthersReach;
    OfficeTest::SetUp();
  }

  // The office's folder as the README's recipe sets it up: the office's group, the set-group-id
  // bit on folders, the group's to write, closed to others.
  void shareTheFolder() {
    dataTables().closeAll();
    fs::remove(folder.file("Vantrel.Lck"));
    ASSERT_EQ(::chown(folder.path().c_str(), 0, kOffice), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 02770), 0);
    for (const auto& e : fs::recursive_directory_iterator(folder.path())) {
      ASSERT_EQ(::chown(e.path().c_str(), 0, kOffice), 0);
      ASSERT_EQ(::chmod(e.path().c_str(), e.is_directory() ? 02770 : 0660), 0);
    }
  }

  // The administrator's own folder, which only the administrator reads: an archive of the office
  // (returned), a copy of its files for a load ("Transfer"), and the folders a repair's copies and
  // work table go to ("Pre-Repair", "Work").
  fs::path administratorsOwn(const ScratchFolder& own) {
    const BackupOutcome archived = writeBackupArchive(backupJob(own.path()));
    EXPECT_TRUE(archived.archived) << archived.problem;
    dataTables().closeAll();
    for (const char* n : {"Transfer", "Pre-Repair", "Work"}) fs::create_directory(own.file(n));
    for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT", "Vantrel.Ini"})
      fs::copy_file(folder.file(n), own.file("Transfer") / n);
    for (const auto& e : fs::recursive_directory_iterator(own.path()))
      EXPECT_EQ(::chown(e.path().c_str(), kAdministrator, kAdministrator), 0);
    EXPECT_EQ(::chown(own.path().c_str(), kAdministrator, kAdministrator), 0);
    return archived.archive;
  }

  // The jobs as an administrator runs them on the office's folder: the purge of 22 December
  // 2009, the restore of an archive, the load of a folder.
  bool purgeADay() {
    PurgeJob j;
    j.dataFolder = folder.path();
    j.from = j.to = Date::fromYmd(2009, 12, 22);
    return takeScheduleForPurge() && purgeScheduleDays(j).purged;
  }
  bool restoreFrom(const fs::path& archive) {
    RestoreJob j;
    j.archive = archive;
    j.dataFolder = folder.path();
    return restoreArchiveFiles(j).ok();
  }
  bool loadFrom(const fs::path& transfer) { return loadFromFolder(transfer.string() + "/", folder.path()).alert.empty(); }

  // The second account's start, after which it books a day and changes a client.
  bool receptionistStartsAndSaves(const std::string& date) { return startsAndSaves(kReceptionist, date); }

  // A station's start by `account` (an administrator's builds what index is missing), after
  // which it books a day (as "RECEPT", whoever books it) and changes a client.
  bool startsAndSaves(uid_t account, const std::string& date, mode_t umask = 022) {
    return asAccount(account, [&] {
      s.IsSystemAdmin = account == kAdministrator;
      apply();
      resetDataFilesState();
      finishInterruptedSwap();
      if (!OPENSYSTEMDATAFILES(true)) {
        for (const std::string& a : alerts) std::fprintf(stderr, "%s\n", a.c_str());
        return false;
      }
      WorkArea& days = schedule();
      if (!days.appendBlank()) return false;
      days.put("AcctID", Value("RECEPT"));
      days.put("ApptDate", Value(date));
      days.put("Schedule", Value("booked by the receptionist"));
      days.unlock();
      WorkArea& c = clients();
      c.setOrder("ClientCode");
      if (!c.seek(Value("JONE0001")) || !c.rlock()) return false;
      c.put("FirstName", Value("Mary " + date));
      c.unlock();
      dataTables().closeAll();
      return true;
    }, umask);
  }

  // What the receptionist saved, read back here.
  bool saved(const std::string& date) {
    auto days = WorkArea::open(fileInFolder(folder.path(), "VTLData.DBF"), "Look", tables::OpenOptions{true, true});
    bool found = false;
    for (uint32_t n = 1; n <= days->recCount() && !found; ++n) {
      days->goTo(n);
      found = Trim(days->get("AcctID").text()) == "RECEPT" && Trim(days->get("ApptDate").text()) == date;
    }
    auto c = WorkArea::open(fileInFolder(folder.path(), "Clients.DBF"), "Look", tables::OpenOptions{true, true});
    bool changed = false;
    for (uint32_t n = 1; n <= c->recCount(); ++n) {
      c->goTo(n);
      changed = changed || Trim(c->get("FirstName").text()) == "Mary " + date;
    }
    return found && changed;
  }
};

TEST_F(SharedOffice, AfterEachMaintenanceJobEveryFileIsTheGroupsAndTheOtherAccountStartsAndSaves) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two accounts of one group";
  ScratchFolder own;
  const fs::path archive = administratorsOwn(own);
  const fs::path transfer = own.file("Transfer");
  const fs::path repairs = own.file("Pre-Repair");
  shareTheFolder();

  const fs::path data = folder.path();
  const auto rebuild = [&](const std::string& stamp, std::function<void(const std::string&)> step) {
    RebuildJob j;
    j.dataFolder = data;
    j.safetyFolder = repairs;
    j.stamp = stamp;
    j.step = std::move(step);
    return rebuildSystemDatabases(j).status == RebuildOutcome::Status::Rebuilt;
  };
  const struct {
    const char* job;
    std::function<bool()> run;
    bool killed;
  } jobs[] = {
      {"rebuild", [&] { return rebuild("20240305-101", {}); }, false},
      {"purge", [&] { return purgeADay(); }, false},
      {"restore", [&] { return restoreFrom(archive); }, false},
      {"load", [&] { return loadFrom(transfer); }, false},
      {"rebuild killed while its files go in",
       [&] {
         return rebuild("20240305-102", [](const std::string& step) {
           if (step == "in VTLData.DBF") ::raise(SIGKILL);
         });
       },
       true},
  };
  int round = 0;
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.job);
    const std::string date = "202401" + std::to_string(10 + ++round);
    EXPECT_EQ(asAccount(kAdministrator, job.run), !job.killed);
    if (job.killed) {
      // The dead job's journal and staging folder are there for the next start, whoever's.
      EXPECT_TRUE(fs::exists(folder.file(kSwapJournal)));
      EXPECT_EQ(notTheOfficesToWrite(data), std::vector<std::string>{});
    }
    EXPECT_TRUE(receptionistStartsAndSaves(date));
    EXPECT_TRUE(saved(date));
    EXPECT_FALSE(fs::exists(folder.file(kSwapJournal)));
    EXPECT_EQ(notTheOfficesToWrite(data), std::vector<std::string>{});
  }
  // Every job left its files and folders in the data folder: the restore's Pre-Restore copy
  // and the claim file among them.
  EXPECT_TRUE(fs::is_directory(folder.file("Pre-Restore")));
  EXPECT_TRUE(fs::exists(folder.file("Vantrel.Lck")));
}

// What another account's station left at the name of a table's journal (a journal of its own under
// a umask that keeps the group out, 0600), or a link, pipe or folder planted there: the repair of
// the databases, the purge and the index build of another account's start all go on, and the
// system log names what was set aside.
TEST_F(SharedOffice, AJournalNoStationCanUseLetsTheRepairThePurgeAndTheStartsIndexBuildGoOn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two accounts of one group";
  constexpr uid_t kThirdAccount = 4103;
  const struct {
    const char* what;
    std::function<void(const fs::path&)> plant;
  } cases[] = {
      {"another account's journal (0600)",
       [](const fs::path& p) {
         FILE* f = std::fopen(p.c_str(), "w");
         std::fputs("a journal of another station", f);
         std::fclose(f);
         ASSERT_EQ(::chown(p.c_str(), kThirdAccount, kThirdAccount), 0);
         ASSERT_EQ(::chmod(p.c_str(), 0600), 0);
       }},
      {"a symbolic link", [](const fs::path& p) { fs::create_symlink("/etc/passwd", p); }},
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
  };
  const fs::path data = folder.path();
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shareTheFolder();
    const auto plantAtBoth = [&] {
      for (const char* n : {"Clients.$RJ", "VTLData.$RJ"}) {
        std::error_code ec;
        fs::remove_all(folder.file(n), ec);
        c.plant(folder.file(n));
      }
    };
    const std::string date = "202402" + std::to_string(10 + ++round);
    plantAtBoth();
    ScratchFolder own;
    ASSERT_EQ(::chown(own.path().c_str(), kAdministrator, kAdministrator), 0);
    EXPECT_TRUE(asAccount(kAdministrator, [&] {
      RebuildJob j;
      j.dataFolder = data;
      j.safetyFolder = own.file("Pre-Repair");
      j.stamp = "20240305-20" + std::to_string(round);
      const RebuildOutcome out = rebuildSystemDatabases(j);
      if (out.status != RebuildOutcome::Status::Rebuilt) std::fprintf(stderr, "rebuild: %d %s\n", int(out.status), out.problem.c_str());
      return out.status == RebuildOutcome::Status::Rebuilt;
    }));
    plantAtBoth();
    EXPECT_TRUE(asAccount(kAdministrator, [&] {
      apply();
      resetDataFilesState();
      if (!OPENSYSTEMDATAFILES(true)) return false;
      PurgeJob j;
      j.dataFolder = data;
      j.from = Date::fromYmd(2009, 12, 22);
      j.to = Date::fromYmd(2009, 12, 22);
      return takeScheduleForPurge() && purgeScheduleDays(j).purged;
    }));
    // The start of another account that finds the client index missing builds it.
    plantAtBoth();
    fs::remove(folder.file("Clients.CDX"));
    EXPECT_TRUE(receptionistStartsAndSaves(date));
    EXPECT_TRUE(fs::exists(folder.file("Clients.CDX")));
    EXPECT_TRUE(saved(date));
    const std::string log = ScratchFolder::read(folder.file("Vantrel.Log"));
    for (const char* n : {"Clients.$RJ: ", "VTLData.$RJ: "}) EXPECT_NE(log.find(n), std::string::npos) << log;
  }
}

// An account whose umask closes what it makes to everyone else (077): each job it runs on the
// office's folder (2770, files 0660) leaves every file the office's group's to read and write,
// new ones and those put in place of others alike, and another account's station starts and saves
// after it. So does its start when an index is missing, which packs the tables and builds it.
TEST_F(SharedOffice, UnderAUmaskThatClosesEverythingEachJobLeavesTheOfficesFilesTheOffices) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two accounts of one group";
  ScratchFolder own;
  const fs::path archive = administratorsOwn(own);
  const fs::path transfer = own.file("Transfer");
  const fs::path data = folder.path();
  const struct {
    const char* job;
    std::function<bool()> run;
  } jobs[] = {
      {"the start that builds the missing indexes",
       [&] {
         fs::remove(folder.file("Clients.CDX"));
         fs::remove(folder.file("VTLData.CDX"));
         return true;  // the administrator's start below builds them
       }},
      {"rebuild",
       [&] {
         RebuildJob j;
         j.dataFolder = data;
         j.safetyFolder = own.file("Pre-Repair");
         j.stamp = "20240305-101";
         return rebuildSystemDatabases(j).status == RebuildOutcome::Status::Rebuilt;
       }},
      {"repair of the schedule",
       [&] {
         apply();
         resetDataFilesState();
         if (!OPENSYSTEMDATAFILES(true)) return false;
         RepairHooks h = silentRepair();
         h.tempFolder = h.workFolder = own.file("Work");
         h.safetyFolder = own.file("Pre-Repair");
         const bool repaired = repairScheduleTable(h).outcome == RepairOutcome::Rebuilt;
         dataTables().closeAll();
         return repaired;
       }},
      {"purge", [&] { return purgeADay(); }},
      {"restore", [&] { return restoreFrom(archive); }},
      {"load", [&] { return loadFrom(transfer); }},
  };
  int round = 0;
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.job);
    shareTheFolder();  // each job on the office's folder as the recipe leaves it
    const std::string date = std::to_string(10 + ++round);
    EXPECT_TRUE(asAccount(kAdministrator, job.run, 077));
    EXPECT_EQ(notAsTheOfficesOwn(data), std::vector<std::string>{});
    EXPECT_TRUE(opensEverything(kReceptionist, data));
    // The administrator's own start, which builds an index that is missing and saves.
    EXPECT_TRUE(startsAndSaves(kAdministrator, "202403" + date, 077));
    EXPECT_TRUE(fs::exists(folder.file("Clients.CDX")));
    EXPECT_TRUE(fs::exists(folder.file("VTLData.CDX")));
    EXPECT_EQ(notAsTheOfficesOwn(data), std::vector<std::string>{});
    EXPECT_TRUE(receptionistStartsAndSaves("202404" + date));
    EXPECT_TRUE(saved("202404" + date));
    EXPECT_EQ(notAsTheOfficesOwn(data), std::vector<std::string>{});
    EXPECT_TRUE(opensEverything(kReceptionist, data));
  }
}

// A repair of the schedule whose rebuild fails part way, on the office's folder (2770, tables
// 0660): the schedule comes back from the safety copy, which is the user's alone, as the office's
// files again, in the folder's group and shared mode, and the other account opens it and saves.
TEST_F(SharedOffice, AFailedRepairGivesTheScheduleBackToTheWholeOffice) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two accounts of one group";
  // Whatever the umask, the files come back no more open than those they replace (0660).
  const struct {
    mode_t umask;
    mode_t mode;  // what the schedule's files come back with
  } cases[] = {{007, 0660}, {022, 0660}, {077, 0660}};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("umask " + std::to_string(c.umask));
    shareTheFolder();
    const std::string before = ScratchFolder::read(folder.file("VTLData.DBF"));
    ScratchFolder home;  // the administrator's own folder: the work table and the safety copy
    ASSERT_EQ(::chown(home.path().c_str(), kAdministrator, kAdministrator), 0);
    const bool repaired = asAccount(
        kAdministrator,
        [&] {
          apply();
          resetDataFilesState();
          if (!OPENSYSTEMDATAFILES(true)) return false;
          RepairHooks h;
          h.openConsole = [] {};
          // The work table's memo file goes just before the rebuild: the rebuild fails after the
          // table was emptied, and the safety copy must give it back.
          h.trace = [&](const std::string& text, const std::string&, bool) {
            if (text != "Recreating Schedule...") return;
            for (const auto& e : fs::directory_iterator(home.path()))
              if (e.path().filename().string().rfind("Repair-", 0) == 0) fs::remove(e.path() / "NewSched.FPT");
          };
          h.ding = h.gong = [] {};
          std::vector<std::string> told;
          h.alert = [&](const std::string& text) { told.push_back(text); };
          h.stopExchange = h.startExchange = h.reloadView = [] {};
          h.tempFolder = h.workFolder = home.path();
          h.safetyFolder = home.file("Pre-Repair");
          const RepairResult r = repairScheduleTable(h);
          dataTables().closeAll();
          for (const std::string& t : told) std::fprintf(stderr, "%s\n", t.c_str());
          return r.outcome == RepairOutcome::RebuildFailed && told == std::vector<std::string>{repairRestoredText(r.safetyCopy)};
        },
        c.umask);
    EXPECT_TRUE(repaired);
    EXPECT_EQ(ScratchFolder::read(folder.file("VTLData.DBF")), before);
    for (const char* name : {"VTLData.DBF", "VTLData.FPT", "VTLData.CDX"}) {
      struct stat st {};
      ASSERT_EQ(::lstat(folder.file(name).c_str(), &st), 0) << name;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
      EXPECT_EQ(st.st_gid, kOffice) << name;
      EXPECT_EQ(st.st_mode & 07777, c.mode) << name;
    }
    EXPECT_EQ(notTheOfficesToWrite(folder.path()), std::vector<std::string>{});
    const std::string date = "202402" + std::to_string(10 + ++round);
    EXPECT_TRUE(receptionistStartsAndSaves(date));
    EXPECT_TRUE(saved(date));
  }
}

// A restore by an account whose umask lets others read what it makes (Debian's 022), or closes
// it to everyone (077): each file it puts in place takes the mode of the one it replaces, never
// more open than the folder lets others in. The settings file, which may hold the mail password,
// stays closed to others, and the office's group reads it still.
TEST_F(SharedOffice, ARestoredFileTakesTheModeOfTheFileItReplacesNoMoreOpenThanTheFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as an account of the office";
  ScratchFolder own;
  const fs::path archive = administratorsOwn(own);
  const auto modes = [&] {
    std::string out;
    for (const char* name : {"Vantrel.Ini", "Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT"}) {
      struct stat st {};
      char mode[16];
      std::snprintf(mode, sizeof mode, "%o", ::lstat(folder.file(name).c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u);
      out += std::string(out.empty() ? "" : " ") + name + " " + mode;
    }
    return out;
  };
  for (const mode_t umask : {mode_t(022), mode_t(077)}) {
    SCOPED_TRACE("umask " + std::to_string(umask));
    shareTheFolder();
    ASSERT_EQ(::chmod(folder.file("Vantrel.Ini").c_str(), 0640), 0);
    ASSERT_TRUE(asAccount(kAdministrator, [&] { return restoreFrom(archive); }, umask));
    EXPECT_EQ(modes(), "Vantrel.Ini 640 Clients.DBF 660 Clients.FPT 660 VTLData.DBF 660 VTLData.FPT 660");
    // Without a settings file to replace, it is the office's like any new file of the folder.
    fs::remove(folder.file("Vantrel.Ini"));
    ASSERT_TRUE(asAccount(kAdministrator, [&] { return restoreFrom(archive); }, umask));
    EXPECT_EQ(modes(), "Vantrel.Ini 660 Clients.DBF 660 Clients.FPT 660 VTLData.DBF 660 VTLData.FPT 660");
    EXPECT_TRUE(receptionistStartsAndSaves("20240301"));
  }
}

// What a station keeps in the user's own folder (the program folder, the default backup folder,
// the copies a repair, rebuild, import or local copy leaves) is closed to every other account under
// Debian's umask 022; a backup folder the user chose keeps its own mode, its archive the user's.
TEST_F(SharedOffice, TheUsersOwnFolderIsTheUsersAloneWhateverTheUmask) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as an account of the office";
  ScratchFolder home;    // the administrator's XDG data folder
  ScratchFolder chosen;  // a backup folder of the administrator's choice, open to read
  for (const fs::path& p : {home.path(), chosen.path()}) {
    ASSERT_EQ(::chown(p.c_str(), kAdministrator, kAdministrator), 0);
    ASSERT_EQ(::chmod(p.c_str(), 0755), 0);
  }
  shareTheFolder();
  const fs::path data = folder.path();
  fs::path archive;
  const bool done = asAccount(kAdministrator, [&] {
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    const fs::path own = USERDATAPATH();
    Settings completed = s;
    completed.IsSystemAdmin = true;
    completed.SuppressBackup = false;
    completed.cBackUpPath.clear();
    ConfigureContext ctx;
    ctx.cDataPathName = data;
    ctx.cUserDirectory = own;
    completeSettings(completed, ctx);
    apply();
    resetDataFilesState();
    if (!OPENSYSTEMDATAFILES(true)) return false;
    const auto step = [](const char* what, bool ok) {
      if (!ok) std::fprintf(stderr, "%s failed\n", what);
      return ok;
    };
    bool ok = step("default backup", writeBackupArchive(backupJob(completed.cBackUpPath)).archived);
    ok = step("chosen backup", writeBackupArchive(backupJob(chosen.path())).archived) && ok;
    ok = step("import copy", !writeSafetyCopy(clients(), own.string()).empty()) && ok;
    LocalCopyJob local;
    local.clients = &clients();
    local.schedule = &schedule();
    local.dataFolder = data;
    local.userFolder = own;
    ok = step("local copy", makeLocalCopy(local).copied) && ok;
    dataTables().closeAll();
    RebuildJob rebuild;
    rebuild.dataFolder = data;
    rebuild.safetyFolder = own / "Pre-Repair";
    rebuild.stamp = "20240305-101";
    ok = step("rebuild", rebuildSystemDatabases(rebuild).status == RebuildOutcome::Status::Rebuilt) && ok;
    resetDataFilesState();
    if (!OPENSYSTEMDATAFILES(true)) return false;
    ok = step("repair", repairScheduleTable(silentRepair()).outcome == RepairOutcome::Rebuilt) && ok;
    dataTables().closeAll();
    return ok;
  });
  EXPECT_TRUE(done);
  const fs::path own = home.file("Vantrel");
  for (const char* made : {"Daily Backups", "Pre-Repair", "Pre-Import", "Clients.DBF", "VTLData.DBF"})
    EXPECT_TRUE(fs::exists(own / made)) << made;
  EXPECT_EQ(notTheUsersAlone(own), std::vector<std::string>{});
  struct stat st {};
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(chosen.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u) << "a folder the user chose keeps its mode";
  int archives = 0;
  for (const auto& e : fs::directory_iterator(chosen.path())) {
    ++archives;
    ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
  }
  EXPECT_EQ(archives, 1);
}

// Journals another account could plant: each is refused whole, nothing outside the data folder
// changes, and the journal is left for the administrator to look at.
TEST_F(SharedOffice, APlantedJournalIsRefusedAndNothingOutsideTheFolderChanges) {
  dataTables().closeAll();
  ScratchFolder outside;
  outside.write("Clients.DBF", "the user's own file");
  outside.write("home/.profile", "the user's login script");
  outside.write("Vantrel.Swp", "VTSWAP\nstaging\t.swap-rebuild-AbC123\naside\t.swap-rebuild-AbC123/old\nend\n");
  const std::string out = outside.path().string();
  const std::string up = "../" + outside.path().filename().string();
  const auto journal = [](const std::string& staging, const std::string& aside, const std::string& current,
                          const std::string& staged) {
    return "VTSWAP\nstaging\t" + staging + "\naside\t" + aside + "\nfile\t" + current + "\t" + staged + "\nend\n";
  };
  const std::string staging = ".swap-rebuild-AbC123";
  const struct {
    const char* what;
    std::string journal;
    std::function<void()> plant;
  } cases[] = {
      {"a staging folder that is a link", journal(staging, staging + "/old", "Clients.DBF", "Clients.DBF"),
       [&] { fs::create_directory_symlink(outside.path(), folder.file(staging)); }},
      {"a staging folder outside", journal(up, up + "/old", "Clients.DBF", "Clients.DBF"), [] {}},
      {"an absolute staging folder", journal(out, out + "/old", "Clients.DBF", "Clients.DBF"), [] {}},
      {"a staging folder of another form", journal("home", "home/old", "Clients.DBF", "Clients.DBF"), [] {}},
      {"an aside folder outside", journal(staging, up + "/home", "Clients.DBF", "Clients.DBF"),
       [&] { fs::create_directory(folder.file(staging)); }},
      {"an aside folder through a link", journal(staging, "Pre-Restore/x", "Clients.DBF", "Clients.DBF"),
       [&] {
         fs::create_directory(folder.file(staging));
         fs::create_directory_symlink(outside.path(), folder.file("Pre-Restore"));
       }},
      {"a staging folder's aside folder that is a link", journal(staging, staging + "/old", "Clients.DBF", "Clients.DBF"),
       [&] {
         fs::create_directory(folder.file(staging));
         fs::create_directory_symlink(outside.file("home"), folder.file(staging + "/old"));
       }},
      {"a file outside", journal(staging, staging + "/old", up + "/home/.profile", ""),
       [&] { fs::create_directory(folder.file(staging)); }},
      {"a file no swap replaces", journal(staging, staging + "/old", ".profile", ".profile"),
       [&] { fs::create_directory(folder.file(staging)); }},
      {"a staged file of another name", journal(staging, staging + "/old", "Clients.DBF", "evil.so"),
       [&] { fs::create_directory(folder.file(staging)); }},
      {"a staged file that is a link", journal(staging, staging + "/old", "Clients.DBF", "Clients.DBF"),
       [&] {
         fs::create_directory(folder.file(staging));
         fs::create_symlink(outside.file("Clients.DBF"), folder.file(staging + "/Clients.DBF"));
       }},
      {"a journal that is a link", "", [&] { fs::create_symlink(outside.file("Vantrel.Swp"), folder.file(kSwapJournal)); }},
      {"a journal with more after its end", journal(staging, staging + "/old", "Clients.DBF", "") + "file\tVTLData.DBF\t\n",
       [&] { fs::create_directory(folder.file(staging)); }},
  };
  const auto outsideBefore = tree(outside.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    if (!c.journal.empty()) folder.write(kSwapJournal, c.journal);
    const auto before = tree(folder.path());
    EXPECT_EQ(recoverInterruptedSwap(folder.path()), SwapRecovery::Refused);
    EXPECT_EQ(tree(outside.path()), outsideBefore);
    auto after = tree(folder.path());
    after.erase("Vantrel.Lck");  // the claim taken to look at the journal
    auto expected = before;
    expected.erase("Vantrel.Lck");
    EXPECT_EQ(after, expected);
    for (const auto& e : fs::directory_iterator(folder.path()))
      if (e.path().filename() != "Vantrel.Lck" && (e.is_symlink() || !e.is_regular_file() || e.path().filename() == kSwapJournal))
        fs::remove_all(e.path());
  }
  // The start tells it and opens nothing.
  fs::create_directory(folder.file(staging));
  folder.write(kSwapJournal, journal(staging, staging + "/old", ".bashrc", ".bashrc"));
  resetDataFilesState();
  EXPECT_FALSE(OPENSYSTEMDATAFILES(true));
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back(),
            "The Data Folder Is Damaged!|\"Vantrel.Swp\" Was Not Written by This Program.|Contact Your System Administrator.");
  EXPECT_FALSE(dataTables().used(kClientAlias));
  EXPECT_TRUE(fs::exists(folder.file(kSwapJournal)));
}

// The swap's fixed names: a link planted at the journal's draft or at the claim file is never
// written through; the job goes on with files of its own.
TEST_F(SharedOffice, LinksPlantedAtTheSwapsFixedNamesAreNotFollowed) {
  ScratchFolder outside;
  const fs::path privateFile = outside.write("private", "the user's own file");
  for (const char* name : {"Vantrel.Sw$", "Vantrel.Lck"}) {
    SCOPED_TRACE(name);
    dataTables().closeAll();
    fs::remove(folder.file("Vantrel.Lck"));
    fs::create_symlink(privateFile, folder.file(name));
    ASSERT_TRUE(takeScheduleForPurge());
    PurgeJob j;
    j.dataFolder = folder.path();
    j.from = Date::fromYmd(2009, 12, 22);
    j.to = Date::fromYmd(2009, 12, 22);
    const PurgeOutcome purged = purgeScheduleDays(j);
    EXPECT_TRUE(purged.purged) << purged.problem;
    EXPECT_EQ(ScratchFolder::read(privateFile), "the user's own file");
    EXPECT_FALSE(fs::is_symlink(folder.file(name)));
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
  }
}

}  // namespace
}  // namespace vt::test
