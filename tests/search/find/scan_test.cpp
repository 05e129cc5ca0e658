#include <chrono>
#include <random>
#include <thread>

#include "find_fixture.h"
#include "scratch_folder.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/file.h"
#include "search/find/find_appointment.h"
#include "search/find/search_state.h"
#include <fstream>

namespace vt::test {
namespace {

class ScanTest : public FindTest {
 protected:
  const Date today = Date::fromYmd(2009, 12, 21);

  std::vector<SearchHit> run(const std::string& code, SearchSwitches sw = {}, FindAppointment::Options o = {}) {
    o.switches = sw;
    o.cutOff = today;
    o.today = today;
    FindAppointment worker(code, o);
    worker.Execute();
    EXPECT_EQ(worker.Status(), -1);
    return worker.takeHits();
  }
  static std::vector<std::string> texts(const std::vector<SearchHit>& hits) {
    std::vector<std::string> out;
    for (const SearchHit& h : hits) out.push_back(h.text);
    return out;
  }
};

TEST_F(ScanTest, TheSwitchesChooseThePastTodayAndTheFuture) {
  addDay("JANEDOE0", today + 1, day({entry(540, "SMTH0001")}));
  addDay("JANEDOE0", today - 1, day({entry(600, "SMTH0001")}));
  addDay("JANEDOE0", today, day({entry(480, "OTHR0001"), entry(660, "SMTH0001")}));
  addDay("JANEDOE0", today + 2, day({entry(480, "OTHR0001")}));
  const std::string tue = "Tue. 12/22/09 with J. Doe", mon = "Mon. 12/21/09 with J. Doe", sun = "Sun. 12/20/09 with J. Doe";
  EXPECT_EQ(texts(run("SMTH0001")), (std::vector<std::string>{tue, mon, sun}));
  EXPECT_EQ(texts(run("SMTH0001", {true, false})), (std::vector<std::string>{mon, sun}));
  EXPECT_EQ(texts(run("SMTH0001", {false, true})), (std::vector<std::string>{tue, mon}));
  const auto hits = run("SMTH0001");
  EXPECT_EQ(hits[0].date, today + 1);
  EXPECT_EQ(hits[0].personCode, "JANEDOE0");
  EXPECT_FALSE(hits[0].personNotListed);
  EXPECT_EQ(hits[0].recno, 1u);
}

TEST_F(ScanTest, SameDayHigherPersonFirstAndTheCodeAnywhereCountsExactly) {
  addDay("ROBROE00", today, day({entry(540, "SMTH0001")}));
  addDay("JANEDOE0", today, day({entry(540, "OTHR0001", 5, "call SMTH0001 back")}));
  addDay("JANEDOE0", today + 3, day({entry(540, "OTHR0001", 5, "smth0001 lower case")}));
  addDay("NOBODY00", today + 4, day({entry(540, "SMTH0001")}));
  const auto hits = run("SMTH0001");
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].text, "Fri. 12/25/09 with \xAFNOBODY00\xAE");
  EXPECT_TRUE(hits[0].personNotListed);
  EXPECT_EQ(hits[1].personCode, "ROBROE00");
  EXPECT_EQ(hits[2].personCode, "JANEDOE0");
  EXPECT_EQ(run("smth0001").size(), 1u);  // the lower-case notes alone
  EXPECT_TRUE(run("").empty());
  EXPECT_TRUE(run("        ").empty());
}

TEST_F(ScanTest, DeletedAndRetiredRecordsAreNeverVisited) {
  addDay("JANEDOE0", today, day({entry(540, "SMTH0001")}));
  const uint32_t gone = addDay("ROBROE00", today, day({entry(540, "SMTH0001")}));
  schedule().goTo(gone);
  ASSERT_TRUE(schedule().rlock());
  schedule().put("AcctID", tables::Value(std::string(dayrec::kRetiredMark)));
  schedule().put("ApptDate", tables::Value(std::string(dayrec::kRetiredMark)));
  schedule().deleteRecord();
  schedule().unlock();
  FindAppointment::Options o;
  o.cutOff = o.today = today;
  FindAppointment worker("SMTH0001", o);
  worker.Execute();
  EXPECT_EQ(worker.examined(), 1);
  ASSERT_EQ(worker.hits().size(), 1u);
  EXPECT_EQ(worker.hits()[0].personCode, "JANEDOE0");
}

TEST_F(ScanTest, HitTextsFollowTheDateOrderWithTwoDigitYears) {
  addDay("JSMITH00", today, day({entry(540, "SMTH0001")}));
  setDateFormat({DateFormat::Order::MonthFirst, true, '/'});
  EXPECT_EQ(texts(run("SMTH0001")), (std::vector<std::string>{"Mon. 12/21/09 with J. Smith"}));
  setDateFormat(DateFormat::dayFirst());
  EXPECT_EQ(texts(run("SMTH0001")), (std::vector<std::string>{"Mon. 21/12/09 with J. Smith"}));
}

