// The client codes the office's days, to-do lists and claims name: read from texts as they hold
// them, and gathered from the real tables and the claim file of a data folder.

#include "data/codes_in_use.h"

#include "core/xstring.h"
#include "data/client_codes.h"
#include "data/table_defs.h"
#include "damaged_memo.h"
#include "data_fixture.h"
#include "planted.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::ValueList;
using tables::WorkArea;

TEST(CodesInUse, ATextNamesTheCodesItHolds) {
  struct Case {
    std::string text;
    std::vector<std::string> named;
    std::string prefix;  // only the codes of this prefix are kept
  };
  const std::string F(1, '\xB3'), T(1, '\xAE');
  const Case cases[] = {
      // A day entry's key, between the field ends; its start minute is no code.
      {"\xE7" "  540.25" + T + "1020" + F + "SLLV0001" + F + "1" + F + "20" + F + T, {"SLLV0001"}, ""},
      // Typed by a person: in small letters, or as the code's picture shows it.
      {"call lnn0-0001 and SMTH0002 today", {"LNN00001", "SMTH0002"}, ""},
      // A prefix of digits, or padded with zeros.
      {"\"3M000001\",12/21/2009,\"\"", {"3M000001"}, ""},
      {"00000001", {"00000001"}, ""},
      // A code of a letter of the code page's upper half.
      {"N\x99" "LL0001", {"N\x99" "LL0001"}, ""},
      // Times, amounts and three digits name nothing; nor does a code cut short.
      {"at 1030, $1250.00 or 10-1230; SMTH001", {}, ""},
      // With a prefix, that prefix's codes alone.
      {"SLLV0001 RYBB0001 sllv-0002", {"SLLV0001", "SLLV0002"}, "SLLV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CodesInUse codes;
    codes.addNamedIn(c.text, c.prefix);
    EXPECT_EQ(codes.size(), c.named.size());
    for (const std::string& code : c.named) {
      EXPECT_TRUE(codes.names(code)) << code;
      EXPECT_TRUE(codes.names(code.substr(0, 4), std::stoi(code.substr(4)))) << code;
    }
  }
}

// Every code a maker can give a new client is recognised where the office's data hold it: as a
// day entry's key, typed into a note in small letters or with the picture's "-", or in a claim
// line. Each maker's rule is tried with every character in every place of the prefix, and the tax
// program's codes wherever a maker could choose the same one.
TEST(CodesInUse, EveryCodeAMakerCanGiveIsRecognised) {
  const std::string F(1, '\xB3'), T(1, '\xAE');
  const auto recognisedIn = [&](const std::string& code) {
    std::vector<std::string> missed;
    const std::string typed = Lower(code.substr(0, 4)) + "-" + code.substr(4);
    const std::string texts[] = {"540" + F + code + F + "1" + F + "20" + F + F + F + F + F + F + T,
                                 "Call " + typed + " today", "\"" + code + "\",12/21/2009,\"\""};
    for (const std::string& text : texts) {
      CodesInUse codes;
      codes.addNamedIn(text);
      if (!codes.names(code) || !codes.names(code.substr(0, 4), std::stoi(code.substr(4)))) missed.push_back(text);
    }
    return missed;
  };
  const std::string_view makers[] = {client_codes::kEditorStrip, client_codes::kCsvStrip, client_codes::kDBaseStrip};
  for (const std::string_view strip : makers) {
    for (int b = 1; b < 256; ++b) {
      const char c = static_cast<char>(b);
      // The character alone, first among others, last, and between the name's others.
      for (const std::string& name : {std::string(4, c), std::string(1, c) + "Brwn", "Brw" + std::string(1, c),
                                     "B" + std::string(1, c) + "+x"}) {
        const std::string prefix = client_codes::prefixOf(name, strip);
        ASSERT_EQ(prefix.size(), 4u);
        for (const char* counter : {"0001", "9999"}) {
          const std::string code = prefix + counter;
          for (const std::string& text : recognisedIn(code)) ADD_FAILURE() << "maker " << strip << ": " << code << " in " << text;
        }
      }
    }
  }
  // The tax program's codes: given, not chosen; one a maker could choose as well is recognised.
  for (const char* importPrefix : {"", "X", "X.", "ST.", "A+", "ab", "\x99"})
    for (const char* number : {"7", "123", "45 6", "0420", "1.5.2345"}) {
      const std::string code = client_codes::taxProgramCode(number, importPrefix);
      if (code.size() != 8) continue;
      bool chosenToo = false;
      for (const std::string_view strip : makers) chosenToo |= client_codes::prefixOf(code.substr(0, 4), strip) == code.substr(0, 4);
      if (!chosenToo || code.find_first_not_of("0123456789", 4) != std::string::npos) continue;
      for (const std::string& text : recognisedIn(code)) ADD_FAILURE() << "tax code " << code << " in " << text;
    }
}

// No code holds the day text's token or field end: a maker drops them from a name, and the tax
// program's import gives no code to a number holding one.
TEST(CodesInUse, NoMakerPutsTheDayTextsSeparatorsIntoACode) {
  for (const std::string_view strip : {client_codes::kEditorStrip, client_codes::kCsvStrip, client_codes::kDBaseStrip})
    EXPECT_EQ(client_codes::prefixOf("B\xB3R\xAEWN", strip), "BRWN");
  EXPECT_EQ(client_codes::taxProgramCode("12\xB3", ""), "");
  EXPECT_EQ(client_codes::taxProgramCode("123", "A\xAE"), "");
}

class OfficeCodes : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.Show_ToDo_List = true;
    s.cClientExchangeFolder = exchange.path().string();
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  }

  void addDay(const std::string& person, const std::string& date, const std::string& text, bool retired = false) {
    WorkArea& days = dataTables().select(kScheduleAlias);
    ASSERT_TRUE(days.appendBlank());
    days.put("AcctID", Value(person));
    days.put("ApptDate", Value(date));
    days.put("Schedule", Value(text));
    if (retired) days.deleteRecord();
    days.unlock();
  }

  ScratchFolder exchange;
};

