// The rebuild of the system databases and the purge of days: what is kept and dropped, the repair
// log, the safety copies, and every way they can fail leaving the data folder as it was.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>
#include <tuple>

#include "core/xstring.h"
#include "data/folder_swap.h"
#include "data/lookups.h"
#include "data/safety_stamp.h"
#include "frozen_station.h"
#include "fuse_mount.h"
#include "maintenance/purge.h"
#include "maintenance/rebuild.h"
#include "maintenance/work_folder.h"
#include "index_partners.h"
#include "maintenance_fixture.h"
#include "platform/tables/sharing.h"
#include "views/common/schedule_store.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;
using tables::WorkArea;

// Every record of a table as "person|date|day", "*" before a deleted one, in record order.
std::vector<std::string> days(const fs::path& table) {
  auto t = WorkArea::open(table, "Look", tables::OpenOptions{true, true, nullptr, false});
  std::vector<std::string> rows;
  for (uint32_t n = 1; n <= t->recCount(); ++n) {
    t->goTo(n);
    rows.push_back(std::string(t->deleted() ? "*" : "") + Trim(t->get("AcctID").text()) + "|" +
                   Trim(t->get("ApptDate").text()) + "|" + t->get("Schedule").text());
  }
  return rows;
}

std::vector<std::string> clientCodes(const fs::path& table) {
  auto t = WorkArea::open(table, "Look", tables::OpenOptions{true, true, nullptr, false});
  std::vector<std::string> rows;
  for (uint32_t n = 1; n <= t->recCount(); ++n) {
    t->goTo(n);
    rows.push_back(std::string(t->deleted() ? "*" : "") + Trim(t->get("ClientID").text()) + "|" +
                   Trim(t->get("LastName").text()));
  }
  return rows;
}

class RebuildPurge : public OfficeTest {
 protected:
  // Points a schedule record's memo field at a block far past the memo file's end.
  void damage(int record) {
    dataTables().closeAll();
    std::fstream f(folder.file("VTLData.DBF"), std::ios::in | std::ios::out | std::ios::binary);
    unsigned char h[12];
    f.read(reinterpret_cast<char*>(h), sizeof h);
    const unsigned headerLength = h[8] | (h[9] << 8);
    const unsigned recordLength = h[10] | (h[11] << 8);
    f.seekp(headerLength + (record - 1) * recordLength + 1 + 8 + 8);
    const unsigned char b[4] = {0xFF, 0xFF, 0xFF, 0x00};
    f.write(reinterpret_cast<const char*>(b), 4);
  }

  RebuildJob rebuildJob() {
    RebuildJob j;
    j.dataFolder = folder.path();
    j.safetyFolder = folder.file("Pre-Repair");
    j.stamp = safetyStamp(Date::fromYmd(2024, 3, 5), 100.6);
    j.tick = [this] { ++ticks; };
    j.start = [this](long most) { maximum = most; };
    j.trace = [this](const std::string& text, const std::string& colour) { traces.push_back(colour + " " + text); };
    j.clink = [this] { ++clinks; };
    return j;
  }

  // Repair Databases of the data folder reached at `at` (a mount of it).
  RebuildOutcome rebuildAt(const fs::path& at) {
    RebuildJob j = rebuildJob();
    j.dataFolder = at;
    j.safetyFolder = at / "Pre-Repair";
    return rebuildSystemDatabases(j);
  }

  PurgeJob purgeJob(Date from, Date to) {
    PurgeJob j;
    j.dataFolder = folder.path();
    j.from = from;
    j.to = to;
    j.tick = [this] { ++ticks; };
    return j;
  }

  long ticks = 0;
  long maximum = 0;
  int clinks = 0;
  std::vector<std::string> traces;
};

TEST(SafetyStamp, NamesTheDayAndTheRoundedSecondAndNeverReusesAName) {
  EXPECT_EQ(safetyStamp(Date::fromYmd(2024, 3, 5), 100.6), "20240305-101");
  EXPECT_EQ(safetyStamp(Date::fromYmd(2024, 3, 5), 0.4), "20240305-0");
  ScratchFolder f;
  EXPECT_EQ(freeSafetyStamp(f.path(), {"Clients", "VTLData"}, "20240305-101"), "20240305-101");
  f.write("VTLData-20240305-101.FPT", "x");
  EXPECT_EQ(freeSafetyStamp(f.path(), {"Clients", "VTLData"}, "20240305-101"), "20240305-101-2");
  f.write("Clients-20240305-101-2.dbf", "x");
  EXPECT_EQ(freeSafetyStamp(f.path(), {"Clients", "VTLData"}, "20240305-101"), "20240305-101-3");
  EXPECT_EQ(freeSafetyName(f.path() / "new", "Clients", "20240305-101"), f.path() / "new" / "Clients-20240305-101");
}

