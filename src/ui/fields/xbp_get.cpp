#include "ui/fields/xbp_get.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <atomic>
#include <cstdlib>

#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/picture_format.h"
#include "ui/fields/regional_settings.h"

namespace vt {

namespace {

std::atomic<bool> gInsert{false};

namespace k {
constexpr int kShiftRight = key::kShift + key::kRight;   // 196647
constexpr int kShiftLeft = key::kShift + key::kLeft;     // 196645
constexpr int kShiftEnd = key::kShift + key::kEnd;       // 196643
constexpr int kShiftHome = key::kShift + key::kHome;     // 196644
constexpr int kCtrlU = 21;
constexpr int kCtrlT = 20;
constexpr int kCtrlY = 25;
constexpr int kCtrlLeft = key::kCtrl + key::kLeft;       // 589861
constexpr int kCtrlRight = key::kCtrl + key::kRight;     // 589863
constexpr int kCtrlInsert = key::kCtrl + key::kInsert;   // 589869
constexpr int kShiftInsert = key::kShift + key::kInsert; // 196653
constexpr int kShiftDelete = key::kShift + key::kDelete; // 196654
}  // namespace k

// Losing the focus to a pop-up menu or another window is no leaving of the field.
bool isPassingFocus(Qt::FocusReason reason) {
  return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

Pos yUpPos(QWidget* w, QPointF p) { return {int(p.x()), w->height() - int(p.y())}; }

}  // namespace

bool insertMode() { return gInsert.load(); }
void setInsertMode(bool on) { gInsert.store(on); }

std::string transformValue(const Value& value, std::string_view picture) {
  switch (value.type()) {
    case Value::Type::Number: return formatNumber(value.number(), picture, regionalSettings());
    case Value::Type::Date: return formatDate(value.date(), picture);
    case Value::Type::Logical: return formatLogical(value.logical(), picture, regionalSettings());
    case Value::Type::Text:
    case Value::Type::Memo: return formatText(value.text(), picture);
    default: return {};
  }
}

XbpGet::XbpGet(QWidget* parent, Pos pos, Size size) : QLineEdit(parent) {
  setClassName(this, "XbpGet");
  declareMember(this, "controller");
  setDragEnabled(false);
  setAcceptDrops(false);
  setTabStop(this, true);
  setPosAndSize(this, pos, size);
  setDataHandling(this, {[this] { return static_cast<bool>(dataLink); }, [this] { SetData(); },
                         [this] { GetData(); }});
  InitClass();
  hide();
}

XbpGet& XbpGet::Create(bool visible) {
  value = original = dataLink ? dataLink(std::nullopt) : Value();
  auto block = [this](const std::optional<Value>& v) {
    if (v) value = *v;
    return value;
  };
  Get = std::make_unique<InvisibleGet>(block, "", Picture);
  Get->setFocus();
  bufferLength = static_cast<int>(Get->buffer->size());
  Get->killFocus();
  Get->reset();
  setVisible(visible);
  return *this;
}

bool XbpGet::Clear() {
  if (Get) Get->clear = true;
  QLineEdit::clear();
  return true;
}

std::string XbpGet::editBuffer() const { return fromQt(text()); }

Mark XbpGet::queryMarked() const {
  const int cursor = cursorPosition() + 1;
  if (!hasSelectedText()) return {cursor, cursor};
  const int from = selectionStart() + 1;
  const int to = from + static_cast<int>(selectedText().size());
  return cursor == from ? Mark{to, from} : Mark{from, to};
}

void XbpGet::setMarked(Mark mark) {
  const int len = static_cast<int>(text().size());
  const int a = std::clamp(mark.start, 1, len + 1) - 1;
  const int b = std::clamp(mark.end, 1, len + 1) - 1;
  if (a == b) {
    deselect();
    setCursorPosition(a);
  } else {
    setSelection(a, b - a);
  }
}

void XbpGet::markCursor() {
  if (!Get) return;
  const int p = Get->pos;
  setMarked(insertMode() ? Mark{p, p} : Mark{p, p + 1});
}

XbpGet& XbpGet::SetEditBuffer(const std::optional<std::string>& shown) {
  if (shown) setText(toQt(*shown));
  return *this;
}

XbpGet& XbpGet::SetData() { return SetData(dataLink ? dataLink(std::nullopt) : Value()); }

XbpGet& XbpGet::SetData(const Value& v) {
  value = v;
  original = value;
  changed = false;
  SetEditBuffer(transformValue(value, Get ? Get->picture().value_or("") : Picture.value_or("")));
  if (Get && Get->hasFocus()) {
    Get->updateBuffer();
    markCursor();
  }
  return *this;
}

Value XbpGet::GetData(bool commit) {
  if (Get && Get->hasFocus()) {
    Get->_assign();
    Get->pos = queryMarked().start;
  }
  if (dataLink) value = dataLink(value);
  if (commit) {
    original = value;
    changed = false;
  }
  return value;
}

XbpGet& XbpGet::Undo() {
  value = original;
  changed = false;
  std::string shown;
  if (Get && Get->hasFocus()) {
    Get->reset();
    shown = *Get->buffer;
  } else {
    shown = transformValue(original, Get ? Get->picture().value_or("") : "");
  }
  return SetEditBuffer(shown);
}

XbpGet& XbpGet::Home() {
  if (!Get) return *this;
  const bool keptClear = Get->clear;
  if (Get->hasFocus()) Get->home();
  else Get->pos = 1;
  Get->clear = keptClear;
  setCursorPosition(0);  // the text scrolls to its start
  markCursor();
  return *this;
}

const std::optional<std::string>& XbpGet::picture(const std::string& pictureText) {
  Picture = pictureText;
  if (Get) {
    Get->setPicture(pictureText);
    Get->reset();
  }
  return Picture;
}

bool XbpGet::preValidate() { return preBlock ? preBlock(*this) : true; }

bool XbpGet::postValidate() {
  if (badDate()) {
    Undo();
    return false;
  }
  GetData(false);
  bool answer = true;
  if (postBlock) {
    answer = postBlock(*this);
    if (!answer) Home();
  }
  return answer;
}

bool XbpGet::badDate() const {
  if (!Get || Get->type() != 'D') return false;
  if (Get->hasFocus()) {
    const std::string shown = editBuffer();
    return Get->badDate() || Get->buffer->compare(0, shown.size(), shown) != 0;
  }
  return !(value == original) && value.date().isEmpty();
}

// ---- focus ----

void XbpGet::setInputFocus() {
  if (!Get) return;
  if (!controller || controller->preValidate(this)) {
    Get->setFocus();
    Get->buffer = editBuffer();
    if (!controller || controller->setHome) {
      Home();
      if (controller) controller->setHome = false;
    } else {
      Get->pos = queryMarked().start;  // the caret stays where the mouse put it
    }
  }
  changed = !(value == original);
}

void XbpGet::killInputFocus(QFocusEvent* event) {
  bool verdict = true;
  if (!lIgnoreKillFocus && controller) verdict = controller->postValidate(this);
  if (!verdict) {
    // The controller has sent the focus back; the field keeps its Get.
    Home();
    setMarked({1, static_cast<int>(text().size()) + 1});
    refusedLeaving_ = true;
    return;
  }
  if (Get) {
    if (!lIgnoreKillFocus && Get->hasFocus() && Get->type() == 'N') {
      Get->toDecPos();
      SetEditBuffer(RTrim(*Get->buffer));
    }
    Get->killFocus();
  }
  QLineEdit::focusOutEvent(event);
}

void XbpGet::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  mouseFocused_ = event->reason() == Qt::MouseFocusReason;
  if (Get && Get->hasFocus() && isPassingFocus(event->reason())) {
    // Back from a pop-up or another window: the field was never left. A return the controller
    // was waiting for (the window had lost the display focus) is complete now.
    if (controller && controller->exitState() == exit_state::kGoBack && controller->returnControl() == this)
      controller->preValidate(this);
    return;
  }
  setInputFocus();
}

void XbpGet::focusOutEvent(QFocusEvent* event) {
  if (isPassingFocus(event->reason()) && Get && Get->hasFocus()) {
    QLineEdit::focusOutEvent(event);
    return;
  }
  killInputFocus(event);
}

// ---- keys ----

bool XbpGet::event(QEvent* e) {
  // Tab and Shift+Tab are keys like any other here: the controller moves the focus.
  if (e->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(e);
    if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
      keyPressEvent(ke);
      return true;
    }
  }
  return QLineEdit::event(e);
}

