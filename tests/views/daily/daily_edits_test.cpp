// The daily view's edits end to end on a real schedule table: the slot menu inserts a break, the
// moves, the lengthening and the clear store the day at once; the edit manager refuses locked days
// and breaks; a claim spares the entry from every edit; and a day changed at another station is
// never overwritten.
#include "daily_fixture.h"
#include "menu_race.h"

#include "app/services.h"
#include "views/common/column_edit.h"
#include "views/common/ui/slot_edits.h"
#include "views/daily/daily_edits.h"
#include "views/daily/slot_options.h"

namespace vt::test {
namespace {

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);
const std::string kClaim(1, dayrec::kClaimedStatus);

std::string entry(long start, const std::string& key, long length, const std::string& status = "") {
  return std::to_string(start) + F + key + F + (key[0] == '%' ? "0" : "1") + F + std::to_string(length) + F + F + F +
         F + status + F + " " + F + T;
}

// 07:00 is row 1: row r starts at 400 + 20 r.
long at(int row) { return 400 + 20L * row; }

class DailyEditsTest : public DailyWindowTest {
 protected:
  void SetUp() override {
    DailyWindowTest::SetUp();
    runState().cUserName = "ann";
    commonServices().alertBox = [this](const AlertRequest& r) { alerts.push_back(r.text); };
    commonServices().isConfirmed = [this](const ConfirmRequest& r) {
      questions.push_back(r.text);
      return answer;
    };
    commonServices().textBox = [this](QWidget*, const std::string& text, int) { alerts.push_back(text); };
  }
  void show(const std::string& entries) {
    showStoredDay(dayrec::stampToken("45296.37") + T + dayrec::locationToken(1) + T + entries);
    installDailyEdits();
  }
  void cursor(int row) {
    dayBrowse()->cargo = row;
    dayBrowse()->stabilize();
  }
  // The entries of the stored day as "start key length [status]", read through a second handle.
  std::vector<std::string> stored() {
    auto other = tables::WorkArea::open(folder.file("VTLData.DBF"), "Other");
    ScheduleStore reader(*other);
    std::vector<std::string> out;
    for (const dayrec::DayEntry& e : dayrec::parseDayRecord(reader.readDay("SMITH000", monday()).value_or("")).entries)
      out.push_back(std::to_string(e.start) + " " + e.key + " " + std::to_string(e.length) +
                    (e.statusCode.empty() ? "" : " " + e.statusCode));
    return out;
  }
  const SlotRecord& row(int r) { return column.rows.at(size_t(r - 1)); }
  void runMenu(int r, const std::string& caption) {
    MenuModel m = dailySlotMenu(r);
    const MenuItemModel* item = m.item(caption);
    ASSERT_NE(item, nullptr) << caption;
    item->action();
  }

