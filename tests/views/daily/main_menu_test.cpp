// The menu bar as data: which items each user gets, their captions and states, and what each
// action reaches.
#include "daily_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "core/qt_text.h"
#include "platform/gui/menu.h"
#include "platform/os/sound_output.h"
#include "ui/common/current_view.h"
#include "views/common/ui/main_menu.h"
#include "views/daily/daily_menus.h"

namespace vt::test {
namespace {

using Kind = MenuItemModel::Kind;

// Checks the menus on two levels: as plain models, whose captions, attributes and actions can be
// read without any widget, and as real Qt menus filled from those models. A test changes its
// Settings or run, passes them through facts() to a model function and compares the result.
// Actions are called directly, and their effect is read from prefs() or from
// dailyOperationTrail(). Tests that call CREATEMENUSYSTEM work on shared menus and must end with
// forgetMenuSystem().
class MainMenuTest : public DailyWindowTest {
 protected:
  void SetUp() override {
    DailyWindowTest::SetUp();
    run.cUserName = "Ann";
    run.lIsLocalMode = true;
  }
  // The facts hold pointers and no copies, so the Settings passed in must outlive them. In return,
  // a later change to the settings, run or prefs() is seen by the next model built from the same
  // facts.
  MenuFacts facts(const Settings& s) {
    MenuFacts f;
    f.settings = &s;
    f.run = &run;
    f.prefs = &prefs();
    f.today = Date::fromYmd(2026, 12, 12);
    f.shortName = "Vantrel";
    f.currentPerson = 2;
    return f;
  }
  static std::vector<std::string> captionsOf(const MenuModel& m) { return m.captions(); }
  // The tests' own run state, separate from runState(), so user name and local mode can be changed
  // without touching the shared one.
  RunState run;
};

TEST_F(MainMenuTest, FileMenuPerRole) {
  Settings s = officeSettings();
  s.aGroupNames = {"Ann, Bob"};
  MenuModel user = fileMenuModel(facts(s));
  EXPECT_EQ(user.captions(), (std::vector<std::string>{"Daily View", "Weekly View", "Group View", "Data Exchange", "", "Exit"}));
  EXPECT_EQ(user.items[0].attributes, mia::kChecked);
  EXPECT_EQ(dataExchangeMenuModel(facts(s)).captions(),
            (std::vector<std::string>{"Export Client Data", "Export Appointment Data",
                                      "Generate Appointment Mail Merge File", "Export Schedule Events to VCal File"}));

  // With the group list empty "Group View" goes, and the administrator's "Database Maintenance"
  // comes in. The data exchange list gains the imports and a separator, and the VCal export moves
  // from the end to the front of the exports.
  s.IsSystemAdmin = true;
  s.aGroupNames.clear();
  MenuModel admin = fileMenuModel(facts(s));
  EXPECT_EQ(admin.captions(), (std::vector<std::string>{"Daily View", "Weekly View", "Database Maintenance", "Data Exchange", "", "Exit"}));
  EXPECT_EQ(dataExchangeMenuModel(facts(s)).captions(),
            (std::vector<std::string>{"Import Lacerte Clients", "Import dBase Files", "Import Comma Separated Text Files", "",
                                      "Export Schedule Events to VCal File", "Export Client Data", "Export Appointment Data",
                                      "Generate Appointment Mail Merge File"}));

  // The view items set the view to show.
  prefs().nCurrentView = 1;
  admin.item("Weekly View")->action();
  EXPECT_EQ(prefs().nCurrentView, 2);
  // The preferences are shared, so the view the action has just changed is put back.
  prefs().nCurrentView = 1;
}

// The view items are a menu of choices: one box, on the shown view's item, which is ticked.
TEST_F(MainMenuTest, TheViewItemsShowOneBoxOnTheShownView) {
  Settings s = officeSettings();
  // A group is needed here: without one there is no "Group View", and item 3 would be another
  // entry.
  s.aGroupNames = {"Ann, Bob"};
  Menu file;
  fillMenu(file, fileMenuModel(facts(s)));
  // Each step moves the tick to another item, so every pass must also clear the item ticked
  // before. The last one returns to view 1.
  for (int shown : {2, 3, 1}) {
    tickViewItems(file, shown, true);
    // Menu items count from 1, and the first three stand in the order of the view numbers, so item
    // and view can be compared directly.
    for (int item = 1; item <= 3; ++item) {
      EXPECT_EQ(file.action(item)->isCheckable(), item == shown) << "view " << shown << ", item " << item;
      EXPECT_EQ(file.isItemChecked(item), item == shown) << "view " << shown << ", item " << item;
    }
  }
}

TEST_F(MainMenuTest, MaintenanceItemsFollowTheSettings) {
  Settings s = officeSettings();
  s.IsSystemAdmin = true;
  s.SuppressBackup = true;
  s.nAddNullClients = 500;
  s.lIsUnitedKingdom = true;
  s.MakeALocalCopy = true;
  MenuModel m = maintenanceMenuModel(facts(s));
  EXPECT_EQ(m.items[0].caption, "Backup Data Files");
  // A suppressed backup stays in the menu greyed out; it is not removed.
  EXPECT_EQ(m.items[0].attributes, mia::kDisabled);
  EXPECT_EQ(m.captions().back(), "Add 500 Empty Client Records");  // data on this machine: no local copy
  EXPECT_NE(m.item("Update Post Code Database"), nullptr);
  EXPECT_NE(m.item("Clear Professional Appointments"), nullptr);

  // Turns local mode off, which lets the local copy item appear, since MakeALocalCopy is still
  // set. With no empty clients to add and the country setting off, that item goes and the post
  // code caption becomes the ZipCode one.
  run.lIsLocalMode = false;
  run.IsKelvo = true;
  s.nAddNullClients = 0;
  s.lIsUnitedKingdom = false;
  m = maintenanceMenuModel(facts(s));
  const std::vector<std::string> all = m.captions();
  // Only the last six captions are compared, the closing separator included. The list must have at
  // least six, or the start would lie before its beginning.
  std::vector<std::string> tail(all.end() - 6, all.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Update ZipCode Database", "", "Make a Local Copy of Databases",
                                            "Browse Schedule Data", "Locate Bad Schedule Data", ""}));
  m.item("Browse Schedule Data")->action();
  m.item("Clear Professional Appointments")->action();
  EXPECT_EQ(dailyOperationTrail(), (std::vector<std::string>{"BROWSEDATABASEFILE(600, 480, Schedule Database)",
                                                             "REMOVEAPPOINTMENTS(1)"}));
}

