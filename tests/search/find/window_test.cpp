#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <tuple>

#include "clients/client_autofind.h"
#include "core/codepage.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/background_threads.h"
#include "editing/appointment/appointment_tables.h"
#include "index_partners.h"
#include "find_fixture.h"
#include "gui_driver.h"
#include "platform/gui/browse.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "app/prefs.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/os/sound_output.h"
#include "ui/common/sound_cues.h"
#include "search/find/find_window.h"
#include "search/find/search_state.h"
#include "ui/common/window_helpers.h"

namespace vt::test {
namespace {

// A worker that finds what the test gives it; a blocking one runs until it is stopped.
class FakeWorker : public SearchWorker {
 public:
  std::vector<SearchHit> hits;
  bool blocking = false;
  std::atomic<int> status{1};
  bool started = false;
  void Start() override {
    started = true;
    if (!blocking) status = -1;
  }
  FakeWorker& Stop() override {
    status = -1;
    return *this;
  }
  int Status() const override { return status; }
  std::vector<SearchHit> takeHits() override { return hits; }
};

// Counts the paint events of the widget it watches: each one a drawing of the list.
struct Drawings : QObject {
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    count += e->type() == QEvent::Paint;
    return false;
  }
};

class WindowTest : public FindTest {
 protected:
  const Date d = Date::fromYmd(2009, 12, 21);
  QWidget parent;
  std::vector<SearchHit> found;
  bool blocking = false;
  FakeWorker* worker = nullptr;
  std::vector<std::string> searched;
  std::vector<SearchSwitches> switchesSeen;

  void SetUp() override {
    FindTest::SetUp();
    appendClients(clients(), {{"ADAM0001", "Zed", "Adams"}, {"SMTH0001", "John", "Smith"}, {"SMYT0001", "Ann", "Smythe"},
                              {"TAYL0001", "Tom", "Taylor"}});
    clients().setOrder(1);
    searchState() = {};
    findWindowSeams().makeWorker = [this](const std::string& code, const FindAppointment::Options& o) {
      searched.push_back(code);
      switchesSeen.push_back(o.switches);
      auto w = std::make_unique<FakeWorker>();
      w->hits = found;
      w->blocking = blocking;
      worker = w.get();
      return std::unique_ptr<SearchWorker>(std::move(w));
    };
    currentPosition() = {"Jane Doe", "JANEDOE0", d};
    parent.resize(640, 480);
    parent.show();
    setSoundOutput(sound);
    prefs().Play_Sounds = true;
  }
  void TearDown() override {
    setSoundOutput(nullptr);
    resetFindWindowSeams();
    FindTest::TearDown();
  }
  std::vector<SearchHit> hits(int n, const std::string& person = "ROBROE00") {
    std::vector<SearchHit> out;
    for (int i = 0; i < n; ++i)
      out.push_back({d + 1 - i, person, "hit " + std::to_string(i + 1), person == "NOBODY00", uint32_t(i + 1)});
    return out;
  }
  std::shared_ptr<RecordingSoundOutput> sound = std::make_shared<RecordingSoundOutput>();
  long cues(const std::string& wave) const {
    const std::vector<std::string> all = sound->played();
    return std::count(all.begin(), all.end(), wave);
  }
  bool played(const std::string& wave) const { return cues(wave) > 0; }
  static FindWindowControls& w() { return *findWindow(); }
  // Runs the steps one after another on the modal window, letting its loop handle what each did.
  struct Script {
    std::vector<std::function<void(QWidget*)>> steps;
    size_t at = 0;
  };
  static void runNext(const std::shared_ptr<Script>& script) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && script->at < script->steps.size()) script->steps[script->at++](modal);
    if (script->at >= script->steps.size()) return;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    whenReady([clock] { return clock->elapsed() > 40; }, [script] { runNext(script); });
  }
  static void runScript(std::vector<std::function<void(QWidget*)>> steps) {
    auto script = std::make_shared<Script>();
    script->steps = std::move(steps);
    whenModal([script](QWidget*) { runNext(script); });
  }
  // With VT_SCREENSHOTS naming a folder, the window as it looks now goes there as a PNG.
  static void keepPicture(const char* name) {
    if (const char* folder = std::getenv("VT_SCREENSHOTS"))
      w().oWindow->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
  }
  static bool listShown() { return findWindow() && w().oListBox && w().oListBox->isVisible(); }
  // Runs `act` once `ready` holds. When it does not within 20 seconds the test fails, naming
  // `awaited`, and the window is closed by its close box, so that the test ends.
  static void thenOrClose(std::function<bool()> ready, std::string awaited, std::function<void()> act) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    whenReady([ready, clock] { return ready() || clock->elapsed() > 20000; },
              [ready, awaited = std::move(awaited), act = std::move(act)] {
                if (ready()) return act();
                ADD_FAILURE() << "not within 20 s: " << awaited;
                if (findWindow()) w().oWindow->close();
              });
  }
  // Presses Esc in the window; when it is still open 20 seconds later the test fails and the
  // window is closed.
  static void escapeAndSeeClosed() {
    QPointer<QWidget> window = w().oWindow;
    pressKey(window, key::kEsc);
    thenOrClose([window] { return !window || !window->isVisible(); }, "the window closing on Esc", [] {});
  }
};