TEST_F(RebuildPurge, RebuildDropsDeadAndUnreadableRecordsAndNamesEachInTheLog) {
  appendDay(schedule(), "SMITH", "20091224", "unreadable one");  // 7
  appendDay(schedule(), "JONES", "20091225", "unreadable two");  // 8
  appendDay(schedule(), "SMITH", "20091226", "after them");      // 9
  const auto clientsBefore = clientCodes(folder.file("Clients.DBF"));
  damage(7);
  damage(8);
  const RebuildOutcome out = rebuildSystemDatabases(rebuildJob());
  ASSERT_EQ(out.status, RebuildOutcome::Status::Rebuilt) << out.problem;

  const std::vector<std::string> log = {
      "Error Reading Schedule Data for " + PERSONNAME("SMITH") + " on " + DTOC(Date::fromYmd(2009, 12, 24)),
      "Error Reading Schedule Data for " + PERSONNAME("JONES") + " on " + DTOC(Date::fromYmd(2009, 12, 25))};
  EXPECT_EQ(out.errorLog, log);
  EXPECT_EQ(clinks, 2);
  EXPECT_EQ(out.logFile, folder.file("Pre-Repair") / "Repair-20240305-101.Txt");
  EXPECT_EQ(ScratchFolder::read(out.logFile), log[0] + "; Record Deleted!\r\n" + log[1] + "; Record Deleted!\r\n");
  EXPECT_NE(std::find(traces.begin(), traces.end(), "R+/N   7. " + log[0]), traces.end());
  EXPECT_NE(std::find(traces.begin(), traces.end(),
                      "G+/N   9. Copied Schedule for " + PERSONNAME("SMITH") + " on " + DTOC(Date::fromYmd(2009, 12, 26))),
            traces.end());

  // Neighbours kept in their order; deleted, empty-key and empty days gone; the index files came
  // in with the tables.
  const std::vector<std::string> kept = {"SMITH|20091221|day one", "SMITH|20091222|day two", "SMITH|20091226|after them"};
  EXPECT_EQ(days(folder.file("VTLData.DBF")), kept);
  EXPECT_EQ(days(folder.file("Pre-Repair/VTLData-20240305-101.DBF")), kept);
  EXPECT_TRUE(fs::exists(fileInFolder(folder.path(), "VTLData.CDX")));
  EXPECT_TRUE(fs::exists(fileInFolder(folder.path(), "Clients.CDX")));
  // Every live client, whatever its content, in client-code order.
  const std::vector<std::string> clientsAfter = {"|Person", "BLNK0001|Company Only", "JONE0001|Jones", "SMTH0001|Smith"};
  EXPECT_EQ(clientCodes(folder.file("Clients.DBF")), clientsAfter);
  EXPECT_EQ(clientCodes(folder.file("Pre-Repair/Clients-20240305-101.DBF")), clientsAfter);
  EXPECT_EQ(clientsBefore.size(), 5u);
  // The end's word: done, what was kept, what was left out and where the log and copies are.
  EXPECT_EQ(rebuildDoneText(out, "Patient"),
            "The Databases Have Been Rebuilt!|4 Patient Records and 3 Schedule Records Were Kept.|2 Unreadable Schedule "
            "Records Were Left Out; the Repair Log Repair-20240305-101.Txt Lists Them.|2 Schedule Records Without a "
            "Person, a Date or a Day Were Left Out.|The Safety Copies Are in|" +
                folder.file("Pre-Repair").string());
  EXPECT_EQ(out.emptyDays, 2);
  // One tick per schedule record visited and per record appended to either table.
  EXPECT_EQ(ticks, 9 + 3 + 4);
  EXPECT_EQ(maximum, (5 + 9) * 2);
  // Nothing of the staging is left; the tables open again and the indexes are built.
  for (const auto& e : fs::directory_iterator(folder.path())) EXPECT_NE(e.path().filename().string().rfind(".rebuild", 0), 0u);
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_TRUE(fs::exists(fileInFolder(folder.path(), "VTLData.CDX")));
  EXPECT_TRUE(schedule().seek(tables::Value("SMITH   20091226")));

  // A second run within the same second keeps the first run's copies.
  const RebuildOutcome again = rebuildSystemDatabases(rebuildJob());
  ASSERT_EQ(again.status, RebuildOutcome::Status::Rebuilt) << again.problem;
  EXPECT_EQ(again.scheduleCopy, folder.file("Pre-Repair") / "VTLData-20240305-101-2");
  EXPECT_TRUE(again.logFile.empty());
  EXPECT_EQ(days(folder.file("Pre-Repair/VTLData-20240305-101.DBF")), kept);
}

