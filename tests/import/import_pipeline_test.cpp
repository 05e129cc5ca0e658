// The field map, the conversion of source records, client codes, the duplicate test and merge.

#include <random>
#include <tuple>

#include "../data/data_fixture.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "import/import_pipeline.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;
using Fields = std::vector<std::string>;

// The targets of the rows that come up with a column, as {target, column}.
std::vector<std::pair<int, int>> chosen(const Settings& s, const Fields& names, bool prefPhone = true) {
  const auto rows = importFieldMap(s, prefPhone);
  const auto columns = chooseImportColumns(rows, names);
  std::vector<std::pair<int, int>> out;
  for (size_t i = 0; i < rows.size(); ++i)
    if (columns[i] > 0) out.emplace_back(rows[i].target, columns[i]);
  return out;
}

std::vector<int> targets(const Settings& s, bool prefPhone) {
  std::vector<int> out;
  for (const auto& r : importFieldMap(s, prefPhone)) out.push_back(r.target);
  return out;
}

using Pairs = std::vector<std::pair<int, int>>;

vt::CustomField field(int position, const char* caption) {
  CustomField f;
  f.position = position;
  f.caption = caption;
  return f;
}

TEST(ImportFieldMap, ChoosesColumnsByName) {
  Settings s;
  EXPECT_EQ(chosen(s, {"First_Name", "LAST NAME", "Zip"}), (Pairs{{1, 1}, {2, 2}, {7, 3}}));
  // 'Name' fits the first-name row first; 'First Name' then goes to the spouse's first name.
  EXPECT_EQ(chosen(s, {"Name", "First Name"}), (Pairs{{1, 1}, {15, 2}}));
  s.Show_Spouse_Data = false;
  EXPECT_EQ(chosen(s, {"Name", "First Name"}), (Pairs{{1, 1}}));
  EXPECT_EQ(chosen(s, {"Phone", "Home Phone"}), (Pairs{{8, 1}}));
  EXPECT_EQ(chosen(s, {"Email", "E Mail", "E-Mail"}), (Pairs{{12, 1}}));
  EXPECT_EQ(chosen(s, {"E Mail"}), (Pairs{{12, 1}}));
  // A spreadsheet's "E-mail" column is the e-mail address too.
  EXPECT_EQ(chosen(s, {"First Name", "Last Name", "E-mail"}), (Pairs{{1, 1}, {2, 2}, {12, 3}}));
  EXPECT_EQ(chosen(s, {"Zip-Code", "Date-of-Birth"}), (Pairs{{7, 1}, {13, 2}}));
  EXPECT_EQ(chosen(s, {"", "Comments"}), (Pairs{{18, 2}}));  // an empty name fits nothing
  // 'SpouseDate' fits the user date row only through the date's label.
  s.cSpouseDate = "Anniversary";
  EXPECT_EQ(chosen(s, {"SpouseDate"}), Pairs{});
  s.cSpouseDate = "Spouse Date";
  EXPECT_EQ(chosen(s, {"SpouseDate"}), (Pairs{{17, 1}}));
}

TEST(ImportFieldMap, BuildsTheRowsTheSettingsAsk) {
  Settings s;
  EXPECT_EQ(targets(s, true), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 19, 11, 12, 13, 14, 15, 16, 17, 18}));
  s.Show_Spouse_Data = false;
  EXPECT_EQ(targets(s, false), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18}));
  s.aSpouseFields = {SpouseField{"Referred By", "", "C"}};
  s.aClientFields = {field(1, "Insurer"), field(0, ""), field(3, "Policy")};
  s.nClientFields = 3;
  const auto rows = importFieldMap(s, false);
  EXPECT_EQ(targets(s, false), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20}));
  EXPECT_EQ(rows[14].caption, "Referred By");
  EXPECT_EQ(rows.back().caption, "Policy");
  EXPECT_EQ(rows.back().customPosition, 3);
  EXPECT_EQ(targets(s, true).back(), 21);
  EXPECT_EQ(chosen(s, {"referred by", "POLICY"}, false), (Pairs{{15, 1}, {20, 2}}));
}