TEST_F(WindowTest, AnEmptyClientTableIsRefusedAndAnUnknownCodeIsNeverSearched) {
  dataTables().close("Clients");
  CREATECLIENTFILE();
  ASSERT_TRUE(OPENDBFFILE(true, "", "Clients", "Clients"));
  const int stops = autoExchangeStops();
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent));
  EXPECT_EQ(alerts, (std::vector<std::string>{"You Must Add a Client First!"}));
  EXPECT_EQ(autoExchangeStops(), stops);
  EXPECT_TRUE(searched.empty());
}

TEST_F(WindowTest, AnUnknownOrPartialCodeIsNeverSearched) {
  const int stops = autoExchangeStops();
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent, "NONE0001"));
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent, "SMTH"));
  EXPECT_EQ(alerts, (std::vector<std::string>{"Can't Locate Record for Client #NONE0001", "Can't Locate Record for Client #SMTH"}));
  EXPECT_TRUE(searched.empty());
  EXPECT_EQ(autoExchangeStops(), stops);
}

// The real worker on a schedule table it cannot use, in a folder named with an accent: the window
// says it could not search and why, instead of "no appointments", a file's name as the screen shows
// names; nothing ends the program.
TEST_F(WindowTest, ASearchThatCannotReadTheScheduleSaysSoAndWhy) {
  const std::filesystem::path office = folder.path() / "B\xC3\xBCro";
  std::filesystem::create_directories(office);
  tables::WorkArea::create(office / "NOORDER.DBF", scheduleFields());
  const struct {
    const char* table;
    std::string why;
  } cases[] = {{"NOORDER.DBF", "no tag ByDate"}, {"MISSING.DBF", shownPath((office / "MISSING.DBF").string())}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    alerts.clear();
    searched.clear();
    findWindowSeams().makeWorker = [&](const std::string& code, const FindAppointment::Options& o) {
      searched.push_back(code);
      FindAppointment::Options options = o;
      options.scheduleTable = office / c.table;
      return std::unique_ptr<SearchWorker>(std::make_unique<FindAppointment>(code, options));
    };
    EXPECT_FALSE(FINDAPPOINTMENTS(&parent, "SMTH0001"));
    EXPECT_EQ(searched, (std::vector<std::string>{"SMTH0001"}));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("Could Not Search the Appointments!|", 0), 0u) << alerts[0];
    EXPECT_NE(alerts[0].find(c.why), std::string::npos) << alerts[0];
    EXPECT_EQ(alerts[0].find("\xC3\xBC"), std::string::npos) << alerts[0];
  }
  EXPECT_EQ(endStatus, -1);
}

