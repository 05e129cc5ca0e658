// Creating, indexing and opening the data tables in a scratch data folder.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/quit.h"
#include "app/user_list.h"
#include "child_process.h"
#include "core/xstring.h"
#include "data/folder_swap.h"
#include "data/table_defs.h"
#include "data_fixture.h"
#include "faulty_writes.h"
#include "fuse_mount.h"
#include "index_partners.h"
#include "planted.h"
#include "platform/tables/table_error.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/file.h"
#include "platform/tables/sharing.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::OpenOptions;
using tables::Value;
using tables::WorkArea;

// The table's fields as the independent reader lists them: "name type(width)" joined by "; ".
std::string fieldsByReader(const std::filesystem::path& table) {
  return [&] {
    std::string out = runPython(
        "import dbf\n"
        "t = dbf.Table(\"" + table.string() + "\")\n"
        "t.open()\n"
        "print(\"; \".join(t.structure()))\n"
        "t.close()\n");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }();
}

using DataFiles = DataFolderTest;

TEST_F(DataFiles, AdministratorsFirstOpenCreatesTheTables) {
  s.Show_ToDo_List = true;
  apply();
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  EXPECT_TRUE(Not_Configured());
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(folderFiles(), (std::vector<std::string>{"Clients.CDX", "Clients.DBF", "Clients.FPT",
                                                     "VTLData.CDX", "VTLData.DBF", "VTLData.FPT",
                                                     "VTLToDo.DBF", "VTLToDo.FPT", "Vantrel.Lck"}));
  EXPECT_EQ(fieldsByReader(folder.file("VTLData.DBF")), "acctid C(8); apptdate C(8); schedule M");
  EXPECT_EQ(fieldsByReader(folder.file("Clients.DBF")),
            "clientid C(8); firstname C(30); lastname C(25); dayphone C(14); busphone C(14); "
            "address1 C(40); address2 C(40); city C(40); state C(3); zipcode C(10); "
            "cellphone C(14); fax C(14); prefphone C(1); email C(61); dob D; spousefn C(41); "
            "spouseln C(41); spousedob D; alert L; comments M; userdata M");

  // The reader does not know the variant type; the header says what the table holds.
  const std::string todo = ScratchFolder::read(folder.file("VTLToDo.DBF"));
  ASSERT_GE(todo.size(), 32u + 4 * 32u);
  EXPECT_EQ(static_cast<unsigned char>(todo[0]), 0x30);
  struct Field {
    const char* name;
    char type;
    int width;
  };
  const Field expected[] = {{"USERNAME", 'C', 16}, {"ROW", 'N', 4}, {"COLUMN", 'N', 4}, {"ITEMLIST", 'V', 10}};
  for (size_t i = 0; i < 4; ++i) {
    const std::string d = todo.substr(32 + 32 * i, 32);
    EXPECT_EQ(std::string(d.c_str()), expected[i].name);
    EXPECT_EQ(d[11], expected[i].type);
    EXPECT_EQ(static_cast<unsigned char>(d[16]), expected[i].width);
  }
  EXPECT_EQ(todo[32 + 4 * 32], '\x0D');

  // The tables are open where the rest of the program expects them.
  tables::Workspace& ws = dataTables();
  ASSERT_NE(ws.find("Clients"), nullptr);
  ASSERT_NE(ws.find("Schedule"), nullptr);
  ASSERT_NE(ws.find("ToDoList"), nullptr);
  EXPECT_EQ(ws.find("ZipCode"), nullptr);
  EXPECT_TRUE(ws.find("Clients")->shared());

  // A second open of the run keeps the answer of the first.
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_TRUE(Not_Configured());
}