TEST_F(ScanTest, AStopKeepsTheHitsFoundSoFar) {
  for (int i = 0; i < 6; ++i) addDay("JANEDOE0", today + i, day({entry(540, "SMTH0001")}));
  FindAppointment::Options o;
  o.cutOff = o.today = today;
  o.onRecord = [](FindAppointment& w) {
    if (w.examined() == 2) w.Stop();
  };
  FindAppointment worker("SMTH0001", o);
  worker.Execute();
  EXPECT_EQ(worker.Status(), -1);
  ASSERT_EQ(worker.hits().size(), 2u);
  EXPECT_EQ(worker.hits()[0].date, today + 1);
  EXPECT_EQ(worker.hits()[1].date, today);
}

TEST_F(ScanTest, OnItsOwnThreadTheStatusEndsAtMinusOne) {
  for (int i = 0; i < 50; ++i) addDay("JANEDOE0", today + i, day({entry(540, i % 10 ? "OTHR0001" : "SMTH0001")}));
  FindAppointment::Options o;
  o.cutOff = o.today = today;
  FindAppointment worker("SMTH0001", o);
  EXPECT_EQ(worker.Status(), 1);
  worker.Start();
  while (worker.Status() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(worker.hits().size(), 5u);
  EXPECT_TRUE(worker.failure().empty());
}

// The date order's keys begin with the date, so the walk reads them alone; a date order keyed
// otherwise (a file another program indexed) is walked record by record, with the same hits.
TEST_F(ScanTest, TheHitsDoNotDependOnHowTheDateOrderIsKeyed) {
  for (int i = -3; i < 4; ++i) addDay(i % 2 ? "JANEDOE0" : "ROBROE00", today + i, day({entry(540, "SMTH0001")}));
  const uint32_t gone = addDay("JANEDOE0", today + 1, day({entry(600, "SMTH0001")}));
  schedule().goTo(gone);
  ASSERT_TRUE(schedule().rlock());
  schedule().deleteRecord();
  schedule().unlock();
  std::vector<std::vector<std::string>> byKey;
  for (const char* key : {"ApptDate+AcctID", "Left(ApptDate,8)+AcctID"}) {
    SCOPED_TRACE(key);
    tables::indexOn(schedule(), key, "ByDate");
    byKey.push_back(texts(run("SMTH0001")));
    EXPECT_EQ(byKey.back().size(), 7u);
    EXPECT_EQ(texts(run("SMTH0001", {false, true})).size(), 4u);
    EXPECT_EQ(texts(run("SMTH0001", {true, false})).size(), 4u);
  }
  EXPECT_EQ(byKey[0], byKey[1]);
}

// The texts are searched in place in the memo file's mapping. Another program cutting the memo
// file short under the scan must end it as a read of the file would, not crash it, nor let the
// pages it took away pass for texts without the code: the days cut away are named as days that
// cannot be read.
TEST_F(ScanTest, AMemoFileCutShortUnderTheScanEndsItAsAReadWould) {
  for (int i = 0; i < 20; ++i) addDay("JANEDOE0", today + i, day({entry(540, "SMTH0001")}) + std::string(2000, '.'));
  const std::filesystem::path memo = schedule().table().memo()->file().path();
  FindAppointment::Options o;
  o.switches = {true, true};
  o.cutOff = o.today = today;
  bool inPlace = false;
  o.onRecord = [&](FindAppointment& w) {
    if (w.examined() != 1) return;
    inPlace = mappedHere(memo);
    tables::openFile(memo, tables::FileAccess::ReadWrite)->truncate(600);
  };
  FindAppointment worker("SMTH0001", o);
  worker.Execute();
  // Where the file system keeps preads, the scan read its texts ahead before the cut.
  if (!inPlace) GTEST_SKIP() << "this file system does not map the memo file";
  EXPECT_EQ(worker.Status(), -1);
  EXPECT_TRUE(worker.hits().empty());
  EXPECT_TRUE(worker.failure().empty()) << worker.failure();
  ASSERT_EQ(worker.unreadable().size(), 20u);
  EXPECT_NE(worker.unreadable()[0].damage.find("past the end"), std::string::npos) << worker.unreadable()[0].damage;
}

TEST_F(ScanTest, AnUnreadableTableEndsEmpty) {
  addDay("JANEDOE0", today, day({entry(540, "SMTH0001")}));
  FindAppointment::Options o;
  o.cutOff = o.today = today;
  o.scheduleTable = folder.file("Missing.DBF");
  FindAppointment worker("SMTH0001", o);
  worker.Execute();
  EXPECT_EQ(worker.Status(), -1);
  EXPECT_TRUE(worker.hits().empty());
  EXPECT_FALSE(worker.failure().empty());
}

// An index damaged under the running station (another program overwrote its head): the search
// reads the days without it, in the order the index would have given them, and the user is told
// once that the index is damaged, as the start names it.
TEST_F(ScanTest, ADamagedDateIndexIsSetAsideAndTheHitsAreThoseOfTheIndex) {
  addDay("ROBROE00", today + 2, day({entry(540, "SMTH0001")}));
  addDay("JANEDOE0", today - 3, day({entry(600, "SMTH0001")}));
  addDay("JANEDOE0", today + 2, day({entry(480, "SMTH0001")}));
  addDay("JANEDOE0", today, day({entry(480, "OTHR0001")}));
  addDay("JANEDOE0", today + 9, day({entry(480, "SMTH0001")}));
  tables::WorkArea& days = schedule();
  days.goTo(days.recCount());
  ASSERT_TRUE(days.rlock());
  days.deleteRecord();  // a retired day is no hit
  days.unlock();
  for (const SearchSwitches sw : {SearchSwitches{true, true}, SearchSwitches{true, false}, SearchSwitches{false, true}}) {
    SCOPED_TRACE(std::to_string(sw.past) + std::to_string(sw.future));
    const std::vector<std::string> withIndex = texts(run("SMTH0001", sw));
    ASSERT_FALSE(withIndex.empty());
    const std::filesystem::path index = folder.file("VTLData.CDX");
    const std::string sound = ScratchFolder::read(index);
    {
      std::fstream f(index, std::ios::in | std::ios::out | std::ios::binary);
      f.write("XXXXXXXXXXXXXXXX", 16);
    }
    alerts.clear();
    EXPECT_EQ(texts(run("SMTH0001", sw)), withIndex);
    EXPECT_EQ(alerts, std::vector<std::string>{damagedIndexText("VTLData.CDX")});
    EXPECT_EQ(texts(run("SMTH0001", sw)), withIndex);
    EXPECT_EQ(alerts.size(), 1u) << "told once";
    dataTables().closeAll();
    folder.write("VTLData.CDX", sound);
    ASSERT_TRUE(OPENSYSTEMDATAFILES());  // sound again: a damage met from now on is told again
  }
}

TEST(SearchRules, SwitchesCaptionsAndPreselection) {
  // Unticking the only ticked box ticks the other; other clicks keep the boxes as they are.
  EXPECT_EQ(changeSearch(1, false, false), (SearchSwitches{false, true}));
  EXPECT_EQ(changeSearch(2, false, false), (SearchSwitches{true, false}));
  EXPECT_EQ(changeSearch(1, false, true), (SearchSwitches{false, true}));
  EXPECT_EQ(changeSearch(2, true, true), (SearchSwitches{true, true}));
  EXPECT_EQ(hitListCaption({true, true}), "All Appointments");
  EXPECT_EQ(hitListCaption({true, false}), "Past Appointments");
  EXPECT_EQ(hitListCaption({false, true}), "Future Appointments");
  const Date d = Date::fromYmd(2009, 12, 21);
  const std::vector<SearchHit> hits{{d + 1, "B", "", false, 1}, {d, "B", "", false, 2}, {d, "A", "", false, 3}};
  EXPECT_EQ(preselectedHit(hits, d), 2);
  EXPECT_EQ(preselectedHit(hits, d - 5), 0);
  EXPECT_EQ(preselectedHit(hits, Date()), 0);
  EXPECT_TRUE(SEARCHCHECK(false, {true, false}, d, Date()));
  EXPECT_FALSE(SEARCHCHECK(false, {true, false}, d, d + 1));
  EXPECT_FALSE(SEARCHCHECK(true, {true, true}, d, d));
}

TEST(SearchRules, ADayMentionsTheCodeWhereverItStandsAndOnlyThere) {
  // Texts of every length up to 100 with the code (or a near miss: its first and last letters
  // with another letter between, or the code cut short) at every place, against a plain find.
  const std::string code = "SMTH0042";
  const std::vector<std::string> pieces{code, "SMTH0142", "SXTH0042", "SMTH004", "MTH0042", "SS22", "S2"};
  std::mt19937 rng(7);
  for (size_t length = 0; length <= 100; ++length)
    for (const std::string& piece : pieces)
      for (size_t at = 0; at + piece.size() <= length; ++at) {
        std::string text(length, ' ');
        for (char& c : text) c = "SMTH0242 x"[rng() % 10];
        text.replace(at, piece.size(), piece);
        ASSERT_EQ(dayMentions(text, code), text.find(code) != std::string::npos) << text;
      }
  EXPECT_FALSE(dayMentions("SMTH0042", "  "));
  EXPECT_TRUE(dayMentions("a\xAE" "b", "\xAE"));
  EXPECT_FALSE(dayMentions("SMTH004", code));
}

}  // namespace
}  // namespace vt::test
