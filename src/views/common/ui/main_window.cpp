#include "views/common/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>

#include "app/quit.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "ui/common/display.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace {

QPointer<MainWindowFrame> gFrame;

}  // namespace

MainWindowFrame::MainWindowFrame()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint) {
  setClassName(this, "XbpDialog");
  setObjectName("MainWindow");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("MainMenuBar");
  menuBar_->setNativeMenuBar(false);
  layout->setMenuBar(menuBar_);
  area_ = new QWidget(this);
  area_->setObjectName("MainDrawingArea");
  area_->setAutoFillBackground(true);
  layout->addWidget(area_);
}

void MainWindowFrame::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (onClose) onClose();
}

MainWindowFrame* CREATEMAINWINDOW() {
  const Size size{kMainWindowWidth, kMainWindowHeight};
  auto* window = new MainWindowFrame;
  const Size client = clientSizeOf(size);
  window->setFixedSize(client.w, client.h);
  setPosAndSize(window, CENTERPOS(size, desktopSize()), size);
  setBackground(window, -2);
  setBackground(window->drawingArea(), -2);
  if (hasPicture(1000)) window->setWindowIcon(QIcon(picture(1000)));
  window->onClose = [] { SYSTEMQUIT(); };
  // The menu bar takes the height it will have with its menus, and the drawing area its final size
  // below it, before anything is placed on the area from its lower edge. Measuring it is the first
  // text the start measures.
  awaitFontConfiguration();
  QMenuBar* bar = window->menuBar();
  QAction* probe = bar->addAction(QStringLiteral("File"));
  const int barHeight = bar->sizeHint().height();
  bar->removeAction(probe);
  delete probe;
  bar->setFixedHeight(barHeight);
  window->drawingArea()->setFixedSize(client.w, client.h - barHeight);
  window->layout()->activate();
  gFrame = window;
  MainWindow = window;
  return window;
}

MainWindowFrame* mainWindowFrame() { return gFrame; }

}  // namespace vt
