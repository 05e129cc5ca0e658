#include "views/common/ui/view_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <map>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "platform/gui/click_static.h"
#include "views/common/ui/main_menu.h"

namespace vt {
namespace {

TEST(ViewGrid, BrowsesAreFittedToWholeRows) {
  // Exactly n whole rows: kept. A partly shown last row: dropped. A remainder below: cut off.
  EXPECT_EQ(fitToWholeRows(322, 16, 20).height, 322);
  EXPECT_EQ(fitToWholeRows(322, 16, 20).raise, 0);
  EXPECT_EQ(fitToWholeRows(330, 16, 21).height, 322);
  EXPECT_EQ(fitToWholeRows(330, 16, 21).raise, 8);
  EXPECT_EQ(fitToWholeRows(330, 16, 20).height, 322);
  EXPECT_EQ(fitToWholeRows(330, 24, 14).height, 314);  // the larger rows of the large-font preference
}

TEST(ViewGrid, ScrollMarksShowHiddenRows) {
  EXPECT_EQ(scrollMarkTexts(1, 1, 20, 30), (std::pair<std::string, std::string>{" ", "*"}));
  EXPECT_EQ(scrollMarkTexts(12, 2, 20, 30), (std::pair<std::string, std::string>{"*", " "}));
  EXPECT_EQ(scrollMarkTexts(5, 5, 30, 30), (std::pair<std::string, std::string>{" ", " "}));
}

TEST(ViewGrid, LocationLineSizeCountsTheSampleThatFits) {
  auto tenEach = [](std::string_view text) { return int(text.size()) * 10; };
  EXPECT_EQ(locationLineSize(105, tenEach), 8);   // 10 characters fit in 100, the 11th does not
  EXPECT_EQ(locationLineSize(1000, tenEach), 79);  // the whole sample fits
  EXPECT_EQ(locationLineSize(5, tenEach), -2);     // not even the first character
}

// Counts the paints of the watched widgets.
struct PaintCounter : QObject {
  std::map<QObject*, int> paints;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints[watched];
    return false;
  }
};

TEST(ViewGrid, RestyledHeadersAreDrawnWithTheWindowOnce) {
  // A week load restyles its seven day headers one after another: none is drawn on its own, and
  // each is drawn once when the window is.
  QWidget frame;
  frame.resize(700, 400);
  const HeaderStrip strip = makeHeaderStrip(&frame, 60, 90, 7, 40);
  frame.show();
  QApplication::processEvents();
  PaintCounter counter;
  for (ClickStatic* header : strip.headers) header->parentWidget()->installEventFilter(&counter);
  for (ClickStatic* header : strip.headers) SETSTYLE(header, 14);
  for (ClickStatic* header : strip.headers) SETSTYLE(header, 15);
  EXPECT_TRUE(counter.paints.empty());
  QApplication::processEvents();
  ASSERT_EQ(counter.paints.size(), strip.headers.size());
  for (const auto& [box, n] : counter.paints) EXPECT_EQ(n, 1) << box->objectName().toStdString();
}

TEST(ViewGrid, HeaderMenuByRights) {
  HeaderMenuFacts f;
  f.locations = {"Main Office", "Annex"};
  f.location = 2;
  f.dayLocked = true;
  std::vector<double> actions;
  int chosen = 0;
  auto build = [&] {
    return headerMenuModel(f, [&chosen](int n) { chosen = n; }, [&actions](double a) { actions.push_back(a); });
  };
  MenuModel m = build();
  EXPECT_EQ(m.captions(), (std::vector<std::string>{"Main Office", "Annex", "", "Lock Schedule Day",
                                                    "Print Daily Schedule", "Print Daily Summary"}));
  EXPECT_EQ(m.items[0].attributes, 0);
  EXPECT_NE(m.items[1].attributes, 0);  // the day's location is ticked
  EXPECT_NE(m.items[3].attributes, 0);  // and the lock while the day is locked
  m.items[1].action();
  m.items[3].action();
  m.items[5].action();
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(actions, (std::vector<double>{1, 2.5}));

  f.administrator = true;
  EXPECT_EQ(build().captions().back(), "Clear Entire Day");
  f.viewOnly = true;  // a view-only administrator: the two printouts only
  EXPECT_EQ(build().captions(), (std::vector<std::string>{"Print Daily Schedule", "Print Daily Summary"}));
}

TEST(PrintMenus, TheWeeksFlags) {
  Settings s;
  s.cClientLabel = "Client";
  s.lClientApptReport = true;
  s.PrintBirthdayReminders = true;
  RunState run;
  MenuFacts f;
  f.settings = &s;
  f.run = &run;
  f.prefs = &prefs();
  f.today = Date::fromYmd(2026, 12, 13);
  PrintMenuFlags week;
  week.menuNumber = 2;
  int weekly = 0;
  std::string day;
  week.printWeek = [&weekly] { ++weekly; };
  week.printDay = [&day](const std::string& name) { day = name; };
  week.nonScheduledReport = true;
  week.mailReminders = "Send E\xFAMail Reminders";
  MenuModel m = printMenuModel(f, week);
  EXPECT_EQ(m.captions(),
            (std::vector<std::string>{"Print Weekly Schedule", "Print Daily Schedule", "Print Daily Summary",
                                      "Print Client Information", "", "Print Non-Scheduled Clients Report", "",
                                      "Print Mailing Labels (All Clients)", "Print Mailing Labels (One Client)",
                                      "Print Postcard Reminders", "Send E\xFAMail Reminders",
                                      "Generate Appointment Mail Merge File", "Generate January Birthday File"}));
  m.items[0].action();
  m.items[2].action();
  EXPECT_EQ(weekly, 1);
  EXPECT_EQ(day, "PRINTDAILYSUMMARY");
  // Without the report a single separator; the daily menu has neither the week nor the report.
  s.lClientApptReport = false;
  s.aEMailField.pictureSet = true;
  s.IsSystemAdmin = true;
  m = printMenuModel(f, week);
  EXPECT_EQ(m.captions()[4], "");
  EXPECT_EQ(m.captions()[5], "Print Mailing Labels (All Clients)");
  EXPECT_EQ(m.item("Broadcast a Message to Clients"), nullptr);
  EXPECT_EQ(printMenuModel(f, PrintMenuFlags{}).captions()[0], "Print Daily Schedule");
}

}  // namespace
}  // namespace vt
