// The statements that add list entries: persons, groups, locations, types, dispositions,
// lengths, breaks, office hours, custom fields and custom modules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings_reader.h"
#include "scratch_folder.h"
#include "settings_fixture.h"

namespace vt {
namespace {

using test::read;

std::vector<std::string> codesOf(const Settings& s) {
  std::vector<std::string> out;
  for (const Person& p : s.aPersonList) out.push_back(p.code);
  return out;
}

TEST(SettingsLists, Persons) {
  auto r = read(
      "PERSON=John Smith\n"
      "PERSON=Mary Smith\n"             // same derived code: dropped
      "PERSON=Mary Smith;msmith\n"
      "PERSON=Ann Lee-Wong;;2\n"
      "PERSON=Carl Diaz;CD;;Ann\n"      // items stop at the empty field
      "PERSON=Eva Fischer;EF;12;1234;0;ann\n"
      "PERSON=Hidden One;HID;Bob;Zoe\n"  // not for Ann
      "PERSON=Joanne Roe;JR;Joanne\n",   // whole names: not for Ann either
      "Ann");
  ASSERT_EQ(codesOf(r->s), (std::vector<std::string>{"SMITH000", "MSMITH00", "LEE-WONG", "CD000000",
                                                     "EF000000"}));
  const auto& p = r->s.aPersonList;
  EXPECT_EQ(p[0].name, "John Smith");
  EXPECT_EQ(p[0].defaultLocation, 1);
  EXPECT_EQ(p[2].defaultLocation, 2);
  EXPECT_EQ(p[3].users, "");
  EXPECT_EQ(p[4].defaultLocation, 12);
  EXPECT_EQ(p[4].users, "1234;0;ann;");
  EXPECT_TRUE(maySeePerson(p[4], "Ann"));
  EXPECT_FALSE(maySeePerson(p[4], "Bob"));
  // An administrator sees every person.
  auto a = read("SystemAdministrator=Ann\nPERSON=Hidden One;HID;Bob", "Ann");
  ASSERT_EQ(a->s.aPersonList.size(), 1u);
  EXPECT_EQ(a->s.aPersonList[0].users, "Bob;");
  EXPECT_TRUE(read("PERSON=Bob Jones;BJ;bob", "Bob")->s.aPersonList.size() == 1);
  // The slot tags follow the display switches as they stand at the last person statement.
  EXPECT_FALSE(read("ShowAppointmentType=Off\nDuration=Off")->s.lShowApptTags);
  EXPECT_TRUE(read("PERSON=A B")->s.lShowApptTags);
  EXPECT_FALSE(read("ShowAppointmentType=Off\nDuration=Off\nPERSON=A B")->s.lShowApptTags);
  EXPECT_TRUE(read("ShowAppointmentType=Off\nDuration=Off\nPERSON=A B\nDuration=On")->s.lShowApptTags == false);
}

TEST(SettingsLists, Groups) {
  const std::string persons =
      "PERSON=John Smith\nPERSON=Mary Jones\nPERSON=Washington\nPERSON=Eva Fischer\n";
  auto r = read(persons +
                "GROUP=Front Desk=SMITH,JONES\n"
                "GROUP=SMITH;JONES\n"
                "Group = Back Office = smith, washingt, smith, nobody\n"
                "GROUP=Desk=SMITH\n");
  ASSERT_EQ(r->s.aGroupCodes.size(), 3u);
  EXPECT_EQ(r->s.aGroupLabels[0], "Front Desk");
  EXPECT_EQ(r->s.aGroupCodes[0], (std::vector<std::string>{"SMITH000", "JONES000"}));
  EXPECT_EQ(r->s.aGroupNames[0], "J. Smith, M. Jones");
  EXPECT_EQ(r->s.aGroupLabels[1], "");
  EXPECT_EQ(r->s.aGroupCodes[1], r->s.aGroupCodes[0]);
  EXPECT_EQ(r->s.aGroupLabels[2], "Back Office") << "the blanks around \"=\" are no part of the label";
  EXPECT_EQ(r->s.aGroupCodes[2], (std::vector<std::string>{"SMITH000", "WASHINGT"}));
  EXPECT_EQ(r->s.aGroupNames[2], "J. Smith, W.Washington");
  // The maximum cuts a group; before any person a group statement is passed over.
  auto m = read("GroupMaximum=2\n" + persons + "GROUP=SMITH;JONES;FISCHER");
  ASSERT_EQ(m->s.aGroupCodes.size(), 1u);
  EXPECT_EQ(m->s.aGroupCodes[0].size(), 2u);
  EXPECT_TRUE(read("GROUP=SMITH;JONES\n" + persons)->s.aGroupCodes.empty());
  // Once a group exists, a "Max" line reaches the group statement.
  auto g = read(persons + "GROUP=SMITH;JONES\nGroup=Max Team=SMITH;FISCHER");
  EXPECT_EQ(g->s.nGroupMaximum, 7);
  ASSERT_EQ(g->s.aGroupLabels.size(), 2u);
  EXPECT_EQ(g->s.aGroupLabels[1], "Max Team");
}

TEST(SettingsLists, LocationsTypesAndDispositions) {
  auto r = read(
      "LOCATION=Main Office\n"
      "LOCATION=Annex;4;Locked\n"
      "LOCATION=101=Office Closed;10;LOCK\n"
      "LOCATION=5=Home;0\n"
      "LOCATION=X;3;unlocked\n"
      "Location = 2 = Branch ; 3\n"
      "LOCATION=;4\n"
      "TYPE=Exam\n"
      "TYPE=3=Exam;5;45;75.50;smith+jones\n"
      "TYPE=3=Exam;5;45;75.50;SMITH;JONES\n"
      "TYPE=Exam;;30\n"
      "DISPOSITION=7=Rescheduled\n"
      "DISPOSITION=7=Other\n"
      "DISPOSITION=0=X\nDISPOSITION=100=X\nDISPOSITION=No Show;3\n"
      "DISPOSITION=12=Kept;4\n");
  const auto& l = r->s.aLocationList;
  ASSERT_EQ(l.size(), 6u);
  auto loc = [](const Location& x) {
    return std::to_string(x.code) + "|" + x.name + "|" + std::to_string(x.color) + "|" + (x.locked ? "L" : "-");
  };
  EXPECT_EQ(loc(l[0]), "1|Main Office|1|-");
  EXPECT_EQ(loc(l[1]), "2|Annex|4|L");
  EXPECT_EQ(loc(l[2]), "101|Office Closed|10|L");
  EXPECT_EQ(loc(l[3]), "5|Home|1|-");
  EXPECT_EQ(loc(l[4]), "3|X|3|L");
  EXPECT_EQ(loc(l[5]), "2|Branch|3|-");
  const auto& t = r->s.aApptTypeList;
  ASSERT_EQ(t.size(), 4u);
  auto type = [](const ApptType& x) {
    return std::to_string(x.code) + "|" + x.name + "|" + std::to_string(x.color) + "|" +
           std::to_string(x.minutes) + "|" + std::to_string(x.fee) + "|" + x.validFor;
  };
  EXPECT_EQ(type(t[0]), "1|Exam|0|0|0.000000|");
  EXPECT_EQ(type(t[1]), "3|Exam|5|45|75.500000|SMITH000|JONES000|");
  EXPECT_EQ(type(t[2]), "3|Exam|5|45|75.500000|SMITH000|");
  EXPECT_EQ(type(t[3]), "2|Exam|0|30|0.000000|");
  const auto& d = r->s.aDispositions;
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].number, 7);
  EXPECT_EQ(d[0].label, "Rescheduled");
  EXPECT_EQ(d[0].color, -1);
  EXPECT_EQ(d[1].number, 12);
  EXPECT_EQ(d[1].color, 4);
}

