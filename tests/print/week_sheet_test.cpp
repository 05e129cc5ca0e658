// The week sheet laid out on the recording surface: its geometry on letter and legal paper, whole
// weeks against golden files, the cell printers, and its print run.
#include "print/week_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/services.h"
#include "data/time_grid.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "print_fixture.h"
#include "sheet_fixture.h"

namespace vt {
namespace {

using test::bookItem;
using test::countTexts;
using test::findText;
using test::hasOp;
using test::Op;
using test::pageOps;

// A week of `days` day columns from `first`, `rows` grid rows each, all free.
SheetColumns week(int days, int rows, Date first = Date::fromYmd(2009, 12, 21)) {
  // Rows are value-initialised by the resize, which is what makes them free; tests then book
  // entries into single columns. Column d carries the date first + d, so a week starting on 20
  // December has 26 December at index 6.
  SheetColumns out(static_cast<size_t>(days));
  for (int d = 0; d < days; ++d) {
    out[static_cast<size_t>(d)].date = first + d;
    out[static_cast<size_t>(d)].rows.resize(static_cast<size_t>(rows));
  }
  return out;
}

// The office's day of `rows` rows of `interval` minutes from 8:00, installed with the shown person.
Settings installWeekDay(int rows, int interval = 20, Settings s = test::sheetSettings()) {
  // The day's end follows from the row count: 7 rows of 20 minutes end at 480 + 140 = 620, which
  // is 10:20, so the last row is 10:00 to 10:20. The settings go in before buildTimeGrid, which
  // takes no arguments and works from what is installed. The returned copy is for the caller to
  // adjust; a later change to it reaches the installed settings only through another
  // installSettings.
  s.Schedule_Interval = interval;
  s.Day_Start = 480;
  s.Day_End = 480 + rows * interval;
  s.aLocationList = {Location{1, "Main Office", 1, false}, Location{2, "North Clinic", 2, true}};
  installSettings(s);
  buildTimeGrid();
  currentPosition().Person_Name = "Ann Lee";
  currentPosition().Schedule_Date = Date::fromYmd(2009, 12, 23);
  return s;
}

struct Laid {
  std::shared_ptr<RecordingSurface> rs;
};

// Lays the sheet straight onto a landscape recording surface, without the printer dialog, the
// sound or the installed client lookup of the print run. The settings are passed in, so a test can
// vary them between calls without installing them again. The print time is a fixed text because it
// would otherwise change the golden files on each run.
Laid layWeek(const SheetColumns& cols, const Settings& s, bool legal = false) {
  Laid out{std::make_shared<RecordingSurface>(RecordingSurface::paper(legal, true))};
  SheetFacts f = weekSheetFacts(cols);
  f.printedAt = "12/20/2009 @ 2:35pm";
  const FontTable fonts = LOADFONTS(*out.rs);
  layWeeklySchedule(*out.rs, fonts, cols, f, s, test::sheetClients().lookup());
  return out;
}

// Marks of an entry split between pages: the first stands where it goes on to the next page, the
// second where it was carried over from the page before. An entry covering a whole middle page
// shows both.
const std::string kRunsOver(1, '\x95');
const std::string kCarried(1, '\xA4');

// The expected numbers follow from two divisions. For 7 rows on letter, H = (1795 - 180) / 7 =
// 230, and the heading band takes the rest: B = 1795 - 75 - 7 * 230 = 110. For 5 days, C = (2667 -
// 40 - 350) / 5 = 455, and the time column takes the rest: Tw = 2627 - 5 * 455 = 352. With 45 rows
// a page holds 20, which gives 3 pages.
TEST(WeekSheetGeometry, LetterAndLegalLandscapeByDaysAndRows) {
  struct Case {
    bool legal;
    int days, rows;
    int N, P, H, B, C, Tw;
  };
  // Letter landscape prints 2667 wide with its grid top at 1795, legal 3429 wide.
  const Case cases[] = {
      {false, 1, 7, 7, 1, 230, 110, 2277, 350},  {false, 1, 20, 20, 1, 80, 120, 2277, 350},
      {false, 1, 45, 20, 3, 80, 120, 2277, 350}, {false, 5, 7, 7, 1, 230, 110, 455, 352},
      {false, 5, 20, 20, 1, 80, 120, 455, 352},  {false, 5, 45, 20, 3, 80, 120, 455, 352},
      {false, 7, 7, 7, 1, 230, 110, 325, 352},   {false, 7, 20, 20, 1, 80, 120, 325, 352},
      {false, 7, 45, 20, 3, 80, 120, 325, 352},  {true, 1, 7, 7, 1, 230, 110, 3039, 350},
      {true, 1, 20, 20, 1, 80, 120, 3039, 350},  {true, 1, 45, 20, 3, 80, 120, 3039, 350},
      {true, 5, 7, 7, 1, 230, 110, 607, 354},    {true, 5, 20, 20, 1, 80, 120, 607, 354},
      {true, 5, 45, 20, 3, 80, 120, 607, 354},   {true, 7, 7, 7, 1, 230, 110, 434, 351},
      {true, 7, 20, 20, 1, 80, 120, 434, 351},   {true, 7, 45, 20, 3, 80, 120, 434, 351},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.legal ? "legal " : "letter ") + std::to_string(k.days) + " days " +
                 std::to_string(k.rows) + " rows");
    // The result is optional, so it is asserted before it is dereferenced; zero rows or zero days
    // give no geometry, as the last two checks of this test show.
    const auto g = sheetGeometry(RecordingSurface::paper(k.legal, true), k.days, k.rows, weekSheetVariant());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->PW, k.legal ? 3429 : 2667);
    EXPECT_EQ(g->Y0, 1795);
    EXPECT_EQ((std::vector<int>{g->N, g->P, g->H, g->B, g->C, g->Tw}),
              (std::vector<int>{k.N, k.P, k.H, k.B, k.C, k.Tw}));
    // The time column absorbs the remainder of the column division, so it may grow past 350 but
    // not shrink below it. That is also why the last column can end exactly on the frame.
    EXPECT_GE(g->Tw, 350);
    EXPECT_EQ(g->G + g->B, g->Y0);
    EXPECT_EQ(g->columnLeft(1), 20 + k.Tw);
    EXPECT_EQ(g->columnLeft(k.days + 1), g->PW - 20) << "the last column ends at the frame";
    // Rows are numbered from 1 and y falls going down the page, so rowTop(r + 1) is the lower edge
    // of row r. The lower edge of row N is the bottom line at 75, with no remainder, because the
    // heading band took it.
    EXPECT_EQ(g->rowTop(1), g->G);
    EXPECT_EQ(g->rowTop(g->N + 1), 75);
  }
  EXPECT_FALSE(sheetGeometry(RecordingSurface::paper(false, true), 5, 0, weekSheetVariant()));
  EXPECT_FALSE(sheetGeometry(RecordingSurface::paper(false, true), 0, 20, weekSheetVariant()));
}

