// The appointment editor's window: its fields, built in the order they stand, and the keys, the
// mouse wheel and the focus moves between them. Its commands (save checks, the client alert and
// notes, the run) are in appointment_commands.cpp, its client look-up list in appointment_lookup.cpp.

#include "editing/appointment/appointment_editor_p.h"
#include "editing/appointment/appointment_editor_parts_p.h"
#include "editing/appointment/appointment_fields.h"

#include "app/process_events.h"
#include "app/settings.h"
#include "clients/editor/client_locator.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/lookups.h"
#include "platform/gui/browse.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/resources.h"
#include "platform/tables/work_area.h"
#include "ui/common/sound_cues.h"
#include "views/common/schedule_cursor.h"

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

namespace vt::appt {

// Qt counts y down from the top, while the callers count up from the bottom edge. at(10, 124, 80,
// 16, 160) therefore gets a top of 160 - 124 - 16 = 20.
QRect at(int x, int y, int w, int height, int parentHeight) { return QRect(x, parentHeight - y - height, w, height); }

// Starts from the widget's own palette, so the roles other than Text and Base keep their colours.
void setColours(QWidget* w, int fg, int bg) {
  QPalette p = w->palette();
  p.setColor(QPalette::Text, colorOf(fg));
  p.setColor(QPalette::Base, colorOf(bg));
  w->setPalette(p);
}

QString caption(std::string_view text) {
  QString out = toQt(text);
  // Literal ampersands are doubled before the tildes become mnemonics; in the other order the new
  // "&" would be doubled as well. "R&D ~Notes" becomes "R&&D &Notes".
  out.replace("&", "&&");
  out.replace("~", "&");
  return out;
}

namespace {

// Returns the inner label, not the sunken frame, so colours set on the result reach the label
// alone. The frame belongs to `parent` and the label to the frame. The label is inset by 2 pixels
// to keep the frame's edge visible: a display 250 wide holds a label 246 wide.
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

}  // namespace

// The client field: Enter, Tab, Esc, Up and Down are the editor's; every other key is applied by
// the field first and then runs the type-ahead search.
class AppointmentEditor::ClientField : public QLineEdit {
 public:
  ClientField(AppointmentEditor* editor, QWidget* parent) : QLineEdit(parent), editor_(editor) {}

 protected:
  // QWidget::event() would use Tab and Backtab to move the focus before keyPressEvent() saw them,
  // so both are caught here and passed on by hand.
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
        // With the list open the key is spent on closing it, and the move to the type box below is
        // not made.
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
          // The arrows move the open list itself; clientKey() and its type-ahead search are not
          // run for them.
          editor_->list_->moveCursorBy(k->key() == Qt::Key_Up ? -1 : 1);
          editor_->lookUpMoved();
          return;
        }
        return editor_->clientKey(k->key() == Qt::Key_Up ? FindKey::Up : FindKey::Down);
      case Qt::Key_Backspace:
      case Qt::Key_Left:
        // The field applies the key first, because clientKey() reads the text, cursor and
        // selection as they stand afterwards.
        QLineEdit::keyPressEvent(k);
        return editor_->clientKey(k->key() == Qt::Key_Left ? FindKey::Left : FindKey::Backspace);
      default:
        break;
    }
    const QString t = k->text();
    QLineEdit::keyPressEvent(k);
    // A search follows a printable character typed without Alt or Ctrl. Home, Delete or Ctrl+V act
    // on the field as usual and start no search.
    if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
      editor_->clientKey(FindKey::Char);
  }
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    // Selecting waits for the event loop because a mouse press that brings the focus goes on to
    // place the cursor, which would drop a selection made here. By then the focus may have moved
    // on, hence the check.
    QTimer::singleShot(0, this, [this] {
      if (hasFocus()) selectAll();
    });
  }
  void wheelEvent(QWheelEvent* e) override {
    const int steps = e->angleDelta().y() > 0 ? -1 : 1;  // away from the user: back
    // With a client found and the focus here, the wheel steps through the client table. Without
    // focus, with an empty field or with the table at its end, it acts like the Up or Down key and
    // goes through the search.
    if (hasFocus() && !text().isEmpty() && !editor_->clientAtEnd())
      editor_->wheelOnClient(steps);
    else
      editor_->clientKey(steps < 0 ? FindKey::Up : FindKey::Down);
    e->accept();
  }

 private:
  AppointmentEditor* editor_;
};

