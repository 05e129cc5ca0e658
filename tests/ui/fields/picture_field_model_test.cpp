// The picture field model: the picture clause, values in and out, the keystroke engine, entering
// and leaving the field, paste and NumLock, under several regional settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/settings.h"
#include "regional_fixture.h"
#include "ui/fields/numlock.h"
#include "ui/fields/picture_field_model.h"

namespace vt {
namespace {

using test::RegionalScope;

// Sends the text byte by byte, ignoring the KeyResult of each key. Going through unsigned char
// keeps bytes above 127 as key codes 128 to 255; a plain char could reach Keyboard as a negative
// number.
void type(PictureFieldModel& f, std::string_view chars) {
  for (unsigned char c : chars) f.Keyboard(c);
}

// Builds a field ready for a test. The type has to be in place before SetPicture, which reads it
// for a plain date template; a picture may still override it, as a bare "@D" turns the default 'C'
// into 'D'.
PictureFieldModel field(std::string_view picture, char dataType = 'C') {
  PictureFieldModel f;
  f.DataType = dataType;
  f.SetPicture(picture);
  f.Create();
  return f;
}

// ------------------------------------------------------------------ picture clause

struct PictureCase {
  const char* picture;
  RegionalSettings region;
  std::string wantPicture, wantFunc, wantMask;
  char wantType;
  bool upper, lower, atK, atR;
};

TEST(PictureClause, SplitsFunctionsTemplateAndFlags) {
  RegionalSettings us = test::usRegion(), dmy = test::dayFirstRegion(), ymd = test::continentalRegion();
  // Year first but with two-digit years: the "@D" mask then shrinks from 9999/99/99 to 99/99/99,
  // which no longer shows where the year stands.
  RegionalSettings ymd2 = ymd;
  ymd2.fourDigitYears = false;
  // A bare "@D" becomes type 'D', takes its mask from the region and leaves cFunc empty. With a
  // template of its own, as in "@D 99/99/99", the template wins even under a region with
  // four-digit years, cFunc keeps "@D" and the type stays 'C'.
  const std::vector<PictureCase> cases = {
      {"@! AAA", us, "AAA", "", "AAA", 'C', true, false, false, false},
      {"@!", us, "", "", "", 'C', true, false, false, false},
      {"@\\", us, "", "", "", 'C', false, true, false, false},
      {"@R! A9A 9A9", us, "@R A9A 9A9", "@R", "A9A 9A9", 'C', true, false, false, true},
      {"@R (999) 999-9999", us, "@R (999) 999-9999", "@R", "(999) 999-9999", 'C', false, false, false, true},
      {"@K 999", us, "999", "", "999", 'C', false, false, true, false},
      {"@KR 999", us, "@R 999", "@R", "999", 'C', false, false, true, true},
      {"@$ 999,999.99", us, "@$ 999,999.99", "@$", "999,999.99", 'C', false, false, false, false},
      {"@D", us, "@D", "", "99/99/99", 'D', false, false, false, false},
      {"@D", dmy, "@D", "", "99/99/9999", 'D', false, false, false, false},
      {"@D", ymd, "@D", "", "9999/99/99", 'D', false, false, false, false},
      {"@D", ymd2, "@D", "", "99/99/99", 'D', false, false, false, false},
      {"@D 99/99/99", dmy, "@D 99/99/99", "@D", "99/99/99", 'C', false, false, false, false},
      {"  99/99/9999", us, "99/99/9999", "", "99/99/9999", 'C', false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    // The region must be in force before SetPicture runs, because that is when the mask of "@D" is
    // chosen.
    RegionalScope scope(c.region);
    PictureFieldModel f;
    f.SetPicture(c.picture);
    EXPECT_EQ(f.Picture, c.wantPicture);
    EXPECT_EQ(f.cFunc, c.wantFunc);
    EXPECT_EQ(f.cMask, c.wantMask);
    EXPECT_EQ(f.DataType, c.wantType);
    EXPECT_EQ(f.IsUpperCase, c.upper);
    EXPECT_EQ(f.IsLowerCase, c.lower);
    EXPECT_EQ(f.IsAtK, c.atK);
    EXPECT_EQ(f.IsAtR, c.atR);
  }
}

TEST(PictureClause, PlainDateTemplateHoldsFormatOnlyForDateFields) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel text;
  // Cleared by hand in both fields, so that a true value afterwards can come from nothing but
  // SetPicture. The picture is the same both times; the type set beforehand makes the difference.
  text.HoldFormat = false;
  text.SetPicture("99/99/9999");
  EXPECT_FALSE(text.HoldFormat);
  PictureFieldModel date;
  date.DataType = 'D';
  date.HoldFormat = false;
  date.SetPicture("99/99/9999");
  EXPECT_TRUE(date.HoldFormat);
}

TEST(PictureClause, AssigningAgainReplacesEveryFlag) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel f;
  // Turns on the upper-case and @R flags and fills cFunc. The second picture has no function part,
  // so anything left over from this one would show in the checks below.
  f.SetPicture("@R! A9A 9A9");
  f.SetPicture("999");
  EXPECT_FALSE(f.IsUpperCase);
  EXPECT_FALSE(f.IsAtR);
  EXPECT_EQ(f.cFunc, "");
  EXPECT_EQ(f.cMask, "999");
}

// ------------------------------------------------------------------ values

TEST(FieldValues, CurrencyAmountRoundTripsUnderBothDecimalConventions) {
  // The picture is written with comma and point in both regions; the region decides what is shown.
  // The symbol stands in front of the ten-character template, so 1234.5 gives "$" followed by "
  // 1,234.50".
  for (const auto& [region, shown] :
       std::vector<std::pair<RegionalSettings, std::string>>{
           {test::usRegion(), "$  1,234.50"}, {test::continentalRegion(), "\x9c  1.234,50"}}) {
    RegionalScope scope(region);
    PictureFieldModel f = field("@$ 999,999.99");
    f.SetData(1234.5);
    // The field was built as type 'C'. Storing a double makes it numeric, which is why GetData can
    // be read as a double below.
    EXPECT_EQ(f.DataType, 'N');
    EXPECT_EQ(f.OrgDataType, 'N');
    EXPECT_EQ(f.EditBuffer(), shown);
    EXPECT_EQ(std::get<double>(f.GetData()), 1234.5);
  }
}

TEST(FieldValues, NumbersWithoutPictureNegativeAndOverflow) {
  RegionalScope scope(test::usRegion());
  // With no picture there is no template to fit, so the number is shown with the decimals it has
  // and no padding.
  PictureFieldModel plain;
  plain.SetData(12.25);
  EXPECT_EQ(plain.EditBuffer(), "12.25");
  EXPECT_EQ(std::get<double>(plain.GetData()), 12.25);

  PictureFieldModel f = field("999,999.99");
  // The minus sign stands directly before the first digit and uses up one blank of the template: "
  // -1,234.50" is still ten characters wide.
  f.SetData(-1234.5);
  EXPECT_EQ(f.EditBuffer(), " -1,234.50");
  EXPECT_EQ(std::get<double>(f.GetData()), -1234.5);
  // Too large for the template: shown whole, so that leaving the field or taking its value keeps it.
  f.SetData(12345678.0);
  // Eleven characters against a template of ten: the thousands separators are dropped, but the
  // template's two decimals are kept.
  EXPECT_EQ(f.EditBuffer(), "12345678.00");
  EXPECT_EQ(std::get<double>(f.GetData()), 12345678.0);
  // Entering and leaving lays the text out again, which is where a number wider than its template
  // could lose digits.
  f.SetInputFocus();
  f.KillInputFocus();
  EXPECT_EQ(std::get<double>(f.GetData()), 12345678.0);
}

// The function letters of a numeric picture: how the amount is shown, how it is edited (the plain
// template layout), and that it reads back unchanged after entering and leaving the field.
TEST(FieldValues, NumericFunctionLettersShowEditAndReadBack) {
  RegionalScope scope(test::usRegion());
  const struct {
    const char* picture;
    double value;
    // The field shows the first text after SetData and again after leaving, and the second while
    // it has the focus. With "@(" the amount -1234.5 is " (1,234.50)" outside and " -1,234.50"
    // inside, so the user never has to edit brackets, CR or DB.
    std::string shown, editing;
    // Differs from the stored value where the template has fewer decimals: 12345.678 under
    // "999.99" is shown as 12345.68, and that is what comes back. 2.675 is held in binary as
    // slightly less than itself, so rounding the raw double would give 2.67 instead of the wanted
    // 2.68.
    double reads;  // the value read back
  } cases[] = {
      {"@( 999,999.99", -1234.5, " (1,234.50)", " -1,234.50", -1234.5},
      {"@( 999,999.99", 1234.5, "  1,234.50", "  1,234.50", 1234.5},
      {"@$( 999,999.99", -1234.5, "$ (1,234.50)", " -1,234.50", -1234.5},
      {"@Z 999.99", 0, "      ", "      ", 0},
      {"@Z 999.99", 0.5, "  0.50", "  0.50", 0.5},
      {"@B 999,999.99", 1234.5, "1,234.50  ", "  1,234.50", 1234.5},
      {"@C 999.99", 12.5, " 12.50 CR", " 12.50", 12.5},
      {"@C 999.99", -12.5, "-12.50", "-12.50", -12.5},
      {"@X 999.99", -12.5, "-12.50 DB", "-12.50", -12.5},
      {"@X 999.99", 12.5, " 12.50", " 12.50", 12.5},
      {"999.99", 12345.678, "12345.68", "12345.68", 12345.68},
      {"9.99", 2.675, "2.68", "2.68", 2.68},  // half away from zero, as printed amounts round
      {"9.99", -1.005, "-1.01", "-1.01", -1.01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.value));
    PictureFieldModel f = field(c.picture);
    f.SetData(c.value);
    EXPECT_EQ(f.EditBuffer(), c.shown);
    // Read before the focus moves, so the decorated text itself has to be understood: brackets as
    // a minus sign, CR and DB as mere marks, and blanks under "@Z" as zero.
    EXPECT_EQ(std::get<double>(f.GetData()), c.reads);
    f.SetInputFocus();
    EXPECT_EQ(f.EditBuffer(), c.editing);
    EXPECT_FALSE(f.KillInputFocus().takeFocusBack);
    // Leaving without a key pressed has to restore the decorated text exactly; the value is then
    // read a second time to catch a sign or digit lost on the way.
    EXPECT_EQ(f.EditBuffer(), c.shown);
    EXPECT_EQ(std::get<double>(f.GetData()), c.reads);
  }
}

