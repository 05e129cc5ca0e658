// The repeat-booking results window and the removal dialog driven as a person would, on a real
// schedule table.

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "../bulk_fixture.h"
#include "app/prefs.h"
#include "data/background_threads.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "ui/common/sound_cues.h"
#include "search/bulk/bulk_operations.h"
#include "search/bulk/clear_appointments.h"
#include "search/bulk/removal_dialog.h"
#include "search/bulk/results_window.h"
#include "ui/fields/slepic.h"
#include "views/common/daily_schedule.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/slot_menu.h"

namespace vt::test {
namespace {

// Drives dialogs that block in their own event loop: a test arms its script with whenShown first,
// then makes the call that opens the window, and the script acts from inside that loop.
// Confirmations, sounds and auto-exchange calls are recorded for checking once the call returns.
class BulkDialogTest : public BulkTest {
 protected:
  void SetUp() override {
    BulkTest::SetUp();
    setSoundOutput(sound);
    prefs().Play_Sounds = true;
    prefs().nCurrentView = 1;
    // Each question is recorded and answered with `answer`, read when the question comes up, so a
    // test may change it after SetUp.
    commonServices().isConfirmed = [this](const ConfirmRequest& r) {
      questions.push_back(r.text);
      return answer;
    };
    // With a pause that does nothing, repeated tries at a held day cost no waiting time.
    clearingStoreHooks().pause = [](int) {};
    currentPosition().Person_Code = "JSMITH00";
    currentPosition().Schedule_Date = jan(6);
    // The counters are running totals, so the tests compare differences from these starting
    // values.
    stopsBefore = autoExchangeStops();
    startsBefore = autoExchangeStarts();
  }
  // The pause hook of one test refers to that test's locals, so it has to be dropped here, before
  // anything else can call it.
  void TearDown() override {
    clearingStoreHooks() = {};
    setSoundOutput(nullptr);
    BulkTest::TearDown();
  }

  // Hidden top-level widgets are passed over, so a window that was closed but not yet destroyed is
  // not taken for the one being waited for. Null means not shown yet.
  static QWidget* shownWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == name) return w;
    return nullptr;
  }
  // Runs `act` once the window shows, from inside its loop (and saves a picture of it when
  // VT_SCREENSHOT_DIR names a folder).
  void whenShown(const char* name, std::function<void(QWidget*)> act) {
    // The timer lives on the heap because this function returns before the window exists. It looks
    // every 10 ms and removes itself after the first hit. `name` is kept as a bare pointer, so it
    // must outlive the wait, as a literal does.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
      QWidget* w = shownWindow(name);
      if (!w) return;
      // Stopped before `act` runs: `act` may enter another event loop, in which a running timer
      // would fire again and repeat the script.
      timer->stop();
      timer->deleteLater();
      if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"))
        w->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
      act(w);
    });
    timer->start();
  }
  // Runs `act` once `w` has the input focus (the window system activates windows in its own time).
  static void whenFocused(QWidget* w, std::function<void()> act) {
    // Same polling as whenShown, but on the focus widget. Keys and field changes that depend on
    // entering or leaving a field belong in `act`, since setFocus alone does not mean the focus
    // has arrived.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, w, act] {
      if (QApplication::focusWidget() != w) return;
      timer->stop();
      timer->deleteLater();
      act();
    });
    timer->start();
  }
  // The event is queued, not handled, when this returns, and Qt takes ownership of it. Keys posted
  // in a row keep their order, but their effect can be checked only after the event loop has run
  // again.
  static void key(QWidget* target, int qtKey, const char* text = "") {
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier, QString::fromLatin1(text)));
  }
  template <class T>
  static T* child(QWidget* w, const char* name) {
    // Searches all descendants by object name and type, so asking for a plain QWidget finds a
    // widget of any class with that name. Null when there is none.
    return w->findChild<T*>(name);
  }
  // Counts exact matches of the file name since the recording was last cleared.
  long cues(const char* wave) const {
    const std::vector<std::string> played = sound->played();
    return std::count(played.begin(), played.end(), wave);
  }
  std::vector<std::string> liveDates(const std::string& person) {
    std::vector<std::string> dates;
    for (int d = 5; d <= 9; ++d)
      if (dayText(person, jan(d)) != "<none>") dates.push_back(DTOS(jan(d)));
    return dates;
  }
  // Every day gets entries of two clients, so a client's removal can be shown to leave the other
  // client's entry in place.
  void fillWeek() {
    for (int d = 5; d <= 9; ++d)
      addDay("JSMITH00", jan(d), day({stamp("    1.00"), location(1), entry(540, "SMTH0001"), entry(600, "JONE0002")}));
  }

  std::shared_ptr<RecordingSoundOutput> sound = std::make_shared<RecordingSoundOutput>();
  bool answer = true;
  std::vector<std::string> questions;
  int stopsBefore = 0, startsBefore = 0;
};