TEST_F(MainMenuTest, PrintMenuCaptionsAndActions) {
  Settings s = officeSettings();
  s.PrintBirthdayReminders = true;
  MenuFacts f = facts(s);
  MenuModel m = dailyPrintMenuModel(f);
  EXPECT_EQ(m.captions().back(), "Generate January Birthday File");  // built in December
  EXPECT_NE(m.item("Send E-Mail Reminders"), nullptr);
  EXPECT_EQ(m.item("Broadcast a Message to Clients"), nullptr);  // administrators only
  s.IsSystemAdmin = true;
  // No new facts are needed, because f points to s and sees the role change at once.
  EXPECT_NE(dailyPrintMenuModel(f).item("Broadcast a Message to Clients"), nullptr);
  // This setting removes both e-mail items, even for an administrator, who was offered the
  // broadcast a moment before.
  s.aEMailField.pictureSet = true;
  m = dailyPrintMenuModel(f);
  EXPECT_EQ(m.item("Send E-Mail Reminders"), nullptr);
  EXPECT_EQ(m.item("Broadcast a Message to Clients"), nullptr);
  m.item("Print Postcard Reminders")->action();
  EXPECT_EQ(dailyOperationTrail().back(), "SENDREMINDERS(1)");
  // A date on the 31st before a month of 30 days: the caption must name April and not run on into
  // May. The December date above covers the step over the year's end.
  f.today = Date::fromYmd(2026, 3, 31);
  EXPECT_EQ(dailyPrintMenuModel(f).captions().back(), "Generate April Birthday File");
}