TEST(SettingsLists, LengthsAndBreaks) {
  auto r = read(
      "APPOINTMENTLENGTH=1 Hour, 60\n"
      "APPOINTMENTLENGTH=90 Minutes\n"
      "APPOINTMENTLENGTH=\n"
      "BREAK=Lunch,60,3\nBREAK=Lunch\nBREAK=Lunch;;5\nBREAK=;30\n");
  ASSERT_EQ(r->s.aAppointmentLength.size(), 2u);
  EXPECT_EQ(r->s.aAppointmentLength[0].label, "1 Hour");
  EXPECT_EQ(r->s.aAppointmentLength[0].minutes, 60);
  EXPECT_EQ(r->s.aAppointmentLength[1].minutes, 30);
  // The split collapses runs of separators, so the minutes of ";30" move up into the label.
  ASSERT_EQ(r->s.aDayBreaks.size(), 4u);
  EXPECT_EQ(r->s.aDayBreaks[3].label, "30");
  EXPECT_EQ(r->s.aDayBreaks[0].minutes, 60);
  EXPECT_EQ(r->s.aDayBreaks[0].color, 3);
  EXPECT_EQ(r->s.aDayBreaks[1].minutes, 30);
  EXPECT_EQ(r->s.aDayBreaks[1].color, 11);
  EXPECT_EQ(r->s.aDayBreaks[2].minutes, 5);
  EXPECT_EQ(r->s.aDayBreaks[2].color, 11);
  // At most seven lengths and nine breaks come from the file.
  std::string many;
  for (int i = 1; i <= 8; ++i) many += "AppointmentLength=L" + std::to_string(i) + ";" + std::to_string(i * 10) + "\n";
  for (int i = 1; i <= 10; ++i) many += "Break=B" + std::to_string(i) + "\n";
  auto m = read(many);
  EXPECT_EQ(m->s.aAppointmentLength.size(), 7u);
  EXPECT_EQ(m->s.aDayBreaks.size(), 9u);
}

