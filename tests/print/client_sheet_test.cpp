// The client data sheet on the recording surface, and its choice of client.
#include "print/client_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "print/print_job.h"
#include "print_fixture.h"
#include "sheet_fixture.h"

namespace vt {
namespace {

using test::yOf;

// The settings are installed as well as passed, so code that reads either sees the same values.
// The fixed date is what makes the footer end in 12/20/09.
std::shared_ptr<RecordingSurface> laySheet(const ClientRecord& c, const Settings& s) {
  installSettings(s);
  auto rs = std::make_shared<RecordingSurface>();
  layClientSheet(*rs, c, s, "Vantrel Appointment Manager", Date::fromYmd(2009, 12, 20));
  return rs;
}

// Compares whole recorded texts, not parts of them: "John Smith" is not found where the sheet drew
// "John Smith (SMTH-0001)".
bool has(const RecordingSurface& rs, const std::string& text) {
  const std::vector<std::string> t = rs.texts();
  return std::find(t.begin(), t.end(), text) != t.end();
}

CustomField field(int position, const std::string& caption, const std::string& type, const std::string& picture = {}) {
  CustomField f;
  f.position = position;
  f.caption = caption;
  f.type = type;
  f.picture = picture;
  return f;
}

TEST(ClientSheet, NameAddressTelephonesAndFooter) {
  Settings s = test::sheetSettings();
  // Adds the code in parentheses after the name, with a dash that the stored id SMTH0001 does not
  // have.
  s.Show_Client_Codes = true;
  const auto rs = laySheet(test::fullClient(), s);
  for (const char* text : {"John Smith (SMTH-0001)", "12 Elm Street", "Apartment 4", "Boston, MA  02134",
                           "Day Phone: (617) 555-0101", "Bus. Phone: (617) 555-0102", "Cell Phone: (617) 555-0103",
                           "Fax Number: (617) 555-0104", "E-Mail:  john@example.com", "Comments:",
                           "Vantrel Appointment Manager: 12/20/09"})
    EXPECT_TRUE(has(*rs, text)) << text;
  // The name line 25 below the start 300 below the top; the frame 20 below the name.
  EXPECT_EQ(yOf(*rs, "John Smith (SMTH-0001)"), 2730 - 300 - 24 - 25);
  const std::vector<int> rules = test::ruleYs(*rs);
  ASSERT_FALSE(rules.empty());
  // Heights are counted upwards, so lower on the page means a smaller number: the name stands at
  // 2381 and the top rule of the frame at 2361.
  EXPECT_EQ(rules.front(), yOf(*rs, "John Smith (SMTH-0001)") - 20);
}

// The sheet puts two blanks between state and postcode, where the clipboard block has one. A
// postcode with neither town nor state gets no line at all.
TEST(ClientSheet, AddressVariants) {
  struct Case {
    std::string city, state, zip;
    bool uk;
    std::string line;  // empty: no place line
  };
  const Case cases[] = {
      {"London", "", "SW1A1AA", true, "London  SW1A 1AA"},
      {"London", "Kent", "SW1A1AA", true, "London  SW1A 1AA"},  // never the county
      {"", "MA ", "02134", false, "MA  02134"},
      {"Boston", "", "02134", false, "Boston  02134"},
      {"", "", "02134", false, ""},
  };
  for (const Case& k : cases) {
    Settings s = test::sheetSettings();
    s.lIsUnitedKingdom = k.uk;
    ClientRecord c = test::fullClient();
    c.city = k.city;
    c.state = k.state;
    c.zipCode = k.zip;
    const auto rs = laySheet(c, s);
    const std::vector<std::string> t = rs->texts();
    const auto apartment = std::find(t.begin(), t.end(), "Apartment 4");
    ASSERT_NE(apartment, t.end());
    // Relies on the texts being recorded in the order they are drawn: whatever follows the second
    // address line is the place line or, where there is none, the first telephone.
    const std::string next = *(apartment + 1);
    if (k.line.empty()) EXPECT_EQ(next, "Day Phone: (617) 555-0101") << k.city << k.state;
    else EXPECT_EQ(next, k.line);
  }
}

TEST(ClientSheet, PersonalLines) {
  Settings s = test::sheetSettings();
  // These captions label values the client already has: the first goes with the spouse's first
  // name, the second with the surname. So "Referred By: SMITH" prints although the "Spouse:" line
  // leaves that surname out.
  s.aSpouseFields = {SpouseField{"Partner", "", "C"}, SpouseField{"Referred By", "@!", "C"}};
  // Captions the same date that the "Spouse DOB" line shows, so 08/03/62 is expected twice.
  s.cSpouseDate = "Anniversary";
  ClientRecord c = test::fullClient();
  c.spouseLast = "SMITH";  // the client's own surname is not repeated
  const auto rs = laySheet(c, s);
  const std::vector<std::string> t = rs->texts();
  const auto dob = std::find(t.begin(), t.end(), "Date of Birth: 05/17/60");
  ASSERT_NE(dob, t.end());
  EXPECT_EQ(std::vector<std::string>(dob, dob + 6),
            (std::vector<std::string>{"Date of Birth: 05/17/60", "Spouse: Mary", "Spouse DOB: 08/03/62",
                                      "Partner: Mary", "Referred By: SMITH", "Anniversary: 08/03/62"}));
  // The two switches take away only the built-in lines; a line with a caption from the settings,
  // such as "Partner", stays.
  s.Show_DOB = false;
  s.Show_Spouse_Data = false;
  const auto off = laySheet(c, s);
  EXPECT_FALSE(has(*off, "Date of Birth: 05/17/60"));
  EXPECT_FALSE(has(*off, "Spouse: Mary"));
  EXPECT_FALSE(has(*off, "Spouse DOB: 08/03/62"));
  EXPECT_TRUE(has(*off, "Partner: Mary"));
}

TEST(ClientSheet, CustomFields) {
  Settings s = test::sheetSettings();
  // A field of type M stores the number of a choice. The picture is the first choice and field5
  // the second, so the stored 2 prints as "Blue Shield". "Plan" has only one choice, and its 7 is
  // printed as it stands.
  CustomField choice = field(1, "Insurance", "M", "None");
  choice.field5 = "Blue Shield";
  choice.field6 = "Medicare";
  s.aClientFields = {choice,
                     field(2, "Balance", "N", "$999,999.99"),
                     field(3, "History", "O"),
                     field(4, "Visits", "N", "9999"),
                     field(5, "Referral", "C"),
                     field(0, "", ""),
                     field(6, "Empty", "C"),
                     field(7, "Plan", "M", "Basic")};
  // The count takes in the blank entry with position 0, which yields no line.
  s.nClientFields = static_cast<int>(s.aClientFields.size());
  ClientRecord c = test::fullClient();
  c.comments = "";
  // Values are separated by the byte DB and found by the field's position, not its place in the
  // list: "Plan" is the eighth entry but takes the seventh value. The sixth value is empty, so
  // "Empty" is left out. The literals are split because a hex escape runs on over following hex
  // digits and would swallow the 1 of 1234.5.
  c.userData = "2\xDB" "1234.5\xDB" "Knee surgery in 2001\xDB" "12\xDB" "Dr. Who\xDB\xDB" "7";
  const auto rs = laySheet(c, s);
  // Joins the two parts of each line with a bar, to show that only the type O field puts its value
  // in the paragraph and leaves the text as a bare caption.
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    for (const ClientFieldLine& l : clientFieldLines(c, s)) out.push_back(l.text + "|" + l.paragraph);
    return out;
  }();
  EXPECT_EQ(lines, (std::vector<std::string>{"Insurance: Blue Shield|", "Balance: $1,234.50|", "History: |Knee surgery in 2001",
                                              "Visits: 12|", "Referral: Dr. Who|", "Plan: 7|"}));
  for (const char* text : {"Insurance: Blue Shield", "Balance: $1,234.50", "History:", "Visits: 12", "Referral: Dr. Who"})
    EXPECT_TRUE(has(*rs, text)) << text;
  EXPECT_TRUE(has(*rs, "Knee ")) << "the open text as a paragraph";
  EXPECT_FALSE(has(*rs, "Empty:"));
}

TEST(ClientSheet, WithoutCustomFieldsTheFrameEnds75BelowTheLastLine) {
  Settings s = test::sheetSettings();
  // The count decides, not the list: the one field below has a caption and a value but must not
  // print.
  s.nClientFields = 0;
  s.aClientFields = {field(1, "Referral", "C")};
  ClientRecord c = test::fullClient();
  c.comments = "";
  c.userData = "Dr. Who";
  c.dayPhone = c.busPhone = c.cellPhone = c.fax = c.email = "";
  // Leaves the date of birth as the last line above the frame's bottom, the line the distance of
  // 75 is measured from.
  s.Show_Spouse_Data = false;
  const auto rs = laySheet(c, s);
  EXPECT_FALSE(has(*rs, "Referral: Dr. Who"));
  const std::vector<int> rules = test::ruleYs(*rs);
  ASSERT_EQ(rules.size(), 4u);  // frame top, two separators, frame bottom
  EXPECT_EQ(rules.back(), yOf(*rs, "Date of Birth: 05/17/60") - 75);
  EXPECT_EQ(rules[2], rules[1] - 30) << "no telephone or e-mail lines: separators 30 apart";
}

TEST(ClientSheet, ALongSheetGoesOnOverANewPageInAFrameOfItsOwn) {
  Settings s = test::sheetSettings();
  std::string values;
  for (int p = 1; p <= 15; ++p) {
    s.aClientFields.push_back(field(p, "Field " + std::to_string(p), "O"));
    // The separator stands between values, so the first field gets none before it; one there would
    // shift each note by a field.
    values += p > 1 ? "\xDB" : "";
    for (int k = 0; k < 4; ++k)
      values += "A long note that runs over more than one line of the sheet, so that fifteen cannot stand on a page. ";
  }
  s.nClientFields = 15;
  ClientRecord c = test::fullClient();
  c.userData = values;
  const auto rs = laySheet(c, s);
  const auto& operations = rs->operations();
  // One page change means two pages, which is why two footers are expected below.
  EXPECT_EQ(std::count(operations.begin(), operations.end(), "page"), 1);
  EXPECT_TRUE(has(*rs, "Field 15:"));
  EXPECT_FALSE(has(*rs, "...")) << "every paragraph whole";
  std::vector<std::string> footers;
  for (const std::string& t : rs->texts())
    if (t == "Vantrel Appointment Manager: 12/20/09") footers.push_back(t);
  EXPECT_EQ(footers.size(), 2u);
  for (const test::Op& op : test::ops(*rs)) {
    // The footer stands outside the frame and is exempt from the height check.
    if (op.kind != "text" || op.text.rfind("Vantrel", 0) == 0) continue;
    EXPECT_GE(op.n.at(1), 150) << op.text;  // nothing below the frame's bottom
  }
}

// Runs the whole print command with recorders in place of a printer. Each opened surface is kept
// in surfaces_, so a test can read it after the job, and an empty list shows that no printing was
// begun.
class ClientSheetRun : public test::PrintFixture {
 protected:
  void SetUp() override {
    test::PrintFixture::SetUp();
    installSettings(test::sheetSettings());
    clients_.add(test::fullClient());
    printClientLookup() = clients_.lookup();
    printSeams().openSurface = [this](bool, bool) {
      surfaces_.push_back(std::make_shared<RecordingSurface>());
      return surfaces_.back();
    };
  }
  void TearDown() override {
    resetPrintClientLookup();
    test::PrintFixture::TearDown();
  }
  test::Clients clients_;
  std::vector<std::shared_ptr<RecordingSurface>> surfaces_;
};

TEST_F(ClientSheetRun, FreeRowsTasksAndBreaksAreRefusedWithTheClinkAndSaidWhy) {
  for (const char* key : {"", "%Task003", "%Break01"}) PRINTCLIENTDATA(std::string_view(key));
  EXPECT_TRUE(surfaces_.empty());
  EXPECT_EQ(alerts_, std::vector<std::string>(3, "This Row Holds No Client Appointment:|Put the Cursor on an "
                                                 "Appointment|to Print Its Client's Information."));
  // The sound is recorded with the alert here, one for each refused key.
  EXPECT_EQ(alertWaves_, std::vector<std::string>(3, "Update.Wav"));
}

TEST_F(ClientSheetRun, AClientNotOnFileIsTold) {
  PRINTCLIENTDATA("ZZZZ9999");
  // The client is looked up before a surface is opened, so an unknown id costs no empty page.
  EXPECT_TRUE(surfaces_.empty());
  EXPECT_EQ(alerts_, std::vector<std::string>{"Can't Locate Record for Client #ZZZZ9999"});
}

TEST_F(ClientSheetRun, TheClientOfTheSlotPrints) {
  PRINTCLIENTDATA("SMTH0001");
  ASSERT_EQ(surfaces_.size(), 1u);
  // An exact match, so it also shows that these settings leave the client code off the name line.
  EXPECT_TRUE(has(*surfaces_[0], "John Smith"));
  EXPECT_EQ(sound_->played().back(), "Ding.Wav");
}

}  // namespace
}  // namespace vt
