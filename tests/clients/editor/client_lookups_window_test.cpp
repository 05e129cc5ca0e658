// The client look-ups' windows on the offscreen platform over a real client table: the duplicate
// box, the icon button and notes, the look-up list in the editor, the client card, the find
// dialog, the spare-records window and the postal-code dialog.

#include "clients/editor/client_lookups.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/prefs.h"
#include "clients/client_editor_state.h"
#include "clients/editor/client_editor.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/client_exchange.h"
#include "data/table_defs.h"
#include "clients/client_envelope.h"
#include "data_fixture.h"
#include "platform/print/recording_surface.h"
#include "print/print_job.h"
#include "gui_driver.h"
#include "platform/gui/browse.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "platform/tables/work_area.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

// Drives the real windows by key presses and checks what they show, what they return and what they
// leave in the client table. A call that opens a window comes back once it has closed, so a case
// queues its steps with whenModal or whenReady first and makes the call last; a step that has to
// wait for the window to react queues the next one inside itself. Editor state, hooks,
// preferences, sound output, clock, pause and print seams are program-wide: SetUp sets the first
// four, and a case that replaces one of the others puts it back at its end.
class LookUpWindows : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.cClientLabel = "Client";
    // The settings are applied before the data files are opened, and the base SetUp has to run
    // before both because the cases work in its data folder.
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    setSoundOutput(sound);
    prefs().Play_Sounds = true;
    // A fresh state and the program's own hooks, so that a notes flag or a hook set by an earlier
    // case does not carry over into this one.
    clientEditorState() = ClientEditorState();
    clientEditorHooks() = ClientEditorHooks::program();
    // Set after the hooks are assigned, since that assignment would overwrite it. The other hooks
    // stay the program's own, while a client export does nothing here.
    clientEditorHooks().store.exportClient = [](bool) {};
  }
  void TearDown() override {
    // The program lets go of the recorder before the base closes down; the fixture's own pointer
    // still keeps the object alive until the fixture is destroyed.
    setSoundOutput(nullptr);
    DataFolderTest::TearDown();
  }
  WorkArea& clients() { return dataTables().select("Clients"); }
  // Every client retired, as a deletion leaves it.
  void resetClients() {
    WorkArea& c = clients();
    const uint32_t count = c.recCount();
    // While this guard lives the walk by record number also reaches deleted records, which the
    // check below then skips, so a record retired earlier is not retired twice.
    const tables::ShowDeleted all(c);
    for (uint32_t n = 1; n <= count; ++n) {
      c.goTo(n);
      if (c.deleted()) continue;
      ASSERT_TRUE(c.rlock());
      // The key is overwritten before the record is deleted, and both changes need the record lock
      // taken just above.
      c.put("ClientID", Value(std::string(kRetiredKey)));
      c.deleteRecord();
      c.unlock();
    }
  }
  // The clients of the cases where another station replaces Zoe Irwin: Zoe listed with the
  // others, and who takes her record: a client of another code, and one of the same prefix who
  // gets her code too.
  std::vector<Client> zoeReplaced() { return {{"QNNL0001", "Olive", "Quinn"}, {"IRWN0001", "Zara", "Irwin"}}; }
  // Runs at the start of each pass of the loops over zoeReplaced(), where the table still holds
  // the clients of the pass before. The alert lists are emptied too, because each pass expects
  // exactly one alert.
  void listZoe() {
    resetClients();
    someClients();
    // By name the list reads Adams, Irwin, Smith John, Smith Zoe, so typing "a" and pressing Down
    // once lands on her.
    appendClients(clients(), {{"IRWN0001", "Zoe", "Irwin"}});
    alerts.clear();
    alertsOverOwner.clear();
  }
  // In a fresh table these become records 1 to 3, which the card case relies on. The two Smiths
  // let a case type "s" to reach John and press Down to reach Zoe.
  void someClients() {
    appendClients(clients(), {{"ADMS0001", "Ann", "Adams"}, {"SMTH0001", "John", "Smith", "5551234567"},
                              {"SMTH0002", "Zoe", "Smith"}});
  }
  // Counts exact matches of the file name, so the spelling and case must be those the program
  // plays.
  int played(const char* wave) const {
    const auto all = sound->played();
    return static_cast<int>(std::count(all.begin(), all.end(), wave));
  }
  // For people: the window as drawn, into the folder VT_SCREENSHOTS names.
  static void keepPicture(QWidget* w, const char* name) {
    if (const char* dir = std::getenv("VT_SCREENSHOTS"))
      w->window()->grab().save(QString::fromUtf8(dir) + "/" + QString::fromUtf8(name));
  }
  // Searches the whole tree below the widget and gives null when no child has that name.
  static QWidget* named(QWidget* in, const char* name) { return in->findChild<QWidget*>(name); }

  // Held by its own type as well, so that played() can be asked after the program has been given
  // the same object.
  std::shared_ptr<RecordingSoundOutput> sound = std::make_shared<RecordingSoundOutput>();
};

