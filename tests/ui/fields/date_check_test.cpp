// The date check of a date field and the completion of a date typed without its year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regional_fixture.h"
#include "ui/fields/picture_field_model.h"

namespace vt {
namespace {

using test::RegionalScope;

struct DateCheckCase {
  const char* name;
  RegionalSettings region;
  std::string text;
  bool accepted;
  std::vector<std::string> messages;
};

RegionalSettings withSeparator(RegionalSettings r, char sep) {
  r.dateSeparator = sep;
  return r;
}

TEST(DateCheck, MessagesNameTheWrongPartInTheFieldsLayout) {
  RegionalSettings mdy = test::usRegion(), dmy = test::dayFirstRegion();
  RegionalSettings ymd4 = withSeparator(test::continentalRegion(), '/');
  RegionalSettings ymd2 = ymd4;
  ymd2.fourDigitYears = false;
  const std::vector<DateCheckCase> cases = {
      {"month out of range", mdy, "13/05/09", false,
       {"Bad date format! Month MM/DD/YY", "Bad date format! Unable to parse."}},
      {"day out of range", mdy, "12/32/09", false, {"Bad date format! Day MM/DD/YY"}},
      {"month and day", mdy, "00/00/09", false,
       {"Bad date format! Month MM/DD/YY", "Bad date format! Day MM/DD/YY"}},
      {"good month first", mdy, "12/25/09", true, {}},
      {"good day first", dmy, "31/12/09", true, {}},
      {"good day first, four digits", dmy, "31/12/2009", true, {}},
      {"first separator missing", dmy, "31-12-09", false, {"Bad date format! Missing Delimiter."}},
      {"second separator missing", dmy, "31/12-09", false, {"Bad date format! Missing Delimiter."}},
      {"day first, month wrong", dmy, "12/13/09", false,
       {"Bad date format! Month DD/MM/YY", "Bad date format! Unable to parse."}},
      {"not a day of its month", dmy, "31/02/09", false, {"Bad date format! There Is No Day 31 in February 2009."}},
      {"not a day of its month, month first", mdy, "02/30/27", false,
       {"Bad date format! There Is No Day 30 in February 2027."}},
      {"February 29 outside a leap year", mdy, "02/29/2027", false,
       {"Bad date format! There Is No Day 29 in February 2027."}},
      {"February 29 of a leap year", mdy, "02/29/2028", true, {}},
      {"not a day of its month, year first", ymd4, "2027/06/31", false,
       {"Bad date format! There Is No Day 31 in June 2027."}},
      {"year first, four digits", ymd4, "2009/12/21", true, {}},
      {"year first, two digits", ymd2, "09/12/21", true, {}},
      {"year first, month wrong", ymd2, "09/13/21", false,
       {"Bad date format! Month YY/MM/DD", "Bad date format! Unable to parse."}},
      {"year first, day wrong", ymd4, "2009/12/32", false, {"Bad date format! Day YYYY/MM/DD"}},
      {"blank date", mdy, "  /  /  ", true, {}},
      {"empty text", mdy, "", true, {}},
      {"messages use the field's separator", withSeparator(dmy, '.'), "31.13.09", false,
       {"Bad date format! Month DD.MM.YY", "Bad date format! Unable to parse."}},
      {"slash is no delimiter with dots", withSeparator(dmy, '.'), "31/12/09", false,
       {"Bad date format! Missing Delimiter."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegionalScope scope(c.region);
    PictureFieldModel f;
    f.SetPicture("@D");
    std::vector<std::string> shown;
    f.ShowMessage = [&](const std::string& m) { shown.push_back(m); };
    f.SetText(c.text);
    EXPECT_EQ(SLEVALIDATEDATE(f), c.accepted);
    EXPECT_EQ(shown, c.messages);
  }
}

TEST(DateCheck, MonthAndDayWithoutYearPassTheCheck) {
  RegionalScope scope(test::usRegion());
  PictureFieldModel f;
  f.SetPicture("@D");
  std::vector<std::string> shown;
  f.ShowMessage = [&](const std::string& m) { shown.push_back(m); };
  f.SetText("12/25/  ");
  EXPECT_TRUE(SLEVALIDATEDATE(f));
  EXPECT_TRUE(shown.empty());
}

struct CompletionCase {
  const char* name;
  RegionalSettings region;
  std::string text;
  Date want;  // empty: the field is cleared
  std::string wantText;
};

TEST(DateCompletion, FillsTheYearOrReadsItUnderTheEpoch) {
  const Date today = Date::fromYmd(2025, 6, 1);  // not a leap year
  const RegionalSettings mdy = test::usRegion(), dmy = test::dayFirstRegion();
  RegionalSettings mdy4 = mdy;
  mdy4.fourDigitYears = true;
  const RegionalSettings ymd = withSeparator(test::continentalRegion(), '/');
  const std::vector<CompletionCase> cases = {
      {"month and day", mdy, "12/25/", Date::fromYmd(2025, 12, 25), "12/25/25"},
      {"month and day, blanks kept", mdy4, "12/25/    ", Date::fromYmd(2025, 12, 25), "12/25/2025"},
      {"day and month", dmy, "25/12/", Date::fromYmd(2025, 12, 25), "25/12/2025"},
      {"no leap day this year", mdy4, "02/29/    ", Date(), ""},
      {"two-digit year", mdy4, "12/25/09", Date::fromYmd(2009, 12, 25), "12/25/2009"},
      {"two-digit year, day first", dmy, "25/12/09", Date::fromYmd(2009, 12, 25), "25/12/2009"},
      {"two-digit year far back", dmy, "25/12/40", Date::fromYmd(1940, 12, 25), "25/12/1940"},
      {"four-digit year unchanged", dmy, "25/12/2009", Date::fromYmd(2009, 12, 25), "25/12/2009"},
      {"empty field cleared", dmy, "  /  /    ", Date(), ""},
      {"year first without year", ymd, "    /12/25", Date::fromYmd(2025, 12, 25), "2025/12/25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegionalScope scope(c.region);
    setDateEpoch(defaultDateEpoch(2025));
    PictureFieldModel f;
    f.SetPicture("@D");
    f.Create();
    f.SetData(Date::fromYmd(2001, 1, 1));
    f.SetText(c.text);
    EXPECT_FALSE(ASSUMECURRENTYEAR(f, today));
    EXPECT_EQ(f.EditBuffer(), c.wantText);
    FieldValue v = f.GetData();
    ASSERT_EQ(valueKind(v), 'D');
    EXPECT_EQ(std::get<Date>(v), c.want);
    if (c.want.isEmpty()) {
      EXPECT_EQ(valueKind(f.OrgValue), 'D');  // cleared to the empty date
    }
  }
}

}  // namespace
}  // namespace vt