// An office's folder belongs to the office's group and its group may write it: what the first
// start makes there is the group's to write too, whoever started first. A folder its group may
// not write gets nothing more than the umask gives.
TEST_F(DataFiles, WhatTheFirstStartMakesIsWritableByTheFoldersGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder another group";
  const gid_t office = 4;  // a group that is not the user's
  ASSERT_NE(::getegid(), office);
  const mode_t oldMask = ::umask(022);
  for (bool groupWritable : {true, false}) {
    ScratchFolder data;
    ASSERT_EQ(::chown(data.path().c_str(), static_cast<uid_t>(-1), office), 0);
    ASSERT_EQ(::chmod(data.path().c_str(), groupWritable ? 0775 : 0755), 0);
    runState().cDataPathName = data.path().string();
    resetDataFilesState();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    dataTables().closeAll();
    Prefs p;
    ASSERT_TRUE(writePreferences(data.path() / "UserData" / "Ann.CFG", p));
    for (const char* name : {"VTLData.DBF", "VTLData.FPT", "VTLData.CDX", "Clients.DBF", "Clients.CDX", "UserData"}) {
      struct stat st {};
      ASSERT_EQ(::stat((data.path() / name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_gid, office) << name;
      const bool isFolder = S_ISDIR(st.st_mode);
      const mode_t expected = groupWritable ? (isFolder ? 02775 : 0664) : (isFolder ? 0755 : 0644);
      EXPECT_EQ(st.st_mode & 07777, expected) << name << (groupWritable ? " (group-writable folder)" : "");
    }
  }
  ::umask(oldMask);
  runState().cDataPathName = folder.path().string();
}

TEST_F(DataFiles, ClientWidthsFollowTheSettingWhenCreated) {
  s.aFieldLength[0] = 35;
  apply();
  CREATECLIENTFILE();
  auto clients = WorkArea::open(folder.file("Clients.DBF"));
  EXPECT_EQ(clients->field(1).width, 35);
  EXPECT_EQ(clients->field(2).width, 25);
  EXPECT_EQ(clients->fieldCount(), 21u);

  // Nothing of an old table survives its re-creation, its notes included.
  ASSERT_TRUE(clients->appendBlank());
  clients->put("Comments", Value(std::string(5000, 'n')));
  clients.reset();
  const auto memoSize = std::filesystem::file_size(folder.file("Clients.FPT"));
  CREATECLIENTFILE();
  EXPECT_LT(std::filesystem::file_size(folder.file("Clients.FPT")), memoSize);
  EXPECT_EQ(WorkArea::open(folder.file("Clients.DBF"))->recCount(), 0u);
}

TEST_F(DataFiles, UserWhoIsNotAnAdministratorCannotStartInAnEmptyFolder) {
  s.IsSystemAdmin = false;
  s.Show_ToDo_List = true;
  apply();
  EXPECT_FALSE(OPENSYSTEMDATAFILES(true));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "Cannot Find the System Databases!|Contact Your System Administrator.");
  EXPECT_EQ(alertWaves[0], "WahWah.Wav");
  EXPECT_EQ(endStatus, 1);
  EXPECT_TRUE(folderFiles().empty());
}

TEST_F(DataFiles, NoTablesAreCreatedOnADesktop) {
  for (const char* name : {"Desktop", "my desktop", "DESKTOP/"}) {
    SCOPED_TRACE(name);
    std::filesystem::create_directories(folder.path() / name);
    const std::filesystem::path desk = folder.path() / name;
    runState().cDataPathName = desk.string();
    resetDataFilesState();
    alerts.clear();
    EXPECT_FALSE(OPENSYSTEMDATAFILES(true));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Cannot Find the System Databases!|Check Your Network Availability.");
    EXPECT_TRUE(std::filesystem::is_empty(desk));
  }
}

TEST_F(DataFiles, MissingIndexFilesAreRebuiltByAnyUser) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  {
    WorkArea& clients = dataTables().select("Clients");
    appendClients(clients, {{"SMITJOHN", "John", "Smith", "5551234567"},
                            {"XXXXCHER", "Cher", "", "5559876543"},
                            {"GONEGONE", "Gone", "Away"},
                            {"BLNKPHON", "Ann", "Lee"}});
    clients.goTo(3);
    clients.put("ClientID", Value(kRetiredKey));
    clients.deleteRecord();
  }
  dataTables().closeAll();
  std::filesystem::remove(folder.file("Clients.CDX"));

  s.IsSystemAdmin = false;
  apply();
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_TRUE(alerts.empty());
  ASSERT_TRUE(exists("Clients.CDX"));
  // The pack took the retired client away.
  EXPECT_EQ(dataTables().select("Clients").recCount(), 3u);
  EXPECT_EQ(tagKeys("Clients.CDX", "ClientCode"),
            (std::vector<std::string>{"BLNKPHON", "SMITJOHN", "XXXXCHER"}));
  EXPECT_EQ(tagKeys("Clients.CDX", "Name"),
            (std::vector<std::string>{PadR("CHER", 24), PadR("LEE, ANN", 24), "SMITH, JOHN" + Space(13)}));
  EXPECT_EQ(tagKeys("Clients.CDX", "Phone_1"), (std::vector<std::string>{"5551234567    ", "5559876543    "}));
  EXPECT_TRUE(tagKeys("Clients.CDX", "Phone_2").empty());

  // Clients in name order from the first; days by person code.
  WorkArea& clients = dataTables().select("Clients");
  EXPECT_EQ(clients.orderNumber(), 2u);
  EXPECT_EQ(clients.get("ClientID").text(), "XXXXCHER");
  WorkArea& sched = dataTables().select("Schedule");
  ASSERT_NE(sched.activeOrder(), nullptr);
  EXPECT_EQ(Upper(sched.activeOrder()->tagName()), "BYACCT");
  // The open index follows what is written through the work area.
  ASSERT_TRUE(clients.appendBlank());
  clients.put("ClientID", Value("ADAMAMY0"));
  clients.put("LastName", Value("Adams"));
  clients.put("DayPhone", Value("5550000000"));
  clients.unlock();
  EXPECT_EQ(tagKeys("Clients.CDX", "Name").front(), PadR("ADAMS, ", 24));
  EXPECT_EQ(tagKeys("Clients.CDX", "Phone_1").front(), "5550000000    ");
}

TEST_F(DataFiles, TableInUseElsewhereIsNotErased) {
  CREATESCHEDULEFILE();
  {
    auto other = WorkArea::open(folder.file("VTLData.DBF"), "Other");
    ASSERT_TRUE(other->appendBlank());
    other->put("AcctID", Value("SMITHJ00"));
    other->unlock();
    try {
      CREATESCHEDULEFILE();
      ADD_FAILURE() << "the schedule table was re-created under another station";
    } catch (const tables::TableError& e) {
      EXPECT_EQ(e.code(), tables::TableErrc::SharingViolation);
    }
  }
  EXPECT_EQ(WorkArea::open(folder.file("VTLData.DBF"))->recCount(), 1u);
  CREATESCHEDULEFILE();
  EXPECT_EQ(WorkArea::open(folder.file("VTLData.DBF"))->recCount(), 0u);
}

TEST_F(DataFiles, IndexTagsInTheirOrderWithTheirTexts) {
  CREATECLIENTFILE();
  CREATECLIENTINDEX();
  CREATESCHEDULEFILE();
  CREATESCHEDULEINDEX();
  expectTags("Clients.CDX",
             {{"CLIENTCODE", "ClientID", "", false},
              {"NAME", "Upper(PadR(IIf(Empty(LastName),\"\",Trim(LastName)+\", \")+FirstName,24))", "", false},
              {"PHONE_1", "DayPhone", "!Empty(DayPhone)", false},
              {"PHONE_2", "BusPhone", "!Empty(BusPhone)", false},
              {"PHONE_3", "CellPhone", "!Empty(CellPhone)", false}});
  expectTags("VTLData.CDX", {{"BYACCT", "AcctID+ApptDate", "", false}, {"BYDATE", "ApptDate+AcctID", "", false}});
  auto clients = cdx::CdxFile::open(folder.file("Clients.CDX"), true);
  EXPECT_EQ(clients->tag(2)->keyLength(), 24);
  EXPECT_EQ(cdx::CdxFile::open(folder.file("VTLData.CDX"), true)->tag(1)->keyLength(), 16);
}

TEST_F(DataFiles, NameKeyCutsAtTwentyFourCharacters) {
  s.aFieldLength[0] = 35;
  apply();
  CREATECLIENTFILE();
  {
    auto clients = WorkArea::open(folder.file("Clients.DBF"), "Clients", OpenOptions{false, false});
    ASSERT_TRUE(clients->appendBlank());
    clients->put("LastName", Value(std::string(23, 'q')));
    clients->put("FirstName", Value("Firstname"));
    ASSERT_TRUE(clients->appendBlank());
    clients->put("FirstName", Value(std::string(30, 'f')));
  }
  CREATECLIENTINDEX();
  EXPECT_EQ(tagKeys("Clients.CDX", "Name"),
            (std::vector<std::string>{std::string(24, 'F'), std::string(23, 'Q') + ","}));
}

