// The group's edits: the schedule views' edits on the cells of the member grid (view 3), with the
// member's name for the appointment editor, the group's own paste buffer, the group's move rule
// by name and the task for the whole group stored member by member.

#include <cstdlib>

#include "editing/task/task_editor.h"
#include "views/common/column_edit.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/slot_edits.h"
#include "views/group/group_parts.h"

namespace vt::group {

namespace {

int argInt(const OperationArgs& args, size_t i) { return i < args.size() ? std::atoi(args[i].c_str()) : 0; }

}  // namespace

PasteBuffer& groupPasteBuffer() {
  static PasteBuffer buffer;  // for the whole run: across days, groups and members
  return buffer;
}

// The cell of member column c on the cursor row.
EditCell groupCell(int c) {
  EditCell cell = parts().editCell(c);
  cell.personName = memberName(c);
  cell.buffer = &groupPasteBuffer();
  // The task editor's changes are stored without the check; a paste a lock refuses was understood.
  cell.flags.checkAfterTaskEditor = false;
  cell.flags.availabilityTrace = "Verifying Group Slot Availability";
  cell.flags.lockedPasteAnswersTrue = true;
  // A claimed appointment is kept as it was handed on: no edit, move, cut or clear.
  cell.flags.claimedRefusesEditor = true;
  return cell;
}

void INSERTTASK(int c, bool wholeGroup) {
  if (!wholeGroup) return INSERTTASK(groupCell(c));
  std::vector<EditCell> members;
  for (int m = 1; m <= parts().columnsInUse; ++m) members.push_back(groupCell(m));
  INSERTGROUPTASK(groupCell(c), members);
}

void installGroupEdits() {
  installViewEdits(3, groupCell);
  setViewOperation("INSERTTASK", 3, ViewOperation([](int c, const OperationArgs& a, std::string*) {
                     INSERTTASK(c, !a.empty() && (a[0] == "1" || a[0] == "true" || a[0] == ".T."));
                     return true;
                   }));
  setViewOperation("OKTOMOVE", 3, ViewOperation([](int, const OperationArgs& a, std::string*) {
                     return OKTOMOVE(argInt(a, 0));
                   }));
  // The task editor's group path: the active group's members, and the cursor on a taken cell.
  taskGroupHooks().memberCount = [] { return parts().columnsInUse; };
  taskGroupHooks().moveCursor = [](int c, int row) { parts().JUMPTOAPPT(c, row); };
}

}  // namespace vt::group
