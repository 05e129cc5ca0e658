// The client look-up list inside the client editor and the find-client dialog: a name field that
// searches as the user types and a one-column list of the clients in name order (client_lookups.h).

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "app/process_events.h"
#include "app/services.h"
#include "app/settings.h"
#include "clients/client_autofind.h"
#include "clients/client_editor_state.h"
#include "clients/client_rows.h"
#include "clients/editor/client_editor_p.h"
#include "clients/editor/client_lookups.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "data/table_seek.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "platform/tables/work_area.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/schedule_cursor.h"

namespace vt {

namespace {

using tables::WorkArea;

// The name field: a key reaches the search step after the field has applied it.
class NameField : public QLineEdit {
 public:
  explicit NameField(QWidget* parent) : QLineEdit(parent) { setObjectName("oClientName"); }
  std::function<void(int key)> afterKey;
  bool missColours = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QLineEdit::keyPressEvent(event);
    const int code = keyCodeOf(*event);
    if (code != 0 && afterKey) afterKey(code);
  }
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    selectAll();
  }
};

// The list and the name field of one look-up over the client table.
struct LookUp {
  WorkArea& clients;
  std::optional<ClientRows> rows;
  Browse* list = nullptr;
  NameField* field = nullptr;

  // The client table in tag Name's order (the table on its first client when it stood at the end),
  // or, where the index was found damaged, its rows read in name order.
  explicit LookUp(WorkArea& c) : clients(c) {
    byName = !inTagOrder(c, "Name", [&] {
      if (c.eof()) c.goTop();
      if (c.activeOrder()) rows.emplace(c);
    });
    if (!byName) return;
    rows.emplace(c, ClientRows::NameOrder{});
    if (rows->size() > 0 && (c.eof() || rows->rowOf(c.recNo()) == 0)) c.goTo(rows->record(1));
  }
  // Without the index: the rows the field's look-up seeks in.
  bool byName = false;

  void makeList(QWidget* parent, Pos pos, Size size) {
    list = new Browse(parent, pos, size);
    list->setObjectName("oBrowser");
    // The client table stands on the cursor's client.
    list->setRows([this] { return rows->size(); }, [this](int row) { clients.goTo(rows->record(row)); });
    list->addColumn(CLIENTCOLUMN());
    showCurrent();
    list->rightClick = [this](Pos at, int row) {
      if (row >= 1 && row <= rows->size() && stillListed(row)) CLIENTPEEK(list, at, row);
    };
  }

  // The list's one column: the clients' names.
  std::unique_ptr<BrowseColumn> CLIENTCOLUMN() {
    auto column = std::make_unique<BrowseColumn>();
    for (const PresParam& p : PRESPARAM(3)) column->setPresentation(p.code, p.number, p.text);
    column->data = [this](int row) {
      return row >= 1 && row <= rows->size() ? std::string(rows->name(row)) : std::string();
    };
    return column;
  }

  // The list's cursor on the current client.
  void showCurrent() {
    if (clients.eof()) return;
    const int row = rows->rowOf(clients.recNo());
    if (row == 0) return;
    list->cargo = row;
    list->refreshAll();
    list->stabilize();
  }

  // Whether the row still lists the client it shows. Another station may have deleted that
  // client and added one that took the record (and its code): the row is then not used (the other
  // client would be loaded under the name shown); the user is told, the clients are listed again
  // and the cursor stays on the same line.
  bool stillListed(int row) {
    if (rows->chosenStillListed(row, list->window())) return true;
    list->cargo = std::clamp(row, 1, std::max(1, rows->size()));
    if (rows->size() > 0) clients.goTo(rows->record(list->cargo));
    list->refreshAll();
    list->stabilize();
    // The name field shows the client the cursor now stands on, whom a choice would take.
    if (field && rows->size() > 0) {
      field->setText(toQt(CLIENTLASTNAMEFIRST(clients)));
      field->selectAll();
    }
    return false;
  }

  // The client chosen is the one the list shows at the cursor: the table stands on the cursor
  // row's record (a name typed into the field finds a client by its name, which needs no check).
  bool chosenStillListed() {
    const int row = list->cargo;
    if (clients.eof() || row < 1 || row > rows->size() || clients.recNo() != rows->record(row)) return true;
    return stillListed(row);
  }

  void makeField(QWidget* parent, Pos pos, Size size, bool upDownSteps, bool& running) {
    field = new NameField(parent);
    setPosAndSize(field, pos, size);
    field->afterKey = [this, upDownSteps, &running](int code) {
      if (!step(code, upDownSteps)) running = false;
    };
  }

  static FindKey findKey(int code) {
    switch (code) {
      case key::kEsc: return FindKey::Esc;
      case key::kEnter: return FindKey::Enter;
      case key::kBackspace: return FindKey::Backspace;
      case key::kLeft: return FindKey::Left;
      case key::kUp: return FindKey::Up;
      case key::kDown: return FindKey::Down;
      default: return FindKey::Other;
    }
  }

