#include "editing/appointment/appointment_editor_p.h"
#include "editing/appointment/appointment_fields.h"

#include "app/branding.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "clients/editor/client_locator.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "platform/gui/browse.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/widgets.h"
#include "platform/gui/resources.h"
#include "platform/tables/work_area.h"
#include "ui/common/memo_editor.h"
#include "ui/common/sound_cues.h"
#include "views/common/daily_schedule.h"
#include "views/common/schedule_cursor.h"
#include "views/common/ui/daily_later.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace vt {

AppointmentSession& appointmentSession() {
  static AppointmentSession session;
  return session;
}

AppointmentEditorHooks& appointmentEditorHooks() {
  static AppointmentEditorHooks hooks;
  return hooks;
}

std::function<ScheduleColumn*(int, int)>& appointmentColumnSource() {
  static std::function<ScheduleColumn*(int, int)> source = [](int view, int) -> ScheduleColumn* {
    return view == 1 ? dailyColumn() : nullptr;
  };
  return source;
}

namespace appt {

namespace {

// The frame's geometry: positions are from the lower left corner of the parent of height h.
QRect at(int x, int y, int w, int height, int parentHeight) { return QRect(x, parentHeight - y - height, w, height); }

void setColours(QWidget* w, int fg, int bg) {
  QPalette p = w->palette();
  p.setColor(QPalette::Text, colorOf(fg));
  p.setColor(QPalette::Base, colorOf(bg));
  w->setPalette(p);
}

QLabel* recessedDisplay(QWidget* parent, QRect r, const std::string& caption) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::Panel);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setGeometry(r);
  auto* label = new QLabel(toQt(caption), frame);
  label->setGeometry(2, 2, r.width() - 4, r.height() - 4);
  label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  setFontName(label, "10.Courier");
  return label;
}

// "~Save" -> "&Save".
QString caption(std::string_view text) {
  QString out = toQt(text);
  out.replace("&", "&&");
  out.replace("~", "&");
  return out;
}

const char* kMiddleDot = "\xFA";

}  // namespace

// The client field: Enter, Tab, Esc, Up and Down are the editor's; every other key is applied by
// the field first and then runs the type-ahead search.
class AppointmentEditor::ClientField : public QLineEdit {
 public:
  ClientField(AppointmentEditor* editor, QWidget* parent) : QLineEdit(parent), editor_(editor) {}

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
        keyPressEvent(k);
        return true;
      }
    }
    return QLineEdit::event(e);
  }
  void keyPressEvent(QKeyEvent* k) override {
    switch (k->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        if (editor_->listOpen_) return editor_->closeLookUp(false);
        deselect();
        editor_->type_->setFocus(Qt::TabFocusReason);
        return;
      case Qt::Key_Escape:
        if (editor_->listOpen_) return editor_->closeLookUp(false);
        editor_->done(QDialog::Rejected);  // silently
        return;
      case Qt::Key_Up:
      case Qt::Key_Down:
        if (editor_->listOpen_) {
          editor_->list_->moveCursorBy(k->key() == Qt::Key_Up ? -1 : 1);
          editor_->lookUpMoved();
          return;
        }
        return editor_->clientKey(k->key() == Qt::Key_Up ? FindKey::Up : FindKey::Down);
      case Qt::Key_Backspace:
      case Qt::Key_Left:
        QLineEdit::keyPressEvent(k);
        return editor_->clientKey(k->key() == Qt::Key_Left ? FindKey::Left : FindKey::Backspace);
      default:
        break;
    }
    const QString t = k->text();
    QLineEdit::keyPressEvent(k);
    if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
      editor_->clientKey(FindKey::Char);
  }
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    QTimer::singleShot(0, this, [this] {
      if (hasFocus()) selectAll();
    });
  }
  void wheelEvent(QWheelEvent* e) override {
    const int steps = e->angleDelta().y() > 0 ? -1 : 1;  // away from the user: back
    if (hasFocus() && !text().isEmpty() && !editor_->clientAtEnd())
      editor_->wheelOnClient(steps);
    else
      editor_->clientKey(steps < 0 ? FindKey::Up : FindKey::Down);
    e->accept();
  }

 private:
  AppointmentEditor* editor_;
};

AppointmentEditor::AppointmentEditor(const EditorRequest& request, const SlotRecord& slot)
    : QDialog(request.parent), req_(request), session_(appointmentSession()) {
  cursor_ = std::make_unique<ClientTableCursor>(*req_.clients);
  build(slot);
}

AppointmentEditor::~AppointmentEditor() = default;

QWidget* AppointmentEditor::clientWidget() const { return client_ ? static_cast<QWidget*>(client_) : fixedClient_; }
QWidget* AppointmentEditor::lookUpButton() const { return lookUp_; }
QWidget* AppointmentEditor::lookUpList() const { return list_; }

