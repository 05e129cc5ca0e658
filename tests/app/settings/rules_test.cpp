// The small rules every statement leans on: key form, values, numbers, on/off, user lists,
// person codes, times, pictures and mail addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/branding.h"
#include "app/settings_text.h"

namespace vt {
namespace {

TEST(SettingsRules, KeyFormValuesAndNumbers) {
  EXPECT_EQ(keyForm("Day Start = 8:30"), "DAYSTART=8:30");
  EXPECT_EQ(keyForm("\tInterval=20 # was 15"), "INTERVAL=20#WAS15");
  EXPECT_EQ(settingValue("CompanyName=A=B Ltd"), "A");
  EXPECT_EQ(settingValue("CompanyName = Acme"), " Acme");
  EXPECT_EQ(settingValue("A==B"), "B");
  EXPECT_EQ(strictValue("A==B"), "");
  EXPECT_EQ(settingValue("ShowToDo"), "");
  EXPECT_EQ(settingValue("ShowToDo="), "");
  struct Case {
    const char* text;
    double number;
  };
  for (const Case& c : std::vector<Case>{{"20MINUTES", 20}, {"", 0}, {"ABC", 0}, {"X20", 0},
                                         {"  -5", -5}, {"75.50", 75.5}, {"20#WAS15", 20}})
    EXPECT_EQ(settingNumber(c.text), c.number) << c.text;
  EXPECT_EQ(settingInt("99999999999"), 2147483647);
}

TEST(SettingsRules, SplitsPositionalAndCollapsing) {
  EXPECT_EQ(splitPositional("A;;B", ";"), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(splitCollapsing("A;;B", ";"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(fieldOf(splitPositional("A;;B", ";"), 4), "");
}

TEST(SettingsRules, OnOffRule) {
  struct Case {
    const char* line;
    bool on;
  };
  const std::vector<Case> cases = {
      {"ShowToDo", true},          {"ShowToDo=", true},       {"ShowToDo = yes", true},
      {"ShowToDo=On", true},       {"ShowToDo=Activate", true}, {"ShowToDo=1", false},
      {"ShowToDo=True", false},    {"ShowToDo=Y", false},     {"ShowToDo=None", false},
      {"ShowToDo=Once", true},     {"ShowToDo=Off", false},   {"ShowToDo=No", false},
      {"ShowToDo=Yes Suppress", false},
      // "Deactivate" holds "ACTIVATE" but means off.
      {"ShowToDo=Deactivate", false}, {"ShowToDo=DEACTIVATED", false},
  };
  for (const Case& c : cases) EXPECT_EQ(YESNO(keyForm(c.line)), c.on) << c.line;
  EXPECT_FALSE(YESNO("SHOWTODO", false));
  EXPECT_TRUE(YESNO("SHOWTODO=ON", false));
}

TEST(SettingsRules, UserListsMatchWholeNames) {
  struct Case {
    const char* list;
    const char* user;
    bool in;
  };
  const std::vector<Case> cases = {
      {"ann,Bob", "Ann", true},     {"ann,Bob", "Bob", true},   {"Ann, Bob", "Bob", true},
      {"Joanne", "Ann", false},     {"Ann Smith;Bob", "Ann", false},
      {"Ann Smith;Bob", "ann smith", true}, {" Ann ; ", "Ann", true}, {"", "Ann", false},
      {"Ann;", "", false},          {"ANN+BOB", "Bob", true},
  };
  for (const Case& c : cases) EXPECT_EQ(isUserInList(c.list, c.user), c.in) << c.list << "/" << c.user;
  EXPECT_TRUE(ISUSERNAME("ViewOnly=ann,Bob", "Ann"));
  EXPECT_TRUE(ISUSERNAME("ViewOnly=Ann, Bob", "Bob"));
  EXPECT_FALSE(ISUSERNAME("ViewOnly==Ann", "Ann"));  // the strict value is empty
}

TEST(SettingsRules, PersonCodesFromNames) {
  struct Case {
    const char* name;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"John Smith", "SMITH000"},     {"Smith, John", "SMITH000"},  {"Jane Doe, DDS", "DOE00000"},
      {"John Smith, Jr.", "SMITH.00"}, {"John Smith Jr", "SMITH000"}, {"John Smith Jr.", "SMITH000"},
      {"John Smith II", "II000000"},  {"Smith, John II", "SMITH000"}, {"Washington", "WASHINGT"},
      {"Ann Lee-Wong", "LEE-WONG"},   {"  mary   o'hara ", "O'HARA00"}, {"", "00000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(PERSONCODE(c.name), c.code) << c.name;
  EXPECT_EQ(codeOf8("smith"), "SMITH000");
  EXPECT_EQ(codeOf8("Washington"), "WASHINGT");
}

TEST(SettingsRules, TimesAsMinutes) {
  struct Case {
    const char* text;
    int minutes;
  };
  const std::vector<Case> cases = {{"8:30", 510}, {"830", 510},  {"0830", 510}, {"8", 8},
                                   {"17:00", 1020}, {"8:90", 570}, {"", 0},     {"8:00AM", 480},
                                   {"5:30PM", 1050}, {"12:15PM", 735}, {"08:00:00", 480}};
  for (const Case& c : cases) EXPECT_EQ(timeToMinutes(c.text), c.minutes) << c.text;
}

TEST(SettingsRules, PictureLengthsAndTypes) {
  EXPECT_EQ(PICTURELEN(""), 0);
  EXPECT_EQ(PICTURELEN("@$ 999,999.99"), 11);
  EXPECT_EQ(PICTURELEN("@R (999) 999-9999"), 5);
  EXPECT_EQ(PICTURELEN("@!"), 2);
  EXPECT_EQ(PICTURELEN("!!!!!"), 5);
  EXPECT_EQ(PICTURELEN("XXXXXXXXXX"), 10);
  struct Case {
    const char* picture;
    const char* type;
    const char* completed;
  };
  const std::vector<Case> cases = {
      {"", "C", ""},         {"@$", "N", "@$ 999,999.99"}, {"@$ 9,999", "N", "@$ 9,999"},
      {"@D", "D", "@D"},     {"@d", "D", "@d"},            {"999,999.99", "N", "999,999.99"},
      {"@E 999,999.99", "C", "@E 999,999.99"}, {"@R 999-9999", "C", "@R 999-9999"},
      {"###", "N", "###"},   {"@!", "C", "@!"},
  };
  for (const Case& c : cases) {
    std::string picture = c.picture;
    EXPECT_EQ(GETFIELDDATATYPE(picture), c.type) << c.picture;
    EXPECT_EQ(picture, c.completed) << c.picture;
  }
}

TEST(SettingsRules, MailAddresses) {
  EXPECT_EQ(SMTP_ADDRESS(""), "");
  EXPECT_EQ(SMTP_ADDRESS(" Office@Example.COM "), "<office@example.com>");
  EXPECT_EQ(SMTP_ADDRESS("Front Desk <Desk@Example.com>"), "Front Desk <desk@example.com>");
  EXPECT_EQ(SMTP_ADDRESS("<Ann@X.org"), "<<ann@x.org>");
  // The support address gets its display name, compared with case; an empty one matches nothing.
  const std::string beginning = supportAddressBeginning("Help@vantrel.example");
  EXPECT_EQ(beginning, "Help@vant");
  EXPECT_EQ(SMTP_ADDRESS(" Help@vantrel.example ", beginning), "Vantrel Technical Support <help@vantrel.example>");
  EXPECT_EQ(SMTP_ADDRESS("HELP@VANTREL.EXAMPLE", beginning), "<help@vantrel.example>");
  EXPECT_EQ(SMTP_ADDRESS("a@x.org", supportAddressBeginning("")), "<a@x.org>");
  EXPECT_EQ(supportAddressBeginning("nobody"), "");
  EXPECT_TRUE(ISVALIDEMAIL("ann@example.com"));
  EXPECT_TRUE(ISVALIDEMAIL("ann@@example.com"));
  EXPECT_FALSE(ISVALIDEMAIL("ann.example.com"));
  EXPECT_FALSE(ISVALIDEMAIL("ann@example"));
  EXPECT_FALSE(ISVALIDEMAIL("a@b@c.com"));
  EXPECT_FALSE(ISVALIDEMAIL("  "));
}

}  // namespace
}  // namespace vt
