// Clearing a person's days and a client's entries on a real schedule table.

#include "search/bulk/clear_appointments.h"

#include <stdexcept>

#include "clients/client_removal.h"

#include "bulk_fixture.h"
#include "damaged_memo.h"

namespace vt::test {
namespace {

TEST(ClientCut, OnlyEntriesKeyedByTheCodeGoEverythingElseStaysByteForByte) {
  const std::string head = std::string("\xE7    1.00\xAE\x9C" "1\xAE\xE1locked!\xAE");
  const std::string mine1 = "540\xB3SMTH0001\xB3" "5\xB3" "20\xB3\xB3jdoe\xB3\xAE";
  const std::string mine2 = "600\xB3SMTH0001\xB3" "5\xB3" "20\xB3note\xB3jdoe\xB3\xAE";
  const std::string other = "560\xB3JONE0002\xB3" "5\xB3" "20\xB3See SMTH0001\xB3jdoe\xB3\xAE";
  const std::string task = "620\xB3%Task 008\xB3" "0\xB3" "20\xB3" "Call SMTH0001\xF7\xB3jdoe\xB3\xAE";
  const std::string odd = "x SMTH0001\xAE";
  int cut = 0;
  EXPECT_EQ(withoutClientEntries(head + mine1 + other + mine2 + task + odd, "SMTH0001", cut),
            head + other + task + odd);
  EXPECT_EQ(cut, 2);
  // The last entry without its end mark goes whole; nothing outside the text is touched.
  EXPECT_EQ(withoutClientEntries(head + "540\xB3SMTH0001\xB3", "SMTH0001", cut), head);
  EXPECT_EQ(cut, 1);
  EXPECT_EQ(withoutClientEntries(head + mine1, "SMTH0001 ", cut), head);  // codes compare trimmed
  EXPECT_EQ(withoutClientEntries(head + mine1, "   ", cut), head + mine1);
  EXPECT_EQ(cut, 0);
}

class ClearTest : public BulkTest {
 protected:
  ClearHooks hooks() {
    ClearHooks h;
    h.reloadView = [this](int mode) {
      reloads.push_back(mode);
      events.push_back("reload");
    };
    h.log = [this](const std::string& line) { logLines.push_back(line); };
    h.clock = [] { return 45000.0; };
    h.clients = &clientTable();
    h.showResults = [this](const std::string& results, const std::string& title) {
      shown.push_back(title + ": " + results);
      events.push_back("results");
    };
    return h;
  }
  void fillPersonDays() {
    for (int d = 5; d <= 9; ++d) addDay("JSMITH00", jan(d), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
    addDay("JSMITH00", Date::fromYmd(2030, 6, 3), day({stamp("    1.00"), location(1)}));
    addDay("ANNLEE00", jan(6), day({stamp("    1.00"), location(1)}));
  }
  void retireAll() {
    tables::WorkArea& a = schedule();
    a.setDeletedHidden(true);
    a.setOrder(0);
    for (a.goTop(); !a.eof(); a.skip()) {
      ASSERT_TRUE(a.rlock());
      a.put("AcctID", tables::Value(dayrec::kRetiredMark));
      a.deleteRecord();
      a.unlock();
    }
  }
  std::vector<std::string> liveDays(const std::string& person) {
    std::vector<std::string> days;
    tables::WorkArea& a = schedule();
    a.setDeletedHidden(true);
    a.setOrder(0);
    for (a.goTop(); !a.eof(); a.skip())
      if (a.get("AcctID").text() == person) days.push_back(a.get("ApptDate").text());
    std::sort(days.begin(), days.end());
    return days;
  }

  std::vector<int> reloads;
  std::vector<std::string> logLines;
  std::vector<std::string> shown;   // title: results
  std::vector<std::string> events;  // "reload", "results" in their order
};

TEST_F(ClearTest, PersonWalkRetiresTheDaysOfTheRange) {
  struct Case {
    const char* name;
    Date from, to;
    std::vector<std::string> left;
  };
  const std::vector<Case> cases = {
      {"range", jan(6), jan(8), {"20090105", "20090109", "20300603"}},
      {"one day", jan(7), jan(7), {"20090105", "20090106", "20090108", "20090109", "20300603"}},
      {"no end", jan(7), Date(), {"20090105", "20090106"}},
      {"no start", Date(), jan(6), {"20090107", "20090108", "20090109", "20300603"}},
      {"to before from", jan(8), jan(6), {"20090105", "20090106", "20090107", "20090108", "20090109", "20300603"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    retireAll();
    fillPersonDays();
    reloads.clear();
    logLines.clear();
    ScheduleStore st = store();
    EXPECT_EQ(clearPersonDays(st, "JSMITH00", c.from, c.to, hooks()), 0);
    EXPECT_EQ(liveDays("JSMITH00"), c.left);
    EXPECT_EQ(liveDays("ANNLEE00"), std::vector<std::string>{"20090106"});
    EXPECT_EQ(reloads, c.left.size() == 6 ? std::vector<int>{} : std::vector<int>{1});
  }
}

TEST_F(ClearTest, PersonWalkPassesADayHeldElsewhereOnceAndLogs) {
  fillPersonDays();
  OtherStation other = otherStation();
  ASSERT_TRUE(other.hold("JSMITH00", jan(6)));
  Uncleared missed;
  ScheduleStore st = store();
  EXPECT_EQ(clearPersonDays(st, "JSMITH00", jan(5), jan(9), hooks(), &missed), -1);
  EXPECT_EQ(missed.days, (std::vector<UnclearedDay>{{"JSMITH00", jan(6)}}));
  EXPECT_EQ(liveDays("JSMITH00"), (std::vector<std::string>{"20090106", "20300603"}));
  EXPECT_EQ(logLines, std::vector<std::string>{
                          "Cleared all appointments for Professional John Smith from 01/05/2009 through 01/09/2009."});
  EXPECT_EQ(pauses, kScheduleTries);  // one round of tries for the held day, none again later
  // The view shows the days as stored before the results window names the day left and why.
  EXPECT_EQ(events, (std::vector<std::string>{"reload", "results"}));
  ASSERT_EQ(shown.size(), 1u);
  const std::string crlf = "\r\n";
  EXPECT_EQ(shown[0], "Clear All Appointments for Professional John Smith: ! 4 of 5 Days Were Cleared." + crlf + crlf +
                          "1 Day Was Not Cleared: In Use at Another Station." + crlf + "Clear Them Again Later." + crlf +
                          crlf + "! Not Cleared: January 6, 2009, John Smith" + crlf);
  logLines.clear();
  EXPECT_EQ(clearPersonDays(st, "JSMITH00", jan(5), Date(), hooks()), -1);
  // The open end is named by the last day cleared.
  EXPECT_EQ(logLines, std::vector<std::string>{
                          "Cleared all appointments for Professional John Smith from 01/05/2009 through 06/03/2030."});
}

TEST_F(ClearTest, ARetiredRecordAsAnotherDbaseReaderSeesIt) {
  fillPersonDays();
  ScheduleStore st = store();
  EXPECT_EQ(clearPersonDays(st, "JSMITH00", jan(5), jan(5), hooks()), 0);
  dataTables().closeAll();
  const std::string out = runPython(
      "import dbf\n"
      "t = dbf.Table(\"" + folder.file("VTLData.DBF").string() + "\")\n"
      "t.open(dbf.READ_ONLY)\n"
      "for r in t:\n"
      "    if dbf.is_deleted(r): print(repr(r.acctid), repr(r.apptdate), repr(r.schedule.strip()))\n");
  EXPECT_EQ(out, "'\\x13Deleted' '\\x13Deleted' ''\n");
}

TEST_F(ClearTest, ClientWalkCutsTheClientsEntriesAndRestampsTheDay) {
  appendClients(clientTable(), {{"SMTH0001", "Sam", "Smith"}});
  const std::string other = entry(580, "JONE0002", 20, "Moved from SMTH0001");
  const std::string task = entry(620, "%Task 008", 20, "Call SMTH0001");
  addDay("JSMITH00", jan(5),
         day({stamp("    1.00"), location(1), "\xE1locked!", entry(540, "SMTH0001"), other, entry(600, "SMTH0001"), task}));
  addDay("JSMITH00", jan(6), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  addDay("ANNLEE00", jan(6), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  addDay("JSMITH00", jan(7), day({stamp("    1.00"), location(1), entry(540, "JONE0002")}));
  const std::string untouched = dayText("JSMITH00", jan(7));
  // A view showing 6 January before the walk.
  const std::string shownBefore = dayText("JSMITH00", jan(6));

  ScheduleStore st = store();
  EXPECT_EQ(clearClientDays(st, "SMTH0001", "JSMITH00", jan(1), jan(31), hooks()), 0);
  const std::string fresh = std::string("\xE7") + "45000.00" + '\xAE';
  EXPECT_EQ(dayText("JSMITH00", jan(5)), fresh + day({location(1), "\xE1locked!", other, task}));
  // An emptied day keeps its header and its record.
  EXPECT_EQ(dayText("JSMITH00", jan(6)), fresh + day({location(1)}));
  EXPECT_NE(dayText("ANNLEE00", jan(6)).find("SMTH0001"), std::string::npos);  // another person's day
  EXPECT_EQ(dayText("JSMITH00", jan(7)), untouched);
  EXPECT_EQ(logLines, std::vector<std::string>{"Cleared all appointments for Client Sam Smith with John Smith from "
                                               "01/01/2009 through 01/31/2009."});
  EXPECT_EQ(reloads, std::vector<int>{5});
  // The view's save of the old day is refused: the cut entries cannot come back.
  EXPECT_EQ(st.replaceDay("JSMITH00", jan(6), shownBefore + entry(700, "JONE0002"), shownBefore), StoreOutcome::Stale);

  // Every person, the client delete's range: 6 January of Ann Lee goes too, and the client left
  // the table meanwhile (the name falls back).
  logLines.clear();
  EXPECT_EQ(clearClientDays(st, "SMTH0001", "", STOD("19510101"), STOD("20511231"), hooks()), 0);
  EXPECT_EQ(dayText("ANNLEE00", jan(6)).find("SMTH0001"), std::string::npos);
  EXPECT_EQ(logLines.size(), 1u);
}

TEST_F(ClearTest, ClientWalkLeavesADayHeldElsewhereNamesItAndLogsTheDaysCut) {
  addDay("JSMITH00", jan(5), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  addDay("ANNLEE00", jan(6), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  addDay("JSMITH00", jan(7), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  const std::string held = dayText("ANNLEE00", jan(6));
  OtherStation other = otherStation();
  ASSERT_TRUE(other.hold("ANNLEE00", jan(6)));
  Uncleared missed;
  ScheduleStore st = store();
  EXPECT_EQ(clearClientDays(st, "SMTH0001", "", jan(1), jan(31), hooks(), &missed), -1);
  EXPECT_EQ(missed.days, (std::vector<UnclearedDay>{{"ANNLEE00", jan(6)}}));
  EXPECT_EQ(dayText("ANNLEE00", jan(6)), held);
  EXPECT_EQ(dayText("JSMITH00", jan(5)).find("SMTH0001"), std::string::npos);
  EXPECT_EQ(dayText("JSMITH00", jan(7)).find("SMTH0001"), std::string::npos);
  // The days cut are in the log, the day left in the results window.
  EXPECT_EQ(logLines, std::vector<std::string>{"Cleared all appointments for Client Unknown Client #SMTH0001 from "
                                               "01/01/2009 through 01/31/2009."});
  EXPECT_EQ(events, (std::vector<std::string>{"reload", "results"}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("! Not Cleared: January 6, 2009, Ann Lee"), std::string::npos) << shown[0];
}

// A person's day whose text cannot be read is left for Repair Databases and named; the days
// around it go.
TEST_F(ClearTest, PersonWalkPassesADayThatCannotBeReadAndNamesIt) {
  fillPersonDays();
  ASSERT_TRUE(store().seekDay("JSMITH00", jan(7)));
  damageMemoOf(schedule(), schedule().recNo(), "Schedule");
  Uncleared missed;
  ScheduleStore st = store();
  EXPECT_EQ(clearPersonDays(st, "JSMITH00", jan(5), jan(9), hooks(), &missed), -1);
  EXPECT_EQ(missed.days, (std::vector<UnclearedDay>{{"JSMITH00", jan(7), true, true}}));
  EXPECT_EQ(missed.inUse(), 0);
  EXPECT_EQ(liveDays("JSMITH00"), (std::vector<std::string>{"20090107", "20300603"}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("1 Day Was Not Read: Its Text Is Damaged.\r\nRepair Databases (File, Database Maintenance)"),
            std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("! Cannot Be Read: January 7, 2009, John Smith"), std::string::npos) << shown[0];
  EXPECT_TRUE(alerts.empty());
}

// The view shown is loaded again before the results window opens; a reload that fails is told
// after the results, by the caller that takes the walk's Uncleared, or by the walk itself.
TEST_F(ClearTest, AReloadThatFailsIsToldAfterTheResults) {
  addDay("JSMITH00", jan(5), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  addDay("JSMITH00", jan(6), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  OtherStation other = otherStation();
  ASSERT_TRUE(other.hold("JSMITH00", jan(6)));
  ClearHooks h = hooks();
  h.reloadView = [this](int) {
    events.push_back("reload");
    throw std::runtime_error("the view's day cannot be read");
  };
  ScheduleStore st = store();
  Uncleared missed;
  EXPECT_EQ(clearClientDays(st, "SMTH0001", "", Date(), Date(), h, &missed), -1);
  EXPECT_TRUE(missed.reloadFailed);
  EXPECT_EQ(events, (std::vector<std::string>{"reload", "results"}));
  EXPECT_EQ(logLines, std::vector<std::string>{"Cleared all appointments for Client Unknown Client #SMTH0001 from "
                                               "01/05/2009 through 01/05/2009."});
  events.clear();
  addDay("ANNLEE00", jan(7), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  EXPECT_THROW(clearClientDays(st, "SMTH0001", "", Date(), Date(), h), std::runtime_error);
  EXPECT_EQ(events, (std::vector<std::string>{"reload", "results"}));
}

// A range left open at either end (a client's delete clears every day) is named in the log by the
// first and the last day cleared.
TEST_F(ClearTest, TheLogLineNamesTheDaysClearedWhereTheRangeIsOpen) {
  fillPersonDays();
  addDay("ANNLEE00", jan(9), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  ScheduleStore st = store();
  EXPECT_EQ(clearClientDays(st, "SMTH0001", "", Date(), Date(), hooks()), 0);
  EXPECT_EQ(clearPersonDays(st, "JSMITH00", Date(), jan(7), hooks()), 0);
  EXPECT_EQ(logLines, (std::vector<std::string>{
                          "Cleared all appointments for Client Unknown Client #SMTH0001 from 01/05/2009 through 01/09/2009.",
                          "Cleared all appointments for Professional John Smith from 01/05/2009 through 01/07/2009."}));
  EXPECT_TRUE(shown.empty());
}

// A day whose text cannot be read for good stops nothing else: the client's entries go from every
// other day, and the results window names that day, left as it is, with Repair Databases.
TEST_F(ClearTest, ClientWalkPassesADayThatCannotBeReadAndNamesIt) {
  addDay("JSMITH00", jan(5), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  addDay("ANNLEE00", jan(6), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  addDay("JSMITH00", jan(7), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  {
    tables::WorkArea& a = schedule();
    a.setOrder(0);
    for (a.goTop(); !a.eof(); a.skip())
      if (a.get("AcctID").text() == "ANNLEE00") damageMemoOf(a, a.recNo(), "Schedule");
  }
  ClearHooks h = hooks();
  Uncleared missed;
  ScheduleStore st = store();
  EXPECT_EQ(clearClientDays(st, "SMTH0001", "", jan(1), jan(31), h, &missed), -1);
  EXPECT_EQ(missed.days, (std::vector<UnclearedDay>{{"ANNLEE00", jan(6), true, true}}));
  EXPECT_EQ(dayText("JSMITH00", jan(5)).find("SMTH0001"), std::string::npos);
  EXPECT_EQ(dayText("JSMITH00", jan(7)).find("SMTH0001"), std::string::npos);
  EXPECT_EQ(reloads, std::vector<int>{5});
  ASSERT_EQ(shown.size(), 1u);
  const std::string crlf = "\r\n";
  const std::string head = "! 2 of 3 Days Were Cleared." + crlf + crlf + "1 Day Was Not Read: Its Text Is Damaged." + crlf +
                           "Repair Databases (File, Database Maintenance)" + crlf + "Leaves Out What Cannot Be Read." +
                           crlf + crlf + "! Cannot Be Read: January 6, 2009, ";
  EXPECT_NE(shown[0].find(": " + head), std::string::npos) << shown[0];
}

// A client's deletion beside a day whose text cannot be read for good: a client with no
// appointment is deleted, the question naming the day not searched; a client with appointments on
// days that read has them cleared and is deleted, the results window naming the day left, and the
// view shown (which cannot load that day) is told after the deletion.
TEST_F(ClearTest, AClientIsDeletedBesideADayThatCannotBeRead) {
  appendClients(clientTable(), {{"SMTH0001", "Sam", "Smith"}, {"JONE0002", "Jo", "Jones"}});
  addDay("JSMITH00", jan(5), day({stamp("    1.00"), location(1), entry(540, "SMTH0001")}));
  addDay("ANNLEE00", jan(6), day({stamp("    1.00"), location(1), entry(540, "OTHR0001")}));
  addDay("JSMITH00", jan(8), day({stamp("    1.00"), location(1), entry(600, "SMTH0001")}));
  ASSERT_TRUE(store().seekDay("ANNLEE00", jan(6)));
  damageMemoOf(schedule(), schedule().recNo(), "Schedule");
  const std::string unread = "||The Schedule of Ann Lee on 01/06/2009|Cannot Be Read and Was Not Searched.||"
                             "Repair Databases (File, Database Maintenance)|Leaves Out What Cannot Be Read.";
  std::vector<std::string> questions, told;
  ScheduleStore st = store();
  ClearHooks clearing = hooks();
  clearing.reloadView = [&](int) {
    events.push_back("reload");
    throw std::runtime_error("the view's day cannot be read");
  };
  const auto deleteClient = [&](const char* code) {
    ClientDeleteHooks h;
    h.confirm = [&](const std::string& q) {
      questions.push_back(q);
      return true;
    };
    h.alert = [&](const std::string& text) { told.push_back(text); };
    h.clink = h.whistle = h.reset = [] {};
    h.clearAppointments = [&](const std::string& c, const std::string&, std::exception_ptr& toldAfter) {
      return clearDeletedClientDays(st, c, clearing, toldAfter);
    };
    clientTable().setOrder("ClientCode");
    EXPECT_TRUE(clientTable().seek(tables::Value(code)));
    return deleteClientRecord(clientTable(), schedule(), false, h);
  };
  const auto stillThere = [&](const char* code) {
    clientTable().setOrder("ClientCode");
    return clientTable().seek(tables::Value(code));
  };

  EXPECT_TRUE(deleteClient("JONE0002"));
  EXPECT_EQ(questions, std::vector<std::string>{"Are You Sure You Want to|Delete Jo Jones?" + unread});
  EXPECT_FALSE(stillThere("JONE0002"));
  EXPECT_TRUE(events.empty());

  questions.clear();
  EXPECT_THROW(deleteClient("SMTH0001"), std::runtime_error);
  // The search for the client's days ends at the first: the clearing meets the day and names it.
  EXPECT_EQ(questions, std::vector<std::string>{"Scheduled Appointments Found!|Delete All Appointments for |Sam Smith?"});
  EXPECT_FALSE(stillThere("SMTH0001")) << "deleted before the reload's failure was told";
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(events, (std::vector<std::string>{"reload", "results"}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("! Cannot Be Read: January 6, 2009, Ann Lee"), std::string::npos) << shown[0];
  EXPECT_EQ(dayText("JSMITH00", jan(5)).find("SMTH0001"), std::string::npos);
  EXPECT_EQ(dayText("JSMITH00", jan(8)).find("SMTH0001"), std::string::npos);
  EXPECT_EQ(logLines, std::vector<std::string>{
                          "Cleared all appointments for Client Sam Smith from 01/05/2009 through 01/08/2009."});
}

TEST_F(ClearTest, ABlankClientCodeChangesNothing) {
  addDay("JSMITH00", jan(5), day({stamp("    1.00"), location(1), entry(540, "")}));
  const std::string before = dayText("JSMITH00", jan(5));
  ScheduleStore st = store();
  for (const char* code : {"", "        "}) {
    EXPECT_EQ(clearClientDays(st, code, "", Date(), Date(), hooks()), 0);
    EXPECT_EQ(CLEARCLIENTAPPOINTMENTS(code, "", Date(), Date()), 0);
  }
  EXPECT_EQ(dayText("JSMITH00", jan(5)), before);
  EXPECT_TRUE(reloads.empty());
}

TEST_F(ClearTest, TheRemovalsClientName) {
  appendClients(clientTable(), {{"SMTH0001", "Sam", "Smith"}, {"CHER0001", "Cher", ""}, {"DOEX0001", "", "Doe"}});
  clientTable().goTo(1);
  EXPECT_EQ(CLIENTNAME(&clientTable(), "SMTH0001"), "Sam Smith");
  EXPECT_EQ(CLIENTNAME(&clientTable(), "CHER0001"), "Cher");
  EXPECT_EQ(CLIENTNAME(&clientTable(), "DOEX0001"), " Doe");
  EXPECT_EQ(CLIENTNAME(&clientTable(), "GONE0001"), "Unknown Client #GONE0001");
  EXPECT_EQ(clientTable().recNo(), 1u);  // the table stays where it was
}

}  // namespace
}  // namespace vt::test