void AppointmentEditor::build(const SlotRecord& slot) {
  const Settings& s = settings();
  interval_ = std::max(1, s.Schedule_Interval);
  viewOnly_ = s.IsViewOnly;
  rowKey_ = slot.key;
  newBooking_ = slot.key.empty();
  apptLength_ = std::max<long>(interval_, slot.length);
  session_.lClientFixed = viewOnly_ || (s.lVerifyAvailability && !slot.key.empty());
  lengths_ = s.aAppointmentLength;

  const int height = editorHeight(s.nApptFields);
  setFixedSize(400, height);
  setWindowModality(Qt::ApplicationModal);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(QIcon(picture(1001)));
  setFontName(this, "8.Arial");
  setObjectName("AppointmentEditor");
  const std::string weekday = req_.columnData ? CDOW(req_.columnData->date) : std::string();
  setWindowTitle(toQt(editorTitle(req_.row, interval_, s.Day_Start, req_.view, weekday, req_.personName)));

  // The frame: {7, 45} of the drawing area's size less {14, 46}.
  auto* frame = new QGroupBox(this);
  frame->setGeometry(at(7, 45, 400 - 14, height - 46, height));
  box_ = frame;
  const int h = frame->height();
  auto title = [&](int y, const std::string& text) {
    auto* l = new QLabel(toQt(text), box_);
    l->setGeometry(at(9, y, 88, 20, h));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  };

  // The client.
  title(h - 40, s.cClientLabel + " Name");
  tables::WorkArea& clients = *req_.clients;
  ClientChoice shown;
  bool missing = false;
  if (slot.key.empty()) {
    if (SETCLIENTLOCATOR(clients)) shown = currentClient(clients);
  } else if (seekClient(clients, slot.key)) {
    shown = currentClient(clients);
  } else {
    missing = true;
    // A fixed client no longer on file keeps the row's own key.
    if (session_.lClientFixed) shown = {"", slot.key};
  }
  session_.aClientData = shown;
  if (session_.lClientFixed) {
    fixedClient_ = recessedDisplay(box_, at(110, h - 40, 250, 20, h), shown.name);
    setColours(fixedClient_, 1, 0);
  } else {
    client_ = new ClientField(this, box_);
    client_->setGeometry(at(110, h - 40, 240, 20, h));
    client_->setText(toQt(shown.name));
    client_->setObjectName("ClientField");
    field_.text = shown.name;
    if (missing) {
      // The existing appointment's client is gone: the other fields refuse the focus.
      clients.goBottom();
      clients.skip(1);
    }
    // LOOKUPBUTTON: a recessed white frame touching the field, a raised box, the icon.
    lookUpFrame_ = new QFrame(box_);
    lookUpFrame_->setFrameShape(QFrame::Panel);
    lookUpFrame_->setFrameShadow(QFrame::Sunken);
    lookUpFrame_->setAutoFillBackground(true);
    QPalette p = lookUpFrame_->palette();
    p.setColor(QPalette::Window, colorOf(-2));
    lookUpFrame_->setPalette(p);
    lookUpFrame_->setGeometry(at(110 + 240, h - 40, 20, 20, h));
    lookUp_ = new QToolButton(lookUpFrame_);
    lookUp_->setGeometry(2, 2, 16, 16);
    lookUp_->setIcon(QIcon(picture(1004)));
    lookUp_->setIconSize(QSize(12, 12));
    lookUp_->setFocusPolicy(Qt::NoFocus);
    lookUp_->setObjectName("LookUpButton");
    lookUp_->setToolTip(toQt("Browse " + s.cClientLabel + " Database"));
    connect(lookUp_, &QToolButton::pressed, this, [this] {
      CLICK();
      if (listOpen_)
        closeLookUp(false);
      else
        openLookUp();
    });
  }

  // The type.
  title(h - 65, s.cTypeLabel);
  const std::string cType = APPTTYPENAME(std::max(1, slot.typeIndex));
  const std::string personCode = req_.columnData ? req_.columnData->personCode : currentPosition().Person_Code;
  typeMap_ = typeLines(s.aApptTypeList, personCode);
  if (viewOnly_) {
    fixedType_ = recessedDisplay(box_, at(110, h - 65, 250, 20, h), cType);
  }
  type_ = new QComboBox(box_);
  type_->setObjectName("TypeBox");
  type_->setEditable(false);
  type_->setGeometry(at(110, h - 65, 260, 20, h));
  int line = lineOf(typeMap_, cType);
  if (line < 0 && slot.typeIndex >= 1 && slot.typeIndex <= static_cast<int>(s.aApptTypeList.size())) {
    const ApptType& t = s.aApptTypeList[static_cast<size_t>(slot.typeIndex - 1)];
    typeMap_.push_back({slot.typeIndex, t.color, t.minutes, t.fee, t.name});
    line = static_cast<int>(typeMap_.size()) - 1;
  }
  for (const TypeLine& l : typeMap_) type_->addItem(toQt(l.name));
  type_->setCurrentIndex(line);
  connect(type_, &QComboBox::activated, this, [this](int i) { typeChosen(i); });
  type_->installEventFilter(this);
  if (viewOnly_) type_->hide();

  // Save.
  if (!viewOnly_) {
    save_ = new QPushButton(caption("~Save"), this);
    save_->setGeometry(at(25, 8, 95, 30, height));
    save_->setToolTip("Save Appointment Data");
    save_->setAutoDefault(false);
    QFont bold = font();
    bold.setBold(true);
    save_->setFont(bold);
    connect(save_, &QPushButton::clicked, this, [this] {
      if (listOpen_)
        lookUpPick();
      else
        trySave();
    });
  }

  buildLengths();
  buildComments(slot.notes);
  if (s.nApptFields > 0) PLACEAPPTFIELDS(box_, slot.customValues);

  cancel_ = new QPushButton(viewOnly_ ? QString("OK") : caption("~Cancel"), this);
  cancel_->setGeometry(at(400 - 120, 8, 95, 30, height));
  cancel_->setAutoDefault(false);
  {
    QFont bold = font();
    bold.setBold(true);
    cancel_->setFont(bold);
  }
  if (!viewOnly_) cancel_->setToolTip(toQt(std::string("Cancel and Exit [Alt") + kMiddleDot + "C]"));
  connect(cancel_, &QPushButton::clicked, this, [this] {
    CLICK();
    if (listOpen_)
      closeLookUp(false);
    else
      done(QDialog::Rejected);
  });

  if (slot.length == 0) apptLength_ = checkTypeLen();

  // Centred on the desktop.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect g = screen->availableGeometry();
    move(g.center() - QPoint(width() / 2, height / 2));
  }
}

