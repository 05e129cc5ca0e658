/*
 * Runs the window that finds a client's appointments and jumps to one of them. FINDAPPOINTMENTS
 * checks the clients work area and places it, then one FindRun builds the window and either
 * searches the given client at once or first lets the user pick one from a browse with type-ahead.
 * Both ways go through SHOWAPPOINTMENTS, which polls a search worker from the GUI thread, leaves
 * its results in searchState() and lists the hits. A chosen hit is written to currentPosition()
 * and makes the call return true. The current record of the clients work area decides who is
 * searched, so the browse, the name field and the type-ahead must keep it in step.
 */
#include "search/find/find_window.h"

#include <QApplication>
#include <QIcon>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "app/debug_console.h"
#include "app/process_events.h"
#include "app/services.h"
#include "app/settings.h"
#include "clients/client_names.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/background_threads.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "data/lookups.h"
#include "data/table_seek.h"
#include "editing/appointment/appointment_tables.h"
#include "platform/gui/browse.h"
#include "platform/gui/colors.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/tables/work_area.h"
#include "search/find/client_appt_report.h"
#include "search/find/client_name_rows.h"
#include "search/find/search_printout.h"
#include "search/find/search_state.h"
#include "ui/common/busy_indicators.h"
#include "ui/common/current_view.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/schedule_cursor.h"
#include "views/common/ui/daily_later.h"

namespace vt {

namespace {

// Holds the controls of the window now open, or null. build() sets it and the Closing guard in
// open() clears it; it points at the run's own c_, so controls made or deleted later are seen
// through it too.
FindWindowControls*& openControls() {
  static FindWindowControls* controls = nullptr;
  return controls;
}

void setColours(QWidget* w, long fg, long bg) {
  setForeground(w, fg);
  setBackground(w, bg);
}

void setCaption(QWidget* frame, const std::string& caption, long colour) {
  if (auto* box = qobject_cast<QGroupBox*>(frame)) box->setTitle(toQt(caption));
  setForeground(frame, colour);
}

// Shows the field's text with everything after the first `typed` characters marked.
void showMarked(QLineEdit* field, const std::string& text, int typed) {
  // The length is taken from the field, not from `text`, because positions in the field count Qt
  // characters while `text` counts bytes.
  field->setText(toQt(text));
  const int n = int(field->text().size());
  typed = std::clamp(typed, 0, n);
  // The selection runs backwards from the end, which leaves the cursor at its left edge, right
  // after the typed part. With 11 characters and 3 typed this is setSelection(11, -8): characters
  // 3 to 10 are marked, the cursor stands at 3, and the next key typed replaces the marked rest.
  if (typed < n) field->setSelection(n, typed - n);
  else field->setCursorPosition(n);
}

// One opening of the window.
class FindRun {
 public:
  // The type-ahead's cursor is made on the same work area the search reads, so a client found by
  // typing is at once the client to be searched.
  FindRun(QWidget* parent, tables::WorkArea& clients) : parent_(parent), clients_(clients), cursor_(clients) {}

  bool open(const std::string& code, std::optional<Date> preselect);

 private:
  void build(bool direct);
  void restoreClientList(bool refused);
  // What the close box, Search and Cancel do in the client list.
  void clientListActions();
  void clientListLoop();
  void typeAhead(int key);
  void browseMoved();
  void showBrowseAtClient();
  // Counts the client list's rows again when the table or its index changed since (another
  // station, another program, a type-ahead that wrote the index anew), and draws the list anew;
  // true when it did.
  bool recountRows();
  void updateSearchButton();
  bool clientCurrent() const { return !clients_.eof(); }
  std::string currentCode() { return Trim(clients_.get("ClientID").text()); }
  // SHOWAPPOINTMENTS: searches the current client's appointments and shows the hit list; true
  // after a jump to a hit.
  bool SHOWAPPOINTMENTS(std::optional<Date> preselect);
  // The client list's one column: the clients' names.
  std::unique_ptr<BrowseColumn> CLIENTCOLUMN();

