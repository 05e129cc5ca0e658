#pragma once
// Two process-wide values that the daily view's set-up declares and the common helpers read: the
// large-font mode and the main window.

#include <QPointer>
#include <QWidget>

#include "app/run_context.h"

namespace vt {

// Large screen fonts are in use (the large-font test at start, or the command line); SCREENFONT
// then picks the smaller fonts.
inline Shared<bool> UseLargeFonts{false};

// The main window (the daily view's window) once it exists; PRINT writes on it.
inline QPointer<QWidget> MainWindow;

}  // namespace vt
