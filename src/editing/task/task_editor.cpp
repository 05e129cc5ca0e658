/*
 * Runs the modal dialog that books or changes a task and writes the result into schedule columns.
 * EDITATASK keeps the dialog's state in a TaskEditorParts on its own stack and points gEditor at
 * it, so the callbacks and the event handler reach the controls through that pointer. Save,
 * Cancel, Esc and closing all end the loop through endRead; only the separate saved flag tells a
 * save from a cancel. After the loop the fields are read back and go through SAVETASKDATA, for a
 * group once per member and only after ISGROUPCONFLICT found no taken cell.
 */
#include "editing/task/task_editor.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/time_grid.h"
#include "editing/appointment/appointment_editor.h"
#include "platform/gui/colors.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "text/normalise.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/xbp_get_controller.h"
#include "views/common/ui/daily_later.h"

namespace vt {

namespace {

constexpr Size kTaskWindowSize{405, 230};
constexpr char kMiddleDot = '\xFA';

TaskEditorParts* gEditor = nullptr;

// ReadExit := true: the editor's loop ends after the event in hand (also when a button's
// shortcut ran outside it).
void endRead() {
  // Needs an open editor, as gEditor is used without a test. The window has a loop to wake only at
  // times, so that pointer is tested; the flags are set either way.
  gEditor->ReadExit = true;
  gEditor->oTaskWindow->status = 1;
  if (EventLoop* loop = gEditor->oTaskWindow->loop()) loop->wake();
}

ScheduleColumn* columnOf(int view, int column) {
  // Null when no column source is installed or the source has no such column, so callers test the
  // result.
  const auto& source = appointmentColumnSource();
  return source ? source(view, column) : nullptr;
}

// VARBLOCK: reads the value when called without one, assigns it when given one.
DataLink VARBLOCK(std::string& value) {
  return [&value](const std::optional<Value>& v) -> Value {
    // The link holds a reference, so the string must outlive the control. EDITATASK ensures this
    // by destroying the window while its parts still exist. A value that is not text is stored as
    // an empty string.
    if (v) value = v->isText() ? v->text() : std::string();
    return Value(value);
  };
}

// TASKWINDOW: the dialog, hidden, centred on the desktop.
std::unique_ptr<Dialog> TASKWINDOW(QWidget* parent, const ScheduleColumn* column, int row, bool group) {
  const Settings& s = settings();
  const std::string weekday = column ? CDOW(column->date) : std::string();
  auto window = std::make_unique<Dialog>(parent, CENTERPOS(kTaskWindowSize, desktopSize()), kTaskWindowSize,
                                         task::editorTitle(row, std::max(1, s.Schedule_Interval), s.Day_Start,
                                                           prefs().nCurrentView, group, weekday));
  window->setObjectName("TaskEditor");
  window->setCloseBox(true);
  window->setWindowIcon(QIcon(picture(1001)));
  window->onClose = [] { endRead(); };
  window->setModalState(2);
  setFontName(window->drawingArea(), "8.Arial");
  return window;
}

// EDITBOX: the group box that holds the fields.
QWidget* EDITBOX(QWidget* drawingArea) {
  // The dialog is its own drawing area: its outer size less the frame and title bar.
  const Size area = drawingArea->isWindow() ? clientSizeOf(layoutSize(drawingArea)) : currentSize(drawingArea);
  // The 40 left free hold the push buttons, which start at y = 4 and are 30 high, so they end at
  // 34, clear of the box.
  QWidget* box = makeStatic(drawingArea, {7, 40}, {area.w - 14, area.h - 40}, st::kGroupBox);
  box->setObjectName("TaskEditBox");
  return box;
}

// SETGETTITLE: one title label in the edit box.
int SETGETTITLE(int x, int y, std::string_view caption) {
  makeStatic(gEditor->oEditBox, {x, y}, {78, 20}, st::kText, caption, st::kRight | st::kVCenter);
  return y;
}

// A recessed frame showing a text (the view-only description and length).
QWidget* shownText(Pos pos, const std::string& text) {
  QWidget* frame = makeStatic(gEditor->oEditBox, pos, {250, 20}, st::kRecessedRect);
  QWidget* label = makeStatic(frame, {2, 2}, {246, 16}, st::kText, text, st::kVCenter);
  setFontName(label, "10.Courier");
  setBackground(label, 0);
  return frame;
}

// The entry shown at the top of the length list (1-based).
int topLength(const QListWidget* list) { return list->currentRow() + 1; }

void showLength(QListWidget* list, int entry) {
  // The row is made current before scrolling, so the scroll bar's handler finds the two already
  // equal and changes nothing. The entry must lie within 1 to the list's count.
  list->setCurrentRow(entry - 1);
  list->scrollToItem(list->item(entry - 1), QAbstractItemView::PositionAtTop);
}

// The Esc action of the length list and the comments box: the editor ends as cancelled.
SlotCallback escAction(SlotCallback own) {
  // Wraps the control's earlier keyboard action, kept by value: Esc is used up here, while other
  // keys still reach that action, or count as not handled when there was none.
  return [own](long key, long mp2, QWidget* self) {
    if (key == key::kEsc) {
      endRead();
      return true;
    }
    return own ? own(key, mp2, self) : false;
  };
}

void commentsMenu(QPlainTextEdit* comments, const std::string& stored, Pos pos) {
  Menu menu("~Comments Menu");
  menu.addItem("~Clear", [comments] { comments->clear(); });
  // The text is copied into the action, so it restores the comments as they were when the editor
  // opened, whatever was typed since.
  if (!stored.empty()) menu.addItem("~Restore Original", [comments, stored] { comments->setPlainText(toQt(stored)); });
  menu.addItem("C~opy", [comments] { comments->copy(); });
  menu.addItem("C~ut", [comments] { comments->cut(); });
  menu.addItem("~Paste", [comments] { comments->paste(); });
  menu.popUp(comments, pos);
}

// The focus-loss action of the description: trimmed, and proper-cased while no description was
// taken yet.
class DescriptionLeave : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut && gEditor && watched == gEditor->oDescription) {
      std::string text = AllTrim(fromQt(gEditor->oDescription->text()));
      // cDescription is empty only until a first non-blank text is stored below, so later changes
      // keep the capitals the user typed. Leaving the field blank keeps it empty, and the next
      // text is still proper-cased.
      if (gEditor->cDescription.empty()) text = PROPER(text);
      gEditor->oDescription->setText(toQt(text));
      gEditor->cDescription = text;
    }
    return false;
  }
};