TEST_F(WindowTest, ADirectSearchShowsOnlyTheHitListOnThePreselectedDay) {
  found = hits(3);
  const int stops = autoExchangeStops(), starts = autoExchangeStarts();
  std::string title, caption;
  int row = -1;
  bool browseHidden = false, printShown = false;
  whenModal([&](QWidget* modal) {
    title = fromQt(modal->windowTitle());
    caption = fromQt(static_cast<QGroupBox*>(w().oFrame2)->title());
    row = w().oListBox->currentRow();
    browseHidden = !w().oBrowser->isVisible();
    printShown = w().oPrintButton->isVisible() && w().oPrintDispositions->isVisible();
    EXPECT_EQ(autoExchangeStops(), stops + 1);
    pressKey(modal, key::kEsc);
  });
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent, "SMTH0001", d));
  EXPECT_EQ(searched, (std::vector<std::string>{"SMTH0001"}));
  EXPECT_EQ(title, "  Display Client Appointments");
  EXPECT_EQ(caption, "All Appointments");
  EXPECT_EQ(row, 1);
  EXPECT_TRUE(browseHidden);
  EXPECT_TRUE(printShown);
  EXPECT_TRUE(played("Ding.Wav"));
  EXPECT_EQ(autoExchangeStarts(), starts + 1);
  EXPECT_EQ(findWindow(), nullptr);
}

TEST_F(WindowTest, NoHitsNeverShowTheWindow) {
  int shown = 0;
  whenModal([&](QWidget* modal) {
    ++shown;
    pressKey(modal, key::kEsc);
  }, 300);
  const int starts = autoExchangeStarts();
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent, "SMTH0001"));
  EXPECT_TRUE(played("Wah Wah.Wav"));
  EXPECT_EQ(autoExchangeStarts(), starts + 1);
  pump(400);
  EXPECT_EQ(shown, 0);
  EXPECT_NE(parent.cursor().shape(), Qt::WaitCursor);
}

TEST_F(WindowTest, AJumpNamesTheHitsDayAndPerson) {
  found = hits(3);
  whenModal([&](QWidget* modal) {
    w().oListBox->setCurrentRow(2);
    pressKey(modal, key::kEnter);
  });
  EXPECT_TRUE(FINDAPPOINTMENTS(&parent, "SMTH0001"));
  EXPECT_EQ(currentPosition().Schedule_Date, d - 1);
  EXPECT_EQ(currentPosition().Person_Code, "ROBROE00");
  EXPECT_EQ(currentPosition().Person_Name, "Rob Roe");
  EXPECT_EQ(searchState().searchedCode, "SMTH0001");
  EXPECT_EQ(searchState().searchedName, "John Smith");
}

TEST_F(WindowTest, TheCaptionFollowsTheSwitchesAndLongListsScroll) {
  struct Case {
    SearchSwitches sw;
    int hits;
    const char* caption;
    bool scrolls;
  } cases[] = {{{true, false}, 18, "Past Appointments", false}, {{false, true}, 19, "Future Appointments", true}};
  for (const Case& c : cases) {
    searchState().switches = c.sw;
    found = hits(c.hits);
    std::string caption;
    Qt::ScrollBarPolicy policy{};
    whenModal([&](QWidget* modal) {
      caption = fromQt(static_cast<QGroupBox*>(w().oFrame2)->title());
      policy = w().oListBox->verticalScrollBarPolicy();
      pressKey(modal, key::kEsc);
    });
    EXPECT_FALSE(FINDAPPOINTMENTS(&parent, "SMTH0001"));
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(policy == Qt::ScrollBarAlwaysOn, c.scrolls) << c.hits;
    EXPECT_EQ(switchesSeen.back(), c.sw);
  }
}

TEST_F(WindowTest, EscDuringTheScanListsTheHitsFoundSoFar) {
  found = hits(2);
  blocking = true;
  whenReady([&] { return worker && worker->started; },
            [&] { postAppEvent(ev::kKeyboard, key::kEsc, &parent); });
  int rows = 0;
  whenModal([&](QWidget* modal) {
    rows = w().oListBox->count();
    pressKey(modal, key::kEsc);
  });
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent, "SMTH0001"));
  EXPECT_EQ(rows, 2);
}

