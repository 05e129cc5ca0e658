// The client editor window on the offscreen platform over a real client table: its modes,
// titles, heights and sounds, its keys and close paths, the save sequence and what it leaves
// behind (the table's order, the background threads, the record written).

#include "clients/editor/client_editor.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>

#include "app/prefs.h"
#include "clients/client_editor_state.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/menu.h"
#include "data/table_defs.h"
#include "data_fixture.h"
#include "editor_fixture.h"
#include "gui_driver.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "platform/tables/work_area.h"
#include "ui/common/common_services.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class ClientEditorWindow : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    ClientEditorHooks& h = clientEditorHooks();
    h.refreshStop = [this] { threads.push_back("refresh stop"); };
    h.refreshStart = [this] { threads.push_back("refresh start"); };
    h.exchangeStop = [this] { threads.push_back("exchange stop"); };
    h.exchangeStart = [this] { threads.push_back("exchange start"); };
    h.isDuplicate = [this] { return duplicateAnswer(); };
    h.printClientData = [this] { ++prints; };
    h.store.pause = [this](int) { ++pauses; };
  }
  int dings() const { return static_cast<int>(played("Ding.Wav")); }
  // Puts `text` into the field as typed (the value the field was filled with stays its own) and
  // runs the check that leaving the field runs.
  static void type(SLEPic* field, const std::string& text) {
    field->model().SetText(text);
    if (field->model().RangeBlock) field->model().RangeBlock(field->EditBuffer(), field->model());
  }
  std::string field(const char* name) { return Trim(clients().get(name).text()); }

  std::vector<std::string> threads;
  std::function<int()> duplicateAnswer = [] { return 1; };
  int prints = 0;
  int pauses = 0;
};

