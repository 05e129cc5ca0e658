/*
 * Checks how the text of a stored day splits into tokens and fields and how values are written
 * back. Literals are joined from T, which ends a token, and F, which ends a field, so expected
 * texts are exact bytes. The cases go from a single entry to a whole record, then to stamps,
 * separator bytes inside user text and kinds of keys. The tests share only constants and can run
 * in any order.
 */
#include "views/common/day_record.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace vt::dayrec {
namespace {

using test::F;
using test::T;

// 480|SMTH0001|1|40|Call back|desk1~12/01/09|||1|  (| field end, ~ byte 146)
const std::string kCallBack = "480" + F + "SMTH0001" + F + "1" + F + "40" + F + "Call back" + F + "desk1" +
                              std::string(1, kBookedBySeparator) + "12/01/09" + F + F + F + "1" + F;

TEST(DayRecord, EntryFieldsArePositionalAndRoundTripByteForByte) {
  DayEntry e = parseEntry(kCallBack);
  EXPECT_EQ(e.start, 480);
  EXPECT_EQ(e.key, "SMTH0001");
  EXPECT_EQ(e.typeCode, 1);
  EXPECT_EQ(e.length, 40);
  EXPECT_EQ(e.notes, "Call back");
  // The literal is split because a hex escape takes in every hex digit after it, so the 12 of the
  // date would join the separator byte.
  EXPECT_EQ(e.bookedBy, "desk1\x92" "12/01/09");
  EXPECT_EQ(e.statusBy, "");
  EXPECT_EQ(e.statusCode, "");
  EXPECT_EQ(e.customValues, "1");
  EXPECT_EQ(formatEntry(e), kCallBack);

  // Fields count from 1: 5 is the notes, 7 the empty statusBy, 9 the custom values. An empty
  // result does not tell an empty field from one past the end.
  EXPECT_EQ(entryField(kCallBack, 5), "Call back");
  EXPECT_EQ(entryField(kCallBack, 7), "");
  EXPECT_EQ(entryField(kCallBack, 9), "1");
  EXPECT_EQ(entryField(kCallBack, 12), "");  // beyond the last field
}

// An entry is known by a first field that reads as a number of zero or more; blanks and a plus
// sign are accepted. A lone point, 0x, an empty field and -20 do not qualify.
TEST(DayRecord, TokenKindsByFirstByteAndStartField) {
  struct Case {
    std::string token;
    TokenKind kind;
  } cases[] = {
      {stampToken("45296.37"), TokenKind::Stamp},
      {locationToken(101), TokenKind::Location},
      {lockToken(), TokenKind::Lock},
      {kCallBack, TokenKind::Entry},
      {"0" + F + "%Task001" + F, TokenKind::Entry},  // the first row of a grid that starts at midnight
      // ...and zero in the other spellings a number takes
      {" 0" + F + "X" + F, TokenKind::Entry},
      {"+0" + F + "X" + F, TokenKind::Entry},
      {"0.0" + F + "X" + F, TokenKind::Entry},
      {"00 " + F + "X" + F, TokenKind::Entry},
      {"." + F + "X" + F, TokenKind::Unknown},
      {"0x" + F + "X" + F, TokenKind::Unknown},
      {"  15" + F + "X" + F, TokenKind::Entry},
      {"" + F + "X" + F, TokenKind::Unknown},
      {"abc" + F + "X" + F, TokenKind::Unknown},
      {"-20" + F + "X" + F, TokenKind::Unknown},
      {"Z", TokenKind::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenKind(c.token), c.kind) << c.token;
}

// Numbers written by hand with a fraction are read as their integer part, whatever field they are
// in; only writing rounds.
TEST(DayRecord, HandWrittenFractionsReadAsTheirIntegerPart) {
  struct Case {
    std::string written;
    // One expected value serves type, length and location. Fractions are cut towards zero, so -1.5
    // gives -1 and not -2; an empty field gives 0, and a number too large for long gives the
    // largest long.
    long read;
  } cases[] = {{"39.5", 39}, {"1.5", 1}, {"2.99", 2}, {" 40 ", 40}, {"-1.5", -1}, {"0.5", 0}, {"", 0},
               {"99999999999999999999", std::numeric_limits<long>::max()}};
  for (const Case& c : cases) {
    const DayEntry e = parseEntry("480" + F + "SMTH0001" + F + c.written + F + c.written + F);
    EXPECT_EQ(e.typeCode, c.read) << c.written;
    EXPECT_EQ(e.length, c.read) << c.written;
    const std::string location = std::string(1, kLocationMark) + c.written + T;
    EXPECT_EQ(parseDayRecord(location).locationCode, c.read) << c.written;
  }
}

TEST(DayRecord, WholeRecordSkipsEmptyAndUnknownTokens) {
  std::string text = stampToken("  123.45") + T + locationToken(2) + T + lockToken() + T + T + kCallBack + T +
                     "junk" + T + test::entry(520, "%Task003", 0, 20, "Meeting\xF7" "Budget");
  DayRecord day = parseDayRecord(text);
  EXPECT_EQ(day.stamp, "  123.45");
  EXPECT_TRUE(day.hasLocation);
  EXPECT_EQ(day.locationCode, 2);
  EXPECT_TRUE(day.locked);
  ASSERT_EQ(day.entries.size(), 2u);
  EXPECT_EQ(day.entries[1].key, "%Task003");
  EXPECT_EQ(taskTitle(day.entries[1].notes), "Meeting");

  // Stamp 1, location 2, lock 3, the call-back entry 4, junk 5, the task 6. Junk takes a number
  // although it yields no entry, so a position is not an index into entries.
  std::vector<int> positions;
  forEachToken(text, [&](std::string_view, int position) { positions.push_back(position); });
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 5, 6}));  // the empty token is not counted
}

