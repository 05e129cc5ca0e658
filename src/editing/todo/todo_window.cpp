#include "editing/todo/todo_window.h"

#include <QApplication>
#include <QIcon>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/run_context.h"
#include "app/services.h"
#include "core/qt_text.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "text/normalise.h"
#include "ui/common/display.h"
#include "ui/common/memo_commands.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/main_button_bar.h"

namespace vt {

namespace {

constexpr const char* kInstruction =
    "Enter Your Item Information Here.  The First Line of Text Will Be Used for the Item Title.";
constexpr const char* kKeptUntilClosed = "It Is Kept Until the List Is Closed Again.";
const std::string kNotSaved = std::string("The To-Do List Could Not Be Saved!|") + kKeptUntilClosed;

QString entryText(const std::string& item) { return toQt(toDoEntry(item)); }

// An entry as wide as the list, whatever its title: a title wider than the list ends in an
// ellipsis at the list's edge instead of running on under it.
void addEntry(QListWidget* list, const std::string& item) {
  auto* entry = new QListWidgetItem(entryText(item));
  entry->setSizeHint(QSize(1, 15));
  list->addItem(entry);
}

// Text for the edit field: CR LF line breaks become the field's own.
QString toEditText(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return toQt(text);
}

// The position of the selected entry (1 the first), 0 when none is selected.
int selectedItem() {
  QListWidget* list = toDoWindow().oListBox;
  if (!list || list->selectedItems().isEmpty()) return 0;
  return list->row(list->selectedItems().first()) + 1;
}

void setTip(QWidget* w, const char* tip) {
  w->setToolTip(tip);
  w->setProperty("helpLink", QString(tip));
}

}  // namespace

ToDoWindowControls& toDoWindow() {
  static ToDoWindowControls controls;
  return controls;
}

ToDoStoreOptions& toDoStoreOptions() {
  static ToDoStoreOptions options;
  return options;
}

void loadToDoListAtStart() {
  loadToDoList(runState().cUserName, desktopSize());
  UPDATEBUTTONS();
}

void UPDATEBUTTONS() {
  const int icon = TODOLISTICON();
  for (QWidget* widget : ToDoButton) {
    auto* button = qobject_cast<QLabel*>(widget);
    if (!button) continue;
    button->setProperty("vtPicture", icon);
    const QPixmap p = picture(icon);
    if (!p.isNull()) button->setPixmap(p.scaled(button->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
}

void REMOVEITEM(int nItem) {
  QListWidget* list = toDoWindow().oListBox;
  if (nItem < 1 || nItem > toDoState().nToDoItems || !list) return;
  // The confirmation belongs to the main window, whichever view opened the list.
  if (!ISCONFIRMED(MainWindow, "Are You Sure You Want to|Remove This Item?")) return;
  removeToDoItem(nItem - 1);
  delete list->takeItem(nItem - 1);
  list->clearSelection();
  list->setCurrentItem(nullptr);
}

void MENUUPDATE(QPlainTextEdit* oMemo, Menu& oMenu) {
  if (oMemo->isReadOnly()) return;
  const bool changed = oMemo->document()->isModified();
  for (int item : {1, 3}) changed ? oMenu.enableItem(item) : oMenu.disableItem(item);
}

void EDITLISTITEM(Dialog* oWindow, QWidget* oFrame1, int nItem) {
  ToDoWindowControls& w = toDoWindow();
  QListWidget* list = w.oListBox;
  if (!list) return;
  const bool existing = nItem >= 1 && nItem <= toDoState().nToDoItems;
  const std::string original = existing ? toDoState().aToDoItems[size_t(nItem - 1)] : std::string();
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  bool SaveMemo = false;
  bool CloseMemo = false;
  const Size size = currentSize(list);

  QWidget* instruction = makeStatic(oFrame1, {10, size.h - 28}, {size.w - 4, 35}, st::kText, kInstruction,
                                    st::kCenter | st::kVCenter | st::kWordBreak);
  instruction->setObjectName("oInstruction");
  setFontName(instruction, "8.Arial Bold");
  setForeground(instruction, clr::kDarkBlue);

  auto* memo = new QPlainTextEdit(oFrame1);
  memo->setObjectName("oMemo");
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setTabChangesFocus(true);
  memo->setContextMenuPolicy(Qt::PreventContextMenu);
  setFontName(memo, "10.Courier");
  setForeground(memo, clr::kPink);
  setPosAndSize(memo, {8, 8}, {size.w, size.h - 40});
  memo->setPlainText(toEditText(original));
  memo->document()->setModified(false);

  // The editor's own loop; an end decided by a button or a menu item wakes it.
  EventLoop loop(oWindow);
  auto finish = [&](bool save) {
    CLICK();
    SaveMemo = save;
    CloseMemo = true;
    loop.wake();
  };
  Menu menu;
  menu.addItem("~Save and Exit", [&] { finish(true); });
  menu.addItem("E~xit Without Saving", [&] { finish(false); });
  menu.addItem("~Restore Original", [&] {
    CLICK();
    memo->undo();
  });
  menu.addItem("C~opy", [&] {
    CLICK();
    memo->copy();
  });
  menu.addItem("C~ut", [&] {
    CLICK();
    memo->cut();
  });
  menu.addItem("~Paste", [&] {
    CLICK();
    pasteIntoMemo(memo);
  });

  instruction->show();
  memo->show();
  list->hide();

  QWidget* area = oWindow->drawingArea();
  QPushButton* save = makePushButton(area, {17, 8}, {80, 25}, "~Save", [&] { finish(true); });
  save->setObjectName("oSaveButton");
  setTip(save, "Click to Save the Item to the List");
  QPushButton* cancel = makePushButton(area, {kToDoWindowSize.w - 105, 8}, {80, 25}, "~Cancel", [&] { finish(false); });
  cancel->setObjectName("oCancelButton");
  setTip(cancel, "Click to Cancel Update");
  for (QPushButton* b : {w.oAddButton.data(), w.oRemoveButton.data(), w.oCloseButton.data()})
    if (b) b->hide();
  save->show();
  cancel->show();
  memo->setFocus();

  {
    auto isMemo = [memo](QWidget* t) { return t == memo || t == memo->viewport(); };
    while (!CloseMemo) {
      AppEvent e = loop.next();
      if (e.number == ev::kKeyboard && e.mp1 == ALT("s")) {
        PRESSBUTTON(save);
      } else if (e.number == ev::kKeyboard && e.mp1 == ALT("c")) {
        PRESSBUTTON(cancel);
      } else if (e.number == ev::kRbDown && e.target && isMemo(e.target)) {
        CLICK();
        MENUUPDATE(memo, menu);
        Pos at = e.pos;
        if (e.target == memo) at = {e.pos.x - memo->viewport()->x(), e.pos.y};
        menu.popUp(memo, at);
      } else {
        EventLoop::handle(e);
      }
      if (!oWindow->isVisible()) CloseMemo = true;  // the window went away under the editor
    }
  }

  if (SaveMemo) {
    std::string text = MEMOTRIM(memoText(memo));
    if (!existing) {
      if (!text.empty()) {
        addEntry(list, text);
        addToDoItem(std::move(text));
      }
    } else {
      list->item(nItem - 1)->setText(entryText(text));
      setToDoItem(nItem - 1, std::move(text));
    }
  }

  instruction->hide();
  memo->hide();
  list->show();
  save->hide();
  for (QPushButton* b : {w.oAddButton.data(), w.oRemoveButton.data(), w.oCloseButton.data()})
    if (b) b->show();
  cancel->hide();
  giveFocus(focusBefore);
  delete instruction;
  delete memo;
  delete save;
  delete cancel;
}

void TODOLIST(QWidget* oParent) {
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  ToDoState& st = toDoState();
  Dialog window(oParent, st.aToDoPos, kToDoWindowSize, "  To-Do List for " + runState().cUserName);
  window.setObjectName("ToDoList");
  window.setCloseBox(true);
  window.setWindowIcon(QIcon(picture(kToDoEmptyIcon)));
  setFontName(&window, "10.Arial");
  // Every way out but Esc plays the click; an end decided outside the loop's own events wakes it.
  auto closeList = [&window](bool click) {
    if (click) CLICK();
    window.status = 1;
    if (window.loop()) window.loop()->wake();
  };
  window.onClose = [closeList] { closeList(true); };
  QWidget* area = window.drawingArea();

  QWidget* frame = makeStatic(area, {8, 40}, {kToDoWindowSize.w - 25, kToDoWindowSize.h - 70}, st::kGroupBox);
  frame->setObjectName("oFrame1");
  auto* list = new QListWidget(frame);
  list->setObjectName("oListBox");
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  list->setStyleSheet("QListWidget::item { height: 15px; }");
  // A title shows as far as the list is wide (see addEntry), never with a scroll bar sideways.
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setTextElideMode(Qt::ElideRight);
  setForeground(list, clr::kDarkBlue);
  setPosAndSize(list, {8, 8}, {kToDoWindowSize.w - 42, kToDoWindowSize.h - 97});
  for (const std::string& item : st.aToDoItems) addEntry(list, item);
  frame->show();
  list->show();

  ToDoWindowControls& w = toDoWindow();
  w.oListBox = list;
  w.oAddButton = makePushButton(area, {17, 8}, {80, 25}, "~Add", [&window, frame] {
    CLICK();
    EDITLISTITEM(&window, frame);
  });
  w.oAddButton->setObjectName("oAddButton");
  setTip(w.oAddButton, "Click to Add an Item to the List");
  w.oRemoveButton = makePushButton(area, {106, 8}, {80, 25}, "~Remove Item", [] { REMOVEITEM(selectedItem()); });
  w.oRemoveButton->setObjectName("oRemoveButton");
  setTip(w.oRemoveButton, "Click to Remove an Item From the List");
  w.oCloseButton = makePushButton(area, {kToDoWindowSize.w - 105, 8}, {80, 25}, "~Close", [closeList] { closeList(true); });
  w.oCloseButton->setObjectName("oCloseButton");
  setTip(w.oCloseButton, "Click to Exit List");
  for (QPushButton* b : {w.oAddButton.data(), w.oRemoveButton.data(), w.oCloseButton.data()}) {
    b->setFocusPolicy(Qt::StrongFocus);
    b->show();
  }
  QObject::connect(list, &QListWidget::itemDoubleClicked, list, [&window, frame](QListWidgetItem*) {
    if (!selectedItem()) return;
    CLICK();
    EDITLISTITEM(&window, frame, selectedItem());
  });
  w.oRemoveButton->setEnabled(false);
  // The entry the list highlights is the one the buttons and keys act on: a list that takes the
  // focus makes its first entry current without selecting it, which would show an entry
  // highlighted while "Remove Item" stays disabled.
  QObject::connect(list, &QListWidget::currentRowChanged, list, [list](int row) {
    if (row >= 0 && !list->item(row)->isSelected()) list->item(row)->setSelected(true);
  });
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [] {
    if (toDoWindow().oRemoveButton) toDoWindow().oRemoveButton->setEnabled(selectedItem() != 0);
  });
  window.setFocus();

  window.exec([&](AppEvent& e) {
    bool consumed = false;
    if (e.number == ev::kKeyboard) {
      consumed = true;
      const long k = e.mp1;
      if (k == key::kEsc) window.status = 1;
      else if (k == ALT("c")) PRESSBUTTON(w.oCloseButton);
      else if (k == ALT("a")) PRESSBUTTON(w.oAddButton);
      else if (k == ALT("r")) {
        if (selectedItem()) PRESSBUTTON(w.oRemoveButton);
      } else if (k == key::kEnter && e.target == list) {
        if (selectedItem()) EDITLISTITEM(&window, frame, selectedItem());
      } else consumed = false;
    }
    if (!consumed) EventLoop::handle(e);
    if (w.oRemoveButton) w.oRemoveButton->setEnabled(selectedItem() != 0);
  });

  st.aToDoPos = currentPos(&window);
  if (std::string held; !storeToDoList(toDoStoreOptions(), &held))
    ALERTBOX(oParent, held.empty() ? kNotSaved : held + "|" + kKeptUntilClosed);
  window.hide();
  w = {};
  UPDATEBUTTONS();
  giveFocus(focusBefore);
}

void installToDoOperations() {
  setDailyOperation("LOADTODOLIST", [](const OperationArgs&, std::string*) {
    loadToDoListAtStart();
    return true;
  });
  setDailyOperation("TODOLIST", [](const OperationArgs&, std::string*) {
    TODOLIST(MainWindow);
    return true;
  });
}

}  // namespace vt