TEST(SettingsLists, OfficeHours) {
  struct Case {
    const char* text;
    int entry;  // 0 Sunday .. 6 Saturday, 7 normal
    OfficeHours hours;
  };
  const std::vector<Case> cases = {
      {"Monday Office Hours = 8:00 - 17:00", 1, {480, 1020}},
      {"Office Hours Tuesday=0830 to 1730", 2, {510, 1050}},
      {"BusinessHours Friday=8:00,12:00", 5, {480, 720}},
      {"Saturday Office Hours=9-12", 6, {9, 12}},
      {"Sunday Office Hours = 0:00 - 0:00", 0, {0, 0}},
      {"Monday Office Hours = 17:00 - 8:00", 1, {1020, 1020}},
      {"Monday Office Hours = 25:00 - 26:00", 1, {1440, 1440}},
      {"Monday Office Hours = 8:90-9:00", 1, {570, 570}},
      {"Monday Office Hours = 8:00", 1, {480, 480}},
      {"Office Hours = Monday = 8:00-17:00", 1, {0, 0}},
      {"Monday Tuesday Office Hours = 8:00-9:00", 1, {480, 540}},
      {"Monday Office Hours = 8:00AM - 5:30PM", 1, {480, 1050}},
  };
  for (const Case& c : cases) {
    auto r = read(c.text);
    EXPECT_EQ(r->s.aOfficeHours[c.entry], c.hours) << c.text;
    if (c.entry == 1 && std::string(c.text).find("Tuesday") != std::string::npos) {
      EXPECT_EQ(r->s.aOfficeHours[2], (OfficeHours{0, 0}));
    }
  }
  auto none = read("Office Hours = 8:00-17:00");
  for (const OfficeHours& h : none->s.aOfficeHours) EXPECT_EQ(h, (OfficeHours{0, 0}));

  auto n = read("Monday Office Hours = 7:00-12:00\nNormal Office Hours = 9:00-17:00\n"
                "Saturday Office Hours = 9:00-12:00");
  EXPECT_EQ(n->s.aOfficeHours[7], (OfficeHours{540, 1020}));
  EXPECT_EQ(n->s.Day_Start, 540);
  EXPECT_EQ(n->s.Day_End, 1020);
  EXPECT_EQ(n->s.aOfficeHours[1], (OfficeHours{420, 720}));
  EXPECT_EQ(n->s.aOfficeHours[3], (OfficeHours{540, 1020}));
  EXPECT_EQ(n->s.aOfficeHours[6], (OfficeHours{540, 720}));
}

std::string fieldText(const CustomField& f) {
  if (f.isSeparator()) return "{0}";
  std::string out = std::to_string(f.position) + "|" + f.caption + "|" + f.type + "|";
  if (f.type == "L") {
    for (const std::string& c : f.choices) out += c + ";";
    return out;
  }
  return out + f.picture + "|" + f.field5 + "|" + f.field6 + "|" + f.field7 + "|" + f.value + "|" +
         std::to_string(f.displayLength);
}

