// The texts of mailing labels, post-card addresses and birthday lines.
#include "mail/labels/label_text.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace vt::labels {
namespace {

ClientRecord client(std::string first, std::string last, std::string spouseFirst = "",
                    std::string spouseLast = "") {
  ClientRecord c;
  c.firstName = std::move(first);
  c.lastName = std::move(last);
  c.spouseFirst = std::move(spouseFirst);
  c.spouseLast = std::move(spouseLast);
  c.city = "Springfield";
  c.state = "IL";
  c.zipCode = "62701";
  return c;
}

TEST(LabelText, NamePartAndRecord) {
  struct Case {
    ClientRecord c;
    bool showSpouse;
    std::vector<std::string> nameLines;
    std::string recordName;
  };
  const Case cases[] = {
      {client("John", "Smith", "Jane"), true, {"Mr. & Mrs. John Smith"}, "Mr. & Mrs. John Smith"},
      {client("John", "Smith", "Jane", "Smith-Jones"), true, {"Mr. & Mrs. John Smith"}, "Mr. & Mrs. John Smith"},
      {client("Christopher", "Worthington", "Ann"), true, {"Mr. & Mrs. C. Worthington"},
       "Mr. & Mrs. Christopher Worthington"},
      {client("Christopher", "Featherstonehaugh", "Ann"), true, {"Mr/Mrs C. Featherstonehaugh"},
       "Mr. & Mrs. Christopher Featherstonehaugh"},
      {client("John", "Smith", "Jane", "Doe"), true, {"John Smith and ", "Jane Doe"}, "John Smith and Jane Doe"},
      {client("John", "Smith", "Jane", "Doe"), false, {"John Smith"}, "John Smith"},
      {client("John", "Smith"), true, {"John Smith"}, "John Smith"},
  };
  for (const Case& k : cases) {
    Settings s;
    s.Show_Spouse_Data = k.showSpouse;
    LabelData d = CLIENTLABELDATA(k.c, s);
    ASSERT_EQ(d.lines.size(), k.nameLines.size() + 1) << k.recordName;
    for (size_t i = 0; i < k.nameLines.size(); ++i) EXPECT_EQ(d.lines[i], k.nameLines[i]);
    EXPECT_EQ(d.record.name, k.recordName);
    EXPECT_EQ(d.lines.back(), "Springfield, IL   62701");
    EXPECT_EQ(LABELFONT(d, 1), 1);
    EXPECT_EQ(LABELFONT(d, 2), k.nameLines.size() == 2 ? 1 : 2);
  }
}

TEST(LabelText, AddressAndCityLines) {
  Settings s;
  ClientRecord c = client("John", "Smith", "Jane", "Doe");
  c.address1 = "1 Main St   ";
  c.address2 = "Apt 4";
  LabelData d = CLIENTLABELDATA(c, s);
  EXPECT_EQ(d.lines, (std::vector<std::string>{"John Smith and ", "Jane Doe", "1 Main St", "Apt 4",
                                               "Springfield, IL   62701"}));
  EXPECT_EQ(d.record, (LabelRecord{"John Smith and Jane Doe", "1 Main St", "Apt 4", "Springfield, IL   62701"}));
  for (int line = 3; line <= 5; ++line) EXPECT_EQ(LABELFONT(d, line), 2);

  c.address1.clear();
  c.city.clear();
  EXPECT_EQ(CLIENTLABELDATA(c, s).lines.back(), "IL   62701");
  EXPECT_EQ(CLIENTLABELDATA(c, s).record.address1, "");
  EXPECT_EQ(CLIENTLABELDATA(c, s).record.address2, "Apt 4");
  c.city = "Springfield";
  c.state.clear();
  EXPECT_EQ(CLIENTLABELDATA(c, s).lines.back(), "Springfield, 62701");
  c.zipCode = "627011234";
  EXPECT_EQ(CLIENTLABELDATA(c, s).lines.back(), "Springfield, 62701-1234");
}

TEST(LabelText, NameKey) {
  EXPECT_EQ(LABELINDEX("John", "Smith", 24), "SMITH,JOHN" + std::string(14, ' '));
  EXPECT_EQ(LABELINDEX("John  ", "", 24), "JOHN" + std::string(20, ' '));
  EXPECT_EQ(LABELINDEX("Christopher", "Featherstonehaugh", 19), "FEATHERSTONEHAUGH,C");
  EXPECT_EQ(LABELINDEX("", "", 5), "     ");
}

TEST(LabelText, PostCardAddress) {
  Settings s;
  ClientRecord c = client("Mary", "Brown");
  EXPECT_EQ(CLIENTADDRESS(c, s), (std::vector<std::string>{"Mary Brown", "Springfield, IL  62701"}));
  c.address1 = "9 Elm";
  c.address2 = "Suite 2";
  EXPECT_EQ(CLIENTADDRESS(c, s).size(), 4u);
  EXPECT_EQ(CLIENTADDRESS(c, s)[2], "Suite 2");
}

std::vector<std::string> columns(const std::string& line) {
  std::vector<std::string> out(1);
  for (char ch : line) {
    if (ch == '\t') out.emplace_back();
    else out.back().push_back(ch);
  }
  return out;
}

TEST(BirthdayLines, ColumnsClientBeforeSpouseAndNames) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  Settings s;
  EXPECT_EQ(columns(birthdayHeader()),
            (std::vector<std::string>{"Full_Name", "First_Name", "Last_Name", "Address_1", "Address_2", "City",
                                      "State", "Zipcode", "BirthDate", "DayOfMonth", "BirthYear", "DayOfWeek"}));
  ClientRecord c = client("Mary Ann", "Brown", "Tom", "");
  c.address1 = "1\tMain\r\nSt";
  c.dob = Date::fromYmd(1962, 3, 5);
  c.spouseDob = Date::fromYmd(1960, 3, 20);
  auto lines = birthdayLines(c, 3, s);
  ASSERT_EQ(lines.size(), 2u);
  auto client = columns(lines[0]);
  ASSERT_EQ(client.size(), 12u);
  EXPECT_EQ(client[0], "Mary Ann Brown");
  EXPECT_EQ(client[1], "Mary");
  EXPECT_EQ(client[3], "1 Main  St");
  // The year in four digits, in the office's date order: a spreadsheet would read "62" as 2062.
  setDateFormat(DateFormat::american());
  EXPECT_EQ(columns(birthdayLines(c, 3, s)[0])[8], "03/05/1962");
  setDateFormat(DateFormat::dayFirst());
  EXPECT_EQ(columns(birthdayLines(c, 3, s)[0])[8], "05/03/1962");
  setDateFormat(DateFormat::american());
  EXPECT_EQ(client[9], "5");
  EXPECT_EQ(client[10], "1962");
  EXPECT_EQ(client[11], "Monday");
  auto spouse = columns(lines[1]);
  EXPECT_EQ(spouse[0], "Tom Brown");
  EXPECT_EQ(spouse[2], "Brown");
  EXPECT_EQ(spouse[11], "Sunday");

  EXPECT_TRUE(birthdayLines(c, 4, s).empty());
  c.dob = Date();
  c.spouseDob = Date();
  EXPECT_TRUE(birthdayLines(c, 1, s).empty());  // an empty date never matches
  c.firstName = "";
  c.dob = Date::fromYmd(1970, 1, 1);
  EXPECT_EQ(birthdayLines(c, 1, s).at(0).substr(0, 6), " Brown");
}

}  // namespace
}  // namespace vt::labels