// 23 December 2009 is a Wednesday and goes back to Sunday the 20th. The second case is the
// boundary: a Sunday begins its own week and must not go back seven days.
TEST(WeekSheet, TheTitleBeginsOnTheSundayOfTheShownWeek) {
  EXPECT_EQ(weekSheetTitle("Ann Lee", Date::fromYmd(2009, 12, 23)),
            "Schedule of Ann Lee for the Week Beginning December 20, 2009");
  EXPECT_EQ(weekSheetTitle("Ann Lee", Date::fromYmd(2009, 12, 20)),
            "Schedule of Ann Lee for the Week Beginning December 20, 2009");
}

// Seven days of seven rows: a locked day, every kind of entry, a day at a locked location.
SheetColumns sevenDays() {
  // Indexes here start at 0 while the geometry counts columns from 1, so w[3] is drawn from
  // columnLeft(4) to columnLeft(5). The golden file and the counts in the tests below depend on
  // these bookings.
  SheetColumns w = week(7, 7, Date::fromYmd(2009, 12, 20));
  w[0].dayLocked = true;
  bookItem(w[1], 1, 3, "SMTH0001", "Bring the X-rays");
  // Character 247 separates a task's title from its description. The literal is split after it
  // because a hex escape takes as many hex digits as follow, and the C of Call would otherwise
  // become part of the character.
  bookItem(w[1], 5, 2, "%Task001", "Order supplies\xF7" "Call the dealer before noon");
  bookItem(w[2], 2, 3, "%Break01");
  // Code 2 is the location that installWeekDay lists as North Clinic and marks as locked.
  w[3].location = 2;
  w[3].locationLocked = true;
  bookItem(w[3], 1, 2, "SMTH0001");  // not printed: the location is closed
  // This key is not on file, so the entry keeps its box but prints an empty name. The break key
  // below likewise has no matching break and prints the unknown label.
  bookItem(w[4], 1, 1, "ZZZZ9999");
  bookItem(w[4], 3, 1, "%Break09");
  bookItem(w[5], 2, 1, "CHER0001");
  return w;
}

