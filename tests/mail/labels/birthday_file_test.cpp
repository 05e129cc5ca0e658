// The birthday merge file written from a real client table and read back with Python's csv module.
#include "mail/labels/birthday_file.h"

#include <QLocale>

#include "../../data/data_fixture.h"
#include "data/background_threads.h"

namespace vt::labels {
namespace {

class BirthdayFile : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  }
  void add(const char* first, const char* last, Date dob, const char* spouseFirst = "", const char* spouseLast = "",
           Date spouseDob = {}) {
    tables::WorkArea& c = dataTables().select("Clients");
    ASSERT_TRUE(c.appendBlank());
    c.put("FirstName", tables::Value(std::string(first)));
    c.put("LastName", tables::Value(std::string(last)));
    c.put("SpouseFN", tables::Value(std::string(spouseFirst)));
    c.put("SpouseLN", tables::Value(std::string(spouseLast)));
    c.put("City", tables::Value(std::string("Springfield")));
    c.put("DOB", tables::Value(dob));
    c.put("SpouseDOB", tables::Value(spouseDob));
    c.unlock();
  }
  std::string readBack(const std::filesystem::path& p) {
    return test::runPython(
        "import csv,json; f=open(\"" + p.string() +
        "\", newline=\"\", encoding=\"utf-8\"); print(json.dumps([r for r in csv.reader(f, delimiter=\"\\t\")]))");
  }
};

TEST_F(BirthdayFile, DecemberListsJanuaryClientsAndSpouses) {
  EXPECT_EQ(birthdayMonth(Date::fromYmd(2026, 12, 12)), 1);
  EXPECT_EQ(birthdayMonthName(1) + " Birthday File", "January Birthday File");
  add("Mary Ann", "Brown", Date::fromYmd(1962, 1, 5), "Tom", "", Date::fromYmd(1960, 1, 20));
  add("Al", "Gone", Date());
  add("", "Lone", Date::fromYmd(1970, 2, 1), "Zo\x89", "Keller", Date::fromYmd(1971, 1, 31));
  const auto file = folder.path() / "January Birthday File.Txt";
  const int starts = autoExchangeStarts();
  int steps = 0;
  ASSERT_TRUE(writeBirthdayFile(file, 1, [&] { ++steps; }));
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(autoExchangeStarts(), starts + 1);
  const std::string rows = readBack(file);
  EXPECT_NE(rows.find("[\"Full_Name\", \"First_Name\", \"Last_Name\", \"Address_1\", \"Address_2\", \"City\", "
                      "\"State\", \"Zipcode\", \"BirthDate\", \"DayOfMonth\", \"BirthYear\", \"DayOfWeek\"]"),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("[\"Mary Ann Brown\", \"Mary\", \"Brown\", \"\", \"\", \"Springfield\", \"\", \"\", \"" + DTOC(Date::fromYmd(1962, 1, 5)) +
                      "\", \"5\""),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("\"5\", \"1962\", \"Friday\"]"), std::string::npos) << rows;
  EXPECT_NE(rows.find("[\"Tom Brown\", \"Tom\", \"Brown\""), std::string::npos) << rows;
  EXPECT_LT(rows.find("Mary Ann Brown"), rows.find("Tom Brown"));
  EXPECT_NE(rows.find("[\"Zo\\u00eb Keller\""), std::string::npos) << rows;  // UTF-8 on disk
  EXPECT_EQ(rows.find("Gone"), std::string::npos);
  EXPECT_EQ(rows.find("Lone\""), std::string::npos);
  EXPECT_NE(test::ScratchFolder::read(file).find("DayOfWeek\r\n"), std::string::npos);
  ASSERT_NE(dataTables().find("Clients"), nullptr);  // the tables are open again
}

TEST_F(BirthdayFile, HeaderOnlyWhenNobodyMatchesAndAMissingFolderTouchesNothing) {
  add("Al", "Smith", Date::fromYmd(1980, 6, 1));
  const auto file = folder.path() / "out.Txt";
  ASSERT_TRUE(writeBirthdayFile(file, 1));
  EXPECT_EQ(test::ScratchFolder::read(file),
            "Full_Name\tFirst_Name\tLast_Name\tAddress_1\tAddress_2\tCity\tState\tZipcode\tBirthDate\tDayOfMonth\t"
            "BirthYear\tDayOfWeek\r\n");
  const int stops = autoExchangeStops();
  EXPECT_FALSE(writeBirthdayFile(folder.path() / "missing" / "x.Txt", 1));
  EXPECT_EQ(autoExchangeStops(), stops);
}

}  // namespace
}  // namespace vt::labels