TEST_F(ClientEditorWindow, AddModeWithoutACode) {
  clients().setOrder(2);
  then([&] {
    EXPECT_EQ(ed().oWindow->title(), "  Vantrel: Add a Client Record");
    EXPECT_EQ(currentSize(ed().oWindow), (Size{400, 585}));  // spouse data shown
    EXPECT_EQ(dings(), 2);  // the reset's and the opening's
    EXPECT_EQ(ed().oWindow->focusWidget(), ed().oFirstName);
    EXPECT_FALSE(ed().oSaveButton->isEnabled());
    EXPECT_EQ(buttonText(ed().oSaveButton), "Save");
    EXPECT_FALSE(ed().oDeleteButton->isEnabled());
    EXPECT_FALSE(ed().oPrintButton->isEnabled());
    EXPECT_TRUE(ed().oFindButton[0]->isVisible());
    EXPECT_FALSE(ed().oPhonePreference->isVisible());
    EXPECT_EQ(threads, (std::vector<std::string>{"refresh stop", "exchange stop"}));
    // A name enables Save; a disabled button is never pressed by its Alt key.
    pressKey(ed().oWindow, ALT("D"));
    type(ed().oFirstName, "Ann");
    EXPECT_TRUE(ed().oSaveButton->isEnabled());
    type(ed().oFirstName, "");
    EXPECT_FALSE(ed().oSaveButton->isEnabled());
    pressKey(ed().oWindow, ALT("S"));
    then([] { pressKey(ed().oWindow, key::kEsc); });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
  EXPECT_EQ(threads, (std::vector<std::string>{"refresh stop", "exchange stop", "refresh start", "exchange start"}));
  EXPECT_EQ(clients().orderNumber(), 2u);  // the caller's order
  EXPECT_EQ(clients().recCount(), 2u);
  EXPECT_TRUE(alerts.empty());
}

TEST_F(ClientEditorWindow, UpdateModeOnAClient) {
  s.Show_Client_Codes = true;
  s.Show_Spouse_Data = false;
  apply();
  then([&] {
    EXPECT_EQ(ed().oWindow->title(), "  Vantrel: Update Client Record (SMTH-0001)");
    EXPECT_EQ(layoutSize(ed().oWindow), (Size{400, 480}));
    EXPECT_EQ(dings(), 1);
    EXPECT_EQ(ed().oFirstName->EditBuffer().substr(0, 4), "John");
    EXPECT_EQ(buttonText(ed().oSaveButton), "~Update");
    EXPECT_TRUE(ed().oSaveButton->isEnabled());
    EXPECT_TRUE(ed().oDeleteButton->isEnabled());
    EXPECT_TRUE(ed().oPrintButton->isEnabled());
    EXPECT_FALSE(ed().oFindButton[0]->isVisible());
    EXPECT_TRUE(ed().oPhonePreference->isVisible());
    EXPECT_TRUE(ed().aPhonePreference[0]->isChecked());  // the first filled telephone
    EXPECT_FALSE(ed().aPhonePreference[1]->isEnabled());
    EXPECT_EQ(ed().cPhonePreference, "D");
    keepPicture("client-editor-update.png");
    ed().oWindow->close();  // the close box
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr, true, nullptr, "SMTH0001"));
  EXPECT_EQ(sound->played().back(), "Click.Wav");

  // A code not on file opens the empty form in add mode.
  then([&] {
    EXPECT_EQ(ed().oWindow->title(), "  Vantrel: Add a Client Record");
    EXPECT_TRUE(clientEditorState().lIsNewClient);
    clickButton(ed().oWindow, "~Cancel");
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr, true, nullptr, "ZZZZ0001"));
}

TEST_F(ClientEditorWindow, HeightsFromSpouseRowsAndUserFields) {
  struct Case {
    bool spouse;
    std::vector<SpouseField> fields;
    const char* date;
    int clientFields;
    int height;
  };
  const std::vector<Case> cases = {
      {false, {}, "", 0, 480},
      {true, {}, "", 0, 585},
      {false, {{"Balance", "999.99", "N"}, {"Referred", "", "C"}}, "Joined", 0, 585},
      {false, {}, "Joined", 0, 535},
      {false, {}, "", 15, 575}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    s.Show_Spouse_Data = c.spouse;
    s.aSpouseFields = c.fields;
    s.cSpouseDate = c.date;
    s.nClientFields = c.clientFields;
    apply();
    clientEditorState() = ClientEditorState();
    int height = 0;
    then([&] {
      height = currentSize(ed().oWindow).h;
      pressKey(ed().oWindow, key::kEsc);
    });
    EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
    EXPECT_EQ(height, c.height);
    if (c.clientFields) {
      EXPECT_EQ(clientEditorState().nFieldsExtraHeight, 75);
      EXPECT_DOUBLE_EQ(clientEditorState().aEditorRows[0], 575 - 130 - 60 - 37.5);
    }
  }
}

TEST_F(ClientEditorWindow, ViewOnlyUserCannotSave) {
  s.IsViewOnly = true;
  apply();
  then([&] {
    EXPECT_EQ(ed().oWindow->title(), "  Vantrel: Update Client Record");
    EXPECT_FALSE(ed().oSaveButton->isEnabled());
    EXPECT_EQ(buttonText(ed().oSaveButton), "~Save");  // as built: the load leaves it
    EXPECT_FALSE(ed().oDeleteButton->isEnabled());
    EXPECT_TRUE(ed().oPrintButton->isEnabled());
    EXPECT_TRUE(ed().oClearButton->isEnabled());
    type(ed().oFirstName, "Changed");
    pressKey(ed().oWindow, ALT("S"));
    pressKey(ed().oWindow, ALT("U"));
    then([] { pressKey(ed().oWindow, ALT("C")); });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr, true, nullptr, "SMTH0001"));
  clients().goTo(1);
  EXPECT_EQ(field("FirstName"), "John");
}

TEST_F(ClientEditorWindow, SaveSequence) {
  // The user declines to add a similar client: the form empties, nothing is written.
  duplicateAnswer = [] { return -1; };
  then([&] {
    type(ed().oFirstName, "John");
    type(ed().oLastName, "Smith");
    clickButton(ed().oWindow, "~Save");
    then([&] {
      EXPECT_EQ(ed().oFirstName->EditBuffer().find_first_not_of(' '), std::string::npos);
      EXPECT_TRUE(clientEditorState().lIsNewClient);
      // The user asks to see the similar client: it is shown in update mode.
      duplicateAnswer = [this] {
        clients().goTo(2);
        return 2;
      };
      type(ed().oFirstName, "Mary");
      clickButton(ed().oWindow, "~Save");
      then([&] {
        EXPECT_FALSE(clientEditorState().lIsNewClient);
        EXPECT_EQ(ed().oLastName->EditBuffer().substr(0, 5), "Jones");
        // Print saves first; a save refused (the client locked elsewhere) keeps the data and
        // the print request.
        auto other = std::make_shared<std::unique_ptr<WorkArea>>(WorkArea::open(folder.file("Clients.DBF"), "Other"));
        (*other)->goTo(2);
        ASSERT_TRUE((*other)->rlock());
        type(ed().oFirstName, "Maria");
        clickButton(ed().oWindow, "~Print");
        then([&, other] {
          EXPECT_EQ(alerts, std::vector<std::string>{"New Client Record Could Not Be Lock!|Please Try Again Later."});
          EXPECT_EQ(pauses, 20);
          EXPECT_EQ(prints, 0);
          EXPECT_EQ(ed().oFirstName->EditBuffer().substr(0, 5), "Maria");
          other->reset();
          clickButton(ed().oWindow, "~Update");
          then([&] {
            EXPECT_EQ(prints, 1);  // the pending print, after the save
            EXPECT_TRUE(clientEditorState().lIsNewClient);  // emptied for the next client
            pressKey(ed().oWindow, key::kEsc);
          });
        });
      });
    });
  });
  bool added = true;
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr, false, &added));
  EXPECT_FALSE(added);
  EXPECT_EQ(clients().recCount(), 2u);
  clients().goTo(2);
  EXPECT_EQ(field("FirstName"), "Maria");
  EXPECT_EQ(field("ClientID"), "JONS0001");
}