TEST_F(DataFiles, SchedulePackDropsIncompleteAndRetiredDays) {
  CREATESCHEDULEFILE();
  {
    auto sched = WorkArea::open(folder.file("VTLData.DBF"), "Schedule", OpenOptions{false, false});
    struct Day {
      const char* acct;
      const char* date;
      const char* text;
      bool deleted;
    };
    for (const Day& d : {Day{"SMITHJ00", "20261212", "\xE7 1234.50\xAE", false},
                         Day{"SMITHJ00", "20261213", "", false},
                         Day{"", "20261214", "x", false},
                         Day{"JONESM00", "", "x", false},
                         Day{kRetiredKey, kRetiredKey, "old", true},
                         Day{"JONESM00", "20261212", "\xE7 0042.00\xAE", false}}) {
      ASSERT_TRUE(sched->appendBlank());
      sched->put("AcctID", Value(d.acct));
      sched->put("ApptDate", Value(d.date));
      sched->put("Schedule", Value(d.text));
      if (d.deleted) sched->deleteRecord();
    }
  }
  CREATESCHEDULEINDEX();
  auto sched = WorkArea::open(folder.file("VTLData.DBF"));
  EXPECT_EQ(sched->recCount(), 2u);
  EXPECT_EQ(tagKeys("VTLData.CDX", "ByAcct"), (std::vector<std::string>{"JONESM0020261212", "SMITHJ0020261212"}));
  EXPECT_EQ(tagKeys("VTLData.CDX", "ByDate"), (std::vector<std::string>{"20261212JONESM00", "20261212SMITHJ00"}));
  auto file = cdx::CdxFile::open(folder.file("VTLData.CDX"), true);
  EXPECT_EQ(file->tag(1)->name(), "BYACCT");
  EXPECT_EQ(file->tag(2)->name(), "BYDATE");
}

TEST_F(DataFiles, ZapEmptiesTheScheduleOnlyForAnAdministratorOnTheFirstOpen) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  auto addDay = [] {
    WorkArea& sched = dataTables().select("Schedule");
    ASSERT_TRUE(sched.appendBlank());
    sched.put("AcctID", Value("SMITHJ00"));
    sched.put("ApptDate", Value("20261212"));
    sched.put("Schedule", Value("\xE7 1234.50\xAE"));
    sched.unlock();
  };
  addDay();

  // Not an administrator: the sound plays and the schedule stays.
  resetDataFilesState();
  runState().cCommandLine = "/ZAP";
  s.IsSystemAdmin = false;
  apply();
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  EXPECT_EQ(sounds, std::vector<std::string>{"Flush.Wav"});
  EXPECT_EQ(dataTables().select("Schedule").recCount(), 1u);

  // An administrator: emptied once; a reopen later in the run keeps what was written since.
  resetDataFilesState();
  s.IsSystemAdmin = true;
  apply();
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  EXPECT_EQ(dataTables().select("Schedule").recCount(), 0u);
  EXPECT_FALSE(Not_Configured());
  addDay();
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_EQ(dataTables().select("Schedule").recCount(), 1u);
  EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(DataFiles, ToDoTableOnlyWhileTheListIsShown) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  EXPECT_FALSE(exists("VTLToDo.DBF"));
  CREATETODOFILE();
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_EQ(dataTables().find("ToDoList"), nullptr);
}

TEST_F(DataFiles, OldClientTableWithoutNotesSwitchesTheNotesOff) {
  s.lShowClientNotes = true;
  s.lPrintClientNotes = true;
  apply();
  auto fields = clientFields(s.aFieldLength);
  fields.erase(std::remove_if(fields.begin(), fields.end(), [](const auto& f) { return f.name == "Comments"; }),
               fields.end());
  WorkArea::create(folder.file("Clients.DBF"), fields);
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  EXPECT_FALSE(Not_Configured());
  EXPECT_FALSE(settings().lShowClientNotes);
  EXPECT_FALSE(settings().lPrintClientNotes);
}

TEST_F(DataFiles, TablesHeldElsewhereAreWaitedForThenTheUserIsToldTheyAreBeingRepaired) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  dataTables().closeAll();
  // Each table held exclusively, as a repair at another station holds it, and the folder's
  // claim alone, as a restore holds it before it has touched a table.
  for (const char* held : {"Clients.DBF", "VTLData.DBF", "claim"}) {
    SCOPED_TRACE(held);
    alerts.clear();
    openPauses.clear();
    endStatus = 0;
    std::unique_ptr<WorkArea> table;
    std::unique_ptr<SwapClaim> claim;
    if (std::string(held) == "claim") claim = SwapClaim::take(folder.path());
    else table = WorkArea::open(folder.file(held), "Held", OpenOptions{false, false});
    EXPECT_FALSE(OPENSYSTEMDATAFILES());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "The Databases Are Being Repaired or Restored|at Another Station.|Please Try Again in a Few Minutes.");
    EXPECT_EQ(endStatus, 1);
    EXPECT_EQ(openPauses, std::vector<int>(kOpenTries - 1, kOpenPauseHundredths));
  }
  // Let go while the station waits: it opens.
  alerts.clear();
  openPauses.clear();
  auto table = WorkArea::open(folder.file("VTLData.DBF"), "Held", OpenOptions{false, false});
  dataFilesPause() = [&](int) {
    openPauses.push_back(1);
    if (openPauses.size() == 3) table.reset();
  };
  EXPECT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(openPauses.size(), 3u);
  EXPECT_TRUE(dataTables().used(kScheduleAlias));
}

TEST_F(DataFiles, AFolderMissingATableButHoldingItsOtherFilesIsDamagedAndLeftAlone) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  dataTables().closeAll();
  for (const char* table : {"VTLData", "Clients"}) {
    SCOPED_TRACE(table);
    alerts.clear();
    const std::string dbf = std::string(table) + ".DBF";
    const std::string kept = ScratchFolder::read(folder.file(dbf));
    std::filesystem::rename(folder.file(dbf), folder.file("aside"));
    const auto before = folderFiles();
    const std::string memo = ScratchFolder::read(folder.file(std::string(table) + ".FPT"));
    openPauses.clear();
    EXPECT_FALSE(OPENSYSTEMDATAFILES());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "The Data Folder Is Damaged!|\"" + dbf + "\" Is Missing.|Contact Your System Administrator.");
    EXPECT_EQ(openPauses, std::vector<int>{kLookAgainHundredths}) << "told after a second look";
    EXPECT_EQ(folderFiles(), before);
    EXPECT_EQ(ScratchFolder::read(folder.file(std::string(table) + ".FPT")), memo);
    std::filesystem::rename(folder.file("aside"), folder.file(dbf));
    EXPECT_EQ(ScratchFolder::read(folder.file(dbf)), kept);
  }
  EXPECT_TRUE(OPENSYSTEMDATAFILES());
}

