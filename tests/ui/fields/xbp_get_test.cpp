// The get-driven field on the offscreen platform, read through a controller: its buffer and
// value, the date check on leaving, Esc, the decimal position, the paste limit, the empty
// clipboard's beep, the shared context menu and the display-data field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "regional_fixture.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/xbp_disp_data.h"
#include "ui/fields/xbp_get.h"

namespace vt {
namespace {

using test::RegionalScope;

// A value the field reaches through its data link, counting the stores.
struct Stored {
  Value value;
  int stores = 0;
  DataLink link() {
    return [this](const std::optional<Value>& v) {
      if (v) {
        value = *v;
        ++stores;
      }
      return value;
    };
  }
};

class GetForm : public ::testing::Test {
 protected:
  void SetUp() override {
    setInsertMode(false);
    dialog = std::make_unique<Dialog>(nullptr, Pos{100, 100}, Size{360, 200}, "Gets");
  }
  void TearDown() override { setInsertMode(false); }

  XbpGet* add(Stored& s, std::optional<std::string> picture, int y) {
    auto* f = new XbpGet(dialog->drawingArea(), {20, y}, {200, 22});
    f->dataLink = s.link();
    f->Picture = std::move(picture);
    f->Create();
    return f;
  }
  // Shows the dialog and starts a non-modal read on the first field.
  void read() {
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    reader = std::make_unique<XbpGetController>(dialog.get());
    reader->create();
    reader->read(1, false);
  }
  static bool focused(QWidget* w) {
    return QTest::qWaitFor([w] { return QApplication::focusWidget() == w; }, 3000);
  }
  static std::string shown(const XbpGet* f) { return f->text().toStdString(); }

  RegionalScope region{test::usRegion()};
  std::unique_ptr<Dialog> dialog;
  std::unique_ptr<XbpGetController> reader;
};

TEST_F(GetForm, BufferLengthAndStoringTheValue) {
  Stored phone{Value("123456")}, amount{Value(12.5)};
  XbpGet* p = add(phone, "@R 999-999", 150);
  XbpGet* a = add(amount, "999.99", 110);
  EXPECT_EQ(p->bufferLength, 7);
  EXPECT_EQ(a->bufferLength, 6);
  p->picture("@R 99-9999");
  EXPECT_EQ(p->bufferLength, 7) << "a later picture leaves bufferLength alone";
  p->picture("@R 999-999");
  read();
  ASSERT_TRUE(focused(p));
  EXPECT_EQ(shown(p), "123-456") << "the controller's setData showed the value";

  QTest::keyClicks(p, "98");
  EXPECT_EQ(shown(p), "983-456");
  EXPECT_TRUE(p->changed);
  EXPECT_EQ(p->GetData(false), Value("983456"));
  EXPECT_EQ(phone.value, Value("983456")) << "stored through the data link";
  EXPECT_TRUE(p->changed);
  EXPECT_EQ(p->original, Value("123456")) << "GetData(false) keeps the original";
  p->GetData();
  EXPECT_FALSE(p->changed);
  EXPECT_EQ(p->original, Value("983456"));

  p->SetData(Value("555000"));
  EXPECT_EQ(shown(p), "555-000");
  EXPECT_EQ(p->original, Value("555000"));
  p->SetData();  // from the data link
  EXPECT_EQ(shown(p), "983-456");
}

TEST_F(GetForm, LeavingABadDateRestoresTheOriginalAndRefuses) {
  Stored due{Value(Date::fromYmd(2010, 4, 30))}, note{Value("note      ")};
  XbpGet* d = add(due, {}, 150);
  XbpGet* n = add(note, {}, 110);
  read();
  ASSERT_TRUE(focused(d));
  EXPECT_EQ(shown(d), "04/30/10");
  QTest::keyClick(d, Qt::Key_Right);
  QTest::keyClick(d, Qt::Key_Right);
  QTest::keyClicks(d, "31");
  EXPECT_EQ(shown(d), "04/31/10");
  QTest::keyClick(d, Qt::Key_Tab);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reader->exitState() == exit_state::kNothing; }, 3000));
  ASSERT_TRUE(focused(d)) << "the field refused to be left";
  EXPECT_EQ(shown(d), "04/30/10") << "the original is back";
  EXPECT_EQ(d->selectedText().toStdString(), "04/30/10") << "the whole text is marked";
  EXPECT_EQ(due.value, Value(Date::fromYmd(2010, 4, 30)));
  EXPECT_FALSE(n->Get->hasFocus());

  // A good date is taken.
  QTest::keyClick(d, Qt::Key_Home);
  QTest::keyClicks(d, "05");
  QTest::keyClick(d, Qt::Key_Tab);
  ASSERT_TRUE(focused(n));
  EXPECT_EQ(due.value, Value(Date::fromYmd(2010, 5, 30)));
  EXPECT_EQ(shown(d), "05/30/10");
}