TEST(WeekSheet, SevenRowsOnOnePageOfSevenDays) {
  const Settings s = installWeekDay(7);
  const Laid laid = layWeek(sevenDays(), s);
  test::expectGolden(*laid.rs, "week_sheet_seven_rows");
  const auto all = test::ops(*laid.rs);
  // Recomputed from the surface's own paper sizes, so the positions below follow the geometry
  // instead of repeating its numbers.
  const auto g = *sheetGeometry(laid.rs->paperSizes(), 7, 7, weekSheetVariant());
  EXPECT_EQ(g.N, 7);
  EXPECT_EQ(g.H, (1795 - 180) / 7);
  EXPECT_EQ(countTexts(all, "Page 1 of 1"), 1);
  // A page operation is recorded between pages, not before the first, so a sheet of one page has
  // none and one of eleven pages has ten.
  EXPECT_EQ(std::count(laid.rs->operations().begin(), laid.rs->operations().end(), "page"), 0);
  EXPECT_TRUE(findText(all, "Schedule of Ann Lee for the Week Beginning December 20, 2009"));
  EXPECT_TRUE(findText(all, "08:00 - 08:20 am"));
  EXPECT_TRUE(findText(all, "10:00 - 10:20 am"));
  EXPECT_FALSE(findText(all, "10:20 - 10:40 am"));
  // Two closed columns to the bottom line; the locked location's entry is not printed.
  EXPECT_TRUE(hasOp(all, "box", {g.columnLeft(1), 75, g.columnLeft(2), g.G}));
  // The fourth column is the day at the locked location. Its Smith, John booking is suppressed,
  // which leaves the name counted once, from the Monday appointment.
  EXPECT_TRUE(hasOp(all, "box", {g.columnLeft(4), 75, g.columnLeft(5), g.G}));
  EXPECT_EQ(countTexts(all, "Smith, John"), 1);
  EXPECT_TRUE(findText(all, "North Clinic"));
  // The three-row appointment's corner text, its type and notes; the one-row ones have none.
  const Op* corner = findText(all, "1:00");
  ASSERT_TRUE(corner);
  // The text is right-aligned 15 units inside the column's right edge. The recording surface
  // measures 10 units a character, so the four characters of 1:00 take 40. Its y is 15 above the
  // lower edge of the third row: 1685 - 690 + 15 = 1010.
  EXPECT_EQ(corner->n, (std::vector<int>{g.columnLeft(3) - 15 - 40, g.rowTop(1) - 3 * g.H + 15}));
  EXPECT_TRUE(findText(all, "Consultation"));
  // Notes are set as a paragraph, recorded word by word with the trailing space, so the whole
  // sentence would not be found as one text.
  EXPECT_TRUE(findText(all, "Bring "));
  EXPECT_TRUE(findText(all, "* Unknown Break"));
  EXPECT_TRUE(findText(all, "Cher"));
  EXPECT_TRUE(findText(all, "Sunday"));
  EXPECT_TRUE(findText(all, "12/26/09"));
}

