/*
 * Builds the schedule windows' menus in two stages: model functions turn settings, preferences and
 * run state into plain MenuModel descriptions, and fillMenu turns those into Menu objects. One
 * MenuSystem keeps the built menus for the whole run, and the accessors read from it.
 * makeSharedMenus empties it before rebuilding, print menus included, so makePrintMenu has to be
 * called after it. Many items start their work by operation name through the registry, which keeps
 * the menus independent of the code that does the work.
 */
#include "views/common/ui/main_menu.h"

#include <QMenu>
#include <QMenuBar>
#include <QObject>

#include "app/branding.h"
#include "app/prefs.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "app/settings_reader.h"
#include "data/lookups.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "ui/common/current_view.h"
#include "ui/common/custom_modules.h"
#include "ui/common/help_window.h"
#include "ui/common/message_boxes.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/daily_schedule.h"
#include "views/common/ui/daily_later.h"

namespace vt {

namespace {

using Kind = MenuItemModel::Kind;

MenuItemModel action(std::string caption, std::function<void()> f, int attributes = 0) {
  return {Kind::Action, std::move(caption), attributes, std::move(f), nullptr};
}

MenuItemModel separator() { return {Kind::Separator, {}, 0, {}, nullptr}; }

// The title is read through `sub` because `model` has already been moved from.
MenuItemModel subMenu(MenuModel model) {
  auto sub = std::make_shared<MenuModel>(std::move(model));
  return {Kind::SubMenu, sub->title, 0, {}, sub};
}

// Plain items carry no action of their own; the menu's `selected` handler gets the chosen position
// instead.
MenuItemModel plain(std::string caption) { return {Kind::Plain, std::move(caption), 0, {}, nullptr}; }

// An action that plays the click and then starts the named operation.
std::function<void()> clickAndRun(std::string name, OperationArgs args = {}) {
  // The closure owns its name and arguments, since it runs long after the model is gone. With no
  // operation installed the user hears the click, the call is recorded and nothing else happens.
  return [name = std::move(name), args = std::move(args)] {
    CLICK();
    runDailyOperation(name, args);
  };
}

std::function<void()> run(std::string name, OperationArgs args = {}) {
  return [name = std::move(name), args = std::move(args)] { runDailyOperation(name, args); };
}

// Only stores the wanted view in the preferences; the running view loop does the actual change.
std::function<void()> showView(int view) {
  return [view] {
    CLICK();
    prefs().nCurrentView = view;
    // A menu choice reaches the view's loop as no event of its own: the waiting loop is told, so
    // the view changes at once and not at the next key or mouse move.
    EventLoop::stateChanged();
  };
}

// The items of the menus that are shared with the other views, kept for the whole run.
struct MenuSystem {
  std::unique_ptr<Menu> file, person, location, help;
  // Points into the help menu's tree and owns nothing, so it must be cleared whenever `help` is
  // released.
  Menu* preferences = nullptr;
  std::unique_ptr<Menu> prints[3];
  // Raw pointers beside the owning `prints`, so aPrintMenu can hand out a changeable reference
  // without giving away ownership.
  Menu* print[3] = {nullptr, nullptr, nullptr};
  HelpSystem helpSystem;
};

MenuSystem& menus() {
  static MenuSystem m;
  return m;
}

}  // namespace

std::vector<std::string> MenuModel::captions() const {
  std::vector<std::string> out;
  for (const MenuItemModel& i : items) out.push_back(i.caption);
  return out;
}

// Separators have empty captions and are skipped, so an empty caption never finds one. The pointer
// is valid only while `items` stays unchanged.
const MenuItemModel* MenuModel::item(const std::string& caption) const {
  for (const MenuItemModel& i : items)
    if (i.kind != Kind::Separator && i.caption == caption) return &i;
  return nullptr;
}

// Positions start at 1, and 0 means not found. Separators are never matched but do count: without
// groups or administrator rights, the File menu has Data Exchange at 3, a separator at 4 and Exit
// at 5.
int MenuModel::position(const std::string& caption) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].kind != Kind::Separator && items[i].caption == caption) return int(i) + 1;
  return 0;
}

// Settings, run state and preferences are held as pointers to the live objects, while the date,
// short name and current person are values taken now.
MenuFacts MenuFacts::current() {
  MenuFacts f;
  f.settings = &vt::settings();
  f.run = &runState();
  f.prefs = &vt::prefs();
  f.today = Date::today();
  f.shortName = systemShortName();
  f.currentPerson = vt::prefs().nCurrentPerson;
  return f;
}

