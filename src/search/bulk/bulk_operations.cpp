#include "search/bulk/bulk_operations.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "app/services.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "editing/appointment/appointment_editor.h"
#include "ui/common/sound_cues.h"
#include "views/common/column_edit.h"
#include "views/common/daily_schedule.h"
#include "views/common/schedule_store.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/open_tables.h"
#include "search/bulk/clear_appointments.h"
#include "search/bulk/removal_dialog.h"
#include "search/bulk/repeat_booking.h"
#include "search/bulk/results_window.h"

namespace vt {

namespace {

int argInt(const OperationArgs& args, size_t i) { return i < args.size() ? std::atoi(args[i].c_str()) : 0; }

// The item on a column's row, as the slot menu showed it: the daily column, or the column of
// another view (view and column given after the label).
std::optional<RepeatItem> shownItem(const OperationArgs& args, int row, const std::string& key) {
  ScheduleColumn* column = dailyColumn();
  if (args.size() > 8) {
    const auto& source = appointmentColumnSource();
    column = source ? source(argInt(args, 7), argInt(args, 8)) : nullptr;
  }
  if (!column || row < 1 || row > static_cast<int>(column->rows.size())) return std::nullopt;
  const SlotRecord& slot = column->rows[static_cast<size_t>(row - 1)];
  if (slot.key.empty() || slot.key != key) return std::nullopt;
  // The copies book the client the row shows only while that client still holds its code under the
  // name shown: another station may have deleted it since, and the next client of the same name
  // prefix taken its code. The user is told over the view, and nothing is booked.
  OpenClientDirectory clients;
  const ColumnSettings columnSettings = ColumnSettings::from(settings());
  if (!entryBooksShownClient(slot, columnSettings, clients)) {
    alertOverWindow(stationWindow(),
                    clientChangedText(shownClientName(slot, columnSettings).value_or(""), "Nothing Was Booked."), 1004,
                    "Whistle.Wav");
    // The row shows its client as on file now: a repeat booking from it books that client.
    reloadShownView(5);
    return std::nullopt;
  }
  return RepeatItem{row, slot.key, slot.typeIndex, slot.length, slot.notes};
}

}  // namespace

void installBulkOperations() {
  setDailyOperation("SCHEDULEFORWARD", [](const OperationArgs& args, std::string*) {
    if (args.size() < 6) return false;
    const std::optional<RepeatItem> item = shownItem(args, argInt(args, 0), args[1]);
    if (!item) return CLINK(false);
    std::optional<std::string> label;
    if (args.size() > 6 && !args[6].empty()) label = args[6];
    ScheduleStore store(dataTables().select(kScheduleAlias));
    return SCHEDULEFORWARD(store, currentPosition().Person_Code, *item, STOD(args[2]), LOCATIONCODE(argInt(args, 3)),
                           argInt(args, 4), argInt(args, 5), label, programRepeatHooks());
  });
  setDailyOperation("REMOVEAPPOINTMENTS", [](const OperationArgs& args, std::string*) {
    REMOVEAPPOINTMENTS(argInt(args, 0), args.size() > 1 ? args[1] : std::string());
    return true;
  });
}

}  // namespace vt
