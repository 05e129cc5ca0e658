#pragma once
// The to-do list window: the user's items by their titles, where items are added, opened in the
// item editor and removed. It is application-modal over the view that opened it and stores the
// whole list, with its own position, every time it closes. The item editor takes over the inside
// of the window while it runs and changes the list in memory only.

#include <QPointer>

#include "data/todo_list.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vt {

class Dialog;
class Menu;

// The open window's controls, for the editor and the removal.
struct ToDoWindowControls {
  QPointer<QListWidget> oListBox;
  QPointer<QPushButton> oAddButton;
  QPointer<QPushButton> oRemoveButton;
  QPointer<QPushButton> oCloseButton;
};
ToDoWindowControls& toDoWindow();

// How often and how far apart a refused record lock is tried again when the window closes.
ToDoStoreOptions& toDoStoreOptions();

inline constexpr int kToDoEmptyIcon = 1023;
inline constexpr int kToDoFullIcon = 1024;

// Loads the user's list at start-up and turns the to-do buttons to its picture.
void loadToDoListAtStart();
// Every existing to-do button shows TODOLISTICON().
void UPDATEBUTTONS();
// Opens the list window over `oParent` and returns when it has closed.
void TODOLIST(QWidget* oParent);
// Removes item `nItem` (1 the first) after the user confirmed it.
void REMOVEITEM(int nItem);
// The item editor for item `nItem` (1 the first), or for a new item when `nItem` is 0.
void EDITLISTITEM(Dialog* oWindow, QWidget* oFrame1, int nItem = 0);
// Enables "~Save and Exit" and "~Restore Original" only once the text has been changed.
void MENUUPDATE(QPlainTextEdit* oMemo, Menu& oMenu);

// Installs the start-up load and the to-do button's operation under their names.
void installToDoOperations();

}  // namespace vt