void XbpGet::keyPressEvent(QKeyEvent* e) {
  const int code = keyCodeOf(*e);
  if (code == 0) {
    // A character the code page cannot hold is refused like any refused key.
    if (!e->text().isEmpty() && e->text().at(0).isPrint()) return;
    QLineEdit::keyPressEvent(e);
    return;
  }
  Keyboard(code, e);
}

bool XbpGet::handToController(int key) { return controller && controller->keyboard(key); }

void XbpGet::Keyboard(int key, QKeyEvent* e) {
  if (!Get || !Get->hasFocus()) {
    handToController(key);
    return;
  }
  const Mark mark = queryMarked();
  int start = mark.start, end = mark.end;
  bool remark = true, handled = true;
  refusedLeaving_ = false;
  const char type = Get->type();
  const bool ins = insertMode();
  const bool isChar = key >= 32 && key <= 255;

  if (key == key::kEsc) {
    if (Get->pos == 1) {
      handToController(key);
      return;
    }
    Undo();
  } else if (key == k::kShiftRight) {
    end = std::min(end + 1, bufferLength + 1);
    if (!ins && start == end) {
      start -= 1;
      end = std::min(end + 1, bufferLength + 1);
    }
    setMarked({start, end});
    Get->pos = end < start ? end : end - 1;
    remark = false;
  } else if (key == k::kShiftLeft) {
    end = std::max(end - 1, 1);
    if (!ins && start == end) {
      start += 1;
      end = std::max(end - 1, 1);
    }
    setMarked({start, end});
    Get->pos = end < start ? end : end - 1;
    remark = false;
  } else if (key == k::kShiftEnd) {
    if (type == 'N') Get->toDecPos();
    Get->_End();
    end = bufferLength + 1;
    Get->pos = bufferLength;
    setMarked({start, end});
    remark = false;
  } else if (key == k::kShiftHome) {
    if (end - start == 1) start = end;
    Home();
    end = Get->pos;
    setMarked({start, end});
    remark = false;
  } else if (key == k::kCtrlU) {
    Undo();
  } else if (key == k::kCtrlLeft || key == k::kCtrlRight) {
    if (key == k::kCtrlLeft) setMarked({Get->pos, Get->pos});
    if (e) QLineEdit::keyPressEvent(e);
    Get->pos = queryMarked().end;
  } else if (key == key::kLeft) {
    if (end > start) Get->pos = std::min(Get->pos, start);
    Get->left();
  } else if (key == key::kRight) {
    if (start > end) Get->pos = std::max(Get->pos, start - 1);
    Get->right();
    if (Get->typeOut && type != 'L') Get->pos += 1;
  } else if (key == key::kHome) {
    Home();
  } else if (key == key::kEnd) {
    if (type == 'N') Get->toDecPos();
    Get->_End();
    if (ins) Get->pos += 1;
  } else if (key == key::kInsert) {
    setInsertMode(!ins);
  } else if (key == k::kCtrlInsert) {
    copyMarked();
    remark = false;
  } else if (!editable()) {
    handled = handToController(key);
  } else if (key == k::kShiftInsert) {
    PasteMarked();
  } else if (key == key::kBackspace) {
    Get->backSpace();
  } else if (key == key::kDelete) {
    if (ins && start == end) setMarked({start, start + 1});
    DeleteMarked();
  } else if (key == k::kShiftDelete) {
    CutMarked();
  } else if (key == k::kCtrlT) {
    Get->delWordRight();
  } else if (key == k::kCtrlY) {
    Get->delEnd();
  } else if (key == key::kCtrlBackspace) {
    Get->delWordLeft();
  } else if (isChar) {
    typeCharacter(static_cast<char>(key), {start, end});
  } else {
    handled = handToController(key);
  }

  // The common end. A field that refused to be left meanwhile keeps its whole text marked.
  if (Get && Get->hasFocus()) commonEnd();
  if (remark && !refusedLeaving_ && Get && Get->hasFocus()) markCursor();
  if (!handled && e) {
    if (!controller && (key == key::kTab || key == key::kShiftTab)) focusNextPrevChild(key == key::kTab);
    else QLineEdit::keyPressEvent(e);
  }
}

