// The appointment editor on real widgets over real tables in a scratch data folder.

#include "clients/client_autofind.h"
#include "clients/editor/client_locator.h"
#include "clients/editor/client_lookups.h"
#include "core/xstring.h"
#include "damaged_memo.h"
#include "data_fixture.h"
#include "data/lookups.h"
#include "data/table_trouble.h"
#include "editing/appointment/appointment_editor_p.h"
#include "platform/gui/application.h"
#include "platform/gui/browse.h"
#include "platform/os/sound_output.h"
#include "ui/common/sound_cues.h"
#include "app/prefs.h"
#include "views/common/day_record.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>

namespace vt::test {
namespace {

using appt::AppointmentEditor;
using tables::Value;
using tables::WorkArea;

// Runs `step` once the widget `find` looks for is the active modal one (polled from the event loop
// that the modal dialog runs, so no fixed wait).
void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> step) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, find, step] {
    QWidget* w = find();
    if (!w || !w->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(w);
  });
  timer->start();
}

AppointmentEditor* activeEditor() { return dynamic_cast<AppointmentEditor*>(QApplication::activeModalWidget()); }
QWidget* modalNamed(const char* name) {
  QWidget* w = QApplication::activeModalWidget();
  return w && w->objectName() == name ? w : nullptr;
}

// Saves a PNG of the screen when VT_SCREENSHOT_DIR is set (run under Xvfb to look at the window).
void screenshot(const char* name) {
  const QByteArray dir = qgetenv("VT_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QApplication::processEvents();
  QProcess::execute("import", {"-window", "root", QString::fromUtf8(dir) + "/" + name + ".png"});
}

class ApptEditor : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.Schedule_Interval = 15;
    s.Day_Start = 480;
    s.aApptTypeList = {{1, "Consultation", -1, 15, 40, ""}, {2, "Exam", 5, 45, 90, ""}, {3, "Review", 7, 30, 0, ""}};
    s.aAppointmentLength = {{"15 min", 15}, {"30 min", 30}, {"60 min", 60}, {"Last Appt.", 1440}};
    s.aPersonList = {{"Ann Lee", "ANNLEE00", "", 1}, {"Bob Ray", "BOBRAY00", "", 1}};
    currentPosition().Person_Code = "ANNLEE00";
    apply();
    runState().cUserName = "Tess";
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    commonServices().isConfirmed = [this](const ConfirmRequest& r) {
      questions.push_back(r.text);
      return answer;
    };
    column.personCode = "ANNLEE00";
    column.date = Date::today() + 10;
    column.rows.resize(20);
    nLocatorRecord() = 0;
    appointmentSession() = {};
    appointmentEditorHooks() = {};
    appointmentEditorHooks().today = [] { return Date::today(); };
    setSoundOutput(sound);
    prefs().Play_Sounds = true;
  }
  void TearDown() override {
    setSoundOutput(nullptr);
    DataFolderTest::TearDown();
  }
  long cues(const char* wave) {
    const std::vector<std::string> played = sound->played();
    return std::count(played.begin(), played.end(), wave);
  }
  void addClients() {
    appendClients(clients(), {{"SMITJOHN", "John", "Smith"}, {"ADAMAMY1", "Amy", "Adams"},
                              {"YOUNAL01", "Al", "Young"}, {"SMITSUE1", "Sue", "Smith"}});
  }
  WorkArea& clients() { return dataTables().select("Clients"); }
  WorkArea& schedule() { return dataTables().select("Schedule"); }

  bool run(int row, std::function<void(AppointmentEditor*)> steps) {
    appt::EditorRequest r;
    r.row = row;
    r.columnData = &column;
    r.clients = &clients();
    r.schedule = &schedule();
    whenShown([] { return activeEditor(); }, [steps](QWidget* w) { steps(static_cast<AppointmentEditor*>(w)); });
    return appt::runAppointmentEditor(r, column.rows[static_cast<size_t>(row - 1)]);
  }

  void storeDay(const std::string& person, Date d, const std::string& text) {
    WorkArea& sch = schedule();
    ASSERT_TRUE(sch.appendBlank());
    sch.put("AcctID", Value(person));
    sch.put("ApptDate", Value(DTOS(d)));
    sch.put("Schedule", Value(text));
    sch.unlock();
  }

  ScheduleColumn column;
  std::vector<std::string> questions;
  bool answer = true;
  std::shared_ptr<RecordingSoundOutput> sound = std::make_shared<RecordingSoundOutput>();
};

