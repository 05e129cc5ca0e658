#include "platform/gui/controls.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <array>

#include "core/codepage.h"
#include "core/qt_text.h"
#include "platform/gui/controls_p.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"

namespace vt {

namespace {

// What the layer keeps for one object: a child QObject of it, so that it goes with the object.
class ControlState : public QObject {
 public:
  explicit ControlState(QObject* owner) : QObject(owner) { setObjectName(kName); }
  static constexpr const char* kName = "vtControlState";

  std::array<SlotCallback, kCallbackSlotCount> slots;
  std::vector<std::string> members;
  DataLink link;
  DataHandling handling;
  std::optional<bool> tabStop;
};

ControlState* stateOf(const QObject* object) {
  if (!object) return nullptr;
  for (QObject* child : object->children())
    if (child->objectName() == QLatin1String(ControlState::kName))
      return static_cast<ControlState*>(child);
  return nullptr;
}

ControlState& makeState(QObject* object) {
  if (ControlState* s = stateOf(object)) return *s;
  return *new ControlState(object);
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The control class a Qt widget stands for; empty for what is no control of the program's kind.
const char* controlClassOfQt(const QObject* o) {
  if (qobject_cast<const QLineEdit*>(o)) return "XbpSLE";
  if (qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QTextEdit*>(o)) return "XbpMLE";
  if (qobject_cast<const QListView*>(o)) return "XbpListBox";
  if (qobject_cast<const QPushButton*>(o)) return "XbpPushButton";
  if (qobject_cast<const QCheckBox*>(o)) return "XbpCheckBox";
  if (qobject_cast<const QRadioButton*>(o)) return "XbpRadioButton";
  if (qobject_cast<const QComboBox*>(o)) return "XbpCombobox";
  if (qobject_cast<const QAbstractSpinBox*>(o)) return "XbpSpinButton";
  if (qobject_cast<const QScrollBar*>(o)) return "XbpScrollBar";
  if (qobject_cast<const QLabel*>(o) || qobject_cast<const QGroupBox*>(o)) return "XbpStatic";
  if (o->inherits("QFrame") && std::string_view(o->metaObject()->className()) == "QFrame")
    return "XbpStatic";
  return "";
}

bool isEditControl(const QObject* o) {
  return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o) ||
         qobject_cast<const QTextEdit*>(o) || qobject_cast<const QListView*>(o) ||
         qobject_cast<const QComboBox*>(o) || qobject_cast<const QCheckBox*>(o) ||
         qobject_cast<const QRadioButton*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
}

bool isControl(const QObject* o) {
  if (!o->isWidgetType() || static_cast<const QWidget*>(o)->isWindow()) return false;
  if (o->property("vtClass").isValid()) return true;
  return *controlClassOfQt(o) != '\0';
}

bool isDialog(const QWidget* w) { return dynamic_cast<const Dialog*>(w) != nullptr; }

// A Dialog's close slot is its onClose, seen through the slot's signature.
SlotCallback dialogCloseSlot(Dialog* dialog) {
  if (!dialog->onClose) return {};
  return [f = dialog->onClose](long, long, QWidget*) {
    f();
    return true;
  };
}

void setDialogCloseSlot(Dialog* dialog, SlotCallback callback) {
  if (!callback) {
    dialog->onClose = {};
    return;
  }
  dialog->onClose = [dialog, f = std::move(callback)] { f(0, 0, dialog); };
}

bool call(QWidget* target, CallbackSlot slot, long mp1 = 0) {
  ControlState* s = stateOf(target);
  if (!s) return false;
  SlotCallback f = s->slots[static_cast<size_t>(slot) - 1];  // a copy: the callable may replace itself
  return f ? f(mp1, 0, target) : false;
}

bool hasSlot(QWidget* target, CallbackSlot slot) {
  ControlState* s = stateOf(target);
  return s && s->slots[static_cast<size_t>(slot) - 1];
}

}  // namespace

bool dispatchCallbackSlots(QWidget* target, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      if (!hasSlot(target, CallbackSlot::Keyboard)) return false;
      const int code = keyCodeOf(*static_cast<QKeyEvent*>(event));
      if (code == 0) return false;
      return call(target, CallbackSlot::Keyboard, code);
    }
    case QEvent::FocusIn:
      call(target, CallbackSlot::SetInputFocus);
      return false;
    case QEvent::WindowActivate:
      if (target->isWindow()) call(target, CallbackSlot::SetDisplayFocus);
      return false;
    case QEvent::WindowDeactivate:
      if (target->isWindow()) call(target, CallbackSlot::KillDisplayFocus);
      return false;
    case QEvent::Close:
      // A Dialog calls its onClose itself.
      if (!target->isWindow() || isDialog(target) || !hasSlot(target, CallbackSlot::Close)) return false;
      event->ignore();
      call(target, CallbackSlot::Close);
      return true;
    default:
      return false;
  }
}

