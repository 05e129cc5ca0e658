#include "ui/fields/slepic.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "app/services.h"
#include "core/qt_text.h"
#include "platform/gui/controls.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "ui/fields/numlock.h"

namespace vt {

static_assert(keys::Left == key::kLeft && keys::Up == key::kUp && keys::Right == key::kRight &&
              keys::Down == key::kDown && keys::Delete == key::kDelete &&
              keys::Home == key::kHome && keys::End == key::kEnd &&
              keys::ShiftTab == key::kShiftTab && keys::ShiftInsert == key::kShift + key::kInsert,
              "the field model and the GUI layer speak the same key codes");

namespace {

// The field that refused its value and is taking the focus back. Other fields the focus passes
// through meanwhile skip their own checks, so two refusing fields never pull the focus to and fro.
QPointer<SLEPic>& reclaimingField() {
  static QPointer<SLEPic> field;
  return field;
}

void installPlatformNumLock() {
  static bool done = false;
  if (done) return;
  done = true;
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    if (auto control = makeX11NumLockControl()) setNumLockControl(std::move(control));
}

// Losing the focus to a pop-up menu or to another window is no leaving of the field: coming back
// finds it as it was.
bool isPassingFocus(Qt::FocusReason reason) {
  return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

}  // namespace

SLEPic::SLEPic(QWidget* parent) : QLineEdit(parent) { init(); }

SLEPic::SLEPic(QWidget* parent, Pos pos, Size size) : QLineEdit(parent) {
  init();
  setPosAndSize(this, pos, size);
}

void SLEPic::init() {
  setClassName(this, "SLEPic");
  installPlatformNumLock();
  setDragEnabled(false);
  setAcceptDrops(false);
  model_.ShowMessage = [this](const std::string& text) { ALERTBOX(window(), text); };
  // A read over the form reloads and stores the field through its data link.
  setDataHandling(this, {[this] { return static_cast<bool>(model_.DataLink); }, [this] { SetData(); },
                         [this] { GetData(); }});
  refresh();
}

void SLEPic::refresh() {
  setMaxLength(std::max(model_.BufferLength, 1));
  const QString shown = toQt(model_.EditBuffer());
  if (text() != shown) setText(shown);
  const Mark m = model_.QueryMarked();
  if (m.start != m.end) setSelection(m.start - 1, m.end - m.start);
  else setCursorPosition(m.start - 1);
}

void SLEPic::pullFromWidget() {
  // Only what the plain edit may have changed by itself: a text it edited, and where the user
  // clicked or what the user marked.
  const std::string now = fromQt(text());
  if (now != model_.EditBuffer()) model_.SetText(now);
  if (hasSelectedText()) {
    int start = selectionStart() + 1;
    model_.SetMarked({start, start + static_cast<int>(selectedText().size())});
  } else {
    model_.SetCursor(cursorPosition() + 1);
  }
}

void SLEPic::Create() {
  model_.Create();
  refresh();
}

void SLEPic::SetPicture(std::string_view picture) {
  model_.SetPicture(picture);
  refresh();
}

void SLEPic::SetBufferLength(int length) {
  model_.BufferLength = length;
  refresh();
}

void SLEPic::SetData() {
  model_.SetData();
  refresh();
}

void SLEPic::SetData(const FieldValue& value) {
  model_.SetData(value);
  refresh();
}

FieldValue SLEPic::GetData() {
  pullFromWidget();
  return model_.GetData();
}

void SLEPic::Clear() {
  model_.Clear();
  refresh();
}

void SLEPic::Undo() {
  model_.Undo();
  refresh();
}

FieldValue SLEPic::SetChanged(bool flag) {
  pullFromWidget();
  return model_.SetChanged(flag);
}

void SLEPic::postKey(int code) { QCoreApplication::postEvent(this, makeKeyEvent(code)); }

void SLEPic::afterFocusResult(KeyResult result) {
  if (result == KeyResult::FocusNext) postKey(key::kTab);
  else if (result == KeyResult::FocusPrevious) postKey(key::kShiftTab);
}

bool SLEPic::PasteClipBoard() {
  pullFromWidget();
  KeyResult r = model_.PasteClipBoard(clipboardText().value_or(""));
  refresh();
  afterFocusResult(r);
  return true;
}

void SLEPic::keyPressEvent(QKeyEvent* event) {
  const int code = keyCodeOf(*event);
  if (code == 0) {
    // A character the code page cannot hold is refused like any refused key.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
    return;
  }
  pullFromWidget();
  const KeyResult r = model_.Keyboard(code);
  switch (r) {
    case KeyResult::Handled: refresh(); break;
    case KeyResult::FocusNext:
    case KeyResult::FocusPrevious: afterFocusResult(r); break;
    case KeyResult::Paste: PasteClipBoard(); break;
    case KeyResult::Default:
      if (model_.DefaultKey(code)) {
        refresh();
        break;
      }
      QLineEdit::keyPressEvent(event);
      pullFromWidget();
      return;
  }
  event->accept();
}

void SLEPic::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (reclaimingField() == this) reclaimingField() = nullptr;
  if (entered_) return;
  entered_ = true;
  pullFromWidget();
  model_.SetInputFocus();
  refresh();
}

void SLEPic::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (!entered_ || isPassingFocus(event->reason())) return;
  entered_ = false;
  // A form that is not on screen (still being built, or hidden and being taken down) is not left
  // by the user: its checks, which may read its other fields, do not run then.
  if (!window()->isVisible()) return;
  pullFromWidget();
  const bool passingThrough = reclaimingField() && reclaimingField() != this;
  std::vector<std::string> messages;
  model_.ShowMessage = [&messages](const std::string& text) { messages.push_back(text); };
  const PictureFieldModel::LeaveResult result = model_.KillInputFocus(!passingThrough);
  model_.ShowMessage = [this](const std::string& text) { ALERTBOX(window(), text); };
  refresh();
  deselect();
  if (result.takeFocusBack) {
    // The messages and the focus wait until Qt has finished moving the focus, so that the box
    // does not open in the middle of a focus change.
    reclaimingField() = this;
    QTimer::singleShot(0, this, [this, messages] {
      for (const std::string& text : messages) ALERTBOX(window(), text);
      setFocus(Qt::OtherFocusReason);
      if (!hasFocus() && reclaimingField() == this) reclaimingField() = nullptr;
    });
    return;
  }
  Q_EMIT inputFocusLost();
}

void SLEPic::contextMenuEvent(QContextMenuEvent* event) {
  // The menu's Paste goes through the picture like Ctrl+V.
  QMenu* menu = createStandardContextMenu();
  for (QAction* action : menu->actions()) {
    if (action->objectName() == QLatin1String("edit-paste")) {
      disconnect(action, nullptr, nullptr, nullptr);
      connect(action, &QAction::triggered, this, [this] { PasteClipBoard(); });
    }
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

bool ASSUMECURRENTYEAR(SLEPic* field) {
  if (!field) return false;
  field->GetData();  // takes the text as it stands on screen
  bool result = ASSUMECURRENTYEAR(field->model());
  field->refresh();
  return result;
}

}  // namespace vt
