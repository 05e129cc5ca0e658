// Reading records of comma- and TAB-separated files.

#include <gtest/gtest.h>

#include "core/csv_record.h"
#include "scratch_folder.h"

namespace vt {
namespace {

using Fields = std::vector<std::string>;
// A string, not a char, so that it joins to the literals around it with + in the expected fields.
const std::string M(1, kQuotedLineBreak);

// One row of the table below: the bytes of a file, the field count asked for, and what one read
// must give. In every row the result is true exactly when two or more fields came out, so false
// does not by itself mean the end of the file.
struct Case {
  const char* name;
  std::string bytes;
  // The least number of fields wanted: 5 pads "a,b,c" with two empty ones, 3 leaves a record of
  // five whole, and a lone field is not padded.
  size_t expected;
  Fields fields;
  bool result;
  // Counts the bytes consumed, line end included: "a,b\r\nnext" gives 3 + 2 = 5.
  size_t position;  // after the record
};

TEST(CsvReader, ReadsOneRecordPerCall) {
  // Built by count, since a zero byte inside a plain literal would end the string there.
  const std::string Z(1, '\0');
  // Runs of quoted line breaks keep at most two marks, but a blank between breaks starts a new
  // run, hence three in "broken run". In "odd quotes" the doubled quote leaves the field open, so
  // it swallows both lines up to the end, 14 bytes. The \x1A literals are split in two because a
  // following "c" would be read as another hex digit.
  const Case cases[] = {
      {"plain", "a,b\r\nnext", 0, {"a", "b"}, true, 5},
      {"quoted comma", "\"Smith, John\",42\r\n", 0, {"Smith, John", "42"}, true, 18},
      {"blanks stay", "a , \"b\"\n", 0, {"a ", " b"}, true, 8},
      {"trailing comma", "a,b,\r\n", 0, {"a", "b", ""}, true, 6},
      {"tab and mixed", "a\tb,c\r\n", 0, {"a", "b", "c"}, true, 7},
      {"empty line", "\r\nx,y", 0, {""}, false, 2},
      {"end of file", "", 0, {""}, false, 0},
      {"padded", "a,b,c\n", 5, {"a", "b", "c", "", ""}, true, 6},
      {"one field not padded", "abc\n", 5, {"abc"}, false, 4},
      {"more than expected", "1,2,3,4,5\n", 3, {"1", "2", "3", "4", "5"}, true, 10},
      {"line break in quotes", "\"line one\r\nline two\",x\r\n", 0, {"line one" + M + "line two", "x"}, true, 24},
      {"three breaks keep two", "\"a\r\n\r\n\r\nb\"\n", 0, {"a" + M + M + "b"}, false, 11},
      {"broken run keeps three", "\"a\r\n\r\n \r\nb\"\n", 0, {"a" + M + M + " " + M + "b"}, false, 12},
      {"odd quotes", "\"ab\"\"cd\r\ne,f\r\n", 0, {"ab\"cd" + M + "e,f" + M}, false, 14},
      {"doubled quote", "\"5\"\" wide\",x\n", 0, {"5\" wide", "x"}, true, 13},
      {"spreadsheet quote", "\"He said \"\"hi\"\"\"\n", 0, {"He said \"hi\""}, false, 17},
      {"end-of-file mark", "a,b\x1A" "c,d", 0, {"a", "b"}, true, 4},
      {"mark in quotes", "\"a,b\x1A" "c\"", 0, {"a,b"}, false, 5},
      {"zero byte", "a,b" + Z + "c", 0, {"a", "b"}, true, 4},
      {"open quotes at end", "x,\"tail, more", 0, {"x", "tail, more"}, true, 13},
      {"no final line feed", "a,b", 0, {"a", "b"}, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CsvFile file(c.bytes);
    // The old entry must be gone afterwards: a reader that only appended would fail every row.
    Fields fields{"stale"};
    EXPECT_EQ(READCSVLINE(file, fields, c.expected), c.result);
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(file.position(), c.position);
  }
}

TEST(CsvReader, WalksAFileRecordByRecord) {
  CsvFile file("h1,h2\r\n1,2\r\n\r\n3,4\r\n");
  Fields f;
  EXPECT_TRUE(READCSVLINE(file, f));
  // "h1,h2" and its two line-end bytes make 7.
  EXPECT_EQ(file.position(), 7u);
  EXPECT_TRUE(READCSVLINE(file, f, 3));
  EXPECT_EQ(f, (Fields{"1", "2", ""}));
  EXPECT_FALSE(READCSVLINE(file, f, 3));  // the empty line
  // The empty line and the end of the file both return false; atEnd is what tells them apart, so a
  // loop that stopped at the first false would lose "3,4".
  EXPECT_FALSE(file.atEnd());
  EXPECT_TRUE(READCSVLINE(file, f));
  EXPECT_EQ(f, (Fields{"3", "4"}));
  EXPECT_TRUE(file.atEnd());
  EXPECT_FALSE(READCSVLINE(file, f));
  EXPECT_EQ(f, Fields{""});
  // The empty line counts, the read past the end does not.
  EXPECT_EQ(file.lineCount(), 4);
  CsvFile closed;
  EXPECT_FALSE(READCSVLINE(closed, f));
  EXPECT_EQ(f, Fields{""});
}

// What a writer produces (quotes doubled, a memo's line breaks kept) reads back whole.
TEST(CsvReader, ReadsBackWrittenValues) {
  CsvFile file("\"Smith, John\",\"5\"\" wide\",\"line one\r\nline two\",12.5000,Yes,\"\"\r\n");
  Fields f;
  EXPECT_TRUE(READCSVLINE(file, f));
  EXPECT_EQ(f, (Fields{"Smith, John", "5\" wide", "line one" + M + "line two", "12.5000", "Yes", ""}));
}

// What the program's own writer puts into a record comes back whole (a memo's line break as 141).
TEST(CsvReader, ReadsBackTheWritersFields) {
  const Value values[] = {Value(std::string("Smith, John")), Value(std::string("5\" wide")),
                          Value(std::string("say \"\"hi\"\"")), Value(std::string("line one\r\nline two")),
                          Value(12.5), Value(true), Value(std::string())};
  std::string record;
  // The flag is true only for the last value, so the seven pieces join into one record.
  for (size_t i = 0; i < std::size(values); ++i) record += CSVFIELD(values[i], i + 1 == std::size(values));
  CsvFile file(record);
  Fields f;
  EXPECT_TRUE(READCSVLINE(file, f));
  EXPECT_EQ(f, (Fields{"Smith, John", "5\" wide", "say \"\"hi\"\"", "line one" + M + "line two", "12.5000", "Yes", ""}));
  // One read takes everything, so the line break inside the quoted memo did not end the record.
  EXPECT_TRUE(file.atEnd());
}

// Quotes do not protect a line break here: "x\r\ny" is cut in two, and the quote left over after y
// is dropped. Unlike READCSVLINE, a single field is padded to the count and the result is true
// even for the empty line.
TEST(CsvReader, DbfModeEndsRecordsAtEveryLineFeedAndPadsSingleFields) {
  CsvFile file("a,\"x\r\ny\"\r\n\r\n");
  Fields f;
  EXPECT_TRUE(READDBFLINE(file, f));
  EXPECT_EQ(f, (Fields{"a", "x"}));
  EXPECT_TRUE(READDBFLINE(file, f, 3));
  EXPECT_EQ(f, (Fields{"y", "", ""}));
  EXPECT_TRUE(READDBFLINE(file, f, 2));  // the empty line, padded
  EXPECT_EQ(f, (Fields{"", ""}));
}

TEST(CsvReader, TakesUtf8OrWindows1252IntoTheCodePage) {
  // "Müller" and "café" in UTF-8, then in Windows-1252, with a typographic apostrophe.
  CsvFile utf8("M\xC3\xBCller,caf\xC3\xA9\n", CsvEncoding::Detect);
  EXPECT_TRUE(utf8.wasUtf8());
  Fields f;
  READCSVLINE(utf8, f);
  EXPECT_EQ(f, (Fields{"M\x81ller", "caf\x82"}));
  // 0xFC cannot begin a UTF-8 character, so detection falls back to Windows-1252. The curly
  // apostrophe becomes a plain one, and the euro sign, which has no counterpart in the code page,
  // becomes "?".
  CsvFile ansi("M\xFCller,O\x92Neil,\x80\n", CsvEncoding::Detect);
  EXPECT_FALSE(ansi.wasUtf8());
  READCSVLINE(ansi, f);
  EXPECT_EQ(f, (Fields{"M\x81ller", "O'Neil", "?"}));
  // The program's own files keep their bytes.
  CsvFile own("M\x81ller,x\n");
  READCSVLINE(own, f);
  EXPECT_EQ(f[0], "M\x81ller");
}

// A spreadsheet's "CSV UTF-8" begins with a byte-order mark, which is no part of the first
// column's name; its "Unicode Text" is UTF-16, which is refused as what it is.
TEST(CsvReader, DropsAUtf8MarkAndRefusesUtf16) {
  Fields f;
  // The literal is split after the mark because the F of "First" would otherwise be taken as a hex
  // digit.
  CsvFile marked("\xEF\xBB\xBF" "First Name,Last Name\r\n", CsvEncoding::Detect);
  EXPECT_TRUE(marked.wasUtf8());
  READCSVLINE(marked, f);
  EXPECT_EQ(f, (Fields{"First Name", "Last Name"}));
  // The program's own files keep every byte.
  CsvFile own("\xEF\xBB\xBF" "a,b\r\n");
  READCSVLINE(own, f);
  EXPECT_EQ(f[0], "\xEF\xBB\xBF" "a");

  test::ScratchFolder folder;
  // The lengths are given because the texts hold zero bytes: four characters of two bytes make 8,
  // and a mark adds 2. The UTF-8 row is the counter-check that an ordinary file still opens.
  const struct {
    const char* name;
    std::string bytes;
    bool utf16;
  } cases[] = {{"UTF-16LE with its mark", std::string("\xFF\xFE" "F\0i\0,\0x\0", 10), true},
               {"UTF-16BE with its mark", std::string("\xFE\xFF" "\0F\0i\0,\0x", 10), true},
               {"UTF-16LE without a mark", std::string("F\0i\0,\0x\0", 8), true},
               {"UTF-8", "Fi,x\r\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder.write("list.csv", c.bytes);
    CsvFile file;
    std::string error;
    EXPECT_EQ(file.open(path, CsvEncoding::Detect, &error), !c.utf16);
    EXPECT_EQ(file.refusedAsUtf16(), c.utf16);
    if (c.utf16) {
      EXPECT_NE(error.find("UTF-16"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace vt
