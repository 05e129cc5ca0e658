#pragma once
// The debug console's window: paints the console's character grid (25 x 150 cells of 8 x 16
// pixels) in its colours. It cannot be closed, minimised or maximised by the user, does not take
// the focus when shown, and hands key presses to the console's key wait. It lives on the GUI
// thread and follows the model by its change counter, so tracing threads never touch it.

#include <QWidget>
#include <cstdint>

class QTimer;

namespace vt {

class DebugConsoleModel;

class DebugConsoleWindow : public QWidget {
 public:
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;

  DebugConsoleWindow(DebugConsoleModel& model, const QString& title);

  // Repaints now when the model changed (the timer also does this every few hundredths).
  void follow();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  DebugConsoleModel& model_;
  QTimer* timer_;
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
};

// The 16 console colours as RGB (attribute nibble -> colour).
unsigned consoleRgb(int colourIndex);

}  // namespace vt