  QWidget* parent_;
  tables::WorkArea& clients_;
  appt::ClientTableCursor cursor_;
  // Null in a direct search, which has no client list; code that both ways can reach tests it
  // first.
  std::unique_ptr<ClientNameRows> rows_;
  std::unique_ptr<Dialog> window_;
  FindWindowControls c_;
  // True while the client list is to go on. clientListLoop() turns it into the window's status
  // after each event, and SHOWAPPOINTMENTS brings the client list back only while it is true.
  bool lMultiSearch = false;
  // The result of open(): true once a hit was jumped to.
  bool lSelectionMade = false;
  // Whether the last type-ahead found no client. It is handed to autoFind() with the next key and
  // cleared when the browse moves.
  bool missed_ = false;
  // What the buttons and the close box do at the moment (client list or hit list).
  std::function<void()> searchAction_, cancelAction_, closeAction_;
};

void FindRun::build(bool direct) {
  const Settings& s = settings();
  const Size outer{300, 414};
  window_ = std::make_unique<Dialog>(parent_, CENTERPOS(outer, desktopSize()), outer,
                                     direct ? "  Display " + s.cClientLabel + " Appointments"
                                            : "  Find a Scheduled Appointment");
  Dialog* w = window_.get();
  w->setObjectName("oWindow");
  w->setFixedSize(w->size());
  w->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  w->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  w->setWindowIcon(QIcon(picture(1008)));
  // The close box and the two buttons look up their action when they are used, so changing between
  // client list and hit list only needs the three members set anew.
  w->onClose = [this] {
    if (closeAction_) closeAction_();
  };
  c_.oWindow = w;
  QWidget* area = w->drawingArea();
  setFontName(area, "10.Arial");
  const int W = layoutWidth(area);

  QWidget* nameFrame = makeStatic(area, {8, 334}, {275, 45}, st::kGroupBox, s.cClientLabel + " Name");
  c_.oClientName = qobject_cast<QLineEdit*>(makeSLE(nameFrame, {8, 8}, {257, 20}));
  c_.oClientName->setObjectName("oClientName");
  c_.oClientName->setFont(QApplication::font());
  c_.oFrame2 = makeStatic(area, {8, 65}, {275, 264}, st::kGroupBox,
                          direct ? "Appointments" : s.cClientLabel + " List");
  c_.oFrame2->setObjectName("oFrame2");
  c_.oFrame3 = makeStatic(c_.oFrame2, {8, 10}, {258, 234}, st::kRecessedBox);
  c_.oBrowser = new Browse(c_.oFrame3, {2, 2}, {253, 230});
  c_.oBrowser->setObjectName("oBrowser");
  c_.oPastAppts = makeCheckBox(area, {20, 35}, {90, 16}, "Past Appts.");
  c_.oFutureAppts = makeCheckBox(area, {20, 15}, {90, 16}, "Future Appts.");
  for (QCheckBox* box : {c_.oPastAppts, c_.oFutureAppts}) {
    setFontName(box, "8.Arial");
    box->setFocusPolicy(Qt::TabFocus);
  }
  c_.oPastAppts->setObjectName("oPastAppts");
  c_.oFutureAppts->setObjectName("oFutureAppts");
  c_.oHourGlassFrame = makeStatic(area, {120, 10}, {48, 52}, st::kGroupBox);
  c_.oHourGlass = makePictureStatic(c_.oHourGlassFrame, {3, 3}, {38, 38}, st::kIcon, HourGlassIcon::kRestIcon);
  c_.oSearchButton = makePushButton(area, {W - 105, 33}, {85, 25}, "~Search", [this] {
    if (searchAction_) searchAction_();
  });
  c_.oSearchButton->setObjectName("oSearchButton");
  c_.oSearchButton->setProperty("helpLink", "Click Here to Start Search");
  c_.oCancelButton = makePushButton(area, {W - 105, 5}, {85, 25}, "~Cancel", [this] {
    if (cancelAction_) cancelAction_();
  });
  c_.oCancelButton->setObjectName("oCancelButton");
  c_.oCancelButton->setProperty("helpLink", "Click to Cancel Search");

  SearchState& state = searchState();
  c_.oPastAppts->setChecked(state.switches.past);
  c_.oFutureAppts->setChecked(state.switches.future);
  // Both boxes are set from what changeSearch() returns, as a click on one may change the other.
  // setChecked() does not emit clicked, so this handler is not entered again. The result is kept
  // in searchState(), where SHOWAPPOINTMENTS reads the switches and the next opening finds them.
  auto changed = [this](int box) {
    CLICK();
    const SearchSwitches now = changeSearch(box, c_.oPastAppts->isChecked(), c_.oFutureAppts->isChecked());
    c_.oPastAppts->setChecked(now.past);
    c_.oFutureAppts->setChecked(now.future);
    searchState().switches = now;
    DEBUG(std::string("Past: ") + (now.past ? "T" : "F") + "  Future: " + (now.future ? "T" : "F"), "R+/N");
  };
  QObject::connect(c_.oPastAppts, &QCheckBox::clicked, w, [changed] { changed(1); });
  QObject::connect(c_.oFutureAppts, &QCheckBox::clicked, w, [changed] { changed(2); });

  if (direct) {
    c_.oClientName->setText(toQt(CLIENTLASTNAMEFIRST(clients_)));
    setForeground(nameFrame, 10);
    c_.oClientName->setEnabled(false);
  } else {
    // The list gets a handle of its own on the same table file, so drawing its rows does not move
    // clients_, whose current record is the client chosen.
    rows_ = std::make_unique<ClientNameRows>(clients_.path());
    if (!rows_->problem().empty())
      ALERTBOX(parent_, couldNotReadText("the " + settings().cClientLabel + " List", rows_->problem()), 1777, "WahWah.Wav");
    // Without the index the table stood on its first record, and where the index lacks clients one
    // of them may come first: the list starts at its first name.
    if (rows_->fromTable() && rows_->count() > 0) clients_.goTo(rows_->recordAt(1));
    Browse* b = c_.oBrowser;
    b->setRows([this] { return rows_->count(); });
    // The rows of a drawing are read together, with the rows cut by its top and bottom edges.
    b->drawing = [this, b] {
      if (rows_) rows_->newDrawing(b->rowCount() + 2);
    };
    b->addColumn(CLIENTCOLUMN());
    b->itemMarked = [this] { browseMoved(); };
    // The client searched is the one the click marked, as the list drew it then: a drawing
    // between the two clicks of a double click, after another station moved the rows, must not
    // give the row to another client.
    b->itemSelected = [this] {
      if (!clientCurrent()) browseMoved();
      if (searchAction_) searchAction_();
    };
    // Another station adding, deleting or renaming a client moves the rows: the list is counted
    // and drawn again, its cursor on the client it marked.
    auto* watch = new QTimer(window_.get());
    // The list is left alone while the hit list hides it. The timer belongs to the window and ends
    // with it, which must be before rows_ goes.
    QObject::connect(watch, &QTimer::timeout, window_.get(), [this, b] {
      if (rows_ && b->isVisible() && recountRows()) showBrowseAtClient();
    });
    watch->start(1000);
    b->rightClick = [this](Pos pos, int row) {
      // Without a clientPeek function a right click does nothing. After one, the browse may stand
      // on another row, so the client is taken from it again.
      if (!findWindowSeams().clientPeek) return;
      findWindowSeams().clientPeek(c_.oBrowser, pos, row);
      browseMoved();
    };
    b->refreshAll();
    b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  c_.oSearchButton->setEnabled(direct || !c_.oClientName->text().isEmpty());
  openControls() = &c_;
}

std::unique_ptr<BrowseColumn> FindRun::CLIENTCOLUMN() {
  auto column = std::make_unique<BrowseColumn>();
  for (const PresParam& p : PRESPARAM(3, 13)) column->setPresentation(p.code, p.number, p.text);
  column->width = 249;
  // Called for each row drawn, with row numbers from 1. The name comes from the rows read together
  // for the current drawing, or from the table's rows when the index is not used.
  column->data = [this](int row) { return rows_->displayName(row); };
  return column;
}

void FindRun::updateSearchButton() { c_.oSearchButton->setEnabled(clientCurrent()); }

bool FindRun::recountRows() {
  // Taken first, because refreshIfChanged() replaces the count. It also returns false when the
  // table could not be read again; the list is then not redrawn here.
  const int before = rows_->count();
  if (!rows_->refreshIfChanged()) return false;
  // A new count makes the rows anew; the same count keeps the row a click is pressing on.
  if (rows_->count() != before)
    c_.oBrowser->refreshAll();
  else
    c_.oBrowser->viewport()->update();
  return true;
}

// Brings the browse to the client of the work area, the opposite way to browseMoved(). It is used
// where the client is known but its row is not: after a type-ahead, and after the rows were
// counted again.
void FindRun::showBrowseAtClient() {
  if (!rows_ || !clientCurrent()) return;
  // The type-ahead may have written the index anew (a client it lacked was found), which moves
  // the rows though the table stayed as it was.
  recountRows();
  // A deleted client, or one not in the order, has row 0, and the list's cursor then stays where
  // it is. Otherwise the cursor moves by the difference: from row 10 to a client on row 72 it
  // moves by 62, and rowOf() found that row by walking on from the anchor at row 65.
  const int row = rows_->rowOf(clients_.recNo());
  if (row > 0) {
    c_.oBrowser->moveCursorBy(row - c_.oBrowser->cargo);
    c_.oBrowser->stabilize();
  }
  c_.oBrowser->viewport()->update();
}

// Makes the row under the browse's cursor the current client and shows the name in the field.
// Whatever moves the cursor for the user must end here, or Search would run for the client marked
// before.
void FindRun::browseMoved() {
  if (!rows_) return;
  const uint32_t r = rows_->recordAt(c_.oBrowser->cargo);
  // No record stands at this row, as in an empty list: client, name and button stay as they were.
  if (r == 0) return;
  clients_.goTo(r);
  missed_ = false;
  setColours(c_.oClientName, 1, 0);
  const std::string name = CLIENTLASTNAMEFIRST(clients_);
  // With nothing counted as typed the whole name is marked, so the next letter starts a new name
  // instead of adding to this one.
  showMarked(c_.oClientName, name, 0);
  updateSearchButton();
}

// AUTOFIND: the field has applied the key itself; the typed text is looked up in name order.
void FindRun::typeAhead(int key) {
  appt::FindField f;
  f.text = fromQt(c_.oClientName->text());
  f.missed = missed_;
  // Without a selection the mark is empty and starts at the cursor, so autoFind() still learns
  // where the user is typing.
  f.markStart = c_.oClientName->hasSelectedText() ? c_.oClientName->selectionStart() : c_.oClientName->cursorPosition();
  f.markLength = int(c_.oClientName->selectedText().size());
  // Any key other than Backspace and Left counts as a character; clientListLoop() lets only those
  // two and codes 32 to 255 through to here.
  const appt::FindKey k = key == key::kBackspace ? appt::FindKey::Backspace
                          : key == key::kLeft    ? appt::FindKey::Left
                                                 : appt::FindKey::Char;
  const appt::FindOutcome out = appt::autoFind(k, f, cursor_);
  missed_ = f.missed;
  if (f.text.empty()) c_.oClientName->clear();
  else showMarked(c_.oClientName, f.text, f.markLength > 0 ? f.markStart : int(f.text.size()));
  if (out.clink) CLINK();
  if (missed_) setColours(c_.oClientName, 0, 3);
  else setColours(c_.oClientName, 1, 0);
  // When the look-up left the work area past its last record there is no client to show, and the
  // list keeps its place.
  if (clientCurrent()) showBrowseAtClient();
  c_.oClientName->setFocus();
}

// Works in three stages: the worker is polled until it ends, its results are moved to
// searchState(), and the hits are offered in a list with an event loop of its own. It returns true
// only after currentPosition() was set; false covers a closed window, a failure, no hits, and a
// cancelled or refused choice.
bool FindRun::SHOWAPPOINTMENTS(std::optional<Date> preselect) {
  const Settings& s = settings();
  SearchState& state = searchState();
  const std::string code = currentCode();
  // A blank code would match no day, so no search is begun for it.
  if (AllTrim(code).empty()) return false;

  HourGlassIcon hourglass(c_.oHourGlass);
  hourglass.Start();
  FindAppointment::Options options;
  options.switches = state.switches;
  options.cutOff = state.cutOff;
  // A worker from the seam takes the place of the real one. The options leave the table's path
  // empty, which FindAppointment reads as the schedule table of the data folder.
  std::unique_ptr<SearchWorker> worker = findWindowSeams().makeWorker
                                             ? findWindowSeams().makeWorker(code, options)
                                             : std::make_unique<FindAppointment>(code, options);
  // The button lies inside Cancel, at its corner and with its size, so it covers Cancel while the
  // search runs. Its action refers to the local `worker`, so it is deleted before the worker is.
  c_.oStopButton = makePushButton(c_.oCancelButton, {0, 0}, {85, 25}, "~Stop", [&worker] {
    WHISTLE();
    worker->Stop();
  });
  c_.oStopButton->setObjectName("oStopButton");
  c_.oStopButton->setProperty("helpLink", "Click to Cancel Search");
  c_.oStopButton->show();
  c_.oClientName->setText(toQt(CLIENTLASTNAMEFIRST(clients_)));
  // Locked so that the user cannot pick another client or change the switches during the search:
  // the name stored with the hits is read from clients_ afterwards.
  QWidget* const locked[] = {c_.oClientName, c_.oBrowser, c_.oPastAppts, c_.oFutureAppts, c_.oSearchButton};
  for (QWidget* wgt : locked) wgt->setEnabled(false);

  worker->Start();
  bool closed = false;
  {
    EventLoop loop(window_->isVisible() ? window_.get() : nullptr);
    // The GUI thread only looks at the status here. With no event waiting, next(1) comes back with
    // kNone and the status is tested again, so the loop also ends when the user does nothing.
    while (worker->Status() > 0) {
      AppEvent e = loop.next(1);
      if (e.number == ev::kNone) continue;
      if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) {
        // Stop() only asks. The loop goes on until the worker reports its end, and a stopped
        // search is no failure: days already found to match are still listed.
        worker->Stop();
      } else if (e.number == ev::kClose && e.target && e.target->window() == window_.get()) {
        // The close box ends the search and the window.
        CLICK();
        worker->Stop();
        closed = true;
      } else {
        EventLoop::handle(e);
      }
    }
  }
  // The rest icon shows now, by this step on the GUI thread, not at the timer's next step:
  // letting events run until then would hand a key or click the user gives as the search ends
  // to the controls directly, past the window's loop (an Esc would be lost).
  hourglass.Stop().advance();
  for (QWidget* wgt : locked) wgt->setEnabled(true);
  delete c_.oStopButton;
  c_.oStopButton = nullptr;

  // Read only now that the status is 0 or less. The worker writes these members without a lock and
  // then stores its status with release order; the acquire load in Status() makes them visible
  // here.
  const std::string problem = worker->failure();
  state.hits = worker->takeHits();
  state.unreadable = worker->takeUnreadable();
  state.searchedCode = code;
  state.searchedName = CLIENTNAME(clients_);
  worker.reset();
  // The results were stored all the same, but no list or notice follows. Clearing lMultiSearch
  // ends the client list as well.
  if (closed) {
    lMultiSearch = false;
    return false;
  }

  if (!problem.empty()) {
    // Not "no appointments": the schedule could not be searched, and the user is told why.
    SETBUSYCURSOR(parent_, false);
    ALERTBOX(window_->isVisible() ? window_.get() : parent_, couldNotSearchText(problem), 1777, "WahWah.Wav");
    return false;
  }
  // The days the search could not read are named once, over the hits found on every other day.
  const auto tellUnreadable = [&] {
    if (!state.unreadable.empty())
      ALERTBOX(window_->isVisible() ? window_.get() : parent_, unreadableDaysText(state.unreadable, "Not Searched"));
  };
  if (state.hits.empty()) {
    // The name shows in the colours of a miss for a quarter of a second. The window may be gone by
    // then, as a direct search without hits closes at once, so the field is held by a QPointer.
    setColours(c_.oClientName, 0, 3);
    if (state.unreadable.empty()) WAHWAH();  // else the notice sounds
    QPointer<QLineEdit> field = c_.oClientName;
    QTimer::singleShot(250, field, [field] {
      if (field) setColours(field, 1, 0);
    });
    SETBUSYCURSOR(parent_, false);
    tellUnreadable();
    return false;
  }

  // The hit list.
  int nSelection = 0;
  setCaption(c_.oFrame2, hitListCaption(state.switches), 10);
  // Painting is held back until the list box is made and filled, so the frame is not drawn half
  // done.
  c_.oFrame2->setUpdatesEnabled(false);
  c_.oListBox = makeListBox(c_.oFrame3, {2, 2}, {253, 230});
  c_.oListBox->setObjectName("oListBox");
  c_.oListBox->hide();
  c_.oListBox->setFont(QApplication::font());
  for (const SearchHit& h : state.hits) c_.oListBox->addItem(toQt(h.text));
  c_.oListBox->setVerticalScrollBarPolicy(state.hits.size() > 18 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // A search from the client list has no date to look for and passes the empty one.
  c_.oListBox->setCurrentRow(preselectedHit(state.hits, preselect.value_or(Date())));
  c_.oFrame2->setUpdatesEnabled(true);
  c_.oFrame2->update();
  // nSelection is 0 while the user has not decided, the number of the hit counted from 1 once one
  // is chosen, and -1 after Cancel, Esc or the close box. The first row, 0, gives 1; with no
  // current row, -1 gives 0 and the loop simply goes on.
  QObject::connect(c_.oListBox, &QListWidget::itemActivated, c_.oListBox, [&] {
    CLICK();
    nSelection = c_.oListBox->currentRow() + 1;
  });
  // The close box also clears lMultiSearch, which ends the whole window. Cancel below leaves it
  // alone, so a search begun from the client list goes back to that list.
  closeAction_ = [&] {
    CLICK();
    nSelection = -1;
    lMultiSearch = false;
  };
  setButtonText(c_.oSearchButton, "~Select");
  c_.oSearchButton->setProperty("helpLink", "Click Here to Jump to Appointment");
  searchAction_ = [&] {
    CLICK();
    nSelection = c_.oListBox->currentRow() + 1;
  };
  cancelAction_ = [&] {
    CLICK();
    nSelection = -1;
  };
  c_.oPastAppts->hide();
  c_.oFutureAppts->hide();
  c_.oHourGlassFrame->hide();
  QWidget* area = window_->drawingArea();
  c_.oPrintDispositions = makeCheckBox(area, {20, 40}, {110, 16}, "Print Dispositions",
                                       state.lPrintDispositions.value_or(s.Print_Dispositions));
  c_.oPrintDispositions->setObjectName("oPrintDispositions");
  setFontName(c_.oPrintDispositions, "8.Arial");
  c_.oPrintDispositions->setFocusPolicy(Qt::TabFocus);
  // The stored value is turned over rather than read from the box. Box and value start out equal,
  // so they stay in step with each click.
  QObject::connect(c_.oPrintDispositions, &QCheckBox::clicked, c_.oPrintDispositions, [] {
    CLICK();
    SearchState& st8 = searchState();
    st8.lPrintDispositions = !st8.lPrintDispositions.value_or(settings().Print_Dispositions);
  });
  c_.oPrintButton = makePushButton(area, {20, 8}, {80, 25}, "~Print", [this] {
    CLICK();
    // PRINTSEARCHRESULTS gets a function to switch these controls off and on. Pointers may be
    // null, as restoreClientList() clears those of the hit list.
    PRINTSEARCHRESULTS(window_.get(), [this](bool on) {
      for (QWidget* wgt : std::initializer_list<QWidget*>{c_.oPrintDispositions, c_.oPrintButton, c_.oSearchButton,
                                                          c_.oCancelButton})
        if (wgt) wgt->setEnabled(on);
    });
  });
  c_.oPrintButton->setObjectName("oPrintButton");
  c_.oPrintDispositions->show();
  c_.oPrintButton->show();
  c_.oClientName->setEnabled(false);
  c_.oBrowser->hide();
  c_.oListBox->show();
  window_->setModalState(2);
  window_->show();
  window_->raise();
  window_->activateWindow();
  c_.oListBox->setFocus();
  SETBUSYCURSOR(parent_, false);
  DING();
  noteProcessEvent("find hit list " + std::to_string(state.hits.size()));
  tellUnreadable();
  // The notice about unread days may have taken the focus from the list.
  c_.oListBox->setFocus();

  {
    EventLoop loop(window_.get());
    while (nSelection == 0) {
      AppEvent e = loop.next();
      if (e.number == ev::kKeyboard) {
        const long k = e.mp1;
        // Enter presses a button only when the button has the focus. In the list it goes on to the
        // list box, whose itemActivated signal sets nSelection.
        if (k == key::kEsc) nSelection = -1;
        else if (k == key::kEnter && qobject_cast<QPushButton*>(e.target)) PRESSBUTTON(e.target);
        else if (k == ALT("S")) PRESSBUTTON(c_.oSearchButton);
        else if (k == ALT("C")) PRESSBUTTON(c_.oCancelButton);
        else if (k == ALT("P")) PRESSBUTTON(c_.oPrintButton);
        else EventLoop::handle(e);
      } else if (e.number == ev::kWheel) {
        // Each wheel event becomes one Up or Down key, so the wheel moves the marked hit by one
        // instead of scrolling the list.
        if (e.target) postAppEvent(ev::kKeyboard, e.wheel > 0 ? key::kUp : key::kDown, e.target);
      } else if (e.number == ev::kMotion) {
        // dropped
      } else if (e.number == ev::kClose && e.target && e.target->window() == window_.get()) {
        if (closeAction_) closeAction_();
      } else {
        EventLoop::handle(e);
      }
    }
  }

  bool refused = false;
  // Keeps out -1 and any number past the hits; hit n stands at index n - 1.
  if (nSelection >= 1 && size_t(nSelection) <= state.hits.size()) {
    const SearchHit& hit = state.hits[size_t(nSelection - 1)];
    // A jump needs a listed person and a real date. Without them the choice is refused: back to
    // the client list if there is one, otherwise the window closes.
    if (hit.personNotListed || hit.date.isEmpty()) {
      WHISTLE();
      refused = true;
    } else {
      CurrentPosition& now = currentPosition();
      now.Schedule_Date = hit.date;
      now.Person_Code = hit.personCode;
      now.Person_Name = PERSONNAME(hit.personCode);
      // Ends the client list loop too, so that open() returns the jump to the caller.
      lMultiSearch = false;
      return true;
    }
  }
  if (lMultiSearch) restoreClientList(refused);
  return false;
}

void FindRun::clientListActions() {
  closeAction_ = [this] {
    CLICK();
    lMultiSearch = false;
  };
  searchAction_ = [this] {
    if (!clientCurrent()) return;
    lSelectionMade = SHOWAPPOINTMENTS(std::nullopt);
  };
  cancelAction_ = closeAction_;
}

// Turns the window back from hit list to client list. The deleted controls are set to null because
// c_ stays reachable through findWindow(), and the client searched remains the current one.
void FindRun::restoreClientList(bool refused) {
  setCaption(c_.oFrame2, settings().cClientLabel + " List", 1);
  delete c_.oPrintButton;
  delete c_.oListBox;
  delete c_.oPrintDispositions;
  c_.oPrintButton = nullptr;
  c_.oListBox = nullptr;
  c_.oPrintDispositions = nullptr;
  c_.oBrowser->show();
  setButtonText(c_.oSearchButton, "~Search");
  c_.oSearchButton->setProperty("helpLink", "Click Here to Start Search");
  // The hit list's actions refer to a local of SHOWAPPOINTMENTS, so they are replaced before the
  // client list takes events again.
  clientListActions();
  c_.oClientName->setEnabled(true);
  c_.oPastAppts->show();
  c_.oFutureAppts->show();
  c_.oHourGlassFrame->show();
  if (refused) c_.oBrowser->setFocus();
  else c_.oClientName->setFocus();
}

void FindRun::clientListLoop() {
  // Events handled here are not passed on; the others go to EventLoop::handle() at the end. Up,
  // Down and the wheel move the list wherever the focus is, so the user can type a name and step
  // on from it without leaving the field.
  window_->exec([this](AppEvent& e) {
    if (findWindowSeams().clientPeekCheck) findWindowSeams().clientPeekCheck(e);
    bool consumed = true;
    QWidget* target = e.target;
    if (e.number == ev::kWheel) {
      c_.oBrowser->setFocus();
      c_.oBrowser->moveCursorBy(e.wheel > 0 ? -1 : 1);
      c_.oBrowser->stabilize();
      browseMoved();
    } else if (e.number == ev::kKeyboard) {
      const long k = e.mp1;
      const bool inField = target == c_.oClientName;
      const bool inBrowse = target == c_.oBrowser;
      if (k == key::kUp || k == key::kDown) {
        c_.oBrowser->moveCursorBy(k == key::kUp ? -1 : 1);
        c_.oBrowser->stabilize();
        browseMoved();
        if (inField) c_.oClientName->selectAll();
      } else if (k == key::kEnter && inField && clientCurrent()) {
        PRESSBUTTON(c_.oSearchButton);
      } else if (k == key::kEnter && inBrowse) {
        PRESSBUTTON(c_.oSearchButton);
      } else if (k == key::kEnter && qobject_cast<QPushButton*>(target)) {
        PRESSBUTTON(target);
      } else if (k == key::kEsc) {
        lSelectionMade = false;
        lMultiSearch = false;
      } else if (k == ALT("S")) {
        PRESSBUTTON(c_.oSearchButton);
      } else if (k == key::kHome && inBrowse) {
        c_.oBrowser->moveToTop();
        c_.oBrowser->stabilize();
        browseMoved();
      } else if (k == key::kEnd && inBrowse) {
        c_.oBrowser->moveToBottom();
        c_.oBrowser->stabilize();
        browseMoved();
      } else if (k == ALT("C")) {
        PRESSBUTTON(c_.oCancelButton);
      } else if (((k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z')) && !inField) {
        // A letter typed outside the field is posted again with the field as its target. It then
        // comes through this loop a second time and is looked up like any other typed key.
        c_.oClientName->setFocus();
        postAppEvent(ev::kKeyboard, k, c_.oClientName);
      } else if ((k == key::kPgUp || k == key::kPgDn) && inField) {
        // From the field these keys move one row, not a page; with the focus in the browse they
        // are left to the browse.
        c_.oBrowser->moveCursorBy(k == key::kPgUp ? -1 : 1);
        c_.oBrowser->stabilize();
        browseMoved();
      } else {
        // The field must apply the key first, since typeAhead() reads the text and mark that
        // result from it.
        EventLoop::handle(e);
        if (target == c_.oClientName && c_.oClientName->isEnabled() &&
            ((k >= 32 && k < 256) || k == key::kBackspace || k == key::kLeft))
          typeAhead(int(k));
      }
      updateSearchButton();
    } else if (e.number == ev::kClose && target && target->window() == window_.get()) {
      if (closeAction_) closeAction_();
    } else {
      consumed = false;
    }
    if (!consumed) EventLoop::handle(e);
    // Set after every event, so whatever cleared lMultiSearch, be it a button, Esc, the close box
    // or a jump, ends the loop in this one place.
    window_->status = lMultiSearch ? 0 : 1;
  });
}

bool FindRun::open(const std::string& code, std::optional<Date> preselect) {
  const bool direct = !code.empty();
  build(direct);
  // Takes the window down on every way out of open(), also when an exception leaves it. The shared
  // pointer is cleared before its controls die, and the window goes before rows_, because the
  // browse and its timer call into rows_. The order is put back only when the table's indexes are
  // not set aside.
  struct Closing {
    FindRun& run;
    ~Closing() {
      openControls() = nullptr;
      run.window_->hide();
      run.window_.reset();
      run.rows_.reset();
      giveFocus(run.parent_);
      if (!run.clients_.indexesAside()) run.clients_.setOrder(1);
    }
  } closing{*this};
  lMultiSearch = !direct;
  if (direct) {
    // Declared after `closing`, so it ends first, before the window is taken down.
    const BackgroundThreadsStopped stopped;
    lSelectionMade = SHOWAPPOINTMENTS(preselect);
    return lSelectionMade;
  }
  clientListActions();
  c_.oClientName->setFocus();
  const BackgroundThreadsStopped stopped;
  clientListLoop();
  return lSelectionMade;
}

}  // namespace

FindWindowSeams& findWindowSeams() {
  static FindWindowSeams seams;
  return seams;
}

// Puts a new, empty set in place, so the real worker is used again and no peek functions are
// called.
void resetFindWindowSeams() { findWindowSeams() = {}; }

FindWindowControls* findWindow() { return openControls(); }

std::string couldNotSearchText(const std::string& reason) {
  return "Could Not Search the Appointments!|" + reason;
}

std::string couldNotReadText(const std::string& what, const std::string& reason) {
  return "Could Not Read " + what + "!|" + reason;
}

bool FINDAPPOINTMENTS(QWidget* oParent, const std::string& cClientCode, std::optional<Date> preselect) {
  const Settings& s = settings();
  SearchState& state = searchState();
  // Set only when still empty, so a cut-off already in the search state is kept from one opening
  // to the next.
  if (state.cutOff.isEmpty()) state.cutOff = Date::today();
  if (!state.lPrintDispositions) state.lPrintDispositions = s.Print_Dispositions;
  tables::WorkArea& clients = dataTables().select("Clients");
  {
    // The block confines ShowDeleted to this count; the look-ups below are made after it has
    // ended.
    const tables::ShowDeleted all(clients);
    if (clients.recCount() == 0) {
      ALERTBOX(oParent, "You Must Add a " + s.cClientLabel + " First!");
      return false;
    }
  }
  const std::string code = Trim(cClientCode);
  // The code as given is tested, not the trimmed one: a code of blanks only is refused below as
  // not found, and does not open the client list.
  if (cClientCode.empty()) {
    // Without the index (found damaged) the list reads the table in name order itself.
    inTagOrder(clients, "Name", [&] { clients.goTop(); });
  } else {
    // The current record is tried first, so a work area already on the client is not moved. After
    // a seek the whole trimmed code is compared again, so landing on another client counts as not
    // found.
    const auto onCode = [&] { return !clients.eof() && Trim(clients.get("ClientID").text()) == code; };
    if (code.empty() || !(onCode() || (seekClient(clients, code) && onCode()))) {
      ALERTBOX(oParent, "Can't Locate Record for " + s.cClientLabel + " #" + boxLiteral(code));
      return false;
    }
    SETBUSYCURSOR(oParent, true);
  }
  FindRun run(oParent, clients);
  const bool jumped = run.open(cClientCode.empty() ? std::string() : code,
                               cClientCode.empty() ? std::nullopt
                                                   : std::optional<Date>(preselect.value_or(currentPosition().Schedule_Date)));
  // SHOWAPPOINTMENTS clears the busy cursor before its notices and its list; this covers the ways
  // out that show neither, such as a search ended by the close box.
  if (!cClientCode.empty()) SETBUSYCURSOR(oParent, false);
  return jumped;
}

void installFindAppointments() {
  setDailyOperation("FINDAPPOINTMENTS", [](const OperationArgs& args, std::string* inOut) {
    // The code is the second argument and the date to mark the third. Without a code the client
    // list opens, and without a date FINDAPPOINTMENTS takes the current schedule date.
    const std::string code = args.size() > 1 ? args[1] : std::string();
    std::optional<Date> preselect;
    if (args.size() > 2) preselect = STOD(args[2]);
    const bool jumped = FINDAPPOINTMENTS(CURRENTWINDOW(), code, preselect);
    // Only a jump hands back a code. After a search from the client list this is how the caller
    // learns which client the user picked.
    if (jumped && inOut) *inOut = searchState().searchedCode;
    return jumped;
  });
  setDailyOperation("CLIENTAPPTREPORT", [](const OperationArgs&, std::string*) {
    CLIENTAPPTREPORT();
    return true;
  });
}

}  // namespace vt