MenuModel fileMenuModel(const MenuFacts& f) {
  const Settings& s = *f.settings;
  MenuModel m;
  m.title = "~File";
  m.clickOnOpen = true;
  m.items.push_back(action("Daily View", showView(1), mia::kChecked));
  m.items.push_back(action("Weekly View", showView(2)));
  // Optional items such as this one shift the positions of those after it, so look items up by
  // caption rather than by a fixed number.
  if (!s.aGroupNames.empty()) m.items.push_back(action("Group View", showView(3)));
  if (s.IsSystemAdmin) m.items.push_back(subMenu(maintenanceMenuModel(f)));
  m.items.push_back(subMenu(dataExchangeMenuModel(f)));
  m.items.push_back(separator());
  m.items.push_back(action("Exit", [] { SYSTEMQUIT(); }));
  return m;
}

MenuModel maintenanceMenuModel(const MenuFacts& f) {
  const Settings& s = *f.settings;
  const bool developer = f.run->IsKelvo;
  // The data folder not on this machine's own disk (the drive that is not "C").
  const bool localCopy = s.MakeALocalCopy && !f.run->lIsLocalMode;
  const std::string postal = (s.lIsCanadian || s.lIsAustralian || s.lIsUnitedKingdom) ? "Post Code" : "ZipCode";
  MenuModel m;
  m.title = "Database Maintenance";
  // With SuppressBackup set the item stays in the menu but is disabled, so the positions below it
  // do not change.
  m.items.push_back(action("Backup Data Files", clickAndRun("SYSTEMBACKUP", {"false"}), DISABLEITEMIF(s.SuppressBackup)));
  m.items.push_back(action("Restore an Archived Backup", clickAndRun("RESTOREBACKUPFILE")));
  m.items.push_back(action("Repair Databases", clickAndRun("FIXDATABASES")));
  m.items.push_back(action("Purge Schedule Data", clickAndRun("PURGECALENDARDAYS")));
  m.items.push_back(action("Clear " + s.cProfession + " Appointments", clickAndRun("REMOVEAPPOINTMENTS", {"1"})));
  m.items.push_back(action("Update " + postal + " Database", clickAndRun("UPDATEZIPCODES")));
  if (s.nAddNullClients > 0)
    m.items.push_back(action("Add " + std::to_string(s.nAddNullClients) + " Empty " + s.cClientLabel + " Records",
                             clickAndRun("ADDNULLCLIENTS")));
  // One separator serves both optional groups and is added when either follows.
  if (developer || localCopy) m.items.push_back(separator());
  if (localCopy) m.items.push_back(action("Make a Local Copy of Databases", clickAndRun("MAKEALOCALCOPY", {"1"})));
  if (developer) {
    m.items.push_back(action("Browse Schedule Data",
                             clickAndRun("BROWSEDATABASEFILE", {"600", "480", "Schedule Database"})));
    m.items.push_back(action("Locate Bad Schedule Data", clickAndRun("LOCATEBADSCHEDULEDATA")));
    m.items.push_back(separator());
  }
  return m;
}

MenuModel dataExchangeMenuModel(const MenuFacts& f) {
  const Settings& s = *f.settings;
  MenuModel m;
  m.title = "Data Exchange";
  // The view is read when the item is chosen, not when the menu is built, because the same menu
  // serves all views.
  auto vcal = [] {
    CLICK();
    runDailyOperation(prefs().nCurrentView == 3 ? "PDAGROUP" : "PDAEXPORT");
  };
  // Shared by both branches below, which differ in order: administrators get the VCal export ahead
  // of these three, other users after them.
  auto exports = [&] {
    m.items.push_back(action("Export " + s.cClientLabel + " Data", clickAndRun("EXPORTCLIENTDATA")));
    m.items.push_back(action("Export Appointment Data", clickAndRun("EXPORTAPPOINTMENTDATA")));
    m.items.push_back(action("Generate Appointment Mail Merge File", clickAndRun("MAILMERGEEXPORT")));
  };
  if (s.IsSystemAdmin) {
    m.items.push_back(action("Import Lacerte Clients", clickAndRun("LOADLACERTECLIENTS")));
    m.items.push_back(action("Import dBase Files", clickAndRun("IMPORTXBASEFILE")));
    m.items.push_back(action("Import Comma Separated Text Files", clickAndRun("IMPORTCSVFILE")));
    m.items.push_back(separator());
    if (s.lPDAExport) m.items.push_back(action("Export Schedule Events to VCal File", vcal));
    exports();
  }
  else {
    exports();
    if (s.lPDAExport) m.items.push_back(action("Export Schedule Events to VCal File", vcal));
  }
  for (MenuItemModel& i : customModuleItems(4, s, f.run->cUserName)) m.items.push_back(std::move(i));
  return m;
}

