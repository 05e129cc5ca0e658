// Every item of the program's menus does something: an item that starts an operation by its name
// reaches one that the program installs at start or in the daily view's set-up. A caption whose
// operation nobody installs would only clink.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/date.h"
#include "daily_start.h"
#include "main/startup.h"
#include "platform/gui/events.h"
#include "ui/common/display.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/daily/daily_menus.h"
#include "views/daily/daily_schedule.h"
#include "views/group/group_parts.h"
#include "views/week/week_parts.h"

namespace vt {
namespace {

using Kind = MenuItemModel::Kind;

// The operation each item reaches; "" for an item that acts itself (a view switch, the quit, the
// help window, a preference toggle, a print of the week's or group's own column).
struct Reach {
  std::string menu, caption, operation;
};

// Every item of `model` and its submenus, as (menu, caption) with the item's action; plain items
// act through the menu's selection callback with their position.
void walk(const MenuModel& model, const std::string& menu,
          std::vector<std::pair<std::pair<std::string, std::string>, std::function<void()>>>& out) {
  for (size_t i = 0; i < model.items.size(); ++i) {
    const MenuItemModel& item = model.items[i];
    switch (item.kind) {
      case Kind::Separator: break;
      case Kind::SubMenu: walk(*item.sub, item.sub->title, out); break;
      case Kind::Plain: {
        const int position = int(i) + 1;
        out.push_back({{menu, item.caption}, [&model, position] { model.selected(position); }});
        break;
      }
      case Kind::Action:
      case Kind::Toggle: out.push_back({{menu, item.caption}, item.action}); break;
    }
  }
}

// The name of the last operation in the trail ("NAME(args)" as recorded).
std::string lastOperation() {
  const auto& trail = dailyOperationTrail();
  if (trail.empty()) return {};
  return trail.back().substr(0, trail.back().find('('));
}

TEST(MenuOperations, EveryCaptionOfTheMenusReachesAnOperationTheProgramInstalls) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n");
  prefs().Play_Sounds = false;

  // The menus with every item that depends on a setting shown: an administrator in developer mode
  // on a data folder elsewhere, groups, persons and locations, every optional item switched on.
  Settings s;
  s.IsSystemAdmin = true;
  s.aGroupNames = {"BERG, DIAZ"};
  s.aPersonList = {{"Anna Berg", "BERG0000", "", 1}, {"Carl Diaz", "DIAZ0000", "", 1}};
  s.aLocationList = {{1, "Main Office", 1, false}, {2, "Annex", 2, false}};
  s.nAddNullClients = 5;
  s.MakeALocalCopy = true;
  s.lPDAExport = true;
  s.PrintBirthdayReminders = true;
  s.lClientApptReport = true;
  RunState run;
  run.IsKelvo = true;
  run.lIsLocalMode = false;
  run.cUserName = "Ann";
  MenuFacts f;
  f.settings = &s;
  f.run = &run;
  f.prefs = &prefs();
  f.today = Date::fromYmd(2026, 12, 14);
  f.shortName = "Vantrel";
  f.currentPerson = 1;