TEST(FieldValues, LogicalsUseTheRegionalLetters) {
  for (const auto& region : {test::usRegion(), test::continentalRegion()}) {
    RegionalScope scope(region);
    PictureFieldModel f;
    f.SetData(true);
    EXPECT_EQ(f.DataType, 'L');
    // The stored value is shown as one letter of the current region, so the expected text is taken
    // from the region and not written out here.
    EXPECT_EQ(f.EditBuffer(), std::string(1, region.yesLetter));
    EXPECT_TRUE(std::get<bool>(f.GetData()));
    f.SetText(std::string(1, region.noLetter));
    EXPECT_FALSE(std::get<bool>(f.GetData()));
    // The logical template writes "T" for true, which must read back as true.
    f.SetText("T");
    // Checked in both regions, so "T" counts as true also where the yes letter is a different one.
    EXPECT_TRUE(std::get<bool>(f.GetData()));
  }
}

TEST(FieldValues, TextIntoDateFieldStaysText) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel f = field("@D");
  f.SetData(std::string("soon"));
  EXPECT_EQ(f.DataType, 'D');
  // The field remains a date field, while OrgDataType follows the value that was put in. GetData
  // then hands back a string: "soon" plus four blanks, the eight characters of 99/99/99.
  EXPECT_EQ(f.OrgDataType, 'C');
  EXPECT_EQ(std::get<std::string>(f.GetData()), "soon    ");  // padded to the template
}

TEST(FieldValues, DatesInBothOrders) {
  {
    // The inner blocks end one region before the next begins. This region shows two-digit years,
    // so reading "12/25/09" back has to find the century again and arrive at 2009.
    RegionalScope scope(test::usRegion());
    PictureFieldModel f = field("@D");
    f.SetData(Date::fromYmd(2009, 12, 25));
    EXPECT_EQ(f.EditBuffer(), "12/25/09");
    EXPECT_EQ(std::get<Date>(f.GetData()), Date::fromYmd(2009, 12, 25));
  }
  {
    RegionalScope scope(test::dayFirstRegion());
    PictureFieldModel f = field("@D");
    f.SetData(Date::fromYmd(2009, 12, 25));
    EXPECT_EQ(f.EditBuffer(), "25/12/2009");
    EXPECT_EQ(std::get<Date>(f.GetData()), Date::fromYmd(2009, 12, 25));
  }
}