// Another dBase program appends clients and a day while the office runs, without the indexes
// (python3-dbf knows nothing of them): the rebuild reads each table in its own record order, keeps
// every live record, and the new indexes find each client by its code and its name. The end's word
// says what was left out, and only then that nothing was.
TEST_F(RebuildPurge, RecordsAnotherProgramAppendedWithoutTheIndexesAreKeptAndFound) {
  for (const auto& [code, first, last] : {std::tuple{"ADAM0001", "Zed", "Adams"}, std::tuple{"MLLR0001", "J\x81rgen", "M\x81ller"}}) {
    int status = -1;
    EXPECT_EQ(appendByAnotherProgram(folder.file("Clients.DBF"), {{"clientid", code}, {"firstname", first}, {"lastname", last}},
                                     &status),
              "");
    ASSERT_EQ(status, 0);
  }
  EXPECT_EQ(appendByAnotherProgram(folder.file("VTLData.DBF"), {{"acctid", "JONES"}, {"apptdate", "20091230"}, {"schedule", "booked elsewhere"}}),
            "");
  const RebuildOutcome out = rebuildSystemDatabases(rebuildJob());
  ASSERT_EQ(out.status, RebuildOutcome::Status::Rebuilt) << out.problem;

  const std::vector<std::string> clientsAfter = {"|Person", "ADAM0001|Adams", "BLNK0001|Company Only", "JONE0001|Jones",
                                                 "MLLR0001|M\x81ller", "SMTH0001|Smith"};
  EXPECT_EQ(clientCodes(folder.file("Clients.DBF")), clientsAfter);
  EXPECT_EQ(clientCodes(folder.file("Pre-Repair/Clients-20240305-101.DBF")), clientsAfter);
  EXPECT_EQ(days(folder.file("VTLData.DBF")).back(), "JONES|20091230|booked elsewhere");
  EXPECT_EQ(out.clients, 6);
  EXPECT_EQ(rebuildDoneText(out, "Patient"),
            "The Databases Have Been Rebuilt!|6 Patient Records and 3 Schedule Records Were Kept.|2 Schedule Records "
            "Without a Person, a Date or a Day Were Left Out.|The Safety Copies Are in|" +
                folder.file("Pre-Repair").string());
  // No scratch table of the run is left, in the data folder or beside the copies.
  for (const fs::path& f : {folder.path(), folder.file("Pre-Repair")})
    for (const auto& e : fs::directory_iterator(f)) EXPECT_EQ(e.path().filename().string().find("AsStored"), std::string::npos);

  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  clients().setOrder("ClientCode");
  for (const char* code : {"ADAM0001", "BLNK0001", "JONE0001", "MLLR0001", "SMTH0001"}) EXPECT_TRUE(clients().seek(tables::Value(code))) << code;
  clients().setOrder("Name");
  EXPECT_TRUE(clients().seek(tables::Value("ADAMS, ZED")));
  EXPECT_TRUE(schedule().seek(tables::Value("JONES   20091230")));
}

