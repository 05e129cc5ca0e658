#pragma once
// The task editor: the modal dialog in which a task (a description, comments and a length in whole
// rows) is booked on a free row or an existing task is changed, in every schedule view; with the
// group flag one task goes into every member column of the active group at once. On Save it
// writes the calling view's slot records in memory (the view stores the day afterwards).

#include <functional>
#include <optional>
#include <string>

#include "editing/task/task_rules.h"

class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vt {

class Dialog;
class XbpGetController;

// EDITATASK(parent, column, grid row, slot record[, group]): true when the task was written.
bool EDITATASK(QWidget* parent, int column, int row, SlotRecord& slot, bool groupTask = false);

// SAVETASKDATA: writes the task into the current view's column (`column` is ignored in the daily
// view); "A Description is Required to Schedule a Task!" and false for an empty description.
bool SAVETASKDATA(QWidget* parent, int column, int row, const std::string& key, const std::string& description,
                  const std::string& comments, long minutes);

// What the group path needs of the group view: the number of members of the active group, and
// the cursor put on a taken cell {member column, row}. Unset, the members are those of the
// active group in the settings and the cursor stays.
struct TaskGroupHooks {
  std::function<int()> memberCount;
  std::function<void(int column, int row)> moveCursor;
};
TaskGroupHooks& taskGroupHooks();

// ISGROUPCONFLICT: true (and the cursor on the first taken cell) when any member column of the
// active group holds an entry in rows row .. row + slots - 1.
bool ISGROUPCONFLICT(int column, int row, int slots);

// Installs "EDITATASK" among the daily operations (arguments: window, column, row).
void installTaskEditor();

// The open editor, for tests (nullptr when none is open).
struct TaskEditorParts {
  Dialog* oTaskWindow = nullptr;
  QWidget* oEditBox = nullptr;
  QLineEdit* oDescription = nullptr;  // null for a view-only user
  QWidget* descriptionShown = nullptr;  // the view-only description
  QListWidget* oTaskLength = nullptr;  // null for a view-only user
  QWidget* lengthShown = nullptr;
  QPlainTextEdit* oComments = nullptr;
  QPushButton* oSaveButton = nullptr;
  QPushButton* oCancelButton = nullptr;
  XbpGetController* oReader = nullptr;
  std::string cDescription;
  std::string mComments;
  long nTaskLength = 0;
  bool ReadExit = false;
};
const TaskEditorParts* openTaskEditor();

}  // namespace vt
