#pragma once
// The client editor opened over a scratch data folder with two clients, the background threads
// and the store's waits replaced, the sounds recorded, and helpers that type into a field and
// leave it the way a user does (real focus changes, so the checks run as they do on screen).

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "app/prefs.h"
#include "clients/client_editor_state.h"
#include "clients/editor/client_editor.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "data_fixture.h"
#include "gui_driver.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "platform/tables/work_area.h"
#include "ui/fields/slepic.h"

namespace vt::test {

class EditorFixture : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.cClientLabel = "Client";
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    appendClients(clients(), {{"SMTH0001", "John", "Smith", "5551234567"}, {"JONS0001", "Mary", "Jones"}});
    setSoundOutput(sound);
    prefs().Play_Sounds = true;
    clientEditorState() = ClientEditorState();
    ClientEditorHooks& h = clientEditorHooks();
    h = ClientEditorHooks::program();
    h.refreshStop = h.refreshStart = h.exchangeStop = h.exchangeStart = [] {};
    h.isDuplicate = [] { return 1; };
    h.printClientData = [] {};
    h.store.pause = [](int) {};
    h.store.alert = [this](const std::string& t) { alerts.push_back(t); };
    h.store.exportClient = [](bool) {};
  }
  void TearDown() override {
    clientEditorHooks() = ClientEditorHooks::program();
    setSoundOutput(nullptr);
    DataFolderTest::TearDown();
  }

  static tables::WorkArea& clients() { return dataTables().select(kClientAlias); }
  static ClientEditorControls& ed() { return *clientEditor(); }

  // Runs `act` once the editor shows and what the previous step queued has been handled.
  static void then(std::function<void()> act) {
    whenReady([] { return clientEditor() && clientEditor()->oWindow->isVisible(); },
              [act = std::move(act)] {
                QTimer::singleShot(0, qApp, [act] {
                  // Focus changes are delivered only inside the active window.
                  QApplication::setActiveWindow(clientEditor()->oWindow);
                  act();
                });
              });
  }
  // Types `text` into the emptied field through its keys (they reach it through the editor's
  // loop), then leaves it for `next` as a click there does and runs `after` once what the leave
  // queued (a refused field taking the focus back, a move to the next field) has happened.
  static void typeAndLeave(SLEPic* field, const std::string& text, QWidget* next, std::function<void()> after) {
    field->setFocus(Qt::TabFocusReason);
    field->Clear();
    QTest::keyClicks(field, QString::fromLatin1(text.c_str()));
    // (A picture may change the letters' case as they are typed.)
    whenReady([field, text] { return Lower(AllTrim(raw(field))) == Lower(AllTrim(text)); },
              [next, after = std::move(after)] {
                next->setFocus(Qt::TabFocusReason);
                QTimer::singleShot(0, qApp, after);
              });
  }
  // Puts `text` into the field as if typed (for numbers, whose keys the picture rearranges, and
  // characters no key gives), then leaves it like typeAndLeave.
  static void putAndLeave(SLEPic* field, const std::string& text, QWidget* next, std::function<void()> after) {
    field->setFocus(Qt::TabFocusReason);
    field->model().SetText(text);
    field->refresh();
    next->setFocus(Qt::TabFocusReason);
    QTimer::singleShot(0, qApp, std::move(after));
  }
  // Types the client's first and last name, saves with Alt+S and closes the editor with Esc.
  // `picture` (when given) is kept once the names are in.
  static void nameSaveAndClose(const std::string& first, const std::string& last, const char* picture = nullptr) {
    typeAndLeave(ed().oFirstName, first, ed().oLastName, [last, picture] {
      typeAndLeave(ed().oLastName, last, ed().oAddress1, [picture] {
        if (picture) keepPicture(picture);
        pressKey(ed().oWindow, ALT("S"));
        then([] { pressKey(ed().oWindow, key::kEsc); });
      });
    });
  }
  // The field's value as the form reads it.
  static std::string raw(SLEPic* field) {
    const FieldValue v = field->model().GetData();
    return valueKind(v) == 'C' ? Trim(std::get<std::string>(v)) : field->EditBuffer();
  }
  size_t played(const std::string& wave) const {
    const auto list = sound->played();
    return static_cast<size_t>(std::count(list.begin(), list.end(), wave));
  }
  // For people: the window as drawn, into the folder VT_SCREENSHOTS names.
  static void keepPicture(const char* name) {
    if (const char* dir = std::getenv("VT_SCREENSHOTS"))
      ed().oWindow->grab().save(QString::fromUtf8(dir) + "/" + QString::fromUtf8(name));
  }

  struct Place {
    const char* zip;
    const char* city;   // the town in the United Kingdom
    const char* state;  // the county in the United Kingdom
  };
  // Supplies the country's postal-code table and opens it as the program does.
  void supplyPostalTable(const std::string& table, const std::vector<Place>& places) {
    using tables::FieldDef;
    using tables::Value;
    const bool british = table == "UZipCode";
    tables::WorkArea::create(folder.file(table + ".DBF"),
                             {FieldDef{"ZipCode", 'C', 10, 0}, FieldDef{british ? "Town" : "City", 'C', 30, 0},
                              FieldDef{british ? "County" : "State", 'C', british ? 30 : 3, 0}});
    {
      auto area = tables::WorkArea::open(folder.file(table + ".DBF"), table, tables::OpenOptions{false, false});
      for (const Place& p : places) {
        ASSERT_TRUE(area->appendBlank());
        area->put("ZipCode", Value(p.zip));
        area->put(british ? "Town" : "City", Value(p.city));
        area->put(british ? "County" : "State", Value(p.state));
      }
    }
    ASSERT_TRUE(OPENZIPCODEFILE());
  }

  std::shared_ptr<RecordingSoundOutput> sound = std::make_shared<RecordingSoundOutput>();
};

}  // namespace vt::test