TEST_F(MainMenuTest, PersonAndLocationMenus) {
  Settings s = officeSettings();
  MenuModel persons = personMenuModel(facts(s));
  EXPECT_EQ(persons.title, "~Professional");
  EXPECT_EQ(persons.captions(), (std::vector<std::string>{"Ann Smith", "Bob & Co", "Carl Wu"}));
  // The current person is 2, counted from 1, which is items[1] in the model.
  EXPECT_EQ(persons.items[1].attributes, mia::kChecked);
  MenuModel locations = locationMenuModel(facts(s));
  EXPECT_EQ(locations.position("Lock Schedule Day"), 5);
  // The number is the item's position counted from 1, the same one that position() returned for
  // the lock.
  locations.selected(5);
  EXPECT_EQ(dailyOperationTrail().back(), "SELECTLOCATION(5)");
}

TEST_F(MainMenuTest, CustomModulesMatchWholeUserNames) {
  Settings s = officeSettings();
  // The leading number picks the menu: 4 goes to data exchange and 1 to printing. The sixth value
  // lists the users, parted by semicolons, and an empty one admits everybody. The final flag makes
  // a module run while the menu is being built.
  s.aCustomModules = {{4, "Ann's Export", "annlib", "run", "x", "Ann;Bob", false},
                      {4, "Start Up", "startlib", "boot", "", "", true},
                      {1, "Print Extra", "extra", "print", "", "", false}};
  installSettings(s);
  setDailyOperation("RUNCUSTOMMODULE", [](const OperationArgs&, std::string*) { return true; });
  MenuModel m = dataExchangeMenuModel(facts(settings()));
  // Only the model has been built so far, so this single entry comes from the start-up module. The
  // listed module waits for its action.
  EXPECT_EQ(dailyOperationTrail(), (std::vector<std::string>{"RUNCUSTOMMODULE(startlib, boot, , true)"}));
  ASSERT_NE(m.item("Ann's Export"), nullptr);
  // The separator stands just before the first listed module. It is added only if one is listed,
  // as the check for Carl shows.
  EXPECT_EQ(m.items[m.items.size() - 2].kind, Kind::Separator);
  EXPECT_EQ(m.item("Start Up"), nullptr);  // ran at once, not listed
  m.item("Ann's Export")->action();
  EXPECT_EQ(dailyOperationTrail().back(), "RUNCUSTOMMODULE(annlib, run, x, true)");

  run.cUserName = "Bo";  // "Bo" is not "Bob"
  EXPECT_EQ(dataExchangeMenuModel(facts(settings())).item("Ann's Export"), nullptr);
  run.cUserName = "Carl";
  MenuModel carl = dataExchangeMenuModel(facts(settings()));
  EXPECT_EQ(carl.captions().back(), "Export Schedule Events to VCal File");  // no separator either
  EXPECT_EQ(dailyPrintMenuModel(facts(settings())).captions().back(), "Print Extra");
}

TEST_F(MainMenuTest, PreferenceTogglesFlipTickAndClick) {
  auto sound = std::make_shared<RecordingSoundOutput>();
  installCommonServices(sound);
  QMenuBar bar;
  prefs().Play_Sounds = true;
  CREATEMENUSYSTEM(&bar, facts(settings()));
  Menu* p = oPreferences();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->itemCaption(3), "Play Sounds");
  EXPECT_TRUE(p->isItemChecked(3));
  // Drops whatever the set-up played, so that the checks below hear the toggles alone.
  sound->clear();
  p->action(3)->trigger();
  EXPECT_FALSE(prefs().Play_Sounds);
  EXPECT_FALSE(p->isItemChecked(3));
  // The preference must change before the click is played: then switching off is silent, and
  // switching on is already heard.
  EXPECT_TRUE(sound->played().empty());  // switched off silently
  p->action(3)->trigger();
  EXPECT_TRUE(prefs().Play_Sounds);
  EXPECT_TRUE(p->isItemChecked(3));
  ASSERT_FALSE(sound->played().empty());  // switched on with the click
  EXPECT_EQ(sound->played().back(), "Click.Wav");
  // Gives up the shared menus while the local bar still exists.
  forgetMenuSystem();
}

