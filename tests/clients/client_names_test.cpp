// Client names in sentences and on cards, the spouse columns as user fields, telephone digits.

#include "clients/client_names.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "data_fixture.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class ClientNameTexts : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    appendClients(clients(), {{"RSSJ0001", "James", "Ross"}, {"RSJM0001", "James", "Rosa"},
                              {"RSSJ0002", "JAMES", "ROSS"}, {"NN000001", "Ann", ""},
                              {"PRKM0001", "Mary Ann", "Parker"}});
  }
  WorkArea& clients() { return dataTables().select("Clients"); }
};

TEST_F(ClientNameTexts, NamesAndPossessives) {
  struct Case {
    const char* code;
    const char* plain;
    const char* possessive;
  };
  for (const Case& c : {Case{"RSSJ0001", "James Ross", "James Ross'"}, Case{"RSJM0001", "James Rosa", "James Rosa's"},
                        Case{"RSSJ0002", "JAMES ROSS", "JAMES ROSS's"}, Case{"NN000001", "Ann ", "Ann 's"}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CLIENTNAME(false, std::string_view(c.code)), c.plain);
    EXPECT_EQ(CLIENTNAME(true), c.possessive);  // the current client, where the seek left it
  }
  EXPECT_EQ(CLIENTNAME(false, std::string_view("ZZZZ0001")), " ");
  EXPECT_TRUE(clients().eof());
}

TEST_F(ClientNameTexts, FirstNameOnCards) {
  clients().goTo(4);
  EXPECT_EQ(CLIENTFIRSTNAME(), "Sir/Madam");
  clients().goTo(5);
  ASSERT_TRUE(clients().rlock());
  clients().put("SpouseFN", Value("  John Paul"));
  clients().unlock();
  EXPECT_EQ(CLIENTFIRSTNAME(), "Mary and John");
  s.lPrintSpouseOnCard = false;
  apply();
  EXPECT_EQ(CLIENTFIRSTNAME(), "Mary");
}

TEST_F(ClientNameTexts, SpouseColumnsCarryUserFields) {
  s.Show_Spouse_Data = false;
  s.aSpouseFields = {{"Balance", "999,999,999.99", "N"}, {"Visits", "9999", "N"}};
  s.cSpouseDate = "Joined";
  apply();
  clients().goTo(1);
  ASSERT_TRUE(clients().rlock());
  PUTSPOUSEFIELDS(clients(), {1234.5, 0.0, Date::fromYmd(2020, 2, 29)});
  clients().unlock();
  EXPECT_EQ(Trim(clients().get("SpouseFN").text()), "1234.50");
  EXPECT_EQ(Trim(clients().get("SpouseLN").text()), "0");
  const SpouseValues back = GETSPOUSEFIELDS(clients(), 'N', 'N');
  EXPECT_EQ(back.first, FieldValue(1234.5));
  EXPECT_EQ(back.second, FieldValue());  // a second number stored 0 shows empty
  EXPECT_EQ(back.date, FieldValue(Date::fromYmd(2020, 2, 29)));

  // Text and date user fields; a column without a configured field keeps what it held.
  s.aSpouseFields = {{"Referred by", "@!", "D"}};
  s.cSpouseDate.clear();
  apply();
  ASSERT_TRUE(clients().rlock());
  PUTSPOUSEFIELDS(clients(), {Date::fromYmd(2021, 12, 31), std::string("x"), Date::fromYmd(1999, 1, 1)});
  clients().unlock();
  EXPECT_EQ(Trim(clients().get("SpouseFN").text()), "12/31/21");  // the current date format
  EXPECT_EQ(Trim(clients().get("SpouseLN").text()), "0");
  EXPECT_EQ(clients().get("SpouseDOB").date(), Date::fromYmd(2020, 2, 29));
  EXPECT_EQ(GETSPOUSEFIELDS(clients(), 'D', 'C').first, FieldValue(Date::fromYmd(2021, 12, 31)));
  EXPECT_EQ(spouseColumnText(std::string("  a b  "), ""), "a b");
  EXPECT_EQ(spouseColumnText(true, ""), std::nullopt);
}

TEST(TelephoneDigits, CountsDigitsOfThePictures) {
  EXPECT_EQ(COUNTDIGITS("@R (999) 999-9999"), 10);
  EXPECT_EQ(COUNTDIGITS("@R 99-9999-9999"), 10);
  EXPECT_EQ(COUNTDIGITS("@R 9999-999-999"), 10);
  EXPECT_EQ(COUNTDIGITS("@R 99999 999999"), 11);
  EXPECT_EQ(COUNTDIGITS("@R (AAA) XXX"), 0);
  Settings s;
  s.aPhonePicture = {"@R (999) 999-9999", "@R 99999 999999"};
  installSettings(s);
  EXPECT_EQ(PHONESTRINGLENGTHS(), (std::vector<int>{10, 11}));
}

}  // namespace
}  // namespace vt::test
