#pragma once
// The menus of the view windows: the File menu (with the Database Maintenance and Data Exchange
// submenus), the person menu, the Location menu, the views' Print menus and the Help menu with the
// User Preferences. The File, person and Help menus are shared: the main window, the week window
// and the group window put the same menus into their own bars; each view builds its Print menu
// with printMenuModel and its own flags.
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

// What a view's Print menu offers beside the items every view has (the day sheet and summary of the
// cursor column, the client information, labels, reminders, broadcast, mail merge and birthday file,
// then the custom modules of the view's menu number).
struct PrintMenuFlags {
  int menuNumber = 1;                      // the custom modules of this menu (1 daily, 2 week, 3 group)
  std::function<void()> printWeek;         // set: "Print Weekly Schedule" first
  std::function<void()> printGroup;        // set: "Print Group Schedule" first
  bool nonScheduledReport = false;         // the report of clients without future appointments
  std::string mailReminders = "Send E-Mail Reminders";
  // "Print Daily Schedule" and "Print Daily Summary" of the cursor column: the operation's name.
  std::function<void(const std::string& name)> printDay;
  std::function<void()> printClient;       // the client of the cursor's entry
};
MenuModel printMenuModel(const MenuFacts& f, const PrintMenuFlags& flags);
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

// Builds the shared menus (File, person, Location, Help) afresh; the Location menu is disabled as a
// whole for a view-only user.
void makeSharedMenus(const MenuFacts& facts);
// Makes a view's Print menu (element 1 to 3 of aPrintMenu), kept with the shared menus.
Menu* makePrintMenu(int element, const MenuModel& model);
// Appends the custom modules of `number` to `menu` (the week and group Print menus).
void ADDCUSTOMMODULES(int number, Menu& menu);
// The action of the custom module at `position` (1-based) in aCustomModules.
std::function<void()> CUSTOMMODULEBLOCK(int position);
// Takes the menus down again (tests).
void forgetMenuSystem();

}  // namespace vt