TEST(SettingsLists, CustomFields) {
  auto r = read(
      "CLIENTFIELD=1=Referred By;C;@!\n"
      "CLIENTFIELD=4=Balance;N;99999.99;0;50000\n"
      "CLIENTFIELD=0\n"
      "CLIENTFIELD=3=Notes\n"
      "CLIENTFIELD=5=Source;L;Phone Book;Web\n"
      "CLIENTFIELD=5=Source;L;Friend; ;Ignored\n"
      "CLIENTFIELD=1=Again;C\n"
      "CLIENTFIELD=16=Far;C\n"
      "CLIENTFIELD=7=;C\n"
      "CLIENTFIELD=8=Contact;M;Phone!;Mail;Text\n"
      "CLIENTFIELD=9=History;O\n"
      "APPTFIELD=2=Co-pay;$\n"
      "APPTFIELD=3=Next Visit;D;today\n"
      "APPTFIELD=6=Memo;O\n"
      "APPTFIELD=7=Room;L;A\n"
      "APPTFIELD=12=Extra;C;xxxx\n"
      "APPTFIELD=13=Deposit;$;9,999.99\n"
      "APPTFIELD=14=Charge;$;@$ 9,999.99\n"
      "APPTFIELD=15=Room;L;A;B;C\n"
      "APPTFIELD=15=Room;L;D\n"
      "APPTFIELD=1=Code;C;@!\n"
      "APPTFIELD=1=Code;L;X;Y\n");
  const auto& c = r->s.aClientFields;
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(fieldText(c[0]), "1|Referred By|C|@!|||||2");
  EXPECT_EQ(fieldText(c[1]), "4|Balance|N|99999.99|0|50000|||8");
  EXPECT_EQ(fieldText(c[2]), "{0}");
  EXPECT_EQ(fieldText(c[3]), "5|Source|L|Phone Book;Web;Friend;");
  EXPECT_EQ(fieldText(c[4]), "8|Contact|M|Phone!|Mail|Text|||6");
  EXPECT_EQ(fieldText(c[5]), "9|History|O||||||0");
  EXPECT_EQ(r->s.nClientFields, 6);
  const auto& a = r->s.aApptFields;
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(fieldText(a[0]), "2|Co-pay|N|@$ 999,999.99|||||11");
  EXPECT_EQ(fieldText(a[1]), "3|Next Visit|D|TODAY|||||10");
  EXPECT_EQ(fieldText(a[2]), "12|Extra|C|XXXX|||||4");
  EXPECT_EQ(fieldText(a[3]), "13|Deposit|N|@$ 9,999.99|||||9");
  EXPECT_EQ(fieldText(a[4]), "14|Charge|N|@$ 9,999.99|||||0");
  EXPECT_EQ(fieldText(a[5]), "15|Room|L|A;B;C;D;");
  EXPECT_EQ(fieldText(a[6]), "1|Code|C|@!|||||2");
  EXPECT_EQ(r->s.nApptFields, 7);
  // What was refused, and why.
  EXPECT_TRUE(r->tracedIn("* Custom Client Field Definitions", "W+/B"));
  EXPECT_TRUE(r->tracedIn("* Custom Appointment Field Definitions", "W+/G"));
  EXPECT_TRUE(r->tracedIn("Client Fields: Invalid Field Type Specified!", "R+/N"));
  EXPECT_TRUE(r->tracedIn("CLIENTFIELD=3=Notes", "W/N"));
  EXPECT_TRUE(r->tracedIn("Client Fields: Duplicate Position Number!", "R+/N"));
  EXPECT_TRUE(r->tracedIn("CLIENTFIELD=1=Again;C", "wait"));
  EXPECT_TRUE(r->tracedIn("Client Fields: Invalid Position Number!", "R+/N"));
  EXPECT_TRUE(r->tracedIn("Client Fields: No Label Specified!", "R+/N"));
  EXPECT_TRUE(r->tracedIn("Appointment Fields: Invalid Field Type Specified!", "R+/N"));
  EXPECT_TRUE(r->tracedIn("Appointment Fields: Too Few Items in Drop-Down List!", "R+/N"));
  // A drop-down for a position that holds another type leaves that field alone.
  EXPECT_TRUE(r->tracedIn("Appointment Fields: Duplicate Position Number!", "R+/N"));

  std::string eleven;
  for (int i = 1; i <= 11; ++i) eleven += "APPTFIELD=" + std::to_string(i) + "=F" + std::to_string(i) + ";C\n";
  auto m = read(eleven + "APPTFIELD=0\n");
  EXPECT_EQ(m->s.aApptFields.size(), 11u);  // ten fields and the separator
  EXPECT_EQ(m->s.nApptFields, 11);
  EXPECT_TRUE(m->traced("Appointment Fields: Maximum Fields Reached!"));
}

