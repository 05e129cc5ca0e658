#pragma once
// A dialog to read over (offscreen): a group box with labels holding a single-line field, a list
// and a multi-line field whose tab stop is off, then Save and Cancel; and a validating control
// that stands for a field which talks back to the controller.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "gui_driver.h"
#include "platform/gui/controls.h"
#include "platform/gui/widgets.h"
#include "ui/fields/xbp_get_controller.h"

namespace vt::test {

// Answers the controller as it is told to, and reports its entry and leaving like a get-driven
// field does (focus passing to a pop-up or another window is no leaving).
class StubControl : public QLineEdit, public ValidatedControl, public ControlledField {
 public:
  explicit StubControl(QWidget* parent) : QLineEdit(parent) { declareMember(this, "Controller"); }
  bool preValidate() override {
    ++preAsked;
    return mayEnter;
  }
  bool postValidate() override {
    ++postAsked;
    return mayLeave;
  }
  void setController(XbpGetController* c) override { controller = c; }

  bool mayEnter = true, mayLeave = true, reports = true;
  int preAsked = 0, postAsked = 0;
  XbpGetController* controller = nullptr;

 protected:
  static bool passing(QFocusEvent* e) {
    return e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason;
  }
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    if (!reports || !controller) return;
    if (!passing(e) || controller->exitState() == exit_state::kGoBack) controller->preValidate(this);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    if (reports && controller && !passing(e)) controller->postValidate(this);
  }
};

class ReadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = std::make_unique<Dialog>(nullptr, Pos{100, 100}, Size{420, 260}, "Read");
    QWidget* area = dialog->drawingArea();
    box = makeStatic(area, {8, 50}, {400, 180}, st::kGroupBox, "Task");
    labels[0] = makeStatic(box, {8, 140}, {80, 20}, st::kText, "Description");
    field = makeSLE(box, {100, 140}, {250, 20});
    labels[1] = makeStatic(box, {8, 110}, {80, 20}, st::kText, "Task Length");
    list = makeListBox(box, {100, 110}, {250, 20});
    list->addItems({"15 Minutes", "30 Minutes"});
    labels[2] = makeStatic(box, {8, 80}, {80, 20}, st::kText, "Comments");
    memo = makeMLE(box, {100, 20}, {250, 60});
    setTabStop(memo, false);
    save = makePushButton(area, {13, 4}, {93, 30}, "~Save", [this] { ++saves; });
    cancel = makePushButton(area, {300, 4}, {93, 30}, "~Cancel", [this] { ++cancels; });
    setTabStop(save, true);
    setTabStop(cancel, true);
    dialog->onClose = [this] { ++windowCloses; };
  }

  void show() {
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }

  // Waits until `w` holds the focus.
  static bool focused(QWidget* w) {
    return QTest::qWaitFor([w] { return QApplication::focusWidget() == w; }, 3000);
  }
  static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(w, k, m);
  }

  std::unique_ptr<Dialog> dialog;
  QWidget* box = nullptr;
  QWidget* labels[3] = {};
  QLineEdit* field = nullptr;
  QListWidget* list = nullptr;
  QPlainTextEdit* memo = nullptr;
  QPushButton* save = nullptr;
  QPushButton* cancel = nullptr;
  int saves = 0, cancels = 0, windowCloses = 0;
};

}  // namespace vt::test
