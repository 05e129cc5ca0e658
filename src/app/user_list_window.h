#pragma once
// The window that lists the logged-in users (DISPLAYACTIVEUSERS). It reads the list record again
// whenever 5 seconds pass without input and refills itself, with the cricket cue, when the number
// of users changed; a change of names that keeps the number leaves it as it is.

#include <QDialog>
#include <QTimer>
#include <string>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace vt {

namespace tables {
class WorkArea;
}

class UserListWindow : public QDialog {
  Q_OBJECT

 public:
  // `shortName` is the product's short name for the title.
  UserListWindow(tables::WorkArea& schedule, const std::string& shortName);
  ~UserListWindow() override;

  int userCount() const { return count_; }
  QGroupBox* groupBox() const { return group_; }
  QListWidget* list() const { return list_; }
  QPushButton* closeButton() const { return close_; }
  // What the window does when 5 seconds passed without input.
  void idleRefresh();
  // The group box caption for a number of users.
  static std::string caption(int users);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fill(const std::string& text);

  tables::WorkArea& schedule_;
  QGroupBox* group_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* close_ = nullptr;
  QTimer idle_;
  int count_ = 0;
};

}  // namespace vt
