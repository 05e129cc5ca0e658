// A realistic office's settings file read end to end, as a station of its administrator does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings_reader.h"
#include "core/codepage.h"
#include "scratch_folder.h"
#include "settings_fixture.h"

namespace vt {
namespace {

template <typename T, typename F>
std::string joined(const std::vector<T>& list, F show) {
  std::ostringstream out;
  for (const T& e : list) out << show(e) << "\n";
  return out.str();
}

// The settings file `source` (relative to the source folder) read from the data folder `data` by
// `user`, whose own folder lies inside it.
std::unique_ptr<test::Reading> readFileAs(const test::ScratchFolder& data, const std::string& source,
                                          const std::string& user,
                                          const std::function<void(ConfigureContext&)>& adjust = {}) {
  data.write("Vantrel.Ini", test::ScratchFolder::read(test::sourceDir() / source));
  auto r = test::makeReading(user);
  r->ctx.cDataPathName = data.path();
  r->ctx.cUserDirectory = data.path() / "home";
  if (adjust) adjust(r->ctx);
  EXPECT_TRUE(configureSettings(r->s, r->ctx));
  return r;
}

TEST(SettingsOffice, ReadsTheWholeOffice) {
  test::ScratchFolder data;
  auto r = readFileAs(data, "tests/app/settings/fixtures/office.ini", "Maria Lopez", [](ConfigureContext& c) {
    c.nCurrentView = 3;
    c.nCurrentPerson = 2;
    c.nActiveGroup = 2;
  });
  const Settings& s = r->s;

  EXPECT_TRUE(s.IsSystemAdmin);
  EXPECT_FALSE(s.IsViewOnly);
  EXPECT_EQ(s.Company_Name, "Lakeside Family Dental");
  EXPECT_EQ(s.aCompany_Address,
            (std::vector<std::string>{"410 Lakeshore Drive", "Suite 200", "Madison, WI 53703"}));
  EXPECT_EQ(s.Company_Phone, "6085550142");
  EXPECT_EQ(s.cDefault_Area_Code, "608");
  EXPECT_EQ(s.Company_Logo, "Lakeside Logo.Bmp");
  EXPECT_EQ(s.cProfession, "Dentist");
  EXPECT_EQ(s.cClientLabel, "Patient");
  EXPECT_EQ(s.cTypeLabel, "Procedure");

  EXPECT_EQ(joined(s.aPersonList,
                   [](const Person& p) {
                     return p.name + "|" + p.code + "|" + p.users + "|" + std::to_string(p.defaultLocation);
                   }),
            "Dr. Sarah Kim|KIM00000||1\n"
            "Dr. James O'Neil|ONEIL000||2\n"
            "Dr. Priya Shah|SHAH0000||1\n"
            "Dr. Robert Hale, Jr.|HALE.000||1\n"
            "Linda Park|PARK0000||3\n"
            "Marcus Webb|WEBB0000||1\n");
  EXPECT_EQ(s.aGroupLabels, (std::vector<std::string>{"Dentists", "Hygiene"}));
  EXPECT_EQ(s.aGroupCodes[0], (std::vector<std::string>{"KIM00000", "ONEIL000", "SHAH0000", "HALE.000"}));
  EXPECT_EQ(s.aGroupCodes[1], (std::vector<std::string>{"PARK0000", "WEBB0000"}));
  EXPECT_EQ(s.aGroupNames[1], "L. Park, M. Webb");
  EXPECT_EQ(r->ctx.nCurrentView, 3);
  EXPECT_EQ(r->ctx.nActiveGroup, 2);
  EXPECT_EQ(r->ctx.Person_Code, "ONEIL000");

  EXPECT_EQ(s.Schedule_Interval, 15);
  EXPECT_EQ(s.Day_Start, 450);
  EXPECT_EQ(s.Day_End, 1080);
  EXPECT_EQ(s.aOfficeHours[1], (OfficeHours{450, 1080}));
  EXPECT_EQ(s.aOfficeHours[5], (OfficeHours{480, 780}));
  EXPECT_EQ(s.aOfficeHours[7], (OfficeHours{480, 1020}));
  EXPECT_EQ(s.Working_Days, (std::array<bool, 7>{false, true, true, true, true, true, false}));

  EXPECT_EQ(joined(s.aLocationList,
                   [](const Location& l) {
                     return std::to_string(l.code) + "|" + l.name + "|" + std::to_string(l.color) +
                            (l.locked ? "|locked" : "");
                   }),
            "1|Main Office|1\n2|Westside Clinic|4\n3|Hygiene Suite|5\n101|Office Closed|10|locked\n");
  EXPECT_EQ(joined(s.aApptTypeList,
                   [](const ApptType& t) {
                     std::ostringstream o;
                     o << t.code << "|" << t.name << "|" << t.color << "|" << t.minutes << "|" << t.fee
                       << "|" << t.validFor;
                     return o.str();
                   }),
            "1|Exam|9|30|85|\n"
            "2|Cleaning|12|60|120|PARK0000|WEBB0000|\n"
            "3|Filling|2|45|180.5|KIM00000|ONEIL000|SHAH0000|HALE.000|\n"
            "4|Crown Prep|10|90|950|\n"
            "5|Root Canal|11|90|1100|ONEIL000|\n"
            "6|Extraction|2|45|250|\n"
            "7|Consultation|5|15|0|\n"
            "8|Emergency|10|30|150|\n");
  EXPECT_EQ(joined(s.aDispositions,
                   [](const Disposition& d) {
                     return std::to_string(d.number) + "|" + d.label + "|" + std::to_string(d.color);
                   }),
            "1|Kept|12\n2|No Show|10\n3|Cancelled|14\n4|Rescheduled|-1\n");
  EXPECT_TRUE(s.Show_Dispositions);
  EXPECT_FALSE(s.Show_Appt_Type);
  EXPECT_TRUE(s.Print_Dispositions);
  EXPECT_TRUE(s.Show_Confirmations);
  EXPECT_EQ(s.nConfirmColor, 13);
  EXPECT_TRUE(s.lShowApptTags);
  EXPECT_EQ(joined(s.aAppointmentLength,
                   [](const AppointmentLength& a) { return a.label + "|" + std::to_string(a.minutes); }),
            "15 Minutes|15\n30 Minutes|30\n45 Minutes|45\n1 Hour|60\n90 Minutes|90\nLast Appt.|1440\n");
  EXPECT_EQ(joined(s.aDayBreaks,
                   [](const DayBreak& b) {
                     return b.label + "|" + std::to_string(b.minutes) + "|" + std::to_string(b.color);
                   }),
            "Lunch|60|3\nStaff Meeting|30|6\nSterilization|30|11\n");

  ASSERT_EQ(s.aApptFields.size(), 3u);
  EXPECT_EQ(s.aApptFields[0].choices, (std::vector<std::string>{"Delta", "MetLife", "Cigna", "None"}));
  EXPECT_EQ(s.aApptFields[1].picture, "@$ 999,999.99");
  EXPECT_EQ(s.aApptFields[2].displayLength, 1);
  EXPECT_EQ(s.nApptFeeField, 2);
  EXPECT_EQ(s.cClientTabLabel, "Dental History");
  ASSERT_EQ(s.aClientFields.size(), 5u);
  EXPECT_TRUE(s.aClientFields[2].isSeparator());
  EXPECT_EQ(s.aClientFields[3].type, "D");
  EXPECT_EQ(s.aClientFields[4].picture, "Phone!");
  EXPECT_EQ(s.aClientFields[4].field5, "E-Mail");
  EXPECT_EQ(s.nClientFields, 5);
  ASSERT_EQ(s.aSpouseFields.size(), 1u);
  EXPECT_EQ(s.aSpouseFields[0].caption, "Emergency Contact");
  EXPECT_EQ(s.cSpouseDate, "Insurance Renewal");
  EXPECT_FALSE(s.Show_Spouse_Data);

  EXPECT_EQ(s.cSMTPServer, "mail.lakesidedental.example");
  EXPECT_EQ(s.nSMTPPort, 587);
  EXPECT_EQ(s.cSMTPFrom, "Lakeside Family Dental <front@lakesidedental.example>");
  EXPECT_EQ(s.cSMTPReplyTo, "<front@lakesidedental.example>");
  EXPECT_EQ(s.cSMTPLogin, "front");
  EXPECT_EQ(s.cSMTPPassword, "Harbor-7-Sail");
  EXPECT_TRUE(s.lUseHTMLEMail);

  EXPECT_EQ(s.Refresh_TimeOut, 10);
  EXPECT_TRUE(s.lIsAutoRefresh);
  EXPECT_EQ(s.nSearch_Days, 90);
  EXPECT_EQ(s.aNextAppointments, (std::vector<int>{2, 4, 26, 52}));
  EXPECT_FALSE(s.SuppressBackup);
  EXPECT_EQ(s.nBackupRetention, 30);
  EXPECT_EQ(s.cBackUpEMail, "<it@lakesidedental.example>");
  EXPECT_EQ(s.cBackUpPath, (data.path() / "home" / "Daily Backups").string() + "/");
  EXPECT_TRUE(s.Show_ToDo_List);
  EXPECT_FALSE(s.Quick_Escape);
  EXPECT_TRUE(s.lRemove_Appointments);
  EXPECT_FALSE(s.lIsClientExchange);

  // The password is in no trace, and masked where the file is shown.
  for (const auto& t : r->traces) EXPECT_EQ(t.first.find("Harbor-7-Sail"), std::string::npos);
  std::string shown = maskSettingsSecrets(test::ScratchFolder::read(data.file("Vantrel.Ini")));
  EXPECT_EQ(shown.find("Harbor-7-Sail"), std::string::npos);
  EXPECT_NE(shown.find("SMTP Login=front"), std::string::npos);
}

TEST(SettingsOffice, AnotherUserSeesTheSameOfficeWithoutRights) {
  test::ScratchFolder data;
  auto r = readFileAs(data, "tests/app/settings/fixtures/office.ini", "Front Temp");
  EXPECT_FALSE(r->s.IsSystemAdmin);
  EXPECT_TRUE(r->s.IsViewOnly);
  EXPECT_FALSE(r->s.lRemove_Appointments);
  EXPECT_TRUE(r->s.cBackUpPath.empty());
  EXPECT_EQ(r->s.aPersonList.size(), 6u);
}

// The demo's settings file copied and edited for an office with accented names: saved by a text
// editor in UTF-8 (with or without its byte-order mark) it reads as in the code page, "Peña" and
// not "Pe├▒a"; a file in the code page reads as before.
TEST(SettingsOffice, AnOfficesNamesReadAlikeInUtf8AndInTheCodePage) {
  const std::string demo = test::ScratchFolder::read(test::sourceDir() / "resources/demo/Vantrel.Ini");
  const auto edited = [&](const std::string& company, const std::string& person) {
    std::string text = demo;
    text.replace(text.find("CompanyName=Harbour Street Associates") + 12, 25, company);
    text.replace(text.find("Anna Berg;"), 9, person);
    return text;
  };
  const std::string utf8 = edited("Pe\xC3\xB1" "a & M\xC3\xBCller Caf\xC3\xA9", "Jos\xC3\xA9 Ib\xC3\xA1\xC3\xB1" "ez");
  const struct {
    const char* what;
    std::string text;
  } files[] = {
      {"UTF-8", utf8},
      {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + utf8},
      {"code page 437", edited("Pe\xA4" "a & M\x81ller Caf\x82", "Jos\x82 Ib\xA0\xA4" "ez")},
  };
  auto demoReading = test::makeReading("Demo User");
  const SettingsTextReading plain = applySettingsText(demoReading->s, demoReading->ctx, demo);
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    test::ScratchFolder data;
    data.write("Vantrel.Ini", f.text);
    auto r = test::makeReading("Demo User");
    r->ctx.cDataPathName = data.path();
    r->ctx.cUserDirectory = data.path() / "home";
    ASSERT_TRUE(configureSettings(r->s, r->ctx));
    EXPECT_EQ(r->s.Company_Name, "Pe\xA4" "a & M\x81ller Caf\x82");
    ASSERT_FALSE(r->s.aPersonList.empty());
    EXPECT_EQ(r->s.aPersonList[0].name, "Jos\x82 Ib\xA0\xA4" "ez");
    // Every line reads as it does in the demo: the first, a comment after the mark, too.
    auto again = test::makeReading("Demo User");
    const SettingsTextReading reading = applySettingsText(again->s, again->ctx, f.text);
    EXPECT_EQ(reading.statements, plain.statements);
    EXPECT_EQ(reading.notRead, plain.notRead);
  }
}

// Each value keeps its kind, whichever way the file was saved: the office's name is text in the
// code page; a folder's or a file's name is the file system's bytes (UTF-8 here), so that it names
// what is there; the mail log-in and password are the UTF-8 bytes the server checks. A code-page
// file's folder that stands under its code-page bytes keeps them.
TEST(SettingsOffice, EachValueKeepsItsKindInUtf8AndInTheCodePage) {
  test::ScratchFolder data;
  const std::string office = "B\xC3\xBCro";  // "Büro" as the file system names it
  std::filesystem::create_directories(data.path() / office / "Sicherung");
  std::filesystem::create_directories(data.path() / "Alt\x81");
  data.write("M\xC3\xB3" "dulo.so", "");
  // The statements in the code page; toUtf8 makes the text editor's file of them.
  const std::string statements = "CompanyName=Caf\x82 M\x81ller & Pe\xA4" "a\r\n"
                                 "BackupPath=" + data.path().string() + "/B\x81ro/Sicherung\r\n"
                                 "Exchange Folder=B\x81ro\r\n"
                                 "CompanyLogo=B\x81ro Logo.Bmp\r\n"
                                 "Custom Module=1;Print M\xA2" "dulo;M\xA2" "dulo;Run\r\n"
                                 "SMTP Login=b\x81ro\r\n";
  const std::string utf8 = toUtf8(statements) + "SMTP Password=Pass\xC3\xA9\xC2\xA7" "1\r\n";
  const struct {
    const char* what;
    std::string text;
    std::string password;
    std::filesystem::path exchange;
  } files[] = {
      {"UTF-8", utf8, "Pass\xC3\xA9\xC2\xA7" "1", data.path() / office},
      {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + utf8, "Pass\xC3\xA9\xC2\xA7" "1", data.path() / office},
      {"code page 437", statements + "Exchange Folder=Alt\x81\r\nSMTP Password=Pass\x82" "1\r\n", "Pass\xC3\xA9" "1",
       data.path() / "Alt\x81"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    auto r = test::makeReading("Ann");
    r->ctx.cDataPathName = data.path();
    applySettingsText(r->s, r->ctx, f.text);
    EXPECT_EQ(r->s.Company_Name, "Caf\x82 M\x81ller & Pe\xA4" "a");
    EXPECT_EQ(r->s.cBackUpPath, (data.path() / office / "Sicherung").string() + "/");
    EXPECT_EQ(r->s.cClientExchangeFolder, f.exchange.string());
    EXPECT_EQ(r->s.Company_Logo, office + " Logo.Bmp");
    ASSERT_EQ(r->s.aCustomModules.size(), 1u);
    EXPECT_EQ(r->s.aCustomModules[0].title, "Print M\xA2" "dulo");
    EXPECT_EQ(r->s.aCustomModules[0].library, "M\xC3\xB3" "dulo");
    EXPECT_EQ(r->s.cSMTPLogin, "b\xC3\xBCro");
    EXPECT_EQ(r->s.cSMTPPassword, f.password);
    for (const auto& t : r->traces) EXPECT_NE(t.second, "R+/N") << t.first;
  }
}

TEST(SettingsOffice, TheDemoOfficeReadsCleanly) {
  test::ScratchFolder data;
  auto r = readFileAs(data, "resources/demo/Vantrel.Ini", "Demo User");
  EXPECT_TRUE(r->s.IsSystemAdmin);  // whoever runs the demo
  EXPECT_GE(r->s.aPersonList.size(), 3u);
  EXPECT_GE(r->s.aGroupNames.size(), 1u);
  EXPECT_GE(r->s.aLocationList.size(), 2u);
  EXPECT_GE(r->s.aApptTypeList.size(), 4u);
  EXPECT_TRUE(r->s.Show_Dispositions);
  EXPECT_TRUE(r->s.lShowApptTags);  // statuses show on an entry's last row
  EXPECT_GT(r->s.aOfficeHours[7].closing, 0);
  // Every statement of the demo was understood: nothing refused on the console.
  for (const auto& t : r->traces) EXPECT_NE(t.second, "R+/N") << t.first;
  // Each text field of the demo's clients holds a name ("Referred By" a referrer's).
  ASSERT_FALSE(r->s.aClientFields.empty());
  for (const CustomField& f : r->s.aClientFields) {
    if (f.type == "C") {
      EXPECT_GE(f.displayLength, 24) << f.caption << " " << f.picture;
    }
  }
}

}  // namespace
}  // namespace vt