TEST_F(WindowTest, TypeAheadFindsMarksAndRefuses) {
  std::vector<std::string> steps;
  auto snap = [&](const char* what) {
    QLineEdit* f = w().oClientName;
    steps.push_back(std::string(what) + " " + fromQt(f->text()) + " [" + fromQt(f->selectedText()) + "] " +
                    (f->palette().color(QPalette::Base) == colorOf(3) ? "pink" : "plain") + " " +
                    (w().oSearchButton->isEnabled() ? "on" : "off"));
  };
  // Each key is handled by the window's loop before the next step looks.
  std::vector<std::function<void(QWidget*)>> script{
      [](QWidget* m) { pressKey(m, 's'); }, [](QWidget* m) { pressKey(m, 'm'); }, [](QWidget* m) { pressKey(m, 'i'); },
      [&](QWidget* m) {
        snap("smi");
        keepPicture("find_client_list");
        EXPECT_EQ(fromQt(w().oBrowser->model()->index(w().oBrowser->cargo - 1, 0).data().toString()), "Smith, John");
        pressKey(m, 'q');
      },
      [&](QWidget* m) {
        snap("q");
        pressKey(m, 'x');
      },
      [&](QWidget* m) {
        snap("x");
        pressKey(m, key::kBackspace);
      },
      [&](QWidget*) {
        snap("bs");
        // Unticking the only ticked box ticks the other one.
        w().oPastAppts->click();
        w().oFutureAppts->click();
      },
      [](QWidget* m) { pressKey(m, key::kEsc); }};
  runScript(script);
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent));
  EXPECT_EQ(steps, (std::vector<std::string>{"smi Smith, John [th, John] plain on", "q Smiq [] pink off",
                                             "x Smiq [] pink off", "bs Smith, John [th, John] plain on"}));
  EXPECT_EQ(cues("Update.Wav"), 2);
  EXPECT_EQ(searchState().switches, (SearchSwitches{true, false}));
  EXPECT_TRUE(searched.empty());
}

// The client index set aside as damaged by another station: Find lists the clients by reading the
// table, in name order, after the one word every path gives, and the client typed is searched and
// his appointments listed.
TEST_F(WindowTest, WithTheClientIndexSetAsideFindListsTheClientsAndTheirAppointments) {
  findWindowSeams().makeWorker = nullptr;
  addDay("ROBROE00", d, day({entry(540, "SMTH0001")}));
  addDay("JANEDOE0", d + 1, day({entry(600, "TAYL0001"), entry(660, "SMTH0001")}));
  ASSERT_TRUE(tables::WorkArea::open(clients().path(), "Elsewhere")->setIndexesAside("damaged at another station"));
  std::vector<std::string> names, hitTexts;
  std::string typed;
  bool closed = false;
  runScript({[&](QWidget* m) {
               for (int r = 0; r < w().oBrowser->model()->rowCount(); ++r)
                 names.push_back(fromQt(w().oBrowser->model()->index(r, 0).data().toString()));
               pressKey(m, 't');
             },
             [&](QWidget* m) {
               typed = fromQt(w().oClientName->text());
               keepPicture("find_without_the_client_index");
               pressKey(m, key::kEnter);
               whenReady([] { return listShown() && w().oListBox->count() > 0; }, [&, m] {
                 for (int r = 0; r < w().oListBox->count(); ++r) hitTexts.push_back(fromQt(w().oListBox->item(r)->text()));
                 keepPicture("find_without_the_client_index_hits");
                 pressKey(m, key::kEsc);
                 whenReady([] { return !listShown(); }, [&, m] {
                   closed = true;
                   pressKey(m, key::kEsc);
                 });
               });
             }});
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent));
  EXPECT_EQ(alerts, std::vector<std::string>{damagedIndexText("Clients.CDX")});
  EXPECT_EQ(names, (std::vector<std::string>{"Adams, Zed", "Smith, John", "Smythe, Ann", "Taylor, Tom"}));
  EXPECT_EQ(typed, "Taylor, Tom");
  ASSERT_EQ(hitTexts.size(), 1u);
  EXPECT_NE(hitTexts[0].find("with J. Doe"), std::string::npos) << hitTexts[0];
  EXPECT_TRUE(closed);
}

