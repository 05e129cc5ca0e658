// Callback slots called by the event filter, class and member tests, the control tree and tab
// stops, on real widgets (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/controls.h"
#include "platform/gui/widgets.h"

namespace vt {
namespace {

// A slot runs before the widget handles the event, and its result decides what follows: true keeps
// the event from the widget, false lets it through. The keyboard and close slots show the first
// case, the focus slots the second.
TEST(CallbackSlots, TheEventFilterCallsThem) {
  QWidget window;
  auto* edit = makeSLE(&window, {10, 40}, {100, 20});
  auto* other = makeSLE(&window, {10, 10}, {100, 20});
  std::vector<long> keys;
  setCallbackSlot(edit, CallbackSlot::Keyboard, [&](long key, long, QWidget* self) {
    EXPECT_EQ(self, edit);
    keys.push_back(key);
    // For the typed "axb" the slot sees three keys, but the edit receives a and b.
    return key == 'x';  // keeps x from the edit
  });
  int focusIns = 0, activations = 0, deactivations = 0, closes = 0;
  // The comma expression counts the call and then returns false, so the focus change goes on as
  // usual.
  setCallbackSlot(other, CallbackSlot::SetInputFocus, [&](long, long, QWidget*) { return ++focusIns, false; });
  setCallbackSlot(&window, CallbackSlot::SetDisplayFocus, [&](long, long, QWidget*) { return ++activations, false; });
  setCallbackSlot(&window, CallbackSlot::KillDisplayFocus, [&](long, long, QWidget*) { return ++deactivations, false; });
  setCallbackSlot(&window, CallbackSlot::Close, [&](long, long, QWidget*) { return ++closes, true; });

  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // A lower bound, since the window system may activate a window more than once.
  EXPECT_GE(activations, 1);
  QTest::keyClicks(edit, "axb");
  EXPECT_EQ(edit->text(), QString("ab"));
  EXPECT_EQ(keys, (std::vector<long>{'a', 'x', 'b'}));
  other->setFocus();
  // The focus event may arrive later than the call that asks for it, so the test waits instead of
  // checking at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return focusIns == 1; }, 3000));

  window.close();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(window.isVisible()) << "the close slot decides";

  // A second window takes the activation away, which is what makes the first one's
  // KillDisplayFocus slot run.
  QWidget second;
  second.show();
  QApplication::setActiveWindow(&second);
  EXPECT_TRUE(QTest::qWaitFor([&] { return deactivations >= 1; }, 3000));

  // An empty callback clears the slot. Closing then takes its usual course and the window goes
  // away, where the slot had kept it open before.
  setCallbackSlot(&window, CallbackSlot::Close, {});
  EXPECT_FALSE(callbackSlot(&window, CallbackSlot::Close));
  window.close();
  EXPECT_FALSE(window.isVisible());
}

TEST(CallbackSlots, ADialogsCloseSlotIsItsOnClose) {
  Dialog dialog(nullptr, {10, 10}, {200, 100});
  int closes = 0;
  dialog.onClose = [&] { ++closes; };
  // The dialog's own callback is fetched before it is replaced; without this copy it could not be
  // put back, and onClose would stay cut off.
  SlotCallback own = callbackSlot(&dialog, CallbackSlot::Close);
  ASSERT_TRUE(own);
  int replaced = 0;
  // The replacement returns true, which leaves the dialog open for the second close further down.
  setCallbackSlot(&dialog, CallbackSlot::Close, [&](long, long, QWidget*) { return ++replaced, true; });
  dialog.show();
  dialog.close();
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(closes, 0);
  setCallbackSlot(&dialog, CallbackSlot::Close, own);
  dialog.close();
  EXPECT_EQ(closes, 1);
}

TEST(ClickStatic, ADisabledPictureKeepsItsShapes) {
  // The pale "no notes" page: a light fill inside a dark outline.
  QWidget window;
  window.resize(100, 100);
  ClickStatic icon(&window, {10, 10}, {28, 28}, st::kIcon, {}, 0, 1250);
  window.show();
  // The pixels that stand out from the background (the corner, outside the page).
  const auto shapePixels = [](const QImage& image) {
    const int background = qGray(image.pixel(0, 0));
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += std::abs(qGray(image.pixel(x, y)) - background) > 40;
    return n;
  };
  const int enabled = shapePixels(icon.grab().toImage());
  // Without this floor a picture that drew nothing would pass the comparison below, as 0 is at
  // least 0.
  ASSERT_GT(enabled, 20);
  icon.setEnabled(false);
  // A tenth of the pixels may be lost to the greying. The division is in whole numbers: 305 pixels
  // would ask for 274.
  EXPECT_GE(shapePixels(icon.grab().toImage()), enabled * 9 / 10);
}

TEST(Controls, ClassMemberAndTreeTests) {
  QWidget window;
  auto* box = new QGroupBox(&window);
  auto* edit = new QLineEdit(box);
  auto* list = makeListBox(box, {0, 0}, {50, 50});
  auto* memo = new QPlainTextEdit(box);
  auto* button = makePushButton(&window, {0, 0}, {50, 20}, "~OK");

  // The edit is a plain QLineEdit that no layer function made, and it still answers to the layer's
  // class name.
  EXPECT_TRUE(isDerivedFrom(edit, "xbpsle")) << "names compare without regard to case";
  EXPECT_TRUE(isDerivedFrom(button, "XbpPushbutton"));
  EXPECT_TRUE(isDerivedFrom(list, "XbpListBox"));
  EXPECT_TRUE(isDerivedFrom(memo, "QAbstractScrollArea")) << "Qt's own names answer too";
  EXPECT_FALSE(isDerivedFrom(edit, "XbpMLE"));

  for (QWidget* w : std::vector<QWidget*>{edit, list, memo}) EXPECT_TRUE(hasMember(w, "dataLink"));
  EXPECT_FALSE(hasMember(button, "dataLink"));
  EXPECT_FALSE(hasMember(box, "dataLink"));
  EXPECT_TRUE(hasMember(box, "tabStop"));
  EXPECT_TRUE(hasMember(button, "TABSTOP"));
  EXPECT_FALSE(hasMember(&window, "tabStop")) << "a window is no control";
  EXPECT_FALSE(hasMember(edit, "Controller"));
  // A declared name is added to this one widget, and it too is found without regard to case.
  declareMember(edit, "Controller");
  EXPECT_TRUE(hasMember(edit, "controller"));

  // Direct children in the order they were made: the edit, list and memo inside the box are not
  // among the window's.
  EXPECT_EQ(childList(&window), (std::vector<QWidget*>{box, button}));
  EXPECT_EQ(childList(box), (std::vector<QWidget*>{edit, list, memo}));
  EXPECT_TRUE(childList(list).empty()) << "a list's viewport and scroll bars are part of it";
  EXPECT_EQ(parentOf(edit), box);

  EXPECT_FALSE(tabStop(box));
  // Taking the tab stop away must leave the other ways of getting the focus, as the click policy
  // checked next shows.
  setTabStop(memo, false);
  EXPECT_FALSE(tabStop(memo));
  EXPECT_TRUE(memo->focusPolicy() & Qt::ClickFocus) << "still takes a click";
  setTabStop(memo, true);
  EXPECT_TRUE(tabStop(memo));

  // The window is not shown in this test, so Qt's isVisible would be false here; isShown asks
  // whether the control itself was hidden.
  EXPECT_TRUE(isShown(edit)) << "shown once its window shows";
  edit->hide();
  EXPECT_FALSE(isShown(edit));
  EXPECT_EQ(frameState(box), fs::kNormal) << "a container is never minimised";
}

TEST(Controls, DataLinksOfPlainControls) {
  QWidget window;
  auto* edit = makeSLE(&window, {0, 0}, {50, 20});
  auto* list = makeListBox(&window, {0, 30}, {50, 50});
  list->addItems({"one", "two", "three"});
  // The linked row counts from 1 and Qt's rows from 0, so 2 selects Qt's row 1, and Qt's row 2
  // comes back as 3.
  Value text("hello"), row(2);
  // One function serves both directions: called without a value it returns the variable, called
  // with one it stores it first.
  setDataLink(edit, [&](const std::optional<Value>& v) { return v ? text = *v : text; });
  setDataLink(list, [&](const std::optional<Value>& v) { return v ? row = *v : row; });
  EXPECT_TRUE(dataLinkSet(edit));
  // setData carries the variable into the control, getData the control's content back into the
  // variable.
  setData(edit);
  setData(list);
  EXPECT_EQ(edit->text(), QString("hello"));
  EXPECT_EQ(list->currentRow(), 1);
  edit->setText("bye");
  list->setCurrentRow(2);
  getData(edit);
  getData(list);
  EXPECT_EQ(text, Value("bye"));
  EXPECT_EQ(row, Value(3));
}

// A grid whose cursor is a cell (the week's days, the group's members): the up and down keys move
// the row and keep the column the cursor stands in; left and right change the column.
TEST(BrowseCursor, UpAndDownKeysKeepTheCursorCellsColumn) {
  QWidget top;
  top.resize(400, 300);
  Browse browse(&top, {0, 0}, {390, 290});
  for (int i = 0; i < 4; ++i) {
    auto column = std::make_unique<BrowseColumn>();
    // The four columns show the same text, since the test looks at the cursor's position and not
    // at the cells.
    column->data = [](int row) { return std::to_string(row); };
    column->width = 80;
    browse.addColumn(std::move(column));
  }
  browse.cursorMode = 2;
  browse.lastPosition = [] { return 20; };
  // Must return the rows really moved, which near an end are fewer than asked: from row 19, a skip
  // of 5 stops at 20 and returns 1. The difference is taken before cargo is overwritten.
  browse.skip = [](int n, Browse& b) {
    const int to = std::clamp(b.cargo + n, 1, 20);
    const int moved = to - b.cargo;
    b.cargo = to;
    return moved;
  };
  top.show();
  browse.refreshAll();
  browse.setFocus();
  browse.colPos = 3;
  QTest::keyClick(&browse, Qt::Key_Down);
  QTest::keyClick(&browse, Qt::Key_Down);
  // Two steps down from row 1.
  EXPECT_EQ(browse.cargo, 3);
  EXPECT_EQ(browse.colPos, 3);
  QTest::keyClick(&browse, Qt::Key_Left);
  QTest::keyClick(&browse, Qt::Key_Up);
  // The Up key alone accounts for the change from 3 to 2; Left moves the column and leaves the
  // row.
  EXPECT_EQ(browse.cargo, 2);
  EXPECT_EQ(browse.colPos, 2);
}

// Rows kept by the cargo alone: every move stays within the rows counted at that moment, lands on
// row 1 when there are none, and tells where it came to rest only while there are rows.
TEST(BrowseRows, MovesStayWithinTheRowsCountedAtEachMove) {
  QWidget top;
  Browse browse(&top, {0, 0}, {200, 100});
  auto column = std::make_unique<BrowseColumn>();
  column->data = [](int row) { return std::to_string(row); };
  browse.addColumn(std::move(column));
  int rows = 5;
  std::vector<int> rested;
  // The count is read through a reference, so a new value of rows takes effect at the next move
  // without another setRows.
  browse.setRows([&rows] { return rows; }, [&rested](int row) { rested.push_back(row); });
  browse.refreshAll();

  // What one move should give: the rows moved as the call returns them, the row it ends on, and
  // whether that row is reported. The top and bottom moves return nothing, so their entries put 0
  // there.
  struct Step {
    int rows;
    std::function<int()> move;  // the rows moved
    int moved, cargo;
    bool told;
  };
  // The steps build on each other, as each starts on the row where the last one ended: 1, 4, 5, 3,
  // 1, 8, 1, 1. So 10 asked from row 4 of 5 moves 1, and -20 from row 8 moves -7.
  const Step steps[] = {
      {5, [&] { return browse.moveCursorBy(3); }, 3, 4, true},
      {5, [&] { return browse.moveCursorBy(10); }, 1, 5, true},
      {3, [&] { return browse.moveCursorBy(0); }, -2, 3, true},  // the rows went down to 3
      {3, [&] { browse.moveToTop(); return 0; }, 0, 1, true},
      {8, [&] { browse.moveToBottom(); return 0; }, 0, 8, true},
      {8, [&] { return browse.moveCursorBy(-20); }, -7, 1, true},
      {0, [&] { browse.moveToBottom(); return 0; }, 0, 1, false},
      {0, [&] { return browse.moveCursorBy(4); }, 0, 1, false},
  };
  for (const Step& s : steps) {
    rows = s.rows;
    // Reports from the step before, or from the first refresh, must not count for this one.
    rested.clear();
    EXPECT_EQ(s.move(), s.moved) << "rows " << s.rows << " cargo " << s.cargo;
    EXPECT_EQ(browse.cargo, s.cargo);
    // Exactly one report per move while there are rows, and none when the count is 0, although
    // cargo still stands on 1.
    EXPECT_EQ(rested, s.told ? std::vector<int>{s.cargo} : std::vector<int>{});
    EXPECT_EQ(browse.lastPosition(), s.rows);
  }
}

}  // namespace
}  // namespace vt
