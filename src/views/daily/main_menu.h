#pragma once
// The main window's menu bar: the File menu (with the Database Maintenance and Data Exchange
// submenus), the person menu, the Location menu, the daily Print menu and the Help menu with the
// User Preferences. The File, person and Help menus are shared: the week and group windows put the
// same menus into their own bars.
//
// Every menu is first described as data (MenuModel: captions, attributes, actions) from the
// settings, the run context and the preferences, and then made into the toolkit's menu; tests read
// the models without showing a menu and run their actions. Apart from the preference toggles,
// an item only starts an operation another part owns, reached by its name (daily_operations.h).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/date.h"

class QMenuBar;

namespace vt {

class Menu;
struct Settings;
struct RunState;
struct Prefs;

struct MenuModel;

struct MenuItemModel {
  enum class Kind { Action, Separator, SubMenu, Plain, Toggle };
  Kind kind = Kind::Action;
  std::string caption;
  int attributes = 0;  // 8192 ticked, 16384 disabled, as the item is built
  std::function<void()> action;
  std::shared_ptr<MenuModel> sub;
};

struct MenuModel {
  std::string title;
  std::vector<MenuItemModel> items;
  // Plain items: called with the chosen item's position (separators counted).
  std::function<void(int)> selected;
  bool clickOnOpen = false;  // the opening plays the click

  // The captions in order ("" for a separator, the submenu's title for a submenu item).
  std::vector<std::string> captions() const;
  // The first item with this caption, or null.
  const MenuItemModel* item(const std::string& caption) const;
  int position(const std::string& caption) const;  // 0 when absent
};

// What the menus are built from: the process-wide values by default.
struct MenuFacts {
  const Settings* settings = nullptr;
  const RunState* run = nullptr;
  Prefs* prefs = nullptr;
  Date today;                   // the birthday item names the month after this one
  std::string shortName;        // System_ShortName
  int currentPerson = 1;        // nCurrentPerson
  static MenuFacts current();
};

MenuModel fileMenuModel(const MenuFacts& f);
MenuModel maintenanceMenuModel(const MenuFacts& f);
MenuModel dataExchangeMenuModel(const MenuFacts& f);
MenuModel personMenuModel(const MenuFacts& f);
MenuModel locationMenuModel(const MenuFacts& f);
MenuModel dailyPrintMenuModel(const MenuFacts& f);
MenuModel helpMenuModel(const MenuFacts& f);
MenuModel preferencesMenuModel(const MenuFacts& f);

// The custom modules of menu number `number` the user may use (whole user names), as items after
// a separator; those flagged to run at start are run now and not listed. Empty when none is left.
std::vector<MenuItemModel> customModuleItems(int number, const Settings& s, const std::string& userName);

// Makes `model` into `menu` (items appended; submenus made as children kept by the menu).
void fillMenu(Menu& menu, const MenuModel& model);

// The shared menus (null before CREATEMENUSYSTEM); the File menu is also sharedFileMenu()
// (ui/common/current_view.h), where the main procedure ticks the view items.
Menu* oFileSystemMenu();
Menu* oPersonMenu();
Menu* oLocationMenu();
Menu* oMainHelpMenu();
Menu* oPreferences();
// Element 1 daily, 2 week, 3 group (1-based); the week and group views set theirs.
Menu*& aPrintMenu(int element);

// The help object over the program's help file: its contents page in the desktop's browser, or
// in the program's help window when no browser opens (ui/common/help_window.h).
struct HelpSystem {
  std::string file = "Vantrel.Hlp";
  std::string title;
  void showContents() const;
};
const HelpSystem& oHelpSystem();

// Builds every menu and adds File, person, Location, Print and Help to the bar, in that order;
// the Location menu is disabled as a whole for a view-only user.
void CREATEMENUSYSTEM(QMenuBar* bar, const MenuFacts& facts = MenuFacts::current());
// Appends the custom modules of `number` to `menu` (the week and group Print menus).
void ADDCUSTOMMODULES(int number, Menu& menu);
// The action of the custom module at `position` (1-based) in aCustomModules.
std::function<void()> CUSTOMMODULEBLOCK(int position);
// Takes the menus down again (tests).
void forgetMenuSystem();

}  // namespace vt
