// Desks of an office that each reach the one data folder through a mount of their own (a FUSE
// mount that forwards its locks to the folder, or the folder itself): the kernel keeps the pages
// each mount read, and a write through another mount does not refresh them. Two desks save days
// and new clients at once through the program's stores; afterwards every save a desk was told was
// stored is in the tables once, with its last text, and every order of both tables agrees with
// its table.

#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "core/xstring.h"
#include "data/codes_in_use.h"
#include "data_fixture.h"
#include "fuse_mount.h"
#include "platform/tables/cdx_file.h"

namespace vt::test {
namespace {

using tables::WorkArea;

constexpr const char* kDeskMount = "--multithreaded --enable-lock-forwarding";
constexpr int kRounds = 80;

class DesksOnMounts : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    dataTables().closeAll();
  }

  // Two desks at work at once, on the folders given, each for kRounds rounds.
  void twoDesks(const std::filesystem::path& one, const std::filesystem::path& two) {
    const std::filesystem::path at[2] = {one, two};
    int status[2] = {-1, -1};
    std::string out[2];
    std::thread desks[2];
    for (int d = 0; d < 2; ++d)
      desks[d] = std::thread([&, d] {
        out[d] = runCommand(std::string(VT_CLIENT_SAVE_WORKER) + " '" + at[d].string() + "' desk " +
                                std::to_string(d + 1) + " " + std::to_string(kRounds) + " '" +
                                told(d).string() + "' 2>&1",
                            &status[d]);
      });
    for (std::thread& t : desks) t.join();
    for (int d = 0; d < 2; ++d) ASSERT_EQ(status[d], 0) << "desk " << d + 1 << ": " << out[d];
  }
  std::filesystem::path told(int desk) const { return scratch.file("told" + std::to_string(desk + 1)); }

  // Everything the desks were told was stored, checked against the tables on the folder itself.
  void everySaveToldStoredIsThereOnce() {
    // What each desk was told: its numbers by day, its clients' codes with their cities.
    std::map<std::string, std::set<std::string>> numbers;  // "D1 20261214" -> numbers
    std::multimap<std::string, std::string> clientsTold;   // code -> city
    for (int d = 0; d < 2; ++d) {
      std::istringstream lines(ScratchFolder::read(told(d)));
      std::string kind, a, b;
      int days = 0, clients = 0;
      while (lines >> kind >> a >> b) {
        if (kind == "day") numbers["D" + std::to_string(d + 1) + " " + a].insert(b), ++days;
        else clientsTold.emplace(a, b), ++clients;
      }
      EXPECT_EQ(days, kRounds) << "desk " << d + 1;
      EXPECT_EQ(clients, kRounds) << "desk " << d + 1;
    }

    auto schedule = WorkArea::open(folder.file("VTLData.DBF"), "Check");
    std::map<std::string, int> liveDays;
    std::map<std::string, std::string> dayText;
    for (uint32_t r = 1; r <= schedule->recCount(); ++r) {
      schedule->goTo(r);
      if (schedule->deleted() || schedule->get("AcctID").text() != "SMITH000") continue;
      const std::string date = schedule->get("ApptDate").text();
      ++liveDays[date];
      dayText[date] = schedule->get("Schedule").text();
    }
    for (const auto& [date, count] : liveDays) EXPECT_EQ(count, 1) << "records of the day " << date;
    int lost = 0;
    for (const auto& [deskDay, told] : numbers) {
      const std::string desk = deskDay.substr(0, 2), date = deskDay.substr(3);
      std::string line;
      std::istringstream text(dayText[date]);
      while (std::getline(text, line) && line.rfind(desk + ":", 0) != 0) line.clear();
      std::set<std::string> stored;
      std::istringstream words(line.empty() ? std::string() : line.substr(3));
      for (std::string n; words >> n;) stored.insert(n);
      for (const std::string& n : told) lost += stored.count(n) == 0;
    }
    EXPECT_EQ(lost, 0) << "day saves told stored and gone";

    auto clients = WorkArea::open(folder.file("Clients.DBF"), "Check");
    std::map<std::string, std::vector<std::string>> onFile;  // code -> cities of live records
    for (uint32_t r = 1; r <= clients->recCount(); ++r) {
      clients->goTo(r);
      if (!clients->deleted())
        onFile[Trim(clients->get("ClientID").text())].push_back(Trim(clients->get("City").text()));
    }
    int clientsLost = 0, twice = 0;
    for (const auto& [code, cities] : onFile) twice += cities.size() > 1;
    for (const auto& [code, city] : clientsTold)
      clientsLost += onFile.count(code) == 0 || onFile[code] != std::vector<std::string>{city};
    EXPECT_EQ(clientsLost, 0) << "new clients told stored and gone or overwritten";
    EXPECT_EQ(twice, 0) << "client codes given twice";
    EXPECT_EQ(clientsTold.size(), size_t(2 * kRounds));

    ordersAgree("VTLData", {{"ByAcct", {"AcctID", "ApptDate"}}, {"ByDate", {"ApptDate", "AcctID"}}});
    ordersAgree("Clients", {{"ClientCode", {"ClientID"}}, {"Name", {}}});
  }