TEST_F(BulkDialogTest, ResultsWindowClosesByOkEnterOAndEscButNotByTextAreaKeys) {
  struct Way {
    const char* name;
    std::function<void(QWidget*)> close;
  };
  const std::vector<Way> ways = {
      {"click", [](QWidget* w) { child<QPushButton>(w, "oOK")->click(); }},
      {"Enter", [](QWidget* w) { key(child<QPushButton>(w, "oOK"), Qt::Key_Return, "\r"); }},
      {"o", [](QWidget* w) { key(child<QPushButton>(w, "oOK"), Qt::Key_O, "o"); }},
      {"Esc", [](QWidget* w) { key(child<QPushButton>(w, "oOK"), Qt::Key_Escape, "\x1b"); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Cleared for each way of closing, so that the exact list of sounds expected below covers a
    // single opening of the window.
    sound->clear();
    bool openAfterTextKeys = false;
    std::string title, text;
    whenShown("RepeatResults", [&](QWidget* w) {
      title = staticText(child<QWidget>(w, "oTitle"));
      text = child<QPlainTextEdit>(w, "oResults")->toPlainText().toStdString();
      auto* area = child<QPlainTextEdit>(w, "oResults");
      area->setFocus();
      key(area, Qt::Key_O, "o");
      key(area, Qt::Key_Return, "\r");
      key(area, Qt::Key_Escape, "\x1b");
      // The delay lets the three posted keys reach the text area first. `w` is captured by value
      // because the outer lambda's parameter is gone when this runs, while the test's locals live
      // on until SHOWRESULTS returns.
      QTimer::singleShot(100, [&, w] {
        openAfterTextKeys = w->isVisible();
        child<QPushButton>(w, "oOK")->setFocus();
        way.close(w);
      });
    });
    SHOWRESULTS("* 1 Event was Added Successfully.\r\n\r\n\xFA Appointment Added at 9:00am on Tue. Jan  6, 2009\r\n",
                "Schedule a Appointment on 01/06/2009");
    EXPECT_TRUE(openAfterTextKeys);
    EXPECT_EQ(title, "Schedule a Appointment on 01/06/2009");
    // The text read back has the byte FA as a middle dot (U+00B7) and each CR LF as a single
    // newline.
    EXPECT_EQ(text, "* 1 Event was Added Successfully.\n\n\u00B7 Appointment Added at 9:00am on Tue. Jan  6, 2009\n");
    EXPECT_EQ(sound->played(), (std::vector<std::string>{"Ding.Wav", "Click.Wav"}));
  }
}

TEST_F(BulkDialogTest, PersonClearingThroughTheDialog) {
  fillWeek();
  std::string heading;
  whenShown("RemoveAppointments", [&](QWidget* w) {
    heading = staticText(child<QWidget>(w, "oHeading"));
    auto* to = child<SLEPic>(w, "oToDate");
    EXPECT_EQ(child<SLEPic>(w, "oFromDate")->text().toStdString(), "01/06/2009");
    EXPECT_EQ(to->text().toStdString(), "  /  /    ");
    // As a user would: into the From field, then on to the To field (leaving the From field copies
    // it into the To field), type the To date there and press "g" (Go) in it.
    w->activateWindow();
    child<SLEPic>(w, "oFromDate")->setFocus();
    // The steps are nested because the From date is copied when the focus leaves its field.
    // Waiting for the To field to have the focus lets the copied 01/06/2009 be checked before 7
    // January replaces it.
    whenFocused(child<SLEPic>(w, "oFromDate"), [to] {
      to->setFocus();
      whenFocused(to, [to] {
        EXPECT_EQ(to->text().toStdString(), "01/06/2009");
        to->SetData(jan(7));
        key(to, Qt::Key_G, "g");
      });
    });
  });
  EXPECT_EQ(REMOVEAPPOINTMENTS(1), 0);
  EXPECT_EQ(heading, "Clear All Appointments for\r\nProfessional John Smith");
  EXPECT_EQ(questions, std::vector<std::string>{"Are You Sure You Want To\r\nClear All Appointments for\r\n"
                                                "Professional John Smith\r\n\r\nFrom 01/06/2009 to 01/07/2009?"});
  // The range 6 to 7 January includes both ends, so of the five days the 5th, 8th and 9th remain.
  EXPECT_EQ(liveDates("JSMITH00"), (std::vector<std::string>{"20090105", "20090108", "20090109"}));
  EXPECT_EQ(cues("Ding.Wav"), 1);
  EXPECT_TRUE(alerts.empty());
  // The automatic exchange is stopped and started again once per run of the dialog; the two counts
  // must match or it would stay off afterwards.
  EXPECT_EQ(autoExchangeStops() - stopsBefore, 1);
  EXPECT_EQ(autoExchangeStarts() - startsBefore, 1);
  // No log hook is given through the dialog, so the line is looked for in the log file itself.
  EXPECT_NE(ScratchFolder::read(dataFile("Vantrel.Log"))
                .find("Cleared all appointments for Professional John Smith from 01/06/2009 through 01/07/2009."),
            std::string::npos);
}

TEST_F(BulkDialogTest, EscAndAnEmptiedFromChangeNothing) {
  fillWeek();
  // Esc: cancelled without a click.
  whenShown("RemoveAppointments", [&](QWidget* w) { key(child<SLEPic>(w, "oFromDate"), Qt::Key_Escape, "\x1b"); });
  REMOVEAPPOINTMENTS(1);
  EXPECT_EQ(cues("Click.Wav"), 0);
  // Go with the From field just emptied: refused (whistle, the remembered date back), then Cancel.
  std::string fromAfter;
  whenShown("RemoveAppointments", [&](QWidget* w) {
    auto* from = child<SLEPic>(w, "oFromDate");
    w->activateWindow();
    from->setFocus();
    whenFocused(from, [&, w, from] {
      from->SetData(Date());
      key(from, Qt::Key_G, "g");
      // Leaves time for the posted "g" to be handled, so that the field is read after the refusal
      // has put the date back.
      QTimer::singleShot(100, [&, w] {
        fromAfter = child<SLEPic>(w, "oFromDate")->text().toStdString();
        child<QPushButton>(w, "oCancelButton")->click();
      });
    });
  });
  REMOVEAPPOINTMENTS(1);
  EXPECT_EQ(fromAfter, "01/06/2009");
  EXPECT_GE(cues("Whistle.Wav"), 1);
  EXPECT_EQ(cues("Click.Wav"), 2);  // Go's and Cancel's
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(liveDates("JSMITH00").size(), 5u);
  // Two runs of the dialog, both cancelled, and still one stop and one start for each.
  EXPECT_EQ(autoExchangeStops() - stopsBefore, 2);
  EXPECT_EQ(autoExchangeStarts() - startsBefore, 2);
}

TEST_F(BulkDialogTest, ClientRemovalWithADayHeldElsewhereNamesItInTheResults) {
  appendClients(clientTable(), {{"SMTH0001", "Sam", "Smith"}});
  fillWeek();
  OtherStation other = otherStation();
  ASSERT_TRUE(other.hold("JSMITH00", jan(8)));
  // While the walk waits for the held day the dialog shows its busy notice.
  std::string notice;
  // Called while the walk retries the held day, which is the moment the busy notice is up. Only
  // the first notice found is kept; later calls return at once.
  clearingStoreHooks().pause = [&](int) {
    QWidget* w = shownWindow("RemoveAppointments");
    if (!w || !notice.empty()) return;
    notice = staticText(child<QWidget>(w, "oBusyNotice"));
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"))
      w->grab().save(QString::fromStdString(std::string(dir) + "/RemoveAppointments-busy.png"));
  };
  std::string heading;
  whenShown("RemoveAppointments", [&](QWidget* w) {
    heading = staticText(child<QWidget>(w, "oHeading"));
    // An empty To date leaves the range open, which is why the question says "On and After"
    // instead of naming two dates.
    child<SLEPic>(w, "oToDate")->SetData(Date());
    child<QPushButton>(w, "oStartButton")->click();
  });
  // The dialog's end: the results window names the day left and why, in place of an alert that
  // named none.
  std::string results, resultsTitle;
  // Armed together with the script above; its timer keeps polling while the removal dialog is open
  // and acts only when the results window appears.
  whenShown("RepeatResults", [&](QWidget* w) {
    results = child<QPlainTextEdit>(w, "oResults")->toPlainText().toStdString();
    resultsTitle = staticText(child<QWidget>(w, "oTitle"));
    child<QPushButton>(w, "oOK")->click();
  });
  REMOVEAPPOINTMENTS(2, "SMTH0001");
  EXPECT_EQ(heading, "Clear All Appointments for\r\nSam Smith with John Smith");
  EXPECT_EQ(notice, "Searching For Appointments.\r\nPlease Stand By...");
  EXPECT_EQ(questions.at(0), "Are You Sure You Want To\r\nClear All Appointments for\r\nSam Smith with John Smith\r\n"
                             "On and After 01/06/2009?");
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(resultsTitle, "Clear All Appointments for Sam Smith with John Smith");
  // From 6 January on, the client has entries on the 6th, 7th, 8th and 9th: four days, of which
  // the held 8th is left, hence 3 of 4. The 5th lies before the range and is not counted.
  EXPECT_EQ(results, "! 3 of 4 Days Were Cleared.\n\n1 Day Was Not Cleared: In Use at Another Station.\n"
                     "Clear Them Again Later.\n\n! Not Cleared: January 8, 2009, John Smith\n");
  EXPECT_NE(dayText("JSMITH00", jan(5)).find("SMTH0001"), std::string::npos);  // before the range
  EXPECT_EQ(dayText("JSMITH00", jan(6)).find("SMTH0001"), std::string::npos);
  EXPECT_NE(dayText("JSMITH00", jan(6)).find("JONE0002"), std::string::npos);
  EXPECT_NE(dayText("JSMITH00", jan(8)).find("SMTH0001"), std::string::npos);  // held
  EXPECT_EQ(dayText("JSMITH00", jan(9)).find("SMTH0001"), std::string::npos);
}

// Both hooks are set for all cases, so each case also shows which one is ignored: view 2 takes the
// column's date (8 January) but the current person, view 3 the column's person (Ann Lee) but the
// current date.
TEST_F(BulkDialogTest, TheWeekAndGroupViewsGiveTheirColumnsDateAndPerson) {
  removalViewFacts().weekColumnDate = [] { return jan(8); };
  removalViewFacts().groupColumnPerson = [] { return std::string("ANNLEE00"); };
  struct Case {
    int view;
    int mode;
    const char* title;
    const char* heading;
    const char* from;
  };
  for (const Case& c : std::vector<Case>{
           {2, 1, "  Clear Appointments for Professional", "Clear All Appointments for\r\nProfessional John Smith",
            "01/08/2009"},
           {3, 1, "  Clear Appointments for Professional", "Clear All Appointments for\r\nProfessional Ann Lee",
            "01/06/2009"},
           {3, 2, "  Clear Appointments for Client", "Clear All Appointments for\r\nUnknown Client #GONE0001 with Ann Lee",
            "01/06/2009"}}) {
    SCOPED_TRACE(c.title);
    prefs().nCurrentView = c.view;
    std::string title, heading, from;
    whenShown("RemoveAppointments", [&](QWidget* w) {
      title = static_cast<Dialog*>(w)->title();
      heading = staticText(child<QWidget>(w, "oHeading"));
      from = child<SLEPic>(w, "oFromDate")->text().toStdString();
      child<QPushButton>(w, "oCancelButton")->click();
    });
    REMOVEAPPOINTMENTS(c.mode, c.mode == 2 ? "GONE0001" : "");
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(heading, c.heading);
    EXPECT_EQ(from, c.from);
  }
  // The fixture's own TearDown does not reset these hooks, so the test does it.
  removalViewFacts() = {};
}

TEST_F(BulkDialogTest, DecliningTheQuestionChangesNothing) {
  fillWeek();
  answer = false;
  // The script does nothing after Start, so the return of the call also shows that declining ends
  // the dialog.
  whenShown("RemoveAppointments", [&](QWidget* w) { child<QPushButton>(w, "oStartButton")->click(); });
  REMOVEAPPOINTMENTS(1);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(liveDates("JSMITH00").size(), 5u);
  EXPECT_EQ(autoExchangeStarts() - startsBefore, 1);
}

// The item of a menu model reached by its captions.
const MenuItemModel* menuItem(const MenuModel& m, std::vector<std::string> path) {
  // Follows the first item with a matching caption at each level and drops one caption per level:
  // three captions go down through two submenus. `path` must not be empty. A missing caption or
  // submenu gives null, and the pointer returned is good only while the model lives.
  for (const MenuItemModel& i : m.items) {
    if (i.caption != path.front()) continue;
    if (path.size() == 1) return &i;
    return i.sub ? menuItem(*i.sub, {path.begin() + 1, path.end()}) : nullptr;
  }
  return nullptr;
}

TEST_F(BulkDialogTest, ForwardMenuAndMaintenanceMenuReachBookingAndClearing) {
  installBulkOperations();
  // The daily view shows Monday 5 January with an appointment on its fourth row (9:00).
  ScheduleColumn column;
  column.personCode = "JSMITH00";
  column.date = jan(5);
  column.rows.resize(30);
  // Rows are numbered from 1, the vector from 0. The appointment covers rows 4 and 5: row 4
  // carries the length 40, row 5 the same client with length -1.
  for (int r = 4; r <= 5; ++r) {
    SlotRecord& slot = column.rows[static_cast<size_t>(r - 1)];
    slot.key = "SMTH0001";
    slot.typeIndex = 1;
    slot.length = r == 4 ? 40 : -1;
    slot.notes = "Check-up";
  }
  // Takes the address of the local column, so it is withdrawn at the end of the test before the
  // column goes out of scope.
  installDailySchedule(&column, {});
  SlotMenuFacts facts;
  facts.row = 4;
  facts.key = "SMTH0001";
  facts.length = 40;
  facts.date = facts.today = jan(5);
  facts.settings = &settings();
  const MenuModel slotMenu = slotMenuModel(facts, [](bool click, const std::string& name, const OperationArgs& args) {
    if (click) CLICK();
    runDailyOperation(name, args);
  });
  const MenuItemModel* oneMonth = menuItem(slotMenu, {"Schedule Appointment Forward", "Weekly", "1 Month"});
  ASSERT_TRUE(oneMonth);
  std::string results;
  whenShown("RepeatResults", [&](QWidget* w) {
    results = child<QPlainTextEdit>(w, "oResults")->toPlainText().toStdString();
    child<QPushButton>(w, "oOK")->click();
  });
  oneMonth->action();
  EXPECT_EQ(questions.at(0), "Are You Sure You Want to|Schedule This Appointment|Every Week for 1 Month?");
  // Weekly from Monday 5 January for one month gives 12, 19 and 26 January and 2 February. The
  // next, 9 February, falls past the month, and the starting day itself is not booked again.
  EXPECT_EQ(results, "* 4 Events were Added Successfully.\n\n"
                     "\u00B7 Appointment Added at 9:00am on Mon. Jan 12, 2009\n"
                     "\u00B7 Appointment Added at 9:00am on Mon. Jan 19, 2009\n"
                     "\u00B7 Appointment Added at 9:00am on Mon. Jan 26, 2009\n"
                     "\u00B7 Appointment Added at 9:00am on Mon. Feb  2, 2009\n");
  // The table is closed so that the outside reader sees the file as stored, and opened again below
  // before the clearing needs it.
  dataTables().close(kScheduleAlias);
  const std::string copies = runPython(
      "import dbf\n"
      "t = dbf.Table(\"" + folder.file("VTLData.DBF").string() + "\")\n"
      "t.open(dbf.READ_ONLY)\n"
      "for r in sorted(t, key=lambda r: r.apptdate):\n"
      "    if not dbf.is_deleted(r) and \"SMTH0001\" in r.schedule: print(r.acctid.strip(), r.apptdate)\n");
  // 5 January is missing from the list because the original appointment exists only in the column
  // in memory, not in the table.
  EXPECT_EQ(copies, "JSMITH00 20090112\nJSMITH00 20090119\nJSMITH00 20090126\nJSMITH00 20090202\n");
  ASSERT_TRUE(OPENSYSTEMDATAFILES());

  // File > Database Maintenance > "Clear Professional Appointments" for the one day shown.
  currentPosition().Schedule_Date = jan(19);
  MenuFacts menuFacts;
  menuFacts.settings = &settings();
  menuFacts.run = &runState();
  menuFacts.prefs = &prefs();
  const MenuModel maintenance = maintenanceMenuModel(menuFacts);
  const MenuItemModel* clear = menuItem(maintenance, {"Clear Professional Appointments"});
  ASSERT_TRUE(clear);
  whenShown("RemoveAppointments", [&](QWidget* w) {
    // The From date comes from the current position, 19 January, so the same To date makes a range
    // of one day; the copy on 26 January must survive.
    child<SLEPic>(w, "oToDate")->SetData(jan(19));
    child<QPushButton>(w, "oStartButton")->click();
  });
  clear->action();
  EXPECT_EQ(dayText("JSMITH00", jan(19)), "<none>");
  EXPECT_NE(dayText("JSMITH00", jan(26)), "<none>");
  installDailySchedule(nullptr, {});
  clearDailyOperations();
}

}  // namespace
}  // namespace vt::test