// `request.clients` must not be null, as it is dereferenced here. The cursor has to exist before
// build(), which may move it to the end. `session_` refers to the shared session, so what the
// editor writes there outlives the dialog.
AppointmentEditor::AppointmentEditor(const EditorRequest& request, const SlotRecord& slot)
    : QDialog(request.parent), req_(request), session_(appointmentSession()) {
  cursor_ = std::make_unique<ClientTableCursor>(*req_.clients);
  build(slot);
}

AppointmentEditor::~AppointmentEditor() = default;

// A fixed client has no entry field, so the read-only label stands in for it. The cast gives both
// branches one pointer type.
QWidget* AppointmentEditor::clientWidget() const { return client_ ? static_cast<QWidget*>(client_) : fixedClient_; }
QWidget* AppointmentEditor::lookUpButton() const { return lookUp_; }
QWidget* AppointmentEditor::lookUpList() const { return list_; }

// Creates the controls and decides once, from the settings and the slot, whether the client is an
// entry field or a fixed label and whether Save exists. The order matters: the session's client is
// set before the custom fields load, and the type box and length buttons exist before
// checkTypeLen() reads them.
void AppointmentEditor::build(const SlotRecord& slot) {
  const Settings& s = settings();
  // A setting of 0 or less counts as 1 minute, which keeps the shortest length below positive.
  interval_ = std::max(1, s.Schedule_Interval);
  viewOnly_ = s.IsViewOnly;
  rowKey_ = slot.key;
  newBooking_ = slot.key.empty();
  // An appointment is at least one interval long: with an interval of 15, a slot length of 0 gives
  // 15 and one of 60 stays 60. A length of 0 is replaced again at the end of build() by the type's
  // own.
  apptLength_ = std::max<long>(interval_, slot.length);
  // With lVerifyAvailability on, the client can be chosen for a new booking but not changed in an
  // existing one. clientAtEnd() reads this flag too.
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
  // The top works out as height - 45 - (height - 46) = 1, which leaves 45 pixels under the frame
  // for the buttons.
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
  // An empty key means a free row, which starts with the client SETCLIENTLOCATOR() leaves the
  // table on, or with none if it returns false. Otherwise the row's own client is looked up by
  // key.
  if (slot.key.empty()) {
    if (SETCLIENTLOCATOR(clients)) shown = currentClient(clients);
  } else if (seekClient(clients, slot.key)) {
    shown = currentClient(clients);
  } else {
    missing = true;
    // A fixed client no longer on file keeps the row's own key.
    if (session_.lClientFixed) shown = {"", slot.key};
  }
  // Replaces the client left by the previous opening, even with an empty one. This must come
  // before PLACEAPPTFIELDS(), because LOADAPPTFIELD() offers a default fee when the client code
  // here is empty.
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
    // The table standing at its end is how clientAtEnd() recognises that no client is chosen, so
    // checkForClient() then sends the focus back to this field.
    if (missing) {
      // The existing appointment's client is gone: the other fields refuse the focus.
      cursor_->toEnd();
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
    // Pressing the button leaves the focus where it was, so the client field can go on taking
    // keys.
    lookUp_->setFocusPolicy(Qt::NoFocus);
    lookUp_->setObjectName("LookUpButton");
    lookUp_->setToolTip(toQt("Browse " + s.cClientLabel + " Database"));
    // Connected to `pressed`, so the list opens or closes as the mouse button goes down, not on
    // release.
    connect(lookUp_, &QToolButton::pressed, this, [this] {
      CLICK();
      if (listOpen_)
        closeLookUp(false);
      else
        CLIENTLOOKUP();
    });
  }

  // The type.
  title(h - 65, s.cTypeLabel);
  // An index of 0 or less is shown as type 1.
  const std::string cType = APPTTYPENAME(std::max(1, slot.typeIndex));
  const std::string personCode = req_.columnData ? req_.columnData->personCode : currentPosition().Person_Code;
  typeMap_ = typeLines(s.aApptTypeList, personCode);
  if (viewOnly_) {
    fixedType_ = recessedDisplay(box_, at(110, h - 65, 250, 20, h), cType);
  }
  // The box is built even when viewing, then hidden, because checkTypeLen() reads its current line
  // without a null check.
  type_ = new QComboBox(box_);
  type_->setObjectName("TypeBox");
  type_->setEditable(false);
  type_->setGeometry(at(110, h - 65, 260, 20, h));
  int line = lineOf(typeMap_, cType);
  // A stored type outside this person's list is added as an extra line so that it can still be
  // shown. With 4 lines and a stored type 7, element 6 of the settings list becomes the fifth line
  // and `line` is 4. An index outside the settings list adds nothing and leaves the box without a
  // selection.
  if (line < 0 && slot.typeIndex >= 1 && slot.typeIndex <= static_cast<int>(s.aApptTypeList.size())) {
    const ApptType& t = s.aApptTypeList[static_cast<size_t>(slot.typeIndex - 1)];
    typeMap_.push_back({slot.typeIndex, t.color, t.minutes, t.fee, t.name});
    line = static_cast<int>(typeMap_.size()) - 1;
  }
  // The items follow typeMap_ line by line, so the box's current index serves directly as an index
  // into typeMap_. Sorting or filtering one without the other would pair types with wrong lengths
  // and fees.
  for (const TypeLine& l : typeMap_) type_->addItem(toQt(l.name));
  type_->setCurrentIndex(line);
  // `activated` reports the user's choices and not setCurrentIndex(), so showing the stored type
  // above does not touch the length or the fee.
  connect(type_, &QComboBox::activated, this, [this](int i) { typeChosen(i); });
  type_->installEventFilter(this);
  if (viewOnly_) type_->hide();

  // Save.
  if (!viewOnly_) {
    save_ = new QPushButton(caption("~Save"), this);
    save_->setGeometry(at(25, 8, 95, 30, height));
    save_->setToolTip("Save Appointment Data");
    // Without this, QDialog would let Enter in another control press the button.
    save_->setAutoDefault(false);
    QFont bold = font();
    bold.setBold(true);
    save_->setFont(bold);
    // While the look-up list is open, Save confirms the client picked there and does not store the
    // appointment.
    connect(save_, &QPushButton::clicked, this, [this] {
      if (listOpen_)
        lookUpPick();
      else
        trySave();
    });
  }

  DISPLAYTIMESLOTS();
  COMMENTSBOX(slot.notes);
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

  // A slot without a length takes that of its type. This has to wait until the length buttons
  // exist, since checkTypeLen() also checks the matching one.
  if (slot.length == 0) apptLength_ = checkTypeLen();
  fitWidthToTitle(this);

  // Centred on the desktop.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Done after fitWidthToTitle(), so the centring uses the final width: a window 400 wide starts
    // 200 pixels left of the centre.
    const QRect g = screen->availableGeometry();
    move(g.center() - QPoint(width() / 2, height / 2));
  }
}