  // Every tag named holds one entry per record of the table, under the key its fields make (the
  // fields a tag's key is made of, in order; none: the record numbers alone are compared).
  void ordersAgree(const std::string& table, const std::vector<std::pair<std::string, std::vector<std::string>>>& tags) {
    auto area = WorkArea::open(folder.file(table + ".DBF"), "Check");
    auto index = cdx::CdxFile::open(folder.file(table + ".CDX"), true);
    for (const auto& [tag, fields] : tags) {
      std::multiset<std::pair<std::string, uint32_t>> expected, found;
      for (uint32_t r = 1; r <= area->recCount(); ++r) {
        area->goTo(r);
        std::string key;
        for (const std::string& f : fields) key += area->get(f).text();
        expected.emplace(key, r);
      }
      cdx::CdxTag* t = index->tag(tag);
      ASSERT_NE(t, nullptr) << table << " " << tag;
      for (const auto& e : t->entries()) found.emplace(fields.empty() ? std::string() : e.key, e.recno);
      EXPECT_TRUE(found == expected) << table << " " << tag << ": " << found.size() << " entries for "
                                     << expected.size() << " records";
    }
  }

  ScratchFolder scratch;
};

TEST_F(DesksOnMounts, TwoDesksEachOnItsOwnMountLoseNoSaveAndLeaveEveryOrderWhole) {
  FuseMount one(folder.path(), kDeskMount);
  FuseMount two(folder.path(), kDeskMount);
  if (!one.mounted() || !two.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
  twoDesks(one.path(), two.path());
  everySaveToldStoredIsThereOnce();
}

TEST_F(DesksOnMounts, OneDeskOnTheFolderAndOneOnAMountLoseNoSaveAndLeaveEveryOrderWhole) {
  FuseMount mount(folder.path(), kDeskMount);
  if (!mount.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
  twoDesks(folder.path(), mount.path());
  everySaveToldStoredIsThereOnce();
}

// The booked-code guard of a new client's save reads the schedule through a handle of its own,
// opened and closed at every save. Through a mount that forwards locks as its own process's, a
// close there lets go of every lock on the file: the station's record lock and the schedule's open
// lock (which keeps another desk's purge out) must outlast the guard. Another desk, on the folder
// itself, is refused both before the guard and after it, and gets them once the station let go.
TEST_F(DesksOnMounts, TheBookedCodeGuardsSaveOnAMountKeepsTheStationsRecordAndTableLocks) {
  FuseMount mount(folder.path(), kDeskMount);
  if (!mount.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
  const TablesClosedAtEnd closed;
  dataFolderAt(mount.path());
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  WorkArea& schedule = dataTables().select(kScheduleAlias);
  ASSERT_TRUE(schedule.appendBlank());
  schedule.put("AcctID", tables::Value("SMITH000"));
  schedule.put("Schedule", tables::Value("a day booking SMTH0001"));
  const uint32_t day = schedule.recNo();
  schedule.unlock();
  ASSERT_TRUE(schedule.rlock(day));  // the day being saved again

  // Another desk's purge takes the schedule whole; its editor takes the day.
  const auto otherDeskRefused = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_THROW(WorkArea::open(folder.file("VTLData.DBF"), "Purge", tables::OpenOptions{false, false}),
                 tables::TableError);
    auto otherDesk = WorkArea::open(folder.file("VTLData.DBF"), "OtherDesk");
    EXPECT_FALSE(otherDesk->rlock(day));
  };
  otherDeskRefused("before the guard");
  for (int save = 0; save < 3; ++save) {
    const CodesInUse inUse = CodesInUse::gather(mount.path(), "", "SMTH");
    EXPECT_TRUE(inUse.names("SMTH0001"));
  }
  otherDeskRefused("after the guard");
  dataTables().closeAll();
  EXPECT_NO_THROW(WorkArea::open(folder.file("VTLData.DBF"), "Purge", tables::OpenOptions{false, false}));
}

}  // namespace
}  // namespace vt::test