TEST_F(LookUpWindows, DuplicateBox) {
  // Both the CR LF and the bars break lines, so this is four lines, the third a blank one. The box
  // for "1|2|3" has one line less and a message 16 pixels lower, 54 instead of 70.
  const std::string message =
      "A Client Record with the Same \r\nWork Phone Number was Found!| |Do You Want to Add this Record Anyway?";
  whenModal([&](QWidget* box) {
    EXPECT_EQ(currentSize(box).h, 187);  // four lines
    EXPECT_EQ(named(box, "DuplicateMessage")->height(), 70);
    EXPECT_EQ(box->focusWidget(), named(box, "No"));
    keepPicture(box, "duplicate_box.png");
    box->close();  // the close box only clicks
    // Enter is sent from a later step, once the box is seen to have outlived the close request. It
    // presses the focused No, which gives -1.
    whenReady([box] { return box->isVisible(); }, [box] { pressKey(box, key::kEnter); });
  });
  EXPECT_EQ(CONFIRMDUPLICATE(nullptr, message), -1);
  EXPECT_GE(played("Click.Wav"), 2);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Ahem.Wav"), 1);
  // A letter answers without moving the focus first: "d" gives 2 and, further down, "Y" gives 1.
  whenModal([](QWidget* box) { pressKey(box, 'd'); });
  EXPECT_EQ(CONFIRMDUPLICATE(nullptr, message), 2);
  whenModal([this](QWidget* box) {
    EXPECT_EQ(currentSize(box).h, 170);  // three lines
    EXPECT_EQ(named(box, "DuplicateMessage")->height(), 54);
    pressKey(box, 'Y');
  });
  EXPECT_EQ(CONFIRMDUPLICATE(nullptr, "1|2|3"), 1);
}

TEST_F(LookUpWindows, IconButton) {
  QWidget parent;
  parent.resize(200, 100);
  int presses = 0;
  QWidget* frame = MAKEICONBUTTON(&parent, {10, 10}, {36, 34}, 1250, {}, 1, [&](Pos, QWidget*) { ++presses; });
  QWidget* icon = iconOfIconButton(frame);
  ASSERT_NE(icon, nullptr);
  // The icon is centred in the 36 by 34 frame: (36 - 26) / 2 = 5 and (34 - 26) / 2 = 4. The
  // caption is empty and so takes no width.
  EXPECT_EQ(icon->size(), QSize(26, 26));
  EXPECT_EQ(currentPos(icon), (Pos{5, 4}));
  EXPECT_EQ(frame->findChild<QWidget*>("iconCaption")->width(), 0);
  EXPECT_EQ(frame->children().front(), icon);
}

