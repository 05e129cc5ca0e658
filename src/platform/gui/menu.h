#pragma once
// Menus as the program builds them: items addressed by their position (1 is the first; separators
// count), captions with "~" before the hotkey letter and a TAB before the shortcut text that shows
// right-aligned, attributes 8192 (ticked) and 16384 (disabled), an optional callback per item and
// one for the menu. One menu may hang in the menu bars of several windows at once: it is one
// QMenu whose actions they share, so a tick set once shows everywhere.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/geometry.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vt {

namespace mia {
inline constexpr int kNormal = 0;
inline constexpr int kChecked = 8192;
inline constexpr int kDisabled = 16384;
}  // namespace mia

class Menu {
 public:
  explicit Menu(std::string_view title = {});
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  QMenu* qmenu() const { return menu_.get(); }
  std::string title() const;

  // Each returns the new item's number.
  int addItem(std::string_view caption, std::function<void()> selected = {}, int attributes = 0);
  int addSeparator();
  int addSubMenu(Menu& sub);
  // Adds a submenu this menu keeps: it lives as long as this menu does.
  int addOwnedSubMenu(std::unique_ptr<Menu> sub);
  const std::vector<std::unique_ptr<Menu>>& ownedSubMenus() const { return subs_; }
  // Inserts before item `before` (1-based); past the end appends.
  int insertItem(int before, std::string_view caption, std::function<void()> selected = {},
                 int attributes = 0);
  void clear();
  int numItems() const;

  void setItemCaption(int item, std::string_view caption);
  std::string itemCaption(int item) const;
  void setItemAttributes(int item, int attributes);
  int itemAttributes(int item) const;
  // The tick on or off; an item off shows no box (one box, on the ticked item, in a menu of choices).
  void checkItem(int item, bool on = true);
  bool isItemChecked(int item) const;
  void enableItem(int item);
  void disableItem(int item);
  bool isItemEnabled(int item) const;
  QAction* action(int item) const;

  // Called with the item's number after the item's own callback.
  std::function<void(int)> itemSelected;

  // Shows the menu as a pop-up at `pos` inside `owner` (from its lower-left corner), with
  // `defaultItem` marked, and waits for the choice; returns the chosen item, 0 when none was.
  int popUp(QWidget* owner, Pos pos, int defaultItem = 0);
  // The same with the default item preselected, so that Enter chooses it and the arrow keys start
  // from it.
  int popUpPreselected(QWidget* owner, Pos pos, int defaultItem);

 private:
  QAction* makeItem(std::string_view caption, std::function<void()> selected, int attributes);
  int numberOf(const QAction* action) const;

  std::unique_ptr<QMenu> menu_;
  // Declared after the menu: destroyed first, each taking its item out of this menu.
  std::vector<std::unique_ptr<Menu>> subs_;
};

// Adds `menu` to a window's menu bar (the same menu may go into several bars).
void addToMenuBar(QMenuBar* bar, Menu& menu);

// A menu caption for Qt: "~" marks the hotkey letter, "&" stays a literal ampersand, and a TAB
// separates the shortcut text.
QString menuCaption(std::string_view caption);

}  // namespace vt