TEST(WeekSheet, HalfTonesOffLeaveEveryBoxUnshadedButTheClosedColumns) {
  Settings s = installWeekDay(7);
  // The light shade must come and go with the setting, while the closed hatch must be there in
  // both passes, since a closed day has to stay recognisable without half tones.
  for (bool halfTones : {true, false}) {
    s.lPrintHalfTones = halfTones;
    const Laid laid = layWeek(sevenDays(), s);
    std::vector<int> patterns;
    for (const std::string& line : laid.rs->operations())
      if (line.rfind("pattern ", 0) == 0) patterns.push_back(std::stoi(line.substr(8)));
    const bool shaded = std::find(patterns.begin(), patterns.end(), kPatternLightShade) != patterns.end();
    EXPECT_EQ(shaded, halfTones);
    EXPECT_NE(std::find(patterns.begin(), patterns.end(), kPatternClosedHatch), patterns.end());
  }
}

// Forty-five rows on three pages: an appointment over the first page's end with its telephones, one
// beginning on the first page's last row, a locked day.
TEST(WeekSheet, FortyFiveRowsOnThreePages) {
  Settings s = installWeekDay(45);
  SheetColumns w = week(3, 45);
  // With 20 rows to a page, this entry has rows 19 and 20 on page 1 and two rows on page 2. The
  // next one has a single row on page 1 and three on page 2. The two splits differ in which part
  // is tall enough for the corner text.
  bookItem(w[0], 19, 4, "SMTH0001", "Bring the X-rays");
  bookItem(w[1], 20, 4, "SMTH0001");
  w[2].dayLocked = true;
  const Laid laid = layWeek(w, s);
  test::expectGolden(*laid.rs, "week_sheet_three_pages");
  const auto g = *sheetGeometry(laid.rs->paperSizes(), 3, 45, weekSheetVariant());
  ASSERT_EQ(g.P, 3);
  const int x1 = g.columnLeft(1), x2 = g.columnLeft(2), x3 = g.columnLeft(3);

  const auto p1 = pageOps(*laid.rs, 1);
  // Row 19's box is cut at the bottom line with the runs-over mark and no corner text; its
  // telephones stop at the business and home numbers.
  EXPECT_TRUE(hasOp(p1, "box", {x1, 75, x1 + g.C, g.rowTop(19)}));
  // findText is expected to return the mark of the first column here, right-aligned like the
  // corner text: 10 units of margin and 10 for the mark itself.
  const Op* mark = findText(p1, kRunsOver);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->n, (std::vector<int>{x1 + g.C - 10 - 10, 75 + 15}));
  EXPECT_EQ(countTexts(p1, kRunsOver), 2);  // and row 20's appointment
  // Four rows of 20 minutes make 1:20. Neither part on this page has the three rows that get the
  // corner text on page 2.
  EXPECT_FALSE(findText(p1, "1:20"));
  EXPECT_TRUE(findText(p1, "(617) 555-0102 (B)"));
  EXPECT_TRUE(findText(p1, "(617) 555-0101 (H)"));
  EXPECT_FALSE(findText(p1, "(617) 555-0103 (C)"));
  EXPECT_EQ(countTexts(p1, "Page 1 of 3"), 1);

  const auto p2 = pageOps(*laid.rs, 2);
  // The rest of row 19's appointment: two rows with the carried mark, the name at x + 45 and only
  // the cell number; no type, no corner text.
  EXPECT_TRUE(hasOp(p2, "box", {x1, g.rowTop(3), x1 + g.C, g.rowTop(1)}));
  const Op* carried = findText(p2, kCarried);
  ASSERT_TRUE(carried);
  EXPECT_EQ(carried->n, (std::vector<int>{x1 + 10, g.rowTop(1) - 40}));
  const Op* name = findText(p2, "Smith, John");
  ASSERT_TRUE(name);
  // An uncarried name stands at x + 15. The carried mark at x + 10 pushes it to x + 45, on the
  // same line.
  EXPECT_EQ(name->n, (std::vector<int>{x1 + 45, g.rowTop(1) - 40}));
  std::vector<std::string> phones;
  // Telephone lines are recognised by their indent of 20 from the column's left edge; the carried
  // name at 45 is not picked up. Only the cell number may be left, because the numbers printed on
  // page 1 are not repeated.
  for (const Op& op : p2)
    if (op.kind == "text" && op.n.at(0) == x1 + 20) phones.push_back(op.text);
  EXPECT_EQ(phones, std::vector<std::string>{"(617) 555-0103 (C)"});
  EXPECT_FALSE(findText(p2, "Consultation"));
  // Row 20's appointment goes on for three rows of page 2: they get the corner text.
  const Op* corner = findText(p2, "1:20");
  ASSERT_TRUE(corner);
  // The lower edge of the third row is rowTop(4) = 1675 - 3 * 80 = 1435, so the text stands at
  // 1450. The count of one that follows shows that the two-row remainder in the first column gets
  // none.
  EXPECT_EQ(corner->n, (std::vector<int>{x2 + g.C - 15 - 40, g.rowTop(4) + 15}));
  EXPECT_EQ(countTexts(p2, "1:20"), 1);

  const auto p3 = pageOps(*laid.rs, 3);
  int labels = 0;
  // A time label such as 08:00 - 08:20 am has 16 characters with a colon at index 2. The size is
  // tested first, so shorter texts are never indexed. Page 3 holds rows 41 to 45, hence five
  // labels.
  for (const Op& op : p3)
    if (op.kind == "text" && op.text.size() == 16 && op.text[2] == ':') ++labels;
  EXPECT_EQ(labels, 5) << "the time labels stop after the grid's last row";
  // The open columns draw a rule under row 5 and stop; the locked one ends at 75 + 15 H.
  EXPECT_TRUE(hasOp(p3, "line", {x1, g.rowTop(6), x1 + g.C - 1, g.rowTop(6)}));
  EXPECT_TRUE(hasOp(p3, "line", {x2, g.rowTop(6), x2 + g.C - 1, g.rowTop(6)}));
  // Five of the page's 20 rows are used, so 15 row heights stay empty above the bottom line: 75 +
  // 15 * 80 = 1275, the same height as rowTop(6) where the open columns stop.
  EXPECT_TRUE(hasOp(p3, "box", {x3, 75 + 15 * g.H, x3 + g.C, g.rowTop(1)}));
  EXPECT_EQ(countTexts(p3, "Page 3 of 3"), 1);
}