TEST_F(RebuildPurge, ARefusedOrFailedRebuildLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::function<void(RebuildJob&)> set;
    RebuildOutcome::Status status;
    bool safetyCopies;
  };
  const std::vector<Case> cases = {
      {"No", [](RebuildJob& j) { j.confirm = [] { return false; }; }, RebuildOutcome::Status::Declined, false},
      {"a failed append",
       [](RebuildJob& j) {
         j.checkpoint = [](const std::string& step) {
           if (step == "schedule") throw tables::TableError(tables::TableErrc::Io, "disk full");
         };
       },
       RebuildOutcome::Status::Failed, true},
      {"a rename failing mid-swap",
       [](RebuildJob& j) {
         int renames = 0;
         j.rename = [renames](const fs::path& a, const fs::path& b) mutable {
           if (++renames == 4) throw fs::filesystem_error("refused", a, b, std::make_error_code(std::errc::io_error));
           fs::rename(a, b);
         };
       },
       RebuildOutcome::Status::Failed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
    dataTables().closeAll();
    fs::remove_all(folder.file("Pre-Repair"));
    const auto before = folderBytes(folder.path());
    RebuildJob j = rebuildJob();
    c.set(j);
    const RebuildOutcome out = rebuildSystemDatabases(j);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(folderBytes(folder.path()), before);
    EXPECT_EQ(fs::exists(folder.file("Pre-Repair/Clients-20240305-101.DBF")), c.safetyCopies);
  }
  // Either table open elsewhere.
  for (const char* table : {"VTLData.DBF", "Clients.DBF"}) {
    SCOPED_TRACE(table);
    dataTables().closeAll();
    fs::remove_all(folder.file("Pre-Repair"));
    const auto before = folderBytes(folder.path());
    auto held = WorkArea::open(folder.file(table), "Elsewhere");
    EXPECT_EQ(rebuildSystemDatabases(rebuildJob()).status, RebuildOutcome::Status::InUse);
    EXPECT_EQ(folderBytes(folder.path()), before);
    EXPECT_FALSE(fs::exists(folder.file("Pre-Repair")));
  }
}

// A station frozen in the middle of saving a new day keeps the schedule open and its index locked:
// the rebuild is refused, and the reopen of the tables that follows it ends within two of the
// engine's waits, naming the file the frozen station holds, as a start beside it does. Once that
// station is ended the tables open again.
TEST_F(RebuildPurge, TheReopenAfterARebuildRefusedBesideAFrozenStationEndsWithinTwoWaits) {
  dataTables().closeAll();
  FrozenStation other(tables::FaultyWrites::Counted::IndexFiles, [](tables::FaultyWrites& files) {
    if (!OPENSYSTEMDATAFILES()) return;
    files.arm(1);
    appendDay(dataTables().select(kScheduleAlias), "CARL", "20240104", "a new day");
  });
  ASSERT_TRUE(other.stopped());
  EXPECT_EQ(rebuildSystemDatabases(rebuildJob()).status, RebuildOutcome::Status::InUse);
  static constexpr auto kBound = std::chrono::seconds(2);
  struct Bound {
    Bound() { tables::setLongestWaitOnAStation(kBound); }
    ~Bound() { tables::setLongestWaitOnAStation(std::chrono::seconds(10)); }
  };
  {
    const Bound bound;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(OPENSYSTEMDATAFILES());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3 * kBound);
  }
  EXPECT_EQ(alerts, std::vector<std::string>{heldElsewhereText("VTLData.CDX")});
  dataTables().closeAll();
  other.kill();
  alerts.clear();
  EXPECT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_TRUE(alerts.empty());
}