void XbpGet::typeCharacter(char c, Mark mark) {
  const char type = Get->type();
  const int width = std::abs(mark.end - mark.start);
  if (type == 'N' && (c == '.' || c == ',')) {
    Get->condClear();
    Get->toDecPos();
    return;
  }
  if (insertMode()) {
    if (width >= 1) DeleteMarked();
    Get->insert(c);
  } else if (width > 1) {
    DeleteMarked();
    Get->insert(c);
  } else {
    Get->overstrike(c);
  }
  if (Get->typeOut && type != 'L') Get->pos += 1;
}

void XbpGet::commonEnd() {
  if (!Get->buffer) Get->buffer = editBuffer();
  if (editBuffer() != *Get->buffer) {
    SetEditBuffer(Get->type() == 'N' ? RTrim(*Get->buffer) : *Get->buffer);
    Get->_assign();
    changed = !(value == original);
  }
}

// ---- mouse ----

void XbpGet::LbUp(Pos) {
  if (!Get) return;
  if (Get->type() == 'L') {
    Home();
    return;
  }
  const Mark m = queryMarked();
  Get->pos = m.start;
  if (m.start == m.end && !insertMode()) setMarked({m.start, m.start + 1});
}

void XbpGet::RbDown(Pos) {
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
}

void XbpGet::RbUp(Pos pos) {
  if (!hasFocus()) return;
  Menu& menu = contextMenu();
  enableMenuItems(*this);
  QPointer<XbpGet> self(this);
  menu.itemSelected = [self](int item) {
    if (self) self->ItemSelected(item);
  };
  menu.popUp(this, pos);
  menu.itemSelected = {};
  // The menu hands the focus back to the field it was opened on.
  if (!hasFocus() && isVisible()) {
    if (!window()->isActiveWindow()) window()->activateWindow();
    setFocus(Qt::PopupFocusReason);
  }
}