TEST(WeekSheet, AWholeDayBreakOverThreePages) {
  // Sixty rows of ten minutes fill three pages of 20 exactly, so the break covers each page from
  // top to bottom. The booking is given 10 as well, to match the grid's interval.
  Settings s = installWeekDay(60, 10);
  SheetColumns w = week(2, 60);
  bookItem(w[0], 1, 60, "%Break01", {}, 10);
  w[1].location = 2;
  w[1].locationLocked = true;
  const Laid laid = layWeek(w, s);
  test::expectGolden(*laid.rs, "week_sheet_whole_day_break");
  for (int page = 1; page <= 3; ++page) {
    const auto ops = pageOps(*laid.rs, page);
    SCOPED_TRACE(page);
    EXPECT_EQ(countTexts(ops, "Lunch"), 1);
    // The middle page carries both marks, the first only the runs-over mark and the last only the
    // carried one. The label is centred afresh on each page's part.
    EXPECT_EQ(countTexts(ops, kCarried), page > 1 ? 1 : 0);
    EXPECT_EQ(countTexts(ops, kRunsOver), page < 3 ? 1 : 0);
  }
}

TEST(WeekSheet, TwoDigitPageNumbersAndOneDayColumn) {
  // 205 rows at 20 to a page make ten full pages and one of five rows, enough to reach page
  // numbers of two digits.
  Settings s = installWeekDay(205, 5);
  const Laid laid = layWeek(week(1, 205), s);
  const auto all = test::ops(*laid.rs);
  EXPECT_EQ(countTexts(all, "Page 10 of 11"), 1);
  EXPECT_EQ(countTexts(all, "Page 11 of 11"), 1);
  EXPECT_EQ(std::count(laid.rs->operations().begin(), laid.rs->operations().end(), "page"), 10);
  // One day takes the whole width less the time column: its free rows run from 370 to the frame.
  const auto g = *sheetGeometry(laid.rs->paperSizes(), 1, 205, weekSheetVariant());
  // 370 is the frame margin of 20 plus the 350 of the time column. A single column divides without
  // remainder, so the time column does not grow.
  EXPECT_TRUE(hasOp(all, "line", {370, g.rowTop(1), 2667 - 20 - 1, g.rowTop(1)}));
}