TEST(FieldValues, LiteralsOfAnRPictureAreNotPartOfTheValue) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel phone = field("@R (999) 999-9999");
  phone.SetData(std::string("5551234567"));
  // Ten digits go into the ten 9 positions and the brackets, blank and hyphen are put around them.
  // GetData takes those literals out again, so the stored value never contains them.
  EXPECT_EQ(phone.EditBuffer(), "(555) 123-4567");
  EXPECT_EQ(std::get<std::string>(phone.GetData()), "5551234567");

  PictureFieldModel postal = field("@R! A9A 9A9");
  // Stored in lower case on purpose: the ! flag applies to values set by the program as well as to
  // typed keys, and the value read back is the upper-case one.
  postal.SetData(std::string("k1a0b1"));
  EXPECT_EQ(postal.EditBuffer(), "K1A 0B1");
  EXPECT_EQ(std::get<std::string>(postal.GetData()), "K1A0B1");

  // The colon is a literal inside a number. Reading has to drop it and join both halves, so
  // "12:34" is 1234 and not 12.
  PictureFieldModel number = field("@R 99:99", 'N');
  number.SetData(1234.0);
  EXPECT_EQ(number.EditBuffer(), "12:34");
  EXPECT_EQ(std::get<double>(number.GetData()), 1234.0);
  number.SetInputFocus();
  number.KillInputFocus();  // leaving keeps the number whole
  EXPECT_EQ(number.EditBuffer(), "12:34");
}

TEST(FieldValues, ChangedUsesTheLeadingPartRule) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel f;
  f.SetData(std::string("Smith"));
  // A text that is a leading part of the original counts as unchanged, so "Smi" and even the empty
  // text do not differ from "Smith". "Smythe" does, from its third letter on.
  for (const char* same : {"Smith", "Smi", ""}) {
    f.SetText(same);
    EXPECT_FALSE(f.IsChanged()) << same;
  }
  f.SetText("Smythe");
  EXPECT_TRUE(f.IsChanged());
  // SetChanged returns the value held before the call, here "Smith", although the text already
  // reads "Smythe". The field counts as unchanged straight after it.
  FieldValue before = f.SetChanged(false);
  EXPECT_EQ(std::get<std::string>(before), "Smith");
  EXPECT_FALSE(f.IsChanged());
  f.SetChanged(true);
  EXPECT_EQ(std::get<std::string>(f.OrgValue), "Smythe");
}

TEST(FieldValues, BufferLengthRisesToTheTemplateAndNeverFalls) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel f = field("(999) 999-9999");
  // Shorter than the 14 characters of "(999) 999-9999", so storing a value has to raise it. The
  // later template of two characters must not lower it again.
  f.BufferLength = 5;
  f.SetData(std::string("x"));
  EXPECT_EQ(f.BufferLength, 14);
  f.SetPicture("99");
  f.SetData(std::string("1"));
  EXPECT_EQ(f.BufferLength, 14);
}

TEST(FieldValues, ClearGivesTheTypedEmptyValueAndDataLinkIsConsulted) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel n = field("999", 'N');
  n.SetData(5.0);
  // Clear empties the text but leaves a value of the field's own type in OrgValue: 0.0 for a
  // number, an empty date for a date field. An empty text beside them must not count as a change.
  n.Clear();
  EXPECT_EQ(std::get<double>(n.OrgValue), 0.0);
  EXPECT_EQ(n.EditBuffer(), "");
  EXPECT_FALSE(n.IsChanged());
  PictureFieldModel d = field("@D");
  // Switched off first to show that Clear itself turns it on again for a date field.
  d.HoldFormat = false;
  d.Clear();
  EXPECT_TRUE(std::get<Date>(d.OrgValue).isEmpty());
  EXPECT_TRUE(d.HoldFormat);

  // A cleared field that is entered and left is unchanged, though it now shows its empty layout;
  // typing a value into it is a change.
  const struct {
    const char* picture;
    char type;
    // The keys typed after the field was entered, without separators: "122509" fills 99/99/99 as
    // 12/25/09.
    const char* typed;
  } cleared[] = {{"999.99", 'N', "12"}, {"@D", 'D', "122509"}, {"L", 'L', "y"}};
  for (const auto& c : cleared) {
    SCOPED_TRACE(c.picture);
    PictureFieldModel f = field(c.picture, c.type);
    f.Clear();
    f.SetInputFocus();
    f.KillInputFocus();
    // Entering has put the empty layout into the text, so the text now differs from the cleared
    // one. IsChanged must still answer false, which a plain comparison with an empty text would
    // not do.
    EXPECT_NE(f.EditBuffer(), "");
    EXPECT_FALSE(f.IsChanged()) << '"' << f.EditBuffer() << '"';
    f.SetInputFocus();
    type(f, c.typed);
    EXPECT_TRUE(f.IsChanged()) << '"' << f.EditBuffer() << '"';
  }

  std::vector<FieldValue> seen;
  PictureFieldModel linked;
  // The link works in both directions: an empty optional asks for the value, a filled one delivers
  // the field's value. Just the deliveries are recorded, so the count of one below also proves
  // that SetData() did not write back what it had read.
  linked.DataLink = [&](const std::optional<FieldValue>& v) {
    if (v) seen.push_back(*v);
    return FieldValue(std::string("linked"));
  };
  linked.SetData();
  EXPECT_EQ(linked.EditBuffer(), "linked");
  linked.GetData();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(std::get<std::string>(seen[0]), "linked");
}

// ------------------------------------------------------------------ keystroke engine

struct KeyCase {
  const char* name;
  const char* picture;
  char dataType;
  std::string text;  // the text before the keys
  Mark mark;         // {0, 0}: the cursor at the end of the text
  // True stands for a field just entered, where the first key replaces what is there; false for
  // one already being edited, where keys work at the cursor.
  bool firstTime;
  std::vector<int> keys;
  std::string want;
  // Counted from 1, so a cursor behind the last character is the text length plus one: "12" typed
  // into an empty field leaves it at 3.
  int wantCursor;
};

// Turns a text into key codes, so that it can stand where other cases list keys:: codes. Meant for
// ASCII texts, because a plain char above 127 may become negative.
std::vector<int> chars(std::string_view s) { return {s.begin(), s.end()}; }