// A desk that reaches the folder through a mount whose name cache still lists what another desk's
// job replaced a moment ago, or that looked in the middle of that job's swap, finds a table's file
// missing, or a swap it cannot finish, at its first look: the start looks again a moment later and
// opens, all well by then. A start that finds all well at once never waits.
TEST_F(DataFiles, WhatIsMissingOrUnfinishedAtTheFirstLookIsLookedAtAgainAndTheStartOpens) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  dataTables().closeAll();
  namespace fs = std::filesystem;
  int journal = -1;  // a socket at the journal's name: no file can be opened there
  const auto setAside = [&](const char* name) {
    return std::pair{[&, name] { fs::rename(folder.file(name), folder.file("aside")); },
                     [&, name] { fs::rename(folder.file("aside"), folder.file(name)); }};
  };
  const struct {
    const char* what;
    std::pair<std::function<void()>, std::function<void()>> firstLookFailsThenRight;
  } cases[] = {
      {"Clients.DBF", setAside("Clients.DBF")},
      {"Clients.FPT", setAside("Clients.FPT")},
      {"VTLData.DBF", setAside("VTLData.DBF")},
      {"VTLData.FPT", setAside("VTLData.FPT")},
      {"a swap's journal",
       {[&] {
          journal = plantSocket(folder.file(kSwapJournal));
          ASSERT_GE(journal, 0);
        },
        [&] {
          fs::remove(folder.file(kSwapJournal));
          ::close(journal);
        }}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    alerts.clear();
    openPauses.clear();
    c.firstLookFailsThenRight.first();
    dataFilesPause() = [&](int hundredths) {
      openPauses.push_back(hundredths);
      c.firstLookFailsThenRight.second();
    };
    EXPECT_TRUE(OPENSYSTEMDATAFILES());
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    EXPECT_EQ(openPauses, std::vector<int>{kLookAgainHundredths});
    dataTables().closeAll();
  }
  openPauses.clear();
  EXPECT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_EQ(openPauses, std::vector<int>{});
}

// A desk's mount keeps names for three seconds, missing ones among them (as a mount may be told
// to). A start that first looked in the middle of another desk's restore, which put the schedule's
// file back a moment later, opens once the mount lets the name go; a schedule file gone for good,
// while the mount still lists it, is told missing by its own name, not its memo file's.
TEST_F(DataFiles, AStartThroughAMountKeepingNamesOpensAfterARestoreAndNamesTheFileMissing) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  dataTables().closeAll();
  FuseMount mount(folder.path(), "-o attr_timeout=3,entry_timeout=3,negative_timeout=3");
  if (!mount.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
  const TablesClosedAtEnd closed;
  fs::rename(folder.file("VTLData.DBF"), folder.file("aside"));
  dataFolderAt(mount.path());
  dataFilesPause() = [&](int hundredths) {
    openPauses.push_back(hundredths);
    if (fs::exists(folder.file("aside"))) fs::rename(folder.file("aside"), folder.file("VTLData.DBF"));
    savedPause(hundredths);  // the mount's time passes as it does for a start
  };
  EXPECT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  EXPECT_TRUE(dataTables().used(kScheduleAlias));
  ASSERT_FALSE(openPauses.empty());
  EXPECT_EQ(openPauses.front(), kLookAgainHundredths);
  dataTables().closeAll();

  ASSERT_TRUE(fs::exists(mount.file("VTLData.DBF")));
  fs::rename(folder.file("VTLData.DBF"), folder.file("aside"));
  dataFilesPause() = [&](int hundredths) { openPauses.push_back(hundredths); };
  EXPECT_FALSE(OPENSYSTEMDATAFILES());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "The Data Folder Is Damaged!|\"VTLData.DBF\" Is Missing.|Contact Your System Administrator.");
}

// Another program takes hard-link snapshots of the office's folder again and again (as a backup
// does) while a desk starts through its mount: each gives the tables' files a second name, which
// changes nothing of them but their count of names. The start opens and tells nothing, and keeps
// no descriptor it opened aside.
TEST_F(DataFiles, AStartThroughAMountOpensWhileSnapshotsOfTheFolderAreTaken) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  dataTables().closeAll();
  ScratchFolder snapshots;
  FuseMount mount(folder.path(), "--multithreaded --enable-lock-forwarding");
  if (!mount.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
  const TablesClosedAtEnd closed;
  auto* shared = static_cast<std::atomic<int>*>(
      ::mmap(nullptr, 2 * sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(static_cast<void*>(shared), MAP_FAILED);
  std::atomic<int>& stop = *new (shared) std::atomic<int>(0);
  std::atomic<int>& taken = *new (shared + 1) std::atomic<int>(0);
  const pid_t backup = tables::startChild([&] {
    const char* files[] = {"Clients.DBF", "Clients.FPT", "Clients.CDX", "VTLData.DBF", "VTLData.FPT", "VTLData.CDX"};
    for (int round = 0; stop.load() == 0 || round < 20; ++round) {
      const fs::path to = snapshots.path() / std::to_string(round);
      fs::create_directory(to);
      for (const char* file : files) fs::create_hard_link(folder.file(file), to / file);
      taken.fetch_add(1);
    }
    return 0;
  });
  ASSERT_GT(backup, 0);
  while (taken.load() == 0) ::sched_yield();
  dataFolderAt(mount.path());
  for (int start = 0; start < 5; ++start) {
    SCOPED_TRACE(start);
    EXPECT_TRUE(OPENSYSTEMDATAFILES());
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    EXPECT_EQ(tables::descriptorsKeptForLocks(), 0u);
  }
  stop.store(1);
  EXPECT_EQ(tables::endOfChild(backup), 0);
  ::munmap(shared, 2 * sizeof(std::atomic<int>));
}

// What another account planted at the name of a table's file, its index, or a pack's finished copy
// of it: a link, a pipe, a table of another layout. Nothing is opened through it, nothing is put in
// the table's place, and the user is told which file is in the way.
TEST_F(DataFiles, WhatIsPlantedAtATablesFileNamesIsNamedAndLeftAlone) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  dataTables().closeAll();
  ScratchFolder outside;
  const std::filesystem::path theirs = outside.write("theirs", "the user's own file");
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> plant;
    std::string words;
  } cases[] = {
      {"Clients.DBF", [&](const std::filesystem::path& p) { std::filesystem::create_symlink(theirs, p); }, "Is a Link, Not Opened."},
      {"Clients.FPT", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, "Is Not a File, Not Opened."},
      {"VTLData.DBF", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "Is Not a File, Not Opened."},
      {"Clients.CDX", [&](const std::filesystem::path& p) { std::filesystem::create_symlink(theirs, p); }, "Is a Link, Not Opened."},
      {"Clients.$pc.DBF", [&](const std::filesystem::path& p) { std::filesystem::copy_file(folder.file("VTLData.DBF"), p); },
       "Was Not Left by a Pack of \"Clients.DBF\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.clear();
    const std::filesystem::path at = folder.file(c.name);
    const bool replaces = std::filesystem::exists(at);
    if (replaces) std::filesystem::rename(at, outside.file("aside"));
    c.plant(at);
    const auto before = folderFiles();
    const std::string clients = ScratchFolder::read(folder.file("Clients.DBF"));
    EXPECT_FALSE(OPENSYSTEMDATAFILES());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "The Data Folder Is Damaged!|\"" + std::string(c.name) + "\" " + c.words + "|Contact Your System Administrator.");
    EXPECT_EQ(folderFiles(), before);
    EXPECT_EQ(ScratchFolder::read(folder.file("Clients.DBF")), clients);
    EXPECT_EQ(ScratchFolder::read(theirs), "the user's own file");
    dataTables().closeAll();
    std::filesystem::remove(at);
    if (replaces) std::filesystem::rename(outside.file("aside"), at);
  }
  alerts.clear();
  EXPECT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_TRUE(alerts.empty());
}

