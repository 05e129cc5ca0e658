// The to-do list window and its item editor on real widgets over a real to-do table.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "editing/todo/todo_window.h"
#include "gui_driver.h"
#include "platform/gui/click_static.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/daily/main_button_bar.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::ValueList;

// Fixture in which a test runs against a scratch folder with Ann as the user. The alert and
// confirmation services are replaced by lambdas that note the text and return at once, so no
// question waits for a person. A test picks the reply to the next question through `answer`.
class ToDoWindowTest : public ::testing::Test {
 protected:
  // The data path, user name and settings are put in place before the tables are opened, so the
  // table files land in the scratch folder. A failed ASSERT_TRUE here ends the setup and gtest
  // skips the test body, but TearDown still runs.
  void SetUp() override {
    runState().cDataPathName = folder.path().string();
    runState().cUserName = "Ann";
    resetDataFilesState();
    Settings s;
    s.IsSystemAdmin = true;
    s.lVerifyZipCodes = false;
    s.Show_ToDo_List = true;
    installSettings(s);
    commonServices().alertBox = [this](const AlertRequest& r) { alerts.push_back(r.text); };
    commonServices().isConfirmed = [this](const ConfirmRequest& r) {
      confirmations.push_back(r.text);
      confirmOwners.push_back(r.owner);
      return answer;
    };
    // The sound output is shared by the whole process, so the previous one is kept here and given
    // back in TearDown.
    savedSound = soundOutput();
    setSoundOutput(sound);
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    main = std::make_unique<QWidget>();
    MainWindow = main.get();
    toDoStoreOptions() = {3, 10};
  }
  // The tables are closed while the scratch folder still exists, as members are destroyed only
  // after TearDown. The services must be reset too, because their lambdas hold `this` and would
  // outlive the fixture.
  void TearDown() override {
    dataTables().closeAll();
    commonServices() = {};
    resetDataFilesState();
    toDoStoreOptions() = {};
    setSoundOutput(savedSound);
  }
  // The user's stored record and a fresh load of it.
  void store(std::initializer_list<const char*> items, Pos pos = {100, 200}) {
    // The first load gives the state a record to write to, and the last one makes the test start
    // from what the table holds and not from what was left in memory. The position has to be set
    // after the first load and before the store, or it would not reach the record.
    loadToDoList("Ann", {1024, 768});
    for (const char* i : items) addToDoItem(i);
    toDoState().aToDoPos = pos;
    ASSERT_TRUE(storeToDoList());
    loadToDoList("Ann", {1024, 768});
  }
  // Reads the items from the table record itself, so a test can tell what was stored from what
  // `items()` holds in memory.
  std::vector<std::string> storedItems() {
    tables::WorkArea& t = dataTables().select(kToDoAlias);
    t.goTo(toDoState().recNo);
    std::vector<std::string> out;
    // The value stays in a local for the whole loop; ranging over a temporary's list could leave
    // the loop reading something already destroyed.
    const Value stored = t.get("ItemList");
    for (const Value& v : stored.list()) out.push_back(v.text());
    return out;
  }
  // Column becomes the first number of the Pos and Row the second, so {120, 300} means column 120
  // and row 300.
  Pos storedPos() {
    tables::WorkArea& t = dataTables().select(kToDoAlias);
    t.goTo(toDoState().recNo);
    return {int(t.get("Column").number()), int(t.get("Row").number())};
  }
  static QListWidget* listOf(QWidget* win) { return win->findChild<QListWidget*>("oListBox"); }
  static std::vector<std::string> entries(QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(fromQt(list->item(i)->text()));
    return out;
  }
  // Counts the click sounds since the fixture was set up. The recording is not cleared between
  // windows, so callers compare the count before and after.
  int clicks() const {
    int n = 0;
    for (const auto& e : sound->entries())
      if (e.kind == RecordingSoundOutput::Entry::Play && e.file.endsWith("Click.Wav", Qt::CaseInsensitive)) ++n;
    return n;
  }
  std::vector<std::string> items() const { return toDoState().aToDoItems; }

  ScratchFolder folder;
  std::unique_ptr<QWidget> main;
  std::vector<std::string> alerts, confirmations;
  std::shared_ptr<RecordingSoundOutput> sound = std::make_shared<RecordingSoundOutput>();
  std::shared_ptr<SoundOutput> savedSound;
  // Runs parallel to `confirmations`: the owner at an index belongs to the text at the same index.
  std::vector<QWidget*> confirmOwners;
  bool answer = true;
};