// Builds one button for each configured length. radios_, lengths_ and enabled_ share the same
// index, which checkTypeLen() relies on.
void AppointmentEditor::DISPLAYTIMESLOTS() {
  const int h = box_->height();
  auto* group = new QGroupBox("Length of Appt.", box_);
  group->setGeometry(at(8, h - 234, 95, 160, h));
  auto* buttons = new QButtonGroup(group);
  // Exclusivity is off here and on each button because Qt refuses to uncheck the checked button of
  // an exclusive group, while a length that matches no button must leave them all unchecked. The
  // click handler below keeps the choice single instead.
  buttons->setExclusive(false);
  const std::vector<SlotRecord> noRows;
  const std::vector<SlotRecord>& rows = req_.columnData ? req_.columnData->rows : noRows;
  enabled_ = lengthButtonsEnabled(rows, req_.row, lengths_, apptLength_, interval_, viewOnly_);
  for (size_t i = 0; i < lengths_.size(); ++i) {
    auto* b = new QRadioButton(toQt(lengths_[i].label), group);
    // The buttons run downwards in steps of 16: the first has its top at 160 - 124 - 16 = 20, the
    // second at 36.
    b->setGeometry(at(10, 140 - 16 * static_cast<int>(i + 1), 80, 16, 160));
    b->setAutoExclusive(false);
    b->setFocusPolicy(Qt::ClickFocus);
    b->setChecked(lengths_[i].minutes == apptLength_);
    b->setEnabled(enabled_[i]);
    b->installEventFilter(this);
    buttons->addButton(b, static_cast<int>(i));
    const int minutes = lengths_[i].minutes;
    connect(b, &QRadioButton::clicked, this, [this, b, minutes] {
      // Clicking the button already checked would switch it off, as it is not exclusive; setting
      // `b` again here keeps it on.
      for (QRadioButton* o : radios_) o->setChecked(o == b);
      b->setFocus();
      apptLength_ = minutes;
    });
    radios_.push_back(b);
  }
}