  std::vector<std::string> alerts, questions;
  bool answer = true;
};

using V = std::vector<std::string>;

TEST_F(DailyEditsTest, BreakInsertedMovedStretchedAndClearedIsStoredAtEachStep) {
  show(entry(at(20), "SMTH0001", 20));
  cursor(10);
  runMenu(10, "Insert Lunch");
  EXPECT_EQ(stored(), (V{std::to_string(at(10)) + " %Break01 60", std::to_string(at(20)) + " SMTH0001 20"}));
  EXPECT_EQ(row(10).text, " Lunch");
  EXPECT_EQ(row(10).bookedBy, "ann");

  runMenu(10, "Move Lunch Down\t[Ctrl\xFA" "Down]");
  EXPECT_EQ(dayBrowserRow(), 11);
  EXPECT_EQ(stored()[0], std::to_string(at(11)) + " %Break01 60");
  ASSERT_TRUE(OKTOMOVE(2));
  STRETCHAPPOINTMENT();
  EXPECT_EQ(stored()[0], std::to_string(at(11)) + " %Break01 80");
  EXPECT_EQ(row(14).length, -3);

  CLEARAPPOINTMENT();
  EXPECT_EQ(questions, (V{"Are You Sure You Want to|Clear this Lunch?"}));
  EXPECT_EQ(stored(), (V{std::to_string(at(20)) + " SMTH0001 20"}));
  EXPECT_TRUE(row(11).isFree() && row(14).isFree());
}

TEST_F(DailyEditsTest, BreaksAreCutShortOrRefusedAndKeepWholeRows) {
  settingsForUpdate().aDayBreaks = {{"Lunch", 60, 3}, {"Long", 45, 4}};
  columnSettings = ColumnSettings::from(settings());
  show(entry(at(29), "SMTH0001", 20));
  cursor(33);  // the last open row: row 34 is after closing
  INSERTBREAK(1);
  EXPECT_EQ(stored()[1], std::to_string(at(33)) + " %Break01 20");
  cursor(27);  // rows 27-29 would meet the appointment on row 29
  INSERTBREAK(1);
  EXPECT_EQ(stored().size(), 2u);
  EXPECT_TRUE(row(27).isFree());
  cursor(5);
  INSERTBREAK(2);
  EXPECT_EQ(row(5).length, 40) << "45 minutes at 20-minute rows is two whole rows";
  EXPECT_EQ(stored()[0], std::to_string(at(5)) + " %Break02 40");
}

TEST_F(DailyEditsTest, EditManagerRefusalsAndEditorsByName) {
  std::vector<std::string> editors;
  setDailyOperation("EDITAPPOINTMENT", [&](const OperationArgs& a, std::string*) {
    editors.push_back("EDITAPPOINTMENT " + a.at(2));
    column.rows[size_t(std::stoi(a.at(2)) - 1)].key = "DOEJ0001";
    column.rows[size_t(std::stoi(a.at(2)) - 1)].length = 20;
    return true;
  });
  setDailyOperation("EDITATASK", [&](const OperationArgs& a, std::string*) {
    editors.push_back("EDITATASK " + a.at(2));
    return false;
  });
  show(entry(at(10), "%Break01", 60) + entry(at(15), "%Task015", 20));
  cursor(10);
  EDITMANAGER();
  EXPECT_TRUE(editors.empty()) << "breaks never open";
  cursor(15);
  EDITMANAGER();
  cursor(5);
  EDITMANAGER();
  EXPECT_EQ(editors, (V{"EDITATASK 15", "EDITAPPOINTMENT 5"}));
  EXPECT_EQ(stored()[0], std::to_string(at(5)) + " DOEJ0001 20");

  column.locationLocked = true;
  cursor(6);
  EDITMANAGER();
  column.dayLocked = true;
  EDITMANAGER();
  EXPECT_EQ(alerts, (V{"No Client Appointments Accepted|for this Day and Location!",
                       "No Schedule Changes Accepted|for this Day and Location!"}));
  EXPECT_EQ(editors.size(), 2u);
}

TEST_F(DailyEditsTest, AvailabilityRefusalShowsTheStoredDay) {
  settingsForUpdate().lVerifyAvailability = true;
  columnSettings = ColumnSettings::from(settings());
  setDailyOperation("EDITAPPOINTMENT", [&](const OperationArgs& a, std::string*) {
    SlotRecord& r = column.rows[size_t(std::stoi(a.at(2)) - 1)];
    r.key = "DOEJ0001";
    r.length = 20;
    return true;
  });
  show("");
  // Another station books row 8 meanwhile.
  {
    auto other = tables::WorkArea::open(folder.file("VTLData.DBF"), "Other");
    ScheduleStore station(*other);
    std::string text = dayrec::stampToken("50000.00") + T + dayrec::locationToken(1) + T + entry(at(8), "SMTH0001", 20);
    ASSERT_EQ(station.UPDATESCHEDULE("SMITH000", monday(), text), StoreOutcome::Stored);
  }
  cursor(8);
  EDITMANAGER();
  EXPECT_EQ(alerts, (V{"Requested Time No Longer Available!"}));
  EXPECT_EQ(stored(), (V{std::to_string(at(8)) + " SMTH0001 20"}));
  EXPECT_EQ(row(8).key, "SMTH0001") << "the view shows the day as stored";
}

TEST_F(DailyEditsTest, ClaimedEntryIsSparedByEveryEdit) {
  bool accept = false;
  setDailyOperation("SENTTOEZCLAIM", [&](const OperationArgs&, std::string*) { return accept; });
  setDailyOperation("WRITETOEZCLAIM", [](const OperationArgs&, std::string*) { return true; });
  show(entry(at(10), "SMTH0001", 40, "K"));
  cursor(10);
  SUBMITEZCLAIM(10);
  EXPECT_EQ(stored(), (V{std::to_string(at(10)) + " SMTH0001 40 K"})) << "a cancelled claim changes nothing";
  accept = true;
  SUBMITEZCLAIM(10);
  EXPECT_TRUE(ISCLAIMED());
  EXPECT_EQ(row(10).statusBy, "ann");
  V claimed{std::to_string(at(10)) + " SMTH0001 40 " + kClaim};
  EXPECT_EQ(stored(), claimed);

  CLEARAPPOINTMENT();
  cutAndPaste(1);
  EXPECT_FALSE(OKTOMOVE(1));
  EXPECT_FALSE(OKTOMOVE(2));
  EXPECT_EQ(stored(), claimed);
  EXPECT_TRUE(questions.empty());
  EXPECT_FALSE(row(10).isFree());
  // The refused cut took nothing: the paste whistles, and the client is booked once.
  cursor(20);
  EXPECT_FALSE(cutAndPaste(3));
  EXPECT_EQ(stored(), claimed);
}

// Another station changes the day while the claim dialog is open. The claim is handed on only
// while the day is held and still the one it was made on, so nothing goes this time and the user
// is told; doing as told, the claim goes once and the mark is stored with it.
TEST_F(DailyEditsTest, AClaimRacedByAnotherStationGoesOnceWhenTheUserDoesAsTold) {
  V handedOn;
  bool raced = false;
  bool heldWhileHandedOn = false;
  const std::string theirs = dayrec::stampToken("50000.00") + T + dayrec::locationToken(1) + T +
                             entry(at(10), "SMTH0001", 40, "K") + entry(at(20), "DOEJ0001", 20);
  // The claim dialog: the line handed back to the view (written at once where no one takes it).
  setDailyOperation("SENTTOEZCLAIM", [&](const OperationArgs& a, std::string* line) {
    if (!raced) {
      raced = true;
      auto other = tables::WorkArea::open(folder.file("VTLData.DBF"), "Other");
      ScheduleStore station(*other);
      EXPECT_EQ(station.UPDATESCHEDULE("SMITH000", monday(), theirs), StoreOutcome::Stored);
    }
    const std::string claim = "\"" + a.at(0) + "\"," + a.at(1);
    if (line)
      *line = claim;
    else
      handedOn.push_back(claim);
    return true;
  });
  bool fileRefuses = false;
  setDailyOperation("WRITETOEZCLAIM", [&](const OperationArgs& a, std::string* failure) {
    // No other station can change the day meanwhile: its record is locked.
    auto other = tables::WorkArea::open(folder.file("VTLData.DBF"), "Other");
    ScheduleStore station(*other);
    heldWhileHandedOn = station.seekDay("SMITH000", monday()) && !other->rlock();
    if (fileRefuses) {
      *failure = "Could Not Update EZClaim File!";
      return false;
    }
    handedOn.push_back(a.at(0));
    return true;
  });
  show(entry(at(10), "SMTH0001", 40, "K"));
  cursor(10);
  SUBMITEZCLAIM(10);
  EXPECT_TRUE(handedOn.empty());
  EXPECT_FALSE(ISCLAIMED());
  EXPECT_EQ(row(20).key, "DOEJ0001") << "the day is shown as stored";
  SUBMITEZCLAIM(10);
  EXPECT_EQ(handedOn, (V{"\"SMTH0001\"," + DTOS(monday())}));
  EXPECT_TRUE(heldWhileHandedOn);
  EXPECT_TRUE(ISCLAIMED());
  EXPECT_EQ(stored(), (V{std::to_string(at(10)) + " SMTH0001 40 " + kClaim, std::to_string(at(20)) + " DOEJ0001 20"}));
  EXPECT_EQ(view.refusals, (V{std::string(kClaimDayChangedText)}));

  // A claim file that takes no line: nothing marked, the user told why.
  fileRefuses = true;
  cursor(20);
  SUBMITEZCLAIM(20);
  EXPECT_FALSE(ISCLAIMED());
  EXPECT_EQ(stored().back(), std::to_string(at(20)) + " DOEJ0001 20");
  EXPECT_EQ(alerts.back(), "Could Not Update EZClaim File!");
  EXPECT_EQ(handedOn.size(), 1u);
}

TEST_F(DailyEditsTest, StatusesAreStoredAndShown) {
  settingsForUpdate().Show_Confirmations = true;
  columnSettings = ColumnSettings::from(settings());
  show(entry(at(10), "SMTH0001", 20));
  CHANGEAPPOINTMENTSTATUS(10, "K");
  EXPECT_EQ(row(10).text[0], ' ');
  EXPECT_EQ(row(10).statusBy, "ann");
  CHANGEAPPOINTMENTSTATUS(10, " 7");
  EXPECT_EQ(stored(), (V{std::to_string(at(10)) + " SMTH0001 20  7"}));
}

TEST_F(DailyEditsTest, ChangesAtTwoStationsAreNeverLostSilently) {
  show(entry(at(10), "SMTH0001", 20) + entry(at(20), "DOEJ0001", 20));
  // Station B (another handle, its own column) clears the second entry first.
  auto otherTable = tables::WorkArea::open(folder.file("VTLData.DBF"), "Other");
  ScheduleStore otherStore(*otherTable);
  ScheduleColumn b;
  b.personCode = "SMITH000";
  b.date = monday();
  GridView bView;
  ColumnContext bContext{&columnSettings, &otherStore, &bView, nullptr, {}};
  loadColumn(b, 1, {}, bContext);
  ASSERT_EQ(clearEntry(b, 20), EditCue::None);
  ASSERT_EQ(saveColumn(b, bContext), StoreOutcome::Stored);

  // Station A, which still shows both entries, moves the first: refused, and shown as stored.
  cursor(10);
  ASSERT_TRUE(OKTOMOVE(2));
  MOVEAPPOINTMENTDOWN();
  EXPECT_EQ(stored(), (V{std::to_string(at(10)) + " SMTH0001 20"}));
  EXPECT_TRUE(row(20).isFree()) << "A now shows B's change";
  EXPECT_EQ(row(10).key, "SMTH0001");
  // Moving again now works and keeps B's change.
  cursor(10);
  MOVEAPPOINTMENTDOWN();
  EXPECT_EQ(stored(), (V{std::to_string(at(11)) + " SMTH0001 20"}));
}

// Every item of the daily slot menu, chosen after another station booked the rows it would use and
// the refresh showed it, stores nothing and tells the user; chosen with nothing changed in between,
// it runs (menu_race.h).
TEST_F(DailyEditsTest, AnItemChosenAfterTheRefreshShowedAnotherStationsEntryStoresNothing) {
  settingsForUpdate().Show_Confirmations = true;
  settingsForUpdate().lEZClaimExport = true;
  columnSettings = ColumnSettings::from(settings());
  show("");
  auto otherTable = tables::WorkArea::open(folder.file("VTLData.DBF"), "Other");
  ScheduleStore station(*otherTable);

  const std::vector<MenuRaceCase> cases = raceCases(at, {.claim = true});
  int stamps = 0;
  V started;
  recordStarts(started, [this](int) { return &column; });
  MenuRace race;
  race.store = [&](int offset, const std::string& entries) {
    const std::string text = dayrec::stampToken(std::to_string(46000 + ++stamps) + ".00") + T +
                             dayrec::locationToken(1) + T + entries;
    EXPECT_EQ(station.storeDay("SMITH000", monday() + offset, text, nullptr), StoreOutcome::Stored);
  };
  race.show = [this] {
    LOADDAILYSCHEDULE(1);
    cursor(20);
    cutAndPaste(2);  // the copy the paste item offers
    cursor(10);
  };
  race.slotMenu = [] { return dailySlotMenu(10); };
  race.refresh = [] { LOADDAILYSCHEDULE(2); };
  race.stored = [&station] { return station.readDay("SMITH000", monday()).value_or("(none)"); };
  race.told = [this] { return view.refusals; };
  race.forget = [this] { view.refusals.clear(); };
  race.started = &started;
  runMenuRace(race, cases);
}

}  // namespace
}  // namespace vt::test
