// Runs over many days beside a station frozen in the middle of saving a new day (a suspended laptop,
// a hung share): it holds the schedule table's lock, which refuses every day's record lock. A
// clearing of a client's or a person's days, the deletion of a client with its appointments and a
// repeat booking each wait for it once, stop, name the file in a save's words and list what they
// did not reach; once the station is woken, the same run does the rest.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "bulk_fixture.h"
#include "clients/client_removal.h"
#include "frozen_station.h"
#include "search/bulk/clear_appointments.h"
#include "search/bulk/repeat_booking.h"

namespace vt::test {
namespace {

using tables::FaultyWrites;
using Clock = std::chrono::steady_clock;

const std::string kCrLf = "\r\n";

// The store's pause sleeps two milliseconds for each hundredth the program would: one wait on
// another station, all the record lock's tries, lasts two seconds, long beside the work between the
// tries also on a loaded machine.
constexpr int kMillisecondsAHundredth = 2;
constexpr auto kOneWait = std::chrono::milliseconds(kScheduleTries * kSchedulePauseHundredths * kMillisecondsAHundredth);

class RunsBesideAFrozenStation : public BulkTest {
 protected:
  void SetUp() override {
    BulkTest::SetUp();
    s.lRemove_Appointments = true;
    apply();
    appendClients(clientTable(), {{"SMTH0001", "Sam", "Smith"}});
  }

  ScheduleStore slowStore() {
    StoreHooks h;
    h.pause = [this](int hundredths) {
      ++pauses;
      std::this_thread::sleep_for(std::chrono::milliseconds(hundredths * kMillisecondsAHundredth));
    };
    h.clink = [] {};
    h.alert = [this](const std::string& text) { alerts.push_back(text); };
    return ScheduleStore(schedule(), h);
  }
  ClearHooks clearHooks() {
    ClearHooks h;
    h.reloadView = [](int) {};
    h.log = [](const std::string&) {};
    h.clock = [] { return 45000.0; };
    h.clients = &clientTable();
    h.showResults = [this](const std::string& results, const std::string& title) { shown.push_back(title + ": " + results); };
    return h;
  }
  // Another station stopped in the middle of saving a new day of its own: it holds the table's lock.
  std::unique_ptr<FrozenStation> frozenStation(Date itsNewDay) {
    auto station = std::make_unique<FrozenStation>(FaultyWrites::Counted::MemoFiles, [this, itsNewDay](FaultyWrites& files) {
      auto days = tables::WorkArea::open(dataFile("VTLData.DBF"), "Frozen");
      files.arm(1);
      ScheduleStore(*days).storeDay("FROZEN00", itsNewDay, "saved at the frozen station", nullptr);
    });
    EXPECT_TRUE(station->stopped());
    return station;
  }

