#pragma once
// The main window: a fixed 640 x 480 window with a menu bar along its top and the drawing area
// below it, on which the button strip and the day panel stand (placed from its lower-left corner).
// Its close box asks the quit routine; the window stays when the user answers "No".

#include <QWidget>
#include <functional>

class QMenuBar;

namespace vt {

class MainWindowFrame : public QWidget {
 public:
  MainWindowFrame();

  QMenuBar* menuBar() const { return menuBar_; }
  QWidget* drawingArea() const { return area_; }

  // Called by the close box (the quit routine); the window is never closed by the box itself.
  std::function<void()> onClose;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QMenuBar* menuBar_;
  QWidget* area_;
};

inline constexpr int kMainWindowWidth = 640;
inline constexpr int kMainWindowHeight = 480;

// CREATEMAINWINDOW: the main window, centred on the desktop, hidden, white, not resizable, with a
// minimize button and no maximize button; it becomes MainWindow. No title yet.
MainWindowFrame* CREATEMAINWINDOW();
// The main window once made (null before).
MainWindowFrame* mainWindowFrame();

}  // namespace vt