// A client whose notes point past the memo file's end is kept with empty notes, named in the log,
// and the repair goes on.
TEST_F(RebuildPurge, AClientWhoseNotesCannotBeReadIsKeptWithoutThem) {
  WorkArea& c = clients();
  ASSERT_TRUE(c.seek(tables::Value("SMTH0001")) || (c.setOrder("ClientCode"), c.seek(tables::Value("SMTH0001"))));
  ASSERT_TRUE(c.rlock());
  c.put("Comments", tables::Value(std::string("notes of John")));
  c.unlock();
  const uint32_t recno = c.recNo();
  size_t at = 0, header = 0, length = 0;
  for (const auto& f : c.table().fields())
    if (f.name == "COMMENTS") at = f.offset;
  header = c.table().headerSize();
  length = c.table().recordSize();
  dataTables().closeAll();
  {
    std::fstream f(folder.file("Clients.DBF"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(header + (recno - 1) * length + at));
    const unsigned char b[4] = {0x00, 0xFF, 0xFF, 0x00};
    f.write(reinterpret_cast<const char*>(b), 4);
  }
  const RebuildOutcome out = rebuildSystemDatabases(rebuildJob());
  ASSERT_EQ(out.status, RebuildOutcome::Status::Rebuilt) << out.problem;
  EXPECT_EQ(clientCodes(folder.file("Clients.DBF")),
            (std::vector<std::string>{"|Person", "BLNK0001|Company Only", "JONE0001|Jones", "SMTH0001|Smith"}));
  const std::vector<std::string> emptied = {"Error Reading Comments of SMTH0001 (Smith); Memo Emptied"};
  EXPECT_EQ(out.emptiedMemos, emptied);
  EXPECT_EQ(clinks, 1);
  EXPECT_EQ(ScratchFolder::read(out.logFile), emptied[0] + "!\r\n");
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  WorkArea& after = clients();
  after.setOrder("ClientCode");
  ASSERT_TRUE(after.seek(tables::Value("SMTH0001")));
  EXPECT_EQ(after.get("Comments").text(), "");
  EXPECT_EQ(Trim(after.get("DayPhone").text()), "5551234567");
}

TEST(PurgeDates, TheRangeAndWhatItKeeps) {
  EXPECT_EQ(defaultPurgeRange(Date::fromYmd(2010, 3, 15)),
            std::make_pair(Date::fromYmd(2009, 1, 1), Date::fromYmd(2009, 12, 31)));
  const Date from = Date::fromYmd(2009, 1, 1), to = Date::fromYmd(2009, 12, 31);
  const struct {
    const char* date;
    bool kept;
  } cases[] = {{"20081231", true}, {"20090101", false}, {"20090615", false}, {"20091231", false},
               {"20100101", true}, {"2009XX01", true},  {"", true}};
  for (const auto& c : cases) EXPECT_EQ(purgeKeeps(c.date, from, to), c.kept) << c.date;
  EXPECT_TRUE(purgeRangeValid(from, from));
  EXPECT_FALSE(purgeRangeValid(to, from));
  EXPECT_FALSE(purgeRangeValid(Date(), to));
  EXPECT_FALSE(purgeRangeValid(from, Date()));
  // The period as it was typed, the years in four digits, whatever the date format.
  setDateFormat(DateFormat::american());
  EXPECT_EQ(purgeQuestionText(from, to),
            "Are You Sure You Want to Purge Schedule Days Between 01/01/2009 and 12/31/2009?");
  EXPECT_EQ(purgeRunningText(from, to), "Purging Schedule Days Between 01/01/2009 and 12/31/2009");
}

TEST_F(RebuildPurge, PurgeRemovesTheRangeBothEndsIncludedAndKeepsOtherDaysByteForByte) {
  appendDay(schedule(), "SMITH", "20090101", "first of last year");
  appendDay(schedule(), "JONES", "20091231", "last of last year");
  appendDay(schedule(), "JONES", "20081231", "the year before");
  appendDay(schedule(), "ADAMS", "20100101", "this year");
  appendDay(schedule(), "ADAMS", "20XX0101", "a bad date");
  ASSERT_TRUE(takeScheduleForPurge());
  const auto [from, to] = defaultPurgeRange(Date::fromYmd(2010, 6, 1));
  const PurgeOutcome out = purgeScheduleDays(purgeJob(from, to));
  ASSERT_TRUE(out.purged) << out.problem;
  // In person-and-date order; the deleted and user-list records gone with the range, and the one
  // without a person (no key in that order) as well.
  EXPECT_EQ(days(folder.file("VTLData.DBF")),
            (std::vector<std::string>{"ADAMS|20100101|this year", "ADAMS|20XX0101|a bad date",
                                      "JONES|20081231|the year before"}));
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  // What another reader finds: none of last year; the bad date stays.
  EXPECT_EQ(readTable(folder.file("VTLData.DBF"), "acctid apptdate"), "ADAMS|20100101\nADAMS|20XX0101\nJONES|20081231\n");

  // A one-day range removes exactly that day.
  ASSERT_TRUE(takeScheduleForPurge());
  ASSERT_TRUE(purgeScheduleDays(purgeJob(Date::fromYmd(2010, 1, 1), Date::fromYmd(2010, 1, 1))).purged);
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_EQ(readTable(folder.file("VTLData.DBF"), "acctid apptdate"), "ADAMS|20XX0101\nJONES|20081231\n");
}

TEST_F(RebuildPurge, ARefusedOrFailedPurgeLeavesTheScheduleAsItWas) {
  dataTables().closeAll();
  const auto before = folderBytes(folder.path());
  {
    auto held = WorkArea::open(folder.file("VTLData.DBF"), "Elsewhere");
    EXPECT_FALSE(takeScheduleForPurge());
    EXPECT_FALSE(dataTables().used(kScheduleAlias));
  }
  ASSERT_TRUE(takeScheduleForPurge());
  PurgeJob j = purgeJob(Date::fromYmd(2009, 1, 1), Date::fromYmd(2009, 12, 31));
  j.rename = [](const fs::path& a, const fs::path& b) {
    if (a.filename() == "VTLData.FPT") throw fs::filesystem_error("refused", a, b, std::make_error_code(std::errc::io_error));
    fs::rename(a, b);
  };
  const PurgeOutcome out = purgeScheduleDays(j);
  EXPECT_FALSE(out.purged);
  EXPECT_FALSE(out.problem.empty());
  EXPECT_EQ(folderBytes(folder.path()), before);
}

// An office's folder served through a FUSE mount (bindfs over a scratch folder here) keeps a file
// that is removed while still open under a hidden name until it is closed. The purge and Repair
// Databases close the tables they set aside before their staging folder goes: none is left in the
// data folder for the next start to find.
TEST_F(RebuildPurge, APurgeAndARebuildOnAFuseMountLeaveNoStagingFolderBehind) {
  dataTables().closeAll();
  const FuseMount mount(folder.path());
  if (!mount.mounted()) GTEST_SKIP() << "bindfs cannot mount a folder here";
  const TablesClosedAtEnd closed;  // before the mount goes
  dataFolderAt(mount.path());
  const auto leftOver = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(mount.path()))
      if (e.path().filename().string().starts_with(".swap-")) names.push_back(e.path().filename().string());
    return names;
  };
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  ASSERT_TRUE(takeScheduleForPurge());
  PurgeJob purge = purgeJob(Date::fromYmd(2009, 12, 22), Date::fromYmd(2009, 12, 22));
  purge.dataFolder = mount.path();
  const PurgeOutcome purged = purgeScheduleDays(purge);
  ASSERT_TRUE(purged.purged) << purged.problem;
  EXPECT_EQ(leftOver(), std::vector<std::string>{}) << "after the purge";

  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  const RebuildOutcome rebuilt = rebuildAt(mount.path());
  ASSERT_EQ(rebuilt.status, RebuildOutcome::Status::Rebuilt) << rebuilt.problem;
  EXPECT_EQ(leftOver(), std::vector<std::string>{}) << "after the rebuild";
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  const std::vector<std::string> kept = days(mount.path() / "VTLData.DBF");
  EXPECT_NE(std::find(kept.begin(), kept.end(), "SMITH|20091221|day one"), kept.end());
  EXPECT_EQ(std::find(kept.begin(), kept.end(), "SMITH|20091222|day two"), kept.end());
}

