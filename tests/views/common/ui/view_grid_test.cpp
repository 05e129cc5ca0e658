#include "views/common/ui/view_grid.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <map>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"
#include "views/common/schedule_column.h"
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

// Every entry's text as the grid draws it, on every colour of the palette, in the text colours the
// views give it (0 confirmed or free, 1 on colour 7, 7 unconfirmed while confirmations are marked,
// white): the strongest text pixel of each cell stands out from the cell's background by 4.5:1.
TEST(ViewGrid, EveryEntrysTextIsReadableOnItsColour) {
  for (auto [fg, firstBg] : {std::pair{0L, 0}, {0L, 8}, {1L, 0}, {1L, 8}, {7L, 0}, {7L, 8}, {-2L, 0}, {-2L, 8}}) {
    ScheduleColumn col;
    for (int bg = firstBg; bg < firstBg + 8; ++bg) {
      SlotRecord r;
      r.text = " MWMWMW";
      r.colours = {int(fg), bg};
      col.rows.push_back(r);
    }
    const int n = int(col.rows.size());
    Browse browse(nullptr, {0, 0}, {220, 24 * n + 48});
    browse.lastPosition = [n] { return n; };
    browse.cargo = 0;  // no cursor row
    browse.addColumn(makeSlotColumn("XbpTestColumn", 200, true, "12.ArialBold", [&col] { return &col; }));
    browse.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browse));
    const QImage shot = browse.viewport()->grab().toImage();
    for (int row = 1; row <= n; ++row) {
      const QRect cell = browse.visualRect(browse.model()->index(row - 1, 0)).intersected(shot.rect());
      ASSERT_GE(cell.height(), 20) << row << " of " << shot.width() << "x" << shot.height();
      const QColor back = shot.pixelColor(cell.right() - 2, cell.center().y());
      double best = 1;
      for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
        for (int x = cell.left() + 3; x < cell.left() + 90; ++x)
          best = std::max(best, contrastRatio(shot.pixelColor(x, y), back));
      EXPECT_GE(best, 4.5) << "text colour " << fg << " on " << firstBg + row - 1;
    }
  }
}

// The cursor on a break of its own pink is filled in a shade that stands out from the break's rows
// around it, its text readable too.
TEST(ViewGrid, TheCursorShowsOnARowOfItsOwnColour) {
  ScheduleColumn col;
  for (int r = 0; r < 3; ++r) {
    SlotRecord rec;
    rec.text = r == 0 ? " Lunch" : " ";
    rec.key = "%Break01";
    rec.colours = {1, 3};
    col.rows.push_back(rec);
  }
  Browse browse(nullptr, {0, 0}, {220, 24 * 3 + 48});
  browse.lastPosition = [] { return 3; };
  browse.cargo = 2;
  browse.addColumn(makeSlotColumn("XbpTestColumn", 200, true, "12.ArialBold", [&col] { return &col; }));
  browse.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&browse));
  const QImage shot = browse.viewport()->grab().toImage();
  const QRect cursor = browse.visualRect(browse.model()->index(1, 0));
  const QRect below = browse.visualRect(browse.model()->index(2, 0));
  const QColor fill = shot.pixelColor(cursor.right() - 8, cursor.center().y());
  const QColor row = shot.pixelColor(below.right() - 8, below.center().y());
  EXPECT_EQ(row, colorOf(3));
  EXPECT_GE(contrastRatio(fill, row), 1.5) << fill.name().toStdString();
}

TEST(ViewGrid, ReadableTextKeepsAColourThatStandsOutAndElseTakesBlackOrWhite) {
  EXPECT_EQ(readableOn(QColor(0, 0, 128), QColor(255, 255, 255)), QColor(0, 0, 128));
  EXPECT_EQ(readableOn(QColor(0, 0, 0), QColor(0, 0, 128)), QColor(255, 255, 255));
  EXPECT_EQ(readableOn(QColor(255, 255, 255), QColor(255, 255, 0)), QColor(0, 0, 0));
  EXPECT_NEAR(contrastRatio(QColor(0, 0, 0), QColor(255, 255, 255)), 21.0, 1e-9);
}

// A header too narrow for its caption: each line cut at its end with an ellipsis, none cut in
// front, and the whole caption leading the tip; a caption that fits is shown as it is.
TEST(ViewGrid, HeaderCaptionsWiderThanTheHeaderAreCutAtTheirEnd) {
  QWidget box;
  box.resize(60, 50);
  ClickStatic header(&box, {3, 1}, {55, 44}, 1, {}, 0);
  header.setWordWrap(true);
  header.setAlignment(Qt::AlignCenter);
  showHeaderCaption(&header, "Annabelle Dunn-Feathers\r\n(Riverside Branch)", "Annabelle Dunn-Feathers (Riverside Branch)",
                    "Right-click");
  const QStringList lines = header.text().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 2);
  const QFontMetrics fm(header.font());
  for (const QString& line : lines) {
    EXPECT_TRUE(line.endsWith(QChar(0x2026))) << line.toStdString();
    EXPECT_LE(fm.horizontalAdvance(line), header.contentsRect().width()) << line.toStdString();
  }
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Ann")));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("(Riv")));
  EXPECT_EQ(header.helpText(), "Annabelle Dunn-Feathers (Riverside Branch)|Right-click");

  showHeaderCaption(&header, "Al\r\n(Main)", "Al (Main)", "Right-click");
  EXPECT_EQ(header.text(), QStringLiteral("Al\r\n(Main)"));
  EXPECT_EQ(header.helpText(), "Right-click");
  // A location cut to the header's line size: the whole name in the tip.
  showHeaderCaption(&header, "Al\r\n(Main)", "Al (Main Office)", "Right-click");
  EXPECT_EQ(header.text(), QStringLiteral("Al\r\n(Main)"));
  EXPECT_EQ(header.helpText(), "Al (Main Office)|Right-click");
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