TEST_F(LookUpWindows, NotesSwitchTheIcon) {
  someClients();
  // Has to be set before the editor opens and after SetUp, which replaces the whole state.
  clientEditorState().lClientNotesField = true;
  // Set as the last check is reached. Without it the case would pass even if the queued step had
  // never run.
  bool checked = false;
  whenReady([] { return clientEditor() && clientEditor()->oWindow->isVisible(); }, [&] {
    ClientEditorControls& c = *clientEditor();
    auto* icon = qobject_cast<QLabel*>(iconOfIconButton(c.oComments));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().toImage(), picture(1250).toImage());
    // Queued before EDITCLIENTNOTES, which comes back only after the notes window has closed. The
    // text and icon can therefore be checked straight after the call.
    whenModal([](QWidget* memo) {
      EXPECT_EQ(fromQt(memo->windowTitle()).find("Client Notes for John Smith") != std::string::npos, true);
      memo->findChild<QPlainTextEdit*>()->insertPlainText("Prefers mornings");
      keepPicture(memo, "notes_editor.png");
      pressKey(memo, CTRL("S"));
    });
    EDITCLIENTNOTES(c.oWindow, icon, clientEditorState().nClientAlert, c.oSaveButton);
    EXPECT_EQ(c.commentsText, "Prefers mornings");
    // John Smith starts without notes and shows picture 1250; saved notes switch the same label to
    // picture 1200.
    EXPECT_EQ(icon->pixmap().toImage(), picture(1200).toImage());
    checked = true;
    pressKey(c.oWindow, key::kEsc);
  });
  UPDATECLIENTDATABASE(nullptr, false, nullptr, "SMTH0001");
  EXPECT_TRUE(checked);
}

TEST_F(LookUpWindows, LookUpListChoosesByTyping) {
  someClients();
  bool checked = false;
  whenReady([] { return clientEditor() && clientEditor()->oWindow->isVisible(); }, [&] {
    ClientEditorControls& c = *clientEditor();
    // Once the look-up's own loop waits for events.
    whenReady([&c] { return EventLoop::innermost() != c.oWindow->loop(); }, [&] {
      auto* field = c.oLookUpFrame->findChild<QLineEdit*>("oClientName");
      field->setFocus();
      pressKey(c.oWindow, 's');
      // The entry is captured by value, because the step that found it has returned by the time
      // this condition is tested.
      whenReady([field] { return field->text() == "Smith, John"; }, [&, field] {
        // The typed "s" is completed to the first match and the rest is left selected, so a
        // further letter would replace the completion and narrow the search.
        EXPECT_EQ(field->selectedText(), "mith, John");
        EXPECT_EQ(fromQt(c.oLookUpButton->property("helpLink").toString()), "Close Client Selection");
        keepPicture(c.oWindow, "lookup_list.png");
        pressKey(c.oWindow, key::kDown);
        whenReady([field] { return field->text() == "Smith, Zoe"; }, [&] {
          pressKey(c.oWindow, key::kEnter);
          // The look-up's entry is removed when the list closes. Its absence is the sign that the
          // choice is complete and the editor's fields can be read.
          whenReady([&c] { return c.oLookUpFrame->findChild<QLineEdit*>("oClientName") == nullptr; }, [&] {
            EXPECT_EQ(Trim(c.oFirstName->EditBuffer()), "Zoe");
            EXPECT_EQ(fromQt(c.oLookUpButton->property("helpLink").toString()), "Browse Client Database");
            checked = true;
            pressKey(c.oWindow, key::kEsc);
          });
        });
      });
    });
    // Comes back when the look-up closes, so the steps above had to be queued before it.
    CLIENTCHOOSER(c.oPage1);
  });
  UPDATECLIENTDATABASE(nullptr);
  EXPECT_TRUE(checked);
}

