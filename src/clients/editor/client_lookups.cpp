// The duplicate box, deleting the shown client, the icon button, the notes editor and the client
// card (client_lookups.h).

#include "clients/editor/client_lookups.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTime>
#include <algorithm>

#include "app/services.h"
#include "app/settings.h"
#include "clients/client_card.h"
#include "clients/client_duplicates.h"
#include "clients/client_editor_state.h"
#include "clients/client_removal.h"
#include "clients/editor/client_editor_p.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/tables/work_area.h"
#include "text/format.h"
#include "ui/common/memo_editor.h"
#include "ui/common/sound_cues.h"
#include "ui/common/tool_tips.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

// What a field holds, without its picture's literal characters (as the save stores it).
std::string entryText(SLEPic* field) {
  if (!field) return {};
  const FieldValue value = field->GetData();
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return field->EditBuffer();
}

// The frame looks of a button-like static: pressed and raised.
constexpr int kPressedLook = 15;
constexpr int kRaisedLook = 14;

}  // namespace

// ---- duplicates ----

int CONFIRMDUPLICATE(QWidget* owner, const std::string& message) {
  int lines = 0;
  const std::string text = MEMOFORM(StrTran(message, "|", "\r\n"), 40, lines);
  const Size size{365, std::max(135, lines * 17 + 119)};
  Dialog box(owner, CENTERPOS(size, desktopSize()), size, "  Client Database Maintenance");
  box.setObjectName("DuplicateBox");
  box.setCloseBox(false);
  box.onClose = [] { CLICK(); };
  makeStatic(&box, {8, 8}, {size.w - 23, size.h - 39}, st::kGroupBox);
  if (QLabel* icon = makePictureStatic(&box, {16, 20}, {32, 32}, st::kIcon, 1777)) icon->raise();
  QWidget* note = makeStatic(&box, {25, 60}, {310, lines * 16 + 6}, st::kText, text, st::kCenter | st::kWordBreak);
  note->setObjectName("DuplicateMessage");
  setForeground(note, 10);
  setFontName(note, "7.ArialBld");
  int answer = 0;
  struct Choice {
    const char* caption;
    int x;
    int value;
  };
  QPushButton* no = nullptr;
  for (const Choice& c : {Choice{"~Display", 135, 2}, Choice{"~Yes", 205, 1}, Choice{"~No", 275, -1}}) {
    QPushButton* b = makePushButton(&box, {c.x, 17}, {60, 25}, c.caption, [&answer, &box, v = c.value] {
      CLICK();
      answer = v;
      box.status = 1;
    });
    b->setObjectName(c.caption + 1);
    b->setFocusPolicy(Qt::StrongFocus);
    if (c.value == -1) no = b;
  }
  PLAYSOUND("Ahem.Wav");
  no->setFocus();
  box.exec([&](AppEvent& e) {
    if (e.number == ev::kKeyboard) {
      const long k = e.mp1;
      if (k == 'y' || k == 'Y') answer = 1;
      else if (k == 'n' || k == 'N') answer = -1;
      else if (k == 'd' || k == 'D') answer = 2;
      else if (k == key::kEnter && qobject_cast<QPushButton*>(e.target)) PRESSBUTTON(e.target);
      else EventLoop::handle(e);
    } else {
      EventLoop::handle(e);
    }
    if (answer != 0) box.status = 1;
  });
  if (owner) giveFocus(owner);
  return answer;
}

int ISDUPLICATERECORD() {
  ClientEditorControls* c = openClientEditor();
  if (!c) return 1;
  DuplicateEntry entry;
  entry.firstName = entryText(c->oFirstName);
  entry.lastName = entryText(c->oLastName);
  entry.dayPhone = entryText(c->oDayPhone);
  entry.cellPhone = entryText(c->oCellPhone);
  entry.busPhone = entryText(c->oBusPhone);
  if (c->oDOB) {
    const FieldValue dob = c->oDOB->GetData();
    if (const auto* d = std::get_if<Date>(&dob)) entry.dob = *d;
  }
  entry.zipCode = entryText(c->oZipCode);
  entry.eMail = entryText(c->oEMail);
  const auto message = duplicateMessage(clientsTable(), entry);
  if (!message) return 1;
  return CONFIRMDUPLICATE(c->oWindow, *message);
}

