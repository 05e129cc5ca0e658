#pragma once
// The process-wide values of the view windows: the large-font mode, the three views' windows and
// browses (each made by its view on its first call), and the grid row carried from one view to the
// next.

#include <QPointer>
#include <QWidget>
#include <array>

#include "app/run_context.h"

namespace vt {

// Large screen fonts are in use (the large-font test at start, or the command line); SCREENFONT
// then picks the smaller fonts.
inline Shared<bool> UseLargeFonts{false};

// The main window (the daily view's window) once it exists; PRINT writes on it.
inline QPointer<QWidget> MainWindow;
inline QPointer<QWidget> WeekWindow;
inline QPointer<QWidget> GroupWindow;
// The views' browses.
inline QPointer<QWidget> oMainBrowser;
inline QPointer<QWidget> oWeekBrowser;
inline QPointer<QWidget> oGroupBrowser;

// The views' Print buttons, the printing indicator's place: index 0 the daily view's, 1 the week
// view's, 2 the group view's (each view fills its own when it makes its button bar).
inline std::array<QPointer<QWidget>, 3> PrintButton;
// The views' to-do buttons (icon statics), the same way.
inline std::array<QPointer<QWidget>, 3> ToDoButton;

// The loading splash while the start-up runs (the main procedure shows it, the daily view's
// set-up closes it; the alert of a missing settings file closes it first).
inline QPointer<QWidget> oLoadingBox;

// The grid row (1 = the first) the view being left had current; the next view makes it current.
// GUI thread only.
inline int nLastPeriod = 1;

}  // namespace vt