void runKeyCases(const std::vector<KeyCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PictureFieldModel f = field(c.picture, c.dataType);
    f.SetText(c.text);
    // A start of 0 leaves the cursor where SetText put it, at the end of the text; real positions
    // begin at 1.
    if (c.mark.start != 0) f.SetMarked(c.mark);
    // Written after the text and the mark, so the first key meets exactly the state the case asks
    // for, whatever the setup calls did to it.
    f.FirstTime = c.firstTime;
    for (int k : c.keys) f.Keyboard(k);
    EXPECT_EQ(f.EditBuffer(), c.want);
    EXPECT_EQ(f.Cursor(), c.wantCursor);
  }
}

TEST(KeystrokeEngine, NumericTemplate) {
  RegionalScope scope(test::usRegion());
  // Digits fill the template from the left until the decimal point is typed; then the integer part
  // moves right. "12." becomes "     12.", seven places before the point and the cursor at 9.
  // Removing an integer digit closes up from the left and takes a spare separator along: "
  // 1,234.50" without its 1 is "    234.50". Behind the point nothing is realigned, and deleting
  // the point itself just moves the cursor past it.
  runKeyCases({
      {"entered with 0.00 marked", "999,999.99", 'N', "      0.00", {1, 11}, true, chars("12.5"), "     12.5", 10},
      {"thousands separator put in", "999,999.99", 'N', "", {1, 1}, true, chars("1234"), "123,4", 6},
      {"decimal point put in before a digit", "999,999.99", 'N', "123,456", {0, 0}, false, chars("7"), "123,456.7", 10},
      {"decimal point typed at its place", "999,999.99", 'N', "123,456", {0, 0}, false, chars("."), "123,456.", 9},
      {"integer part right-aligned", "999,999.99", 'N', "", {1, 1}, true, chars("12."), "     12.", 9},
      {"second decimal point refused", "999,999.99", 'N', "", {1, 1}, true, chars("12.."), "     12.", 9},
      {"letters refused", "999,999.99", 'N', "", {1, 1}, true, chars("1a2"), "12", 3},
      {"minus accepted", "999", 'N', "", {1, 1}, true, chars("-5"), "-5", 3},
      {"delete on a digit", "999,999.99", 'N', "  1,234.50", {3, 3}, false, {keys::Delete}, "    234.50", 4},
      {"backspace after the separator", "999,999.99", 'N', "  1,234.50", {5, 5}, false, {keys::Backspace}, "    234.50", 4},
      {"past the template end", "999", 'N', "123", {0, 0}, false, chars("4"), "123", 4},
      {"delete on the decimal point", "999.99", 'N', " 12.50", {4, 4}, false, {keys::Delete}, " 12.50", 5},
      {"delete in the decimals is the plain one", "999.99", 'N', " 12.50", {5, 5}, false, {keys::Delete}, " 12.0", 5},
      {"backspace in the decimals is the plain one", "999.99", 'N', " 12.50", {7, 7}, false, {keys::Backspace}, " 12.5", 6},
  });
}

TEST(KeystrokeEngine, NumericTemplateWithDecimalComma) {
  RegionalScope scope(test::continentalRegion());
  // The picture keeps its comma and point, but the keys follow the region. The comma is the
  // decimal key, so "12,5" aligns as "     12,5", while the point is dropped and "12.5" ends as
  // "125".
  runKeyCases({
      {"thousands point put in", "999,999.99", 'N', "", {1, 1}, true, chars("1234"), "123.4", 6},
      {"decimal comma", "999,999.99", 'N', "", {1, 1}, true, chars("12,5"), "     12,5", 10},
      {"typed point is no decimal", "999,999.99", 'N', "", {1, 1}, true, chars("12.5"), "125", 4},
  });
}

TEST(KeystrokeEngine, LiteralsAndDates) {
  RegionalScope scope(test::usRegion());
  // A literal is put in when the next accepted key needs the place behind it, and typing it at its
  // own place does not double it: "123" and "12/3" both give "12/3" with the cursor at 5. A
  // refused key leaves text and cursor alone.
  runKeyCases({
      {"opening literal put in", "(999) 999-9999", 'C', "", {1, 1}, true, chars("5"), "(5", 3},
      {"opening literal typed", "(999) 999-9999", 'C', "", {1, 1}, true, chars("("), "(", 2},
      {"whole number", "(999) 999-9999", 'C', "", {1, 1}, true, chars("5551234567"), "(555) 123-4567", 15},
      {"date separator put in", "99/99/9999", 'D', "", {1, 1}, true, chars("123"), "12/3", 5},
      {"date separator typed", "99/99/9999", 'D', "", {1, 1}, true, chars("12/3"), "12/3", 5},
      {"postal code", "@R! A9A 9A9", 'C', "", {1, 1}, true, chars("k1a0b1"), "K1A 0B1", 8},
      {"postal code refuses a digit for a letter", "@R! A9A 9A9", 'C', "", {1, 1}, true, chars("1"), "", 1},
  });
}

TEST(KeystrokeEngine, RegionalDateSeparator) {
  RegionalScope scope(test::dayFirstRegion());
  RegionalSettings dotted = test::dayFirstRegion();
  dotted.dateSeparator = '.';
  // Takes over from the outer region until the end of the test. The template is still written with
  // slashes; the separator in the text is the region's, whichever of the two is typed.
  RegionalScope inner(dotted);
  runKeyCases({
      {"dotted separator put in", "99/99/9999", 'D', "", {1, 1}, true, chars("123"), "12.3", 5},
      {"slash typed becomes the dot", "99/99/9999", 'D', "", {1, 1}, true, chars("12/3"), "12.3", 5},
  });
}