void AppointmentEditor::buildLengths() {
  const int h = box_->height();
  auto* group = new QGroupBox("Length of Appt.", box_);
  group->setGeometry(at(8, h - 234, 95, 160, h));
  auto* buttons = new QButtonGroup(group);
  buttons->setExclusive(false);
  const std::vector<SlotRecord> noRows;
  const std::vector<SlotRecord>& rows = req_.columnData ? req_.columnData->rows : noRows;
  enabled_ = lengthButtonsEnabled(rows, req_.row, lengths_, apptLength_, interval_, viewOnly_);
  for (size_t i = 0; i < lengths_.size(); ++i) {
    auto* b = new QRadioButton(toQt(lengths_[i].label), group);
    b->setGeometry(at(10, 140 - 16 * static_cast<int>(i + 1), 80, 16, 160));
    b->setAutoExclusive(false);
    b->setFocusPolicy(Qt::ClickFocus);
    b->setChecked(lengths_[i].minutes == apptLength_);
    b->setEnabled(enabled_[i]);
    b->installEventFilter(this);
    buttons->addButton(b, static_cast<int>(i));
    const int minutes = lengths_[i].minutes;
    connect(b, &QRadioButton::clicked, this, [this, b, minutes] {
      for (QRadioButton* o : radios_) o->setChecked(o == b);
      b->setFocus();
      apptLength_ = minutes;
    });
    radios_.push_back(b);
  }
}

void AppointmentEditor::buildComments(const std::string& text) {
  const int h = box_->height();
  auto* group = new QGroupBox("Comments", box_);
  group->setGeometry(at(110, h - 234, 260, 160, h));
  openingComments_ = AllTrim(text);
  comments_ = new QPlainTextEdit(group);
  comments_->setObjectName("Comments");
  comments_->setGeometry(at(8, 8, 244, 136, 160));
  comments_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  comments_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  comments_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  comments_->setTabChangesFocus(true);
  comments_->setFocusPolicy(Qt::ClickFocus);
  comments_->setPlainText(toQt(openingComments_));
  comments_->installEventFilter(this);
  if (viewOnly_) {
    comments_->setContextMenuPolicy(Qt::NoContextMenu);
  } else {
    comments_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(comments_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { commentsMenu(p); });
  }
}

void AppointmentEditor::commentsMenu(const QPoint& pos) {
  QMenu menu(caption("~Memo Menu"), comments_);
  menu.setObjectName("MemoMenu");
  menu.addAction(caption("~Clear"), comments_, [this] { comments_->clear(); });
  if (!openingComments_.empty())
    menu.addAction(caption("~Restore Original"), comments_,
                   [this] { comments_->setPlainText(toQt(openingComments_)); });
  menu.addAction(caption("C~opy"), comments_, &QPlainTextEdit::copy);
  menu.addAction(caption("C~ut"), comments_, &QPlainTextEdit::cut);
  menu.addAction(caption("~Paste"), comments_, &QPlainTextEdit::paste);
  menu.exec(comments_->mapToGlobal(pos));
}