// A list left open while another station deletes a listed client and adds one that takes its
// record, under another code or under the same one (the next client of the name prefix gets the
// deleted client's code): the row chosen is not used (the editor would show the other client under
// the name the list showed); the user is told over the editor, and the list shows the clients as
// they are now.
TEST_F(LookUpWindows, ARowWhoseClientWasReplacedElsewhereIsNotLoaded) {
  for (const Client& next : zoeReplaced()) {
    SCOPED_TRACE(next.id);
    listZoe();
    // A value no editor field would hold. The case expects an empty first name, and starting with
    // an empty string would let it pass without the step having run.
    std::string loaded = "(none)";
    std::vector<std::string> listed;
    whenReady([] { return clientEditor() && clientEditor()->oWindow->isVisible(); }, [&] {
      ClientEditorControls& c = *clientEditor();
      whenReady([&c] { return EventLoop::innermost() != c.oWindow->loop(); }, [&] {
        auto* field = c.oLookUpFrame->findChild<QLineEdit*>("oClientName");
        field->setFocus();
        pressKey(c.oWindow, 'a');
        whenReady([field] { return field->text() == "Adams, Ann"; }, [&, field] {
          pressKey(c.oWindow, key::kDown);
          whenReady([field] { return field->text() == "Irwin, Zoe"; }, [&] {
            // Done while the list still shows Zoe Irwin and before Enter, so the choice is made
            // from a row that no longer matches the table.
            replaceClientElsewhere("IRWN0001", next);
            pressKey(c.oWindow, key::kEnter);
            // The look-up stays, listing the clients anew.
            whenReady([this] { return !alerts.empty(); }, [&] {
              auto* list = c.oPage1->findChild<Browse*>("oBrowser");
              // Rows are read through the first column's data function, counted from 1. If the
              // list had closed, nothing would be collected and the comparison below would fail.
              for (int row = 1; list && row <= list->lastPosition(); ++row) listed.push_back(list->column(1)->data(row));
              loaded = Trim(c.oFirstName->EditBuffer());
              // The first Esc closes the look-up and the second the editor. The second waits until
              // the entry is gone, or both would reach the look-up.
              pressKey(c.oWindow, key::kEsc);
              whenReady([&c] { return c.oLookUpFrame->findChild<QLineEdit*>("oClientName") == nullptr; },
                        [&] { pressKey(c.oWindow, key::kEsc); });
            });
          });
        });
      });
      CLIENTCHOOSER(c.oPage1);
    });
    UPDATECLIENTDATABASE(nullptr);
    EXPECT_EQ(alerts, (std::vector<std::string>{"\"Irwin, Zoe\"|Was Removed or Changed at Another Station.||"
                                                "The List Was Read Again."}));
    EXPECT_EQ(alertsOverOwner, std::vector<bool>{true});
    // The editor was opened for a new client, so an empty first name shows that the refused row
    // loaded nothing.
    EXPECT_EQ(loaded, "");
    // The three clients left alone and the newcomer, in name order: for Olive Quinn that is Adams,
    // Quinn, Smith John, Smith Zoe.
    std::vector<std::string> now{"Adams, Ann", std::string(next.last) + ", " + next.first, "Smith, John", "Smith, Zoe"};
    std::sort(now.begin(), now.end());
    EXPECT_EQ(listed, now);
  }
}

TEST_F(LookUpWindows, FindClientDialogChoosesNoRowWhoseClientWasReplacedElsewhere) {
  for (const Client& next : zoeReplaced()) {
    SCOPED_TRACE(next.id);
    listZoe();
    bool stayed = false;
    std::string shown;
    whenModal([&](QWidget* dialog) {
      pressKey(dialog, 'a');
      whenReady([dialog] { return dialog->findChild<QLineEdit*>("oClientName")->text() == "Adams, Ann"; }, [&, dialog] {
        pressKey(dialog, key::kDown);
        whenReady([dialog] { return dialog->findChild<QLineEdit*>("oClientName")->text() == "Irwin, Zoe"; },
                  [&, dialog] {
                    replaceClientElsewhere("IRWN0001", next);
                    // Ctrl+S would accept the row. The alert comes instead and the dialog stays
                    // open, so it takes the later Ctrl+C to end it.
                    pressKey(dialog, CTRL("S"));
                    whenReady([this] { return !alerts.empty(); }, [&, dialog] {
                      stayed = dialog->isVisible();
                      shown = fromQt(dialog->findChild<QLineEdit*>("oClientName")->text());
                      pressKey(dialog, CTRL("C"));
                    });
                  });
      });
    });
    // False because the dialog ends by Ctrl+C, after the attempt to choose was refused.
    EXPECT_FALSE(FINDCLIENT());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(alerts, (std::vector<std::string>{"\"Irwin, Zoe\"|Was Removed or Changed at Another Station.||"
                                                "The List Was Read Again."}));
    EXPECT_EQ(alertsOverOwner, std::vector<bool>{true});
    // The field names the client the cursor now stands on, whom a choice would take.
    EXPECT_EQ(shown, std::string(next.id) == "IRWN0001" ? "Irwin, Zara" : "Quinn, Olive");
  }
}