TEST(KeystrokeEngine, LetterTemplates) {
  RegionalScope scope(test::usRegion());
  // In an L position t, f and the region's yes letter are kept in upper case and other letters
  // become N; a Y position turns even t into N. A, N and # refuse what does not suit them, so "+1
  // x" in "####" stops at "+1 " with the cursor at 4.
  runKeyCases({
      {"L t", "L", 'C', "", {1, 1}, true, chars("t"), "T", 2},
      {"L f", "L", 'C', "", {1, 1}, true, chars("f"), "F", 2},
      {"L yes", "L", 'C', "", {1, 1}, true, chars("y"), "Y", 2},
      {"L other", "L", 'C', "", {1, 1}, true, chars("q"), "N", 2},
      {"Y other", "Y", 'C', "", {1, 1}, true, chars("t"), "N", 2},
      {"A lower", "A", 'C', "", {1, 1}, true, chars("z"), "z", 2},
      {"A upper", "A", 'C', "", {1, 1}, true, chars("Z"), "Z", 2},
      {"A digit refused", "A", 'C', "", {1, 1}, true, chars("5"), "", 1},
      {"N digit", "N", 'C', "", {1, 1}, true, chars("9"), "9", 2},
      {"N blank refused", "N", 'C', "", {1, 1}, true, chars(" "), "", 1},
      {"! upper", "!!!", 'C', "", {1, 1}, true, chars("ab"), "AB", 3},
      {"backslash lower", "\\\\\\", 'C', "", {1, 1}, true, chars("AB"), "ab", 3},
      {"# signs", "####", 'C', "", {1, 1}, true, chars("+1 x"), "+1 ", 4},
  });
  // Replaces the US region for the rest of the test. J is now the yes letter, and y falls under
  // the letters that become N.
  RegionalScope cont(test::continentalRegion());
  runKeyCases({{"L with J as yes", "L", 'C', "", {1, 1}, true, chars("j"), "J", 2},
               {"L y is no yes here", "L", 'C', "", {1, 1}, true, chars("y"), "N", 2}});
}

TEST(KeystrokeEngine, EditKeysStayInsideTheirGroup) {
  RegionalScope scope(test::usRegion());
  // Literals divide the text into groups, and an edit never pulls characters across one. Deleting
  // the 2 of "12345-6789" gives "1345 -6789": the gap is filled inside the first group and 6789
  // keeps its place. Cursor keys jump over the hyphen, from 7 to 5 and from 5 to 7. Typing over
  // marked characters puts the key in the first place and blanks the rest.
  runKeyCases({
      {"delete shifts the group", "99999-9999", 'C', "12345-6789", {2, 2}, false, {keys::Delete}, "1345 -6789", 2},
      {"delete on the literal", "99999-9999", 'C', "12345-6789", {6, 6}, false, {keys::Delete}, "12345-6789", 6},
      {"backspace over the literal", "99999-9999", 'C', "12345-6789", {7, 7}, false, {keys::Backspace}, "12345-6789", 6},
      {"second backspace blanks", "99999-9999", 'C', "12345-6789", {7, 7}, false, {keys::Backspace, keys::Backspace}, "1234 -6789", 5},
      {"left at the start", "99999-9999", 'C', "12345-6789", {1, 1}, false, {keys::Left}, "12345-6789", 1},
      {"right at the end", "99999-9999", 'C', "12345-6789", {10, 10}, false, {keys::Right}, "12345-6789", 10},
      {"left skips the literal", "99999-9999", 'C', "12345-6789", {7, 7}, false, {keys::Left}, "12345-6789", 5},
      {"right skips the literal", "99999-9999", 'C', "12345-6789", {5, 5}, false, {keys::Right}, "12345-6789", 7},
      {"left with all marked", "99999-9999", 'C', "12345-6789", {1, 11}, true, {keys::Left}, "12345-6789", 10},
      {"right with all marked", "99999-9999", 'C', "12345-6789", {1, 11}, true, {keys::Right}, "12345-6789", 2},
      {"typing over a marked part", "99999-9999", 'C', "12345-6789", {2, 4}, false, chars("0"), "10 45-6789", 3},
  });
}

TEST(KeystrokeEngine, CaseFlags) {
  RegionalScope scope(test::usRegion());
  // Without a template a key is inserted and the case flag covers the whole text: b between a and
  // c gives "ABC". With a template keys overwrite. Typed blanks must survive at the end, or "Dr
  // Who" could not be typed past its first word.
  runKeyCases({
      {"upper without template inserts", "@!", 'C', "ac", {2, 2}, false, chars("b"), "ABC", 3},
      {"upper keeps trailing blanks without template", "@!", 'C', "", {1, 1}, true, chars("ab "), "AB ", 4},
      {"upper keeps a typed blank with template", "@! XXXX", 'C', "", {1, 1}, true, chars("ab "), "AB ", 4},
      {"blanks between words of an X template", "@! XXXXXXXX", 'C', "", {1, 1}, true, chars("Dr Who"), "DR WHO", 7},
      {"blanks in an X template without case", "XXXXXXXX", 'C', "", {1, 1}, true, chars("Dr  Who"), "Dr  Who", 8},
      {"lower keeps a blank", "@\\ XXXXXX", 'C', "", {1, 1}, true, chars("A B"), "a b", 4},
      {"lower", "@\\ XXX", 'C', "", {1, 1}, true, chars("ABC"), "abc", 4},
      {"@K replaces at the first position", "@K 999", 'C', "123", {1, 1}, true, chars("4"), "4", 2},
  });
}

TEST(KeystrokeEngine, FirstKeyAndUndo) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel f = field("XXXXXXXX");
  f.SetData(std::string("Smith"));
  f.SetInputFocus();
  // Entering marks the whole value; the end of a mark is exclusive, so five letters give {1, 6}.
  // That is why the single J replaces all of "Smith".
  EXPECT_EQ(f.QueryMarked(), (Mark{1, 6}));
  type(f, "J");
  EXPECT_EQ(f.EditBuffer(), "J");
  EXPECT_FALSE(f.FirstTime);
  // Undo brings back the stored value and also sets FirstTime, so the field behaves again as if it
  // had just been entered.
  EXPECT_EQ(f.Keyboard(keys::CtrlU), KeyResult::Handled);
  EXPECT_EQ(f.EditBuffer(), "Smith");
  EXPECT_TRUE(f.FirstTime);
  // A click at the start: the next key replaces the whole text, as the first key does.
  f.SetCursor(1);
  type(f, "B");
  EXPECT_EQ(f.EditBuffer(), "B");
  // Later keys overwrite in place.
  f.SetText("Smith");
  // The same cursor position as before, but the B typed above has cleared FirstTime, so now just
  // the S gives way.
  f.SetCursor(1);
  type(f, "B");
  EXPECT_EQ(f.EditBuffer(), "Bmith");
}