TEST_F(OfficeCodes, TheDaysTheToDoListsAndTheClaimsNameTheirCodes) {
  const std::string F(1, '\xB3'), T(1, '\xAE');
  addDay("ANN00000", "20240102", "540" + F + "SLLV0001" + F + "1" + F + "20" + F + T);
  addDay("BOB00000", "20240103", "600" + F + "LNN00002" + F + "1" + F + "20" + F + "see SMTH0007" + F + T);
  // A retired day names nothing any more.
  addDay("ANN00000", "20240104", "540" + F + "GONE0001" + F + "1" + F + "20" + F + T, true);
  {
    WorkArea& todo = dataTables().select(kToDoAlias);
    ASSERT_TRUE(todo.appendBlank());
    todo.put("UserName", Value("ANN0000000000000"));
    todo.put("ItemList", Value(ValueList{Value("Call Lnn0-0001 about the bill"), Value("Order paper")}));
    todo.unlock();
  }
  exchange.write("Vantrel.AXF", "\"RYBB0001\",12/21/2009,\"V70.0\",\"\",\"\",\"\",\"\",\"Ann\"\r\n");

  const CodesInUse all = CodesInUse::ofTheOffice();
  for (const char* code : {"SLLV0001", "LNN00002", "SMTH0007", "LNN00001", "RYBB0001"}) EXPECT_TRUE(all.names(code)) << code;
  EXPECT_FALSE(all.names("GONE0001"));
  EXPECT_FALSE(all.names("SLLV0002"));
  const CodesInUse lee = CodesInUse::ofTheOffice("LNN0");
  EXPECT_EQ(lee.size(), 2u);
  EXPECT_TRUE(lee.names("LNN0", 1));
  EXPECT_TRUE(lee.names("LNN0", 2));
}

// A pipe or a link under the claim file's name is read as no claim file: nothing waits on it.
TEST_F(OfficeCodes, APipeAtTheClaimFileNamesNothingAndHoldsNothingUp) {
  ASSERT_TRUE(plantPipe(exchange.file("Vantrel.AXF")));
  CodesInUse codes;
  EXPECT_TRUE(endsWithin(20, {exchange.file("Vantrel.AXF")}, [&] { codes = CodesInUse::ofTheOffice(); }));
  EXPECT_EQ(codes.size(), 0u);
}

// A day whose text is damaged (its memo's length runs past the end of the memo file) names
// nothing; the days before and after it in the file still name theirs. The gathering is not whole:
// the damaged day may book any code.
TEST_F(OfficeCodes, ADayWhoseTextIsDamagedLeavesTheOtherDaysCodesNamed) {
  const std::string F(1, '\xB3'), T(1, '\xAE');
  addDay("ANN00000", "20240102", "540" + F + "SLLV0001" + F + "1" + F + "20" + F + T);
  addDay("ANN00000", "20240103", "540" + F + "DMGD0001" + F + "1" + F + "20" + F + T);
  addDay("ANN00000", "20240104", "540" + F + "LNN00002" + F + "1" + F + "20" + F + T);
  {
    WorkArea& days = dataTables().select(kScheduleAlias);
    days.goTo(2);
    damageMemoOf(days, 2, "Schedule");
  }
  const CodesInUse codes = CodesInUse::ofTheOffice();
  EXPECT_TRUE(codes.names("SLLV0001"));
  EXPECT_TRUE(codes.names("LNN00002"));
  EXPECT_FALSE(codes.names("DMGD0001"));
  EXPECT_FALSE(codes.whole());
}

}  // namespace
}  // namespace vt::test