// A desk whose folder is reached through a FUSE mount that forwards its locks to the folder (as
// the README's example mounts it): the mount holds every lock as its own, and answers a question
// about a lock let go by a close alone as still held. After Repair Databases there (which holds the
// folder's claim, and reopens the tables), the next start of that desk opens the office and saves
// a new client, and the claim is free at the folder as well.
TEST_F(RebuildPurge, AStartAfterARepairThroughALockForwardingMountOpensAndSaves) {
  dataTables().closeAll();
  const FuseMount mount(folder.path(), "--multithreaded --enable-lock-forwarding");
  if (!mount.mounted()) GTEST_SKIP() << "bindfs cannot mount a folder here";
  const TablesClosedAtEnd closed;
  dataFolderAt(mount.path());
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  const RebuildOutcome rebuilt = rebuildAt(mount.path());
  ASSERT_EQ(rebuilt.status, RebuildOutcome::Status::Rebuilt) << rebuilt.problem;
  ASSERT_TRUE(OPENSYSTEMDATAFILES()) << (alerts.empty() ? "" : alerts.back());  // the Repair's reopen
  dataTables().closeAll();

  EXPECT_FALSE(SwapClaim::heldElsewhere(mount.path()));
  EXPECT_FALSE(SwapClaim::heldElsewhere(folder.path()));
  resetDataFilesState();
  ASSERT_TRUE(OPENSYSTEMDATAFILES()) << (alerts.empty() ? "" : alerts.back());
  EXPECT_EQ(openPauses, std::vector<int>{});
  appendClients(dataTables().select(kClientAlias), {{"NEWC0001", "Nora", "Newcomer", ""}});
  dataTables().closeAll();
  const std::vector<std::string> codes = clientCodes(folder.file("Clients.DBF"));
  EXPECT_NE(std::find(codes.begin(), codes.end(), "NEWC0001|Newcomer"), codes.end());
  EXPECT_TRUE(alerts.empty()) << alerts.front();
}