TEST_F(ToDoWindowTest, OpensAtItsPlaceWithTheItemsAndRemovesAfterConfirmation) {
  store({"first", "second", "third"}, {120, 300});
  std::string title;
  Size size;
  Pos pos;
  std::vector<std::string> shown;
  // Each flag starts at the opposite of what is expected, so a callback that never runs fails the
  // test.
  bool removeAtStart = true, removeOnFocus = false, removeWithSelection = false, removeAfter = true;
  whenModal([&](QWidget* win) {
    title = fromQt(win->windowTitle());
    size = currentSize(win);
    pos = currentPos(win);
    QListWidget* list = listOf(win);
    shown = entries(list);
    removeAtStart = findButton(win, "~Remove Item")->isEnabled();
    // Tabbing into the list makes its first entry current, highlighted: the entry to remove.
    list->setFocus(Qt::TabFocusReason);
    pump();
    removeOnFocus = list->currentRow() == 0 && findButton(win, "~Remove Item")->isEnabled();
    list->setCurrentRow(1);
    pump();
    removeWithSelection = findButton(win, "~Remove Item")->isEnabled();
    // The first question is answered with no and must leave "second" in the list. The reply
    // changes to yes only after that question has been recorded; changed earlier, both clicks
    // would remove an entry and "third" would be lost as well.
    answer = false;
    clickButton(win, "~Remove Item");
    whenReady([&] { return confirmations.size() == 1; }, [&, win] {
      answer = true;
      // The row is chosen again so that the second click has an entry to remove, whatever the
      // refused removal did to the selection.
      listOf(win)->setCurrentRow(1);
      clickButton(win, "~Remove Item");
      whenReady([&] { return confirmations.size() == 2; }, [&, win] {
        pump();
        removeAfter = findButton(win, "~Remove Item")->isEnabled();
        shown = entries(listOf(win));
        clickButton(win, "~Close");
      });
    });
  });
  TODOLIST(main.get());
  EXPECT_EQ(title, "  To-Do List for Ann");
  EXPECT_EQ(size, (Size{300, 310}));
  EXPECT_EQ(pos, (Pos{120, 300}));
  EXPECT_FALSE(removeAtStart);
  EXPECT_TRUE(removeOnFocus);
  EXPECT_TRUE(removeWithSelection);
  EXPECT_FALSE(removeAfter);
  // An ASSERT, because the next lines index into both vectors.
  ASSERT_EQ(confirmations.size(), 2u);
  EXPECT_EQ(confirmations[0], "Are You Sure You Want to|Remove This Item?");
  EXPECT_EQ(confirmOwners[0], main.get());
  // The list puts this character before each title for display. The stored items do not have it,
  // which is why `shown` and `items()` are compared with different texts.
  const std::string bullet(1, char(249));
  EXPECT_EQ(shown, (std::vector<std::string>{bullet + "first", bullet + "third"}));
  EXPECT_EQ(items(), (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(storedItems(), (std::vector<std::string>{"first", "third"}));
  EXPECT_TRUE(alerts.empty());
}

// A title shows as far as the list is wide: a first line of 38 characters whole, one wider than
// the list ending in an ellipsis, and never a scroll bar sideways.
TEST_F(ToDoWindowTest, ATitleShowsAsFarAsTheListIsWide) {
  const std::string fits = "Call the bank about the standing order";
  store({fits.c_str(), "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"});
  std::vector<std::string> shown;
  std::vector<int> textWidths, rowWidths;
  int room = 0;
  bool scrollsSideways = true;
  whenModal([&](QWidget* win) {
    QListWidget* list = listOf(win);
    pump();
    shown = entries(list);
    // The text is measured in the list's own font and compared with the viewport, which leaves out
    // the frame and a vertical scroll bar. The measured text includes the bullet.
    const QFontMetrics metrics(list->font());
    room = list->viewport()->width();
    for (int i = 0; i < list->count(); ++i) {
      textWidths.push_back(metrics.horizontalAdvance(list->item(i)->text()));
      rowWidths.push_back(list->visualItemRect(list->item(i)).width());
    }
    scrollsSideways = list->horizontalScrollBar()->isVisible();
    clickButton(win, "~Close");
  });
  TODOLIST(main.get());
  const std::string bullet(1, char(249));
  ASSERT_EQ(shown, (std::vector<std::string>{bullet + fits, bullet + std::string(40, 'W')}));
  EXPECT_LT(textWidths[0], rowWidths[0]) << "the first title is shown whole";
  EXPECT_GT(textWidths[1], room) << "the second is wider than the list";
  for (int w : rowWidths) EXPECT_LE(w, room) << "each row stands inside the list, its text cut with an ellipsis";
  EXPECT_FALSE(scrollsSideways);
}

TEST_F(ToDoWindowTest, EveryWayOutStoresListAndPosition) {
  // One way to close the window, with the number of click sounds it must make: none for Esc, one
  // for each of the others.
  struct Way {
    const char* name;
    std::function<void(QWidget*)> close;
    int clicks;
  };
  const Way ways[] = {
      {"Esc", [](QWidget* w) { pressKey(w, key::kEsc); }, 0},
      {"close box", [](QWidget* w) { w->close(); }, 1},
      {"~Close", [](QWidget* w) { clickButton(w, "~Close"); }, 1},
      {"Alt+C", [](QWidget* w) { pressKey(w, ALT("c")); }, 1},
  };
  store({"keep"});
  int n = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const int before = clicks();
    // The place differs in each round, {150, 250}, then {160, 260} and so on, so a position left
    // over from the round before cannot pass.
    const Pos moved{150 + 10 * n, 250 + 10 * n};
    ++n;
    // The item is added in memory only, before the window opens. It can therefore reach the table
    // only through the closing of the window.
    addToDoItem("added " + std::to_string(n));
    whenModal([&](QWidget* win) {
      setPos(win, moved);
      way.close(win);
    });
    TODOLIST(main.get());
    EXPECT_EQ(clicks() - before, way.clicks);
    EXPECT_EQ(toDoState().aToDoPos, moved);
    EXPECT_EQ(storedPos(), moved);
    EXPECT_EQ(storedItems(), items());
    // The next opening stands at the new place.
    Pos reopened;
    whenModal([&](QWidget* win) {
      reopened = currentPos(win);
      pressKey(win, key::kEsc);
    });
    TODOLIST(main.get());
    EXPECT_EQ(reopened, moved);
  }
  // One item from the start and one from each of the four ways out.
  EXPECT_EQ(items().size(), 5u);
}

TEST_F(ToDoWindowTest, ARefusedLockKeepsTheListInMemoryAndSaysSo) {
  store({});
  // A second work area on the same file plays another station. While it holds the lock on Ann's
  // record, closing the window cannot store the list.
  auto other = tables::WorkArea::open(folder.file("VTLToDo.DBF"), "Other");
  ASSERT_TRUE(other->rlock(toDoState().recNo));
  addToDoItem("not yet stored");
  whenModal([](QWidget* win) { pressKey(win, key::kEsc); });
  TODOLIST(main.get());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "The To-Do List Could Not Be Saved!|It Is Kept Until the List Is Closed Again.");
  EXPECT_EQ(items(), (std::vector<std::string>{"not yet stored"}));
  EXPECT_TRUE(storedItems().empty());
  // With the lock released, the next close stores the list although nothing was changed in
  // between, so a refused store has to stay pending.
  other->unlock();
  whenModal([](QWidget* win) { pressKey(win, key::kEsc); });
  TODOLIST(main.get());
  EXPECT_EQ(storedItems(), (std::vector<std::string>{"not yet stored"}));
}