bool AppointmentEditor::clientAtEnd() const { return !session_.lClientFixed && req_.clients->eof(); }

void AppointmentEditor::applyFieldState(const FindField& f) {
  client_->setText(toQt(f.text));
  if (f.markLength > 0)
    client_->setSelection(f.markStart, f.markLength);
  else
    client_->setCursorPosition(f.markStart);
  if (f.missed)
    setColours(client_, 0, 3);
  else
    setColours(client_, 1, 0);
}

void AppointmentEditor::clientKey(FindKey key) {
  if (!client_) return;
  field_.text = fromQt(client_->text());
  if (client_->hasSelectedText()) {
    field_.markStart = client_->selectionStart();
    field_.markLength = static_cast<int>(client_->selectedText().size());
  } else {
    field_.markStart = client_->cursorPosition();
    field_.markLength = 0;
  }
  FindOutcome out = autoFind(key, field_, *cursor_);
  if (out.exit) {
    done(QDialog::Rejected);
    return;
  }
  if (out.chose) session_.aClientData = out.choice;
  if (out.clink) CLINK();
  applyFieldState(field_);
  if (listOpen_ && out.chose && !req_.clients->eof()) {
    // The list follows the client found.
    const uint32_t rec = req_.clients->recNo();
    for (size_t i = 0; i < listRows_.size(); ++i)
      if (listRows_[i].first == rec) {
        list_->moveCursorBy(static_cast<int>(i + 1) - list_->cargo);
        break;
      }
  }
}

void AppointmentEditor::wheelOnClient(int steps) {
  cursor_->skip(steps);
  if (cursor_->atEnd()) return;
  session_.aClientData = {cursor_->displayName(), cursor_->code()};
  client_->setText(toQt(session_.aClientData.name));
  client_->deselect();
  client_->setCursorPosition(static_cast<int>(client_->text().size()));
}

void AppointmentEditor::checkForClient() {
  if (!clientAtEnd()) return;
  CLINK();
  QTimer::singleShot(0, this, [this] {
    if (client_) client_->setFocus(Qt::OtherFocusReason);
  });
}

long AppointmentEditor::checkTypeLen() {
  const int line = type_->currentIndex();
  if (line < 0 || line >= static_cast<int>(typeMap_.size())) return apptLength_;
  int current = -1;
  for (size_t i = 0; i < radios_.size(); ++i)
    if (radios_[i]->isChecked()) {
      current = static_cast<int>(i);
      break;
    }
  const TypeLengthChoice c =
      checkTypeLength(typeMap_[static_cast<size_t>(line)].minutes, lengths_, enabled_, apptLength_, current);
  if (typeMap_[static_cast<size_t>(line)].minutes == 0) return apptLength_;
  for (size_t i = 0; i < radios_.size(); ++i) radios_[i]->setChecked(static_cast<int>(i) == c.selected);
  if (c.clink) CLINK();
  return c.length;
}

void AppointmentEditor::checkTypeFee() {
  const int line = type_->currentIndex();
  if (line < 0 || line >= static_cast<int>(typeMap_.size())) return;
  if (settings().nApptFeeField > 0) setApptFieldFee(typeMap_[static_cast<size_t>(line)].fee);
}

void AppointmentEditor::setRadioButtonFocus(bool click) {
  for (QRadioButton* b : radios_)
    if (b->isChecked()) return b->setFocus(Qt::OtherFocusReason);
  if (!radios_.empty()) {
    radios_.front()->setFocus(Qt::OtherFocusReason);
    if (click) CLICK();
  }
}

void AppointmentEditor::typeChosen(int) {
  CLICK();
  apptLength_ = checkTypeLen();
  checkTypeFee();
}