// ---- deleting ----

bool DELETECLIENTRECORD(QWidget* owner, bool lIsNewClient) {
  tables::WorkArea* schedule = dataTables().find(kScheduleAlias);
  if (!schedule) {
    CLINK();
    return false;
  }
  ClientDeleteHooks h;
  h.confirm = [owner](const std::string& text) { return ISCONFIRMED(owner, text); };
  h.alert = [owner](const std::string& text) { ALERTBOX(owner, text); };
  h.clink = [] { CLINK(); };
  h.whistle = [] { WHISTLE(); };
  h.reset = [] { GETRESET(); };
  h.store = clientEditorHooks().store;
  tables::WorkArea& clients = clientsTable();
  const bool deleted = deleteClientRecord(clients, *schedule, lIsNewClient, h);
  dataTables().select(kClientAlias);
  return deleted;
}

// ---- icon buttons and notes ----

QWidget* MAKEICONBUTTON(QWidget* parent, Pos pos, Size size, int icon, std::string_view caption, long captionColour,
                        IconPress press, std::string_view help) {
  QWidget* frame = makeStatic(parent, pos, size, st::kRaisedBox);
  setFrameLook(frame, 12);
  const int side = size.h - 8;
  auto* picture = new ClickStatic(frame, {5, 4}, {side, side}, st::kIcon, {}, 0, icon);
  picture->setObjectName("notesIcon");
  auto* text = new ClickStatic(frame, {side + 7, 3}, {size.w - side - 10, size.h - 6}, st::kText, caption,
                               st::kCenter | st::kVCenter);
  text->setObjectName("iconCaption");
  setForeground(text, captionColour);
  for (ClickStatic* part : {picture, text}) {
    part->lbDown = [press, part](Pos at) {
      if (press) press(at, part);
    };
    part->lbUp = [frame](Pos) { setFrameLook(frame, kRaisedLook); };
    if (!help.empty()) part->setHelpText(help);
  }
  if (!help.empty()) frame->setProperty("helpLink", toQt(std::string(help)));
  return frame;
}

QWidget* iconOfIconButton(QWidget* frame) { return frame ? frame->findChild<QWidget*>("notesIcon") : nullptr; }

namespace {
std::optional<Pos>& notesPosition() {
  static std::optional<Pos> position;
  return position;
}
}  // namespace

void EDITCLIENTNOTES(QWidget* owner, QWidget* pressed, int& nClientAlert, QWidget* saveButton) {
  ClientEditorControls* c = openClientEditor();
  if (!c) return;
  const std::string label = settings().cClientLabel;
  const std::string name = Trim(entryText(c->oFirstName)) + " " + Trim(entryText(c->oLastName));
  if (pressed && pressed->parentWidget()) {
    setFrameLook(pressed->parentWidget(), kPressedLook);
    CLICK();
    setFrameLook(pressed->parentWidget(), kRaisedLook);
  }
  QWidget* icon = iconOfIconButton(c->oComments);
  if (icon) icon->setEnabled(false);
  MemoEditorRequest r;
  r.oParent = owner;
  r.cTitle = label + " Notes for " + name;
  r.cText = c->commentsText;
  r.aPos = notesPosition();
  r.aSize = {525, 350};
  r.cHeading = "Add or Modify " + label + " Notes as Required";
  r.lWordWrap = true;
  r.nIcon = c->commentsText.empty() ? 1250 : 1200;
  r.nAlert = clientEditorState().lClientAlertField ? nClientAlert : 0;
  const bool saved = MEMOEDITOR(r);
  notesPosition() = r.aPos;
  if (saved) {
    c->commentsText = r.cText;
    if (auto* pictureLabel = qobject_cast<QLabel*>(icon)) pictureLabel->setPixmap(picture(r.cText.empty() ? 1250 : 1200));
    if (clientEditorState().lClientAlertField) nClientAlert = r.nAlert;
  }
  if (icon) icon->setEnabled(true);
  if (saveButton) saveButton->setFocus();
}

