#include "ui/admin/system_menu.h"

#include <QString>
#include <QList>
#include <QSysInfo>
#include <filesystem>

#include "app/run_context.h"
#include "app/settings.h"
#include "app/settings_text.h"
#include "app/user_list.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/gui/menu.h"
#include "platform/tables/workspace.h"
#include "text/format.h"
#include "text/normalise.h"
#include "ui/admin/desktop_links.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"

namespace vt::admin {

namespace {

using Kind = MenuItemModel::Kind;

MenuItemModel info(std::string caption, int attributes = 0) { return {Kind::Action, std::move(caption), attributes, {}, nullptr}; }
MenuItemModel separator() { return {Kind::Separator, {}, 0, {}, nullptr}; }

// 1 234 567 as "1,234,567".
std::string withThousands(long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), 1, ',');
  return (n < 0 ? "-" : "") + digits;
}

std::string programFile() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

}  // namespace

SystemInfoFacts SystemInfoFacts::current() {
  SystemInfoFacts f;
  f.settings = &vt::settings();
  f.run = &runState();
  f.systemName = fromQt(QSysInfo::prettyProductName());
  f.programPath = programFile();
  if (tables::WorkArea* clients = dataTables().find(kClientAlias)) f.clientCount = long(clients->recCount());
  return f;
}

MenuModel systemInfoMenuModel(const SystemInfoFacts& f) {
  const Settings& s = *f.settings;
  const RunState& run = *f.run;
  MenuModel m;
  m.clickOnOpen = true;
  m.items.push_back(info("Release #: " + GETRELEASE()));
  m.items.push_back(info("Build #: " + GETBUILD()));
  m.items.push_back(info("Linux (" + f.systemName + ") Login Name: " + run.cUserName + "."));
  m.items.push_back(info("Program Path: " + shownPath(f.programPath)));
  m.items.push_back(info("Data Path: " + shownPath(run.cDataPathName)));
  if (s.IsSystemAdmin && !s.SuppressBackup) {
    std::string path = s.cBackUpPath;
    if (!path.empty()) path.pop_back();  // the closing separator
    m.items.push_back(info("Backup Path: " + shownPath(path)));
  }
  m.items.push_back(info(s.cClientLabel + " Count: " + withThousands(std::min(f.clientCount, 99999999L))));
  if (s.lIsClientExchange) {
    m.items.push_back(separator());
    auto sub = std::make_shared<MenuModel>();
    sub->title = s.lEZClaimExport ? "EZClaim Exchange" : "Automatic " + PROPER(s.cClientLabel) + " Exchange";
    sub->items.push_back(info("Exchange User=" + s.cClientExchangeUser,
                              isUserInList(s.cClientExchangeUser, run.cUserName) ? mia::kChecked : 0));
    sub->items.push_back(info("Exchange Folder=" + shownPath(s.cClientExchangeFolder)));
    const int delay = s.nClientExchangeDelay;
    sub->items.push_back(info("Exchange Interval=" + std::to_string(delay) + " Second" + (delay == 1 ? "" : "s")));
    m.items.push_back({Kind::SubMenu, sub->title, 0, {}, sub});
  }
  if (s.IsSystemAdmin) {
    m.items.push_back(separator());
    m.items.push_back({Kind::Action, "Display Active Users", 0, [] {
                         if (tables::WorkArea* schedule = dataTables().find(kScheduleAlias))
                           DISPLAYACTIVEUSERS(*schedule, MainWindow);
                       }, nullptr});
  }
  m.items.push_back(separator());
  m.items.push_back({Kind::Action, "Add Desktop Icon for Vantrel", 0, [] { ADDNETWORKICON(); }, nullptr});
  return m;
}

void SHOWSERIALNUMBER(Pos pos, int, QWidget* object) {
  Menu menu;
  fillMenu(menu, systemInfoMenuModel(SystemInfoFacts::current()));
  menu.popUp(object ? object : MainWindow.data(), pos, 1);
}

}  // namespace vt::admin