TEST(KeystrokeEngine, KeyDispatch) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel pic = field("999");
  PictureFieldModel plain;
  // Keys that move between fields are answered alike with and without a template. The model does
  // not move the focus itself; the result tells the caller to do it.
  for (PictureFieldModel* f : {&pic, &plain}) {
    EXPECT_EQ(f->Keyboard(keys::Enter), KeyResult::FocusNext);
    EXPECT_EQ(f->Keyboard(keys::Down), KeyResult::FocusNext);
    EXPECT_EQ(f->Keyboard(keys::Up), KeyResult::FocusPrevious);
  }
  EXPECT_EQ(pic.Keyboard(keys::CtrlV), KeyResult::Paste);
  EXPECT_EQ(pic.Keyboard(keys::ShiftInsert), KeyResult::Paste);
  pic.FirstTime = true;
  // Home is left to the caller, yet it still ends the first-key state. Otherwise a digit typed
  // after moving the cursor would wipe the whole text.
  EXPECT_EQ(pic.Keyboard(keys::Home), KeyResult::Default);
  EXPECT_FALSE(pic.FirstTime);
  EXPECT_EQ(plain.Keyboard('a'), KeyResult::Default);
  // Without a picture both typing and pasting by key are left to the caller, so the model reports
  // Default where a field with a template reports Paste.
  EXPECT_EQ(plain.Keyboard(keys::CtrlV), KeyResult::Default);
}

// ------------------------------------------------------------------ entering and leaving

TEST(FieldFocus, EnteringShowsTheTemplateLiterals) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel phone = field("@R (999) 999-9999");
  // With this off, entering marks nothing and puts the cursor on the first place that can be
  // filled, position 2 behind the bracket. The default, tested next, marks all 14 characters.
  phone.WindAtK = false;
  phone.SetInputFocus();
  EXPECT_EQ(phone.EditBuffer(), "(   )    -    ");
  EXPECT_EQ(phone.QueryMarked(), (Mark{2, 2}));

  PictureFieldModel marked = field("@R (999) 999-9999");
  marked.SetInputFocus();
  EXPECT_EQ(marked.QueryMarked(), (Mark{1, 15}));

  RegionalSettings dotted = test::usRegion();
  dotted.dateSeparator = '.';
  RegionalScope inner(dotted);
  PictureFieldModel date = field("99/99/9999", 'D');
  date.SetInputFocus();
  EXPECT_EQ(date.EditBuffer(), "  .  .    ");
}

TEST(FieldFocus, CurrencyLeavesForEditingAndComesBack) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel f = field("@$ 999,999.99");
  f.SetData(1234.5);
  f.SetInputFocus();
  EXPECT_EQ(f.EditBuffer(), "  1,234.50");
  // The first 9 replaces the marked amount, and the point then moves 99 up against its place in
  // the template. Leaving adds the missing second decimal and the symbol.
  type(f, "99.5");
  EXPECT_EQ(f.EditBuffer(), "     99.5");
  EXPECT_FALSE(f.KillInputFocus().takeFocusBack);
  EXPECT_EQ(f.EditBuffer(), "$     99.50");
  EXPECT_EQ(std::get<double>(f.GetData()), 99.5);
  EXPECT_TRUE(f.FirstTime);
}

TEST(FieldFocus, LeavingCompletesTheOpeningAndClosingLiterals) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel phone = field("(999) 999-9999");
  phone.KillInputFocus();
  // Leaving completes the opening literal alone and fills up with blanks to the 14 characters of
  // the template. The inner bracket and hyphen do not appear, unlike on entering.
  EXPECT_EQ(phone.EditBuffer(), "(" + std::string(13, ' '));

  PictureFieldModel closing = field("99-99)");
  // One digit short: the missing place is filled with a blank so that the closing bracket lands on
  // its own position, the sixth.
  closing.SetText("12-3");
  closing.KillInputFocus();
  EXPECT_EQ(closing.EditBuffer(), "12-3 )");
}

TEST(FieldFocus, FormalizingOnlyNewNames) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel fresh;
  fresh.Formalize = true;
  // The kind selects the rules: an address gets capitals and the full stop after the abbreviated
  // street word. The name field below leaves the kind at its default.
  fresh.FormalizeKind = TextKind::Address;
  fresh.SetText("123 main st");
  fresh.KillInputFocus();
  EXPECT_EQ(fresh.EditBuffer(), "123 Main St.");

  // A name field keeps a name's words.
  PictureFieldModel name;
  name.Formalize = true;
  name.SetText("maria de la cruz");
  name.KillInputFocus();
  EXPECT_EQ(name.EditBuffer(), "Maria De La Cruz");

  PictureFieldModel stored;
  stored.Formalize = true;
  // A stored value is what makes the difference here: with one present, the new text stays exactly
  // as typed.
  stored.SetData(std::string("SMITH"));
  stored.SetText("SMITHS");
  stored.KillInputFocus();
  EXPECT_EQ(stored.EditBuffer(), "SMITHS");

  PictureFieldModel off;
  off.SetText("123 main st");
  off.KillInputFocus();
  EXPECT_EQ(off.EditBuffer(), "123 main st");
}

TEST(FieldFocus, RangeAndDateCallbacksDecideTheFocus) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel f;
  std::string seen;
  // The callback sees the text on leaving and returns false to refuse it, which makes
  // KillInputFocus ask for the focus back.
  f.RangeBlock = [&](const std::string& text, PictureFieldModel&) {
    seen = text;
    return text == "ok";
  };
  f.SetText("bad");
  EXPECT_TRUE(f.KillInputFocus().takeFocusBack);
  EXPECT_EQ(seen, "bad");
  // Passing false lets the focus go although the text is still the refused "bad".
  EXPECT_FALSE(f.KillInputFocus(false).takeFocusBack);
  f.SetText("ok");
  EXPECT_FALSE(f.KillInputFocus().takeFocusBack);

  PictureFieldModel d = field("@D");
  // The answer has three meanings: a date is accepted and shown in the field's own layout, a
  // string is accepted and shown as it is, and an empty FieldValue refuses the text and takes the
  // focus back.
  d.DateValidBlock = [](const std::string& text, PictureFieldModel&) -> FieldValue {
    if (text == "xmas") return Date::fromYmd(2009, 12, 25);
    if (text == "keep") return std::string("kept");
    return {};
  };
  d.SetText("xmas");
  EXPECT_FALSE(d.KillInputFocus().takeFocusBack);
  EXPECT_EQ(d.EditBuffer(), "12/25/09");
  d.SetText("keep");
  EXPECT_FALSE(d.KillInputFocus().takeFocusBack);
  EXPECT_EQ(d.EditBuffer(), "kept");
  d.SetText("what");
  EXPECT_TRUE(d.KillInputFocus().takeFocusBack);
}

