// Look-ups by position and by code, with their fixed answers outside the lists.

#include <gtest/gtest.h>

#include "app/settings.h"
#include "data/lookups.h"

namespace vt {
namespace {

Settings office() {
  Settings s;
  s.Schedule_Interval = 15;
  s.aLocationList = {{1, "Main Office", 1, false}, {7, "Annex", 4, false}, {101, "Office Closed", 10, true}};
  s.aApptTypeList = {{1, "Client Consultation", -1, 15, 0, ""},
                     {5, "Review", 6, 45, 80, "SMITHJ00|"}};
  s.aDayBreaks = {{"Lunch", 60, 3}, {"Staff Meeting", 30, 11}, {"Travel", 45, 5}};
  s.aPersonList = {{"John Smith", "SMITHJ00", "", 7},
                   {"Mary Ann Jones (Partner)", "JONESM00", "", 99},
                   {"Cher", "CHER0000", "", 1}};
  return s;
}

class Lookups : public ::testing::Test {
 protected:
  void SetUp() override { installSettings(office()); }
};

TEST_F(Lookups, LocationsByPositionAndCode) {
  EXPECT_EQ(LOCATIONCODE(2), 7);
  EXPECT_EQ(LOCATIONNAME(3), "Office Closed");
  EXPECT_EQ(LOCATIONCOLOR(2), 4);
  EXPECT_TRUE(LOCATIONLOCKED(3));
  for (int outside : {0, -1, 4}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(LOCATIONCODE(outside), 1);
    EXPECT_EQ(LOCATIONNAME(outside), "* Unknown *");
    EXPECT_EQ(LOCATIONCOLOR(outside), 1);
    EXPECT_FALSE(LOCATIONLOCKED(outside));
  }
  EXPECT_EQ(LOCATIONITEM(101), 3);
  EXPECT_EQ(LOCATIONITEM(7.0), 2);
  EXPECT_EQ(LOCATIONITEM(55), 1);  // not configured: the first location, not 0
}

TEST_F(Lookups, DefaultLocationOfAPerson) {
  EXPECT_EQ(LOCATIONDEFAULT("SMITHJ00"), 2);
  EXPECT_EQ(LOCATIONDEFAULT("JONESM00"), 1);  // default code 99 is not a location
  EXPECT_EQ(LOCATIONDEFAULT("NOBODY00"), 1);
}

TEST_F(Lookups, AppointmentTypes) {
  EXPECT_EQ(APPTTYPENAME(2), "Review");
  EXPECT_EQ(APPTTYPECOLOR(2), 6);
  EXPECT_EQ(APPTTYPELENGTH(2), 45);
  EXPECT_EQ(APPTTYPEVALIDFOR(2), "SMITHJ00|");
  EXPECT_EQ(APPTTYPECODE(2), 5);
  EXPECT_EQ(APPTTYPENAME(3), "* Unknown *");
  EXPECT_EQ(APPTTYPECOLOR(0), 1);
  EXPECT_EQ(APPTTYPELENGTH(9), 15);  // the slot length
  EXPECT_EQ(APPTTYPEVALIDFOR(-2), "");
  EXPECT_EQ(APPTTYPECODE(0), 0);
  EXPECT_EQ(APPTTYPECODE(-1), 0);
  EXPECT_EQ(APPTTYPECODE(3), 1);
  EXPECT_EQ(APPTTYPEITEM(5), 2);
  EXPECT_EQ(APPTTYPEITEM(42), 1);  // an unknown type shows as the first
}

TEST_F(Lookups, BreaksByPositionAndKey) {
  struct Case {
    const char* key;
    const char* label;
    int span;
    ColourPair colors;
  };
  for (const Case& c : {Case{"%Break03", "Travel", 45, {0, 5}}, Case{"%Break01", "Lunch", 60, {0, 3}},
                        Case{"%Break10", "* Unknown Break", 15, {0, 10}},
                        Case{"%Break", "* Unknown Break", 15, {0, 10}},
                        Case{"%Break00", "* Unknown Break", 15, {0, 10}}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(BREAKLABEL(std::string_view(c.key)), c.label);
    EXPECT_EQ(BREAKSPAN(std::string_view(c.key)), c.span);
    EXPECT_EQ(BREAKCOLORS(std::string_view(c.key)), c.colors);
  }
  EXPECT_EQ(BREAKLABEL(2), "Staff Meeting");
  EXPECT_EQ(BREAKCOLORS(2), (ColourPair{0, 11}));
  EXPECT_EQ(BREAKLABEL(-3), "* Unknown Break");
  EXPECT_EQ(BREAKCOLORS(4), (ColourPair{0, 10}));
}

TEST_F(Lookups, PersonNamesInEachStyle) {
  EXPECT_EQ(PERSONNAME("SMITHJ00"), "John Smith");
  EXPECT_EQ(PERSONNAME("SMITHJ00", 2), "J. Smith");
  EXPECT_EQ(PERSONNAME("JONESM00", 2), "M. (Partner)");
  EXPECT_EQ(PERSONNAME("CHER0000", 2), "C. Cher");
  EXPECT_EQ(PERSONNAME("JONESM00", 3), "Mary Ann Jones");
  EXPECT_EQ(PERSONNAME("SMITHJ00", 3), "John Smith");
  // An unknown code, a code that differs by trailing blanks, and an unknown style.
  EXPECT_EQ(PERSONNAME("XYZ00000"), "\xAFXYZ00000\xAE");
  EXPECT_EQ(PERSONNAME("SMITHJ00 "), "\xAFSMITHJ00 \xAE");
  EXPECT_EQ(PERSONNAME("SMITHJ00", 1), "\xAFSMITHJ00\xAE");
}

TEST_F(Lookups, KindOfAnEntry) {
  EXPECT_EQ(SLOTTYPE("%Break02"), "Staff Meeting");
  EXPECT_EQ(SLOTTYPE("%Task007"), "Task");
  EXPECT_EQ(SLOTTYPE("SMITJOHN0001"), "Appointment");
}

}  // namespace
}  // namespace vt