TEST_F(GetForm, EscAtTheStartGoesToTheControllerElsewhereItUndoes) {
  Stored name{Value("Smith     ")};
  XbpGet* f = add(name, {}, 150);
  int escapes = 0;
  setCallbackSlot(f, CallbackSlot::Keyboard, [&](long k, long, QWidget*) {
    if (k == 27) ++escapes;
    return true;
  });
  read();
  ASSERT_TRUE(focused(f));
  EXPECT_EQ(f->Get->pos, 1);
  QTest::keyClick(f, Qt::Key_End);
  QTest::keyClicks(f, "son");
  EXPECT_EQ(shown(f), "Smithson  ");
  QTest::keyClick(f, Qt::Key_Escape);
  EXPECT_EQ(shown(f), "Smith     ") << "Esc inside the field undoes";
  EXPECT_EQ(escapes, 0);
  EXPECT_EQ(f->Get->pos, 1);
  QTest::keyClick(f, Qt::Key_Escape);
  EXPECT_EQ(escapes, 1) << "Esc at the start is the controller's (and the field's own action)";
}

TEST_F(GetForm, DecimalPointGoesToTheDecimalPosition) {
  Stored fee{Value(0.0)};
  XbpGet* f = add(fee, "999.99", 150);
  read();
  ASSERT_TRUE(focused(f));
  EXPECT_EQ(shown(f), "  0.00");
  QTest::keyClicks(f, "12.5");
  EXPECT_EQ(shown(f), " 12.50");
  EXPECT_EQ(f->Get->pos, 6);
  EXPECT_EQ(f->value, Value(12.5));
  f->GetData();
  EXPECT_EQ(fee.value, Value(12.5));
}

TEST_F(GetForm, PasteFillsTheMarkAndAnEmptyClipboardBeeps) {
  auto sound = std::make_shared<RecordingSoundOutput>();
  auto savedSound = soundOutput();
  setSoundOutput(sound);
  Stored code{Value("ABCDEFGHIJ")};
  XbpGet* f = add(code, "@!", 150);
  read();
  ASSERT_TRUE(focused(f));
  QApplication::clipboard()->setText("xyzuvwrstopq");  // 12 characters
  f->setMarked({3, 8});                                // 5 marked
  QTest::keyClick(f, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(shown(f), "ABXYZUVHIJ") << "five characters, through the picture";

  QApplication::clipboard()->clear();
  QTest::keyClick(f, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(shown(f), "ABXYZUVHIJ");
  const auto entries = sound->entries();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), RecordingSoundOutput::Entry{RecordingSoundOutput::Entry::Beep, {}}), 1);
  setSoundOutput(savedSound);
}

TEST_F(GetForm, InsertKeyTogglesTheSettingForEveryField) {
  Stored a{Value("abc")}, b{Value("xyz")};
  XbpGet* fa = add(a, {}, 150);
  XbpGet* fb = add(b, {}, 110);
  read();
  ASSERT_TRUE(focused(fa));
  EXPECT_EQ(fa->queryMarked(), (Mark{1, 2})) << "overwrite: the cursor is a one-character block";
  QTest::keyClick(fa, Qt::Key_Insert);
  EXPECT_TRUE(insertMode());
  EXPECT_EQ(fa->queryMarked(), (Mark{1, 1}));
  QTest::keyClick(fa, Qt::Key_Tab);
  ASSERT_TRUE(focused(fb));
  QTest::keyClick(fb, Qt::Key_Q);
  EXPECT_EQ(shown(fb), "qxy") << "the other field inserts too";
}

