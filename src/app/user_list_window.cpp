#include "app/user_list_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "app/debug_console.h"
#include "app/services.h"
#include "app/user_list.h"
#include "core/qt_text.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"

namespace vt {

namespace {

constexpr int kHeight = 305;
constexpr int kIdleMilliseconds = 5000;

// A rectangle given from the parent's lower-left corner, y upwards, in Qt's top-left terms.
QRect fromLowerLeft(int parentHeight, int x, int y, int w, int h) { return {x, parentHeight - y - h, w, h}; }

}  // namespace

std::string UserListWindow::caption(int users) {
  return std::to_string(users) + " Active User" + (users == 1 ? "" : "s");
}

UserListWindow::UserListWindow(tables::WorkArea& schedule, const std::string& shortName)
    // A window of its own on the desktop and in the task bar, without minimise and maximise.
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      schedule_(schedule) {
  const std::string text = activeUsersText(schedule_);
  count_ = static_cast<int>(userListEntries(text).size());
  const int width = count_ > 15 ? 260 : 225;

  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(toQt("  Active " + shortName + " Users"));
  setFixedSize(width, kHeight);
  setFont(desktopFont("Arial", 10));

  group_ = new QGroupBox(this);
  group_->setGeometry(fromLowerLeft(kHeight, 8, 42, width - 23, kHeight - 75));
  list_ = new QListWidget(group_);
  list_->setGeometry(fromLowerLeft(kHeight - 75, 9, 10, width - 41, kHeight - 105));
  close_ = new QPushButton("&Close", this);
  close_->setGeometry(fromLowerLeft(kHeight, width - 105, 8, 80, 25));
  close_->setProperty("helpLink", QStringLiteral("Click to Close"));  // the program's own tip
  close_->setStatusTip("Click to Close");
  close_->setAutoDefault(true);
  connect(close_, &QPushButton::clicked, this, [this] {
    PLAYSOUND("Click.Wav");
    accept();
  });
  fill(text);
  fitWidthToTitle(this);

  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(this->width() / 2, kHeight / 2));

  idle_.setSingleShot(false);
  idle_.setInterval(kIdleMilliseconds);
  connect(&idle_, &QTimer::timeout, this, &UserListWindow::idleRefresh);
  idle_.start();
  qApp->installEventFilter(this);
  close_->setFocus();
}

UserListWindow::~UserListWindow() { qApp->removeEventFilter(this); }

void UserListWindow::fill(const std::string& text) {
  const std::vector<std::string> entries = userListEntries(text);
  count_ = static_cast<int>(entries.size());
  group_->setTitle(toQt(caption(count_)));
  list_->setVerticalScrollBarPolicy(count_ > 15 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  list_->clear();
  for (const std::string& e : entries) list_->addItem(toQt(e));
}

void UserListWindow::idleRefresh() {
  const std::string text = activeUsersText(schedule_);
  if (static_cast<int>(userListEntries(text).size()) == count_) return;
  fill(text);
  PLAYSOUND("Cricket.Wav");
}

void UserListWindow::closeEvent(QCloseEvent* event) {
  PLAYSOUND("Click.Wav");
  QDialog::closeEvent(event);
}

bool UserListWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      idle_.start();  // the 5 seconds count from the last input
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void DISPLAYACTIVEUSERS(tables::WorkArea& schedule, QWidget* owner) {
  const auto& shortName = debugConsoleShortName();
  UserListWindow window(schedule, shortName ? shortName() : std::string("Vantrel"));
  window.exec();
  if (owner) {
    owner->activateWindow();
    owner->setFocus();
  }
}

}  // namespace vt