  const std::string client = s.cClientLabel;
  const std::vector<Reach> table = {
      {"~File", "Daily View", ""},
      {"~File", "Weekly View", ""},
      {"~File", "Group View", ""},
      {"~File", "Exit", ""},
      {"Database Maintenance", "Backup Data Files", "SYSTEMBACKUP"},
      {"Database Maintenance", "Restore an Archived Backup", "RESTOREBACKUPFILE"},
      {"Database Maintenance", "Repair Databases", "FIXDATABASES"},
      {"Database Maintenance", "Purge Schedule Data", "PURGECALENDARDAYS"},
      {"Database Maintenance", "Clear " + s.cProfession + " Appointments", "REMOVEAPPOINTMENTS"},
      {"Database Maintenance", "Update ZipCode Database", "UPDATEZIPCODES"},
      {"Database Maintenance", "Add 5 Empty " + client + " Records", "ADDNULLCLIENTS"},
      {"Database Maintenance", "Make a Local Copy of Databases", "MAKEALOCALCOPY"},
      {"Database Maintenance", "Browse Schedule Data", "BROWSEDATABASEFILE"},
      {"Database Maintenance", "Locate Bad Schedule Data", "LOCATEBADSCHEDULEDATA"},
      {"Data Exchange", "Import Lacerte Clients", "LOADLACERTECLIENTS"},
      {"Data Exchange", "Import dBase Files", "IMPORTXBASEFILE"},
      {"Data Exchange", "Import Comma Separated Text Files", "IMPORTCSVFILE"},
      {"Data Exchange", "Export Schedule Events to VCal File", "PDAEXPORT"},
      {"Data Exchange", "Export " + client + " Data", "EXPORTCLIENTDATA"},
      {"Data Exchange", "Export Appointment Data", "EXPORTAPPOINTMENTDATA"},
      {"Data Exchange", "Generate Appointment Mail Merge File", "MAILMERGEEXPORT"},
      {"~" + s.cProfession, "Anna Berg", "SELECTPERSON"},
      {"~" + s.cProfession, "Carl Diaz", "SELECTPERSON"},
      {"~Location", "Main Office", "SELECTLOCATION"},
      {"~Location", "Annex", "SELECTLOCATION"},
      {"~Location", "Lock Schedule Day", "SELECTLOCATION"},
      {"~Help", "Vantrel Help", ""},
      {"~Help", "Vantrel Home Page", "OPENWEBPAGE"},
      {"~Help", "Contact Vantrel Support", "SENDEMAIL"},
      {"~Help", "About Vantrel", "ABOUTBOX"},
      {"User Preferences", "Use Default Printer", ""},
      {"User Preferences", "Show Tool Tips", ""},
      {"User Preferences", "Play Sounds", ""},
      {"User Preferences", "Show Animation", ""},
      {"User Preferences", "Show Keyboard ShortCuts", ""},
      {"User Preferences", "Toggle Automatic NumLock", ""},
      {"User Preferences", "Toggle Name Formalizing", ""},
      {"User Preferences", "Use Large Screen Font", ""},
      // The three views' Print menus.
      {"Daily Print", "Print Daily Schedule", "PRINTDAILYSCHEDULE"},
      {"Daily Print", "Print Daily Summary", "PRINTDAILYSUMMARY"},
      {"Week Print", "Print Weekly Schedule", "PRINTWEEKLYSCHEDULE"},
      {"Week Print", "Print Daily Schedule", ""},
      {"Week Print", "Print Daily Summary", ""},
      {"Week Print", "Print Non-Scheduled " + client + "s Report", "CLIENTAPPTREPORT"},
      {"Group Print", "Print Group Schedule", ""},
      {"Group Print", "Print Daily Schedule", ""},
      {"Group Print", "Print Daily Summary", ""},
  };
  std::map<std::pair<std::string, std::string>, std::string> expected;
  for (const Reach& r : table) expected[{r.menu, r.caption}] = r.operation;
  // The items every Print menu has.
  for (const char* print : {"Daily Print", "Week Print", "Group Print"}) {
    const bool daily = std::string(print) == "Daily Print";
    for (const auto& [caption, operation] : std::vector<std::pair<std::string, std::string>>{
             {"Print " + client + " Information", "PRINTCLIENTDATA"},
             {"Print Mailing Labels (All " + client + "s)", "PRINTMAILINGLABELS"},
             {"Print Mailing Labels (One " + client + ")", "PRINTONECLIENTLABEL"},
             {"Print Postcard Reminders", "SENDREMINDERS"},
             {daily ? "Send E-Mail Reminders" : "Send E\xFAMail Reminders", "SENDREMINDERS"},
             {"Broadcast a Message to " + client + "s", "SENDEMAILANNOUNCEMENTS"},
             {"Generate Appointment Mail Merge File", "MAILMERGEEXPORT"},
             {"Generate January Birthday File", "BIRTHDAYREMINDERS"}})
      expected[{print, caption}] = operation;
  }

  const MenuModel file = fileMenuModel(f), persons = personMenuModel(f), locations = locationMenuModel(f),
                  help = helpMenuModel(f), dailyPrint = dailyPrintMenuModel(f),
                  weekPrint = week::weekPrintMenuModel(f), groupPrint = group::groupPrintMenuModel(f);
  std::vector<std::pair<std::pair<std::string, std::string>, std::function<void()>>> items;
  walk(file, file.title, items);
  walk(persons, persons.title, items);
  walk(locations, locations.title, items);
  walk(help, help.title, items);
  walk(dailyPrint, "Daily Print", items);
  walk(weekPrint, "Week Print", items);
  walk(groupPrint, "Group Print", items);

  // Which operation each item reaches, with no operation installed, so that nothing runs.
  clearDailyOperations();
  std::map<std::pair<std::string, std::string>, std::string> reached;
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& [where, action] : items) {
    SCOPED_TRACE(where.first + " > " + where.second);
    seen.insert(where);
    const auto row = expected.find(where);
    ASSERT_NE(row, expected.end()) << "an item the table does not know";
    if (row->second.empty()) continue;  // acts itself
    dailyOperationTrail().clear();
    action();
    EXPECT_EQ(lastOperation(), row->second);
    reached[where] = lastOperation();
  }
  for (const auto& [where, operation] : expected)
    EXPECT_TRUE(seen.count(where)) << where.first << " > " << where.second << " is not in the menus";

  // The program's installation, then the daily view's set-up (its own operations), as at start.
  installProgramOperations();
  // The new folder is not configured yet: the settings editor the set-up sends the user to is a
  // window of its own, answered here by doing nothing.
  setDailyOperation("SYSTEM_CONFIGURE", [](const OperationArgs&, std::string*) { return true; });
  dailyViewHooks().nextEvent = [](EventLoop&, int) {
    prefs().nCurrentView = 2;  // another view chosen: the set-up is done
    AppEvent chosen;
    chosen.number = ev::kActivate;
    return chosen;
  };
  prefs().nCurrentView = 1;
  DAILYSCHEDULE(nullptr);
  dailyViewHooks() = {};
  ASSERT_NE(MainWindow, nullptr);
  for (const auto& [where, operation] : reached)
    EXPECT_TRUE(hasDailyOperation(operation)) << where.first << " > " << where.second << " reaches " << operation
                                              << ", which nothing installs";
  clearDailyOperations();
}

}  // namespace
}  // namespace vt