void XbpGet::mousePressEvent(QMouseEvent* e) {
  const bool fresh = mouseFocused_;
  mouseFocused_ = false;
  if (e->button() == Qt::RightButton) {
    rightPressFocused_ = !hasFocus() || fresh;
    if (rightPressFocused_) RbDown(yUpPos(this, e->position()));
    return;
  }
  QLineEdit::mousePressEvent(e);
}

void XbpGet::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    if (rightPressFocused_) rightPressFocused_ = false;  // the press only brought the focus
    else RbUp(yUpPos(this, e->position()));
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton) LbUp(yUpPos(this, e->position()));
}

void XbpGet::contextMenuEvent(QContextMenuEvent*) {
  // The field's own menu opens on the right button's release.
}

// ---- clipboard ----

void XbpGet::copyMarked() {
  if (hasSelectedText()) setClipboardText(fromQt(selectedText()));
}

XbpGet& XbpGet::CutMarked() {
  copyMarked();
  return DeleteMarked();
}

XbpGet& XbpGet::DeleteMarked() {
  if (!Get) return *this;
  const Mark m = queryMarked();
  const int n = std::abs(m.end - m.start);
  if (n == 1) {
    Get->delete_();
  } else if (n > 1) {
    Get->pos = std::max(m.start, m.end);
    for (int i = 0; i < n; ++i) Get->backSpace();
  }
  return *this;
}

XbpGet& XbpGet::PasteMarked() {
  if (!Get) return *this;
  const Mark m = queryMarked();
  const std::optional<std::string> clip = clipboardText();
  if (!clip || clip->empty()) {
    MESSAGEBEEP();
    return *this;
  }
  DeleteMarked();
  Get->pos = std::min(m.start, m.end);
  const int width = std::abs(m.end - m.start);
  const int len = static_cast<int>(clip->size());
  const int count = width <= 1 ? len : std::min(len, width);
  for (int i = 0; i < count; ++i) Get->insert((*clip)[static_cast<size_t>(i)]);
  if (insertMode() && std::max(m.start, m.end) + count > bufferLength) Get->pos = bufferLength + 1;
  return *this;
}

// ---- the context menu ----

Menu& XbpGet::contextMenu() {
  static Menu* menu = [] {
    auto* m = new Menu("XbpGet Popup");
    for (const char* caption : {"~Validate", "~Undo", "~Calendar", "", "Cu~t", "~Copy", "~Paste",
                                "~Delete", "", "Select ~All"}) {
      if (*caption) m->addItem(caption);
      else m->addSeparator();
    }
    return m;  // never destroyed: it serves every field until the program ends
  }();
  return *menu;
}

void XbpGet::InitClass() { contextMenu(); }

void XbpGet::enableMenuItems(XbpGet& field) {
  Menu& menu = contextMenu();
  for (int i = 1; i <= menu.numItems(); ++i) menu.enableItem(i);
  const char type = field.Get ? field.Get->type() : 'C';
  if (!field.postBlock && type != 'D') menu.disableItem(1);
  if (type != 'D') menu.disableItem(3);
  if (!field.changed) menu.disableItem(2);
  const Mark m = field.queryMarked();
  if (m.start == m.end) {
    menu.disableItem(5);
    menu.disableItem(6);
    menu.disableItem(8);
  }
  if (std::abs(m.start - m.end) == static_cast<int>(field.text().size())) menu.disableItem(10);
  const std::optional<std::string> clip = clipboardText();
  if (!clip || clip->empty()) menu.disableItem(7);
}

XbpGet& XbpGet::ItemSelected(int item) {
  switch (item) {
    case 1:
      if (!postValidate()) {
        messageBox(this, "Illegal data");
        giveFocus(this);
      }
      break;
    case 2: Undo(); break;
    case 5: CutMarked(); break;
    case 6: copyMarked(); break;
    case 7: PasteMarked(); break;
    case 8: DeleteMarked(); break;
    case 10: setMarked({1, static_cast<int>(text().size()) + 1}); break;
    default: break;  // 3 "~Calendar": nothing beyond bringing the text in step
  }
  if (Get && Get->hasFocus() && Get->buffer && editBuffer() != *Get->buffer) {
    SetEditBuffer(Get->type() == 'N' ? RTrim(*Get->buffer) : *Get->buffer);
    Get->_assign();
    changed = !(value == original);
  }
  return *this;
}

}  // namespace vt