bool AppointmentEditor::eventFilter(QObject* watched, QEvent* event) {
  const bool isRadio = std::find(radios_.begin(), radios_.end(), watched) != radios_.end();
  if (event->type() == QEvent::FocusIn && (watched == type_ || watched == comments_ || isRadio)) {
    checkForClient();
  } else if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const bool next = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab;
    if (next && watched == type_) {
      apptLength_ = checkTypeLen();
      setRadioButtonFocus(false);
      return true;
    }
    if (next && isRadio) {
      comments_->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (watched == list_) {
      if (k->key() == Qt::Key_Escape || next) {
        closeLookUp(false);
        return true;
      }
      if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
        list_->moveCursorBy(k->key() == Qt::Key_Up ? -1 : 1);
        lookUpMoved();
        return true;
      }
      const QString t = k->text();
      if (!t.isEmpty() && t.at(0).isLetterOrNumber()) {
        client_->selectAll();
        client_->setFocus(Qt::OtherFocusReason);
        QKeyEvent copy(QEvent::KeyPress, k->key(), k->modifiers(), t);
        QApplication::sendEvent(client_, &copy);
        return true;
      }
    }
  } else if (event->type() == QEvent::Wheel && (watched == type_ || watched == comments_ || isRadio)) {
    auto* w = static_cast<QWheelEvent*>(event);
    const int key = w->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(watched, &press);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void AppointmentEditor::reject() {
  if (listOpen_) return closeLookUp(false);
  QDialog::reject();
}

void AppointmentEditor::closeEvent(QCloseEvent* event) {
  CLICK();
  if (listOpen_) closeLookUp(false);
  saved_ = false;
  QDialog::closeEvent(event);
}

bool AppointmentEditor::okToSaveAppt() {
  const Settings& s = settings();
  SaveCheckInput in;
  in.clientFixed = session_.lClientFixed;
  in.clientText = client_ ? fromQt(client_->text()) : session_.aClientData.name;
  in.clientAtEnd = clientAtEnd();
  in.clientCode = session_.aClientData.code;
  in.typeText = viewOnly_ ? fromQt(fixedType_->text()) : fromQt(type_->currentText());
  in.newBooking = newBooking_;
  in.doubleBookWarning = s.DoubleBookWarning;
  for (size_t i = 0; i < radios_.size(); ++i)
    if (radios_[i]->isChecked()) {
      in.selectedLength = static_cast<int>(i);
      in.selectedEnabled = radios_[i]->isEnabled();
      break;
    }
  SaveCheckHooks hooks;
  hooks.click = [] { CLICK(); };
  hooks.clink = [] { CLINK(); };
  hooks.focusClient = [this] {
    if (client_) client_->setFocus(Qt::OtherFocusReason);
  };
  hooks.alert = [this](const std::string& text) { ALERTBOX(this, text); };
  hooks.alertActive = [this](const std::string& code) { return clientAlertSet(*req_.clients, code); };
  hooks.clientAlert = [this] { return clientAlert(); };
  hooks.alreadyScheduled = [this](const std::string& code) { return alreadyScheduled(code); };
  return okToSave(in, hooks, s.cClientLabel, s.cTypeLabel, session_.lHasAlertField.value_or(false));
}

void AppointmentEditor::trySave() {
  if (viewOnly_) return;
  if (okToSaveAppt()) {
    saved_ = true;
    done(QDialog::Accepted);
  }
}

bool AppointmentEditor::alreadyScheduled(const std::string& code) {
  tables::WorkArea* schedule = req_.schedule;
  if (!schedule) return false;
  ScheduleDayScan days(*schedule);
  const Date today = appointmentEditorHooks().today ? appointmentEditorHooks().today() : Date::today();
  const ScheduledHit hit = findScheduled(days, code, today, settings().nSearch_Days);
  if (!hit.found) return false;
  std::optional<ClientNotes> client = readClientNotes(*req_.clients, code);
  const std::string text = alreadyScheduledText(client ? client->name : session_.aClientData.name, hit.date,
                                                PERSONNAME(hit.personCode, 0));
  return !ISCONFIRMED(this, text, 3001, "Whistle.Wav", {"Continue", "Cancel"});
}

// CLIENTALERT: the client's alert; true when the user cancelled.
bool AppointmentEditor::clientAlert() {
  const Settings& s = settings();
  QWidget* focus = QApplication::focusWidget();
  QDialog box(this);
  box.setObjectName("ClientAlert");
  box.setWindowTitle(toQt(" An Important Message from " + branding().System_ShortName));
  box.setFixedSize(440, 140);
  box.setFont(font());
  box.setWindowIcon(QIcon(picture(1000)));
  auto* raised = new QFrame(&box);
  raised->setFrameShape(QFrame::Panel);
  raised->setFrameShadow(QFrame::Raised);
  raised->setGeometry(at(15, 13, 86, 89, 140));
  auto* bitmap = new QLabel(raised);
  bitmap->setGeometry(2, 2, 81, 84);
  bitmap->setPixmap(picture(3011).scaled(81, 84, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  auto* text = new QLabel(toQt(s.cClientLabel + " Alert Is Active!\nPlease Check " + s.cClientLabel + " Notes."), &box);
  text->setObjectName("AlertText");
  text->setGeometry(at(115, 65, 305, 35, 140));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  setFontName(text, "10.Verdana Bold");
  QPalette p = text->palette();
  p.setColor(QPalette::WindowText, colorOf(10));
  text->setPalette(p);
  auto* line = new QFrame(&box);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Raised);
  line->setGeometry(at(115, 60, 305, 2, 140));
  int status = 0;
  auto button = [&](const char* cap, int x) {
    auto* b = new QPushButton(caption(cap), &box);
    b->setGeometry(at(x, 22, 80, 25, 140));
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* ignore = button("~Ignore", 120);
  QPushButton* notes = button("Display ~Notes", 228);
  QPushButton* cancel = button("~Cancel", 440 - 100);
  connect(ignore, &QPushButton::clicked, &box, [&] {
    CLICK();
    status = 1;
    box.done(1);
  });
  connect(cancel, &QPushButton::clicked, &box, [&] {
    CLICK();
    status = -1;
    box.done(0);
  });
  connect(notes, &QPushButton::clicked, &box, [&] { editClientNotes(&box); });
  // The keys: I, C (and Alt+A), N, Esc.
  struct Keys : QObject {
    QPushButton *ignore, *cancel, *notes;
    int* status;
    QDialog* box;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::KeyPress) return false;
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Escape) {
        *status = -1;
        box->done(0);
        return true;
      }
      const bool alt = k->modifiers() & Qt::AltModifier;
      if (k->key() == Qt::Key_I) return ignore->animateClick(), true;
      if (k->key() == Qt::Key_C || (alt && k->key() == Qt::Key_A)) return cancel->animateClick(), true;
      if (k->key() == Qt::Key_N) return notes->animateClick(), true;
      return false;
    }
  } keys;
  keys.ignore = ignore;
  keys.cancel = cancel;
  keys.notes = notes;
  keys.status = &status;
  keys.box = &box;
  box.installEventFilter(&keys);
  for (QPushButton* b : {ignore, notes, cancel}) b->installEventFilter(&keys);
  box.setWindowModality(Qt::ApplicationModal);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    box.move(screen->availableGeometry().center() - QPoint(220, 70));
  QTimer::singleShot(0, &box, [] { WHISTLE(); });
  box.exec();
  giveFocus(focus);
  return status < 1;
}