TEST(FieldFocus, BadDateKeepsTheFocusAndSetonKillFocusSaves) {
  RegionalScope scope(test::usRegion());
  std::vector<std::string> shown;
  PictureFieldModel d = field("@D");
  d.ShowMessage = [&](const std::string& m) { shown.push_back(m); };
  d.SetText("12/32/09");
  EXPECT_TRUE(d.KillInputFocus().takeFocusBack);
  // Exactly one message is expected, naming the format of the current region. The wrong text stays
  // in the field, so the user can correct it instead of typing it again.
  EXPECT_EQ(shown, std::vector<std::string>{"Bad date format! Day MM/DD/YY"});
  EXPECT_EQ(d.EditBuffer(), "12/32/09");

  PictureFieldModel s;
  // Makes leaving the field store the text as the new original value, without a call of
  // SetChanged.
  s.SetonKillFocus = true;
  s.SetData(std::string("old"));
  s.SetText("new");
  s.KillInputFocus();
  EXPECT_EQ(std::get<std::string>(s.OrgValue), "new");
}

TEST(FieldFocus, LeavingALogicalFieldShowsItsLetter) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel f;
  // Storing a bool makes the field logical. The lower-case y is then read as true and written
  // again as the region's letter.
  f.SetData(false);
  f.SetText("y");
  f.KillInputFocus();
  EXPECT_EQ(f.EditBuffer(), "Y");
}

// ------------------------------------------------------------------ paste

TEST(FieldPaste, FillsAtMostTheMarkedRegion) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel f = field("XXXXXXXX");
  f.SetText("abcdefgh");
  f.SetCursor(3);
  f.PasteClipBoard("123");
  EXPECT_EQ(f.EditBuffer(), "abcdefgh");  // nothing marked: nothing pasted

  // Covers positions 2 to 4, since the end is exclusive. Three of the five pasted characters fit,
  // and the text behind the mark does not move.
  f.SetMarked({2, 5});
  f.PasteClipBoard("12345");
  EXPECT_EQ(f.EditBuffer(), "a123efgh");

  PictureFieldModel phone = field("(999) 999-9999");
  phone.SetInputFocus();  // the literals, all marked
  // The digits go around the literals as typed ones do. After the tenth the template is full, so
  // the two letters find no place.
  phone.PasteClipBoard("5551234567xx");
  EXPECT_EQ(phone.EditBuffer(), "(555) 123-4567");

  PictureFieldModel digits = field("9999");
  digits.SetText("    ");
  digits.SetMarked({1, 5});
  EXPECT_EQ(digits.PasteClipBoard("1a2"), KeyResult::Handled);
  EXPECT_EQ(digits.EditBuffer(), "12");  // the refused letter is dropped like a typed one
  digits.SetMarked({1, 3});
  // A line break in the pasted text acts like Enter: the text before it goes in and the caller is
  // told to move on.
  EXPECT_EQ(digits.PasteClipBoard("7\r"), KeyResult::FocusNext);
}

// A field without a template (the e-mail field's "@\\", a case flag alone, no picture at all)
// pastes as a plain field: the clipboard takes the marked text's place whole, or goes in at the
// cursor, as far as the buffer holds it; the case flag still applies.
TEST(FieldPaste, AFieldWithoutTemplateReplacesTheMarkedText) {
  RegionalScope scope(test::usRegion());
  struct Case {
    const char* what;
    const char* picture;
    // The sample address has 15 characters, so {1, 16} marks all of it, {16, 16} is the cursor
    // behind it and {5, 12} covers "address".
    Mark mark;  // {start, end}: end exclusive; equal: the cursor alone
    const char* clip;
    int buffer;
    std::string want;
  } cases[] = {
      {"all marked, as on entering", "@\\", {1, 16}, "New.Address@Example.org", 61, "new.address@example.org"},
      {"a shorter address over a longer", "@\\", {1, 16}, "a@b.org", 61, "a@b.org"},
      {"cursor at the end", "@\\", {16, 16}, ".uk", 61, "old@address.com.uk"},
      {"the middle marked", "@\\", {5, 12}, "example", 61, "old@example.com"},
      {"upper-case flag", "@!", {1, 16}, "ab12", 20, "AB12"},
      {"no picture", "", {1, 16}, "New@X.org", 61, "New@X.org"},
      {"as far as the buffer holds it", "@\\", {1, 16}, "abcdefghijklmnop", 12, "abcdefghijkl"},
  };
  for (const Case& c : cases) {
    PictureFieldModel f = field(c.picture);
    // Limits the length of the result, not of the clipboard text: with 12, sixteen pasted letters
    // are cut to the first twelve.
    f.BufferLength = c.buffer;
    f.SetText("old@address.com");
    f.SetMarked(c.mark);
    EXPECT_EQ(f.PasteClipBoard(c.clip), KeyResult::Handled) << c.what;
    EXPECT_EQ(f.EditBuffer(), c.want) << c.what;
  }
  PictureFieldModel f = field("@\\");
  f.BufferLength = 61;
  f.SetText("old@address.com");
  f.SetMarked({1, 16});
  EXPECT_EQ(f.PasteClipBoard("a@b.org\r"), KeyResult::FocusNext) << "a pasted line break moves on";
  EXPECT_EQ(f.EditBuffer(), "a@b.org");
}

// ------------------------------------------------------------------ NumLock

class FakeNumLock : public NumLockControl {
 public:
  explicit FakeNumLock(bool* state) : state_(state) {}
  bool isOn() override { return *state_; }
  void setOn(bool on) override { *state_ = on; }

 private:
  // Not owned. The test keeps the variable, so it can look at the lock and change it like a user
  // after the control has been handed over; the control must be removed before the variable ends.
  bool* state_;
};

