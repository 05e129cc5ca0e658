// Choosing, indexing and opening the country's postal-code table.

#include "data/table_defs.h"
#include "data_fixture.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::FieldDef;
using tables::Value;
using tables::WorkArea;

class PostalCodes : public DataFolderTest {
 protected:
  // A supplied table with a few places.
  void supply(const std::string& table) {
    WorkArea::create(folder.file(table + ".DBF"), {FieldDef{"ZipCode", 'C', 10, 0}, FieldDef{"City", 'C', 30, 0},
                                                   FieldDef{"Town", 'C', 30, 0}, FieldDef{"State", 'C', 3, 0}});
    auto area = WorkArea::open(folder.file(table + ".DBF"), table, tables::OpenOptions{false, false});
    struct Place {
      const char* zip;
      const char* city;
      const char* state;
    };
    for (const Place& p : {Place{"2600", "Canberra", "ACT"}, Place{"2000", "Sydney", "NSW"},
                           Place{"2000", "Haymarket", "NSW"}}) {
      ASSERT_TRUE(area->appendBlank());
      area->put("ZipCode", Value(p.zip));
      area->put("City", Value(p.city));
      area->put("Town", Value(p.city));
      area->put("State", Value(p.state));
    }
  }
};

TEST_F(PostalCodes, NoTableAppliesWithoutItsSettingOrItsFile) {
  supply("CZipCode");
  EXPECT_FALSE(OPENZIPCODEFILE());  // not a Canadian office, and zip codes not verified
  s.lVerifyZipCodes = true;
  apply();
  EXPECT_FALSE(OPENZIPCODEFILE());  // "ZipCode.DBF" is not there
  EXPECT_EQ(dataTables().find("ZipCode"), nullptr);
  EXPECT_FALSE(exists("CZipCode.CDX"));
}

TEST_F(PostalCodes, CountryWithoutItsOwnTableFallsThroughToTheVerifiedCodes) {
  supply("ZipCode");
  s.lIsCanadian = true;
  s.lVerifyZipCodes = true;
  apply();
  ASSERT_TRUE(OPENZIPCODEFILE());
  EXPECT_EQ(dataTables().select("ZipCode").path().filename(), "ZipCode.DBF");
  EXPECT_EQ(tagKeys("ZipCode.CDX", "ZipCode").size(), 3u);
  EXPECT_EQ(tagKeys("ZipCode.CDX", "State"), (std::vector<std::string>{"ACT", "NSW"}));
  WorkArea& zip = dataTables().select("ZipCode");
  EXPECT_EQ(zip.orderNumber(), 1u);
  EXPECT_TRUE(zip.seek(Value("2600")));
  EXPECT_EQ(zip.get("State").text(), "ACT");
}

TEST_F(PostalCodes, EachCountryGetsItsOwnKeys) {
  supply("AZipCode");
  supply("UZipCode");
  s.lIsAustralian = true;
  apply();
  ASSERT_TRUE(OPENZIPCODEFILE());
  EXPECT_EQ(tagKeys("AZipCode.CDX", "ZipCode"),
            (std::vector<std::string>{"2000HAYMAR", "2000SYDNEY", "2600CANBER"}));
  EXPECT_EQ(tagKeys("AZipCode.CDX", "State"), (std::vector<std::string>{"ACT", "NSW"}));

  s.lIsAustralian = false;
  s.lIsUnitedKingdom = true;
  apply();
  ASSERT_TRUE(OPENZIPCODEFILE());
  auto file = cdx::CdxFile::open(folder.file("UZipCode.CDX"), true);
  ASSERT_EQ(file->tagCount(), 1);
  EXPECT_EQ(file->tag(1)->definition().keyExpr, "ZipCode+Upper(Left(Town,8))");
  EXPECT_EQ(tagKeys("UZipCode.CDX", "ZipCode").front(), "2000      HAYMARKE");
}

TEST_F(PostalCodes, EachCountrysTagsWithTheirTexts) {
  struct Case {
    bool Settings::*setting;
    const char* table;
    std::vector<ExpectedTag> tags;
  };
  const ExpectedTag state{"STATE", "State", "", true};
  const Case cases[] = {
      {&Settings::lIsCanadian, "CZipCode", {{"ZIPCODE", "ZipCode", "", false}, state}},
      {&Settings::lIsAustralian, "AZipCode", {{"ZIPCODE", "Left(ZipCode,4)+Upper(Left(City,6))", "", false}, state}},
      {&Settings::lIsUnitedKingdom, "UZipCode", {{"ZIPCODE", "ZipCode+Upper(Left(Town,8))", "", false}}},
      {&Settings::lVerifyZipCodes, "ZipCode", {{"ZIPCODE", "ZipCode", "", false}, state}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    supply(c.table);
    Settings only = s;
    only.*c.setting = true;
    installSettings(only);
    ASSERT_TRUE(OPENZIPCODEFILE());
    EXPECT_EQ(dataTables().select("ZipCode").path().filename(), std::string(c.table) + ".DBF");
    expectTags(std::string(c.table) + ".CDX", c.tags);
    dataTables().closeAll();
    for (const char* ext : {".DBF", ".CDX"}) std::filesystem::remove(folder.file(std::string(c.table) + ext));
  }
}

TEST_F(PostalCodes, ReadOnlyForUsersWhoAreNotAdministrators) {
  supply("ZipCode");
  s.lVerifyZipCodes = true;
  s.IsSystemAdmin = false;
  apply();
  ASSERT_TRUE(OPENZIPCODEFILE());
  EXPECT_TRUE(dataTables().select("ZipCode").readOnly());
  EXPECT_TRUE(dataTables().select("ZipCode").shared());
  dataTables().closeAll();
  s.IsSystemAdmin = true;
  apply();
  ASSERT_TRUE(OPENZIPCODEFILE());
  EXPECT_FALSE(dataTables().select("ZipCode").readOnly());
}

}  // namespace
}  // namespace vt::test