// A desk that reaches the office's folder through a mount of its own (bindfs, which answers names
// from its cache for a second) starts while another desk's purge or Repair Databases is about to
// end: told to wait, it looks at the folder again just after the job removed its journal, which
// the mount still lists. The start opens; the journal gone is no repair left unfinished.
TEST_F(RebuildPurge, AStartThroughAMountJustAfterAnotherDesksJobOpens) {
  dataTables().closeAll();
  const FuseMount desk(folder.path(), "--multithreaded --enable-lock-forwarding");
  if (!desk.mounted()) GTEST_SKIP() << "bindfs cannot mount a folder here";
  const std::function<bool(const std::function<void(const std::string&)>&)> jobs[] = {
      [this](const std::function<void(const std::string&)>& step) {
        if (!takeScheduleForPurge()) return false;
        PurgeJob j = purgeJob(Date::fromYmd(2009, 12, 22), Date::fromYmd(2009, 12, 22));
        j.step = step;
        return purgeScheduleDays(j).purged;
      },
      [this](const std::function<void(const std::string&)>& step) {
        RebuildJob j = rebuildJob();
        j.step = step;
        return rebuildSystemDatabases(j).status == RebuildOutcome::Status::Rebuilt;
      },
  };
  for (const auto& job : jobs) {
    SCOPED_TRACE(&job == &jobs[0] ? "purge" : "Repair Databases");
    // The other desk, on the folder itself, in a process of its own: its job stops before it
    // removes its journal until this desk has looked once, and says when it has ended. Ended with
    // SIGKILL should this test end first.
    struct OtherDesk {
      int toDesk[2] = {-1, -1};
      int toJob[2] = {-1, -1};
      pid_t pid = -1;
      ~OtherDesk() {
        for (int fd : {toDesk[0], toDesk[1], toJob[0], toJob[1]}) ::close(fd);
        if (pid > 0) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
      }
      char heard() {
        char c = 0;
        return ::read(toDesk[0], &c, 1) == 1 ? c : 0;
      }
    } other;
    ASSERT_EQ(::pipe(other.toDesk), 0);
    ASSERT_EQ(::pipe(other.toJob), 0);
    other.pid = ::fork();
    if (other.pid == 0) {
      dataFolderAt(folder.path());
      char go = 0;
      const bool done = OPENSYSTEMDATAFILES() && job([&](const std::string& step) {
        if (step != "end") return;
        if (::write(other.toDesk[1], "e", 1) != 1 || ::read(other.toJob[0], &go, 1) != 1) ::_exit(3);
      });
      dataTables().closeAll();
      ::_exit(done && ::write(other.toDesk[1], "d", 1) == 1 ? 0 : 1);
    }
    ::close(other.toDesk[1]);
    other.toDesk[1] = -1;
    char said = other.heard();
    ASSERT_EQ(said, 'e');
    const TablesClosedAtEnd closed;
    dataFolderAt(desk.path());
    alerts.clear();
    openPauses.clear();
    dataFilesPause() = [&](int hundredths) {
      openPauses.push_back(hundredths);
      if (said == 'e') {
        // The desk's look while the job is at work: the mount keeps the journal's name.
        EXPECT_TRUE(fs::exists(desk.file(kSwapJournal)));
        said = ::write(other.toJob[1], "g", 1) == 1 ? other.heard() : 0;
        EXPECT_FALSE(fs::exists(folder.file(kSwapJournal)));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * hundredths));
      }
    };
    EXPECT_TRUE(OPENSYSTEMDATAFILES()) << (alerts.empty() ? "" : alerts.back());
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(said, 'd') << "the job ended";
    EXPECT_EQ(std::count(openPauses.begin(), openPauses.end(), kLookAgainHundredths), 0) << "no second look needed";
    int status = -1;
    ASSERT_EQ(::waitpid(other.pid, &status, 0), other.pid);
    other.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