// An office's folder under a hard-link snapshot (cp -al, as rsnapshot and rsync --link-dest make),
// and a table given a second name with ln: every file of the tables has a second name. The office
// starts, saves and starts again as ever, and each such file is named once in the log.
TEST_F(DataFiles, TablesWithASecondNameAreTheOfficesAndNamedOnceInTheLog) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  appendClients(dataTables().select("Clients"), {{"C1", "Ann", "Adams"}});
  dataTables().closeAll();
  ScratchFolder snapshots;
  ASSERT_EQ(runCommand("cp -al '" + folder.path().string() + "' '" + (snapshots.path() / "daily.0").string() +
                       "' && ln '" + folder.file("Clients.DBF").string() + "' '" + folder.file("Clients.bak").string() +
                       "' && echo done"),
            "done\n");
  for (const char* client : {"C2", "C3"}) {
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
    appendClients(dataTables().select("Clients"), {{client, "Bea", "Brown"}});
  }
  dataTables().closeAll();
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  const std::string log = ScratchFolder::read(folder.file("Vantrel.Log"));
  for (const char* name : {"Clients.DBF", "Clients.FPT", "Clients.CDX", "VTLData.DBF", "VTLData.FPT", "VTLData.CDX"}) {
    const std::string named = folder.file(name).string() + ": a file with a second name (a hard link)";
    const size_t first = log.find(named);
    EXPECT_NE(first, std::string::npos) << name << "\n" << log;
    EXPECT_EQ(log.find(named, first + 1), std::string::npos) << name << "\n" << log;
  }
  EXPECT_EQ(runPython("import dbf\nt = dbf.Table(\"" + folder.file("Clients.DBF").string() +
                      "\")\nt.open()\nprint(\" \".join(r.clientid.strip() for r in t))"),
            "C1 C2 C3\n");
}

// A station ended in the middle of a save across a page of the schedule table, and another account
// reading under that record's write mark for far longer than a start takes (a station stopped in a
// read): the start waits for the mark once, up to the bound, and the start and a reopen of the
// tables after it are done within twice the bound; once the lock goes, the record is put back.
TEST_F(DataFiles, AStartBesideANotedRecordHeldElsewhereWaitsForItOnceAtMost) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  WorkArea& schedule = dataTables().select("Schedule");
  uint32_t across = 0;
  for (int day = 1; across == 0; ++day) {
    ASSERT_TRUE(schedule.appendBlank());
    schedule.put("AcctID", Value(std::string("SMITH")));
    schedule.put("ApptDate", Value("2024" + PadL(std::to_string(day / 28 + 1), 2, '0') + PadL(std::to_string(day % 28 + 1), 2, '0')));
    schedule.put("Schedule", Value("day " + std::to_string(day)));
    schedule.unlock();
    const uint64_t at = schedule.table().headerSize() + uint64_t(schedule.recNo() - 1) * schedule.table().recordSize();
    if (at / tables::kPage != (at + schedule.table().recordSize() - 1) / tables::kPage) across = schedule.recNo();
  }
  ASSERT_TRUE(schedule.appendBlank());  // one more after it
  schedule.unlock();
  dataTables().closeAll();
  const std::string whole = runPython("import dbf\nt = dbf.Table(\"" + folder.file("VTLData.DBF").string() +
                                      "\")\nt.open()\nr = t[" + std::to_string(across - 1) +
                                      "]\nprint(r.acctid.strip(), r.apptdate)");
  // The station cut in the middle of its save of that record.
  const pid_t writer = ::fork();
  if (writer == 0) {
    tables::FaultyWrites files(tables::FaultyWrites::Fault::Cut, 1, tables::FaultyWrites::Counted::TableWritesAcrossPages);
    auto a = WorkArea::open(folder.file("VTLData.DBF"), "Cut", OpenOptions{true, false, &files});
    a->goTo(across);
    if (!a->rlock()) ::_exit(3);
    {
      const WorkArea::PutScope once(*a);
      a->put("AcctID", Value(std::string("JONES")));
      a->put("ApptDate", Value(std::string("20251231")));
    }
    ::_exit(2);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The reader holding the record's write mark until told.
  int held[2], go[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t reader = ::fork();
  if (reader == 0) {
    ::close(held[0]);
    ::close(go[1]);
    auto f = tables::openFile(folder.file("VTLData.DBF"), tables::FileAccess::ReadOnly);
    const char took = f->tryLock(tables::DbfFile::kWriteMarkBase + across, 1, false) ? 'y' : 'n';
    (void)!::write(held[1], &took, 1);
    char c = 0;
    (void)!::read(go[0], &c, 1);
    ::_exit(0);
  }
  ::close(held[1]);
  ::close(go[0]);
  char took = 0;
  ASSERT_EQ(::read(held[0], &took, 1), 1);
  ASSERT_EQ(took, 'y');
  // (Long enough that two starts themselves stay well within it on a loaded machine.)
  constexpr auto kBound = std::chrono::seconds(6);
  tables::setLongestWaitOnAStation(kBound);
  const auto start = std::chrono::steady_clock::now();
  const bool started = OPENSYSTEMDATAFILES();
  const bool reopened = started && OPENSYSTEMDATAFILES();
  const auto took2 = std::chrono::steady_clock::now() - start;
  tables::setLongestWaitOnAStation(std::chrono::seconds(10));
  ::close(go[1]);
  ::waitpid(reader, &status, 0);
  ::close(held[0]);
  EXPECT_TRUE(started);
  EXPECT_TRUE(reopened);
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  EXPECT_LT(took2, 2 * kBound);
  // The lock gone, the next look puts the record back.
  dataTables().closeAll();
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  dataTables().closeAll();
  EXPECT_EQ(runPython("import dbf\nt = dbf.Table(\"" + folder.file("VTLData.DBF").string() + "\")\nt.open()\nr = t[" +
                      std::to_string(across - 1) + "]\nprint(r.acctid.strip(), r.apptdate)"),
            whole);
}

// A damaged index file or memo file: a station that may write rebuilds the index and starts; one
// that may only view is told which file is damaged, not to look at the folder's permissions.
TEST_F(DataFiles, ADamagedIndexIsRebuiltWhereTheStationMayWriteAndNamedWhereItMayNot) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  dataTables().closeAll();
  const std::string garbage(2048, '\x5A');
  for (const char* index : {"Clients.CDX", "VTLData.CDX"}) {
    SCOPED_TRACE(index);
    alerts.clear();
    folder.write(index, garbage);
    s.IsViewOnly = true;
    apply();
    EXPECT_FALSE(OPENSYSTEMDATAFILES());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "The Data Folder Is Damaged!|\"" + std::string(index) + "\" Is Damaged.|Contact Your System Administrator.");
    EXPECT_EQ(ScratchFolder::read(folder.file(index)), garbage);
    alerts.clear();
    s.IsViewOnly = false;
    apply();
    EXPECT_TRUE(OPENSYSTEMDATAFILES());
    EXPECT_TRUE(alerts.empty());
    EXPECT_NE(ScratchFolder::read(folder.file(index)), garbage);
    dataTables().closeAll();
  }
  // A table cut inside its header is named.
  alerts.clear();
  std::filesystem::resize_file(folder.file("Clients.DBF"), 20);
  EXPECT_FALSE(OPENSYSTEMDATAFILES());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "The Data Folder Is Damaged!|\"Clients.DBF\" Is Damaged.|Contact Your System Administrator.");
}