SlotCallback callbackSlot(QWidget* object, CallbackSlot slot) {
  if (!object) return {};
  if (slot == CallbackSlot::Close)
    if (auto* dialog = dynamic_cast<Dialog*>(object)) return dialogCloseSlot(dialog);
  ControlState* s = stateOf(object);
  return s ? s->slots[static_cast<size_t>(slot) - 1] : SlotCallback{};
}

void setCallbackSlot(QWidget* object, CallbackSlot slot, SlotCallback callback) {
  if (!object) return;
  watchInputEvents();
  if (slot == CallbackSlot::Close)
    if (auto* dialog = dynamic_cast<Dialog*>(object)) return setDialogCloseSlot(dialog, std::move(callback));
  if (!callback && !stateOf(object)) return;
  makeState(object).slots[static_cast<size_t>(slot) - 1] = std::move(callback);
}

bool isDerivedFrom(const QObject* object, std::string_view name) {
  if (!object || name.empty()) return false;
  if (sameName(className(object), name)) return true;
  if (sameName(controlClassOfQt(object), name)) return true;
  for (const QMetaObject* m = object->metaObject(); m; m = m->superClass())
    if (sameName(m->className(), name)) return true;
  return false;
}

bool hasMember(const QObject* object, std::string_view name) {
  if (!object) return false;
  if (sameName(name, "dataLink")) return isEditControl(object);
  if (sameName(name, "tabStop")) return isControl(object);
  if (ControlState* s = stateOf(object))
    for (const auto& m : s->members)
      if (sameName(m, name)) return true;
  return false;
}

void declareMember(QObject* object, const char* name) {
  if (!hasMember(object, name)) makeState(object).members.emplace_back(name);
}

std::vector<QWidget*> childList(const QWidget* control) {
  std::vector<QWidget*> out;
  // What Qt builds inside a control (a list's viewport and scroll bars, a spin box's edit) is
  // part of the control, not a control of its own.
  if (!control || isEditControl(control) || qobject_cast<const QAbstractScrollArea*>(control) ||
      qobject_cast<const QAbstractButton*>(control))
    return out;
  for (QObject* child : control->children()) {
    if (!child->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(child);
    if (w->isWindow()) continue;
    out.push_back(w);
  }
  return out;
}

QWidget* parentOf(const QWidget* control) {
  if (!control || control->isWindow()) return nullptr;
  return control->parentWidget();
}

bool isShown(const QWidget* control) {
  if (!control) return false;
  return control->isVisibleTo(control->window()) && !(control->isWindow() && control->isHidden());
}

namespace {
// While the program itself brings a page to the front, no page's tabActivate slot is called.
bool gTurningPage = false;
}  // namespace

void toFront(QWidget* control) {
  if (!control) return;
  for (QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
    if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
      if (tabs->indexOf(control) >= 0) {
        gTurningPage = true;
        tabs->setCurrentWidget(control);
        gTurningPage = false;
        return;
      }
      break;
    }
    if (!qobject_cast<QStackedWidget*>(p)) break;
  }
  control->raise();
}

