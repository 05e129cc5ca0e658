// The appointment editor's commands: the checks before a save, the already-scheduled question,
// the client alert and the client's notes, the booking that Save hands on, and the run of the
// editor from a view (EDITAPPOINTMENT) with the writing of the booking into the view's column.

#include "editing/appointment/appointment_editor_p.h"
#include "editing/appointment/appointment_editor_parts_p.h"
#include "editing/appointment/appointment_fields.h"

#include "app/branding.h"
#include "app/prefs.h"
#include "app/process_events.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "clients/client_store.h"
#include "clients/editor/client_locator.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "data/lookups.h"
#include "data/table_defs.h"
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
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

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

std::string notBookedChooseAgain() { return "Nothing Was Booked.|Please Choose the " + settings().cClientLabel + " Again."; }

}  // namespace

bool AppointmentEditor::okToSaveAppt() {
  const Settings& s = settings();
  SaveCheckInput in;
  in.clientFixed = session_.lClientFixed;
  in.clientText = client_ ? fromQt(client_->text()) : session_.aClientData.name;
  in.clientAtEnd = clientAtEnd();
  in.clientCode = session_.aClientData.code;
  in.clientOnFile = session_.aClientData.record != 0;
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
  hooks.clientReplaced = [this] { return chosenClientReplaced(); };
  hooks.giveCode = [this] { return giveChosenClientCode(); };
  return okToSave(in, hooks, s.cClientLabel, s.cTypeLabel, session_.lHasAlertField.value_or(false));
}

void AppointmentEditor::trySave() {
  if (viewOnly_) return;
  if (okToSaveAppt()) {
    saved_ = true;
    done(QDialog::Accepted);
  }
}

bool AppointmentEditor::chosenClientReplaced() {
  const ClientChoice& chosen = session_.aClientData;
  // The appointment's own client, kept: the day books that code already, nothing new is booked.
  if (!newBooking_ && chosen.code == rowKey_) return false;
  // Whichever way the client was chosen (the type-ahead, the look-up list, the wheel, a client just
  // added), it is booked only while its code still names it under the name chosen.
  if (clientStillOnFile(*req_.clients, chosen.code, chosen.name)) return false;
  alertOverWindow(this, clientChangedText(chosen.name, notBookedChooseAgain()), 1004, "Whistle.Wav");
  forgetChosenClient();
  return true;
}

void AppointmentEditor::forgetChosenClient() {
  session_.aClientData = {};
  if (client_) {
    client_->clear();
    field_ = {};
    setColours(client_, 1, 0);
    client_->setFocus(Qt::OtherFocusReason);
  }
}

std::optional<std::string> AppointmentEditor::giveChosenClientCode() {
  ClientStoreHooks hooks;
  // Over the editor: another station's window may stand beside it.
  hooks.alert = [this](const std::string& text) { alertOverWindow(this, text, 1004, "Whistle.Wav"); };
  hooks.notice = [this](const std::string& text) {
    alertOverWindow(this, text, 1004, "Whistle.Wav");
    forgetChosenClient();
  };
  ClientStore store(*req_.clients, hooks);
  const ClientChoice chosen = session_.aClientData;
  const std::optional<std::string> code = store.giveCode(chosen.record, chosen.name, notBookedChooseAgain());
  if (code) {
    session_.aClientData.code = *code;
    noteProcessEvent("appointment client given " + *code);
  }
  return code;
}

bool AppointmentEditor::alreadyScheduled(const std::string& code) {
  tables::WorkArea* schedule = req_.schedule;
  if (!schedule) return false;
  ScheduleDayScan days(*schedule);
  const Date today = appointmentEditorHooks().today ? appointmentEditorHooks().today() : Date::today();
  // A day ahead that cannot be read blocks nothing and is named in no question: the booking is
  // decided by the day being booked, which its own store reads.
  DayReading passingUnreadable;
  const ScheduledHit hit = findScheduled(days, code, today, settings().nSearch_Days);
  passingUnreadable.take();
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
  fitWidthToTitle(&box);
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

bool runAppointmentEditor(const EditorRequest& request, SlotRecord& slot) {
  AppointmentSession& session = appointmentSession();
  tables::WorkArea& clients = *request.clients;
  if (!session.lHasAlertField) session.lHasAlertField = hasAlertFields(clients);
  // The client remembered, else the first in name order (found by reading the table where the
  // index was set aside as damaged).
  if (!SETCLIENTLOCATOR(clients) && clients.eof()) ClientTableCursor(clients).goTop();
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
    // The group view names the member whose column it is.
    const std::string personName = args.size() > 3 ? args[3] : std::string();
    return EDITAPPOINTMENT(parent, column, row, data->rows[static_cast<size_t>(row - 1)], personName);
  });
}

}  // namespace vt