  // AUTOFIND on the field; false when it ended the look-up.
  bool step(int code, bool upDownSteps) {
    FindField now;
    now.text = fromQt(field->text());
    now.selectionStart = (field->hasSelectedText() ? field->selectionStart() : field->cursorPosition()) + 1;
    now.missColours = field->missColours;
    const FindStep s = AUTOFIND(clients, findKey(code), now, upDownSteps, byName ? &*rows : nullptr);
    if (!s.result) return false;
    if (s.missColours) {
      field->missColours = *s.missColours;
      setForeground(field, *s.missColours ? 0 : 1);
      setBackground(field, *s.missColours ? 3 : 0);
    }
    if (s.clink) CLINK();
    if (s.redrawList) showCurrent();
    // The focus first: gaining it selects the whole text, which the step's selection replaces.
    field->setFocus();
    const QString text = toQt(s.text);
    field->setText(text);
    if (s.selectTo > s.selectFrom && s.selectFrom - 1 < text.size())
      field->setSelection(s.selectFrom - 1, s.selectTo - s.selectFrom);
    else
      field->setCursorPosition(std::min(static_cast<int>(text.size()), s.selectFrom - 1));
    return true;
  }

  // Up or Down in the look-up: the list moves and the field shows the whole name, selected.
  void moveBy(int n) {
    list->moveCursorBy(n);
    field->setText(toQt(CLIENTLASTNAMEFIRST(clients)));
    field->selectAll();
  }

  // A key the list had: to the name field, whose whole text it replaces.
  void typeInField(int code) {
    if (list->hasFocus()) {
      field->selectAll();
      field->setFocus();
    }
    // Handed on as the loop hands events on, so that it reaches the field and not a loop.
    AppEvent typed;
    typed.number = ev::kKeyboard;
    typed.mp1 = code;
    typed.target = field;
    typed.original.reset(makeKeyEvent(code));
    EventLoop::handle(typed);
  }
};

bool isLetter(long code) { return code > 0 && code < 256 && std::isalpha(static_cast<int>(code)); }
bool isDigit(long code) { return code >= '0' && code <= '9'; }

bool within(QWidget* target, QWidget* control) {
  for (QWidget* w = target; w; w = w->parentWidget())
    if (w == control) return true;
  return false;
}

void closeShownCard() {
  AppEvent dismiss;
  dismiss.number = ev::kKeyboard;
  CLIENTPEEK(dismiss);
}

}  // namespace

bool CLIENTHELP(QWidget* page) {
  ClientEditorControls* c = openClientEditor();
  if (!c || !page) return false;
  ClientEditorState& state = clientEditorState();
  const std::string label = settings().cClientLabel;
  WorkArea& clients = clientsTable();
  const int top = state.aEditorRows.size() > 0 ? static_cast<int>(state.aEditorRows[0]) : currentSize(page).h - 40;
  const int bottom = state.aEditorRows.size() > 1 ? static_cast<int>(state.aEditorRows[1]) : 10;
  bool choosing = true;
  bool selection = false;

  LookUp look(clients);
  look.makeField(c->oLookUpFrame, {0, 0}, currentSize(c->oLookUpFrame), false, choosing);
  look.field->show();
  c->oLookUpButton->setProperty("helpLink", toQt("Close " + label + " Selection"));
  QWidget* frame = makeStatic(page, {140, bottom}, {210, top - bottom + 22}, st::kRecessedBox);
  frame->setObjectName("oBrowserFrame");
  if (!clients.eof()) clients.goTo(clients.recNo());
  look.makeList(frame, {2, 2}, {206, top - bottom + 18});
  look.list->itemSelected = [&] {
    if (!look.chosenStillListed()) return;
    selection = true;
    CLICK();
    choosing = false;
  };
  frame->show();
  look.list->show();
  look.field->setFocus();
  noteProcessEvent("client look-up shown");
  std::function<void()> editorClose = c->oWindow->onClose;
  c->oWindow->onClose = [&] {
    state.nStatus = CLICK(-1);
    choosing = false;
  };

  EventLoop loop(c->oWindow);
  while (choosing) {
    AppEvent e = loop.next();
    CLIENTPEEK(e);
    const long k = e.mp1;
    if (e.number == ev::kKeyboard) {
      if ((k == key::kEnter || k == key::kTab) && !clients.eof()) {
        if (!look.chosenStillListed()) continue;
        selection = true;
        break;
      }
      if (k == key::kUp || k == key::kDown) {
        look.moveBy(k == key::kUp ? -1 : 1);
        continue;
      }
      if (k == key::kHome && look.list->hasFocus()) {
        look.list->moveToTop();
        continue;
      }
      if (k == key::kEnd && look.list->hasFocus()) {
        look.list->moveToBottom();
        continue;
      }
      if (isLetter(k) || isDigit(k) || k == key::kBackspace) {
        look.typeInField(static_cast<int>(k));
        continue;
      }
    } else if (e.number == ev::kWheel) {
      look.list->setFocus();
      look.list->moveCursorBy(e.wheel > 0 ? -1 : 1);
      continue;
    } else if (e.number == ev::kLbDown && within(e.target, c->oLookUpButton)) {
      CLICK();
      setFrameLook(c->oLookUpButton, st::kRecessedBox);
      selection = false;
      choosing = false;
      continue;
    } else if (e.number == ev::kLbDown && within(e.target, c->oCancelButton)) {
      CLICK();
      selection = false;
      choosing = false;
      continue;
    }
    EventLoop::handle(e);
  }

  c->oWindow->onClose = editorClose;
  closeShownCard();
  delete look.field;
  delete frame;
  c->oLookUpButton->setProperty("helpLink", toQt("Browse " + label + " Database"));
  setFrameLook(c->oLookUpButton, st::kRaisedBox);
  return selection && !clients.eof();
}