TEST_F(LookUpWindows, CardShowsAndClosesByTheClock) {
  someClients();
  double now = 100;
  // The card asks this clock for the time, so the case moves it by setting a variable. The
  // function refers to a local and is replaced before the case ends.
  clientCardClock() = [&now] { return now; };
  QWidget host;
  host.resize(300, 300);
  // Declared after its parent, so it is destroyed first and the parent does not delete a widget
  // that lives on the stack.
  Browse list(&host, {0, 0}, {200, 200});
  list.lastPosition = [] { return 3; };
  // Cargo holds the current row, and row n is record n. The move is cut to rows 1 to 3 and the
  // distance really moved is returned: from row 2, a skip of 5 goes to row 3 and returns 1.
  list.skip = [this](int n, Browse& b) {
    const int to = std::clamp(b.cargo + n, 1, 3);
    const int moved = to - b.cargo;
    b.cargo = to;
    clients().goTo(static_cast<uint32_t>(to));
    return moved;
  };
  host.show();
  // The card is opened for row 2, which moves the list and through skip also the table, here to
  // John Smith's record.
  CLIENTPEEK(&list, {10, 150}, 2);
  ASSERT_NE(clientCard(), nullptr);
  EXPECT_EQ(list.cargo, 2);
  EXPECT_EQ(Trim(clients().get("ClientID").text()), "SMTH0001");
  keepPicture(clientCard(), "client_card.png");
  AppEvent move;
  move.number = ev::kMotion;
  // The card opened at 100. A mouse move at 102 leaves it open and one at 103 closes it, so it
  // closes when an event finds 3 have passed.
  now = 102;
  CLIENTPEEK(move);
  EXPECT_NE(clientCard(), nullptr);
  now = 103;
  CLIENTPEEK(move);
  EXPECT_EQ(clientCard(), nullptr);
  // A key closes it at once.
  CLIENTPEEK(&list, {10, 150}, 3);
  AppEvent key;
  key.number = ev::kKeyboard;
  CLIENTPEEK(key);
  EXPECT_EQ(clientCard(), nullptr);
  clientCardClock() = [] { return 0.0; };
}

TEST_F(LookUpWindows, FindClientDialog) {
  // No step is queued because the table is empty: the call alerts and returns without opening the
  // dialog.
  EXPECT_FALSE(FINDCLIENT());
  EXPECT_EQ(alerts, (std::vector<std::string>{"You Must Add a Client First!"}));
  someClients();
  whenModal([](QWidget* dialog) {
    EXPECT_EQ(fromQt(dialog->windowTitle()), "  Locate Client Record");
    pressKey(dialog, 's');
    whenReady([dialog] { return dialog->findChild<QLineEdit*>("oClientName")->text() == "Smith, John"; }, [dialog] {
      pressKey(dialog, key::kDown);
      whenReady([dialog] { return dialog->findChild<QLineEdit*>("oClientName")->text() == "Smith, Zoe"; }, [dialog] {
        keepPicture(dialog, "find_client.png");
        pressKey(dialog, CTRL("S"));
      });
    });
  });
  // Accepting leaves the table on the chosen record and in order 2, the one by name, so a caller
  // reads the client from the table itself.
  EXPECT_TRUE(FINDCLIENT());
  EXPECT_EQ(Trim(clients().get("ClientID").text()), "SMTH0002");
  EXPECT_EQ(clients().orderNumber(), 2u);
  whenModal([](QWidget* dialog) { pressKey(dialog, CTRL("C")); });
  EXPECT_FALSE(FINDCLIENT());
}