// EDITCLIENTNOTES: the chosen client's notes and alert flag, written at once under a record lock.
void AppointmentEditor::editClientNotes(QWidget* owner) {
  const Settings& s = settings();
  const bool locked = appt::editClientNotes(*req_.clients, session_.aClientData.code, [&](ClientNotes& n) {
    CLICK();
    MemoEditorRequest r;
    r.oParent = owner;
    r.cTitle = s.cClientLabel + " Notes for " + n.name;
    r.cText = n.notes;
    r.aPos = session_.aNotesEditorPos;
    r.aSize = {525, 350};
    r.cHeading = "Add or Modify " + s.cClientLabel + " Notes as Required";
    r.lWordWrap = true;
    r.nIcon = Empty(n.notes) ? 1250 : 1200;
    r.nAlert = n.alert ? 2 : 1;
    const auto& editor = appointmentEditorHooks().memoEditor;
    const bool ok = editor ? editor(r) : MEMOEDITOR(r);
    session_.aNotesEditorPos = r.aPos;
    if (ok) {
      n.notes = r.cText;
      n.alert = r.nAlert == 2;
    }
    return ok;
  });
  if (!locked) CLINK();
}

Booking AppointmentEditor::booking() const {
  Booking b;
  b.client = session_.aClientData;
  const int line = type_->currentIndex();
  b.typePosition = (line >= 0 && line < static_cast<int>(typeMap_.size())) ? typeMap_[static_cast<size_t>(line)].position : 1;
  b.length = apptLength_;
  b.comments = fromQt(comments_->toPlainText().replace("\n", "\r\n"), ' ');
  b.customValues = settings().nApptFields > 0 ? PUTAPPTFIELDDATA() : std::string(" ");
  const Date today = appointmentEditorHooks().today ? appointmentEditorHooks().today() : Date::today();
  b.bookedBy = bookedBy(runState().cUserName, DTOC(today));
  return b;
}

// ---- the look-up list ----