// ---- The cell printers ----

struct Cell {
  // The surface must be declared before the fonts: members are initialised in declaration order,
  // and LOADFONTS measures against the surface.
  std::shared_ptr<RecordingSurface> rs = std::make_shared<RecordingSurface>();
  FontTable fonts = LOADFONTS(*rs);
  std::vector<Op> texts() const {
    std::vector<Op> out;
    for (const Op& op : test::ops(*rs))
      if (op.kind == "text") out.push_back(op);
    return out;
  }
};

SheetColumns oneEntry(const std::string& key, const std::string& notes = {}) {
  // The entry sits in the second column's second row, which the cell printers address as 2, 2
  // counting from 1. The first column stays free, so an index off by one would find no entry.
  SheetColumns w = week(2, 3);
  bookItem(w[1], 2, 1, key, notes);
  return w;
}

TEST(SheetCells, ClientNames) {
  struct Case {
    std::string key;
    int width;
    std::string printed;
    bool found;
  };
  // The full name is used while it fits in the width less 40, the limit included: 110 fits in 150
  // - 40, but not in 149 - 40 = 109. Otherwise the short form is printed even if it overruns, as
  // with 90 units against the 60 left of a width of 100.
  const Case cases[] = {
      {"SMTH0001", 300, "Smith, John", true},  // 110 wide: fits in 300 - 40
      {"SMTH0001", 150, "Smith, John", true},  // 110 wide in 150 - 40: still the full name
      {"SMTH0001", 149, "Smith, J.", true},
      {"SMTH0001", 100, "Smith, J.", true},    // too wide in both forms: the short one, past the column
      {"CHER0001", 60, "Cher", true},          // no last name: the first name, measured as it is
      {"ZZZZ9999", 300, "", false},            // not on file: an empty name
  };
  const test::Clients clients = test::sheetClients();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key + " " + std::to_string(k.width));
    Cell cell;
    const auto client = PRINTCLIENTNAME(oneEntry(k.key), 2, 2, *cell.rs, cell.fonts, k.width, 900, 500,
                                        clients.lookup());
    EXPECT_EQ(client.has_value(), k.found);
    const auto texts = cell.texts();
    // Exactly one text is recorded even for a client not on file, whose empty name still goes to
    // the surface; the missing client shows only in the empty return value.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, k.printed);
    EXPECT_EQ(texts[0].n, (std::vector<int>{515, 900}));
  }
}

TEST(SheetCells, Telephones) {
  Settings s = test::sheetSettings();
  const ClientRecord john = test::fullClient();
  struct Case {
    const char* what;
    bool on;
    int y, bottom;
    std::vector<std::string> printed;
    PhoneFlags left;
    int yAfter;
  };
  // The recording surface's font 16 is 32 high: a line step of 37.
  const Case cases[] = {
      {"all three", true, 500, 0, {"(617) 555-0102 (B)", "(617) 555-0101 (H)", "(617) 555-0103 (C)"},
       {false, false, false}, 389},
      {"off", false, 500, 0, {}, {true, true, true}, 500},
      {"y - step at the bottom still prints", true, 137, 100, {"(617) 555-0102 (B)"}, {false, true, true}, 100},
      {"room for the business number only", true, 200, 150, {"(617) 555-0102 (B)"}, {false, true, true}, 163},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    s.Print_Phone_Numbers = k.on;
    Cell cell;
    // A true flag means the number is still to be printed. Flags and y are passed by reference:
    // printing a number clears its flag and moves y down one step, which lets the part on the next
    // page go on with what is left.
    PhoneFlags flags{true, true, true};
    int y = k.y;
    PRINTPHONENUMBERS(flags, *cell.rs, y, 500, k.bottom, cell.fonts, john, s);
    std::vector<std::string> printed;
    for (const Op& op : cell.texts()) {
      printed.push_back(op.text);
      EXPECT_EQ(op.n.at(0), 520);
    }
    EXPECT_EQ(printed, k.printed);
    EXPECT_EQ(flags, k.left);
    // Each number steps down before it prints, and prints only if the new y is not below the
    // bottom. From 200 with the bottom at 150, the first goes to 163; the second would reach 126
    // and is held back. Three numbers from 500 end at 500 - 3 * 37 = 389.
    EXPECT_EQ(y, k.yAfter);
  }
  // The part on the next page prints the rest; a client not on file prints none.
  s.Print_Phone_Numbers = true;
  Cell next;
  // The business number counts as printed already, so the home number takes the first line at 963
  // and the cell number the second at 926, with no gap for the missing one.
  PhoneFlags flags{false, true, true};
  int y = 1000;
  PRINTPHONENUMBERS(flags, *next.rs, y, 500, 0, next.fonts, john, s);
  ASSERT_EQ(next.texts().size(), 2u);
  EXPECT_EQ(next.texts()[0].text, "(617) 555-0101 (H)");
  EXPECT_EQ(next.texts()[1].n, (std::vector<int>{520, 1000 - 2 * 37}));
  Cell none;
  flags = {true, true, true};
  PRINTPHONENUMBERS(flags, *none.rs, y, 500, 0, none.fonts, std::nullopt, s);
  EXPECT_TRUE(none.texts().empty());
}