  int pauses = 0;
  std::vector<std::string> shown;
};

TEST_F(RunsBesideAFrozenStation, AClearingWaitsOnceNamesTheHeldFileAndListsTheDaysItDidNotClear) {
  const std::vector<Date> days = {jan(5), jan(6), jan(7), jan(8), jan(9), jan(12)};
  const auto notCleared = [&](const std::string& whose, const std::string& again) {
    std::string text = "Clear All Appointments for " + whose + ": ! 0 of 6 Days Were Cleared." + kCrLf + kCrLf +
                       "\"VTLData.DBF\" Is Held by Another Station!" + kCrLf + "6 Days Were Not Cleared." + kCrLf +
                       kCrLf + "That Station May Have Stopped in the Middle of a Save:" + kCrLf +
                       "Wake or Restart It, Then " + again + "." + kCrLf + kCrLf +
                       "! Not Cleared: January 5, 2009, John Smith" + kCrLf;
    for (const char* d : {"January 6", "January 7", "January 8", "January 9", "January 12"})
      text += std::string("- Not Tried: ") + d + ", 2009, John Smith" + kCrLf;
    return text;
  };
  std::vector<std::string> deleteAlerts;
  const auto deleteClient = [&](ScheduleStore& st) {
    ClientDeleteHooks h;
    h.confirm = [](const std::string&) { return true; };
    h.alert = [&](const std::string& text) { deleteAlerts.push_back(text); };
    h.clink = h.whistle = h.reset = [] {};
    h.clearAppointments = [&](const std::string& code, const std::string& person, std::exception_ptr&) {
      ClearHooks deleting = clearHooks();
      deleting.again = deleteClientAgainText();
      return clearClientDays(st, code, person, Date(), Date(), deleting);
    };
    clientTable().setOrder("ClientCode");
    EXPECT_TRUE(clientTable().seek(tables::Value("SMTH0001")));
    return deleteClientRecord(clientTable(), schedule(), false, h) ? 0 : -1;
  };
  struct Case {
    const char* run;
    std::function<int(ScheduleStore&)> clear;  // 0 when everything was done
    std::string whose;
    std::string again;  // what the window tells the user to do once the station is woken
  };
  const Case cases[] = {
      {"a client's days",
       [&](ScheduleStore& st) { return clearClientDays(st, "SMTH0001", "", jan(1), Date(), clearHooks()); },
       "Sam Smith", "Clear Them Again"},
      {"a person's days",
       [&](ScheduleStore& st) { return clearPersonDays(st, "JSMITH00", jan(1), jan(31), clearHooks()); },
       "Professional John Smith", "Clear Them Again"},
      // No other action clears a client's days of every person: the deletion is the run to repeat.
      {"a client deleted with its appointments", deleteClient, "Sam Smith", "Delete the Client Again"},
  };
  int frozenDay = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    for (Date d : days) addDay("JSMITH00", d, day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
    shown.clear();
    alerts.clear();
    deleteAlerts.clear();
    pauses = 0;
    const auto station = frozenStation(Date::fromYmd(2009, 3, frozenDay++));
    ScheduleStore st = slowStore();
    const auto start = Clock::now();
    EXPECT_LT(c.clear(st), 0);
    const auto took = Clock::now() - start;
    // One wait for the first day, none for the days after it.
    EXPECT_EQ(pauses, kScheduleTries);
    EXPECT_LT(took, 3 * kOneWait);
    EXPECT_EQ(shown, std::vector<std::string>{notCleared(c.whose, c.again)});
    EXPECT_TRUE(alerts.empty()) << "the run told it once, in its own words: " << alerts.front();
    for (Date d : days) EXPECT_NE(dayText("JSMITH00", d), "<none>");
    if (std::string(c.run).find("deleted") != std::string::npos) {
      EXPECT_TRUE(deleteAlerts.empty()) << "the deletion ends in its results window: " << deleteAlerts.front();
    }

    // The station woken: it finishes its save, and the same run clears every day.
    EXPECT_TRUE(station->wake());
    shown.clear();
    EXPECT_EQ(c.clear(st), 0);
    EXPECT_TRUE(shown.empty());
    for (Date d : days) EXPECT_EQ(dayText("JSMITH00", d).find("SMTH0001"), std::string::npos) << DTOS(d);
    EXPECT_NE(dayText("FROZEN00", Date::fromYmd(2009, 3, frozenDay - 1)), "<none>");
    // Every day retired for the next case.
    for (Date d : days) {
      if (!st.seekDay("JSMITH00", d)) continue;
      ASSERT_TRUE(st.SCHEDULERECORDLOCKED());
      st.retireCurrentRecord();
    }
  }
  clientTable().setOrder("ClientCode");
  EXPECT_FALSE(clientTable().seek(tables::Value("SMTH0001"))) << "deleted once its days were cleared";
}

TEST_F(RunsBesideAFrozenStation, ARepeatBookingStoppedAtItsFirstDateCountsEveryDateAndListsThoseNotTried) {
  std::string results, title;
  RepeatHooks h;
  h.confirm = [](const std::string&) { return true; };
  h.stopThreads = [] { return std::shared_ptr<void>(); };
  h.showResults = [&](const std::string& r, const std::string& t) {
    results = r;
    title = t;
  };
  h.clink = [] {};
  h.pause = [](int) {};
  double clock = 36000.0;
  h.clock = [&] { return clock += 1.0; };
  h.userName = "Mary";
  const RepeatItem checkUp{4, "SMTH0001", 1, 40, "Check-up"};
  // Every Monday for 40 weeks from Monday 5 January 2009: 12 January to 12 October.
  const std::vector<std::string> heldLines = {
      "\"VTLData.DBF\" Is Held by Another Station!", "39 Dates Were Not Tried.", "",
      "That Station May Have Stopped in the Middle of a Save:", "Wake or Restart It, Then Schedule the Series Again.", ""};

  for (const bool firstStored : {false, true}) {
    SCOPED_TRACE(firstStored ? "its first date stored" : "its first date a new day");
    const std::string person = firstStored ? "ANNLEE00" : "JSMITH00";
    if (firstStored) addDay(person, jan(12), day({stamp("    1.00"), location(1)}));
    pauses = 0;
    const auto station = frozenStation(Date::fromYmd(2009, 3, firstStored ? 2 : 3));
    ScheduleStore st = slowStore();
    const auto start = Clock::now();
    EXPECT_FALSE(SCHEDULEFORWARD(st, person, checkUp, jan(5), 1, 7, 40, std::string("10 Months"), h));
    const auto took = Clock::now() - start;
    EXPECT_EQ(pauses, kScheduleTries);
    EXPECT_LT(took, 3 * kOneWait);
    EXPECT_EQ(title, "Schedule a Appointment Every Week for 10 Months");
    std::vector<std::string> lines;
    for (size_t at = 0; at < results.size();) {
      const size_t end = results.find(kCrLf, at);
      lines.push_back(results.substr(at, end - at));
      at = end + 2;
    }
    ASSERT_EQ(lines.size(), 2 + heldLines.size() + 40);
    EXPECT_EQ(lines[0], "! 0 of 40 Possible Events was added.");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 8), heldLines);
    EXPECT_EQ(lines[8], "! Could Not Lock Schedule on January 12, 2009");
    EXPECT_EQ(lines[9], "- Not Tried at 9:00am on Mon. Jan 19, 2009");
    EXPECT_EQ(lines.back(), "- Not Tried at 9:00am on Mon. Oct 12, 2009");
    for (size_t i = 9; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 16), "- Not Tried at 9") << i;
    EXPECT_TRUE(alerts.empty()) << alerts.front();

    // Woken, the station finishes its save; the series booked again fills every date once.
    EXPECT_TRUE(station->wake());
    EXPECT_TRUE(SCHEDULEFORWARD(st, person, checkUp, jan(5), 1, 7, 40, std::string("10 Months"), h));
    EXPECT_EQ(results.substr(0, results.find(kCrLf)), "* 40 Events were Added Successfully.");
  }
}

}  // namespace
}  // namespace vt::test
