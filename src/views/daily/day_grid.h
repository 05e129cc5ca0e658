#pragma once
// The day grid: the day browse over the daily column's slot records, its header strip and the
// cursor rules, as the daily view's set-up and loop use them.

#include "platform/gui/events.h"
#include "platform/gui/geometry.h"

class QWidget;

namespace vt {

// The header strip of the day panel, with the location header.
void COLUMNHEADERS(QWidget* panel);
// Shows the daily column's location (header caption and colour) and day lock.
void showDailyLocation();

// Makes the day browse on `panel` (its cursor on row 1) with its time and appointment columns;
// it becomes oMainBrowser.
QWidget* makeDayBrowser(QWidget* panel, Pos pos, Size size);

// The browse's cursor (its grid row, 1 to LastAppointment) and its moves.
int dayBrowserRow();
void dayBrowserGoTop();
void dayBrowserGoBottom();
// Moves the cursor by `rows` (negative: up), stopping at the grid's ends.
void dayBrowserSkip(int rows);
// Redraws every row from the slot records.
void dayBrowserRefreshAll();

// The cursor rules for a mouse or other event before the browse gets it; false when the event
// has been dealt with and must not reach its target.
bool SNAP_TO_START(const AppEvent& event);

}  // namespace vt