// A damaged index another station still has open is not erased under it: this station waits, as
// for any table in use, and rebuilds the index once it holds the table alone.
TEST_F(DataFiles, ADamagedIndexIsRebuiltOnlyOnceNoOtherStationHoldsTheTable) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  dataTables().closeAll();
  const std::string garbage(2048, '\x5A');
  folder.write("VTLData.CDX", garbage);
  auto other = WorkArea::open(folder.file("VTLData.DBF"), "Other", tables::OpenOptions{true, false, nullptr, false});
  std::vector<std::string> whileHeld;
  dataFilesPause() = [&](int hundredths) {
    openPauses.push_back(hundredths);
    whileHeld.push_back(ScratchFolder::read(folder.file("VTLData.CDX")));
    if (openPauses.size() == 3) other.reset();  // the other station closes the table
  };
  EXPECT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_TRUE(alerts.empty());
  ASSERT_GE(whileHeld.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(whileHeld[i], garbage) << "erased while held, at pause " << i;
  EXPECT_NE(ScratchFolder::read(folder.file("VTLData.CDX")), garbage);
  EXPECT_EQ(dataTables().select("Schedule").orderCount(), 2u);
}

// An index file that lacks a tag the program orders its table by (what a build that was cut off
// leaves, or another program's file) is made anew as a missing one is, and the office opens.
TEST_F(DataFiles, AnIndexFileLackingATagIsMadeAnewAndTheOfficeOpens) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  appendClients(dataTables().select("Clients"), {{"SMITJOHN", "John", "Smith", "5551234567"}, {"LEEANN00", "Ann", "Lee"}});
  dataTables().closeAll();
  struct Case {
    const char* table;
    std::vector<tables::TagRequest> left;  // the tags the cut-off file holds
    size_t tags;
  };
  const std::vector<Case> cases = {
      {"Clients", {{"ClientCode", "ClientID", "", false}}, 5},
      {"VTLData", {{"ByDate", "ApptDate+AcctID", "", false}}, 2},
      {"VTLData", {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " with " + std::to_string(c.left.size()) + " tags");
    {
      auto area = WorkArea::open(folder.file(std::string(c.table) + ".DBF"), c.table,
                                 tables::OpenOptions{false, false, nullptr, false});
      std::filesystem::remove(folder.file(std::string(c.table) + ".CDX"));
      if (c.left.empty())
        tables::CdxIndex::create(folder.file(std::string(c.table) + ".CDX"), *area);
      else
        tables::indexOn(*area, c.left);
    }
    alerts.clear();
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    WorkArea& area = dataTables().select(std::string(c.table) == "Clients" ? "Clients" : "Schedule");
    EXPECT_EQ(area.orderCount(), c.tags);
    EXPECT_EQ(tagKeys("Clients.CDX", "ClientCode"), (std::vector<std::string>{"LEEANN00", "SMITJOHN"}));
    EXPECT_EQ(tagKeys("Clients.CDX", "Name").size(), 2u);
    dataTables().closeAll();
  }
}

// While other stations keep a damaged index's table open (working without it), a station that
// starts joins them after a short wait, without the index, told so in words of its own; what it
// saves every station finds, and the first start that holds the table alone builds the index anew.
TEST_F(DataFiles, AStartJoinsTheStationsThatWorkWithoutADamagedIndex) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  dataTables().closeAll();
  folder.write("VTLData.CDX", std::string(2048, '\x5A'));
  auto other = WorkArea::open(folder.file("VTLData.DBF"), "Other", tables::OpenOptions{true, false, nullptr, false});
  other->setDeletedHidden(true);
  EXPECT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_EQ(openPauses.size(), size_t(kJoinAfterPasses - 1));
  EXPECT_EQ(alerts, std::vector<std::string>{joinedWithoutIndexText("VTLData.CDX")});
  EXPECT_EQ(alerts[0], "The Index \"VTLData.CDX\" Is Damaged!|Other Stations Are Working: This Station|Starts Without "
                       "It and Goes On More Slowly.|It Is Rebuilt at the First Start After|Every Station Has Closed the "
                       "Program.");
  EXPECT_NE(joinedWithoutIndexText("VTLData.CDX"), damagedIndexText("VTLData.CDX"));
  EXPECT_EQ(endStatus, -1);
  WorkArea& schedule = dataTables().select(kScheduleAlias);
  EXPECT_TRUE(schedule.indexesAside());
  ASSERT_TRUE(schedule.appendBlank());
  schedule.put("AcctID", Value("BERG"));
  schedule.put("ApptDate", Value("20240305"));
  schedule.put("Schedule", Value("saved by the station that joined"));
  schedule.unlock();
  // The index is marked: no station opens it as sound meanwhile.
  EXPECT_THROW(WorkArea::open(folder.file("VTLData.DBF"), "Third", tables::OpenOptions{true, true}), tables::TableError);

  other.reset();
  dataTables().closeAll();
  alerts.clear();
  EXPECT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_TRUE(alerts.empty());
  WorkArea& rebuilt = dataTables().select(kScheduleAlias);
  EXPECT_FALSE(rebuilt.indexesAside());
  EXPECT_EQ(rebuilt.orderCount(), 2u);
  EXPECT_TRUE(rebuilt.seek(Value("BERG    20240305")));
}