bool FINDCLIENT() {
  QWidget* previous = QApplication::focusWidget();
  const std::string label = settings().cClientLabel;
  WorkArea* found = dataTables().find(kClientAlias);
  if (!found || found->recCount() == 0) {
    ALERTBOX(nullptr, "You Must Add a " + label + " First!");
    return false;
  }
  WorkArea& clients = *found;
  dataTables().select(kClientAlias);

  const Size size{300, 306};
  const Size desktop = desktopSize();
  Dialog dialog(previous ? previous->window() : nullptr, {(desktop.w - size.w) / 2, (desktop.h - size.h) / 2}, size,
                "  Locate " + label + " Record");
  dialog.setObjectName("FindClient");
  setFontName(&dialog, "10.Arial");
  bool searching = true;
  bool selection = false;
  dialog.onClose = [&] {
    CLICK();
    searching = false;
  };
  QWidget* nameFrame = makeStatic(&dialog, {8, size.h - 80}, {size.w - 25, 45}, st::kGroupBox, label + " Name");
  LookUp look(clients);
  look.makeField(nameFrame, {8, 8}, {size.w - 25 - 18, 20}, true, searching);
  QWidget* frame2 = makeStatic(&dialog, {8, 40}, {size.w - 25, size.h - 120}, st::kGroupBox, label + " List");
  QWidget* frame3 = makeStatic(frame2, {8, 8}, {size.w - 40, size.h - 147}, st::kRecessedBox);
  look.makeList(frame3, {2, 2}, {size.w - 45, size.h - 151});
  look.list->itemSelected = [&] {
    CLICK();
    if (!look.chosenStillListed()) return;
    searching = false;
    selection = true;
  };
  QPushButton* select = makePushButton(&dialog, {17, 8}, {80, 25}, "~Select", [&] {
    CLICK();
    if (!look.chosenStillListed()) return;
    searching = false;
    selection = true;
  });
  select->setObjectName("oSelectButton");
  select->setProperty("helpLink", toQt("Click Here to Select Highlighted " + label));
  QPushButton* cancel = makePushButton(&dialog, {size.w - 105, 8}, {80, 25}, "~Cancel", [&] {
    CLICK();
    searching = false;
  });
  cancel->setObjectName("oCancelButton");
  cancel->setProperty("helpLink", toQt("Click to Cancel Search"));
  for (QPushButton* b : {select, cancel}) b->setFocusPolicy(Qt::StrongFocus);
  look.field->setFocus();
  dialog.exec([&](AppEvent& e) {
    if (selection && !clients.eof()) searching = false;
    CLIENTPEEK(e);
    const long k = e.mp1;
    if (!searching) {
    } else if (e.number == ev::kWheel) {
      look.list->setFocus();
      look.list->moveCursorBy(e.wheel > 0 ? -1 : 1);
    } else if (e.number == ev::kKeyboard && k == CTRL("S")) {
      PRESSBUTTON(select);
    } else if (e.number == ev::kKeyboard && k == CTRL("C")) {
      PRESSBUTTON(cancel);
    } else if (e.number == ev::kKeyboard && (k == key::kEnter || k == key::kTab) && !clients.eof()) {
      if (look.chosenStillListed()) {
        selection = true;
        searching = false;
      }
    } else if (e.number == ev::kKeyboard && isLetter(k) && look.list->hasFocus()) {
      look.field->setFocus();
      look.field->selectAll();
      postAppEvent(ev::kKeyboard, k, look.field);
    } else {
      EventLoop::handle(e);
    }
    dialog.status = searching ? 0 : 1;
  });
  closeShownCard();
  if (previous) giveFocus(previous);
  clients.setOrder("Name");
  return selection && !clients.eof();
}

}  // namespace vt