void AppointmentEditor::COMMENTSBOX(const std::string& text) {
  const int h = box_->height();
  auto* group = new QGroupBox("Comments", box_);
  group->setGeometry(at(110, h - 234, 260, 160, h));
  // The trimmed text is kept as it was at opening, for "Restore Original" in the menu.
  openingComments_ = AllTrim(text);
  comments_ = new QPlainTextEdit(group);
  comments_->setObjectName("Comments");
  comments_->setGeometry(at(8, 8, 244, 136, 160));
  comments_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  comments_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  comments_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab leaves the box instead of being typed into the notes.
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

// Runs the menu at `pos`, given in the coordinates of the comments box. Restoring is offered when
// the appointment opened with comments, and it replaces whatever has been typed since.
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

// A fixed client counts as chosen wherever the table stands, since there is no field to send the
// user back to.
bool AppointmentEditor::clientAtEnd() const { return !session_.lClientFixed && req_.clients->eof(); }

// The text goes in first because setText() drops the selection and moves the cursor. With the text
// "Smith", a mark at 2 of length 3 selects "ith", so the next letter typed replaces it. Needs
// client_ to exist.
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

// Carries one key through the search: the field's state is copied into field_, autoFind() works on
// it and on the table cursor, and the result goes back through applyFieldState(). The session's
// client changes when the search reports a choice, so a miss leaves the former client there.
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
  if (out.chose) {
    session_.aClientData = out.choice;
    // For whoever watches the run from outside: the client the typing completed.
    noteProcessEvent("appointment client " + out.choice.name);
  }
  if (out.clink) CLINK();
  applyFieldState(field_);
  // Moves the list by the difference between the rows: from row 12 to a client on row 30 is a move
  // of 18. At the end of the table there is no record to look for.
  if (listOpen_ && out.chose && !req_.clients->eof()) {
    // The list follows the client found.
    if (const int row = listRows_->rowOf(req_.clients->recNo()); row > 0) list_->moveCursorBy(row - list_->cargo);
  }
}