void AppointmentEditor::openLookUp() {
  if (!client_ || listOpen_) return;
  const Settings& s = settings();
  tables::WorkArea& clients = *req_.clients;
  clients.setOrder("Name");
  // Place the table.
  const std::string text = Trim(fromQt(client_->text()));
  if (text.empty()) {
    if (!SETCLIENTLOCATOR(clients)) clients.goTop();
  } else if (clients.eof()) {
    client_->clear();
    field_.missed = false;
    setColours(client_, 1, 0);
    if (field_.cargo > 0)
      clients.goTo(field_.cargo);
    else
      clients.goTop();
  } else {
    cursor_->seekName(Upper(text));
  }
  const uint32_t at_ = clients.eof() ? 0 : clients.recNo();

  // The rows in name order.
  listRows_.clear();
  for (clients.goTop(); !clients.eof(); clients.skip()) listRows_.push_back({clients.recNo(), CLIENTLASTNAMEFIRST(clients)});
  int start = static_cast<int>(listRows_.size());
  for (size_t i = 0; i < listRows_.size(); ++i)
    if (listRows_[i].first == at_) start = static_cast<int>(i + 1);
  if (at_ > 0)
    clients.goTo(at_);
  else {
    clients.goBottom();
    clients.skip(1);
  }

  // Borrow the buttons.
  lookUp_->setToolTip(toQt("Close " + s.cClientLabel + " Browser"));
  if (save_) {
    save_->setText("Select");
    save_->setToolTip(toQt("Select Highlighted " + s.cClientLabel));
  }
  cancel_->setToolTip(toQt("Close " + s.cClientLabel + " Browser"));
  addNew_ = new QPushButton(caption("~Add New"), this);
  addNew_->setObjectName("AddNewButton");
  addNew_->setGeometry(at(400 / 2 - 50, 8, 100, 30, height()));
  QFont bold = font();
  bold.setBold(true);
  addNew_->setFont(bold);
  addNew_->setAutoDefault(false);
  addNew_->setToolTip(toQt("Add a New " + s.cClientLabel + " Record"));
  connect(addNew_, &QPushButton::clicked, this, [this] { lookUpAddNew(); });
  addNew_->show();

  // The list over the type box and the comments.
  const int h = box_->height();
  listFrame_ = new QFrame(box_);
  listFrame_->setFrameShape(QFrame::Panel);
  listFrame_->setFrameShadow(QFrame::Sunken);
  listFrame_->setGeometry(at(110, h - 40 - 194, 260, 194, h));
  list_ = new Browse(listFrame_, Pos{2, 2}, Size{256, 190});
  list_->setObjectName("ClientLookUpList");
  list_->lastPosition = [this] { return static_cast<int>(listRows_.size()); };
  list_->skip = [this](int n, Browse& b) {
    const int to = std::clamp(b.cargo + n, 1, std::max(1, static_cast<int>(listRows_.size())));
    const int moved = to - b.cargo;
    b.cargo = to;
    return moved;
  };
  list_->goTop = [](Browse& b) { b.cargo = 1; };
  list_->goBottom = [this](Browse& b) { b.cargo = std::max(1, static_cast<int>(listRows_.size())); };
  auto column = std::make_unique<BrowseColumn>();
  for (const PresParam& p : PRESPARAM(3)) column->setPresentation(p.code, p.number, p.text);
  column->width = 252;
  column->data = [this](int row) {
    return row >= 1 && row <= static_cast<int>(listRows_.size()) ? listRows_[static_cast<size_t>(row - 1)].second
                                                                 : std::string();
  };
  list_->addColumn(std::move(column));
  list_->itemSelected = [this] { lookUpPick(); };
  list_->itemMarked = [this] { lookUpMoved(); };
  list_->rightClick = [this](Pos pos, int row) {
    if (row < 1 || row > static_cast<int>(listRows_.size())) return;
    list_->moveCursorBy(row - list_->cargo);
    req_.clients->goTo(listRows_[static_cast<size_t>(row - 1)].first);
    if (appointmentEditorHooks().clientPeek) appointmentEditorHooks().clientPeek(list_, pos, row);
  };
  list_->installEventFilter(this);
  list_->refreshAll();
  list_->cargo = std::max(1, start);
  list_->stabilize();
  listFrame_->show();
  listFrame_->raise();
  listOpen_ = true;
  client_->setFocus(Qt::OtherFocusReason);
}

void AppointmentEditor::lookUpMoved() {
  if (!list_ || listRows_.empty()) return;
  const auto& row = listRows_[static_cast<size_t>(std::clamp(list_->cargo, 1, static_cast<int>(listRows_.size())) - 1)];
  req_.clients->goTo(row.first);
  client_->setText(toQt(row.second));
  client_->deselect();
}

void AppointmentEditor::restoreClientField() {
  const ClientChoice& c = session_.aClientData;
  client_->setText(toQt(c.name));
  field_.missed = false;
  setColours(client_, 1, 0);
  if (c.code.empty() || !seekClient(*req_.clients, c.code)) req_.clients->goTop();
}

void AppointmentEditor::closeLookUp(bool picked) {
  if (!listOpen_) return;
  listOpen_ = false;
  const Settings& s = settings();
  lookUp_->setToolTip(toQt("Browse " + s.cClientLabel + " Database"));
  if (save_) {
    save_->setText(caption("~Save"));
    save_->setToolTip("Save Appointment Data");
  }
  if (!viewOnly_) cancel_->setToolTip(toQt(std::string("Cancel and Exit [Alt") + kMiddleDot + "C]"));
  list_ = nullptr;
  listFrame_->deleteLater();
  listFrame_->hide();
  listFrame_ = nullptr;
  addNew_->hide();
  addNew_->deleteLater();
  addNew_ = nullptr;
  if (!picked) restoreClientField();
  if (picked)
    type_->setFocus(Qt::OtherFocusReason);
  else
    client_->setFocus(Qt::OtherFocusReason);
}

void AppointmentEditor::lookUpPick() {
  if (!list_ || listRows_.empty()) return;
  const auto& row = listRows_[static_cast<size_t>(std::clamp(list_->cargo, 1, static_cast<int>(listRows_.size())) - 1)];
  req_.clients->goTo(row.first);
  session_.aClientData = currentClient(*req_.clients);
  client_->setText(toQt(session_.aClientData.name));
  field_.missed = false;
  field_.cargo = row.first;
  setColours(client_, 1, 0);
  CLICK();
  closeLookUp(true);
}