// Each drawing of the client list reads its rows afresh: a client another station renamed shows
// by the new name at the next drawing.
TEST_F(WindowTest, TheClientListShowsAClientRenamedAtAnotherStationAtItsNextDrawing) {
  Drawings drawings;
  std::vector<std::string> firstRow;
  const auto shownFirst = [&] { firstRow.push_back(fromQt(w().oBrowser->model()->index(0, 0).data().toString())); };
  whenModal([&](QWidget* modal) {
    shownFirst();
    auto other = tables::WorkArea::open(clients().path(), "Elsewhere");
    other->setOrder("ClientCode");
    ASSERT_TRUE(other->seek(tables::Value(std::string("ADAM0001"))));
    ASSERT_TRUE(other->rlock());
    other->put("LastName", tables::Value(std::string("Abbot")));
    other->unlock();
    w().oBrowser->viewport()->installEventFilter(&drawings);
    w().oBrowser->viewport()->update();
    whenReady([&] { return drawings.count > 0; },
              [&, modal] {
                shownFirst();
                pressKey(modal, key::kEsc);
              });
  });
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent));
  EXPECT_EQ(firstRow, (std::vector<std::string>{"Adams, Zed", "Abbot, Zed"}));
}

// A click marks "Smith, John" as the list drew him on row 2. Another station renames Tom Taylor
// to sort first, and the list is drawn again before the second click of the double click: the
// search is for the client clicked, not for the client the row shows now. Soon after, the list is
// counted again and its cursor follows the client it marked.
TEST_F(WindowTest, ADoubleClickSearchesTheClientItsFirstClickLandedOn) {
  Drawings drawings;
  std::vector<std::string> row2;
  int cursorAfter = 0;
  whenModal([&](QWidget*) {
    Browse* b = w().oBrowser;
    const QPoint at = b->visualRect(b->model()->index(1, 0)).center();
    row2.push_back(fromQt(b->model()->index(1, 0).data().toString()));
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, at);
    // Once the window's loop handled the click, the name field names the client marked.
    thenOrClose([] { return fromQt(w().oClientName->text()) == "Smith, John"; }, "the click marking Smith, John",
                [&, b, at] {
                  auto other = tables::WorkArea::open(clients().path(), "Elsewhere");
                  other->setOrder("ClientCode");
                  const bool held = other->seek(tables::Value(std::string("TAYL0001"))) && other->rlock();
                  EXPECT_TRUE(held) << "Tom Taylor could not be locked at the other station";
                  if (held) {
                    other->put("LastName", tables::Value(std::string("Aaron")));
                    other->unlock();
                  }
                  b->viewport()->installEventFilter(&drawings);
                  b->viewport()->update();
                  thenOrClose([&] { return drawings.count > 0; }, "a drawing of the list", [&, b, at] {
                    row2.push_back(fromQt(b->model()->index(1, 0).data().toString()));
                    QTest::mouseDClick(b->viewport(), Qt::LeftButton, {}, at);
                    thenOrClose([&, b] { return !searched.empty() && b->cargo == 3; },
                                "a search, and the list's cursor on the client searched", [&, b] {
                                  cursorAfter = b->cargo;
                                  escapeAndSeeClosed();
                                });
                  });
                });
  });
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent));
  EXPECT_EQ(row2, (std::vector<std::string>{"Smith, John", "Adams, Zed"}));
  EXPECT_EQ(searched, std::vector<std::string>{"SMTH0001"});
  EXPECT_EQ(cursorAfter, 3);
}

// A key the user gives the moment a search from the client list has found nothing is the
// window's: Esc closes it.
TEST_F(WindowTest, EscGivenAsASearchEndsClosesTheWindow) {
  whenModal([&](QWidget*) {
    Browse* b = w().oBrowser;
    const QPoint at = b->visualRect(b->model()->index(1, 0)).center();
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, at);
    thenOrClose([] { return fromQt(w().oClientName->text()) == "Smith, John"; }, "the click marking Smith, John",
                [&, b, at] {
                  QTest::mouseDClick(b->viewport(), Qt::LeftButton, {}, at);
                  thenOrClose([&] { return !searched.empty(); }, "a search", [] { escapeAndSeeClosed(); });
                });
  });
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent));
  EXPECT_EQ(searched, std::vector<std::string>{"SMTH0001"});
  EXPECT_TRUE(played("Wah Wah.Wav"));
}