// Steps through the table without a search. Running off its end leaves the text and the session's
// client as they were. Called from the client field alone, so client_ is not checked.
void AppointmentEditor::wheelOnClient(int steps) {
  cursor_->skip(steps);
  if (cursor_->atEnd()) return;
  session_.aClientData = {cursor_->displayName(), cursor_->code(), cursor_->recordNumber()};
  client_->setText(toQt(session_.aClientData.name));
  client_->deselect();
  client_->setCursorPosition(static_cast<int>(client_->text().size()));
}

void AppointmentEditor::checkForClient() {
  if (!clientAtEnd()) return;
  CLINK();
  // This runs while another control is still receiving the focus, so the move back is put off
  // until that event is finished.
  QTimer::singleShot(0, this, [this] {
    if (client_) client_->setFocus(Qt::OtherFocusReason);
  });
}

// Fits the length to the chosen type and checks the matching button. The new length is returned,
// not stored, so callers must assign it to apptLength_. Without a valid line the present length
// comes back unchanged.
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
  // A type with 0 minutes sets no length: the buttons stay as they are and no sound is given.
  if (typeMap_[static_cast<size_t>(line)].minutes == 0) return apptLength_;
  for (size_t i = 0; i < radios_.size(); ++i) radios_[i]->setChecked(static_cast<int>(i) == c.selected);
  if (c.clink) CLINK();
  return c.length;
}

void AppointmentEditor::CHECKAPPTTYPEFEE() {
  const int line = type_->currentIndex();
  if (line < 0 || line >= static_cast<int>(typeMap_.size())) return;
  if (settings().nApptFeeField > 0) setApptFieldFee(typeMap_[static_cast<size_t>(line)].fee);
}

// Prefers the checked button and falls back to the first. `click` sounds in the fallback alone.
void AppointmentEditor::setRadioButtonFocus(bool click) {
  for (QRadioButton* b : radios_)
    if (b->isChecked()) return b->setFocus(Qt::OtherFocusReason);
  if (!radios_.empty()) {
    radios_.front()->setFocus(Qt::OtherFocusReason);
    if (click) CLICK();
  }
}

// The argument is not needed, as the box's current index is already the new one. Choosing a type
// overwrites a fee typed by hand, whereas leaving the box with Enter or Tab adjusts only the
// length.
void AppointmentEditor::typeChosen(int) {
  CLICK();
  apptLength_ = checkTypeLen();
  CHECKAPPTTYPEFEE();
}

bool AppointmentEditor::eventFilter(QObject* watched, QEvent* event) {
  const bool isRadio = std::find(radios_.begin(), radios_.end(), watched) != radios_.end();
  // The event is not consumed: the control still gets its focus, and checkForClient() takes it
  // back afterwards if no client is chosen.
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
        // A letter or digit typed in the list starts a new search: with the old text selected, the
        // character sent on replaces it and then runs through the field's own key handling.
        client_->selectAll();
        client_->setFocus(Qt::OtherFocusReason);
        QKeyEvent copy(QEvent::KeyPress, k->key(), k->modifiers(), t);
        QApplication::sendEvent(client_, &copy);
        return true;
      }
    }
  } else if (event->type() == QEvent::Wheel && (watched == type_ || watched == comments_ || isRadio)) {
    auto* w = static_cast<QWheelEvent*>(event);
    // One wheel event becomes one arrow key. In the type box that counts as a choice by the user,
    // so the length and fee follow. Returning true keeps the control's own wheel handling from
    // acting as well.
    const int key = w->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(watched, &press);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void AppointmentEditor::reject() {
  // With the list open, this call is used up on closing it and the dialog stays.
  if (listOpen_) return closeLookUp(false);
  QDialog::reject();
}

void AppointmentEditor::closeEvent(QCloseEvent* event) {
  CLICK();
  // QDialog::closeEvent() calls reject(), which with the list still open would close only the list
  // and leave the dialog standing. Closing the list first lets one press of the close box end
  // both.
  if (listOpen_) closeLookUp(false);
  saved_ = false;
  QDialog::closeEvent(event);
}

}  // namespace vt::appt