// Enter, Up/Down in the length list, Alt+S and Alt+C; every other event to its control.
void handleEvent(AppEvent& e, bool viewOnly, bool& saved) {
  TaskEditorParts& t = *gEditor;
  if (e.number == ev::kKeyboard) {
    QWidget* focus = QApplication::focusWidget();
    const long k = e.mp1;
    // Enter is passed to the reader in the comments box too, so it makes no line break there. On a
    // push button it falls through to the normal handling.
    if (k == key::kEnter && !qobject_cast<QPushButton*>(focus)) {
      t.oReader->down();
      return;
    }
    // For a view-only user oTaskLength is null, and without the test of focus a missing focus
    // would equal it and enter this branch.
    if ((k == key::kUp || k == key::kDown) && focus && focus == t.oTaskLength) {
      // Up shortens and Down lengthens the task by one row: with 15-minute rows, Up on entry 3
      // goes from 45 to 30 minutes. At either end only the sound is given.
      const int top = topLength(t.oTaskLength);
      if (k == key::kUp && top > 1) showLength(t.oTaskLength, top - 1);
      else if (k == key::kDown && top < t.oTaskLength->count()) showLength(t.oTaskLength, top + 1);
      else CLINK();
      return;
    }
    if (k == ALT("S") && !viewOnly) {
      saved = true;
      endRead();
      return;
    }
    if (k == ALT("C")) {
      endRead();
      return;
    }
  }
  EventLoop::handle(e);
}

std::vector<int> memberColumns(int count) {
  std::vector<int> m;
  for (int i = 1; i <= count; ++i) m.push_back(i);
  return m;
}

int groupMemberCount() {
  if (taskGroupHooks().memberCount) return taskGroupHooks().memberCount();
  const auto& groups = settings().aGroupCodes;
  const int g = prefs().nActiveGroup;
  // The active group counts from 1; a number outside the list gives 0 members, so a group save
  // then writes nothing.
  return g >= 1 && g <= static_cast<int>(groups.size()) ? static_cast<int>(groups[size_t(g - 1)].size()) : 0;
}

}  // namespace

TaskGroupHooks& taskGroupHooks() {
  static TaskGroupHooks hooks;
  return hooks;
}

// The pointer leads to a local of EDITATASK and must not be kept after that call returns.
const TaskEditorParts* openTaskEditor() { return gEditor; }

bool ISGROUPCONFLICT(int, int row, int slots) {
  std::vector<const ScheduleColumn*> members;
  // Members are the columns of view 3, whatever the current view. A missing column stays in the
  // list as null, so that a position in it still gives the member's number.
  for (int m : memberColumns(groupMemberCount())) members.push_back(columnOf(3, m));
  const std::optional<task::Cell> taken = task::firstTakenCell(members, row, slots);
  if (taken && taskGroupHooks().moveCursor) taskGroupHooks().moveCursor(taken->column, taken->row);
  return taken.has_value();
}

