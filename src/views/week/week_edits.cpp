// The week's edits: the schedule views' edits on the cells of the week grid (view 2), the week's
// own move rule (OKTOMOVE with its four kinds) and the move of an entry to the neighbouring day.

#include "views/week/week_parts.h"

#include <cstdlib>

#include "ui/common/sound_cues.h"
#include "views/common/column_edit.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/slot_edits.h"

namespace vt::week {

namespace {

// The cell of day column c on the cursor row.
EditCell weekCell(int c) {
  EditCell cell = parts().editCell(c);
  cell.buffer = &weekPasteBuffer();
  cell.flags.checkAfterTaskEditor = true;
  cell.flags.availabilityTrace = "Verifying Weekly Slot Availability";
  cell.flags.lockedPasteAnswersTrue = true;
  return cell;
}

int argInt(const OperationArgs& args, size_t i) { return i < args.size() ? std::atoi(args[i].c_str()) : 0; }

}  // namespace

PasteBuffer& weekPasteBuffer() {
  static PasteBuffer buffer;
  return buffer;
}

bool OKTOMOVE(int c, int kind) {
  WeekParts& p = parts();
  ScheduleColumn* own = p.column(c);
  if (!own) return false;
  if (p.LOCKSTATUS(c) > 1) {
    CLINK();
    return false;
  }
  const ColumnSettings& s = p.settings;
  const int row = p.cursorRow();
  switch (kind) {
    case 2: return mayMoveEntry(*own, s, row, 1, false);
    case 4: return mayMoveEntry(*own, s, row, 2, false);
    case 1:
    case 3: {
      const ScheduleColumn* target = p.column(kind == 1 ? c - 1 : c + 1);
      return target && mayMoveEntryToColumn(*own, *target, s, row);
    }
    default: return false;
  }
}

void MOVEAPPOINTMENTDAY(int c, int step) {
  const int target = step > 0 ? c + 1 : c - 1;
  if (!parts().column(c) || !parts().column(target)) return void(CLINK());
  const DayMove moved = MOVEAPPOINTMENTDAY(weekCell(c), weekCell(target));
  // The cursor follows the entry to the day it was stored on.
  if (moved != DayMove::Moved && moved != DayMove::SourceRefused) return;
  if (Browse* b = parts().browse) {
    b->moveColumnBy(target - c);
    b->stabilize();
  }
}

void installWeekEdits() {
  installViewEdits(2, weekCell);
  setViewOperation("OKTOMOVE", 2, ViewOperation([](int c, const OperationArgs& a, std::string*) {
                     return OKTOMOVE(c, argInt(a, 0));
                   }));
  setViewOperation("MOVEAPPOINTMENTDAY", 2, ViewOperation([](int c, const OperationArgs& a, std::string*) {
                     MOVEAPPOINTMENTDAY(c, argInt(a, 0));
                     return true;
                   }));
}

}  // namespace vt::week
