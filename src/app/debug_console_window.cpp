#include "app/debug_console_window.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "app/debug_console.h"
#include "core/codepage.h"
#include "platform/gui/resources.h"

namespace vt {

unsigned consoleRgb(int colourIndex) {
  static constexpr unsigned kPalette[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  return kPalette[colourIndex & 15];
}

DebugConsoleWindow::DebugConsoleWindow(DebugConsoleModel& model, const QString& title)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),  // no close box
      model_(model),
      timer_(new QTimer(this)) {
  setObjectName("oDebugWindow");
  setWindowTitle(title);
  setWindowIcon(QIcon(picture(1001)));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  const QSize size(DebugConsoleModel::kColumns * kCellWidth,
                   DebugConsoleModel::kRows * kCellHeight);
  setFixedSize(size);
  // At (0, 30) from the desktop's lower-left corner.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desk = screen->geometry();
    move(desk.left(), desk.bottom() + 1 - 30 - size.height());
  }
  QFont font(QStringLiteral("Liberation Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(13);
  setFont(font);
  timer_->setInterval(40);
  QObject::connect(timer_, &QTimer::timeout, this, [this] { follow(); });
  timer_->start();
}

void DebugConsoleWindow::follow() {
  if (model_.version() != shownVersion_) update();
}

void DebugConsoleWindow::paintEvent(QPaintEvent*) {
  shownVersion_ = model_.version();
  const auto cells = model_.snapshot();
  QPainter painter(this);
  painter.setFont(font());
  const QFontMetrics metrics(font());
  const int baseline = (kCellHeight + metrics.ascent() - metrics.descent()) / 2;
  for (int row = 0; row < DebugConsoleModel::kRows; ++row) {
    int column = 0;
    while (column < DebugConsoleModel::kColumns) {
      // One run of cells with the same attribute is drawn at once.
      const std::uint8_t attribute = cells[row * DebugConsoleModel::kColumns + column].attribute;
      int end = column;
      QString text;
      while (end < DebugConsoleModel::kColumns &&
             cells[row * DebugConsoleModel::kColumns + end].attribute == attribute) {
        text.append(QChar(cp437ToUnicode(cells[row * DebugConsoleModel::kColumns + end].ch)));
        ++end;
      }
      const QRect area(column * kCellWidth, row * kCellHeight, (end - column) * kCellWidth,
                       kCellHeight);
      painter.fillRect(area, QColor::fromRgb(consoleRgb(attribute >> 4)));
      painter.setPen(QColor::fromRgb(consoleRgb(attribute & 15)));
      for (int i = 0; i < text.size(); ++i)
        if (text[i] != QLatin1Char(' '))
          painter.drawText(QPoint((column + i) * kCellWidth, row * kCellHeight + baseline),
                           QString(text[i]));
      column = end;
    }
  }
}

void DebugConsoleWindow::keyPressEvent(QKeyEvent* event) {
  debugConsoleKeyPressed();
  event->accept();
}

void DebugConsoleWindow::closeEvent(QCloseEvent* event) {
  // The console closes only through its switch.
  event->ignore();
}

}  // namespace vt