// Stations save the same days over and over, the texts equal, shorter and longer by turns, each
// save's text going to new blocks at the end of the memo file. After Repair Databases, the index
// rebuild (an index file gone, built at the next open) and the purge, the memo file holds the live
// days alone, at most their blocks and a page, in blocks of the size it had (512 here, as another
// program may make them), every day as last saved, and another dBase reader reads them. The index
// rebuild meets a table without deleted records (the repair dropped them).
TEST_F(RebuildPurge, AfterEachRebuildTheMemoFileHoldsTheLiveDaysAlone) {
  constexpr uint64_t kBlock = 512;
  dataTables().closeAll();
  WorkArea::create(folder.file("VTLData.DBF"), scheduleFields());
  tables::MemoFile::create(folder.file("VTLData.FPT"), tables::MemoKind::Fpt, uint32_t(kBlock));
  fs::remove(fileInFolder(folder.path(), "VTLData.CDX"));
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  std::map<std::string, std::string> last;  // "person|yyyymmdd": the text last saved
  int saves = 0;
  const auto saveOverAndOver = [&] {
    ScheduleStore store(schedule());
    for (int round = 0; round < 6; ++round)
      for (int d = 0; d < 40; ++d) {
        const std::string person = d % 2 ? "SMITH" : "JONES";
        const Date date = Date::fromYmd(2010, 1, 4) + d / 2;
        std::string text = "day " + std::to_string(d) + " save " + std::to_string(++saves) + " ";
        text.resize(size_t(round % 3 == 0 ? 600 : round % 3 == 1 ? 150 : 1800) + size_t(d) * 7, char('a' + d % 26));
        ASSERT_EQ(store.UPDATESCHEDULE(person, date, text), StoreOutcome::Stored);
        last[person + "|" + DTOS(date)] = text;
      }
  };
  const auto expectLiveDaysAlone = [&] {
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
    WorkArea& days = schedule();
    uint64_t blocks = 0;
    {
      tables::ShowDeleted all(days);
      days.setOrder(size_t{0});
      for (uint32_t n = 1; n <= days.recCount(); ++n) {
        days.goTo(n);
        EXPECT_FALSE(days.deleted()) << n;
        const size_t length = days.get("Schedule").text().size();
        if (length > 0) blocks += (8 + length + kBlock - 1) / kBlock;
      }
    }
    const std::string memoFile = ScratchFolder::read(fileInFolder(folder.path(), "VTLData.FPT"));
    EXPECT_LE(memoFile.size(), 512 + blocks * kBlock + 4096);
    EXPECT_EQ((uint8_t(memoFile[6]) << 8) | uint8_t(memoFile[7]), int(kBlock)) << "the block size kept";
    days.setOrder("ByAcct");
    const std::string peer = readTable(folder.file("VTLData.DBF"), "acctid apptdate schedule");
    for (const auto& [key, text] : last) {
      const std::string person = key.substr(0, key.find('|')), date = key.substr(key.find('|') + 1);
      ASSERT_TRUE(days.seek(tables::Value(PadR(person, 8) + date))) << key;
      EXPECT_EQ(days.get("Schedule").text(), text) << key;
      EXPECT_NE(peer.find(key + "|" + text + "\n"), std::string::npos) << key;
    }
  };
  {
    SCOPED_TRACE("Repair Databases");
    saveOverAndOver();
    ASSERT_EQ(rebuildSystemDatabases(rebuildJob()).status, RebuildOutcome::Status::Rebuilt);
    expectLiveDaysAlone();
  }
  {
    SCOPED_TRACE("the index rebuild");
    saveOverAndOver();
    dataTables().closeAll();
    fs::remove(fileInFolder(folder.path(), "VTLData.CDX"));
    expectLiveDaysAlone();
  }
  {
    SCOPED_TRACE("the purge");
    saveOverAndOver();
    ASSERT_TRUE(takeScheduleForPurge());
    ASSERT_TRUE(purgeScheduleDays(purgeJob(Date::fromYmd(2009, 1, 1), Date::fromYmd(2009, 12, 31))).purged);
    expectLiveDaysAlone();
  }
}

}  // namespace
}  // namespace vt::test