// The context menu's items as enableMenuItems left them, read while the menu is open.
std::vector<bool> openMenu(XbpGet* f, const char* choose = nullptr) {
  auto seen = std::make_shared<std::vector<bool>>();
  QTimer::singleShot(0, [seen, choose] {
    std::vector<bool>& enabled = *seen;
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 3000)) return;
    Menu& m = XbpGet::contextMenu();
    for (int i = 1; i <= m.numItems(); ++i) enabled.push_back(m.isItemEnabled(i));
    if (choose) {
      for (int i = 1; i <= m.numItems(); ++i)
        if (m.itemCaption(i) == choose) m.action(i)->trigger();
    }
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  QTest::mousePress(f, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(f, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(QTest::qWaitFor([f] { return f->hasFocus(); }, 3000)) << "the focus is back on the field";
  return *seen;
}

TEST_F(GetForm, ContextMenuEnablesByStateAndActs) {
  Stored text{Value("abcdef")}, due{Value(Date::fromYmd(2010, 4, 30))};
  XbpGet* t = add(text, {}, 150);
  XbpGet* d = add(due, {}, 110);
  read();
  ASSERT_TRUE(focused(t));
  Menu& m = XbpGet::contextMenu();
  ASSERT_EQ(m.numItems(), 10);
  EXPECT_EQ(m.title(), "XbpGet Popup");
  EXPECT_EQ(m.itemCaption(4), "");
  EXPECT_EQ(m.itemCaption(10), "Select ~All");

  QApplication::clipboard()->clear();
  t->setMarked({2, 2});
  //                 Valid  Undo   Cal    sep   Cut    Copy   Paste  Del    sep   All
  using V = std::vector<bool>;
  EXPECT_EQ(openMenu(t), (V{false, false, false, true, false, false, false, false, true, true}))
      << "unchanged, nothing marked, empty clipboard, not a date, no post-validation";

  QApplication::clipboard()->setText("q");
  t->postBlock = [](XbpGet&) { return true; };
  QTest::keyClick(t, Qt::Key_X);
  t->setMarked({1, 7});
  EXPECT_EQ(openMenu(t), (V{true, true, false, true, true, true, true, true, true, false}))
      << "changed, everything marked, text on the clipboard, a post-validation";

  openMenu(t, "Select ~All");
  t->setMarked({1, 1});
  openMenu(t, "Select ~All");
  EXPECT_EQ(t->queryMarked(), (Mark{1, 7}));
  openMenu(t, "~Undo");
  EXPECT_EQ(shown(t), "abcdef");

  // A date: Validate and Calendar; a refused Validate says so.
  t->postBlock = {};
  reader->down();
  ASSERT_TRUE(focused(d));
  const V onDate = openMenu(d);
  EXPECT_TRUE(onDate[0]);
  EXPECT_TRUE(onDate[2]);
  QTest::keyClick(d, Qt::Key_Right);
  QTest::keyClick(d, Qt::Key_Right);
  QTest::keyClicks(d, "31");
  std::string said;
  test::whenModal([&](QWidget* box) {
    if (auto* mb = qobject_cast<QMessageBox*>(box)) said = mb->text().toStdString();
    test::clickButton(box, "OK");
  });
  openMenu(d, "~Validate");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !said.empty(); }, 3000));
  EXPECT_EQ(said, "Illegal data");
  EXPECT_EQ(shown(d), "04/30/10");
  EXPECT_TRUE(focused(d));
}

TEST_F(GetForm, RightButtonOnAFieldWithoutTheFocusOnlyFocusesIt) {
  Stored a{Value("abc")}, b{Value("xyz")};
  XbpGet* fa = add(a, {}, 150);
  XbpGet* fb = add(b, {}, 110);
  read();
  ASSERT_TRUE(focused(fa));
  bool popped = false;
  QTimer::singleShot(50, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popped = true;
      popup->close();
    }
  });
  QTest::mousePress(fb, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(fb, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_TRUE(focused(fb));
  QTest::qWait(100);
  EXPECT_FALSE(popped);
}

TEST(XbpDispData, CreateEmptiesTheDisplayData) {
  QWidget parent;
  XbpDispData field(&parent, {10, 10}, {100, 20});
  field.dispData = "old";
  field.cDispBlock = Value("kept");
  EXPECT_EQ(&field.Create(), &field);
  EXPECT_EQ(field.dispData, "");
  EXPECT_EQ(field.cDispBlock, Value("kept"));
  EXPECT_TRUE(isDerivedFrom(&field, "XbpSLE"));
}

}  // namespace
}  // namespace vt