TEST(DayRecord, StampsAreEightCharactersRightAligned) {
  EXPECT_EQ(formatStamp(45296.37), "45296.37");
  EXPECT_EQ(formatStamp(123.45), "  123.45");
  EXPECT_EQ(formatStamp(5.25), "    5.25");
  EXPECT_EQ(formatStamp(0), "    0.00");
  std::string text = stampToken("    5.25") + T + locationToken(1) + T;
  EXPECT_EQ(text.substr(0, 10), "\xE7" "    5.25\xAE");
  EXPECT_EQ(storedStamp(text), "    5.25");
  EXPECT_EQ(storedStamp(locationToken(1) + T), "");
  EXPECT_EQ(storedStamp(""), "");
  EXPECT_EQ(storedStamp(stampToken("123") + T + locationToken(1) + T), "123");  // as a reader remembers it
}

// Separator bytes in the notes become blanks. Left in, the first would end the token after "a",
// and the rest of the entry would be read as another token.
TEST(DayRecord, SeparatorsInsideFieldsCannotBreakTheRecord) {
  DayEntry e{480, "SMTH0001", 1, 20, "a\xAE" "b\xB3" "c", "me", "", "", " "};
  std::string token = formatEntry(e);
  EXPECT_EQ(token.find(kTokenEnd), std::string::npos);
  DayRecord back = parseDayRecord(token + T);
  ASSERT_EQ(back.entries.size(), 1u);
  EXPECT_EQ(back.entries[0].notes, "a b c");
  EXPECT_EQ(back.entries[0].bookedBy, "me");
}

TEST(DayRecord, UserTextIsCleanedForItsPlace) {
  const std::string all = "x\xAE" "y\xB3" "z\xF7" "w\xDB" "v";
  EXPECT_EQ(cleanEntryText(all, EntryText::Notes), "x y z\xF7" "w\xDB" "v");
  EXPECT_EQ(cleanEntryText(all, EntryText::Plain), "x y z\xF7" "w\xDB" "v");
  EXPECT_EQ(cleanEntryText(all, EntryText::TaskTitle), "x y z w\xDB" "v");
  EXPECT_EQ(cleanEntryText(all, EntryText::CustomValue), "x y z\xF7" "w v");
  // The first F7 byte divides title from description, so one inside the title has to go while one
  // in the description may stay. Otherwise taskTitle would return "Plan" here.
  EXPECT_EQ(taskNotes("Plan\xF7" "ning", "Budget\xF7" "2027"), "Plan ning\xF7" "Budget\xF7" "2027");
  EXPECT_EQ(taskTitle("Plan ning\xF7" "Budget\xF7" "2027"), "Plan ning");
  EXPECT_EQ(taskTitle("No description"), "No description");
}

// A key holding both marks counts as a task, so the order of the checks matters. The leading x
// shows that a mark is found anywhere in the key.
TEST(DayRecord, KeysAreClassifiedByContainmentTaskFirst) {
  EXPECT_EQ(keyKind(""), KeyKind::Free);
  EXPECT_EQ(keyKind("%Task012"), KeyKind::Task);
  EXPECT_EQ(keyKind("%Break03"), KeyKind::Break);
  EXPECT_EQ(keyKind("x%Task%Break"), KeyKind::Task);
  EXPECT_EQ(keyKind("SMTH0001"), KeyKind::Client);
}

}  // namespace
}  // namespace vt::dayrec