TEST_F(WindowTest, FromTheClientListARefusedHitBringsTheListBackAndASecondSearchJumps) {
  std::vector<SearchHit> unlisted = hits(1, "NOBODY00");
  found = unlisted;
  std::string caption;
  bool browseFocus = false;
  whenModal([&](QWidget* modal) {
    for (int k : {'s', 'm', 'i'}) pressKey(modal, k);
    pressKey(modal, key::kEnter);
  });
  whenReady(listShown, [&] {
    keepPicture("find_hit_list");
    EXPECT_EQ(w().oListBox->currentRow(), 0);
    pressKey(w().oWindow, key::kEnter);  // the unlisted person: refused
    whenReady([] { return findWindow() && !w().oListBox; }, [&] {
      caption = fromQt(static_cast<QGroupBox*>(w().oFrame2)->title());
      browseFocus = w().oWindow->focusWidget() == w().oBrowser;
      found = hits(2);
      PRESSBUTTON(w().oSearchButton);
      whenReady(listShown, [&] { pressKey(w().oWindow, key::kEnter); });
    });
  });
  EXPECT_TRUE(FINDAPPOINTMENTS(&parent));
  EXPECT_TRUE(played("Whistle.Wav"));
  EXPECT_EQ(caption, "Client List");
  EXPECT_TRUE(browseFocus);
  EXPECT_EQ(searched, (std::vector<std::string>{"SMTH0001", "SMTH0001"}));
  EXPECT_EQ(currentPosition().Schedule_Date, d + 1);
}

// Another dBase program appends clients while two stations run, each without an entry in the
// index: typed into Find, or into the type-ahead of the appointment editor or of a client look-up,
// at either station, the new client's name is found as the look-up list lists it.
TEST_F(WindowTest, AClientAnotherProgramAppendedIsFoundByNameAtEveryStation) {
  std::unique_ptr<tables::WorkArea> two = tables::WorkArea::open(clients().path(), "StationTwo");
  two->setDeletedHidden(true);
  two->setOrder("Name");
  enum class Way { Find, EditorTypeAhead, LookUpTypeAhead };
  const struct {
    const char* what;
    Way way;
    bool second;  // at the second station, else at the one the window runs at
    const char* code;
    const char* first;
    const char* last;  // typed: its first three letters
  } cases[] = {
      {"Find", Way::Find, false, "QILL0001", "Amy", "Quill"},
      {"the editor's type-ahead here", Way::EditorTypeAhead, false, "QADE0001", "Bo", "Quade"},
      {"the editor's type-ahead at the other station", Way::EditorTypeAhead, true, "QEEN0001", "Cy", "Queen"},
      {"a look-up's type-ahead here", Way::LookUpTypeAhead, false, "QRNE0001", "Di", "Quorne"},
      {"a look-up's type-ahead at the other station", Way::LookUpTypeAhead, true, "QYNN0001", "Ed", "Quynn"},
  };
  // A name typed before the other program added it is missed; typed again after, it is found.
  EXPECT_TRUE(AUTOFIND(*two, FindKey::Other, {"qui", 4}).missColours.value_or(false));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int status = -1;
    ASSERT_EQ(appendByAnotherProgram(clients().path(), {{"clientid", c.code}, {"firstname", c.first}, {"lastname", c.last}},
                                     &status),
              "");
    ASSERT_EQ(status, 0);
    tables::WorkArea& station = c.second ? *two : clients();
    const std::string typed = Lower(std::string(c.last).substr(0, 3));
    const std::string name = std::string(c.last) + ", " + c.first;
    std::string shown;
    if (c.way == Way::Find) {
      runScript({[&](QWidget* m) { for (const char k : typed) pressKey(m, k); },
                 [&](QWidget* m) {
                   shown = fromQt(w().oClientName->text());
                   // The list stands on the client found.
                   EXPECT_EQ(fromQt(w().oBrowser->model()->index(w().oBrowser->cargo - 1, 0).data().toString()), name);
                   pressKey(m, key::kEsc);
                 }});
      EXPECT_FALSE(FINDAPPOINTMENTS(&parent));
    } else if (c.way == Way::EditorTypeAhead) {
      appt::ClientTableCursor cursor(station);
      appt::FindField f{typed, int(typed.size())};
      const appt::FindOutcome out = appt::autoFind(appt::FindKey::Char, f, cursor);
      shown = out.chose ? out.choice.name : "nothing: " + f.text;
      EXPECT_EQ(out.choice.code, c.code);
    } else {
      station.setOrder("Name");
      const FindStep step = AUTOFIND(station, FindKey::Other, {typed, int(typed.size()) + 1});
      shown = step.text;
      EXPECT_EQ(Trim(station.get("ClientID").text()), c.code);
    }
    EXPECT_EQ(shown, name);
  }
}