// A field its check refused is never stored: Save puts the cursor into it and says why, and so
// does Alt+S from a field holding a text that was never checked. Mended, the client is stored.
TEST_F(ClientEditorWindow, AFieldTheCheckRefusedStopsTheSave) {
  std::vector<std::string> focused;
  std::vector<uint32_t> counts;
  const auto note = [&] {
    QWidget* f = QApplication::focusWidget();
    focused.push_back(f ? f->objectName().toStdString() : std::string());
    counts.push_back(clients().recCount());
  };
  then([&] {
    type(ed().oFirstName, "Ann");
    type(ed().oLastName, "Lee");
    type(ed().oState, "SP");  // no such state: refused
    ed().oFirstName->setFocus();
    clickButton(ed().oWindow, "~Save");
    then([&] {
      note();
      type(ed().oState, "IL");
      ed().oZipCode->setFocus();
      ed().oZipCode->model().SetText("12");  // typed too short, and not yet left
      pressKey(ed().oWindow, ALT("S"));
      then([&] {
        note();
        type(ed().oZipCode, "62701");
        type(ed().oState, "IL");  // the refused code emptied the state
        clickButton(ed().oWindow, "~Save");
        then([&] { pressKey(ed().oWindow, key::kEsc); });
      });
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
  EXPECT_EQ(focused, (std::vector<std::string>{"oState", "oZipCode"}));
  EXPECT_EQ(counts, (std::vector<uint32_t>{2, 2}));
  const std::string told = saveFailedText("A Field Shown in Pink Was Not Accepted:|Correct or Empty It, Then Save Again.");
  EXPECT_EQ(alerts, (std::vector<std::string>{told, told}));
  ASSERT_EQ(clients().recCount(), 3u);
  clients().goTo(3);
  EXPECT_EQ(field("LastName"), "Lee");
  EXPECT_EQ(field("State"), "IL");
}

TEST_F(ClientEditorWindow, SaveAndCloseLeavesTheTableOnTheNewClient) {
  then([&] {
    type(ed().oFirstName, "John");
    type(ed().oLastName, "Smith");
    ed().oDayPhone->SetData(FieldValue(std::string("5559876543")));
    clickButton(ed().oWindow, "~Save");
  });
  bool added = false;
  EXPECT_TRUE(UPDATECLIENTDATABASE(nullptr, true, &added));
  EXPECT_TRUE(added);
  EXPECT_EQ(field("ClientID"), "SMTH0002");
  EXPECT_EQ(field("DayPhone"), "5559876543");
  EXPECT_EQ(clients().recCount(), 3u);

  // Save as a new client from a shown one: a copy under a new code, the shown one unchanged.
  then([&] {
    type(ed().oFirstName, "Johnny");
    ed().oSaveAsNewMenu->action(1)->trigger();
    pressKey(ed().oWindow, ALT("Q"));  // any event lets the loop act on the request
  });
  EXPECT_TRUE(UPDATECLIENTDATABASE(nullptr, true, &added, "SMTH0001"));
  EXPECT_TRUE(added);
  EXPECT_EQ(field("ClientID"), "SMTH0003");
  EXPECT_EQ(field("FirstName"), "Johnny");
  clients().goTo(1);
  EXPECT_EQ(field("FirstName"), "John");
}

// Two stations on one client through the editor's own save: another station (a process of its
// own) changes the city while this editor shows the client; this editor changes the address and
// updates. Both changes are stored, and the user is told what the other station changed.
TEST_F(ClientEditorWindow, AnotherStationsChangeMeanwhileIsKeptAndTold) {
  std::vector<std::string> notices;
  clientEditorHooks().store.notice = [&](const std::string& t) { notices.push_back(t); };
  std::string stationA;
  then([&] {
    type(ed().oAddress1, "12 Oak Lane");
    int status = -1;
    stationA = runCommand(std::string(VT_CLIENT_SAVE_WORKER) + " " + folder.path().string() +
                              " edit SMTH0001 City Springfield 2>&1",
                          &status) +
               " status " + std::to_string(status);
    clickButton(ed().oWindow, "~Update");
  });
  EXPECT_TRUE(UPDATECLIENTDATABASE(nullptr, true, nullptr, "SMTH0001"));
  // The worker prints nothing on success; its exit status can be taken by the event loop's own
  // child reaper (status -1), so what it stored is what the read below checks.
  EXPECT_TRUE(stationA == " status 0" || stationA == " status -1") << stationA;
  EXPECT_EQ(notices, std::vector<std::string>{otherStationChangesText({"City"})});
  dataTables().closeAll();
  EXPECT_EQ(runPython("import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
                      "\")\nt.open()\nprint([(r.address1.strip(), r.city.strip()) for r in t if r.clientid == \"SMTH0001\"])"),
            "[(\'12 Oak Lane\', \'Springfield\')]\n");
}

// The same on the screen: the question for a field both stations changed, answered "Keep Mine",
// and the notice of what the other station changed besides.
TEST_F(ClientEditorWindow, AFieldBothChangedIsAskedOnTheScreen) {
  installCommonServices(sound);
  std::string question;
  std::string notice;
  then([&] {
    ed().oDayPhone->SetData(FieldValue(std::string("5552223333")));
    int status = -1;
    const std::string worker = std::string(VT_CLIENT_SAVE_WORKER) + " " + folder.path().string() + " edit SMTH0001 ";
    runCommand(worker + "DayPhone 5550001111", &status);
    ASSERT_EQ(status, 0);
    runCommand(worker + "City Springfield", &status);
    ASSERT_EQ(status, 0);
    whenModal([&](QWidget* box) {
      question = fromQt(box->findChild<QLabel*>("oText") ? box->findChild<QLabel*>("oText")->text() : QString());
      if (const char* dir = std::getenv("VT_SCREENSHOT_DIR")) {
        QTest::qWait(300);
        EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/client-conflict.png").c_str()), 0);
      }
      whenModal([&](QWidget* told) {
        notice = fromQt(told->findChild<QLabel*>("oText") ? told->findChild<QLabel*>("oText")->text() : QString());
        if (const char* dir = std::getenv("VT_SCREENSHOT_DIR")) {
          QTest::qWait(300);
          EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/client-merged.png").c_str()), 0);
        }
        pressKey(told, key::kEnter);
      });
      clickButton(box, "Keep Mine");
    });
    clickButton(ed().oWindow, "~Update");
  });
  EXPECT_TRUE(UPDATECLIENTDATABASE(nullptr, true, nullptr, "SMTH0001"));
  uninstallCommonServices();
  // The field as the editor captions it, the numbers in its picture.
  EXPECT_NE(question.find("Changed the Home Phone of"), std::string::npos) << question;
  EXPECT_NE(question.find("Yours:  (555) 222-3333"), std::string::npos) << question;
  EXPECT_NE(question.find("Theirs:  (555) 000-1111"), std::string::npos) << question;
  EXPECT_NE(notice.find("City"), std::string::npos) << notice;
  dataTables().closeAll();
  EXPECT_EQ(runPython("import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
                      "\")\nt.open()\nprint([(r.dayphone.strip(), r.city.strip()) for r in t if r.clientid == \"SMTH0001\"])"),
            "[(\'5552223333\', \'Springfield\')]\n");
}

}  // namespace
}  // namespace vt::test