MenuModel personMenuModel(const MenuFacts& f) {
  const Settings& s = *f.settings;
  MenuModel m;
  m.title = "~" + s.cProfession;
  // The position doubles as the person's number, so no item may be put ahead of the names.
  m.selected = [](int position) { SELECTPERSON(position, 1); };
  // The menu layer keeps a literal "&" in a caption literal, so a name shows as written.
  for (const Person& p : s.aPersonList) m.items.push_back(plain(p.name));
  // The current person counts from 1: 2 checks items[1]. A number outside the list, such as 0,
  // checks nobody.
  if (f.currentPerson >= 1 && f.currentPerson <= int(m.items.size()))
    m.items[size_t(f.currentPerson - 1)].attributes = mia::kChecked;
  return m;
}

MenuModel locationMenuModel(const MenuFacts& f) {
  const Settings& s = *f.settings;
  MenuModel m;
  m.title = "~Location";
  // Locations and the lock item share this handler, and the operation is told only the position.
  // Changing the order or adding items here changes what it receives.
  m.selected = [](int position) { runDailyOperation("SELECTLOCATION", {std::to_string(position)}); };
  // Location names show as they are written: a literal "&" is no hotkey mark in these menus.
  for (const Location& l : s.aLocationList) m.items.push_back(plain(l.name));
  m.items.push_back(separator());
  m.items.push_back(plain("Lock Schedule Day"));
  return m;
}

MenuModel printMenuModel(const MenuFacts& f, const PrintMenuFlags& flags) {
  const Settings& s = *f.settings;
  const std::string& label = s.cClientLabel;
  auto withDay = [&flags](const char* name) {
    // The function is copied out of `flags`, which is only a reference and may be gone when the
    // item is chosen. An empty one leaves just the click.
    return [printDay = flags.printDay, name] {
      CLICK();
      if (printDay) printDay(name);
    };
  };
  const bool emailReminders = !s.aEMailField.pictureSet;
  MenuModel m;
  m.title = "~Print";
  if (flags.printWeek)
    m.items.push_back(action("Print Weekly Schedule", [printWeek = flags.printWeek] {
      CLICK();
      printWeek();
    }));
  if (flags.printGroup)
    m.items.push_back(action("Print Group Schedule", [printGroup = flags.printGroup] {
      CLICK();
      printGroup();
    }));
  m.items.push_back(action("Print Daily Schedule", withDay("PRINTDAILYSCHEDULE")));
  m.items.push_back(action("Print Daily Summary", withDay("PRINTDAILYSUMMARY")));
  m.items.push_back(action("Print " + label + " Information", [printClient = flags.printClient] {
    CLICK();
    if (printClient) printClient();
  }));
  if (flags.nonScheduledReport && s.lClientApptReport) {
    m.items.push_back(separator());
    m.items.push_back(action("Print Non-Scheduled " + label + "s Report", clickAndRun("CLIENTAPPTREPORT")));
  }
  m.items.push_back(separator());
  m.items.push_back(action("Print Mailing Labels (All " + label + "s)", clickAndRun("PRINTMAILINGLABELS")));
  m.items.push_back(action("Print Mailing Labels (One " + label + ")", clickAndRun("PRINTONECLIENTLABEL")));
  m.items.push_back(action("Print Postcard Reminders", clickAndRun("SENDREMINDERS", {"1"})));
  if (emailReminders) {
    // Uses the same operation as the postcards, told apart by the argument 2 instead of 1; the
    // caption comes from the caller's flags.
    m.items.push_back(action(flags.mailReminders, clickAndRun("SENDREMINDERS", {"2"})));
    if (s.IsSystemAdmin)
      m.items.push_back(action("Broadcast a Message to " + label + "s", clickAndRun("SENDEMAILANNOUNCEMENTS")));
  }
  m.items.push_back(action("Generate Appointment Mail Merge File", clickAndRun("MAILMERGEEXPORT")));
  if (s.PrintBirthdayReminders) {
    // The next month with wrap-around: March gives 3 % 12 + 1 = 4, December gives 12 % 12 + 1 = 1.
    const int next = f.today.month() % 12 + 1;
    m.items.push_back(action("Generate " + monthName(next) + " Birthday File", clickAndRun("BIRTHDAYREMINDERS")));
  }
  for (MenuItemModel& i : customModuleItems(flags.menuNumber, s, f.run->cUserName)) m.items.push_back(std::move(i));
  return m;
}