TEST_F(LookUpWindows, SpareRecordsWindow) {
  s.nAddNullClients = 20;
  apply();
  std::vector<std::string> texts;
  // Takes the place of the real wait and is called while the window is still up, the moment to
  // read its text. Pauses of another length are ignored, so the message is collected once.
  spareRecordsPause() = [&](int hundredths) {
    if (hundredths == 200) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (QWidget* t = w->findChild<QWidget*>("SpareRecordsText")) {
          texts.push_back(staticText(t));
          keepPicture(t, "spare_records.png");
        }
    }
  };
  ADDNULLCLIENTS();
  EXPECT_EQ(texts, (std::vector<std::string>{"20 Clients Added."}));
  EXPECT_EQ(clients().recCount(), 20u);
  EXPECT_EQ(played("Chimes.Wav"), 1);
  // The replaced function refers to the local texts and must not outlive the case.
  spareRecordsPause() = [](int) {};
}

TEST_F(LookUpWindows, EnvelopeOnTheRecordingSurface) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}, {"NOAD0001", "No", "Address"}});
  clients().goTo(1);
  ASSERT_TRUE(clients().rlock());
  clients().put("Address1", Value("1 Main St"));
  clients().put("City", Value("Boston"));
  clients().put("State", Value("MA"));
  clients().put("ZipCode", Value("02134"));
  clients().unlock();
  // These numbers come back in the recorded operations multiplied by 254: 4.5 gives 1143 and 2
  // gives 508.
  s.aEnvelope = {4.5, 2};
  s.nRotateEnvelope = 1;
  apply();
  std::shared_ptr<RecordingSurface> surface;
  bool landscape = false;
  // Hands the print job a recorder and keeps a pointer to it for the checks. It also notes whether
  // the sheet was asked for in landscape, which the rotation setting causes.
  printSeams().openSurface = [&](bool wide, bool) -> PresentationSpace {
    landscape = wide;
    surface = std::make_shared<RecordingSurface>();
    return surface;
  };
  PRINTCLIENTENVELOPE(clients(), std::string_view("SMTH0001"));
  ASSERT_TRUE(surface);
  EXPECT_TRUE(landscape);
  // The address is printed from its last line upwards: city first at 1143, and the name two lines
  // on at 1263.
  EXPECT_EQ(surface->texts(), (std::vector<std::string>{"Boston, MA   02134", "1 Main St", "John Smith"}));
  const auto& ops = surface->operations();
  EXPECT_NE(std::find(ops.begin(), ops.end(), "text 1143 508 \"Boston, MA   02134\""), ops.end());
  EXPECT_NE(std::find(ops.begin(), ops.end(), "text 1263 508 \"John Smith\""), ops.end());
  // An incomplete address: the notice, no job.
  surface.reset();
  PRINTCLIENTENVELOPE(clients(), std::string_view("NOAD0001"));
  EXPECT_FALSE(surface);
  resetPrintSeams();
}

// Adds a postal-code table with one known code, 02134 Boston MA, to the client tables. The table
// is written and its area closed in an inner scope before OPENZIPCODEFILE opens it for the
// program.
class ZipCodes : public LookUpWindows {
 protected:
  void SetUp() override {
    LookUpWindows::SetUp();
    WorkArea::create(folder.file("ZipCode.DBF"), {tables::FieldDef{"ZipCode", 'C', 10, 0},
                                                 tables::FieldDef{"City", 'C', 30, 0},
                                                 tables::FieldDef{"State", 'C', 2, 0}});
    {
      auto area = WorkArea::open(folder.file("ZipCode.DBF"), "Z", tables::OpenOptions{false, false});
      ASSERT_TRUE(area->appendBlank());
      area->put("ZipCode", Value("02134"));
      area->put("City", Value("Boston"));
      area->put("State", Value("MA"));
    }
    s.lVerifyZipCodes = true;
    apply();
    ASSERT_TRUE(OPENZIPCODEFILE());
  }
  WorkArea& zips() { return dataTables().select("ZipCode"); }
  static SLEPic* field(QWidget* d, const char* name) { return d->findChild<SLEPic*>(name); }
  // Emits the signal the entry gives when the focus leaves it, so the look-up that hangs on
  // leaving runs without a real focus change.
  static void enter(SLEPic* f, const std::string& text) {
    f->SetData(FieldValue(text));
    Q_EMIT f->inputFocusLost();
  }
};