// A station that may only view starts beside a station at work that marked an index damaged: it
// joins without the index as one that may write does, told in the same words, and finds the
// clients by reading the table.
TEST_F(DataFiles, AViewOnlyStationJoinsTheStationsThatWorkWithoutAMarkedIndex) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  appendClients(dataTables().select(kClientAlias), {{"SMTH0001", "John", "Smith"}});
  dataTables().closeAll();
  auto other = WorkArea::open(folder.file("Clients.DBF"), "Other");
  ASSERT_TRUE(other->setIndexesAside("damaged under the other station"));
  s.IsViewOnly = true;
  apply();
  EXPECT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_EQ(alerts, std::vector<std::string>{joinedWithoutIndexText("Clients.CDX")});
  EXPECT_EQ(endStatus, -1);
  WorkArea& clients = dataTables().select(kClientAlias);
  EXPECT_TRUE(clients.indexesAside());
  EXPECT_TRUE(clients.locate("ClientID == \"SMTH0001\""));
}

// Another dBase program appends a client and a day without the indexes, and a station then adds
// a client of its own with its entries: the next start finds each index short of a record and
// writes it anew from its table, so the other program's client is found by code and by name.
TEST_F(DataFiles, AnIndexShortOfRecordsAnotherProgramAppendedIsWrittenAnewAtTheStart) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  appendClients(dataTables().select(kClientAlias), {{"ADAM0001", "Zed", "Adams"}, {"SMTH0001", "John", "Smith"}});
  int status = -1;
  EXPECT_EQ(appendByAnotherProgram(folder.file("Clients.DBF"),
                                   {{"clientid", "MLLR0001"}, {"firstname", "J\x81rgen"}, {"lastname", "M\x81ller"}},
                                   &status),
            "");
  ASSERT_EQ(status, 0);
  EXPECT_EQ(appendByAnotherProgram(folder.file("VTLData.DBF"),
                                   {{"acctid", "BERG"}, {"apptdate", "20240305"}, {"schedule", "booked elsewhere"}}),
            "");
  appendClients(dataTables().select(kClientAlias), {{"TYLR0001", "Tom", "Taylor"}});
  dataTables().closeAll();

  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_TRUE(alerts.empty());
  WorkArea& clients = dataTables().select(kClientAlias);
  clients.setOrder("ClientCode");
  EXPECT_TRUE(clients.seek(Value("MLLR0001")));
  clients.setOrder("Name");
  EXPECT_TRUE(clients.seek(Value("M\x9ALLER, J\x9ARGEN")));
  EXPECT_EQ(tagKeys("Clients.CDX", "ClientCode"), (std::vector<std::string>{"ADAM0001", "MLLR0001", "SMTH0001", "TYLR0001"}));
  EXPECT_TRUE(dataTables().select(kScheduleAlias).seek(Value("BERG    20240305")));
}

// A start that finds the client index short of a client another program appended writes it anew;
// ended at any change of the index file while two stations keep the clients open, each of them
// still saves new clients and finds them by code and by name, and the next start that finishes
// leaves an index that holds every client.
TEST_F(DataFiles, StationsKeepSavingClientsBesideAStartEndedInTheMiddleOfItsIndexRewrite) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  appendClients(dataTables().select(kClientAlias), {{"ADAM0001", "Zed", "Adams"}, {"SMTH0001", "John", "Smith"}});
  dataTables().closeAll();
  auto first = WorkArea::open(folder.file("Clients.DBF"), "StationA");
  auto second = WorkArea::open(folder.file("Clients.DBF"), "StationB");
  int saved = 0, ended = 0;
  bool finished = false;
  for (int at = 1; !finished && at < 200; ++at) {
    SCOPED_TRACE("ended at index change " + std::to_string(at));
    const std::string other = "OTHR" + PadL(std::to_string(at), 4, '0');
    ASSERT_EQ(appendByAnotherProgram(folder.file("Clients.DBF"), {{"clientid", other}, {"lastname", "Other"}}), "");
    const int status = tables::inChild([&] {
      tables::FaultyWrites files(tables::FaultyWrites::Fault::Cut, at, tables::FaultyWrites::Counted::IndexFiles,
                                 tables::FaultyWrites::Writes | tables::FaultyWrites::Truncations);
      tables::openFilesThrough(&files);
      return OPENSYSTEMDATAFILES() ? 2 : 1;
    });
    ASSERT_TRUE(status == 0 || status == 2) << status;
    finished = status == 2;
    if (!finished) ++ended;
    for (WorkArea* station : {first.get(), second.get()}) {
      const std::string id = "SAVE" + PadL(std::to_string(++saved), 4, '0');
      const std::string last = "Saved" + std::to_string(saved);
      ASSERT_NO_THROW(station->setOrder(size_t(1)));
      ASSERT_NO_THROW(appendClients(*station, {{id.c_str(), "Ann", last.c_str()}})) << station->alias();
      station->setOrder("ClientCode");
      EXPECT_TRUE(station->seek(Value(id))) << station->alias() << " " << id;
      station->setOrder("Name");
      EXPECT_TRUE(station->seek(Value(Upper(last) + ", ANN"))) << station->alias() << " " << last;
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(ended, 10);
  first.reset();
  second.reset();
  dataTables().closeAll();
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  const std::vector<std::string> codes = tagKeys("Clients.CDX", "ClientCode");
  EXPECT_EQ(codes.size(), size_t(2 + saved + ended + 1));
  for (const std::string code : {"ADAM0001", "OTHR0001", "SAVE0001"})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
}

TEST_F(DataFiles, ExclusiveReopenRefusesWhileAnotherStationHasTheTable) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  {
    auto other = WorkArea::open(folder.file("VTLData.DBF"), "Other");
    EXPECT_FALSE(OPENEXCLUSIVE("VTLData", "Schedule"));
    EXPECT_EQ(dataTables().find("Schedule"), nullptr);
  }
  ASSERT_TRUE(OPENEXCLUSIVE("VTLData", "Schedule"));
  EXPECT_FALSE(dataTables().select("Schedule").shared());
  EXPECT_TRUE(OPENEXCLUSIVE("Clients"));
  EXPECT_NE(dataTables().find("Clients"), nullptr);
}

// An index a station marked damaged and closed since: the table held by nobody else is taken for
// sole use (a repair, a purge) the first time, its index built anew from it.
TEST_F(DataFiles, ExclusiveReopenBuildsAMarkedIndexAnewWhenNobodyElseHasTheTable) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  appendClients(dataTables().select(kClientAlias), {{"SMTH0001", "John", "Smith"}});
  dataTables().closeAll();
  ASSERT_TRUE(WorkArea::open(folder.file("VTLData.DBF"), "Other")->setIndexesAside("damaged at another station"));
  ASSERT_TRUE(WorkArea::open(folder.file("Clients.DBF"), "Other")->setIndexesAside("damaged at another station"));
  ASSERT_TRUE(OPENEXCLUSIVE("VTLData", "Schedule"));
  ASSERT_TRUE(OPENEXCLUSIVE("Clients"));
  EXPECT_EQ(dataTables().select("Schedule").orderCount(), 2u);
  WorkArea& clients = dataTables().select("Clients");
  clients.setOrder("ClientCode");
  EXPECT_TRUE(clients.seek(Value("SMTH0001")));
  // While another station has it, it stays refused.
  dataTables().closeAll();
  auto other = WorkArea::open(folder.file("VTLData.DBF"), "Other");
  ASSERT_TRUE(other->setIndexesAside("damaged at another station"));
  EXPECT_FALSE(OPENEXCLUSIVE("VTLData", "Schedule"));
}