TEST(SettingsLists, UserAndEMailFields) {
  struct Case {
    const char* line;
    SpouseField entry;
  };
  const std::vector<Case> cases = {
      {"USERFIELD=Referral Source", {"Referral Source", "", "C"}},
      {"USERFIELD=Anniversary;;D", {"Anniversary", "@D", "D"}},
      {"USERFIELD=Anniversary;999;D", {"Anniversary", "@D", "D"}},
      {"USERFIELD=Balance;;$", {"Balance", "@$ 99,999,999.99", "N"}},
      {"USERFIELD=Amount;;N", {"Amount", "999,999,999.99", "N"}},
      {"USERFIELD=Other;;X", {"Other", "", "C"}},
      {"USERFIELD='Code';@!", {"Code", "@!", "C"}},
      {"USERFIELD=Count;999", {"Count", "999", "N"}},
      {"SPOUSEFIELD=Money;@$", {"Money", "@$ 999,999.99", "N"}},
      {"USERFIELD=\"Ref\";xx;C", {"Ref", "XX", "C"}},
  };
  for (const Case& c : cases) {
    auto r = read(c.line);
    ASSERT_EQ(r->s.aSpouseFields.size(), 1u) << c.line;
    const SpouseField& f = r->s.aSpouseFields[0];
    EXPECT_EQ(f.caption + "|" + f.picture + "|" + f.type,
              c.entry.caption + "|" + c.entry.picture + "|" + c.entry.type)
        << c.line;
    EXPECT_FALSE(r->s.Show_Spouse_Data) << c.line;
  }
  auto none = read("USERFIELD=;@!");
  EXPECT_TRUE(none->s.aSpouseFields.empty());
  EXPECT_TRUE(none->s.Show_Spouse_Data);
  EXPECT_EQ(read("USERFIELD=A\nUSERFIELD=B\nUSERFIELD=C")->s.aSpouseFields.size(), 2u);

  auto e = read("EMAILFIELD=Web Page");
  EXPECT_EQ(e->s.aEMailField.caption, "Web Page");
  EXPECT_EQ(e->s.aEMailField.picture, "");
  EXPECT_TRUE(e->s.aEMailField.pictureSet);
  EXPECT_EQ(e->s.aEMailField.type, "C");
  auto e2 = read("ShowEMail=Off\nE-MailField=Mail;@x\nEMAILFIELD=;X");
  EXPECT_EQ(e2->s.aEMailField.caption, "Mail");
  EXPECT_EQ(e2->s.aEMailField.picture, "@x");
  EXPECT_FALSE(e2->s.aEMailField.shown);
}

TEST(SettingsLists, CustomModules) {
  test::ScratchFolder data;
  data.write("Recall.so", "");
  auto readIn = [&](const std::string& text) {
    auto r = test::makeReading("Ann");
    r->ctx.cDataPathName = data.path();
    applySettingsText(r->s, r->ctx, text);
    return r;
  };
  auto r = readIn(
      "Custom Module=1;Print Recall Cards;Recall;PrintCards;ALL\n"
      "Custom Module=1;Cards;recall;Run;;Ann,Bob;Start\n"
      "Custom Module=9;X;Recall;Run\n"
      "Custom Module=1;X;Recall;Run;a=b\n"
      "Custom Module=1;;Recall;Run\n"
      "Custom Module=1;X;;Run\n"
      "Custom Module=1;X;Missing;Run\n"
      "Custom Module=0;X;Recall;Run\n"
      "Custom Module=1;X;Recall\n"
      "Custom Module=1;X;../Recall;Run\n"
      "Custom Module=1;X;/tmp/Recall;Run\n");
  const auto& m = r->s.aCustomModules;
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].menu, 1);
  EXPECT_EQ(m[0].title, "Print Recall Cards");
  EXPECT_EQ(m[0].library, "Recall");
  EXPECT_EQ(m[0].function, "PrintCards");
  EXPECT_EQ(m[0].argument, "ALL");
  EXPECT_EQ(m[0].users, "");
  EXPECT_FALSE(m[0].runAtStart);
  EXPECT_TRUE(m[1].runAtStart);
  EXPECT_TRUE(mayUseCustomModule(m[1], "bob"));
  EXPECT_FALSE(mayUseCustomModule(m[1], "Annette"));
  EXPECT_TRUE(mayUseCustomModule(m[0], "Anyone"));
  EXPECT_EQ(m[2].menu, 9);
  EXPECT_EQ(m[3].argument, "a");
  EXPECT_TRUE(r->tracedIn("Empty Custom Title", "R+/N"));
  EXPECT_TRUE(r->tracedIn("Empty DLL Name", "R+/N"));
  EXPECT_TRUE(r->tracedIn("Cannot Find Missing.so", "R+/N"));
  EXPECT_TRUE(r->traced("Invalid Module Name ../Recall"));
  EXPECT_TRUE(r->traced("Invalid Module Name /tmp/Recall"));
  EXPECT_EQ(customModuleFile(data.path(), "RECALL"), data.file("Recall.so"));
  EXPECT_TRUE(customModuleFile(data.path(), "../Recall").empty());
}

}  // namespace
}  // namespace vt