bool SAVETASKDATA(QWidget* parent, int column, int row, const std::string& key, const std::string& description,
                  const std::string& comments, long minutes) {
  if (AllTrim(description).empty()) {
    ALERTBOX(parent, "A Description is Required to Schedule a Task!");
    return false;
  }
  const int view = prefs().nCurrentView;
  // View 1 uses column 0, view 2 the given column, and any other view is written as view 3 with
  // the given column.
  ScheduleColumn* target = columnOf(view == 1 || view == 2 ? view : 3, view == 1 ? 0 : column);
  if (!target) return false;
  task::TaskEntry entry{row, key, description, comments, minutes, runState().cUserName};
  return task::saveTaskRows(*target, ColumnSettings::from(settings()), entry);
}

// Blocks until the dialog ends. The slot record is read only while the dialog is being built,
// because a refresh during the loop may replace the column's rows; the column object itself must
// stay alive, as it is used again afterwards.
bool EDITATASK(QWidget* parent, int column, int row, SlotRecord& slot, bool groupTask) {
  const Settings& s = settings();
  const int interval = std::max(1, s.Schedule_Interval);
  const int view = prefs().nCurrentView;
  const bool viewOnly = s.IsViewOnly;
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  const std::string key = task::taskKey(row);
  ScheduleColumn* data = columnOf(view, column);
  // A refresh may put a newer day into the column while the editor runs: the task is stored
  // against the version the column showed when the editor opened, so a day changed elsewhere is
  // refused and reloaded, never overwritten.
  const std::string version = data ? data->shownVersion : std::string();
  const std::string stamp = data ? data->rememberedStamp : std::string();

  TaskEditorParts t;
  // Remembered and put back at the end, so an editor opened from within another one leaves the
  // outer one's pointer intact.
  TaskEditorParts* outer = gEditor;
  gEditor = &t;
  const task::TaskText text = task::splitNotes(slot.notes);
  bool saved = false;

  std::unique_ptr<Dialog> window = TASKWINDOW(parent, data, row, groupTask);
  t.oTaskWindow = window.get();
  QWidget* area = window->drawingArea();
  t.oEditBox = EDITBOX(area);
  const int H = currentSize(t.oEditBox).h;
  DescriptionLeave leave;

  t.cDescription = text.description;
  SETGETTITLE(9, H - 45, "Description");
  if (viewOnly) {
    t.descriptionShown = shownText({100, H - 45}, t.cDescription);
  } else {
    t.oDescription = makeSLE(t.oEditBox, {100, H - 45}, {250, 20});
    t.oDescription->setObjectName("TaskDescription");
    t.oDescription->setMaxLength(64);
    setDataLink(t.oDescription, VARBLOCK(t.cDescription));
    setData(t.oDescription);
    t.oDescription->installEventFilter(&leave);
  }

  SETGETTITLE(9, H - 75, "Task Length");
  // A length below one row, such as the negative one of a continuation row, counts as one row.
  // With 15-minute rows a length of 45 gives entry 3.
  t.nTaskLength = std::max<long>(interval, slot.length);
  const int startEntry = static_cast<int>(t.nTaskLength / interval);
  if (viewOnly) {
    t.lengthShown = shownText({100, H - 75}, TASKLENGTHTEXT(startEntry, interval));
  } else {
    t.oTaskLength = makeListBox(t.oEditBox, {100, H - 75}, {250, 20});
    t.oTaskLength->setObjectName("TaskLength");
    setForeground(t.oTaskLength, 10);
    t.oTaskLength->setProperty("helpLink", QString("Use Up/Down Cursor Keys|to Change Task Length"));
    t.oTaskLength->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t.oTaskLength->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t.oTaskLength->setFrameShape(QFrame::NoFrame);
    // One entry shows: the one at the top is the length.
    t.oTaskLength->setStyleSheet("QListWidget::item { height: 20px; }");
    t.oTaskLength->setSelectionMode(QAbstractItemView::NoSelection);
    setTabStop(t.oTaskLength, true);
    // The task's own key is passed so that the rows it already fills count as available. The count
    // is at least 1, which the clamp below needs; a start entry of 4 with only 3 lengths shows the
    // third.
    const int count = data ? task::lengthCount(*data, row, key) : 1;
    for (int k = 1; k <= count; ++k) t.oTaskLength->addItem(toQt(TASKLENGTHTEXT(k, interval)));
    showLength(t.oTaskLength, std::clamp(startEntry, 1, count));
    // Scrolling with the mouse changes the entry at the top, and so the length.
    QObject::connect(t.oTaskLength->verticalScrollBar(), &QScrollBar::valueChanged, t.oTaskLength,
                     [list = t.oTaskLength](int value) {
                       // The value is the 0-based row at the top: scrolling to 2 makes entry 3
                       // current. The first test skips scrolls that showLength made itself.
                       if (value + 1 != topLength(list) && value < list->count()) list->setCurrentRow(value);
                     });
    setCallbackSlot(t.oTaskLength, CallbackSlot::Keyboard,
                    escAction(callbackSlot(t.oTaskLength, CallbackSlot::Keyboard)));
  }

  SETGETTITLE(9, H - 105, "Comments");
  t.mComments = text.comments;
  t.oComments = makeMLE(t.oEditBox, {100, H - 145}, {250, 60});
  t.oComments->setObjectName("TaskComments");
  t.oComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  t.oComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t.oComments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setDataLink(t.oComments, VARBLOCK(t.mComments));
  setData(t.oComments);
  setCallbackSlot(t.oComments, CallbackSlot::Keyboard, escAction(callbackSlot(t.oComments, CallbackSlot::Keyboard)));
  t.oComments->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(t.oComments, &QWidget::customContextMenuRequested, t.oComments,
                   [comments = t.oComments, stored = text.comments](const QPoint& p) {
                     // Qt measures the click down from the top edge, while the menu's position
                     // counts up from the bottom.
                     commentsMenu(comments, stored, {p.x(), comments->height() - p.y()});
                   });

  QFont bold = *fontFromName("8.Arial Bold");
  if (!viewOnly) {
    t.oSaveButton = makePushButton(area, {13, 4}, {93, 30}, "~Save", [&saved] {
      CLICK();
      saved = true;
      endRead();
    });
    t.oSaveButton->setFont(bold);
    t.oSaveButton->setProperty("helpLink", toQt(std::string("Save Task Data [Alt") + kMiddleDot + "S]"));
  }
  t.oCancelButton = makePushButton(area, {kTaskWindowSize.w - 93 - 19, 4}, {93, 30}, viewOnly ? "OK" : "~Cancel", [] {
    CLICK();
    endRead();
  });
  t.oCancelButton->setFont(bold);
  if (!viewOnly)
    t.oCancelButton->setProperty("helpLink", toQt(std::string("Cancel and Exit [Alt") + kMiddleDot + "C]"));

  t.ReadExit = false;
  XbpGetController reader(area);
  reader.create();
  t.oReader = &reader;
  window->onClose = [] {
    CLICK();
    endRead();
  };
  window->show();
  reader.read(1, false);
  // The description is marked, so typing replaces it.
  if (t.oDescription) t.oDescription->selectAll();
  window->exec([viewOnly, &saved](AppEvent& e) { handleEvent(e, viewOnly, saved); });

  bool result = false;
  if (saved) {
    // Alt+S can end the loop with the focus still in the description, before its focus-loss action
    // has stored the text, so the field itself is read.
    if (t.oDescription) t.cDescription = fromQt(t.oDescription->text());
    const int slots = t.oTaskLength ? topLength(t.oTaskLength) : startEntry;
    t.nTaskLength = static_cast<long>(slots) * interval;
    const std::string comments = fromQt(t.oComments->toPlainText());
    if (!groupTask) {
      result = SAVETASKDATA(parent, column, row, key, t.cDescription, comments, t.nTaskLength);
    } else if (ISGROUPCONFLICT(column, row, slots)) {
      WHISTLE();
    } else {
      const int members = groupMemberCount();
      for (int m = 1; m <= members; ++m) {
        // A refused member ends the loop, but result stays true once one member was written, so
        // the caller learns that records changed.
        if (!SAVETASKDATA(parent, m, row, key, t.cDescription, comments, t.nTaskLength)) break;
        result = true;
      }
    }
  }
  reader.destroy();
  t.oReader = nullptr;
  window->hide();  // while still modal, so that the windows it blocked take input again
  window->setModalState(1);
  giveFocus(focusBefore);
  window.reset();
  // Put back only after the window is gone, since hiding and destroying it can still send events
  // to handlers that read gEditor.
  gEditor = outer;
  // After a cancel or a failed save the newer version stays, as no row was written against the
  // older one.
  if (result && data && data->shownVersion != version) {
    data->shownVersion = version;
    data->rememberedStamp = stamp;
  }
  return result;
}

void installTaskEditor() {
  setDailyOperation("EDITATASK", [](const OperationArgs& args, std::string*) {
    const int column = args.size() > 1 ? std::atoi(args[1].c_str()) : 0;
    const int row = args.size() > 2 ? std::atoi(args[2].c_str()) : 0;
    const bool group = args.size() > 3 && args[3] == "1";
    ScheduleColumn* data = columnOf(prefs().nCurrentView, column);
    // A missing or non-numeric argument becomes 0, so such a row is refused here, before it is
    // used as an index.
    if (!data || row < 1 || row > static_cast<int>(data->rows.size())) return false;
    return EDITATASK(QApplication::activeWindow(), column, row, data->rows[static_cast<size_t>(row - 1)], group);
  });
}

}  // namespace vt