TEST_F(DataFiles, GuardedOpenReportsFailureAsAResult) {
  EXPECT_FALSE(OPENDBFFILE(true, "", "Nothing", "Nothing"));
  CREATESCHEDULEFILE();
  EXPECT_TRUE(OPENDBFFILE(true, "DBFNTX", "VTLData", "Work", true, true));
  EXPECT_TRUE(dataTables().select("Work").readOnly());
  // Without a new work area the open replaces the one of that alias.
  EXPECT_TRUE(OPENDBFFILE(false, "", "VTLData", "Work", false, false));
  EXPECT_FALSE(dataTables().select("Work").shared());
}

// The last `n` lines written to the debug console, blanks around them trimmed.
std::vector<std::string> lastTraces(int n) {
  std::vector<std::string> lines;
  const int last = debugConsoleModel().currentRow();
  for (int r = last - n + 1; r <= last; ++r) lines.push_back(AllTrim(debugConsoleModel().rowText(r)));
  return lines;
}

TEST_F(DataFiles, FailedGuardedOpenIsTracedWhileTheConsoleIsOpen) {
  runState().Debugging = true;
  EXPECT_FALSE(OPENDBFFILE(true, "", "Missing", "Gone", true, true));
  const auto lines = lastTraces(8);
  runState().Debugging = false;
  EXPECT_EQ(lines[0], "Missing Gone Shared Read Only");
  EXPECT_EQ(lines[1].rfind("GenCode:", 0), 0u);
  EXPECT_NE(lines[1].find("file not found"), std::string::npos);
  EXPECT_EQ(lines[2], "Operation: open");
  EXPECT_EQ(lines[3].rfind("OsCode:", 0), 0u);
  EXPECT_EQ(lines[4], "Severity:  2");
  EXPECT_EQ(lines[5].rfind("Subcode:", 0), 0u);
  EXPECT_EQ(lines[6], "Subsystem: DBFCDX");
  EXPECT_EQ(lines[7], "");

  runState().Debugging = true;
  CREATECLIENTFILE();
  CREATECLIENTINDEX();
  EXPECT_EQ(lastTraces(1)[0], "Packing Client Database...");
  CREATESCHEDULEFILE();
  CREATESCHEDULEINDEX();
  EXPECT_EQ(lastTraces(1)[0], "Packing Schedule Database...");
  runState().Debugging = false;
}

TEST_F(DataFiles, UserJoinsAtStartAndLeavesThroughTheQuitRoutine) {
  runState().cUserName = "Ann";
  runState().nVolumeSerialLocal = 2049;
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  joinUserList();
  EXPECT_EQ(activeUsersText(dataTables().select("Schedule")), "Ann (2049);");
  // Another dBase tool sees one record, marked deleted, with the list in its memo.
  EXPECT_EQ(runPython("import dbf\n"
                      "t = dbf.Table(\"" + folder.file("VTLData.DBF").string() + "\")\n"
                      "t.open()\n"
                      "for r in t: print(len(t), dbf.is_deleted(r), repr(r.acctid), repr(r.apptdate), r.schedule)\n"),
            "1 True '%UsrName' '        ' Ann (2049);\n");
  // Ordinary reads of the schedule pass over the list record.
  WorkArea& sched = dataTables().select("Schedule");
  EXPECT_TRUE(sched.deletedHidden());
  sched.goTop();
  EXPECT_TRUE(sched.eof());

  installDataQuitHooks();
  quitHooks().logoutUserName();
  quitHooks().closeTables();
  EXPECT_EQ(dataTables().size(), 0u);
  auto area = WorkArea::open(folder.file("VTLData.DBF"));
  EXPECT_EQ(activeUsersText(*area), "");
  quitHooks() = {};
}

}  // namespace
}  // namespace vt::test

namespace vt::test {
namespace {

TEST_F(DataFiles, TwoStationsStartingTogetherWithoutIndexFilesBothOpenOnOneBuiltIndex) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  appendClients(dataTables().select(kClientAlias), {{"SMTH0001", "John", "Smith"}, {"JONE0001", "Mary", "Jones"}});
  dataTables().closeAll();
  std::filesystem::remove(folder.file("Clients.CDX"));
  std::filesystem::remove(folder.file("VTLData.CDX"));
  // Two stations released together; each reports which index files it found itself attached to.
  int go[2], report[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(report), 0);
  std::vector<pid_t> stations;
  for (int n = 0; n < 2; ++n) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      char c;
      (void)!::read(go[0], &c, 1);
      resetDataFilesState();
      // The station that finds the other building the index waits for it as a real station does
      // (the fixture's pause only records, so a loaded machine would run out of tries at once).
      dataFilesPause() = savedPause;
      std::string line;
      const bool opened = OPENSYSTEMDATAFILES(true);
      if (!opened || !alerts.empty()) {
        line = std::string("failed: ") + (opened ? "opened" : "not opened");
        for (const std::string& a : alerts) line += " [" + a + "]";
        line += "\n";
      }
      if (opened && alerts.empty()) {
        WorkArea& clients = dataTables().select(kClientAlias);
        clients.setOrder("ClientCode");
        const bool found = clients.seek(tables::Value("JONE0001"));
        struct stat a {}, b {};
        ::stat(folder.file("Clients.CDX").c_str(), &a);
        ::stat(folder.file("VTLData.CDX").c_str(), &b);
        line = std::string(found ? "found " : "lost ") + std::to_string(a.st_ino) + " " + std::to_string(b.st_ino) + "\n";
      }
      (void)!::write(report[1], line.data(), line.size());
      ::_exit(0);
    }
    stations.push_back(pid);
  }
  (void)!::write(go[1], "ab", 2);
  for (pid_t pid : stations) ::waitpid(pid, nullptr, 0);
  ::close(report[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  struct stat a {}, b {};
  ::stat(folder.file("Clients.CDX").c_str(), &a);
  ::stat(folder.file("VTLData.CDX").c_str(), &b);
  // Both opened, on the very files now in the folder: the index was built once, not rebuilt
  // under the first station by the second.
  const std::string expected = "found " + std::to_string(a.st_ino) + " " + std::to_string(b.st_ino) + "\n";
  EXPECT_EQ(out, expected + expected);
}

}  // namespace
}  // namespace vt::test
