// The office's own appointment fields without a window: the user-field string, rows and widths,
// options, list values and the number and date checks.

#include <gtest/gtest.h>

#include "editing/appointment/appointment_fields_rules.h"

namespace vt::test {
namespace {

using namespace vt::appt;

// Builds a definition in which the last two arguments change meaning with the type: lower and
// upper limit for "N" and "D", second and third option caption for "M" and "T", where the picture
// holds the first caption.
CustomField field(int position, const char* type, const char* picture = "", const char* f5 = "", const char* f6 = "") {
  CustomField f;
  f.position = position;
  f.caption = "Field";
  f.type = type;
  f.picture = picture;
  f.field5 = f5;
  f.field6 = f6;
  return f;
}

const std::string S(1, kFieldEnd);

TEST(ApptFieldString, JoinsTenPlacesAndCutsAfterTheLastValue) {
  // The definitions are out of order on purpose. A value is paired with its definition by index
  // but lands at the definition's position, so "X" at index 0 goes to place 3 and " A " at index 2
  // goes, trimmed, to place 1.
  const std::vector<CustomField> defs = {field(3, "C"), CustomField{}, field(1, "C"), field(12, "C"),
                                         field(5, "N"), field(6, "D"),  field(7, "M", "Yes", "No")};
  int above = 0;
  EXPECT_EQ(joinFieldValues(defs, {Value("X"), Value(), Value(" A "), Value("lost"), Value(), Value(), Value()}, &above),
            "A" + S + S + "X" + S);
  EXPECT_EQ(above, 1);  // the value at place 12 is left out
  // With nothing to save, the string keeps its ten separators instead of being cut. Empty text,
  // zero, an empty date and option 0 count as nothing too.
  EXPECT_EQ(joinFieldValues(defs, std::vector<Value>(defs.size())), std::string(10, kFieldEnd));
  EXPECT_EQ(joinFieldValues(defs, {Value(""), Value(), Value(""), Value(), Value(0.0), Value(Date()), Value(0)}),
            std::string(10, kFieldEnd));
  const Date d = Date::fromYmd(2009, 2, 3);
  setDateFormat(DateFormat::american());
  EXPECT_EQ(joinFieldValues(defs, {Value(), Value(), Value(), Value(), Value(12.5), Value(d), Value(2)}),
            S + S + S + S + "12.5" + S + DTOC(d) + S + "2" + S);
  // A typed separator cannot split the string.
  EXPECT_EQ(joinFieldValues({field(1, "C")}, {Value("a" + S + "b")}), "a b" + S);

  // Places count from 1. A place past the last separator reads as empty, and a string without a
  // separator is one piece, so a lone blank comes back unchanged.
  EXPECT_EQ(fieldPiece("A" + S + S + "X" + S, 3), "X");
  EXPECT_EQ(fieldPiece("A" + S + S + "X" + S, 2), "");
  EXPECT_EQ(fieldPiece("A" + S, 7), "");
  EXPECT_EQ(fieldPiece(" ", 1), " ");
}

TEST(ApptFieldLayout, RowsAndWidths) {
  // Rows are 25 apart and the last one sits at 17, so the first of three is at 17 + 2 * 25 = 67.
  EXPECT_EQ(fieldRowY(3, 0), 67);
  EXPECT_EQ(fieldRowY(3, 1), 42);
  EXPECT_EQ(fieldRowY(3, 2), 17);
  // The same number picture gives 110 in a wide box but 70 in one of 60, while text without a
  // picture stays at 230 even in a box of 100. A list takes the box less 150: 386 - 150 = 236.
  struct Case {
    CustomField f;
    int boxWidth, width;
  } cases[] = {
      {field(1, "N", "@$ 999,999.99"), 386, 110}, {field(1, "N", "@$ 999,999.99"), 60, 70},
      {field(1, "N", "9999"), 386, 46},           {field(1, "C"), 386, 230},
      {field(1, "C"), 100, 230},                  {field(1, "D"), 386, 90},
      {field(1, "L"), 386, 236},                  {field(1, "C", "XXXXX"), 386, 45},
  };
  for (const Case& c : cases) EXPECT_EQ(fieldWidth(c.f, c.boxWidth), c.width) << c.f.picture << " in " << c.boxWidth;
}

TEST(ApptFieldValues, OptionsAndListValues) {
  const CustomField opt = field(2, "M", "One", "Two!", "Three");
  EXPECT_EQ(optionStart(opt, ""), (OptionStart{2, 0}));  // shown, not saved unless clicked
  EXPECT_EQ(optionStart(opt, "3"), (OptionStart{3, 3}));
  // The saved number 7 names no option and no caption carries the "!" default mark, so nothing is
  // selected.
  EXPECT_EQ(optionStart(field(2, "T", "A", "B", "C"), "7"), (OptionStart{0, 0}));
  EXPECT_EQ(shownOptionCaption("Two!|"), "Two");
  EXPECT_EQ(optionCaptions(opt).size(), 3u);

  const std::vector<std::string> choices = {"Monthly", "Yearly", "3 Months"};
  // Saved numbers count choices from 1 while the result counts from 0, so "2" gives 1. Numbers
  // outside 1 to 3 match nothing.
  EXPECT_EQ(listChoice(choices, "2"), 1);
  EXPECT_EQ(listChoice(choices, "3 Months"), 2);  // a choice's text first
  EXPECT_EQ(listChoice(choices, "Yearly"), 1);
  EXPECT_EQ(listChoice(choices, "Foo"), std::nullopt);
  EXPECT_EQ(listChoice(choices, "4"), std::nullopt);
  EXPECT_EQ(listChoice(choices, "0"), std::nullopt);
}

TEST(ApptFieldChecks, NumberLimitsAndDateRange) {
  // A limit is itself an accepted value: 1 passes the lower limit 1 and 0 fails. Without limits,
  // negative numbers pass.
  EXPECT_FALSE(numberAccepted(field(1, "N", "999", "1"), 0));
  EXPECT_TRUE(numberAccepted(field(1, "N", "999", "1"), 1));
  EXPECT_FALSE(numberAccepted(field(1, "N", "999", "", "10"), 10.5));
  EXPECT_TRUE(numberAccepted(field(1, "N", "999"), -4));

  setDateFormat(DateFormat::american());
  const Date today = Date::fromYmd(2009, 6, 15);
  const CustomField fromToday = field(1, "D", "today");
  EXPECT_FALSE(dateAccepted(fromToday, today - 1, today));
  EXPECT_TRUE(dateAccepted(fromToday, today, today));
  // An empty date passes the check, so a date field may be left blank.
  EXPECT_TRUE(dateAccepted(fromToday, Date(), today));
  // These limits are read as month/day/year, which is why the American format is set first. The
  // upper limit day itself is accepted.
  const CustomField range = field(1, "D", "01/01/2009", "12/31/2009");
  EXPECT_TRUE(dateAccepted(range, Date::fromYmd(2009, 12, 31), today));
  EXPECT_FALSE(dateAccepted(range, Date::fromYmd(2010, 1, 1), today));
  EXPECT_FALSE(dateAccepted(range, Date::fromYmd(2008, 12, 31), today));
}

}  // namespace
}  // namespace vt::test