TEST(SheetCells, TaskTexts) {
  Settings s = test::sheetSettings();
  struct Case {
    const char* what;
    std::string notes;
    bool comments, continued;
    std::vector<std::pair<std::string, std::vector<int>>> printed;
    int yAfter;
  };
  // The title goes 40 below the starting y and 20 in from x; when continued, the mark takes 510
  // and the title moves to 545. The description starts 30 lower, at 930, and its words follow one
  // another: five characters of 10 units put the second at 520 + 50 = 570. With comments off the
  // description is dropped and y stays at the title.
  const Case cases[] = {
      {"title alone without character 247", "Order supplies", true, false, {{"Order supplies", {520, 960}}}, 960},
      {"description off: y 40 lower", "Order\xF7" "Call them", false, false, {{"Order", {520, 960}}}, 960},
      {"description as a paragraph", "Order\xF7" "Call them", true, false,
       {{"Order", {520, 960}}, {"Call ", {520, 930}}, {"them ", {570, 930}}}, 930},
      {"continued", "Order", true, true, {{"\xA4", {510, 960}}, {"Order", {545, 960}}}, 960},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    s.lPrintComments = k.comments;
    Cell cell;
    int y = 1000;
    PRINTTASKTEXT(*cell.rs, k.notes, 500, y, 600, 300, cell.fonts, k.continued, s);
    std::vector<std::pair<std::string, std::vector<int>>> printed;
    for (const Op& op : cell.texts()) printed.push_back({op.text, op.n});
    EXPECT_EQ(printed, k.printed);
    EXPECT_EQ(y, k.yAfter);
  }
}

