// The read controller over a real dialog on the offscreen platform: what it collects, the
// callbacks it takes over and gives back, Tab and Shift+Tab along its focus order, refusals on
// entry and exit, the guarded close, and the modal and non-modal read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/gui/events.h"
#include "read_fixture.h"

namespace vt {
namespace {

using test::ReadFixture;
using test::StubControl;

using Slots = std::vector<std::pair<CallbackSlot, QWidget*>>;

Slots recorded(const XbpGetController& c) {
  Slots out;
  for (const auto& r : c.callbackRecords()) out.emplace_back(r.slot, r.object.data());
  return out;
}

TEST_F(ReadFixture, CollectsTheControlsInCreationOrder) {
  XbpGetController reader(dialog.get());
  reader.create();
  const std::vector<QWidget*> order{field, list, memo, save, cancel};
  EXPECT_EQ(reader.controls(), order);
  EXPECT_EQ(reader.getList(), (std::vector<QWidget*>{field, list, memo}));
  EXPECT_TRUE(tabStop(memo)) << "an edit control becomes a tab stop";
  const Slots expected{{CallbackSlot::Close, dialog.get()},
                       {CallbackSlot::SetInputFocus, dialog.get()},
                       {CallbackSlot::KillDisplayFocus, dialog.get()},
                       {CallbackSlot::SetDisplayFocus, dialog.get()},
                       {CallbackSlot::Keyboard, field},
                       {CallbackSlot::Keyboard, list},
                       {CallbackSlot::Keyboard, memo},
                       {CallbackSlot::Keyboard, save},
                       {CallbackSlot::Keyboard, cancel}};
  EXPECT_EQ(recorded(reader), expected) << "labels and the group box are in no list";
}

TEST_F(ReadFixture, DestroyGivesEverySlotBackEmptyOnesIncluded) {
  int ownKeys = 0;
  setCallbackSlot(field, CallbackSlot::Keyboard, [&](long, long, QWidget*) {
    ++ownKeys;
    return false;
  });
  XbpGetController reader(dialog.get());
  reader.create();
  EXPECT_TRUE(callbackSlot(list, CallbackSlot::Keyboard)) << "replaced while the read lasts";
  EXPECT_TRUE(callbackSlot(dialog.get(), CallbackSlot::SetDisplayFocus));
  reader.destroy();
  EXPECT_FALSE(callbackSlot(list, CallbackSlot::Keyboard));
  EXPECT_FALSE(callbackSlot(dialog.get(), CallbackSlot::SetDisplayFocus));
  EXPECT_FALSE(callbackSlot(dialog.get(), CallbackSlot::SetInputFocus));
  callbackSlot(field, CallbackSlot::Keyboard)(65, 0, field);
  EXPECT_EQ(ownKeys, 1);
  callbackSlot(dialog.get(), CallbackSlot::Close)(0, 0, dialog.get());
  EXPECT_EQ(windowCloses, 1) << "the dialog's own close action is back";
  EXPECT_TRUE(reader.controls().empty());
  EXPECT_EQ(reader.window(), nullptr);
}

TEST_F(ReadFixture, TabAndShiftTabWalkTheOrderAndSkipHiddenControls) {
  show();
  XbpGetController reader(dialog.get());
  reader.create();
  reader.read(1, false);
  ASSERT_TRUE(focused(field)) << "a non-modal read returns with the first field focused";
  for (QWidget* next : std::vector<QWidget*>{list, memo, save, cancel, field}) {
    key(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(focused(next)) << "Tab to " << className(next);
  }
  key(field, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(focused(cancel)) << "Shift+Tab on the first goes to the last";
  EXPECT_EQ(reader.exitState(), exit_state::kUp);

  list->hide();
  key(cancel, Qt::Key_Tab);
  ASSERT_TRUE(focused(field));
  key(field, Qt::Key_Tab);
  ASSERT_TRUE(focused(memo)) << "the hidden list is skipped down";
  key(memo, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(focused(field)) << "and up";
  EXPECT_EQ(memo->toPlainText(), QString()) << "Tab typed nothing into the multi-line field";

  field->hide();
  EXPECT_EQ(reader.first(), memo) << "first with a hidden first control lands on the next shown";
  for (QWidget* w : reader.controls()) w->hide();
  const int before = reader.current();
  EXPECT_EQ(reader.down(), memo) << "nothing shown: down returns, the focus stays";
  EXPECT_EQ(reader.current(), before);
  EXPECT_EQ(reader.up(), memo);
}

TEST_F(ReadFixture, EnterOnAButtonPressesItAndAltF4AsksTheWindowToClose) {
  show();
  XbpGetController reader(dialog.get());
  reader.create();
  reader.read(1, false);
  ASSERT_TRUE(focused(field));
  reader.last();  // Cancel
  reader.up();    // Save
  ASSERT_TRUE(focused(save));
  const int at = reader.current();
  key(save, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([this] { return saves == 1; }, 3000)) << "Enter posted activate";
  EXPECT_EQ(reader.current(), at);
  EXPECT_EQ(QApplication::focusWidget(), save) << "and moved nothing";

  key(field, Qt::Key_Down);  // the field was not current: Enter, Down move on from the receiver
  EXPECT_TRUE(focused(list));

  EXPECT_TRUE(reader.keyboard(327795));  // Alt+F4
  EXPECT_EQ(QApplication::focusWidget(), list) << "Alt+F4 changes no focus";
  EXPECT_TRUE(QTest::qWaitFor([this] { return windowCloses == 1; }, 3000))
      << "the posted close ran the window's own close action";
  EXPECT_TRUE(reader.controls().empty()) << "an accepted close destroys the controller";
}

TEST_F(ReadFixture, OtherKeysGoToTheControlsOwnCallback) {
  std::vector<long> esc;
  setCallbackSlot(list, CallbackSlot::Keyboard, [&](long k, long, QWidget* w) {
    EXPECT_EQ(w, list);
    esc.push_back(k);
    return k == 27;  // the Esc action keeps its key
  });
  show();
  XbpGetController reader(dialog.get());
  reader.create();
  reader.read(2, false);
  ASSERT_TRUE(focused(list));
  key(list, Qt::Key_Escape);
  key(list, Qt::Key_A);
  EXPECT_EQ(esc, (std::vector<long>{27, 'a'}));
  EXPECT_FALSE(reader.setHome);

  reader.down();
  ASSERT_TRUE(focused(memo));
  EXPECT_FALSE(reader.keyboard(27, 0, memo)) << "no callback of its own: no action";
  key(memo, Qt::Key_B);
  EXPECT_EQ(memo->toPlainText(), QString("b")) << "keys without an action reach the control";
  EXPECT_EQ(esc.size(), 2u);
}

TEST_F(ReadFixture, RefusedExitKeepsTheFocusAndRefusesTheClose) {
  auto* stub = new StubControl(box);
  setPosAndSize(stub, {100, 0}, {100, 18});
  stub->mayLeave = false;
  show();
  XbpGetController reader(dialog.get());
  reader.create();
  reader.read(4, false);  // the stub
  ASSERT_TRUE(focused(stub));
  EXPECT_EQ(reader.currentControl(), stub);

  list->setFocus(Qt::MouseFocusReason);  // a click elsewhere
  EXPECT_EQ(reader.exitState(), exit_state::kGoBack);
  EXPECT_EQ(reader.returnControl(), stub);
  ASSERT_TRUE(focused(stub)) << "the refusing control takes the focus back";
  EXPECT_EQ(reader.exitState(), exit_state::kNothing) << "back on it, editing goes on";

  std::string shown;
  test::whenModal([&](QWidget* modal) {
    if (auto* m = qobject_cast<QMessageBox*>(modal)) shown = m->text().toStdString();
    test::clickButton(modal, "OK");
  });
  reader.close();
  EXPECT_EQ(shown, "Illegal data. Please correct before closing the window.");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(windowCloses, 0);
  ASSERT_TRUE(focused(stub));
  EXPECT_FALSE(reader.controls().empty());

  stub->mayLeave = true;
  const int asked = stub->postAsked;
  reader.close();
  EXPECT_GT(stub->postAsked, asked) << "the close validated the stub";
  EXPECT_EQ(windowCloses, 1);
  EXPECT_TRUE(reader.controls().empty());
  EXPECT_EQ(stub->controller, nullptr) << "destroy released the field";
}

TEST_F(ReadFixture, ModalReadEndsWithKillReadAndGivesTheFocusBack) {
  QWidget other;
  auto* before = new QLineEdit(&other);
  other.show();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  before->setFocus();
  ASSERT_TRUE(focused(before));

  XbpGetController reader(dialog.get());
  reader.create();
  bool wasFocused = false;
  QTimer::singleShot(0, [&] {
    wasFocused = QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 3000);
    reader.killRead();
  });
  reader.read(1, true);
  EXPECT_TRUE(wasFocused) << "the modal read focused the first field";
  EXPECT_TRUE(reader.readExit());
  EXPECT_EQ(windowCloses, 1);
  EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
  EXPECT_TRUE(focused(before)) << "the object active before has the focus again";
}

// The validation rules, driven directly: each row sets the state, runs one call and checks the
// answer, the exit state and where the focus went.
TEST_F(ReadFixture, ValidationRules) {
  show();
  auto* a = new StubControl(box);
  auto* b = new StubControl(box);
  auto* c = new StubControl(box);
  for (auto* s : {a, b, c}) {
    s->reports = false;
    s->show();
  }
  struct Row {
    const char* what;
    std::function<void(XbpGetController&)> arrange;
    std::function<bool(XbpGetController&)> act;
    bool answer;
    std::optional<int> exitState;
    QWidget* focus;  // nullptr: not checked
  };
  // The focus order is field, list, memo, a, b, c, save, cancel.
  const Row rows[] = {
      {"refused on entry while moving down goes on down",
       [&](XbpGetController& r) { r.keyboard(9, 0, a); b->mayEnter = false; },
       [&](XbpGetController& r) { return r.preValidate(b); }, false, exit_state::kRefused, c},
      {"refused on entry while moving up goes on up",
       [&](XbpGetController& r) { r.keyboard(131081, 0, c); b->mayEnter = false; },
       [&](XbpGetController& r) { return r.preValidate(b); }, false, exit_state::kRefused, a},
      {"refused without a movement goes back to the previous control",
       [&](XbpGetController& r) { r.preValidate(a); r.postValidate(a); b->mayEnter = false; },
       [&](XbpGetController& r) { return r.preValidate(b); }, false, exit_state::kRefused, a},
      {"a control refused on entry is not post-validated",
       [&](XbpGetController& r) { r.preValidate(a); b->mayEnter = false; r.preValidate(b); b->mayLeave = false; },
       [&](XbpGetController& r) { return r.postValidate(b) && b->postAsked == 0; }, true, exit_state::kRefused, nullptr},
      {"refused exit: state 10 and the focus back",
       [&](XbpGetController& r) { r.preValidate(a); a->mayLeave = false; },
       [&](XbpGetController& r) { return r.postValidate(a); }, false, exit_state::kGoBack, a},
      {"the control moved to after a refused exit is not asked and sends the focus back",
       [&](XbpGetController& r) { r.preValidate(a); a->mayLeave = false; r.postValidate(a); },
       [&](XbpGetController& r) { return r.preValidate(b) || b->preAsked != 0; }, false, exit_state::kNothing, a},
      {"the refusing control itself asking to enter gets false too",
       [&](XbpGetController& r) { r.preValidate(a); a->mayLeave = false; r.postValidate(a); },
       [&](XbpGetController& r) { return r.preValidate(a); }, false, exit_state::kNothing, a},
      {"post-validation after a key turns 0 into 6",
       [&](XbpGetController& r) { r.preValidate(a); r.keyboard('x'); },
       [&](XbpGetController& r) { return r.postValidate(a); }, true, exit_state::kLeft, nullptr},
      {"post-validation before any key leaves the state none",
       [&](XbpGetController& r) { r.preValidate(a); },
       [&](XbpGetController& r) { return r.postValidate(a); }, true, std::nullopt, nullptr},
      {"nothing is validated while post-validation is off",
       [&](XbpGetController& r) { r.preValidate(a); a->mayLeave = false; r.doPostValidate = false; },
       [&](XbpGetController& r) { return r.postValidate(a); }, true, std::nullopt, nullptr},
      {"close with no current control ends the read",
       [&](XbpGetController&) {},
       [&](XbpGetController& r) { r.close(); return r.readExit(); }, true, std::nullopt, nullptr},
      {"close forces post-validation on",
       [&](XbpGetController& r) { r.preValidate(a); r.doPostValidate = false; },
       [&](XbpGetController& r) { r.close(); return r.readExit() && a->postAsked == 1 && !r.doPostValidate; },
       true, std::nullopt, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (auto* s : {a, b, c}) {
      s->mayEnter = s->mayLeave = true;
      s->preAsked = s->postAsked = 0;
    }
    XbpGetController reader(dialog.get());
    reader.create();
    row.arrange(reader);
    EXPECT_EQ(row.act(reader), row.answer);
    EXPECT_EQ(reader.exitState(), row.exitState);
    if (row.focus) {
      EXPECT_TRUE(focused(row.focus));
    }
  }
}

TEST_F(ReadFixture, MinimisedWindowValidatesOnlyWhenClosing) {
  auto* stub = new StubControl(box);
  stub->reports = false;
  show();
  XbpGetController reader(dialog.get());
  reader.create();
  reader.preValidate(stub);
  stub->mayLeave = false;
  {  // the last event taken is not a close request
    EventLoop taking(dialog.get());
    postAppEvent(ev::kMotion, 0, dialog.get());
    taking.next();
  }
  dialog->showMinimized();
  ASSERT_TRUE(QTest::qWaitFor([this] { return dialog->isMinimized(); }, 3000));
  EXPECT_TRUE(reader.postValidate(stub)) << "minimising validates nothing";
  EXPECT_EQ(stub->postAsked, 0);

  test::whenModal([](QWidget* modal) { test::clickButton(modal, "OK"); });
  postAppEvent(ev::kClose, 0, dialog.get());  // the last event is now the close request
  EventLoop loop(dialog.get());
  EventLoop::handle(loop.next());
  EXPECT_EQ(stub->postAsked, 1) << "closing validates even while minimised";
  EXPECT_EQ(windowCloses, 0);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog->isMinimized(); }, 3000))
      << "a refused close restores the window";
}

TEST_F(ReadFixture, ContainerWindowAndTabPages) {
  // A container as the window: no window slot is taken, a killRead only destroys the reader.
  XbpGetController inBox(box);
  inBox.create();
  EXPECT_EQ(inBox.controls(), (std::vector<QWidget*>{field, list, memo}));
  EXPECT_FALSE(callbackSlot(box, CallbackSlot::Close));
  EXPECT_TRUE(dialog->onClose) << "the dialog's own close action stays";
  inBox.killRead();
  EXPECT_TRUE(inBox.controls().empty());
  EXPECT_EQ(windowCloses, 0);

  // Tab pages: the page's own callback runs, unless the focus must go back to a control.
  auto* tabs = new QTabWidget(dialog->drawingArea());
  QWidget* first = makeTabPage(tabs, "One");
  QWidget* second = makeTabPage(tabs, "Two");
  auto* onFirst = new StubControl(first);
  setTabStop(first, true);
  int ownActivations = 0;
  setCallbackSlot(second, CallbackSlot::TabActivate, [&](long, long, QWidget*) {
    ++ownActivations;
    return false;
  });
  show();
  XbpGetController reader(dialog.get());
  reader.create();
  const auto order = reader.controls();
  EXPECT_EQ(std::count(order.begin(), order.end(), first), 0) << "a tab page is never a focus control";
  EXPECT_EQ(std::count(order.begin(), order.end(), onFirst), 1) << "its children are";
  tabs->setCurrentWidget(second);  // the user turns to the second page
  EXPECT_EQ(ownActivations, 1);
  tabs->setCurrentWidget(first);
  reader.preValidate(onFirst);
  onFirst->mayLeave = false;
  reader.postValidate(onFirst);  // the focus must come back to onFirst
  tabs->setCurrentWidget(second);
  EXPECT_EQ(ownActivations, 1);
  EXPECT_EQ(tabs->currentWidget(), first) << "the page holding the refusing control stays in front";
}

}  // namespace
}  // namespace vt