bool tabStop(const QWidget* control) {
  if (!control) return false;
  if (ControlState* s = stateOf(control); s && s->tabStop) return *s->tabStop;
  return (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

void setTabStop(QWidget* control, bool on) {
  if (!control) return;
  makeState(control).tabStop = on;
  const Qt::FocusPolicy policy = control->focusPolicy();
  if (on) control->setFocusPolicy(policy == Qt::NoFocus ? Qt::TabFocus
                                                        : Qt::FocusPolicy(policy | Qt::TabFocus));
  else if (policy & Qt::TabFocus)
    control->setFocusPolicy((policy & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus);
}

int frameState(const QWidget* widget) {
  if (!widget || !widget->isWindow()) return fs::kNormal;
  if (widget->isMinimized()) return fs::kMinimized;
  if (widget->isMaximized()) return fs::kMaximized;
  return fs::kNormal;
}

void setFrameState(QWidget* window, int state) {
  if (!window || !window->isWindow()) return;
  switch (state) {
    case fs::kMinimized: window->showMinimized(); break;
    case fs::kMaximized: window->showMaximized(); break;
    default: window->showNormal(); break;
  }
}

void setModalState(QWidget* window, int state) {
  if (!window) return;
  window = window->window();
  setWindowModal(window, state == 2);
}

void messageBox(QWidget* owner, std::string_view text, std::string_view title) {
  QMessageBox box(owner ? owner->window() : nullptr);
  box.setWindowTitle(toQt(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(toQt(text));
  box.setStandardButtons(QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

std::optional<std::string> clipboardText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return std::nullopt;
  std::string out;
  for (char32_t ch : data->text().toUcs4()) {
    unsigned char byte;
    if (unicodeToCp437(ch, byte)) out += static_cast<char>(byte);
  }
  return out;
}

void setClipboardText(std::string_view text) { QGuiApplication::clipboard()->setText(toQt(text)); }

void setDataLink(QWidget* control, DataLink link) {
  if (control) makeState(control).link = std::move(link);
}

DataLink dataLink(const QWidget* control) {
  ControlState* s = stateOf(control);
  return s ? s->link : DataLink{};
}

void setDataHandling(QWidget* control, DataHandling handling) {
  if (control) makeState(control).handling = std::move(handling);
}

namespace {

std::string valueText(const Value& v) {
  switch (v.type()) {
    case Value::Type::Text:
    case Value::Type::Memo: return v.text();
    case Value::Type::Number: return std::to_string(v.number());
    case Value::Type::Logical: return v.logical() ? "T" : "F";
    case Value::Type::Date: return DTOC(v.date());
    default: return {};
  }
}

}  // namespace

void setData(QWidget* control) {
  ControlState* s = stateOf(control);
  if (!s) return;
  if (s->handling.setData) return s->handling.setData();
  if (!s->link) return;
  const Value v = s->link(std::nullopt);
  if (auto* sle = qobject_cast<QLineEdit*>(control)) sle->setText(toQt(valueText(v)));
  else if (auto* mle = qobject_cast<QPlainTextEdit*>(control)) mle->setPlainText(toQt(valueText(v)));
  else if (auto* list = qobject_cast<QListWidget*>(control)) {
    if (v.isNumber()) list->setCurrentRow(int(v.number()) - 1);
    else for (int i = 0; i < list->count(); ++i)
      if (fromQt(list->item(i)->text()) == v.text()) list->setCurrentRow(i);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setChecked(v.logical());
  else if (auto* combo = qobject_cast<QComboBox*>(control)) combo->setCurrentText(toQt(valueText(v)));
  else if (auto* spin = qobject_cast<QSpinBox*>(control)) spin->setValue(int(v.number()));
}

void getData(QWidget* control) {
  ControlState* s = stateOf(control);
  if (!s) return;
  if (s->handling.getData) return s->handling.getData();
  if (!s->link) return;
  Value v;
  if (auto* sle = qobject_cast<QLineEdit*>(control)) v = fromQt(sle->text());
  else if (auto* mle = qobject_cast<QPlainTextEdit*>(control)) v = fromQt(mle->toPlainText());
  else if (auto* list = qobject_cast<QListWidget*>(control)) v = list->currentRow() + 1;
  else if (auto* button = qobject_cast<QAbstractButton*>(control)) v = button->isChecked();
  else if (auto* combo = qobject_cast<QComboBox*>(control)) v = fromQt(combo->currentText());
  else if (auto* spin = qobject_cast<QSpinBox*>(control)) v = spin->value();
  else return;
  s->link(v);
}

bool dataLinkSet(const QWidget* control) {
  ControlState* s = stateOf(control);
  if (!s) return false;
  if (s->handling.linked) return s->handling.linked();
  return static_cast<bool>(s->link);
}

namespace {
template <class W>
W* placed(W* control, const char* name, Pos pos, Size size) {
  setClassName(control, name);
  setPosAndSize(control, pos, size);
  control->show();
  return control;
}
}  // namespace

QLineEdit* makeSLE(QWidget* parent, Pos pos, Size size) {
  return placed(new QLineEdit(parent), "XbpSLE", pos, size);
}

QPlainTextEdit* makeMLE(QWidget* parent, Pos pos, Size size) {
  auto* mle = placed(new QPlainTextEdit(parent), "XbpMLE", pos, size);
  mle->setTabChangesFocus(true);
  return mle;
}

QListWidget* makeListBox(QWidget* parent, Pos pos, Size size) {
  return placed(new QListWidget(parent), "XbpListBox", pos, size);
}

QWidget* makeTabPage(QTabWidget* tabs, std::string_view caption) {
  auto* page = new QWidget;
  setClassName(page, "XbpTabPage");
  tabs->addTab(page, buttonCaption(caption));
  if (!tabs->property("vtTabActivate").toBool()) {
    tabs->setProperty("vtTabActivate", true);
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs](int index) {
      if (gTurningPage) return;
      if (QWidget* front = tabs->widget(index)) call(front, CallbackSlot::TabActivate);
    });
  }
  return page;
}

}  // namespace vt
