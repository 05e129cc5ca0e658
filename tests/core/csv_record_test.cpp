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
    EmptyDate mode;
    const char* expected;
  };
  const Case cases[] = {
      {Value(0.0), false, EmptyDate::Nothing, "0.0000,"},
      {Value(12.5), false, EmptyDate::Nothing, "12.5000,"},
      {Value(-3), false, EmptyDate::Nothing, "-3.0000,"},
      {Value(1.23456), false, EmptyDate::Nothing, "1.2346,"},
      {Value(-0.5), false, EmptyDate::Nothing, "-0.5000,"},
      {Value(7), false, EmptyDate::Nothing, "7.0000,"},
      {Value(1.00005), false, EmptyDate::Nothing, "1.0001,"},
      {Value(-1.00005), false, EmptyDate::Nothing, "-1.0001,"},
      {Value(-0.00001), false, EmptyDate::Nothing, "0.0000,"},
      {Value(9.99995), false, EmptyDate::Nothing, "10.0000,"},
      {Value(12345678901.5), false, EmptyDate::Nothing, "12345678901.5000,"},
      {Value(true), true, EmptyDate::Nothing, "Yes\r\n"},
      {Value(false), false, EmptyDate::Nothing, "No,"},
      {Value(" Bob "), false, EmptyDate::Nothing, "\"Bob\","},
      {Value("   "), false, EmptyDate::Nothing, "\"\","},
      {Value(""), true, EmptyDate::Nothing, "\"\"\r\n"},
      {Value::memo("line one\r\nline two"), false, EmptyDate::Nothing, "\"line one\r\nline two\","},
      {Value("5\" wide"), false, EmptyDate::Nothing, "\"5\"\" wide\","},
      {Value(" a \"b, c\" d "), false, EmptyDate::Nothing, "\"a \"\"b, c\"\" d\","},
      {Value(Date()), false, EmptyDate::Nothing, ","},
      {Value(Date()), false, EmptyDate::BlankText, "  /  /    ,"},
      {Value(Date::fromYmd(2008, 3, 21)), true, EmptyDate::BlankText, "21/03/2008\r\n"},
      {Value(), false, EmptyDate::Nothing, "\"\","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(CSVFIELD(c.value, c.last, c.mode), c.expected);
  }
}

TEST_F(CsvFieldTest, DatesFollowTheCurrentOrderWithFourDigitYears) {
  setDateFormat(DateFormat::american());
  EXPECT_EQ(CSVFIELD(Value(Date::fromYmd(2008, 3, 21))), "03/21/2008,");
  EXPECT_EQ(CSVFIELD(Value(Date::fromYmd(1940, 6, 23))), "06/23/1940,");
  EXPECT_EQ(CSVFIELD(Value(Date()), false, EmptyDate::BlankText), "  /  /    ,");
  setDateFormat({DateFormat::Order::MonthFirst, true, '/'});
  EXPECT_EQ(CSVFIELD(Value(Date::fromYmd(2008, 3, 21)), true), "03/21/2008\r\n");
}

TEST_F(CsvFieldTest, ARecordIsItsFieldsInOrder) {
  setDateFormat(DateFormat::dayFirst());
  const std::string priv = CSVFIELD(" Bob ", false, EmptyDate::BlankText) +
                           CSVFIELD(Value(Date()), false, EmptyDate::BlankText) +
                           CSVFIELD(true, false, EmptyDate::BlankText) + CSVFIELD(7, true, EmptyDate::BlankText);
  EXPECT_EQ(priv, "\"Bob\",  /  /    ,Yes,7.0000\r\n");
  const std::string shared = CSVFIELD(" Bob ") + CSVFIELD(Value(Date())) + CSVFIELD(true) + CSVFIELD(7, true);
  EXPECT_EQ(shared, "\"Bob\",,Yes,7.0000\r\n");
}

}  // namespace
}  // namespace vt
