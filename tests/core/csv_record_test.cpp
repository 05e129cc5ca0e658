/*
 * Pins down the text CSVFIELD makes of a single value and the comma or line end it puts after it.
 * The type of the value picks the form: a number with four decimals, Yes or No, a quoted text, or
 * a date in the process-wide order. That date format is shared state, so each test sets it before
 * the first call and the fixture puts the American one back.
 */
#include "core/csv_record.h"

#include <gtest/gtest.h>

#include "core/date.h"

namespace vt {
namespace {

class CsvFieldTest : public ::testing::Test {
 protected:
  void TearDown() override { setDateFormat(DateFormat::american()); }
};

TEST_F(CsvFieldTest, EachTypeWithItsTerminator) {
  setDateFormat(DateFormat::dayFirst());
  struct Case {
    Value value;
    bool last;
    const char* expected;
  };
  // 1.00005 goes away from zero to 1.0001 and its negative to -1.0001, 9.99995 carries into
  // 10.0000, and -0.00001 comes out as zero without its minus. A blank text keeps its pair of
  // quotes, while an empty date leaves nothing before the comma.
  const Case cases[] = {
      {Value(0.0), false, "0.0000,"},
      {Value(12.5), false, "12.5000,"},
      {Value(-3), false, "-3.0000,"},
      {Value(1.23456), false, "1.2346,"},
      {Value(-0.5), false, "-0.5000,"},
      {Value(7), false, "7.0000,"},
      {Value(1.00005), false, "1.0001,"},
      {Value(-1.00005), false, "-1.0001,"},
      {Value(-0.00001), false, "0.0000,"},
      {Value(9.99995), false, "10.0000,"},
      {Value(12345678901.5), false, "12345678901.5000,"},
      {Value(true), true, "Yes\r\n"},
      {Value(false), false, "No,"},
      {Value(" Bob "), false, "\"Bob\","},
      {Value("   "), false, "\"\","},
      {Value(""), true, "\"\"\r\n"},
      {Value::memo("line one\r\nline two"), false, "\"line one\r\nline two\","},
      {Value("5\" wide"), false, "\"5\"\" wide\","},
      {Value(" a \"b, c\" d "), false, "\"a \"\"b, c\"\" d\","},
      {Value(Date()), false, ","},
      {Value(Date::fromYmd(2008, 3, 21)), true, "21/03/2008\r\n"},
      {Value(), false, "\"\","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(CSVFIELD(c.value, c.last), c.expected);
  }
}

TEST_F(CsvFieldTest, DatesFollowTheCurrentOrderWithFourDigitYears) {
  setDateFormat(DateFormat::american());
  EXPECT_EQ(CSVFIELD(Value(Date::fromYmd(2008, 3, 21))), "03/21/2008,");
  EXPECT_EQ(CSVFIELD(Value(Date::fromYmd(1940, 6, 23))), "06/23/1940,");
  EXPECT_EQ(CSVFIELD(Value(Date())), ",");
  // The American format has two-digit years, yet the dates above came out with four. Here the
  // format itself asks for four, and the text must stay the same.
  setDateFormat({DateFormat::Order::MonthFirst, true, '/'});
  EXPECT_EQ(CSVFIELD(Value(Date::fromYmd(2008, 3, 21)), true), "03/21/2008\r\n");
}

TEST_F(CsvFieldTest, ARecordIsItsFieldsInOrder) {
  setDateFormat(DateFormat::dayFirst());
  // Each field brings its own terminator, so a record is plain concatenation and only the last
  // call passes true.
  const std::string record = CSVFIELD(" Bob ") + CSVFIELD(Value(Date())) + CSVFIELD(true) + CSVFIELD(7, true);
  EXPECT_EQ(record, "\"Bob\",,Yes,7.0000\r\n");
}

}  // namespace
}  // namespace vt