TEST(NumLock, OnWhileInTheFieldThenBackAsTheUserHadIt) {
  RegionalScope scope(test::usRegion());
  bool numLock = false;
  setNumLockControl(std::make_unique<FakeNumLock>(&numLock));
  // The remembered state is shared by the whole program, so a state left by an earlier test would
  // decide what leaving the field restores.
  forgetNumLockForTests();

  PictureFieldModel f = field("999", 'N');
  f.AutoNumLock = true;
  f.SetInputFocus();
  EXPECT_TRUE(numLock);
  f.KillInputFocus();
  EXPECT_FALSE(numLock);

  // The user switches NumLock on between two visits. The state must be remembered afresh on
  // entering; with the old one, leaving would switch it off.
  numLock = true;
  f.SetInputFocus();
  EXPECT_TRUE(numLock);
  f.KillInputFocus();
  EXPECT_TRUE(numLock);

  PictureFieldModel off = field("999", 'N');
  numLock = false;
  off.SetInputFocus();
  EXPECT_FALSE(numLock);  // AutoNumLock not set

  // A bad date still switches NumLock back on leaving.
  PictureFieldModel d = field("@D");
  d.AutoNumLock = true;
  d.SetInputFocus();
  d.SetText("13/45/09");
  // The refused date asks for the focus back, but the lock has to return to the user's state all
  // the same.
  EXPECT_TRUE(d.KillInputFocus().takeFocusBack);
  EXPECT_FALSE(numLock);
  // Removes the fake while the local variable it points to still exists.
  setNumLockControl(nullptr);
}

TEST(NumLock, SwitchOffBeforeAnySwitchOnRemembersTheState) {
  bool numLock = true;
  setNumLockControl(std::make_unique<FakeNumLock>(&numLock));
  forgetNumLockForTests();
  EXPECT_TRUE(NUMLOCK());
  EXPECT_TRUE(numLock);  // reading changes nothing
  // Nothing is remembered yet, so the call first notes the current state, on, and then switches
  // off. Without that note the user's setting would be lost.
  AUTONUMLOCK(false);
  EXPECT_FALSE(numLock);
  ASSERT_TRUE(rememberedNumLock().has_value());
  EXPECT_TRUE(*rememberedNumLock());
  AUTONUMLOCK(false);  // remembered on: left as it is
  EXPECT_FALSE(numLock);
  setNumLockControl(nullptr);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

TEST(RegionalValues, FollowTheCountryOfTheSettings) {
  Settings us;
  // Default settings give month-first dates with two-digit years. The date order is a character
  // code, '0' here and '1' for day first, not a number.
  RegionalSettings r = regionalSettingsFor(us);
  EXPECT_EQ(r.dateOrder, '0');
  EXPECT_FALSE(r.fourDigitYears);
  EXPECT_EQ(r.currencySymbol, "$");
  EXPECT_EQ(r.dateSeparator, '/');

  Settings uk;
  // Both the day-first order and the four-digit years are read from this text; the currency symbol
  // does not follow from it.
  uk.cDateFormat = "dd/mm/yyyy";
  uk.lIsUnitedKingdom = true;
  r = regionalSettingsFor(uk);
  EXPECT_EQ(r.dateOrder, '1');
  EXPECT_TRUE(r.fourDigitYears);
  EXPECT_EQ(r.currencySymbol, "\x9c");
  EXPECT_EQ(r.yesLetter, 'Y');

  // A field's "@D" template follows them.
  RegionalScope scope(r);
  // The scope above puts the derived values in force, so the four-digit years just computed show
  // up in the mask.
  PictureFieldModel f;
  f.SetPicture("@D");
  EXPECT_EQ(f.cMask, "99/99/9999");
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// Any sequence of keys, pastes, focus changes and undos leaves a text within the buffer length and
// a mark within the text, and never fails.
TEST(KeystrokeEngine, RandomKeysKeepTheFieldSound) {
  // Ordinary pictures beside awkward ones: none at all, flags without a template, literals alone,
  // and separators in places where no number would have them.
  const char* pictures[] = {"999,999.99", "@$ 999,999.99", "@R (999) 999-9999", "@R! A9A 9A9",
                            "@D", "99/99/9999", "L", "Y", "@! XXXX", "@!", "@K 999", "####",
                            "99999-9999", "@R 99:99", "", "9,9.9,9", "...", "!\\AXN"};
  // The codes 255 and 0 are added because the typed keys below run from 32 to 254 and would never
  // reach them.
  const int specials[] = {keys::Backspace, keys::Delete, keys::Left, keys::Right, keys::Home,
                          keys::End,       keys::Enter,  keys::Up,   keys::CtrlU, keys::CtrlV,
                          keys::ShiftTab,  keys::Esc,    255,        0};
  for (const auto& region : {test::usRegion(), test::continentalRegion()}) {
    RegionalScope scope(region);
    // A fixed start makes a failure repeatable, and restarting it gives both regions the same
    // sequence of random numbers.
    unsigned seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      // Takes the higher bits, as the low bits of such a generator repeat quickly. The
      // multiplication is unsigned, so its overflow wraps around by definition.
      return static_cast<int>((seed >> 16) & 0x7fff);
    };
    for (const char* picture : pictures) {
      // Every picture meets every type, including pairs that do not belong together, such as a
      // phone number in a date field.
      for (char type : {'C', 'N', 'D', 'L'}) {
        PictureFieldModel f = field(picture, type);
        // Shorter than some of the templates, which may raise it. The check below therefore
        // compares with the field's present BufferLength and not with 12.
        f.BufferLength = 12;
        f.SetInputFocus();
        for (int i = 0; i < 400; ++i) {
          // Of 100 steps about 70 are typed characters, 20 special keys, 3 marks, 2 pastes, 3 a
          // leave and return, and 2 a read of the value.
          int r = next() % 100;
          if (r < 70) f.Keyboard(32 + next() % 223);
          else if (r < 90) f.Keyboard(specials[next() % std::size(specials)]);
          else if (r < 93) f.SetMarked({next() % 15, next() % 15});
          else if (r < 95) f.PasteClipBoard("12,3.4/5-ab");
          else if (r < 98) {
            // The answer is ignored, so the field is entered again even when its content was
            // refused, as with a half-typed date.
            f.KillInputFocus();
            f.SetInputFocus();
          } else f.GetData();
          ASSERT_LE(static_cast<int>(f.EditBuffer().size()), f.BufferLength)
              << picture << " " << type;
          Mark m = f.QueryMarked();
          // The mark must satisfy 1 <= start <= end <= length + 1. For an empty text that leaves
          // just {1, 1}.
          ASSERT_GE(m.start, 1);
          ASSERT_LE(m.start, m.end);
          ASSERT_LE(m.end, static_cast<int>(f.EditBuffer().size()) + 1);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vt