// ---- the client card ----

namespace {

// Closes the shown card when an event dismisses it (later, so that no event is delivered to a
// deleted card).
void dismissCardOn(const QEvent& event);

// The card watches every event of the program while it shows, so that it goes away also over a
// window whose own loop does not ask CLIENTPEEK (the appointment editor's look-up list).
class ClientCardWindow : public QWidget {
 public:
  explicit ClientCardWindow(std::vector<std::string> lines)
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), lines_(std::move(lines)) {
    setObjectName("ClientCard");
    setAttribute(Qt::WA_ShowWithoutActivating);
    qApp->installEventFilter(this);
  }
  int lineHeight = 0;
  const std::vector<std::string>& lines() const { return lines_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    dismissCardOn(*event);
    return QWidget::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), colorOf(6));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(0, 0, width() - 1, height() - 1);
    p.setPen(palette().color(QPalette::ToolTipText));
    for (size_t i = 0; i < lines_.size(); ++i)
      p.drawText(6, lineHeight + 4 + static_cast<int>(i) * (lineHeight + 1), toQt(lines_[i]));
  }

 private:
  std::vector<std::string> lines_;
};

struct CardState {
  QPointer<ClientCardWindow> card;
  QPointer<Browse> owner;
  double shownAt = -1;
};
CardState& cardState() {
  static CardState state;
  return state;
}

void closeCard() {
  CardState& st = cardState();
  if (st.owner) st.owner->setFocus();
  delete st.card.data();
  st.shownAt = -1;
}

void dismissCardOn(const QEvent& event) {
  CardState& st = cardState();
  if (st.shownAt < 0 || !st.card) return;
  const QEvent::Type t = event.type();
  const bool input = t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::Wheel ||
                     t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove;
  if (!input) return;
  // A key, a left press or a wheel turn at once; any input 3 seconds after showing.
  const bool dismisses = t == QEvent::KeyPress || t == QEvent::Wheel ||
                         (t == QEvent::MouseButtonPress &&
                          static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton) ||
                         clientCardClock()() - st.shownAt >= 3;
  if (!dismisses) return;
  if (st.owner) st.owner->setFocus();
  st.card->hide();
  st.card->deleteLater();
  st.card = nullptr;
  st.shownAt = -1;
}

}  // namespace

std::function<double()>& clientCardClock() {
  static std::function<double()> clock = [] { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; };
  return clock;
}

QWidget* clientCard() { return cardState().card.data(); }

bool CLIENTPEEK(Browse* list, Pos pos, int row) {
  CardState& st = cardState();
  if (st.card) closeCard();
  if (!list) return false;
  if (row != list->cargo) list->moveCursorBy(row - list->cargo);
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  if (!clients) return false;
  const Pos corner = CALCABSOLUTEPOSITION(pos, list);
  const CardLines text = clientCardLines(clientCardText(*clients));
  auto* card = new ClientCardWindow(text.lines);
  const QFontMetrics metrics(card->font());
  int width = 0;
  for (const std::string& line : text.lines) width = std::max(width, metrics.horizontalAdvance(toQt(Trim(line))));
  card->lineHeight = metrics.height();
  const Size size = clientCardSize(width, card->lineHeight, text.count);
  const Size desktop = desktopSize();
  const Pos at = clampTipBox(corner, size, desktop);
  card->setGeometry(at.x, desktop.h - at.y - size.h, size.w, size.h);
  card->show();
  st.card = card;
  st.owner = list;
  st.shownAt = clientCardClock()();
  return false;
}

bool CLIENTPEEK(const AppEvent& lastEvent) {
  CardState& st = cardState();
  if (st.shownAt < 0) return false;
  const int n = lastEvent.number;
  if (n == ev::kKeyboard || n == ev::kLbDown || n == ev::kWheel || clientCardClock()() - st.shownAt >= 3) closeCard();
  return false;
}

}  // namespace vt
