// A station frozen in the middle of a save (a suspended laptop, a hung share) holds what it took
// for that save for as long as it stays so. A start beside it waits for such a lock no longer than
// the stations already running do, and then opens beside it or says which table the other station
// holds; once the frozen station is ended, nothing it or anyone else saved is lost.

#include <chrono>
#include <functional>

#include "core/xstring.h"
#include "data/table_defs.h"
#include "data_fixture.h"
#include "frozen_station.h"
#include "index_partners.h"
#include "platform/tables/sharing.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::FaultyWrites;
using tables::Value;
using tables::WorkArea;

class BesideAFrozenStation : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    appendClients(dataTables().select(kClientAlias),
                  {{"ADAM0001", "Zed", "Adams"}, {"SMTH0001", "John", "Smith"}, {"TYLR0001", "Tom", "Taylor"}});
    for (const char* date : {"20240102", "20240103"}) addDay(dataTables().select(kScheduleAlias), "BERG", date);
    dataTables().closeAll();
  }
  void TearDown() override {
    tables::setLongestWaitOnAStation(std::chrono::seconds(10));
    DataFolderTest::TearDown();
  }
  static void addDay(WorkArea& days, const char* person, const char* date) {
    ASSERT_TRUE(days.appendBlank());
    days.put("AcctID", Value(person));
    days.put("ApptDate", Value(date));
    days.put("Schedule", Value(std::string("the day of ") + person + " on " + date));
    days.unlock();
  }
  // Every client and day saved is found by its keys, at a station opened as the program opens.
  void expectEverySave(const std::vector<std::string>& clientCodes, const std::vector<std::string>& days) {
    WorkArea& clients = dataTables().select(kClientAlias);
    clients.setOrder("ClientCode");
    for (const std::string& code : clientCodes) EXPECT_TRUE(clients.seek(Value(code))) << code;
    WorkArea& schedule = dataTables().select(kScheduleAlias);
    for (const std::string& day : days) EXPECT_TRUE(schedule.seek(Value(day))) << day;
  }
};

// Where the other station stopped, and what a start beside it does: opens, or says which table
// the other station holds. Every wait on another station is shortened to `kBound` here; at the
// program's ten seconds the start takes no more than three of them, about half a minute.
TEST_F(BesideAFrozenStation, AStartEndsWithinThreeWaitsOpenedOrToldWhichTableIsHeld) {
  constexpr auto kBound = std::chrono::seconds(2);
  struct Case {
    const char* where;
    FaultyWrites::Counted counted;
    std::function<void(FaultyWrites&)> station;
    const char* held;  // the file the start names, empty where it opens
  };
  const Case cases[] = {
      // The schedule index's lock, adding a new day.
      {"a new day", FaultyWrites::Counted::IndexFiles,
       [](FaultyWrites& files) {
         if (!OPENSYSTEMDATAFILES()) return;
         files.arm(1);
         addDay(dataTables().select(kScheduleAlias), "CARL", "20240104");
       },
       "VTLData.CDX"},
      // The client index's lock, a start writing it anew for a client another program appended.
      {"a start's rewrite of the client index", FaultyWrites::Counted::IndexFiles,
       [this](FaultyWrites& files) {
         appendByAnotherProgram(folder.file("Clients.DBF"), {{"clientid", "OTHR0001"}, {"lastname", "Other"}});
         files.arm(1);
         OPENSYSTEMDATAFILES();
       },
       "Clients.CDX"},
      // The write mark of the client first in every order, saving it.
      {"a client's save", FaultyWrites::Counted::AllFiles,
       [](FaultyWrites& files) {
         if (!OPENSYSTEMDATAFILES()) return;
         WorkArea& clients = dataTables().select(kClientAlias);
         clients.goTo(1);
         if (!clients.rlock()) return;
         files.arm(1);
         clients.put("Address1", Value("12 New Street"));
         clients.unlock();
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    alerts.clear();
    endStatus = -1;
    FrozenStation other(c.counted, c.station);
    ASSERT_TRUE(other.stopped());
    tables::setLongestWaitOnAStation(kBound);
    const auto start = std::chrono::steady_clock::now();
    const bool opened = OPENSYSTEMDATAFILES();
    const auto took = std::chrono::steady_clock::now() - start;
    tables::setLongestWaitOnAStation(std::chrono::seconds(10));
    EXPECT_LT(took, 3 * kBound);
    if (*c.held) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(endStatus, 1);
      EXPECT_EQ(alerts, std::vector<std::string>{heldElsewhereText(c.held)});
    } else {
      EXPECT_TRUE(opened);
      EXPECT_TRUE(alerts.empty()) << alerts.front();
    }
    dataTables().closeAll();
    // The frozen station ended: the next start opens, and finds every save made before.
    other.kill();
    alerts.clear();
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    expectEverySave({"ADAM0001", "SMTH0001", "TYLR0001"}, {"BERG    20240102", "BERG    20240103"});
    if (std::string(c.where).find("rewrite") != std::string::npos) expectEverySave({"OTHR0001"}, {});
    // And it saves.
    addDay(dataTables().select(kScheduleAlias), "DANA", "20240105");
    expectEverySave({}, {"DANA    20240105"});
    dataTables().closeAll();
  }
}

}  // namespace
}  // namespace vt::test
