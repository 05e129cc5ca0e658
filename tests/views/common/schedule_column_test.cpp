/*
 * Checks how the stored text of one day becomes rows of a schedule column and how those rows
 * become text again. In the fixture tests read() loads a text built from header() and entry() into
 * the column, row(i) inspects the result counting from 1, and packColumn() turns the rows back
 * into text to compare. The column lives as long as one test, so a second read in a test starts
 * from what the first one left behind. Two tests need no column: they run tables of cases through
 * the length and placement rules and through the tag builder.
 */
#include "views/common/schedule_column.h"
#include "views/common/column_edit.h"

#include "fixtures.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vt {
namespace {

using test::entry;
using test::F;
using test::header;
using test::T;

struct ColumnTest : test::ColumnFixture {
  DayReadResult read(const std::string& text) { return readDayIntoColumn(column, text, s, &clients); }
  // The entries of a text, stamp left out, for round-trip comparisons.
  static std::string body(const std::string& text) { return text.substr(10); }
};

TEST_F(ColumnTest, TheCallBackExampleFillsTwoRows) {
  s.showConfirmations = true;
  // The literal is split after \x92 because a hex escape takes in every hex digit that follows:
  // joined up, the 12 of the date would become part of the escape. The same split appears wherever
  // a digit or a letter from a to f follows such a byte.
  std::string token = "480" + F + "SMTH0001" + F + "1" + F + "40" + F + "Call back" + F + "desk1\x92" "12/01/09" +
                      F + F + F + "1" + F + T;
  DayReadResult r = read(header() + token);
  // The stamp and the location count as tokens too, so one entry gives three.
  EXPECT_EQ(r.tokens, 3);
  EXPECT_TRUE(r.badSlots.empty());
  EXPECT_EQ(row(1), (SlotRecord{"*Smith, John", "SMTH0001", 1, 40, "Call back", "desk1\x92" "12/01/09",
                                {7, 9}, false, "", "", "1"}));
  // A continuation row repeats the key, but its length is a negative offset back to the first row:
  // -1 here, -2 on a third row. Only the first row holds the minutes, type and notes.
  EXPECT_EQ(row(2), (SlotRecord{" ", "SMTH0001", 0, -1, " ", " ", {7, 9}, false, "", "", ""}));
  EXPECT_TRUE(row(3).isFree());
  EXPECT_EQ(column.rememberedStamp, "45296.37");

  s.showConfirmations = false;
  // The same text is read again with confirmations off, so the star and text colour 7 must both go
  // while background 9 stays.
  read(header() + token);
  EXPECT_EQ(row(1).text, " Smith, John");
  EXPECT_EQ(row(1).colours, (ColourPair{0, 9}));
}

TEST_F(ColumnTest, TasksBreaksAndUnknownClientsShowTheirTexts) {
  read(header() + entry(480, "%Task001", 0, 20, "Meeting\xF7" "Budget") + entry(500, "%Break01", 0, 60, "") +
       entry(560, "GONE0001", 1, 20) + entry(580, "%Break07", 0, 20));
  // A task shows only the part of its notes before \xF7; the part after it is not displayed.
  EXPECT_EQ(row(1).text, " Meeting");
  EXPECT_EQ(row(1).colours, (ColourPair{0, 14}));
  EXPECT_EQ(row(2).text, " Lunch");
  EXPECT_EQ(row(2).colours, (ColourPair{0, 3}));
  // The 60-minute break from 500 fills rows 2 to 4, and its last row carries the break's colours
  // like the first.
  EXPECT_EQ(row(4).colours, (ColourPair{0, 3}));
  EXPECT_EQ(row(5).text, "* GONE0001 *");
  EXPECT_EQ(row(6).text, " * Unknown Break");
  EXPECT_EQ(row(6).colours, (ColourPair{0, 10}));
}

TEST_F(ColumnTest, HeaderTokensSetLocationAndLock) {
  read(header("45296.37", 2));
  EXPECT_EQ(column.location, 2);
  EXPECT_FALSE(column.dayLocked);
  EXPECT_EQ(row(1).colours, (ColourPair{1, 0}));

  // A locked day still shows its stored entries: row 2 is filled, while the free rows around it
  // take background -2.
  read(header("45296.37", 2, true) + entry(500, "SMTH0001", 1, 20));
  EXPECT_TRUE(column.dayLocked);
  EXPECT_EQ(row(1).colours, (ColourPair{1, -2}));
  EXPECT_EQ(row(3).colours, (ColourPair{1, -2}));
  EXPECT_EQ(row(2).key, "SMTH0001");

  read(header("45296.37", 999));  // no such location: the first one; the lock is cleared
  EXPECT_EQ(column.location, 1);
  EXPECT_FALSE(column.dayLocked);

  read(header("45296.37", 101));  // a locked location
  EXPECT_TRUE(column.locationLocked);
  EXPECT_EQ(row(5).colours, (ColourPair{1, -2}));
}

TEST_F(ColumnTest, RowsOutsideTheWeekdaysHoursAreClosed) {
  column.date = test::saturday();  // 09:00-12:00
  read(header());
  EXPECT_TRUE(row(1).closed);
  EXPECT_EQ(row(3).colours, (ColourPair{1, -2}));
  // Rows are 20 minutes apart from 480, so row 4 starts at 540, row 12 at 700 and row 13 at 720.
  // The closing minute itself is already outside the hours.
  EXPECT_FALSE(row(4).closed);  // 09:00
  EXPECT_FALSE(row(12).closed);  // 11:40
  EXPECT_TRUE(row(13).closed);   // 12:00

  // The rows vector counts from 0, so this books the row that row(5) returns.
  column.rows[4].key = "SMTH0001";
  column.rows[4].length = 20;
  // With false as the last argument, booked rows survive and only free ones are recoloured. The
  // later call leaves the argument out and empties the booked row as well.
  clearColumn(column, s, -2, false);
  EXPECT_EQ(row(5).key, "SMTH0001");
  EXPECT_EQ(row(6).colours, (ColourPair{1, -2}));
  clearColumn(column, s, 0);
  EXPECT_TRUE(row(5).isFree());
  EXPECT_EQ(row(5).colours, (ColourPair{1, 0}));
}

TEST_F(ColumnTest, PlacementFitsItemsToTheGrid) {
  struct Case {
    long start, length;
    int firstRow;     // 0: not placed
    long shownLength;
    int rows;
  } cases[] = {
      {460, 60, 1, 40, 2},     // one interval early, three intervals: row 1 with two
      {460, 20, 0, 0, 0},      // one interval early, one interval: "Bad Slot!"
      {1020, 120, 28, 60, 3},  // third-last row, 120 minutes: cut at the last row
      {490, 40, 1, 40, 2},     // between two row starts: the row that holds the start
      {1080, 20, 0, 0, 0},     // after the last row
      {500, 10, 0, 0, 0},      // shorter than one interval
  };
  for (const Case& c : cases) {
    DayReadResult r = read(header() + entry(c.start, "SMTH0001", 1, c.length));
    int placedAt = 0, rows = 0;
    for (int i = 1; i <= s.rowCount; ++i) {
      if (row(i).key.empty()) continue;
      // Continuations have negative lengths, so only an entry's first row sets placedAt, while
      // each row carrying the key is counted.
      if (row(i).length > 0) placedAt = i;
      ++rows;
    }
    EXPECT_EQ(placedAt, c.firstRow) << c.start << "/" << c.length;
    EXPECT_EQ(rows, c.rows) << c.start << "/" << c.length;
    if (placedAt) {
      EXPECT_EQ(row(placedAt).length, c.shownLength) << c.start;
    }
    // An entry that cannot be placed is reported as a bad slot if it starts before the grid or is
    // shorter than one interval. The one at 1080, after the last row, is left out of the grid
    // without a report.
    EXPECT_EQ(r.badSlots.size(), (c.start < 480 || c.length < 20) && c.firstRow == 0 ? 1u : 0u) << c.start;
  }
}

TEST_F(ColumnTest, ColoursFollowDispositionsTypesAndTheRotation) {
  read(header() + entry(480, "A0000001", 1, 20) + entry(500, "A0000002", 1, 40) + entry(540, "A0000003", 4, 20) +
       entry(560, "A0000004", 1, 20) + entry(580, "A0000005", 2, 20) + entry(600, "A0000006", 3, 20) +
       entry(620, "A0000007", 2, 20, "", "", "me", " 3") + entry(640, "A0000008", 1, 20, "", "", "me", " 7") +
       entry(660, "A0000009", 99, 20));
  // The rotation runs 9, 13, 8 and starts over. Only entries that take their colour from it move
  // it on: the ones at 580, 600 and 620 are coloured by type or disposition, so the entry at 640
  // gets 13, the next after the 9 of row 5.
  EXPECT_EQ(row(1).colours.bg, 9);
  EXPECT_EQ(row(2).colours.bg, 13);
  EXPECT_EQ(row(3).colours.bg, 13);  // its continuation row
  EXPECT_EQ(row(4).colours.bg, 8);   // type colour 0 falls through
  EXPECT_EQ(row(5).colours.bg, 9);
  EXPECT_EQ(row(6).colours, (ColourPair{0, 5}));  // type colour
  EXPECT_EQ(row(7).colours, (ColourPair{1, 7}));  // grey background: blue text
  EXPECT_EQ(row(8).colours, (ColourPair{0, 2}));  // disposition before type
  EXPECT_EQ(row(9).colours.bg, 13);               // disposition without colour: rotation
  EXPECT_EQ(row(10).typeIndex, 1);                // unknown type code
  EXPECT_EQ(row(10).colours.bg, 8);

  // A save recolours the same way, in row order.
  for (SlotRecord& r : column.rows) r.colours = {};
  // Packing also changes the column it is given: the colours wiped above come back, with the
  // rotation starting again at 9, and free row 11 gets its plain pair.
  packColumn(column, s, "    1.00");
  EXPECT_EQ(row(1).colours.bg, 9);
  EXPECT_EQ(row(3).colours.bg, 13);
  EXPECT_EQ(row(5).colours.bg, 9);
  EXPECT_EQ(row(11).colours, (ColourPair{1, 0}));
}

TEST_F(ColumnTest, ConfirmationColoursWhileNoStatusIsSet) {
  s.showConfirmations = true;
  read(header() + entry(480, "SMTH0001", 1, 20, "", "", "") + entry(500, "SMTH0001", 1, 20, "", "", " ") +
       entry(520, "SMTH0001", 1, 20, "", "", "ann", "F") + entry(540, "SMTH0001", 3, 20));
  EXPECT_EQ(row(1).colours.fg, 7);
  EXPECT_EQ(row(1).text[0], '*');
  EXPECT_EQ(row(2).colours.fg, 7);  // a blank counts as empty
  EXPECT_EQ(row(3).colours.fg, 0);
  EXPECT_EQ(row(3).text[0], ' ');
  // This type has background 7, the same number as the confirmation text colour. Text colour 1
  // wins here, as otherwise the text would vanish into its background.
  EXPECT_EQ(row(4).colours, (ColourPair{1, 7}));
}

TEST_F(ColumnTest, TagsOnTheLastRow) {
  s.showApptTags = true;
  read(header() + entry(480, "SMTH0001", 2, 60) + entry(560, "%Task001", 0, 40, "T\xF7") +
       entry(640, "SMTH0001", 1, 20));
  // The tag goes on the last row only, so the middle row of a three-row entry stays blank.
  EXPECT_EQ(row(2).text, " ");
  EXPECT_EQ(row(3).text, " 1:00 Exam");
  EXPECT_EQ(row(6).text, " 0:40") << "a task of under an hour shows its length as an appointment does";
}

TEST_F(ColumnTest, ATaskOrBreakShowsItsLengthWhenItsDayIsRead) {
  // Blocks under, at and over an hour, with durations shown and not.
  s.showApptTags = true;
  for (bool durations : {true, false}) {
    s.showDurations = durations;
    for (const char* key : {"%Task001", "%Break01"}) {
      for (auto [minutes, length] : {std::pair{40L, " 0:40"}, {60L, " 1:00"}, {80L, " 1:20"}, {120L, " 2:00"}}) {
        // The block starts on row 1, so its row count is also the number of its last row: 80
        // minutes give row 4.
        const int rows = static_cast<int>(minutes / s.interval);
        read(header() + entry(480, key, 0, minutes, "T\xF7"));
        EXPECT_EQ(row(rows).text, durations ? length : " ") << key << " " << minutes;
      }
    }
  }
}

TEST_F(ColumnTest, ADayWithoutLockTokenIsNotLocked) {
  read(header("45296.37", 1, true));
  ASSERT_TRUE(column.dayLocked);
  // Nothing in this text mentions a lock, so reading has to clear the flag by itself. If the flag
  // stayed from the day before, the next save would write that lock into this day.
  read(dayrec::stampToken("45296.38") + T + entry(480, "SMTH0001", 1, 20));  // no header tokens
  EXPECT_FALSE(column.dayLocked);
  EXPECT_EQ(packColumn(column, s, "    1.00").find(dayrec::lockToken()), std::string::npos);
}

TEST(GridRules, AdjustingAndRoundingLengths) {
  ColumnSettings s = test::officeSettings();
  struct Case {
    long start, length;
    int result;
    double row;  // as left by the rule (starts as -7: untouched)
    long adjustedLength;
  } cases[] = {
      {480, 20, 1, -7, 20}, {500, 60, 1, -7, 60},  // on the grid: nothing changes
      {460, 60, 1, 1, 40},  {420, 80, 1, 1, 20},   // moved into the grid
      {460, 20, 0, 0, 20},  {400, 60, 0, 0, 20},   // cannot fit
      {500, 10, 0, 0, 10},                         // shorter than one interval
  };
  for (const Case& c : cases) {
    double row = -7;
    long length = c.length;
    // Row and length are changed in place, hence the copies. For start 420 and 80 minutes, three
    // intervals lie before 480, which leaves 20 minutes on row 1. A result of 0 sets the row to 0
    // and can still alter the length, as 400 with 60 shows, so the length counts only when the
    // result is 1.
    EXPECT_EQ(ISSLOTADJUSTED(row, c.start, length, s), c.result) << c.start << "/" << c.length;
    EXPECT_EQ(row, c.row) << c.start << "/" << c.length;
    EXPECT_EQ(length, c.adjustedLength) << c.start << "/" << c.length;
  }
  // Lengths are cut down to whole intervals, but never below one: 50 becomes 40, and both 10 and 0
  // become 20.
  EXPECT_EQ(CHECKAPPTLENGTH(50, s), 40);
  EXPECT_EQ(CHECKAPPTLENGTH(10, s), 20);
  EXPECT_EQ(CHECKAPPTLENGTH(0, s), 20);
  EXPECT_EQ(CHECKAPPTLENGTH(60, s), 60);
  EXPECT_EQ(DISPOSITIONCOLOR(" 3", s), 2);
  EXPECT_EQ(DISPOSITIONCOLOR("7", s), -1);   // a disposition without colour
  EXPECT_EQ(DISPOSITIONCOLOR("F", s), -1);
  EXPECT_EQ(DISPOSITIONCOLOR("12", s), -1);  // not configured
  // The slot is a fraction when a start falls between rows: (490 - 480) / 20 + 1 = 1.5. No upper
  // limit is applied, so 1080 gives 31, one past the last of 30 rows.
  EXPECT_EQ(columnSlot(490, s), 1.5);
  EXPECT_EQ(columnSlot(1080, s), 31);
}

TEST(Duration, TagTexts) {
  ColumnSettings s = test::officeSettings();
  // The city is padded on purpose: the tag must show it without the trailing blanks.
  ClientFacts smith{"Smith, John", "Springfield  ", "(555) 123-4567", {"(555) 123-4567", "", "", ""}};
  ClientFacts doe{"Doe, Jane", "Shelbyville", "", {"", "(555) 222-3333", "", ""}};
  struct Case {
    const char* what;
    std::function<void(ColumnSettings&)> set;
    std::string key;
    long length;
    std::string status;
    int type;
    // Null for tasks and for a key with no client facts; the tag must then be built from the
    // remaining parts.
    const ClientFacts* client;
    std::string tag;
  } cases[] = {
      {"duration and type", [](ColumnSettings&) {}, "SMTH0001", 90, "", 2, &smith, " 1:30 Exam"},
      {"one interval: type only", [](ColumnSettings&) {}, "SMTH0001", 20, "", 2, &smith, " Exam"},
      {"task: duration only", [](ColumnSettings&) {}, "%Task001", 120, "", 0, nullptr, " 2:00"},
      {"short minutes stand right-aligned", [](ColumnSettings&) {}, "%Task001", 65, "", 0, nullptr, " 1: 5"},
      {"durations off", [](ColumnSettings& x) { x.showDurations = false; }, "SMTH0001", 60, "", 2, &smith, " Exam"},
      {"city and status, no length", [](ColumnSettings& x) { x.useCityTag = true; }, "SMTH0001", 40, "K", 2, &smith,
       " Springfield (K)"},
      {"disposition label", [](ColumnSettings& x) { x.showApptType = false; }, "SMTH0001", 40, " 3", 1, &smith,
       " 0:40 No Show"},
      {"letter statuses", [](ColumnSettings& x) { x.showApptType = false; }, "SMTH0001", 20, "C", 1, &smith,
       " Canceled"},
      {"kept", [](ColumnSettings& x) { x.showApptType = false; }, "SMTH0001", 20, "K", 1, &smith, " Kept"},
      {"claimed", [](ColumnSettings& x) { x.showApptType = false; }, "SMTH0001", 20, "\xE8", 1, &smith,
       " Claim Submitted"},
      {"unknown disposition", [](ColumnSettings& x) { x.showApptType = false; }, "SMTH0001", 60, "12", 1, &smith,
       " 1:00  * Error 12"},
      {"no caption keeps the blank", [](ColumnSettings& x) { x.showApptType = false; }, "SMTH0001", 60, "F", 1,
       &smith, " 1:00 "},
      {"primary phone", [](ColumnSettings& x) { x.showPhoneNumbers = true; }, "SMTH0001", 40, "", 1, &smith,
       " (555) 123-4567"},
      {"first other phone", [](ColumnSettings& x) { x.showPhoneNumbers = true; }, "DOEJ0001", 40, "", 1, &doe,
       " (555) 222-3333"},
      {"no phone on file: the steps go on", [](ColumnSettings& x) { x.showPhoneNumbers = true; }, "NOPH0001", 40,
       "", 2, nullptr, " 0:40 Exam"},
      {"phones only without status", [](ColumnSettings& x) { x.showPhoneNumbers = true; }, "SMTH0001", 40, "F", 2,
       &smith, " 0:40 Exam"},
  };
  for (const Case& c : cases) {
    // Each case switches options on its own copy, so no setting leaks into the next one.
    ColumnSettings local = s;
    c.set(local);
    EXPECT_EQ(DURATION(c.key, c.length, c.status, c.type, local, c.client), c.tag) << c.what;
  }
}

TEST_F(ColumnTest, PackingWritesTheHeaderAndOneEntryPerItem) {
  column.location = 1;
  clearColumn(column, s, 0);
  // The stamp token is ten bytes long: \xE7, eight characters and \xAE. That is the part body()
  // cuts off before comparing.
  EXPECT_EQ(packColumn(column, s, "    5.25"), "\xE7    5.25\xAE\x9C" "1\xAE");
  column.dayLocked = true;
  EXPECT_EQ(packColumn(column, s, "    5.25"), "\xE7    5.25\xAE\x9C" "1\xAE\xE1locked!\xAE");
  EXPECT_EQ(row(1).colours, (ColourPair{1, -2}));

  column.dayLocked = false;
  // Set only to be overridden: the header read next names location 2, and that is what must be
  // packed.
  column.location = 3;
  read(header("45296.37", 2) + entry(520, "SMTH0001", 2, 60, "three rows", "ann", "bob", " 3", "a\xDB" "b"));
  // This is the entry at 520, first on row 3. Its 50 minutes are written as 40, the whole
  // intervals they contain.
  column.rows[2].length = 50;  // not a whole number of intervals
  EXPECT_EQ(packColumn(column, s, "  100.00"),
            header("  100.00", 2) + entry(520, "SMTH0001", 2, 40, "three rows", "ann", "bob", " 3", "a\xDB" "b"));
}

TEST_F(ColumnTest, NotesWithSeparatorsArePackedAsBlanks) {
  clearColumn(column, s, 0);
  column.rows[0] = SlotRecord{" x", "SMTH0001", 1, 20, "bad\xAE" "notes\xB3", "me", {}, false, "", "", " "};
  std::string text = packColumn(column, s, "    1.00");
  read(text);
  EXPECT_EQ(row(1).notes, "bad notes ");
  // A separator left in the notes would split the entry on the next read. The name in the field
  // after them shows that nothing shifted.
  EXPECT_EQ(row(1).bookedBy, "me");
}

TEST_F(ColumnTest, LoadAndSaveKeepEveryEntry) {
  // Sorted by first row, as the writer leaves them, plus what the grid cannot show.
  std::string early = entry(440, "EARLY001", 1, 20, "before the grid");
  std::string late = entry(1100, "LATE0001", 1, 20, "after the grid");
  // Starts at the same minute as DOEJ0001, which comes later in the text and therefore takes the
  // row.
  std::string hidden = entry(600, "HIDDEN01", 1, 60, "overwritten");
  std::string entries = entry(480, "SMTH0001", 1, 40, "Call back", "desk1\x92" "12/01/09", "", "", "1") +
                        entry(520, "%Task003", 0, 20, "Meeting\xF7" "Budget", "ann") + hidden +
                        entry(600, "DOEJ0001", 2, 20, "", "ann", "bob", "K", "x\xDB\xDB" "y") +
                        entry(700, "%Break01", 0, 60, " ", "ann");
  std::string text = header("45296.37", 2, true) + early + entries + late;
  read(text);
  // Entries without a place on the grid are written as they were read. The hidden one must come
  // before DOEJ0001: written after it, it would win the row at the next read and the two would
  // trade places with every save.
  std::string packed = packColumn(column, s, "45300.00");
  std::string expected = header("45300.00", 2, true) + early + hidden +
                         entry(480, "SMTH0001", 1, 40, "Call back", "desk1\x92" "12/01/09", "", "", "1") +
                         entry(520, "%Task003", 0, 20, "Meeting\xF7" "Budget", "ann") +
                         entry(600, "DOEJ0001", 2, 20, "", "ann", "bob", "K", "x\xDB\xDB" "y") +
                         entry(700, "%Break01", 0, 60, " ", "ann") + late;
  EXPECT_EQ(packed, expected);
  // A second cycle changes nothing but the stamp.
  read(packed);
  EXPECT_EQ(body(packColumn(column, s, "45301.00")), body(expected));
}

TEST_F(ColumnTest, AnEntryAtMinuteZeroIsReadBack) {
  s.dayStart = 0;
  s.rowCount = ColumnSettings::rowsFor(20, 0, 1080);
  // The hours are widened along with the grid, so that the rows from minute 0 count as open.
  for (auto& h : s.officeHours) h = {0, 1080};
  read(header() + entry(0, "%Task001", 0, 40, "Early\xF7"));
  EXPECT_EQ(row(1).key, "%Task001");
  EXPECT_EQ(row(2).length, -1);
  EXPECT_EQ(body(packColumn(column, s, "    1.00")), body(header() + entry(0, "%Task001", 0, 40, "Early\xF7")));
}

// An entry stored without a key holds its rows as an unknown client ("*  *"), so nothing can be
// booked over it, and is written back with its key still empty.
TEST_F(ColumnTest, AnEntryWithAnEmptyKeyHoldsItsRows) {
  const std::string text = header() + entry(520, "", 1, 40, "kept");
  read(text);
  EXPECT_EQ(row(3).text, "*  *");
  // The entry's key is empty, so isFree() has to look at more than the key. A free row here would
  // allow a booking over the entry.
  EXPECT_FALSE(row(3).isFree());
  EXPECT_FALSE(row(4).isFree());
  EXPECT_TRUE(row(5).isFree());
  EXPECT_EQ(body(packColumn(column, s, "    1.00")), body(text));
}

// Tokens the loader does not place (a start of zero in another spelling on a grid that starts
// later, a token of an unknown kind) are written back byte for byte.
TEST_F(ColumnTest, TokensTheGridDoesNotPlaceAreKeptByteForByte) {
  const std::string zero = std::string(" 0") + F + "SMTH0001" + F + "1" + F + "20" + F + "x" + F;
  const std::string plus = std::string("+0") + F + "DOEJ0001" + F + "1" + F + "20" + F;
  const std::string odd = std::string("?odd") + F + "token";
  const std::string text = header() + zero + T + odd + T + entry(480, "SMTH0001", 1, 20) + plus + T;
  read(text);
  EXPECT_EQ(row(1).key, "SMTH0001");
  const std::string packed = packColumn(column, s, "    1.00");
  // The terminators on both sides make this a match of the whole token, so a token with added or
  // altered bytes at either end would not be found.
  for (const std::string& token : {zero, plus, odd}) EXPECT_NE(packed.find(T + token + T), std::string::npos) << token;
  read(packed);
  EXPECT_EQ(body(packColumn(column, s, "    2.00")), body(packed));
}

TEST_F(ColumnTest, StartBetweenRowsIsSavedAtTheRowStart) {
  read(header() + entry(530, "SMTH0001", 1, 20));
  EXPECT_EQ(row(3).key, "SMTH0001");
  // 530 lies in row 3, which starts at 520. The row does not keep the original minute, so a save
  // moves the entry to 520.
  EXPECT_EQ(body(packColumn(column, s, "    1.00")), body(header() + entry(520, "SMTH0001", 1, 20)));
}

TEST_F(ColumnTest, LocationChangeResetsFreeRowsOnlyWhenTheLockFlagChanges) {
  read(header("45296.37", 1) + entry(480, "SMTH0001", 1, 20));
  // The result tells whether the lock flag changed. Locations 1 and 2 are both unlocked, so moving
  // between them returns false; moving to 3 and back out of it returns true each time.
  EXPECT_FALSE(setColumnLocation(column, s, 2, true));
  EXPECT_TRUE(setColumnLocation(column, s, 3, true));  // "Office Closed" is locked
  EXPECT_EQ(row(2).colours, (ColourPair{1, -2}));
  EXPECT_EQ(row(1).key, "SMTH0001");
  EXPECT_TRUE(setColumnLocation(column, s, -1, true));  // Ann's default location, Annex
  EXPECT_EQ(column.location, 2);
  EXPECT_EQ(row(2).colours, (ColourPair{1, 0}));
  // A position outside the list falls back to the first location, as it does when a header is
  // read.
  setColumnLocation(column, s, 17, true);
  EXPECT_EQ(column.location, 1);
}

TEST_F(ColumnTest, PackedDayMatchesTheGoldenFile) {
  s.showConfirmations = true;
  read(header("45296.37", 2) +
       entry(480, "SMTH0001", 1, 40, "Call back", "desk1\x92" "12/01/09", "", "", "1") +
       entry(540, "%Task003", 0, 20, "Meeting\xF7" "Budget", "ann") + entry(600, "%Break01", 0, 60, " ", "ann") +
       entry(700, "DOEJ0001", 2, 40, "Follow-up", "ann", "bob", " 3", "1\xDB\xDB" "x"));
  // The stamp is passed in rather than taken from a clock, so the packed bytes are the same on
  // every run.
  std::string packed = packColumn(column, s, "45300.50");
  auto golden = test::sourceDir() / "tests/views/common/golden/packed_day.bin";
  std::string expected = test::ScratchFolder::read(golden);
  if (packed != expected) {
    // Written in binary mode so that no byte is translated. The golden file itself is left alone,
    // and a changed format has to be accepted by hand.
    std::ofstream(golden.string() + ".actual", std::ios::binary) << packed;
    ADD_FAILURE() << "packed day differs from " << golden << "; actual bytes written beside it";
  }
}

}  // namespace
}  // namespace vt