// Runs the editor through the list window: `edit` gets the window and the edit field once the
// editor shows; once the editor has gone `after` looks at the window, which then closes with Esc.
void editThrough(const std::function<void(QWidget*)>& open, const std::function<void(QWidget*, QPlainTextEdit*)>& edit,
                 std::string* instruction = nullptr, const std::function<void(QWidget*)>& after = {}) {
  whenModal([=](QWidget* win) {
    // The wait for the editor is set up before `open` runs, and the wait for its end before `edit`
    // runs. Both are thus in place even if the click that opens or closes the editor takes a while
    // to return.
    whenReady([win] { return win->findChild<QPlainTextEdit*>("oMemo") != nullptr; }, [=] {
      auto* memo = win->findChild<QPlainTextEdit*>("oMemo");
      if (instruction) *instruction = staticText(win->findChild<QWidget*>("oInstruction"));
      whenReady([win] { return win->findChild<QPlainTextEdit*>("oMemo") == nullptr; }, [=] {
        if (after) after(win);
        pressKey(win, key::kEsc);
      });
      edit(win, memo);
    });
    open(win);
  });
}

TEST_F(ToDoWindowTest, TheEditorAddsAnItemFromTwoLines) {
  store({"old"});
  std::string instruction;
  bool removeVisible = false;
  editThrough([](QWidget* win) { clickButton(win, "~Add"); },
              [](QWidget* win, QPlainTextEdit* memo) {
                // The two blanks are typed on purpose: the saved item has a single one, and the
                // line break is stored as a carriage return and line feed.
                QTest::keyClicks(memo, "Buy  milk");
                pressKey(win, key::kEnter);  // a new line, not the end
                pressKey(win, key::kEsc);    // nothing
                QTest::keyClicks(memo, "and bread");
                clickButton(win, "~Save");
              },
              &instruction, [&](QWidget* win) { removeVisible = findButton(win, "~Remove Item")->isVisible(); });
  TODOLIST(main.get());
  EXPECT_EQ(instruction,
            "Enter Your Item Information Here.  The First Line of Text Will Be Used for the Item Title.");
  EXPECT_EQ(items(), (std::vector<std::string>{"old", "Buy milk\r\nand bread"}));
  EXPECT_EQ(toDoState().nToDoItems, 2);
  EXPECT_EQ(storedItems(), items());
  EXPECT_TRUE(removeVisible);
}