MenuModel helpMenuModel(const MenuFacts& f) {
  MenuModel m;
  m.title = "~Help";
  m.items.push_back(action(f.shortName + " Help", [] {
    CLICK();
    oHelpSystem().showContents();
  }));
  m.items.push_back(action(f.shortName + " Home Page", run("OPENWEBPAGE", {"1"})));
  m.items.push_back(action("Contact " + f.shortName + " Support", run("SENDEMAIL")));
  m.items.push_back(action("About " + f.shortName, clickAndRun("ABOUTBOX")));
  m.items.push_back(subMenu(preferencesMenuModel(f)));
  return m;
}

MenuModel preferencesMenuModel(const MenuFacts& f) {
  Prefs& p = *f.prefs;
  MenuModel m;
  m.title = "User Preferences";
  // Each toggle keeps a reference to its preference, so the Prefs object must outlive the menu.
  auto toggle = [&m](std::string caption, Shared<bool>& value) {
    // Taken before the item is added, so the size plus one is this item's own position; the third
    // toggle gets 3.
    const int position = int(m.items.size()) + 1;
    m.items.push_back({Kind::Toggle, std::move(caption), CHECKITEMIF(value), [&value, position] {
                         value = !value;
                         // The Menu does not exist yet while the model is being built, so it is
                         // fetched at the time of the click, and skipped if the menus have been
                         // dropped.
                         if (Menu* menu = oPreferences()) menu->checkItem(position, value);
                         CLICK();
                       },
                       nullptr});
  };
  toggle("Use Default Printer", p.UseDefaultPrinter);
  toggle("Show Tool Tips", p.ShowToolTips);
  toggle("Play Sounds", p.Play_Sounds);
  toggle("Show Animation", p.Show_Animation);
  toggle("Show Keyboard ShortCuts", p.Show_ShortCuts);
  toggle("Toggle Automatic NumLock", p.lAutoNumLock);
  toggle("Toggle Name Formalizing", p.lFormalizeNames);
  toggle("Use Large Screen Font", p.lUseLargeFont);
  return m;
}

// Gives the modules assigned to menu `number` that this user may use. Building the list can itself
// run modules, so call it only when a menu is really being made.
std::vector<MenuItemModel> customModuleItems(int number, const Settings& s, const std::string& userName) {
  std::vector<MenuItemModel> items;
  for (size_t i = 0; i < s.aCustomModules.size(); ++i) {
    const CustomModule& m = s.aCustomModules[i];
    if (m.menu != number) continue;
    if (!mayUseCustomModule(m, userName)) continue;
    // The position is the module's place in the full settings list, not among the items kept here,
    // because CUSTOMMODULEBLOCK looks it up there.
    auto block = CUSTOMMODULEBLOCK(int(i) + 1);
    // A module marked to run at start is run on the spot and gets no item, which happens again
    // each time this menu number is built.
    if (m.runAtStart) {
      block();
      continue;
    }
    items.push_back(action(m.title, block));
  }
  // The separator is added last and only when items exist, so a menu without custom modules does
  // not end in a stray line.
  if (!items.empty()) items.insert(items.begin(), separator());
  return items;
}

std::function<void()> CUSTOMMODULEBLOCK(int position) {
  return [position] {
    const auto& modules = settings().aCustomModules;
    // The block keeps a position rather than the module and looks it up on each call, so a list
    // that has since become shorter makes it do nothing.
    if (position < 1 || position > int(modules.size())) return;
    const CustomModule& m = modules[size_t(position - 1)];
    // Tests put a recorder in the module runner's place.
    const bool replaced = hasDailyOperation("RUNCUSTOMMODULE");
    // Called even when nothing is installed, because this records the call in the trail; the real
    // runner follows only if no replacement was there beforehand.
    runDailyOperation("RUNCUSTOMMODULE", {m.library, m.function, m.argument, "true"});
    if (!replaced) RUNCUSTOMMODULE(m.library, m.function, m.argument, true);
  };
}

