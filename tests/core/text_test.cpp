/*
 * Covers the conversion between code page 437 and UTF-8, the string functions that work on code
 * page bytes, and numbers written by Str and read back by Val. Positions in a string count from 1.
 * Most tests are pure calls on literals; the last one changes the locale and the environment of
 * the process and has to put both back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "core/codepage.h"
#include "core/xstring.h"
#include "scratch_folder.h"

TEST(CodePage, AllBytesRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  bool ok = false;
  EXPECT_EQ(vt::fromUtf8(vt::toUtf8(all), '?', &ok), all);
  EXPECT_TRUE(ok);
  for (int b = 0; b < 256; ++b) {
    unsigned char back = 0;
    ASSERT_TRUE(vt::unicodeToCp437(vt::cp437ToUnicode(static_cast<unsigned char>(b)), back)) << b;
    EXPECT_EQ(back, b);
  }
}

TEST(CodePage, SpecialBytes) {
  // Bytes 249 and 250 look nearly alike but are two different characters and must not be merged.
  // 13 and 10 stay control characters, so line ends survive the conversion.
  struct Case { unsigned char byte; char16_t ch; } cases[] = {
      {249, u'\u2219'}, {250, u'\u00B7'}, {174, u'\u00AB'}, {175, u'\u00BB'}, {196, u'\u2500'},
      {13, u'\r'}, {10, u'\n'}, {'A', u'A'}};
  for (auto c : cases) EXPECT_EQ(vt::cp437ToUnicode(c.byte), c.ch) << int(c.byte);
}

TEST(CodePage, UnmappableCharactersAreReplacedAndReported) {
  bool ok = true;
  EXPECT_EQ(vt::fromUtf8("a\xE2\x82\xAC" "b", '?', &ok), "a?b");  // the euro sign is not in 437
  EXPECT_FALSE(ok);
  // The flag is still false from the call before, so a clean conversion has to set it to true
  // itself.
  EXPECT_EQ(vt::fromUtf8("\xC3\xA9", '?', &ok), "\x82");  // é
  EXPECT_TRUE(ok);
  // C3 opens a two-byte sequence; with its second byte missing it counts as one character to
  // replace.
  EXPECT_EQ(vt::fromUtf8("x\xC3", '?', &ok), "x?");  // cut-off sequence
  EXPECT_FALSE(ok);
}

TEST(XString, PaddingAndTrimming) {
  EXPECT_EQ(vt::PadR("ab", 5), "ab   ");
  EXPECT_EQ(vt::PadR("abcdef", 3), "abc");
  EXPECT_EQ(vt::PadL("7", 3, '0'), "007");
  EXPECT_EQ(vt::PadC("ab", 6), "  ab  ");
  EXPECT_EQ(vt::Trim("  a b  "), "  a b");
  EXPECT_EQ(vt::LTrim("  a b  "), "a b  ");
  EXPECT_EQ(vt::AllTrim("  a b  "), "a b");
  EXPECT_EQ(vt::AllTrim("    "), "");
}

// A field's padding is passed over eight bytes at a time: a text stops at its last non-blank
// wherever that falls against the eight-byte steps, and only blanks go.
TEST(XString, TrailingBlanksAtEveryLengthAroundTheSteps) {
  for (const std::string text : {"", "a", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghijklmnop", "a b\tc"})
    for (const size_t blanks : {0, 1, 7, 8, 9, 15, 16, 17, 24}) {
      const std::string padded = text + std::string(blanks, ' ');
      EXPECT_EQ(vt::RTrimmed(padded), text) << '"' << padded << '"';
      // The tab is no blank and stops the trimming, so the blanks in front of it stay and only
      // those after it go.
      EXPECT_EQ(vt::RTrimmed("x" + std::string(blanks, ' ') + text + "\t" + std::string(blanks, ' ')),
                "x" + std::string(blanks, ' ') + text + "\t");
    }
}

TEST(XString, CaseInTheCodePage) {
  // Byte 81 becomes its capital 9A, while E1 has no capital in the code page and stays.
  EXPECT_EQ(vt::Upper("m\x81ller stra\xE1" "e"), "M\x9ALLER STRA\xE1" "E");
  EXPECT_EQ(vt::Lower("\x8E" "BC"), "\x84" "bc");
  EXPECT_EQ(vt::Upper("abc-123"), "ABC-123");
}

TEST(XString, SubstringsAndSearch) {
  EXPECT_EQ(vt::Left("hello", 2), "he");
  EXPECT_EQ(vt::Right("hello", 3), "llo");
  // A count beyond the length gives the whole text, and a start beyond it gives an empty one.
  EXPECT_EQ(vt::Right("hello", 9), "hello");
  EXPECT_EQ(vt::SubStr("hello", 2, 3), "ell");
  EXPECT_EQ(vt::SubStr("hello", 4), "lo");
  EXPECT_EQ(vt::SubStr("hello", 9), "");
  EXPECT_EQ(vt::At("l", "hello"), 3u);
  EXPECT_EQ(vt::RAt("l", "hello"), 4u);
  // Zero can mean "not found" because no real position is below 1.
  EXPECT_EQ(vt::At("z", "hello"), 0u);
  EXPECT_EQ(vt::StrTran("a|b|c", "|", "\r\n"), "a\r\nb\r\nc");
  EXPECT_EQ(vt::Replicate("ab", 3), "ababab");
}

TEST(XString, EmptyAndNumbers) {
  EXPECT_TRUE(vt::Empty(""));
  EXPECT_TRUE(vt::Empty(" \t\r\n"));
  EXPECT_FALSE(vt::Empty(" x "));
  // The double nearest to 2.675 lies just below it, yet the result is 2.68: rounding works on the
  // decimal text and halves go away from zero. A number too wide for its field becomes stars, and
  // a negative that rounds to zero loses its sign.
  struct Case { double v; int w, d; const char* out; } cases[] = {
      {5, 10, 0, "         5"}, {2.675, 6, 2, "  2.68"}, {-1.5, 5, 0, "   -2"}, {12345, 3, 0, "***"},
      {0.004, 5, 2, " 0.00"}, {1234567890, 10, 0, "1234567890"}, {1234567.891, 12, 2, "  1234567.89"}, {-0.004, 5, 2, " 0.00"}, {1234.5, 8, 1, "  1234.5"}, {42, 2, 0, "42"}};
  for (auto c : cases) EXPECT_EQ(vt::Str(c.v, c.w, c.d), c.out) << c.v;
  // Wide fields: the shortest decimal text of the double, rounded to the decimals, and whole
  // numbers past 2^53 with every digit they hold; each reads back as the same double.
  Case wide[] = {{2, 20, 18, "2.000000000000000000"}, {0.5, 20, 18, "0.500000000000000000"},
                 {1.23456789012346, 20, 18, "1.234567890123460000"},
                 {1234567890123456768.0, 19, 0, "1234567890123456768"}, {2, 19, 0, "                  2"},
                 {0.5, 19, 0, "                  1"}, {-9.995, 7, 2, " -10.00"}, {0.0005, 6, 3, " 0.001"},
                 {999.5, 3, 0, "***"}, {-0.0004, 6, 3, " 0.000"}};
  // The width is judged after rounding: 999.5 becomes 1000, four digits for a field of three,
  // hence the stars. 2 with 18 decimals fills its twenty places exactly.
  for (auto c : wide) EXPECT_EQ(vt::Str(c.v, c.w, c.d), c.out) << c.v;
  for (double v : {2.0, 0.5, 1.23456789012346}) EXPECT_EQ(vt::Val(vt::Str(v, 20, 18)), v);
  EXPECT_EQ(vt::Val(vt::Str(1234567890123456768.0, 19, 0)), 1234567890123456768.0);
  // Val passes over leading blanks and stops at the first character that cannot belong to the
  // number; with no number at all it gives zero.
  EXPECT_DOUBLE_EQ(vt::Val("  12.5abc"), 12.5);
  EXPECT_DOUBLE_EQ(vt::Val("-3"), -3.0);
  EXPECT_DOUBLE_EQ(vt::Val("abc"), 0.0);
  EXPECT_DOUBLE_EQ(vt::Val(""), 0.0);
}

// A station running under a locale with a decimal comma must still write and read "12.50".
TEST(XString, NumbersIgnoreTheLocale) {
  vt::test::ScratchFolder dir;
  // The locale is built in a scratch folder and found through LOCPATH, so the test does not depend
  // on the locales installed on the machine.
  std::string cmd = "localedef -i de_DE -f UTF-8 " + dir.path().string() + "/de_DE.UTF-8 >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef could not build a decimal-comma locale";
  setenv("LOCPATH", dir.path().string().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the locale really is in force
  // Both results are taken under the comma locale and compared after it is gone. A conversion that
  // followed the locale would write "12,50" and stop reading at the point, giving 12.
  std::string written = vt::Str(12.5, 6, 2);
  double read = vt::Val("12.50");
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  EXPECT_EQ(written, " 12.50");
  EXPECT_DOUBLE_EQ(read, 12.5);
}

