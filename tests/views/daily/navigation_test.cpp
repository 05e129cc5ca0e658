// Moving through days, persons and locations: the rules as tables, then the person box, the
// move-day strip, the Location menu and the jump to an appointment on a real schedule table.
#include "daily_fixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <algorithm>

#include "platform/gui/click_static.h"
#include "platform/gui/widgets.h"
#include "platform/gui/menu.h"
#include "platform/os/sound_output.h"
#include "run_command.h"
#include "text/dates.h"
#include "ui/common/display.h"
#include "views/common/column_loader.h"
#include "views/daily/daily_navigation.h"
#include "views/daily/main_button_bar.h"
#include "views/common/ui/main_menu.h"
#include "views/daily/daily_menus.h"
#include "views/daily/month_calendar.h"

namespace vt::test {
namespace {

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);

std::string entry(long start, const std::string& key, long type, long length) {
  return std::to_string(start) + F + key + F + std::to_string(type) + F + std::to_string(length) + F + "" + F + "" +
         F + "" + F + "" + F + " " + F + T;
}

TEST(NavigationRules, WorkingDaySteps) {
  const std::array<bool, 7> weekdays{false, true, true, true, true, true, false};
  const std::array<bool, 7> wednesdays{false, false, false, true, false, false, false};
  struct Case {
    Date from;
    int step;
    std::array<bool, 7> working;
    Date expected;
  } cases[] = {
      {Date::fromYmd(2026, 12, 11), 1, weekdays, Date::fromYmd(2026, 12, 14)},     // Friday -> Monday
      {Date::fromYmd(2026, 12, 14), -1, weekdays, Date::fromYmd(2026, 12, 11)},    // Monday -> Friday
      {Date::fromYmd(2026, 12, 15), 1, weekdays, Date::fromYmd(2026, 12, 16)},     // Tuesday -> Wednesday
      {Date::fromYmd(2026, 12, 12), -1, weekdays, Date::fromYmd(2026, 12, 11)},    // Saturday -> Friday
      {Date::fromYmd(2026, 12, 31), 1, weekdays, Date::fromYmd(2027, 1, 1)},       // over the year's end
      {Date::fromYmd(2026, 12, 16), 1, wednesdays, Date::fromYmd(2026, 12, 23)},   // a week on
      {Date::fromYmd(2026, 12, 16), -1, wednesdays, Date::fromYmd(2026, 12, 9)},
      {Date::fromYmd(2026, 12, 16), 1, {}, Date::fromYmd(2026, 12, 17)},           // no working day at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(stepWorkingDay(c.from, c.step, c.working), c.expected) << DTOS(c.from) << " " << c.step;
}

TEST(NavigationRules, PersonStepsWrapRound) {
  struct Case {
    int ticked, step, count, expected;
  } cases[] = {
      {1, -1, 3, 3}, {1, 1, 3, 2}, {3, 1, 3, 1}, {2, -1, 3, 1}, {2, 1, 3, 3},
      {0, 1, 3, 1}, {0, -1, 3, 3},  // the shown person is not in the list
      {1, 1, 1, 1}, {1, -1, 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(steppedPerson(c.ticked, c.step, c.count), c.expected) << c.ticked << " " << c.step << " " << c.count;
}

TEST(NavigationRules, HeaderCaptionClientSlotAndReveal) {
  EXPECT_EQ(locationHeaderCaption(Date::fromYmd(2009, 12, 21), "Main Office", true),
            "Monday,  December 21, 2009  -  Main Office");
  EXPECT_EQ(locationHeaderCaption(Date::fromYmd(2009, 12, 21), "Main Office", false), "Monday,  December 21, 2009");

  std::vector<SlotRecord> rows(8);
  rows[2].key = "ABC ";
  rows[4].key = "ABC";
  rows[6].key = "ABC";
  EXPECT_EQ(clientSlot(rows, "ABC"), 5);   // the first exact match; "ABC " is another key
  EXPECT_EQ(clientSlot(rows, "ABC "), 3);
  EXPECT_EQ(clientSlot(rows, "AB"), 1);    // not in the day
  EXPECT_EQ(clientSlot(rows, "XYZ"), 1);

  EXPECT_EQ(revealMoves(10, 10, 3), (std::vector<int>{2, -2}));  // last visible line
  EXPECT_EQ(revealMoves(9, 10, 3), (std::vector<int>{2, -2}));   // next-to-last
  EXPECT_TRUE(revealMoves(5, 10, 3).empty());                     // in the middle
  EXPECT_TRUE(revealMoves(10, 10, 1).empty());                    // one row
  EXPECT_TRUE(revealMoves(10, 10, 0).empty());                    // a continuation or free row
}

// The day panel's right column and the menus on a window with the daily column over a real table.
class NavigationTest : public DailyWindowTest {
 protected:
  void SetUp() override {
    DailyWindowTest::SetUp();
    sound = std::make_shared<RecordingSoundOutput>();
    installCommonServices(sound);
    prefs().Play_Sounds = true;
    run.cUserName = "Ann";
    run.lIsLocalMode = true;
    CurrentPosition& pos = currentPosition();
    pos.Person_Name = "Ann Smith";
    pos.Person_Code = "SMITH000";
    pos.Schedule_Date = monday();
    prefs().nCurrentPerson = 1;
  }
  void TearDown() override {
    forgetMenuSystem();
    bar.reset();
    forgetMonthCalendar();
    forgetNavigationControls();
    DailyWindowTest::TearDown();
  }
  MenuFacts facts() {
    MenuFacts f;
    f.settings = &settings();
    f.run = &run;
    f.prefs = &prefs();
    f.today = monday();
    f.shortName = "Vantrel";
    f.currentPerson = prefs().nCurrentPerson;
    return f;
  }
  // The stored day, the menus, the button bar, the calendar and the panel's right column.
  void build(const std::string& record) {
    showStoredDay(record);
    bar = std::make_unique<QMenuBar>();
    CREATEMENUSYSTEM(bar.get(), facts());
    if (Menu* persons = oPersonMenu()) persons->itemSelected = [](int item) { SELECTPERSON(item, 1); };
    makeMainButtons(MAINBUTTONBAR(window.get()));
    installDailyNavigation();
    installMonthCalendar();
    MAKECALENDAR(panel);
    MAKEPERSONBOX(panel);
    MAKECLIENTBUTTON(panel);
    MAKEMOVEDAYBUTTONS(panel);
    sound->clear();
    dailyOperationTrail().clear();
  }
  int clicks() const {
    int n = 0;
    for (const std::string& s : sound->played()) n += s == "Click.Wav";
    return n;
  }
  std::vector<int> tickedPersons() const {
    std::vector<int> out;
    for (int i = 1; i <= oPersonMenu()->numItems(); ++i)
      if (oPersonMenu()->isItemChecked(i)) out.push_back(i);
    return out;
  }
  // The items that show a box for a tick, ticked or not.
  std::vector<int> boxedPersons() const {
    std::vector<int> out;
    for (int i = 1; i <= oPersonMenu()->numItems(); ++i)
      if (oPersonMenu()->action(i)->isCheckable()) out.push_back(i);
    return out;
  }
  static void press(QWidget* w, Qt::MouseButton b) { QTest::mousePress(w, b, {}, w->rect().center()); }
  static void release(QWidget* w, Qt::MouseButton b) { QTest::mouseRelease(w, b, {}, w->rect().center()); }
  // The stored text of a day, as an independent dBase reader sees it.
  std::string storedByPeer(const std::string& person, Date date) {
    table.reset();
    store.reset();
    const std::string script =
        "import dbf,sys\n"
        "t=dbf.Table(sys.argv[1]); t.open()\n"
        "for r in t:\n"
        "  if not dbf.is_deleted(r) and r.acctid.strip()==sys.argv[2] and r.apptdate.strip()==sys.argv[3]:\n"
        "    sys.stdout.buffer.write(r.schedule.encode('cp437') if isinstance(r.schedule,str) else r.schedule)\n";
    const std::string py = folder.file("peer.py").string();
    FILE* f = std::fopen(py.c_str(), "w");
    std::fputs(script.c_str(), f);
    std::fclose(f);
    std::string out = runCommand("/usr/bin/python3 " + py + " " + folder.file("VTLData.DBF").string() + " " + person + " " +
                                 DTOS(date));
    table = tables::WorkArea::open(folder.file("VTLData.DBF"), "Schedule");
    store = std::make_unique<ScheduleStore>(*table);
    installDailySchedule(&column, ColumnContext{&columnSettings, store.get(), &view, nullptr, {}});
    return out;
  }

  std::shared_ptr<RecordingSoundOutput> sound;
  RunState run;
  std::unique_ptr<QMenuBar> bar;
};

std::string plainDay() { return dayrec::stampToken("45296.37") + T + dayrec::locationToken(1) + T; }

TEST_F(NavigationTest, MoveDayButtonsAndHeaderStepOverDaysOff) {
  build(plainDay());
  ClickStatic* forward = moveDayButton(btn::kDayForward);
  ClickStatic* back = moveDayButton(btn::kDayBack);
  ASSERT_TRUE(forward && back);
  EXPECT_EQ(back->helpText(), "Move Back 1 Day");
  EXPECT_EQ(forward->helpText(), "Move Forward 1 Day");
  EXPECT_EQ(back->picture(), 1009);
  EXPECT_EQ(forward->picture(), 1010);

  // Monday back: Friday, one click, one load, the calendar follows.
  press(back, Qt::LeftButton);
  EXPECT_EQ(frameLook(back->parentWidget()), 15);
  release(back, Qt::LeftButton);
  EXPECT_EQ(frameLook(back->parentWidget()), 1);
  const Date friday = Date::fromYmd(2026, 12, 11);
  EXPECT_EQ(currentPosition().Schedule_Date, friday);
  EXPECT_EQ(column.date, friday);
  EXPECT_EQ(clicks(), 2);  // the button manager's and the step's own
  EXPECT_EQ(dailyOperationTrail(), (std::vector<std::string>{"SKIPADAY(-1)", "UPDATECALENDARDATE(20261211)"}));
  EXPECT_EQ(monthCalendar().sheet.cells[size_t(monthCalendar().sheet.selected - 1)].date, friday);

  // Friday forward: Monday again; the header's right click steps the same way.
  press(forward, Qt::LeftButton);
  EXPECT_EQ(currentPosition().Schedule_Date, monday());
  sound->clear();
  press(oLocationHeader(), Qt::RightButton);
  EXPECT_EQ(currentPosition().Schedule_Date, monday() + 1);
  EXPECT_EQ(clicks(), 1);
  press(oLocationHeader(), Qt::LeftButton);
  EXPECT_EQ(currentPosition().Schedule_Date, monday());
}

TEST_F(NavigationTest, PersonBoxStepsAndKeepsOneTick) {
  build(plainDay());
  QLabel* box = oPersonBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "Ann Smith");
  EXPECT_EQ(static_cast<ClickStatic*>(box)->helpText(), "Left/Right Click for|Prior/Next Professional");

  press(box, Qt::LeftButton);  // from the first to the last
  EXPECT_EQ(frameLook(box->parentWidget()), 15);
  release(box, Qt::LeftButton);
  EXPECT_EQ(frameLook(box->parentWidget()), 14);
  EXPECT_EQ(currentPosition().Person_Code, "WUCARL00");
  EXPECT_EQ(column.personCode, "WUCARL00");
  EXPECT_EQ(box->text(), "Carl Wu");
  EXPECT_EQ(tickedPersons(), (std::vector<int>{3}));
  press(box, Qt::RightButton);  // from the last to the first
  EXPECT_EQ(currentPosition().Person_Code, "SMITH000");
  press(box, Qt::RightButton);  // and on to the second, whose name has "&"
  EXPECT_EQ(currentPosition().Person_Name, "Bob & Co");
  EXPECT_EQ(box->text(), "Bob & Co");
  EXPECT_EQ(mainButtons().nameLabel->text(), "Bob & Co");
  EXPECT_EQ(oPersonMenu()->qmenu()->actions().at(1)->text().toStdString(), "Bob && Co");  // Qt's literal "&"
  EXPECT_EQ(int(prefs().nCurrentPerson), 2);

  // The person menu: the shown person does nothing, another is shown with the tick moved.
  sound->clear();
  oPersonMenu()->action(2)->trigger();
  EXPECT_TRUE(sound->played().empty());
  EXPECT_EQ(currentPosition().Person_Code, "BOBCO000");
  oPersonMenu()->action(1)->trigger();
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(currentPosition().Person_Code, "SMITH000");
  EXPECT_EQ(tickedPersons(), (std::vector<int>{1}));
  EXPECT_EQ(boxedPersons(), (std::vector<int>{1})) << "one box, on the shown person";
  EXPECT_EQ(int(prefs().nCurrentPerson), 1);
  EXPECT_EQ(box->text(), "Ann Smith");
}

TEST_F(NavigationTest, PersonNotInTheListStepsFromTheEnds) {
  build(plainDay());
  // A group member hidden from this user made current elsewhere: no item carries the tick.
  currentPosition().Person_Code = "HIDDEN00";
  currentPosition().Person_Name = "Hidden";
  runDailyOperation("UPDATEPERSONMENU");
  EXPECT_TRUE(tickedPersons().empty());
  press(oPersonBox(), Qt::RightButton);
  EXPECT_EQ(currentPosition().Person_Code, "SMITH000");
  currentPosition().Person_Code = "HIDDEN00";
  runDailyOperation("UPDATEPERSONMENU");
  press(oPersonBox(), Qt::LeftButton);
  EXPECT_EQ(currentPosition().Person_Code, "WUCARL00");
  EXPECT_EQ(tickedPersons(), (std::vector<int>{3}));
}

class OnePersonTest : public NavigationTest {
  Settings settingsFor() override {
    Settings s = officeSettings();
    s.aPersonList.resize(1);
    return s;
  }
};

TEST_F(OnePersonTest, PersonBoxIgnoresClicks) {
  build(plainDay());
  auto* box = static_cast<ClickStatic*>(oPersonBox());
  EXPECT_EQ(box->helpText(), "");
  press(box, Qt::LeftButton);
  press(box, Qt::RightButton);
  EXPECT_EQ(currentPosition().Person_Code, "SMITH000");
  EXPECT_EQ(frameLook(box->parentWidget()), 12);
  EXPECT_TRUE(sound->played().empty());
}

TEST_F(NavigationTest, LocationHeaderAndLockStoredEachTime) {
  build(plainDay());
  Menu* locations = oLocationMenu();
  ASSERT_EQ(locations->numItems(), 5);
  currentPosition().Schedule_Date = Date::fromYmd(2009, 12, 21);
  column.date = Date::fromYmd(2009, 12, 21);
  SETLOCATION(1);
  EXPECT_EQ(staticText(oLocationHeader()), "Monday,  December 21, 2009  -  Main Office");
  currentPosition().Schedule_Date = monday();
  column.date = monday();

  // Another location: a click, the tick moves, the day is stored with it.
  locations->action(2)->trigger();
  EXPECT_EQ(column.location, 2);
  EXPECT_TRUE(locations->isItemChecked(2));
  EXPECT_FALSE(locations->isItemChecked(1));
  EXPECT_EQ(staticText(oLocationHeader()), DATETOWORDS(monday(), true) + "  -  Annex");
  EXPECT_NE(storedByPeer("SMITH000", monday()).find(dayrec::locationToken(2)), std::string::npos);
  sound->clear();
  locations->action(2)->trigger();  // the shown one: nothing
  EXPECT_TRUE(sound->played().empty());

  // The day lock twice: locked and stored, then unlocked and stored.
  locations->action(5)->trigger();
  EXPECT_TRUE(locations->isItemChecked(5));
  EXPECT_EQ(LOCKSTATUS(), 2);
  std::string stored = storedByPeer("SMITH000", monday());
  EXPECT_NE(stored.find("\xE1locked!"), std::string::npos) << stored;
  locations->action(5)->trigger();
  EXPECT_FALSE(locations->isItemChecked(5));
  EXPECT_EQ(LOCKSTATUS(), 0);
  EXPECT_EQ(storedByPeer("SMITH000", monday()).find("locked!"), std::string::npos);
  EXPECT_EQ(clicks(), 2);
}

// The Location menu is opened, another station changes the day and the refresh shows it, then an
// item is chosen: nothing is stored and the user is told. With nothing changed meanwhile it runs.
TEST_F(NavigationTest, ALocationItemChosenAfterTheRefreshShowedAnotherStationsDayStoresNothing) {
  build(plainDay());
  Menu* locations = oLocationMenu();
  const std::string changedText(kDayChangedElsewhereText);
  int stamps = 0;
  auto storeAt = [&](int location) {
    const std::string text = dayrec::stampToken(std::to_string(45300 + ++stamps) + ".00") + T + dayrec::locationToken(location) + T;
    ASSERT_EQ(store->storeDay("SMITH000", monday(), text, nullptr), StoreOutcome::Stored);
  };
  for (const int item : {2, 5}) {  // Annex, Lock Schedule Day
    for (const bool changed : {false, true}) {
      SCOPED_TRACE(std::to_string(item) + (changed ? ", the day changed meanwhile" : ", nothing changed"));
      storeAt(1);
      LOADDAILYSCHEDULE(1);
      locations->qmenu()->popup(QPoint(0, 0));
      locations->qmenu()->close();
      if (changed) {
        storeAt(3);
        LOADDAILYSCHEDULE(2);  // the refresh
      }
      const std::string before = storedByPeer("SMITH000", monday());
      view.refusals.clear();
      locations->action(item)->trigger();
      const auto told = std::count(view.refusals.begin(), view.refusals.end(), changedText);
      if (changed) {
        EXPECT_EQ(storedByPeer("SMITH000", monday()), before);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(column.location, 3);
        EXPECT_FALSE(column.dayLocked);
      } else {
        EXPECT_NE(storedByPeer("SMITH000", monday()), before) << "the item ran";
        EXPECT_EQ(told, 0);
      }
    }
  }
}

class HiddenLocationTest : public NavigationTest {
  Settings settingsFor() override {
    Settings s = officeSettings();
    s.lShowHeaderLocation = false;
    return s;
  }
};

TEST_F(HiddenLocationTest, HeaderShowsTheDateAlone) {
  build(plainDay());
  SETLOCATION(column.location);
  EXPECT_EQ(staticText(oLocationHeader()), DATETOWORDS(monday(), true));
}

TEST_F(NavigationTest, LockOnADayChangedElsewhereIsNotWritten) {
  build(plainDay());
  // Another station stores the day meanwhile.
  const std::string theirs = dayrec::stampToken("45296.99") + T + dayrec::locationToken(3) + T;
  ASSERT_EQ(store->storeDay("SMITH000", monday(), theirs, nullptr), StoreOutcome::Stored);
  oLocationMenu()->action(5)->trigger();
  EXPECT_EQ(storedByPeer("SMITH000", monday()), theirs);
  EXPECT_EQ(column.location, 3);  // the day as stored is shown again
  EXPECT_FALSE(column.dayLocked);
}

TEST_F(NavigationTest, ClientButtonAndJumpToAppointment) {
  // A three-row appointment at 17:00 (rows 31-33) and a one-row one at 10:00 (row 10).
  build(plainDay() + entry(600, "SMTH0001", 1, 20) + entry(1020, "SMTH0001", 1, 60) +
        entry(1040 - 20 * 14, "DOEJ0001", 1, 60));
  ClickStatic* text = clientButton();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(staticText(text), "Display Client Information");
  EXPECT_EQ(text->helpText(), "Display Client Information Summary");
  EXPECT_EQ(text->cargo, btn::kClientButton);
  Browse* browse = dayBrowse();
  browse->cargo = 10;
  browse->stabilize();
  press(text, Qt::LeftButton);
  EXPECT_EQ(frameLook(text->parentWidget()), 14);
  EXPECT_EQ(dailyOperationTrail().back(), "DISPLAYCLIENTSUMMARY(MainWindow, SMTH0001)");

  // The first appointment of the client.
  JUMPTOAPPT("SMTH0001");
  EXPECT_EQ(browse->cargo, 10);
  EXPECT_EQ(CLIENTSLOT("SMTH0001 "), 1);
  JUMPTOAPPT("NOBODY00");
  EXPECT_LE(browse->cargo, 4);  // row 1, or the first open row the cursor keeps to

  // Only the later one left: it lands on a low line and is scrolled fully into view.
  column.rows[9] = SlotRecord{};
  browse->refreshAll();
  browse->moveToTop();
  browse->stabilize();
  JUMPTOAPPT("SMTH0001");
  EXPECT_EQ(browse->cargo, 31);
  const QRect shown = browse->viewport()->rect();
  for (int row : {31, 32, 33}) {
    const QRect r = browse->visualRect(browse->model()->index(row - 1, 1));
    EXPECT_TRUE(shown.contains(r)) << row;
  }
}

}  // namespace
}  // namespace vt::test
