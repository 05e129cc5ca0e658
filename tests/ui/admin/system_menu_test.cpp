// The system-information menu as its model: which items a user sees, the folder and count texts,
// and the client-exchange submenu.
#include "ui/admin/system_menu.h"

#include <gtest/gtest.h>

#include "app/run_context.h"
#include "app/settings.h"
#include "platform/gui/menu.h"

namespace vt {
namespace {

struct MenuCase {
  Settings s;
  RunState run;
  admin::SystemInfoFacts facts() const {
    admin::SystemInfoFacts f;
    f.settings = &s;
    f.run = &run;
    f.systemName = "Debian GNU/Linux 12 (bookworm)";
    f.programPath = "/opt/Vantrel/vantrel";
    f.clientCount = 1234567;
    return f;
  }
  MenuCase() {
    run.cUserName = "Ann";
    run.cDataPathName = "/srv/office";
    s.cBackUpPath = "/srv/office/Backups/";
  }
};

TEST(SystemInfoMenu, WhatEachUserSees) {
  MenuCase user;
  const MenuModel plain = admin::systemInfoMenuModel(user.facts());
  EXPECT_EQ(plain.captions(),
            (std::vector<std::string>{"Release #: " + GETRELEASE(), "Build #: " + GETBUILD(),
                                      "Linux (Debian GNU/Linux 12 (bookworm)) Login Name: Ann.",
                                      "Program Path: /opt/Vantrel/vantrel", "Data Path: /srv/office",
                                      "Client Count: 1,234,567", "", "Add Desktop Icon for Vantrel"}));
  EXPECT_TRUE(plain.clickOnOpen);
  EXPECT_FALSE(plain.item("Release #: " + GETRELEASE())->action) << "an information item does nothing";

  MenuCase admin;
  admin.s.IsSystemAdmin = true;
  const MenuModel full = admin::systemInfoMenuModel(admin.facts());
  EXPECT_EQ(full.position("Backup Path: /srv/office/Backups"), 6);
  EXPECT_NE(full.position("Display Active Users"), 0);
  ASSERT_NE(full.item("Add Desktop Icon for Vantrel"), nullptr);
  EXPECT_TRUE(full.item("Add Desktop Icon for Vantrel")->action);

  admin.s.SuppressBackup = true;
  EXPECT_EQ(admin::systemInfoMenuModel(admin.facts()).position("Backup Path: /srv/office/Backups"), 0);
}

TEST(SystemInfoMenu, TheExchangeSubmenu) {
  struct Case {
    std::string users;
    int delay;
    bool ezClaim;
    std::string title, interval;
    bool ticked;
  } cases[] = {
      {"Ann;Bob", 1, false, "Automatic Client Exchange", "Exchange Interval=1 Second", true},
      {"Joanne", 10, true, "EZClaim Exchange", "Exchange Interval=10 Seconds", false},
  };
  for (const Case& c : cases) {
    MenuCase m;
    m.run.cUserName = c.ticked ? "Ann" : "Jo";
    m.s.lIsClientExchange = true;
    m.s.cClientExchangeUser = c.users;
    m.s.cClientExchangeFolder = "/srv/exchange";
    m.s.nClientExchangeDelay = c.delay;
    m.s.lEZClaimExport = c.ezClaim;
    const MenuModel menu = admin::systemInfoMenuModel(m.facts());
    const MenuItemModel* sub = menu.item(c.title);
    ASSERT_NE(sub, nullptr) << c.title;
    ASSERT_TRUE(sub->sub);
    EXPECT_EQ(sub->sub->captions(),
              (std::vector<std::string>{"Exchange User=" + c.users, "Exchange Folder=/srv/exchange", c.interval}));
    EXPECT_EQ(sub->sub->items[0].attributes == mia::kChecked, c.ticked) << c.users;
    EXPECT_EQ(menu.captions()[size_t(menu.position(c.title) - 2)], "") << "a separator before it";
  }
}

}  // namespace
}  // namespace vt