TEST_F(ApptEditor, EmptyClientTableAlertsWithoutADialog) {
  bool opened = false;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      opened = true;
      w->close();
    }
  });
  guard.start(50);
  appt::EditorRequest r;
  r.row = 5;
  r.columnData = &column;
  r.clients = &clients();
  EXPECT_FALSE(appt::runAppointmentEditor(r, column.rows[4]));
  EXPECT_FALSE(opened);
  EXPECT_EQ(alerts, (std::vector<std::string>{"You Must Add a Client First!"}));
  EXPECT_EQ(alertWaves, (std::vector<std::string>{"Whistle.Wav"}));
}

TEST_F(ApptEditor, TypeAheadBooksAFreeRow) {
  addClients();
  std::vector<std::string> shown;
  const bool saved = run(5, [&](AppointmentEditor* e) {
    EXPECT_EQ(e->windowTitle(), "  Schedule an Appointment at 9:00am");
    EXPECT_EQ(e->size(), QSize(400, 315));
    EXPECT_EQ(e->saveButton()->text(), "&Save");
    // A free row opens on type 1 and its preset length.
    EXPECT_EQ(e->typeBox()->currentText(), "Consultation");
    EXPECT_TRUE(e->lengthButtons()[0]->isChecked());
    QLineEdit* field = e->clientField();
    for (char c : std::string("smi")) {
      QTest::keyClick(field, c);
      shown.push_back(field->text().toStdString() + "|" + field->selectedText().toStdString());
    }
    screenshot("editor-free-row");
    e->typeBox()->setCurrentIndex(1);
    Q_EMIT e->typeBox()->activated(1);
    EXPECT_EQ(e->apptLength(), 45);
    EXPECT_TRUE(e->lengthButtons()[2]->isChecked());  // 60 shows, 45 is booked
    e->comments()->setPlainText("Bring the forms");
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(shown, (std::vector<std::string>{"Smith, John|mith, John", "Smith, John|ith, John", "Smith, John|th, John"}));
  EXPECT_TRUE(questions.empty());
  const SlotRecord& first = column.rows[4];
  EXPECT_EQ(first.key, "SMITJOHN");
  EXPECT_EQ(first.length, 45);
  EXPECT_EQ(first.typeIndex, 2);
  EXPECT_EQ(first.notes, "Bring the forms ");
  EXPECT_EQ(first.bookedBy, "Tess\x92" + DTOC(Date::today()));
  EXPECT_EQ(column.rows[5].length, -1);
  EXPECT_EQ(column.rows[6].length, -2);
  EXPECT_TRUE(column.rows[7].key.empty());
  EXPECT_EQ(nLocatorRecord(), -1);  // forgotten on close
}

TEST_F(ApptEditor, MissRefusesTheOtherFieldsAndSave) {
  addClients();
  std::vector<std::string> log;
  const bool saved = run(5, [&](AppointmentEditor* e) {
    QLineEdit* field = e->clientField();
    QTest::keyClicks(field, "sx");
    log.push_back(field->text().toStdString());
    QTest::keyClick(field, 'q');  // a second miss is dropped
    log.push_back(field->text().toStdString());
    sound->clear();
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);  // refused with a clink, no save
    log.push_back(std::to_string(cues("Update.Wav")));
    QTest::keyClick(field, Qt::Key_Backspace);
    log.push_back(field->text().toStdString());
    QTest::keyClick(field, Qt::Key_Escape);  // closes, nothing saved
  });
  EXPECT_FALSE(saved);
  EXPECT_EQ(log, (std::vector<std::string>{"Sx", "Sx", "1", "Smith, John"}));
  EXPECT_TRUE(alerts.empty());
  EXPECT_TRUE(column.rows[4].key.empty());
}

TEST_F(ApptEditor, DoubleBookingWarningWithinTheSearchWindow) {
  addClients();
  const Date hit = Date::today() + 60;
  storeDay("BOBRAY00", Date::today() - 1, "540\xB3SMITJOHN\xB3" "1\xB3" "15\xB3\xB3\xB3\xB3\xB3\xB3\xAE");
  storeDay("BOBRAY00", hit, "540\xB3SMITJOHN\xB3" "1\xB3" "15\xB3\xB3\xB3\xB3\xB3\xB3\xAE");
  answer = false;  // "Cancel"
  int refused = 0;
  bool saved = run(5, [&](AppointmentEditor* e) {
    QTest::keyClicks(e->clientField(), "smith, j");
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    refused = e->isVisible() ? 1 : 0;
    QTest::mouseClick(e->cancelButton(), Qt::LeftButton);
  });
  EXPECT_FALSE(saved);
  EXPECT_EQ(refused, 1);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "John Smith|already has an appointment on|" + CDOW(hit) + ", " + DTOC(hit) + " with|Bob Ray");
  // A day beyond the window does not ask; "Continue" books.
  answer = true;
  questions.clear();
  saved = run(5, [&](AppointmentEditor* e) {
    QTest::keyClicks(e->clientField(), "smith, s");
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(saved);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(column.rows[4].key, "SMITSUE1");
}

// Carl Diaz's next working day cannot be read (its memo torn for good): the booking of a client on
// a free row today is decided by the day being booked. The look for the client's next appointment
// passes the torn day, names it in no question and tells nothing of it.
TEST_F(ApptEditor, ADayAheadThatCannotBeReadBlocksNoBooking) {
  s.aPersonList.push_back({"Carl Diaz", "DIAZ0000", "", 1});
  apply();
  addClients();
  const Date tornDay = Date::today() + 1;
  const Date later = Date::today() + 5;
  const std::string john = "540\xB3SMITJOHN\xB3" "1\xB3" "15\xB3\xB3\xB3\xB3\xB3\xB3\xAE";
  storeDay("DIAZ0000", tornDay, john);
  damageMemoOf(schedule(), schedule().recNo(), "Schedule");
  storeDay("BOBRAY00", later, john);
  column.date = Date::today();
  // As in the program, an engine error a Save lets out is told, and the editor stays open.
  guardTableErrors();
  struct Unguard {
    ~Unguard() { eventFaultHandler() = {}; }
  } unguard;
  const struct {
    const char* what;
    const char* typed;
    const char* code;
    std::vector<std::string> asked;
  } cases[] = {
      {"a client with no appointment", "smith, s", "SMITSUE1", {}},
      {"a client whose next appointment lies past the torn day", "smith, j", "SMITJOHN",
       {"John Smith|already has an appointment on|" + CDOW(later) + ", " + DTOC(later) + " with|Bob Ray"}},
  };
  answer = true;  // "Continue"
  int row = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    questions.clear();
    alerts.clear();
    const bool saved = run(row, [&](AppointmentEditor* e) {
      QTest::keyClicks(e->clientField(), c.typed);
      QTest::mouseClick(e->saveButton(), Qt::LeftButton);
      if (e->isVisible()) QTest::mouseClick(e->cancelButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(column.rows[size_t(row - 1)].key, c.code);
    EXPECT_EQ(questions, c.asked);
    EXPECT_EQ(alerts, std::vector<std::string>{});
    row += 4;
  }
}

TEST_F(ApptEditor, ClientAlertComesBeforeTheQuestion) {
  addClients();
  WorkArea& c = clients();
  ASSERT_TRUE(seekClient(c, "SMITJOHN"));
  ASSERT_TRUE(c.rlock());
  c.put("Alert", Value(true));
  c.put("Comments", Value("Allergic to latex"));
  c.unlock();
  storeDay("BOBRAY00", Date::today(), "540\xB3SMITJOHN\xB3" "1\xB3" "15\xB3\xB3\xB3\xB3\xB3\xB3\xAE");
  std::vector<std::string> order;
  commonServices().isConfirmed = [&](const ConfirmRequest&) {
    order.push_back("question");
    return true;
  };
  std::string alertText;
  const bool saved = run(5, [&](AppointmentEditor* e) {
    QTest::keyClicks(e->clientField(), "smith, j");
    whenShown([] { return modalNamed("ClientAlert"); }, [&](QWidget* box) {
      order.push_back("alert");
      alertText = box->findChild<QLabel*>("AlertText")->text().toStdString();
      screenshot("client-alert");
      QTest::keyClick(box, Qt::Key_I);  // Ignore
    });
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(order, (std::vector<std::string>{"alert", "question"}));
  EXPECT_EQ(alertText, "Client Alert Is Active!\nPlease Check Client Notes.");
}

// What another program or a failing disk leaves: the first 16 bytes of an index file overwritten.
void damageIndex(const std::filesystem::path& index) {
  std::fstream f(index, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f.good()) << index;
  f.write("XXXXXXXXXXXXXXXX", 16);
}

// Both indexes damaged under the station while the editor is open: the type-ahead finds and steps
// through the clients by reading the table, in the order of the name tag, and the look for the
// client's other bookings finds the first day by reading the schedule table, in the date order
// (then the person's), as the indexes would have. Each damage is told once, over the editor.
TEST_F(ApptEditor, WithTheIndexesDamagedTheTypeAheadAndTheLookForOtherBookingsReadTheTables) {
  forgetToldIndexes();
  addClients();
  appendClients(clients(), {{"SMITADA1", "Ada", "Smith"}});
  const Date hit = Date::today() + 3;
  const std::string john = "540\xB3SMITJOHN\xB3" "1\xB3" "15\xB3\xB3\xB3\xB3\xB3\xB3\xAE";
  storeDay("BOBRAY00", hit + 1, john);
  storeDay("BOBRAY00", hit, john);
  storeDay("ANNLEE00", hit, john);  // the same day, later in the table: first in the date order
  storeDay("ANNLEE00", Date::today() - 1, john);
  answer = false;  // "Cancel" first
  std::vector<std::string> shown;
  bool openAfterCancel = false;
  const bool saved = run(5, [&](AppointmentEditor* e) {
    damageIndex(folder.file("Clients.CDX"));
    damageIndex(folder.file("VTLData.CDX"));
    QLineEdit* field = e->clientField();
    for (char c : std::string("smi")) {
      QTest::keyClick(field, c);
      shown.push_back(field->text().toStdString() + "|" + field->selectedText().toStdString());
    }
    for (auto key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
      QTest::keyClick(field, key);
      shown.push_back(field->text().toStdString());
    }
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    openAfterCancel = e->isVisible();
    answer = true;
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(saved);
  EXPECT_TRUE(openAfterCancel);
  EXPECT_EQ(shown, (std::vector<std::string>{"Smith, Ada|mith, Ada", "Smith, Ada|ith, Ada", "Smith, Ada|th, Ada",
                                             "Smith, John", "Smith, Sue", "Smith, John"}));
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], "John Smith|already has an appointment on|" + CDOW(hit) + ", " + DTOC(hit) + " with|Ann Lee")
      << "the first day in date order, then person order";
  EXPECT_EQ(column.rows[4].key, "SMITJOHN");
  EXPECT_EQ(alerts, (std::vector<std::string>{damagedIndexText("Clients.CDX"), damagedIndexText("VTLData.CDX")}));
  EXPECT_EQ(alertsOverOwner, (std::vector<bool>{true, true}));
}

// Another dBase program deleted a client, packed the table and appended one while no station ran:
// the index kept as many entries as the table has records, and each entry after the removed record
// leads to the record after its own ("LEE" to Moss, Ray); the start keeps it, for its entries count
// right. Each type-ahead checks the client it lands on: typing "lee" shows Lee, and the index is
// written anew from the table for every station (the client the other program appended is found
// by a plain seek of another handle, the one it removed is not).
TEST_F(ApptEditor, TheTypeAheadBesideATableAnotherProgramPackedShowsTheClientTypedAndRebuildsTheIndex) {
  const struct {
    const char* way;
    std::function<std::string()> typeLee;
  } ways[] = {
      {"the appointment editor's client field (and the find window's, the same seek)",
       [this] {
         std::string shown;
         run(5, [&](AppointmentEditor* e) {
           QTest::keyClicks(e->clientField(), "lee");
           shown = e->clientField()->text().toStdString();
           QTest::keyClick(e->clientField(), Qt::Key_Escape);
         });
         return shown;
       }},
      {"the client editor's look-ups", [this] { return AUTOFIND(clients(), FindKey::Other, {"lee", 4, false}).text; }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    dataTables().closeAll();
    CREATECLIENTFILE();
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
    appendClients(clients(), {{"ADAMAL01", "Al", "Adams"}, {"ZEDZOE01", "Zoe", "Zed"}, {"KENTKAY1", "Kay", "Kent"},
                              {"LEEANN01", "Ann", "Lee"}, {"MOSSRAY1", "Ray", "Moss"}});
    dataTables().closeAll();
    const std::string table = folder.file("Clients.DBF").string();
    ASSERT_EQ(runPython("import dbf\nt = dbf.Table(\"" + table +
                        "\")\nt.open(dbf.READ_WRITE)\n"
                        "for r in t:\n    if r.lastname.strip() == \"Kent\": dbf.delete(r)\n"
                        "t.pack()\nt.append({\"clientid\": \"NASHNED1\", \"firstname\": \"Ned\", \"lastname\": \"Nash\"})\n"
                        "print(len(t))\nt.close()\n"),
              "5\n");
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
    EXPECT_EQ(way.typeLee(), "Lee, Ann");
    const auto other = WorkArea::open(folder.file("Clients.DBF"), "Other");
    other->setDeletedHidden(true);
    other->setOrder("Name");
    for (const auto& [key, name] : {std::pair{"MOSS", "Moss, Ray"}, std::pair{"NASH", "Nash, Ned"}}) {
      EXPECT_TRUE(other->seek(Value(std::string(key)))) << key;
      EXPECT_EQ(CLIENTLASTNAMEFIRST(*other), name);
    }
    EXPECT_FALSE(other->seek(Value(std::string("KENT"))));
    other->setOrder("ClientCode");
    EXPECT_TRUE(other->seek(Value(std::string("LEEANN01"))));
    EXPECT_EQ(CLIENTLASTNAMEFIRST(*other), "Lee, Ann");
    EXPECT_EQ(alerts, std::vector<std::string>{});
  }
}

// The client chosen, by typing or from the look-up list, is deleted at another station before
// Save and the next client of the same name prefix given its code: Save books nobody and says so
// over the editor, which stays open with the field empty; the client chosen again is booked.
TEST_F(ApptEditor, AClientChosenThatWasReplacedElsewhereSinceIsNotBookedAtSave) {
  const struct {
    const char* way;
    std::function<void(AppointmentEditor*)> choose;
  } ways[] = {
      {"typed", [](AppointmentEditor* e) { QTest::keyClicks(e->clientField(), "you"); }},
      {"listed",
       [](AppointmentEditor* e) {
         QTest::mouseClick(static_cast<QToolButton*>(e->lookUpButton()), Qt::LeftButton);
         QTest::keyClicks(e->clientField(), "you");
         QTest::mouseClick(e->saveButton(), Qt::LeftButton);  // "Select"
       }},
  };
  addClients();
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    alerts.clear();
    alertsOverOwner.clear();
    column.rows[4] = {};
    std::vector<std::string> log;
    const bool saved = run(5, [&](AppointmentEditor* e) {
      way.choose(e);
      log.push_back(e->clientField()->text().toStdString() + "|" + appointmentSession().aClientData.code);
      const std::string code = appointmentSession().aClientData.code;
      const std::string next = std::string(way.way) == "typed" ? "Alice" : "Alma";
      replaceClientElsewhere(code, {code.c_str(), next.c_str(), "Young"});
      QTest::mouseClick(e->saveButton(), Qt::LeftButton);
      log.push_back(std::string(e->isVisible() ? "open" : "closed") + "|" + e->clientField()->text().toStdString() +
                    "|" + appointmentSession().aClientData.code);
      QTest::keyClicks(e->clientField(), "you");
      log.push_back(e->clientField()->text().toStdString());
      QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(saved);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "open||") << "nothing booked, the choice undone";
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.empty() ? "" : alerts[0], "\"" + log[0].substr(0, log[0].find('|')) +
                                                   "\"|Was Removed or Changed at Another Station.||Nothing Was Booked.|"
                                                   "Please Choose the Client Again.");
    EXPECT_EQ(alertsOverOwner, std::vector<bool>{true});
    EXPECT_EQ(column.rows[4].key, "YOUNAL01") << "booked to the client chosen again";
    EXPECT_EQ(column.rows[4].text.substr(1), log[2]);
  }
}

// A client another program wrote without a code, chosen from the look-up list, is deleted at another
// station before Save and its record taken back for a client of the same name prefix: Save gives
// no code and books nobody, and says so over the editor; neither client is changed, and the client
// chosen again is booked.
TEST_F(ApptEditor, AClientWithoutACodeReplacedElsewhereSinceIsNeitherGivenACodeNorBookedAtSave) {
  addClients();
  appendClients(clients(), {{"", "Ann", "Young"}});
  const uint32_t record = clients().recCount();
  column.rows[4] = {};
  std::vector<std::string> log;
  const bool saved = run(5, [&](AppointmentEditor* e) {
    QTest::mouseClick(static_cast<QToolButton*>(e->lookUpButton()), Qt::LeftButton);
    QTest::keyClicks(e->clientField(), "young, an");
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);  // "Select"
    log.push_back(e->clientField()->text().toStdString() + "|" + appointmentSession().aClientData.code);
    replaceRecordElsewhere(record, {"YOUNAM01", "Amy", "Young"});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    log.push_back(std::string(e->isVisible() ? "open" : "closed") + "|" + e->clientField()->text().toStdString() +
                  "|" + appointmentSession().aClientData.code);
    QTest::keyClicks(e->clientField(), "you");
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(log, (std::vector<std::string>{"Young, Ann|", "open||"}));
  EXPECT_EQ(alerts, std::vector<std::string>{"\"Young, Ann\"|Was Removed or Changed at Another Station.||"
                                             "Nothing Was Booked.|Please Choose the Client Again."});
  EXPECT_EQ(alertsOverOwner, std::vector<bool>{true});
  EXPECT_EQ(column.rows[4].key, "YOUNAL01") << "booked to the client chosen again";
  std::vector<std::string> codes;
  for (uint32_t r = 1; r <= clients().recCount(); ++r) {
    clients().goTo(r);
    codes.push_back(RTrim(clients().get("ClientID").text()) + " " + RTrim(clients().get("FirstName").text()));
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"SMITJOHN John", "ADAMAMY1 Amy", "YOUNAL01 Al", "SMITSUE1 Sue",
                                             "YOUNAM01 Amy"}));
}

TEST_F(ApptEditor, LookUpListBrowsesPicksAndPutsBack) {
  addClients();
  std::vector<std::string> log;
  const bool saved = run(5, [&](AppointmentEditor* e) {
    QLineEdit* field = e->clientField();
    QTest::keyClick(field, 'y');  // Young, Al
    QTest::mouseClick(static_cast<QToolButton*>(e->lookUpButton()), Qt::LeftButton);
    log.push_back(e->saveButton()->text().toStdString() + "|" + (e->addNewButton() ? "add" : "-"));
    screenshot("lookup-list");
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    log.push_back(field->text().toStdString());
    QTest::keyClick(field, Qt::Key_Escape);  // leaves without a pick: back to the chosen client
    log.push_back(field->text().toStdString() + "|" + appointmentSession().aClientData.code + "|" +
                  e->saveButton()->text().toStdString() + "|" + (e->lookUpList() ? "list" : "-"));
    // Again: Up, then Select picks the highlighted client and never saves.
    QTest::mouseClick(static_cast<QToolButton*>(e->lookUpButton()), Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    log.push_back(field->text().toStdString() + "|" + appointmentSession().aClientData.code + "|" +
                  (e->isVisible() ? "open" : "closed") + "|" + (e->focusWidget() == e->typeBox() ? "type" : "?"));
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(log, (std::vector<std::string>{"Select|add", "Smith, John", "Young, Al|YOUNAL01|&Save|-",
                                           "Smith, Sue|SMITSUE1|open|type"}));
  EXPECT_EQ(column.rows[4].key, "SMITSUE1");
}

// While the look-up list is open another station deletes a listed client and adds one that takes
// its record, under another code, and then again under the same code (the next client of the
// name prefix gets the deleted client's code): choosing the row does not book the other client;
// the user is told over the editor and the list shows the clients as they are now.
TEST_F(ApptEditor, ALookUpRowWhoseClientWasReplacedElsewhereIsNotPicked) {
  addClients();
  std::vector<std::string> log;
  run(5, [&](AppointmentEditor* e) {
    QLineEdit* field = e->clientField();
    QTest::keyClick(field, 'y');  // Young, Al
    QTest::mouseClick(static_cast<QToolButton*>(e->lookUpButton()), Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_Up);  // Smith, Sue
    for (const Client& next : {Client{"QUINOLI1", "Olive", "Quinn"}, Client{"SMITJOHN", "Jane", "Smith"}}) {
      const std::string shown = field->text().toStdString();
      log.push_back(shown);
      replaceClientElsewhere(shown == "Smith, Sue" ? "SMITSUE1" : "SMITJOHN", next);
      QTest::mouseClick(e->saveButton(), Qt::LeftButton);
      auto* list = static_cast<Browse*>(e->lookUpList());
      log.push_back(appointmentSession().aClientData.code + "|" + (list ? "list" : "-"));
      for (int row = 1; list && row <= list->lastPosition(); ++row) log.push_back(list->column(1)->data(row));
    }
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(e, Qt::Key_Escape);
  });
  EXPECT_EQ(alerts, (std::vector<std::string>{
                        "\"Smith, Sue\"|Was Removed or Changed at Another Station.||The List Was Read Again.",
                        "\"Smith, John\"|Was Removed or Changed at Another Station.||The List Was Read Again."}));
  EXPECT_EQ(alertsOverOwner, (std::vector<bool>{true, true}));
  EXPECT_EQ(log, (std::vector<std::string>{"Smith, Sue", "YOUNAL01|list", "Adams, Amy", "Quinn, Olive", "Smith, John",
                                           "Young, Al", "Smith, John", "YOUNAL01|list", "Adams, Amy", "Quinn, Olive",
                                           "Smith, Jane", "Young, Al"}));
}

TEST_F(ApptEditor, RightClickOnALookUpRowShowsTheClientCardUntilAKey) {
  addClients();
  appointmentEditorHooks().clientPeek = [](Browse* list, Pos pos, int row) { CLIENTPEEK(list, pos, row); };
  std::vector<std::string> log;
  run(5, [&](AppointmentEditor* e) {
    QLineEdit* field = e->clientField();
    QTest::keyClick(field, 's');
    QTest::mouseClick(static_cast<QToolButton*>(e->lookUpButton()), Qt::LeftButton);
    auto* list = static_cast<Browse*>(e->lookUpList());
    ASSERT_NE(list, nullptr);
    list->rightClick(Pos{20, 20}, 1);  // the first row: Adams, Amy
    QWidget* card = clientCard();
    ASSERT_NE(card, nullptr);
    log.push_back(std::string(card->isVisible() ? "card " : "hidden ") + Trim(clients().get("ClientID").text()));
    if (const QByteArray dir = qgetenv("VT_SCREENSHOT_DIR"); !dir.isEmpty()) {
      e->grab().save(QString::fromUtf8(dir) + "/lookup-with-card-editor.png");
      card->grab().save(QString::fromUtf8(dir) + "/lookup-client-card.png");
    }
    QTest::keyClick(field, Qt::Key_Down);  // a key sends the card away
    log.push_back(QTest::qWaitFor([] { return clientCard() == nullptr; }, 2000) ? "gone" : "kept");
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(e, Qt::Key_Escape);
  });
  appointmentEditorHooks().clientPeek = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"card ADAMAMY1", "gone"}));
}

TEST_F(ApptEditor, AddNewBothWays) {
  addClients();
  bool make = true;
  appointmentEditorHooks().updateClientDatabase = [&](QWidget*, bool closeAfter, bool* added) {
    EXPECT_TRUE(closeAfter);
    if (make) appendClients(clients(), {{"NEWCLNT1", "Nina", "New"}});
    *added = make;
    return make;
  };
  std::vector<std::string> log;
  bool saved = run(5, [&](AppointmentEditor* e) {
    QTest::mouseClick(static_cast<QToolButton*>(e->lookUpButton()), Qt::LeftButton);
    QTest::mouseClick(e->addNewButton(), Qt::LeftButton);
    log.push_back(e->clientField()->text().toStdString() + "|" + appointmentSession().aClientData.code);
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(column.rows[4].key, "NEWCLNT1");
  // The client editor cancelled: no client, and Save is refused with the name alert.
  make = false;
  column.rows.assign(20, SlotRecord{});
  saved = run(5, [&](AppointmentEditor* e) {
    QTest::keyClick(e->clientField(), 'y');
    QTest::mouseClick(static_cast<QToolButton*>(e->lookUpButton()), Qt::LeftButton);
    QTest::mouseClick(e->addNewButton(), Qt::LeftButton);
    log.push_back(e->clientField()->text().toStdString() + "|" + appointmentSession().aClientData.code);
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    log.push_back(e->isVisible() ? "open" : "closed");
    e->reject();
  });
  EXPECT_FALSE(saved);
  EXPECT_EQ(log, (std::vector<std::string>{"New, Nina|NEWCLNT1", "Young, Al|", "open"}));
  EXPECT_EQ(alerts, (std::vector<std::string>{"A Client Name is Required|to Schedule an Appointment!"}));
}

TEST_F(ApptEditor, ViewOnlyAndFixedClients) {
  addClients();
  column.rows[4] = {" Smith, John", "SMITJOHN", 3, 30, "  note  ", "bob", {1, 0}, false, "", "", " "};
  column.rows[5] = {" ", "SMITJOHN", 3, -1, " ", "", {1, 0}, false, "", "", " "};
  s.IsViewOnly = true;
  apply();
  std::vector<std::string> log;
  bool saved = run(5, [&](AppointmentEditor* e) {
    log.push_back(e->saveButton() ? "save" : "no save");
    log.push_back(e->cancelButton()->text().toStdString());
    log.push_back(e->clientField() ? "field" : "fixed");
    std::string enabled;
    for (QRadioButton* b : e->lengthButtons()) enabled += b->isEnabled() ? "1" : "0";
    log.push_back(enabled);
    log.push_back(e->comments()->toPlainText().toStdString());
    QTest::keyClick(e, Qt::Key_S, Qt::AltModifier);  // nothing
    log.push_back(e->isVisible() ? "open" : "closed");
    QTest::mouseClick(e->cancelButton(), Qt::LeftButton);
  });
  EXPECT_FALSE(saved);
  EXPECT_EQ(log, (std::vector<std::string>{"no save", "OK", "fixed", "0100", "note", "open"}));
  // Availability checks on: the client is fixed, the focus starts in the type box; a fixed client
  // no longer on file keeps the row's key.
  s.IsViewOnly = false;
  s.lVerifyAvailability = true;
  apply();
  column.rows[4].key = column.rows[5].key = "GONE0001";
  log.clear();
  saved = run(5, [&](AppointmentEditor* e) {
    log.push_back(e->focusWidget() == e->typeBox() ? "type focus" : "?");
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(log, (std::vector<std::string>{"type focus"}));
  EXPECT_EQ(column.rows[4].key, "GONE0001");
  EXPECT_EQ(column.rows[4].length, 30);
}

}  // namespace
}  // namespace vt::test
