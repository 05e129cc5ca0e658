// The day grid on a bare window: a stored day shows with its texts and colours, and the cursor
// keeps to entries' first rows and off closed rows as the user moves it.
#include "daily_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTest>

#include "gui_driver.h"
#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"
#include "views/common/schedule_cursor.h"

namespace vt::test {
namespace {

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);

std::string entry(long start, const std::string& key, long type, long length, const std::string& notes = "") {
  return std::to_string(start) + F + key + F + std::to_string(type) + F + std::to_string(length) + F + notes + F +
         "" + F + "" + F + "" + F + " " + F + T;
}

// 07:00 is row 1; rows 1-3 and 34-36 lie outside the office hours.
std::string storedDay() {
  return dayrec::stampToken("45296.37") + T + dayrec::locationToken(2) + T +
         entry(540, "SMTH0001", 1, 60) +     // rows 7-9
         entry(660, "%Break01", 0, 60) +     // rows 13-15, Lunch
         entry(1040, "DOEJ0001", 1, 40);     // rows 32-33, up to closing
}

class DayGridTest : public DailyWindowTest {
 protected:
  Browse* browse() { return dayBrowse(); }
  std::string cell(int row, int col) {
    return browse()->model()->index(row - 1, col - 1).data().toString().toStdString();
  }
  std::pair<long, long> colours(int row) { return browse()->column(2)->colors(row); }
  void key(Qt::Key k) { QTest::keyClick(browse(), k); }
  void clickRow(int row) {
    QRect r = browse()->visualRect(browse()->model()->index(row - 1, 1));
    QTest::mouseClick(browse()->viewport(), Qt::LeftButton, {}, r.center());
  }
  void putCursor(int row) {
    browse()->cargo = row;
    browse()->stabilize();
  }
};

TEST_F(DayGridTest, StoredDayShowsWithTextsAndColours) {
  showStoredDay(storedDay());
  ASSERT_EQ(browse()->model()->rowCount(), 36);
  EXPECT_EQ(cell(1, 1), "07:00 - 07:20 am");
  EXPECT_EQ(cell(7, 1), "09:00 - 09:20 am");
  EXPECT_EQ(cell(7, 2), "* SMTH0001 *");  // a client the grid cannot find
  EXPECT_EQ(cell(13, 2), " Lunch");
  EXPECT_EQ(colours(13), (std::pair<long, long>{0, 3}));  // the break's colour
  EXPECT_EQ(colours(7), (std::pair<long, long>{column.rows[6].colours.fg, column.rows[6].colours.bg}));
  EXPECT_EQ(colours(5), (std::pair<long, long>{1, 0}));    // free, within office hours
  EXPECT_EQ(colours(2), (std::pair<long, long>{1, -2}));   // closed
  EXPECT_EQ(locationHeaderCargo().location, 2);
  EXPECT_EQ(LOCKSTATUS(), 0);

  // Columns, widths, row height and place as the grid is laid out.
  EXPECT_EQ(browse()->columnWidth(0), 100);
  EXPECT_EQ(browse()->columnWidth(1), 279);
  EXPECT_EQ(browse()->verticalHeader()->defaultSectionSize(), 16);
  EXPECT_EQ(currentPos(browse()), (Pos{8, 10}));
  EXPECT_EQ(currentSize(browse()), (Size{395, 332}));
  EXPECT_EQ(browse()->column(2)->className, "XbpDayColumn");
}

TEST_F(DayGridTest, CursorKeepsToFirstRowsAndOpenRows) {
  showStoredDay(storedDay());
  // The cursor starts on row 1, which is closed: the first event moves it to the first open row.
  EXPECT_TRUE(SNAP_TO_START(ev::kLbDown));
  EXPECT_EQ(browse()->cargo, 4);

  putCursor(6);
  key(Qt::Key_Down);
  EXPECT_EQ(browse()->cargo, 7);  // onto the entry's first row
  key(Qt::Key_Down);
  EXPECT_EQ(browse()->cargo, 10);  // past the three-row entry in one press
  EXPECT_EQ(browse()->currentIndex().row(), 9);
  key(Qt::Key_Up);
  EXPECT_EQ(browse()->cargo, 7);  // up onto its last row ends on its first

  clickRow(15);
  EXPECT_EQ(browse()->cargo, 13);  // a click on a continuation row lands on the first row
  EXPECT_EQ(browse()->currentIndex().row(), 12);

  // A page down that ends inside an entry ends on its first row.
  const int page = browse()->rowCount();
  ASSERT_GT(page, 5);
  putCursor(32 - page + 1);
  key(Qt::Key_PageDown);
  EXPECT_EQ(browse()->cargo, 32);
  EXPECT_EQ(LASTMOTION(), -1);

  // End heads for a closed row: the cursor comes to rest on the last open row, the entry's first
  // row above it, not its continuation, and a later snap leaves it there.
  key(Qt::Key_End);
  EXPECT_EQ(browse()->cargo, 32);
  SNAP_TO_START(ev::kLbDown);
  EXPECT_EQ(browse()->cargo, 32);
}

TEST_F(DayGridTest, WheelMovesOneRowAndRowQueries) {
  showStoredDay(storedDay());
  putCursor(10);
  QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(browse()->viewport(), &down);
  pump();
  EXPECT_EQ(browse()->cargo, 11);
  QWheelEvent up(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(browse()->viewport(), &up);
  pump();
  EXPECT_EQ(browse()->cargo, 10);

  putCursor(8);
  EXPECT_TRUE(ISAPPOINTMENT());
  EXPECT_TRUE(ISSCHEDULED());
  putCursor(14);
  EXPECT_FALSE(ISAPPOINTMENT());
  EXPECT_TRUE(ISSCHEDULED());
  putCursor(11);
  EXPECT_FALSE(ISSCHEDULED());
}

TEST_F(DayGridTest, LockedDayAtALockedLocation) {
  settingsForUpdate().aLocationList[1].locked = true;
  columnSettings = ColumnSettings::from(settings());
  showStoredDay(dayrec::stampToken("45296.37") + T + dayrec::locationToken(2) + T + dayrec::lockToken() + T);
  EXPECT_EQ(LOCKSTATUS(), 3);
  EXPECT_EQ(COLUMNCOLOR(), -2);
  EXPECT_EQ(colours(5), colours(2));  // open free rows look like closed ones
}

TEST_F(DayGridTest, HeaderStripAndLocationHeaderClicks) {
  showStoredDay(storedDay());
  ClickStatic* header = oLocationHeader();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(currentPos(header->parentWidget()), (Pos{108, 377 - 31}));
  EXPECT_EQ(currentSize(header->parentWidget()), (Size{295, 24}));
  auto* time = panel->findChild<QLabel*>("oTimeHeader");
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->text(), "Time");
  EXPECT_EQ(currentPos(time->parentWidget()), (Pos{8, 377 - 31}));
  EXPECT_EQ(header->helpText(), "Left/Right Click to Move -/+ 1 Day");
  EXPECT_EQ(header->property("helpLink").toString(), "Left/Right Click to Move -/+ 1 Day");

  int moved = 0;
  setDailyOperation("SKIPADAY", [&](const OperationArgs& a, std::string*) {
    moved += std::stoi(a.at(0));
    return true;
  });
  QTest::mouseClick(header, Qt::LeftButton);
  EXPECT_EQ(moved, -1);
  QTest::mouseClick(header, Qt::RightButton);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(dailyOperationTrail(), (std::vector<std::string>{"SKIPADAY(-1)", "SKIPADAY(1)"}));
}

TEST_F(DayGridTest, SelectingARowStartsTheEditManagerAndRightClickTheSlotMenu) {
  showStoredDay(storedDay());
  putCursor(5);
  QTest::keyClick(browse(), Qt::Key_Return);
  QRect r = browse()->visualRect(browse()->model()->index(4, 1));
  QTest::mouseDClick(browse()->viewport(), Qt::LeftButton, {}, r.center());
  QContextMenuEvent menu(QContextMenuEvent::Mouse, r.center(), browse()->viewport()->mapToGlobal(r.center()));
  QApplication::sendEvent(browse()->viewport(), &menu);
  ASSERT_EQ(dailyOperationTrail().size(), 3u);
  EXPECT_EQ(dailyOperationTrail()[0], "EDITMANAGER(1, 1)");
  EXPECT_EQ(dailyOperationTrail()[1], "EDITMANAGER(1, 1)");
  EXPECT_TRUE(dailyOperationTrail()[2].starts_with("SLOTOPTIONS(")) << dailyOperationTrail()[2];
  EXPECT_TRUE(dailyOperationTrail()[2].ends_with(", 5)"));
}

// The cursor row as drawn: a picture of the grid with the cursor on `row`, kept as a file where
// VT_SCREENSHOTS names a folder.
QImage gridWithCursorOn(Browse* browse, int row, const std::string& name) {
  browse->cargo = row;
  browse->stabilize();
  QImage picture = browse->viewport()->grab().toImage();
  if (const char* keep = std::getenv("VT_SCREENSHOTS"))
    picture.save(QString::fromStdString(std::string(keep) + "/" + name + ".png"));
  return picture;
}

// The cursor on `row` has a frame, black outside and white inside, whatever the row's colours;
// without the cursor the row has none.
void expectFramedCursor(Browse* browse, int row, const std::string& kind) {
  const QRect cell = browse->visualRect(browse->model()->index(row - 1, 1));
  const QImage with = gridWithCursorOn(browse, row, "cursor-on-" + kind);
  const QImage without = gridWithCursorOn(browse, row == 5 ? 6 : 5, "cursor-off-" + kind);
  const int x = cell.center().x();
  EXPECT_EQ(with.pixelColor(x, cell.top()), QColor(Qt::black)) << kind;
  EXPECT_EQ(with.pixelColor(x, cell.top() + 1), QColor(Qt::white)) << kind;
  EXPECT_EQ(with.pixelColor(x, cell.bottom()), QColor(Qt::black)) << kind;
  EXPECT_EQ(with.pixelColor(x, cell.bottom() - 1), QColor(Qt::white)) << kind;
  EXPECT_EQ(with.pixelColor(cell.right(), cell.center().y()), QColor(Qt::black)) << kind;
  EXPECT_NE(without.pixelColor(x, cell.top()), QColor(Qt::black)) << kind;
}

TEST_F(DayGridTest, TheCursorShowsOnEveryKindOfRow) {
  // The break's colour is the cursor's own (pink): a cursor drawn by its colour alone vanishes.
  ASSERT_EQ(officeSettings().aDayBreaks.front().color, 3);
  showStoredDay(storedDay() + entry(780, "%Task019", 0, 40, "Inventory\xF7"));
  ASSERT_EQ(cell(19, 2), " Inventory");
  ASSERT_EQ(colours(2), (std::pair<long, long>{1, -2}));
  for (auto [kind, row] : {std::pair{"appointment", 7}, {"break", 13}, {"task", 19}, {"closed", 2}})
    expectFramedCursor(browse(), row, kind);
}

TEST_F(DayGridTest, TheCursorShowsOnALockedDay) {
  showStoredDay(dayrec::stampToken("45296.37") + T + dayrec::locationToken(2) + T + dayrec::lockToken() + T);
  ASSERT_EQ(LOCKSTATUS(), 2);
  expectFramedCursor(browse(), 5, "locked");
}

TEST_F(DayGridTest, LargeFontsMakeTheBrowseShorter) {
  panel = new QWidget(window.get());
  panel->setGeometry(6, 480 - 8 - 367, 620, 367);
  Browse* b = makeDayBrowse(panel, true);
  EXPECT_EQ(currentSize(b), (Size{395, 322}));
  EXPECT_EQ(currentPos(b), (Pos{8, 10}));
}

}  // namespace
}  // namespace vt::test