TEST_F(ToDoWindowTest, EmptyNewItemsAddNothingAndEmptiedItemsStay) {
  store({"keep me", "empty me"});
  // With Enter between the two inputs the text is a bare line break in the first round and blanks
  // around a line break in the second. Both count as empty, so the number of items stays 2.
  for (const char* typed : {"", "   "}) {
    editThrough([](QWidget* win) { clickButton(win, "~Add"); },
                [typed](QWidget* win, QPlainTextEdit* memo) {
                  QTest::keyClicks(memo, typed);
                  pressKey(win, key::kEnter);
                  QTest::keyClicks(memo, typed);
                  pressKey(win, ALT("s"));
                });
    TODOLIST(main.get());
    EXPECT_EQ(toDoState().nToDoItems, 2);
  }
  std::vector<std::string> shown;
  editThrough(
      [](QWidget* win) {
        listOf(win)->setCurrentRow(1);
        // The signal is emitted directly, which spares the test from aiming a double click at the
        // row's pixels.
        Q_EMIT listOf(win)->itemDoubleClicked(listOf(win)->item(1));
      },
      [&](QWidget* win, QPlainTextEdit* memo) {
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
        clickButton(win, "~Save");
      },
      nullptr, [&](QWidget* win) { shown = entries(listOf(win)); });
  TODOLIST(main.get());
  // An existing item saved without text keeps its place as an empty string and shows as a bare
  // bullet, unlike a new one, which is dropped.
  EXPECT_EQ(items(), (std::vector<std::string>{"keep me", ""}));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], std::string(1, char(249)));
}

TEST_F(ToDoWindowTest, CancelLeavesTheItemAsItWas) {
  store({"original"});
  editThrough(
      [](QWidget* win) {
        listOf(win)->setCurrentRow(0);
        pressKey(listOf(win), key::kEnter);
      },
      [](QWidget* win, QPlainTextEdit* memo) {
        QTest::keyClicks(memo, " changed");
        // While the editor is open, Alt+C cancels it; with the list alone, as in
        // EveryWayOutStoresListAndPosition, the same key closes the window.
        pressKey(win, ALT("c"));
      });
  TODOLIST(main.get());
  EXPECT_EQ(items(), (std::vector<std::string>{"original"}));
}

TEST_F(ToDoWindowTest, TheLoadAndEveryCloseTurnTheToDoButton) {
  ClickStatic daily(main.get(), {0, 0}, {32, 32}, st::kIcon, {}, 0, kToDoEmptyIcon);
  ToDoButton[0] = &daily;
  store({"a", "b", "c"});
  // The state is wiped so that the count of 3 can come only from loadToDoListAtStart reading the
  // table.
  toDoState() = {};
  loadToDoListAtStart();
  EXPECT_EQ(toDoState().nToDoItems, 3);
  EXPECT_EQ(daily.property("vtPicture").toInt(), kToDoFullIcon);
  // Index 0 three times, since the remaining items move up after each removal.
  for (int i = 0; i < 3; ++i) removeToDoItem(0);
  whenModal([](QWidget* win) { pressKey(win, key::kEsc); });
  TODOLIST(main.get());
  EXPECT_EQ(daily.property("vtPicture").toInt(), kToDoEmptyIcon);
  // The array holds a pointer to a local, so it must be cleared before `daily` is destroyed.
  ToDoButton[0] = nullptr;
}

// Menu items count from 1: Save and Exit is 1, Exit Without Saving 2 and Restore Original 3.
TEST(ToDoMenu, SaveAndRestoreWaitForAChange) {
  QPlainTextEdit memo;
  memo.setPlainText("text");
  memo.document()->setModified(false);
  Menu menu;
  for (const char* c : {"~Save and Exit", "E~xit Without Saving", "~Restore Original", "C~opy", "C~ut", "~Paste"})
    menu.addItem(c);
  MENUUPDATE(&memo, menu);
  EXPECT_FALSE(menu.isItemEnabled(1));
  EXPECT_TRUE(menu.isItemEnabled(2));
  EXPECT_FALSE(menu.isItemEnabled(3));
  // Typing marks the document as modified, but the menu does not follow by itself; MENUUPDATE has
  // to be called again to carry the change over.
  QTest::keyClicks(&memo, "x");
  MENUUPDATE(&memo, menu);
  EXPECT_TRUE(menu.isItemEnabled(1));
  EXPECT_TRUE(menu.isItemEnabled(3));
}

}  // namespace
}  // namespace vt::test