TEST(SheetCells, BreakLabels) {
  const Settings s = test::sheetSettings();
  struct Case {
    std::string key;
    bool continued;
    std::vector<std::pair<std::string, std::vector<int>>> printed;
  };
  // A one-row box from 1000 down to 920 at x 500, 300 wide: "Lunch" is 50 wide and 32 high.
  const Case cases[] = {
      {"%Break01", false, {{"Lunch", {625, 944}}}},
      {"%Break01", true, {{"\xA4", {510, 960}}, {"Lunch", {625, 944}}}},
      {"%Break09", false, {{"* Unknown Break", {575, 944}}}},
      {"%Break", false, {{"* Unknown Break", {575, 944}}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    Cell cell;
    PRINTCENTERBREAK(*cell.rs, 500, 300, 1000, 920, oneEntry(k.key), 2, 2, cell.fonts, k.continued, s);
    std::vector<std::pair<std::string, std::vector<int>>> printed;
    for (const Op& op : cell.texts()) printed.push_back({op.text, op.n});
    EXPECT_EQ(printed, k.printed);
  }
}

// A surface on which every text is 101 units wide.
class WideTexts : public RecordingSurface {
 protected:
  Extent measure(const std::optional<PrintFont>&, std::string_view) const override { return {101, 32, 8}; }
};

TEST(SheetCells, CentringTakesTheWholePartOfHalfTheWidth) {
  WideTexts rs;
  const FontTable fonts = LOADFONTS(rs);
  // The odd width tells two roundings apart. Halving the text alone gives 350 + 150 - 50 = 450,
  // whereas halving the difference, (300 - 101) / 2 = 99, would give 449.
  PRINTCENTERBREAK(rs, 350, 300, 1000, 920, oneEntry("%Break01"), 2, 2, fonts, false, test::sheetSettings());
  const Op op = test::parseOp(rs.operations().back());
  EXPECT_EQ(op.n.at(0), 450);
}

// ---- The print run ----

class WeekPrintRun : public test::PrintFixture {
 protected:
  void SetUp() override {
    test::PrintFixture::SetUp();
    installWeekDay(7);
    // Stands in for the printer dialog. The request is noted before the cancel check, so a
    // cancelled dialog still counts as opened, and a null surface is how cancelling is reported.
    // The fixture keeps a shared pointer to each surface so its operations can be read after the
    // run has ended.
    printSeams().openSurface = [this](bool landscape, bool legal) -> PresentationSpace {
      opened_.push_back({landscape, legal});
      if (cancel_) return nullptr;
      surfaces_.push_back(std::make_shared<RecordingSurface>(RecordingSurface::paper(legal, landscape)));
      return surfaces_.back();
    };
    printClientLookup() = clients_.lookup();
  }
  void TearDown() override {
    // The lookup was installed from this fixture's clients_, so it is reset here, while they still
    // exist.
    resetPrintClientLookup();
    test::PrintFixture::TearDown();
  }
  bool dinged() const {
    const auto& played = sound_->played();
    return std::find(played.begin(), played.end(), "Ding.Wav") != played.end();
  }
  test::Clients clients_ = test::sheetClients();
  bool cancel_ = false;
  std::vector<std::pair<bool, bool>> opened_;
  std::vector<std::shared_ptr<RecordingSurface>> surfaces_;
};

TEST_F(WeekPrintRun, AWeekPrintsLandscapeOnLegalWhenSetAndDings) {
  Settings s = installWeekDay(7);
  s.UseLegalPaper = true;
  // PRINTWEEKLYSCHEDULE receives only the columns, so the paper choice has to be installed to take
  // effect; changing the local copy is not enough.
  installSettings(s);
  PRINTWEEKLYSCHEDULE(sevenDays());
  ASSERT_EQ(opened_, (std::vector<std::pair<bool, bool>>{{true, true}}));
  ASSERT_EQ(surfaces_.size(), 1u);
  // The end operation comes last, which shows that the document was closed after its final page.
  EXPECT_EQ(surfaces_[0]->operations().back(), "end");
  const auto texts = surfaces_[0]->texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Schedule of Ann Lee for the Week Beginning December 20, 2009"),
            texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Smith, John"), texts.end());
  EXPECT_TRUE(dinged());
}

TEST_F(WeekPrintRun, ACancelledPrinterDialogPrintsNothingAndPlaysNoSound) {
  cancel_ = true;
  PRINTWEEKLYSCHEDULE(sevenDays());
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_TRUE(surfaces_.empty());
  EXPECT_TRUE(sound_->played().empty());
  EXPECT_TRUE(alerts_.empty());
}

TEST_F(WeekPrintRun, AGridWithoutRowsOrAWeekWithoutDaysPrintsNothing) {
  Settings s = installWeekDay(7);
  // A day that ends when it starts has no rows. The grid must be rebuilt after installing the
  // settings, and the assertion confirms it is empty before the print is tried.
  s.Day_End = s.Day_Start;
  installSettings(s);
  buildTimeGrid();
  ASSERT_EQ(LastAppointment(), 0);
  PRINTWEEKLYSCHEDULE(sevenDays());
  // The full grid is restored so that the second call can be refused only for its empty week. The
  // checks below cover both calls: neither may get as far as the printer dialog.
  installWeekDay(7);
  PRINTWEEKLYSCHEDULE({});
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(sound_->played().empty());
  EXPECT_TRUE(alerts_.empty());
}

}  // namespace
}  // namespace vt