TEST_F(MainMenuTest, AMenuMadeFromAModelTakesItsSubmenusAlongWhenItGoes) {
  // A slot menu is made afresh for every right press: its submenus must not outlive it.
  MenuModel forward;
  forward.title = "Weekly";
  forward.items.push_back({Kind::Action, "1 Month", 0, [] {}, nullptr});
  MenuModel status;
  status.title = "Schedule Appointment Forward";
  // The submenu is a copy of forward, so the models are built from the inside out. A change to
  // forward after this line would not reach status.
  status.items.push_back({Kind::SubMenu, "Weekly", 0, nullptr, std::make_shared<MenuModel>(forward)});
  MenuModel top;
  top.items.push_back({Kind::Action, "Edit Appointment", 0, [] {}, nullptr});
  top.items.push_back({Kind::SubMenu, "Schedule Appointment Forward", 0, nullptr, std::make_shared<MenuModel>(status)});

  // A QPointer turns null when its object is deleted, so the end of the menus can be checked
  // without touching freed memory.
  QPointer<QMenu> outer, inner;
  {
    Menu menu;
    fillMenu(menu, top);
    ASSERT_EQ(menu.numItems(), 2);
    // The sizes are ASSERTs because the lines after them index the lists with [0].
    ASSERT_EQ(menu.ownedSubMenus().size(), 1u);
    outer = menu.ownedSubMenus()[0]->qmenu();
    ASSERT_EQ(menu.ownedSubMenus()[0]->ownedSubMenus().size(), 1u);
    inner = menu.ownedSubMenus()[0]->ownedSubMenus()[0]->qmenu();
    // Item 2 must open the very menu that is owned, not a second one made beside it.
    EXPECT_EQ(menu.action(2)->menu(), outer.data());
    // The caption is read from the property, which holds the plain name; the action's text can
    // differ, with "&" doubled for Qt.
    EXPECT_EQ(fromQt(inner->actions().at(0)->property("vtCaption").toString()), "1 Month");
  }
  EXPECT_TRUE(outer.isNull());
  EXPECT_TRUE(inner.isNull());
}

TEST_F(MainMenuTest, MenuBarOrderAndViewOnlyLocationMenu) {
  Settings s = officeSettings();
  s.IsViewOnly = true;
  installSettings(s);
  QMenuBar bar;
  CREATEMENUSYSTEM(&bar, facts(settings()));
  QStringList titles;
  for (QAction* a : bar.actions()) titles << a->text();
  // The model's "~" before a hotkey letter has become Qt's "&" here: "~Professional" is shown as
  // "&Professional".
  EXPECT_EQ(titles, (QStringList{"&File", "&Professional", "&Location", "&Print", "&Help"}));
  // For a view-only user the Location menu is disabled as a whole but keeps its place and its
  // items, while File stays usable.
  EXPECT_FALSE(oLocationMenu()->qmenu()->isEnabled());
  EXPECT_TRUE(oFileSystemMenu()->qmenu()->isEnabled());
  EXPECT_EQ(oLocationMenu()->itemCaption(3), "Home & Garden");
  EXPECT_EQ(oLocationMenu()->qmenu()->actions()[2]->text(), "Home && Garden");  // one "&" shown, no hotkey
  EXPECT_EQ(aPrintMenu(1)->itemCaption(1), "Print Daily Schedule");
  EXPECT_EQ(oMainHelpMenu()->itemCaption(1), "Vantrel Help");
  // A second bar shows the same File menu.
  QMenuBar week;
  addToMenuBar(&week, *oFileSystemMenu());
  // Both bars must hold the same QMenu object, so that a tick or caption changed in one is changed
  // in the other.
  EXPECT_EQ(week.actions()[0]->menu(), oFileSystemMenu()->qmenu());
  forgetMenuSystem();
}

}  // namespace
}  // namespace vt::test