void fillMenu(Menu& menu, const MenuModel& model) {
  for (const MenuItemModel& i : model.items) {
    switch (i.kind) {
      case Kind::Separator:
        menu.addSeparator();
        break;
      case Kind::SubMenu: {
        auto sub = std::make_unique<Menu>(i.sub->title);
        // The submenu is filled, nested ones included, before its ownership passes to the parent.
        fillMenu(*sub, *i.sub);
        menu.addOwnedSubMenu(std::move(sub));
        break;
      }
      // Actions, toggles and plain items are all added alike; a plain item just brings an empty
      // action.
      default:
        menu.addItem(i.caption, i.action, i.attributes);
        break;
    }
  }
  // Set only when the model has a handler, so ADDCUSTOMMODULES can append to a finished menu
  // without wiping the one it has.
  if (model.selected) menu.itemSelected = model.selected;
  // The QMenu is also the connection's context object, so Qt drops the connection when the menu is
  // destroyed.
  if (model.clickOnOpen) QObject::connect(menu.qmenu(), &QMenu::aboutToShow, menu.qmenu(), [] { CLICK(); });
}

// These accessors return null before makeSharedMenus has run and again after forgetMenuSystem, so
// do not keep their results across a rebuild.
Menu* oFileSystemMenu() { return menus().file.get(); }
Menu* oPersonMenu() { return menus().person.get(); }
Menu* oLocationMenu() { return menus().location.get(); }
Menu* oMainHelpMenu() { return menus().help.get(); }
Menu* oPreferences() { return menus().preferences; }

Menu*& aPrintMenu(int element) {
  static Menu* none = nullptr;
  // An element outside 1 to 3 gets a reference to a spare pointer, reset each time so that a value
  // written through an earlier call does not show up here.
  if (element < 1 || element > 3) return none = nullptr;
  return menus().print[element - 1];
}

const HelpSystem& oHelpSystem() { return menus().helpSystem; }

// The title is empty until makeSharedMenus sets it; until then the branding's short name picks the
// page.
void HelpSystem::showContents() const { showHelpPage(title.empty() ? branding().System_ShortName : title); }

namespace {

std::unique_ptr<Menu> makeMenu(const MenuModel& model) {
  auto menu = std::make_unique<Menu>(model.title);
  fillMenu(*menu, model);
  return menu;
}

// Searches depth first and returns the first exact title match, or null. The result still belongs
// to its parent menu.
Menu* subMenuTitled(const Menu& menu, const std::string& title) {
  for (const auto& sub : menu.ownedSubMenus()) {
    if (sub->title() == title) return sub.get();
    if (Menu* deeper = subMenuTitled(*sub, title)) return deeper;
  }
  return nullptr;
}

}  // namespace

void makeSharedMenus(const MenuFacts& f) {
  // Drops the old menus first, so pointers obtained from the accessors or makePrintMenu before
  // this call are no longer valid.
  forgetMenuSystem();
  MenuSystem& m = menus();
  m.file = makeMenu(fileMenuModel(f));
  sharedFileMenu() = m.file.get();
  m.person = makeMenu(personMenuModel(f));
  m.location = makeMenu(locationMenuModel(f));
  m.helpSystem.title = f.shortName;
  m.help = makeMenu(helpMenuModel(f));
  // Needs the finished help menu, because the preferences menu is one of its submenus.
  m.preferences = subMenuTitled(*m.help, "User Preferences");
  // A view-only user chooses no location and locks no day.
  if (f.settings->IsViewOnly) m.location->qmenu()->setEnabled(false);
}

Menu* makePrintMenu(int element, const MenuModel& model) {
  if (element < 1 || element > 3) return nullptr;
  MenuSystem& m = menus();
  // Assigning destroys the element's previous print menu, so the raw pointer is renewed straight
  // after.
  m.prints[element - 1] = makeMenu(model);
  m.print[element - 1] = m.prints[element - 1].get();
  return m.print[element - 1];
}

void ADDCUSTOMMODULES(int number, Menu& menu) {
  if (settings().aCustomModules.empty()) return;
  MenuModel model;
  model.items = customModuleItems(number, settings(), runState().cUserName);
  fillMenu(menu, model);
}

void forgetMenuSystem() {
  MenuSystem& m = menus();
  // Cleared before the file menu is destroyed, so the shared pointer never refers to a deleted
  // menu.
  sharedFileMenu() = nullptr;
  m.file.reset();
  m.person.reset();
  m.location.reset();
  for (auto& print : m.prints) print.reset();
  m.help.reset();
  m.preferences = nullptr;
  m.print[0] = m.print[1] = m.print[2] = nullptr;
}

}  // namespace vt