TEST(ImportConversion, TelephonesPostalCodesAndCodePrefixes) {
  for (const auto& [in, out] : {std::pair{"(555) 123-4567", "5551234567"}, std::pair{"1-800-555-0100", "8005550100"},
                                std::pair{"555-0100", "2125550100"}, std::pair{"n/a", ""}, std::pair{"", ""}}) {
    SCOPED_TRACE(in);
    EXPECT_EQ(importPhone(in, "212"), out);
  }
  EXPECT_EQ(importZipCode("12345-6789", false), "123456789");
  EXPECT_EQ(importZipCode("ab1c 2de", true), "AB1C2DE");
  EXPECT_EQ(importZipCode("A1B 2CD", true), "A1B 2CD");
  EXPECT_EQ(importCodePrefix("SmithJohn"), "SMTH");
  EXPECT_EQ(importCodePrefix("EauIo"), "0000");
  EXPECT_EQ(importCodePrefix("3M"), "3M00");
  EXPECT_EQ(importCodePrefix("O'Brien-Lee"), "BRNL");
  // A code is in capitals whatever the letters: the code page's own capitals, else the letter
  // without its accent (an accented vowel is a vowel).
  for (const auto& [name, prefix, dbase] :
       {std::tuple{"Lef\x8Avre" "Anne", "LFVR", "LFVR"}, std::tuple{"C\x93t\x82" "Luc", "CT\x90L", "CT\x90L"},
        std::tuple{"M\x81ller" "Hans", "M\x9ALL", "M\x9ALL"},
        std::tuple{"\xA4\xA3\xA4" "ez", "\xA5\xA5Z0", "\xA5\xA5Z0"},
        std::tuple{"Stra\xE1" "e", "STRS", "STRS"}, std::tuple{"\x87" "a.", "\x80" "000", "\x80" ".00"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(importCodePrefix(name), prefix);
    EXPECT_EQ(importCodePrefix(name, kDBaseCodeStrip), dbase);
  }
}

// A date followed by its time of day, as the client export writes a datetime, gives its day, in
// the office's date order; anything after a date but a time of day leaves it as no date.
TEST(ImportConversion, ADateWithATimeOfDayGivesItsDay) {
  const Date leap = Date::fromYmd(2024, 2, 29);
  const struct {
    DateFormat format;
    const char* text;
    Date date;
  } cases[] = {
      {DateFormat::american(), "02/29/2024 23:59:59", leap},
      {DateFormat::american(), " 2/29/2024  11:59 pm ", leap},
      {DateFormat::american(), "02/29/2024 00:00:00.250", leap},
      {DateFormat::american(), "02/29/2024", leap},
      {DateFormat::american(), "02/29/24 07:05", leap},
      {DateFormat::dayFirst(), "29/02/2024 23:59:59", leap},
      {DateFormat::american(), "02/30/2024 10:00:00", Date()},
      {DateFormat::american(), "02/29/2024 23:59:59 and more", Date()},
      {DateFormat::american(), "02/29/2024 23:5", Date()},
      {DateFormat::american(), "13/45/2000", Date()},
      {DateFormat::american(), "", Date()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    setDateFormat(c.format);
    EXPECT_EQ(importDate(c.text), c.date);
  }
  setDateFormat(DateFormat::american());
}

// A telephone number is what the text parser leaves of it with the telephone strip set, less a
// leading "1" and with the area code before a short one; values of plain characters take a
// shorter way there, which must come out the same for every such value.
TEST(ImportConversion, TelephonesOfPlainCharactersComeOutAsTheTextParserLeavesThem) {
  const std::string_view strip = " ()-[]/\\ABCDEFGHIJKLMNOPQRSTUVWXYZ#@*!?$%&_:;}{<>.,";
  const auto parsed = [&](const std::string& value) -> std::string {
    if (value.find_first_of("0123456789") == std::string::npos) return {};
    std::string phone = TEXTPARSER(value, strip);
    if (!phone.empty() && phone[0] == '1') phone.erase(0, 1);
    return phone.size() < 10 ? "212" + phone : phone;
  };
  std::vector<std::string> values = {"5", " 5 ", "x5", "1", "15", "(5)", "O'5", "Mc5", "5 'S", "5\t", "\t5 x",
                                     "+1 (555) 123-4567", "555.123.4567 ext. 89", "2 ' 3", "5\"", "=5", "~5~"};
  std::mt19937 rng(114);
  const std::string_view alphabet = "0123456789 -()./+'\"=~^|`\t\r#,;abcmosxyzABCMOSX";
  for (int n = 0; n < 5000; ++n) {
    std::string v;
    for (unsigned k = rng() % 16; k > 0; --k) v += alphabet[rng() % alphabet.size()];
    values.push_back(v);
  }
  for (const std::string& v : values) EXPECT_EQ(importPhone(v, "212"), parsed(v)) << "[" << v << "]";
}

class ImportTable : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.cDefault_Area_Code = "212";
    s.nClientFields = 3;
    s.aClientFields = {field(1, "One"), field(2, "Two"), field(3, "Three")};
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    clients().setOrder("ClientCode");
  }
  WorkArea& clients() { return dataTables().select(kClientAlias); }

  // A context whose targets take the columns given, in the order of `targetsInOrder`.
  static ImportContext mapped(std::initializer_list<int> targetsInOrder, std::vector<ImportContext::CustomColumn> custom = {}) {
    ImportContext ctx;
    int column = 1;
    for (int t : targetsInOrder) {
      if (static_cast<int>(ctx.aMapping.size()) <= t) ctx.aMapping.resize(static_cast<size_t>(t) + 1, -1);
      ctx.aMapping[static_cast<size_t>(t)] = column++;
    }
    ctx.aCustomFieldMap = std::move(custom);
    return ctx;
  }
  ImportRecord convert(const ImportContext& ctx, const Fields& record) { return GETIMPORTDATA(ctx, record, clients()); }
  void store(const ImportContext& ctx, const Fields& record) {
    MERGEIMPORTDATA(ctx, convert(ctx, record), true, clients());
  }
};

TEST_F(ImportTable, ConvertsEachTarget) {
  const ImportContext ctx = mapped({1, 2, 3, 4, 6, 7, 8, 12, 13, 14, 18});
  const std::string M(1, '\x8D');
  ImportRecord r = convert(ctx, {"john", "SMITH", "12 main st" + M + "apt 4", "ignored", "ny", "12345-6789",
                                 "(555) 123-4567", " John.Smith @Example.COM", "13/45/2000", " 42 ",
                                 "  line one" + M + "line two  "});
  EXPECT_EQ(r[1], "John");
  EXPECT_EQ(r[2], "Smith");
  EXPECT_EQ(r[3], "12 Main St.");
  EXPECT_EQ(r[4], "Apt 4.");
  EXPECT_EQ(r[6], "NY");
  EXPECT_EQ(r[7], "123456789");
  EXPECT_EQ(r[8], "5551234567");
  EXPECT_EQ(r[12], "john.smith@example.com");
  EXPECT_TRUE(r.dob.isEmpty());
  EXPECT_EQ(r[14], "00000042");
  EXPECT_EQ(r[18], "line one" + M + "line two");
  EXPECT_TRUE(r.refusal.empty());
  // The client export's datetime in the date column: the day is the date of birth.
  r = convert(ctx, {"Ann", "Lee", "", "", "", "", "", "", "02/29/1972 00:00:00"});
  EXPECT_EQ(r.dob, Date::fromYmd(1972, 2, 29));
  // An address whose first line is empty; a short record leaves the columns beyond it unmapped.
  r = convert(ctx, {"Ann", "Lee", M + "second line"});
  EXPECT_EQ(r[3], "");
  EXPECT_EQ(r[4], "Second Line");
  EXPECT_EQ(r[14], "LNN00001");
  // A client ID over 8 characters refuses the record.
  r = convert(mapped({1, 2, 14}), {"Ann", "Lee", "123456789"});
  EXPECT_FALSE(r.refusal.empty());
}

TEST_F(ImportTable, JoinsCustomValues) {
  const ImportContext ctx = mapped({1, 2}, {{1, 3}, {2, 4}, {3, 5}});
  const std::string S(1, '\xDB');
  EXPECT_EQ(GETCUSTOMDATA(ctx, {"a", "b", "A", "", ""}), "A" + S);
  EXPECT_EQ(GETCUSTOMDATA(ctx, {"a", "b", "", "", ""}), S + S + S);
  EXPECT_EQ(GETCUSTOMDATA(ctx, {"a", "b", "", "B", ""}), S + "B" + S);
  EXPECT_EQ(GETCUSTOMDATA(ctx, {"a", "b", "x" + S + "y", "", ""}), "x y" + S);  // 219 turns blank
}

TEST_F(ImportTable, CodesTakeTheLowestFreeCounter) {
  const ImportContext ctx = mapped({1, 2});
  EXPECT_EQ(convert(ctx, {"John", "Smith"})[14], "SMTH0001");
  store(ctx, {"John", "Smith"});
  EXPECT_EQ(convert(ctx, {"Jane", "Smith"})[14], "SMTH0002");
  store(ctx, {"Jane", "Smith"});
  EXPECT_EQ(convert(ctx, {"Io", "Eau"})[14], "00000001");
  EXPECT_EQ(convert(ctx, {"3M", ""})[14], "3M000001");
  // A gap is filled; a retired record's code is free again.
  appendClients(clients(), {{"SMTH0004", "X", "Smith"}});
  EXPECT_EQ(convert(ctx, {"Joe", "Smith"})[14], "SMTH0003");
  clients().setOrder("ClientCode");
  ASSERT_TRUE(clients().seek(Value("SMTH0001")));
  clients().deleteRecord();
  EXPECT_EQ(convert(ctx, {"Joe", "Smith"})[14], "SMTH0001");
  const uint32_t at = clients().recNo();
  convert(ctx, {"Joe", "Smith"});
  EXPECT_EQ(clients().recNo(), at);  // the table stays where it was
}

TEST_F(ImportTable, AllCountersTakenRefusesTheRecord) {
  WorkArea& c = clients();
  for (int n = 1; n <= 9999; ++n) {
    ASSERT_TRUE(c.appendBlank());
    c.put("ClientID", Value("ZZZZ" + PadL(std::to_string(n), 4, '0')));
  }
  c.unlock();
  const ImportRecord r = convert(mapped({1, 2}), {"Zz", "Zz"});
  EXPECT_EQ(r[14], "");
  EXPECT_NE(r.refusal.find("every code"), std::string::npos);
}

TEST_F(ImportTable, FindsDuplicatesAndFillsEmptyFields) {
  WorkArea& c = clients();
  appendClients(c, {{"SMTH0001", "John", "Smith", "5551234567"}, {"SMTH0002", "John", "Smith", "5559999999"}});
  const ImportContext byName = mapped({1, 2, 8, 5, 18, 3, 4});
  const std::string M(1, '\x8D');
  struct Case {
    const char* name;
    Fields record;
    bool duplicate;
  };
  for (const Case& k : {Case{"same phone", {"John", "Smith", "555 123 4567"}, true},
                        Case{"other phone", {"John", "Smith", "5550000000"}, false},
                        Case{"only the second's phone", {"John", "Smith", "5559999999"}, false},
                        Case{"no phone", {"John", "Smith", ""}, false},
                        Case{"other name", {"Jim", "Smith", "5551234567"}, false}}) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(ISDUPLICATE(byName, convert(byName, k.record), c), k.duplicate);
  }
  // The merge fills only what is empty; comments get CR LF for the marks.
  const ImportRecord r = convert(byName, {"john", "smith", "5551234567", "Albany", "one" + M + "two", "", "Suite 9"});
  ASSERT_TRUE(ISDUPLICATE(byName, r, c));
  MERGEIMPORTDATA(byName, r, false, c);
  EXPECT_EQ(RTrim(c.get("ClientID").text()), "SMTH0001");
  EXPECT_EQ(RTrim(c.get("FirstName").text()), "John");
  EXPECT_EQ(RTrim(c.get("City").text()), "Albany");
  EXPECT_EQ(c.get("Comments").text(), "one\r\ntwo");
  EXPECT_EQ(RTrim(c.get("Address1").text()), "Suite 9.");  // the second line moves up
  EXPECT_EQ(c.get("Address2").text().substr(0, 1), " ");
  EXPECT_EQ(c.get("UserData").text(), "");  // no user value: kept
  // A new client whose row gives only the second address line has it as the first.
  const ImportRecord lone = convert(byName, {"ann", "jones", "5550001111", "", "a note", "", "Apt 2"});
  MERGEIMPORTDATA(byName, lone, true, c);
  EXPECT_EQ(RTrim(c.get("LastName").text()), RTrim(lone[2]));
  EXPECT_EQ(RTrim(c.get("Address1").text()), RTrim(lone[4]));
  EXPECT_EQ(RTrim(c.get("Address2").text()), "");
  EXPECT_EQ(c.get("Comments").text(), "a note");
  // By code: merged whatever the name, appended when the code is new.
  const ImportContext byCode = mapped({1, 2, 14});
  const ImportRecord other = convert(byCode, {"Other", "Person", "SMTH0002"});
  ASSERT_TRUE(ISDUPLICATE(byCode, other, c));
  EXPECT_EQ(RTrim(c.get("ClientID").text()), "SMTH0002");
  MERGEIMPORTDATA(byCode, other, false, c);
  EXPECT_EQ(RTrim(c.get("LastName").text()), "Smith");
  EXPECT_FALSE(ISDUPLICATE(byCode, convert(byCode, {"John", "Smith", "SMTH0003"}), c));
  // A company name alone is its own key.
  s.Allow_Company_Names = true;
  apply();
  ImportRecord company = convert(byName, {"Acme", ""});
  EXPECT_EQ(importNameKey(company), PadR("ACME", 24));
}

TEST_F(ImportTable, NewClientByTelephone) {
  WorkArea& c = clients();
  appendClients(c, {{"SMTH0001", "John", "Smith", "5551234567"}});
  ASSERT_TRUE(c.seek(Value("SMTH0001")));
  c.put("DOB", Value(CTOD("01/02/1970")));
  EXPECT_TRUE(ISNEWCLIENT(c, "5550000000", "John", "Smith", Date()));     // nobody has the number
  EXPECT_FALSE(ISNEWCLIENT(c, "5551234567", "Jim", "Jones", CTOD("01/02/1970")));  // same birthday
  EXPECT_FALSE(ISNEWCLIENT(c, "5551234567", "John", "Jones", Date()));    // same first name
  EXPECT_TRUE(ISNEWCLIENT(c, "5551234567", "Jim", "Jones", Date()));      // both names differ
}

}  // namespace
}  // namespace vt::test