// Another dBase program appended two clients without the index: the client list lists them as
// the look-up list does, every client once and the last by name last; after the type-ahead found
// one of them (and wrote the index anew, which moves neither the table's stamp nor its count) it
// still lists every client, the last one last, its cursor on the client found.
TEST_F(WindowTest, TheClientListListsClientsAnotherProgramAppendedBeforeAndAfterTheTypeAheadFindsThem) {
  appendClients(clients(), {{"ZIMM0001", "Ella", "Zimmerman"}});
  for (const auto& [code, first, last] : {std::tuple{"QILL0001", "Amy", "Quill"}, std::tuple{"QADE0001", "Bo", "Quade"}}) {
    int status = -1;
    ASSERT_EQ(appendByAnotherProgram(clients().path(), {{"clientid", code}, {"firstname", first}, {"lastname", last}}, &status), "");
    ASSERT_EQ(status, 0);
  }
  const std::vector<std::string> all{"Adams, Zed",  "Quade, Bo",     "Quill, Amy",       "Smith, John",
                                     "Smythe, Ann", "Taylor, Tom",   "Zimmerman, Ella"};
  // The rows the list shows, and the one its cursor is on.
  const auto listed = [] {
    Browse* b = w().oBrowser;
    std::vector<std::string> rows;
    for (int r = 0; r < b->model()->rowCount(); ++r) rows.push_back(fromQt(b->model()->index(r, 0).data().toString()));
    return std::pair{rows, fromQt(b->model()->index(b->cargo - 1, 0).data().toString())};
  };
  std::vector<std::string> before, after;
  std::string atCursor, field;
  whenModal([&](QWidget* modal) {
    before = listed().first;
    keepPicture("find_appended_clients");
    for (const char k : std::string("qui")) pressKey(modal, k);
    whenReady([] { return fromQt(w().oClientName->text()) == "Quill, Amy"; }, [&, modal] {
      std::tie(after, atCursor) = listed();
      field = fromQt(w().oClientName->text());
      pressKey(modal, key::kEsc);
    });
  });
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent));
  EXPECT_EQ(before, all);
  EXPECT_EQ(field, "Quill, Amy");
  EXPECT_EQ(after, all);
  EXPECT_EQ(atCursor, "Quill, Amy");
  // The index was written anew: the other client appended is found on the tag itself.
  clients().setOrder("Name");
  EXPECT_TRUE(clients().seek(tables::Value(std::string("QUADE"))));
}

TEST_F(WindowTest, TheCloseBoxDuringTheScanStopsItAndEndsWithFalse) {
  found = hits(2);
  blocking = true;
  bool stopped = false;
  whenModal([&](QWidget* modal) {
    for (int k : {'s', 'm', 'i'}) pressKey(modal, k);
    pressKey(modal, key::kEnter);
  });
  whenReady([&] { return worker && worker->started && findWindow() && w().oStopButton; }, [&] {
    w().oWindow->close();
    stopped = true;
  });
  const int starts = autoExchangeStarts();
  EXPECT_FALSE(FINDAPPOINTMENTS(&parent));
  EXPECT_TRUE(stopped);
  EXPECT_EQ(autoExchangeStarts(), starts + 1);
  EXPECT_EQ(findWindow(), nullptr);
}

}  // namespace
}  // namespace vt::test