void AppointmentEditor::lookUpAddNew() {
  CLICK();
  // The list goes first; the field keeps its text unless a client is made.
  const std::string text = fromQt(client_->text());
  closeLookUp(true);
  client_->setText(toQt(text));
  session_.lNewClientAdded = false;
  const auto& update = appointmentEditorHooks().updateClientDatabase;
  if (update) update(this, true, &session_.lNewClientAdded);
  if (session_.lNewClientAdded && !req_.clients->eof()) {
    session_.aClientData = currentClient(*req_.clients);
    client_->setText(toQt(session_.aClientData.name));
    field_.missed = false;
    setColours(client_, 1, 0);
  } else {
    session_.aClientData = {};
  }
  client_->setFocus(Qt::OtherFocusReason);
}

bool runAppointmentEditor(const EditorRequest& request, SlotRecord& slot) {
  AppointmentSession& session = appointmentSession();
  tables::WorkArea& clients = *request.clients;
  if (!session.lHasAlertField) session.lHasAlertField = hasAlertFields(clients);
  const size_t order = clients.orderNumber();
  try {
    clients.setOrder("Name");
  } catch (...) {
    clients.setOrder(order);
  }
  if (!SETCLIENTLOCATOR(clients) && clients.eof()) clients.goTop();
  if (clients.eof()) {
    ALERTBOX(request.parent, "You Must Add a " + settings().cClientLabel + " First!", 1004, "Whistle.Wav");
    return false;
  }
  bool saved = false;
  {
    QWidget* focus = QApplication::focusWidget();
    AppointmentEditor editor(request, slot);
    editor.show();
    if (session.lClientFixed)
      editor.typeBox()->setFocus();
    else if (editor.clientField())
      editor.clientField()->setFocus();
    editor.exec();
    saved = editor.saved();
    if (saved && request.columnData) {
      WriterOptions w;
      const ColumnSettings cs = ColumnSettings::from(settings());
      w.column = &cs;
      const Settings& s = settings();
      w.showConfirmations = s.Show_Confirmations;
      w.showDurations = s.Show_Durations;
      w.showDispositions = s.Show_Dispositions;
      w.showPhoneNumbers = s.Show_Phone_Numbers;
      w.showApptTags = s.lShowApptTags;
      saveApptData(request.columnData->rows, request.row, editor.booking(), w);
    } else if (saved) {
      std::vector<SlotRecord> one{slot};
      WriterOptions w;
      saveApptData(one, 1, editor.booking(), w);
      slot = one.front();
    }
    if (focus) focus->setFocus(Qt::OtherFocusReason);
  }
  SETCLIENTLOCATOR(clients, -1);
  return saved;
}

}  // namespace appt

bool EDITAPPOINTMENT(QWidget* parent, int column, int timeSlot, SlotRecord& apptData, const std::string& personName) {
  appt::EditorRequest r;
  r.parent = parent;
  r.view = prefs().nCurrentView;
  r.column = column;
  r.row = timeSlot;
  r.personName = personName;
  r.columnData = appointmentColumnSource() ? appointmentColumnSource()(r.view, column) : nullptr;
  r.clients = dataTables().find(kClientAlias);
  r.schedule = dataTables().find(kScheduleAlias);
  if (!r.clients) return false;
  // The refresh may put a newer day into the column while the editor runs: the booking is stored
  // against the version the column showed when the editor opened, so a day changed elsewhere is
  // refused and reloaded, never overwritten.
  std::string version, stamp;
  if (r.columnData) {
    version = r.columnData->shownVersion;
    stamp = r.columnData->rememberedStamp;
  }
  const bool saved = appt::runAppointmentEditor(r, apptData);
  if (saved && r.columnData && r.columnData->shownVersion != version) {
    r.columnData->shownVersion = version;
    r.columnData->rememberedStamp = stamp;
  }
  return saved;
}

void installAppointmentEditor() {
  setDailyOperation("EDITAPPOINTMENT", [](const OperationArgs& args, std::string*) {
    const int column = args.size() > 1 ? std::atoi(args[1].c_str()) : 0;
    const int row = args.size() > 2 ? std::atoi(args[2].c_str()) : 0;
    ScheduleColumn* data = appointmentColumnSource() ? appointmentColumnSource()(prefs().nCurrentView, column) : nullptr;
    if (!data || row < 1 || row > static_cast<int>(data->rows.size())) return false;
    QWidget* parent = QApplication::activeWindow();
    return EDITAPPOINTMENT(parent, column, row, data->rows[static_cast<size_t>(row - 1)]);
  });
}

}  // namespace vt