TEST_F(ZipCodes, LookUpUpdateAndAdd) {
  // The counters run on from case to case, so the checks compare the growth and not the totals.
  const int stops = autoExchangeStops(), starts = autoExchangeStarts();
  whenModal([this](QWidget* d) {
    EXPECT_EQ(fromQt(d->windowTitle()), " Update ZipCode Database");
    // The short code is filled up to 02134 and found in the table: city and state appear, and the
    // buttons turn to Update and Clear.
    enter(field(d, "oZipCode"), "2134");
    EXPECT_EQ(Trim(field(d, "oZipCode")->EditBuffer()), "02134");
    EXPECT_EQ(Trim(field(d, "oCity")->EditBuffer()), "Boston");
    EXPECT_EQ(buttonText(static_cast<QPushButton*>(named(d, "oSaveButton"))), "Update");
    EXPECT_EQ(buttonText(static_cast<QPushButton*>(named(d, "oCancelButton"))), "Clear");
    EXPECT_EQ(played("Tick.Wav"), 1);
    keepPicture(d, "zip_codes.png");
    field(d, "oCity")->SetData(FieldValue(std::string("Allston")));
    // A finished save empties the dialog's task: Save is disabled and the other button becomes
    // Exit until another code is entered.
    EXPECT_EQ(SAVEZIPCODE(), 0);
    EXPECT_FALSE(named(d, "oSaveButton")->isEnabled());
    EXPECT_EQ(buttonText(static_cast<QPushButton*>(named(d, "oCancelButton"))), "Exit");
    // A new code: city and state emptied, "Add"; an empty city whistles.
    enter(field(d, "oZipCode"), "99999");
    EXPECT_EQ(buttonText(static_cast<QPushButton*>(named(d, "oSaveButton"))), "Add");
    EXPECT_EQ(Trim(field(d, "oCity")->EditBuffer()), "");
    SAVEZIPCODE();
    EXPECT_EQ(played("Whistle.Wav"), 1);
    field(d, "oCity")->SetData(FieldValue(std::string("Nowhere")));
    field(d, "oState")->SetData(FieldValue(std::string("ZZ")));
    SAVEZIPCODE();
    // Leaving the empty code field in Exit mode closes the dialog.
    enter(field(d, "oZipCode"), "");
  });
  EXPECT_FALSE(UPDATEZIPCODES());
  EXPECT_EQ(autoExchangeStops() - stops, 1);
  EXPECT_EQ(autoExchangeStarts() - starts, 1);
  // The update changed record 1 in place, the save refused for its empty city added nothing, and
  // 99999 became record 2.
  EXPECT_EQ(zips().recCount(), 2u);
  zips().goTo(1);
  EXPECT_EQ(Trim(zips().get("City").text()), "Allston");
  EXPECT_EQ(Trim(zips().get("ZipCode").text()), "02134");
  zips().goTo(2);
  EXPECT_EQ(Trim(zips().get("ZipCode").text()), "99999");
  EXPECT_EQ(Trim(zips().get("State").text()), "ZZ");
}

TEST_F(ZipCodes, EscClearsThenCloses) {
  whenModal([this](QWidget* d) {
    enter(field(d, "oZipCode"), "02134");
    pressKey(d, key::kEsc);
    // The first Esc acts as Clear and the dialog stays; the second is sent once the code is seen
    // to be empty, and closes it.
    whenReady([this, d] { return Trim(field(d, "oZipCode")->EditBuffer()).empty(); }, [d] { pressKey(d, key::kEsc); });
  });
  EXPECT_FALSE(UPDATEZIPCODES());
}

}  // namespace
}  // namespace vt::test
