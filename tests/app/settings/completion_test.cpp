// Completing the settings after the file: default lists, whole rows, the restored position in
// range, the fee field, the client exchange, administrator adjustments and the backup folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "other_account.h"
#include "planted.h"
#include "scratch_folder.h"
#include "settings_fixture.h"

namespace vt {
namespace {

using test::readAndComplete;

std::vector<int> minutesOf(const std::vector<AppointmentLength>& l) {
  std::vector<int> out;
  for (const auto& a : l) out.push_back(a.minutes);
  return out;
}

TEST(SettingsCompletion, EmptyFileCompletesToOnePersonTwoLocationsOneType) {
  auto r = readAndComplete("* nothing but a comment\n\n   \n", "Ann Lee-Wong");
  const Settings& s = r->s;
  ASSERT_EQ(s.aPersonList.size(), 1u);
  EXPECT_EQ(s.aPersonList[0].name, "Ann Lee-Wong");
  EXPECT_EQ(s.aPersonList[0].code, "LEE-WONG");
  EXPECT_EQ(s.aPersonList[0].users, "");
  EXPECT_EQ(s.aPersonList[0].defaultLocation, 1);
  EXPECT_EQ(r->ctx.Person_Name, "Ann Lee-Wong");
  EXPECT_EQ(r->ctx.Person_Code, "LEE-WONG");
  EXPECT_EQ(r->ctx.nActiveGroup, 0);
  ASSERT_EQ(s.aLocationList.size(), 2u);
  EXPECT_EQ(s.aLocationList[0].code, 1);
  EXPECT_EQ(s.aLocationList[0].name, "Main Office");
  EXPECT_EQ(s.aLocationList[0].color, 1);
  EXPECT_FALSE(s.aLocationList[0].locked);
  EXPECT_EQ(s.aLocationList[1].code, 101);
  EXPECT_EQ(s.aLocationList[1].name, "Office Closed");
  EXPECT_EQ(s.aLocationList[1].color, 10);
  EXPECT_TRUE(s.aLocationList[1].locked);
  ASSERT_EQ(s.aApptTypeList.size(), 1u);
  EXPECT_EQ(s.aApptTypeList[0].code, 1);
  EXPECT_EQ(s.aApptTypeList[0].name, "Client Consultation");
  EXPECT_EQ(s.aApptTypeList[0].color, -1);
  EXPECT_EQ(s.aApptTypeList[0].minutes, 20);
  EXPECT_EQ(s.aApptTypeList[0].fee, 0);
  EXPECT_EQ(minutesOf(s.aAppointmentLength),
            (std::vector<int>{20, 40, 60, 80, 100, 120, 180, 1440}));
  EXPECT_EQ(s.aAppointmentLength.back().label, "Last Appt.");
  EXPECT_EQ(s.cDefault_Area_Code, s.Company_Phone.substr(0, 3));
  EXPECT_EQ(s.Day_Start, 480);
  EXPECT_EQ(s.Day_End, 1080);
  EXPECT_FALSE(s.lShowApptTags);
  EXPECT_TRUE(s.lIsAutoRefresh);
  EXPECT_TRUE(s.lRemove_Appointments);
  EXPECT_TRUE(s.cBackUpPath.empty());  // not an administrator
}

TEST(SettingsCompletion, DefaultLengthsByInterval) {
  struct Case {
    int interval;
    std::vector<int> minutes;
    const char* second;
  };
  const std::vector<Case> cases = {
      {10, {10, 20, 30, 40, 50, 60, 90, 1440}, "20 Minutes"},
      {15, {15, 30, 45, 60, 90, 120, 180, 1440}, "30 Minutes"},
      {30, {30, 60, 90, 120, 150, 180, 210, 1440}, "1 Hour"},
      {60, {60, 120, 180, 240, 300, 360, 420, 1440}, "2 Hours"},
      {45, {1440}, "Last Appt."},
  };
  for (const Case& c : cases) {
    auto r = readAndComplete("Interval=" + std::to_string(c.interval));
    EXPECT_EQ(minutesOf(r->s.aAppointmentLength), c.minutes) << c.interval;
    EXPECT_EQ(r->s.aAppointmentLength[std::min<size_t>(1, r->s.aAppointmentLength.size() - 1)].label,
              c.second);
  }
}

TEST(SettingsCompletion, LengthsAndTheDayBecomeWholeRows) {
  auto r = readAndComplete(
      "AppointmentLength=Short;25\nAppointmentLength=Exact;40\n"
      "Break=Coffee;25\nBreak=Lunch;0\nBreak=Call,5\n"  // 0 is read as "none given": 30
      "Type=Long;1;25\nType=Odd;1;-5\nType=None\n"
      "Monday Office Hours = 7:30 - 19:10\n"
      "Tuesday Office Hours = 0:00 - 19:50\n");
  const Settings& s = r->s;
  EXPECT_EQ(minutesOf(s.aAppointmentLength), (std::vector<int>{40, 40, 1440}));
  EXPECT_EQ(s.aDayBreaks[0].minutes, 40);
  EXPECT_EQ(s.aDayBreaks[1].minutes, 40);
  EXPECT_EQ(s.aDayBreaks[2].minutes, 20);
  EXPECT_EQ(s.aApptTypeList[0].minutes, 40);
  EXPECT_EQ(s.aApptTypeList[1].minutes, 0);
  EXPECT_EQ(s.aApptTypeList[2].minutes, 0);
  // The opening 0 of Tuesday never lowers the start; its closing still counts.
  EXPECT_EQ(s.Day_Start, 440);
  EXPECT_EQ(s.Day_End, 1180);
  // An absurd length stays a number: no overflow on the way to whole rows.
  auto huge = readAndComplete("Break=Forever;2147483647\nType=Forever;1;2147483647");
  EXPECT_EQ(huge->s.aDayBreaks[0].minutes, 2147483640);
  EXPECT_EQ(huge->s.aApptTypeList[0].minutes, 2147483640);
  // A start before midnight: the grid starts at minute 0.
  auto early = readAndComplete("DayStart=-8:00");
  EXPECT_EQ(early->s.Day_Start, 0);
  EXPECT_EQ(early->s.Day_End, 1080);
  auto plain = readAndComplete("Monday Office Hours = 7:30 - 19:10");
  EXPECT_EQ(plain->s.Day_Start, 440);
  EXPECT_EQ(plain->s.Day_End, 1140);
}

TEST(SettingsCompletion, RestoredPositionComesIntoRange) {
  struct Case {
    const char* text;
    int view, person, group;
    int wantView, wantPerson, wantGroup;
    const char* personName;
  };
  const std::string three = "PERSON=A One\nPERSON=B Two\nPERSON=C Three\n";
  const std::vector<Case> cases = {
      {"", 3, 5, 2, 1, 1, 0, "Ann"},
      {"PERSON=A One\nPERSON=B Two\nPERSON=C Three\n", 3, 5, 2, 1, 1, 1, "A One"},
      {"PERSON=A One\nPERSON=B Two\nPERSON=C Three\n", 2, 3, 1, 2, 3, 1, "C Three"},
      {"PERSON=A One\nPERSON=B Two\nGROUP=ONE;TWO\n", 3, 2, 4, 3, 2, 1, "B Two"},
      {"PERSON=A One\nPERSON=B Two\nGROUP=ONE;TWO\n", 9, -1, 0, 1, 1, 1, "A One"},
  };
  for (const Case& c : cases) {
    auto r = test::read(c.text);
    r->ctx.nCurrentView = c.view;
    r->ctx.nCurrentPerson = c.person;
    r->ctx.nActiveGroup = c.group;
    completeSettings(r->s, r->ctx);
    EXPECT_EQ(r->ctx.nCurrentView, c.wantView) << c.text;
    EXPECT_EQ(r->ctx.nCurrentPerson, c.wantPerson) << c.text;
    EXPECT_EQ(r->ctx.nActiveGroup, c.wantGroup) << c.text;
    EXPECT_EQ(r->ctx.Person_Name, c.personName) << c.text;
  }
}

TEST(SettingsCompletion, FeeField) {
  const std::string fields = "APPTFIELD=1=Amount;N;999.99\nAPPTFIELD=0\nAPPTFIELD=3=Paid;$\nAPPTFIELD=4=Note;C\n";
  auto found = readAndComplete(fields + "ApptFeeField=3");
  EXPECT_EQ(found->s.nApptFeeField, 3);  // its place in the list, separator included
  EXPECT_TRUE(found->tracedIn("Appointment Fee Field In Screen Position 3", "W+/G"));
  auto text = readAndComplete(fields + "ApptFeeField=4");
  EXPECT_EQ(text->s.nApptFeeField, 0);
  EXPECT_TRUE(text->tracedIn("Appointment Fee Field Specified not Numeric", "R+/N"));
  auto missing = readAndComplete(fields + "ApptFeeField=9");
  EXPECT_EQ(missing->s.nApptFeeField, 0);
  EXPECT_TRUE(missing->tracedIn("Appointment Fee Field Specified not Defined", "R+/N"));
  auto second = readAndComplete("APPTFIELD=1=A;N\nAPPTFIELD=3=B;N\nAppointmentFeeField=3");
  EXPECT_EQ(second->s.nApptFeeField, 2);
  EXPECT_TRUE(second->traced("Appointment Fee Field In Screen Position 2"));
}

TEST(SettingsCompletion, ClientExchange) {
  test::ScratchFolder exchange;
  const std::string folder = "ExchangeFolder=" + exchange.path().string() + "\n";
  struct Case {
    std::string text;
    const char* user;
    bool exchanging;
    const char* trace;
  };
  const std::vector<Case> cases = {
      {"", "Ann", false, nullptr},
      {"ExchangeUser=Ann", "Ann", false, "No Exchange Folder Specified"},
      {"ExchangeFolder=/no/such/folder\nExchangeUser=Ann", "Ann", false, "No Exchange Folder Specified"},
      {folder, "Ann", false, "No Exchange User Specified"},
      {folder + "ExchangeUser=Bob, Ann", "ann", true, nullptr},
      {folder + "ExchangeUser=Mary Ann Smith", "Mary-Ann Smith", true, nullptr},
      {folder + "ExchangeUser=Joanne", "Ann", false, "Not a Designated Client Exchange User!"},
  };
  for (const Case& c : cases) {
    auto r = readAndComplete(c.text, c.user);
    EXPECT_EQ(r->s.lIsClientExchange, c.exchanging) << c.text;
    if (c.trace) {
      EXPECT_TRUE(r->tracedIn(c.trace, "R+/N")) << c.text;
    }
  }
  // A folder that vanished after the statement accepted it.
  auto r = test::read(folder + "ExchangeUser=Ann");
  r->s.cClientExchangeFolder = (exchange.path() / "gone").string();
  completeSettings(r->s, r->ctx);
  EXPECT_TRUE(r->tracedIn("Client Exchange Folder Invalid!", "R+/N"));
  EXPECT_FALSE(r->s.lIsClientExchange);
}

TEST(SettingsCompletion, ExchangeFolderStatement) {
  test::ScratchFolder a, b;
  auto shared = test::makeReading();
  shared->ctx.lIsLocalMode = false;
  applySettingsText(shared->s, shared->ctx,
                    "ExchangeFolder=" + a.path().string() + "\\;" + b.path().string());
  EXPECT_EQ(shared->s.cClientExchangeFolder, a.path().string());
  EXPECT_TRUE(shared->traced("Exchange Folder=" + a.path().string()));
  auto local = test::makeReading();
  applySettingsText(local->s, local->ctx,
                    "ExchangeFolder=" + a.path().string() + ";" + b.path().string() + "/");
  EXPECT_EQ(local->s.cClientExchangeFolder, b.path().string());
  EXPECT_TRUE(local->traced("Local Exchange Folder=" + b.path().string()));
  auto bad = test::read("ExchangeFolder=/no/such;/nor/this");
  EXPECT_TRUE(bad->s.cClientExchangeFolder.empty());
  EXPECT_TRUE(bad->tracedIn("Exchange Folder \"/no/such\" Invalid!", "R+/N"));
  EXPECT_TRUE(bad->tracedIn("Local Exchange Folder \"/nor/this\" Invalid!", "R+/N"));
  EXPECT_TRUE(test::read("ExchangeFolder=\\")->tracedIn("Exchange Folder \"\\\" Invalid!", "R+/N"));

  auto ez = test::makeReading();
  ez->ctx.cUserDirectory = "/home/ann/.local/share/Vantrel";
  ez->ctx.Debugging = true;
  applySettingsText(ez->s, ez->ctx, "EZClaimUser= Ann ");
  EXPECT_EQ(ez->s.cClientExchangeUser, "Ann");
  EXPECT_EQ(ez->s.cClientExchangeFolder, "/home/ann/.local/share/EZClaim");
  EXPECT_EQ(ez->s.nClientExchangeExport, 1);
  EXPECT_TRUE(ez->s.Show_Confirmations);
  EXPECT_TRUE(ez->s.lEZClaimExport);
  EXPECT_TRUE(ez->tracedIn("EZCLaim: Patient Export=New Patients Only", "G+/N"));
}

TEST(SettingsCompletion, AdministratorBackupFolderAndNoAdmin) {
  test::ScratchFolder home;
  auto admin = test::makeReading("Ann");
  admin->ctx.cUserDirectory = home.path();
  applySettingsText(admin->s, admin->ctx, "SystemAdministrator=Ann\nRemoveApp=Bob\nPrintDispositions");
  completeSettings(admin->s, admin->ctx);
  const std::string folder = (home.path() / "Daily Backups").string() + "/";
  EXPECT_EQ(admin->s.cBackUpPath, folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(admin->traced("Backup Path \"" + folder + "\" Created!"));
  EXPECT_TRUE(admin->s.lRemove_Appointments);
  EXPECT_FALSE(admin->s.Print_Dispositions);  // dispositions are not shown

  auto noAdmin = test::makeReading("Ann");
  noAdmin->ctx.cUserDirectory = home.path() / "other";
  noAdmin->ctx.cCommandLine = "/NOADMIN";
  noAdmin->ctx.IsKelvo = true;
  applySettingsText(noAdmin->s, noAdmin->ctx, "SystemAdministrator=Ann\nRemoveApp=Bob");
  completeSettings(noAdmin->s, noAdmin->ctx);
  EXPECT_FALSE(noAdmin->s.IsSystemAdmin);
  EXPECT_FALSE(noAdmin->ctx.IsKelvo);
  EXPECT_TRUE(noAdmin->s.cBackUpPath.empty());
  EXPECT_FALSE(noAdmin->s.lRemove_Appointments);
  EXPECT_TRUE(noAdmin->traced("System Administrator Status Off!"));
  EXPECT_FALSE(std::filesystem::exists(home.path() / "other"));

  // A backup folder written with or without its final separator gives the same setting.
  // So does one written with blanks or a tab around it, as every other statement may be.
  for (const std::string& line :
       {"BackupPath=" + home.path().string(), "BackupPath=" + home.path().string() + "\\",
        "BackUpPath = " + home.path().string(), "BackUpPath= " + home.path().string() + " ",
        "BackUpPath=\t" + home.path().string() + "\t", "\tBackUpPath\t=\t" + home.path().string() + "/"}) {
    auto b = test::read(line);
    EXPECT_EQ(b->s.cBackUpPath, home.path().string() + "/") << line;
    for (const auto& t : b->traces) EXPECT_NE(t.second, "R+/N") << line << ": " << t.first;
  }
  // A folder the office named that is not there stays the backup folder (the backup says it is
  // missing): no other folder takes the archives in its place.
  auto missing = test::makeReading("Ann");
  missing->ctx.cUserDirectory = home.path() / "station";
  applySettingsText(missing->s, missing->ctx, "SystemAdministrator=Ann\nBackupPath=/no/such/folder");
  completeSettings(missing->s, missing->ctx);
  EXPECT_EQ(missing->s.cBackUpPath, "/no/such/folder/");
  EXPECT_FALSE(std::filesystem::exists(home.path() / "station"));
  EXPECT_TRUE(missing->tracedIn("Backup Path \"/no/such/folder/\" Cannot Be verified!", "R+/N"));
  auto suppressed = test::makeReading("Ann");
  suppressed->ctx.cUserDirectory = home.path() / "never";
  applySettingsText(suppressed->s, suppressed->ctx, "SystemAdministrator=Ann\nBackup=Off");
  completeSettings(suppressed->s, suppressed->ctx);
  EXPECT_TRUE(suppressed->s.cBackUpPath.empty());
}

TEST(SettingsCompletion, RefreshAreaCodeAndFollowUps) {
  auto r = readAndComplete("TimeOut=0\nCompanyPhone=55\nNextAppointment=6;2,4");
  EXPECT_FALSE(r->s.lIsAutoRefresh);
  EXPECT_EQ(r->s.cDefault_Area_Code, "55");
  EXPECT_EQ(r->s.aNextAppointments, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(readAndComplete("CompanyPhone=6175550100\nAreaCode=508")->s.cDefault_Area_Code, "508");
}

// The whole start-up step against a data folder.
struct AlertRecorder {
  std::vector<AlertRequest> alerts;
  AlertRecorder() {
    commonServices().alertBox = [this](const AlertRequest& a) { alerts.push_back(a); };
  }
  ~AlertRecorder() { commonServices().alertBox = nullptr; }
};

TEST(SettingsConfigure, MissingFileShowsTheAlertAndStops) {
  test::ScratchFolder data;
  AlertRecorder recorder;
  std::vector<std::string> order;
  int splash = 0;
  commonServices().closeLoadingAlert = [&](QWidget* w) {
    order.push_back(w == reinterpret_cast<QWidget*>(&splash) ? "splash closed" : "other closed");
  };
  commonServices().alertBox = [&](const AlertRequest& a) {
    order.push_back("alert");
    recorder.alerts.push_back(a);
  };
  auto r = test::makeReading("Ann");
  r->ctx.cDataPathName = data.path();
  r->ctx.lIsLocalMode = false;
  r->ctx.loadingSplash = reinterpret_cast<QWidget*>(&splash);
  EXPECT_FALSE(configureSettings(r->s, r->ctx));
  commonServices().closeLoadingAlert = nullptr;
  EXPECT_EQ(order, (std::vector<std::string>{"splash closed", "alert"}));
  ASSERT_EQ(recorder.alerts.size(), 1u);
  EXPECT_EQ(recorder.alerts[0].text, "Cannot Find the System Configuration File|on Path \"" +
                                         data.path().string() +
                                         "\"!|Your Network May Be Unavailable.|Contact Your System "
                                         "Administrator.");
  EXPECT_EQ(recorder.alerts[0].wave, "WahWah.Wav");
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));  // nothing created
  EXPECT_EQ(missingSettingsFileText("/srv/office", true),
            "Cannot Find the System Configuration File|on Path \"/srv/office\"!|Contact Your "
            "System Administrator.");
}

// Another account's link or pipe under the settings file's name (in any letter case), or a file of
// gigabytes there: refused with its name at once, nothing read through it or of it.
TEST(SettingsConfigure, ALinkPipeOrHugeFileAtTheSettingsFileIsRefused) {
  test::ScratchFolder outside;
  const std::filesystem::path theirs = outside.write("theirs.ini", "Interval=30\r\n");
  std::vector<std::pair<const char*, test::PlantedFile>> plants;
  for (const test::PlantedFile& p : test::plantedFiles()) plants.emplace_back("Vantrel.Ini", p);
  plants.emplace_back("VANTREL.INI", test::plantedFiles().front());
  for (const auto& [name, p] : plants) {
    SCOPED_TRACE(std::string(p.what) + " at " + name);
    test::ScratchFolder data;
    const std::filesystem::path file = data.file(name);
    ASSERT_TRUE(p.plant(file, theirs));
    AlertRecorder recorder;
    auto r = test::makeReading("Ann");
    r->ctx.cDataPathName = data.path();
    bool configured = true;
    EXPECT_TRUE(test::endsWithin(20, {file}, [&] { configured = configureSettings(r->s, r->ctx); }));
    EXPECT_FALSE(configured);
    ASSERT_EQ(recorder.alerts.size(), 1u);
    EXPECT_EQ(recorder.alerts[0].text, unreadFileText(file, p.error) + "|Contact Your System Administrator.");
    EXPECT_EQ(test::ScratchFolder::read(theirs), "Interval=30\r\n");
    EXPECT_FALSE(std::filesystem::exists(outside.file("gone")));
  }
}

// A settings file this account may not read stops the start with its name and the reason, as a
// refused one does: the defaults would give the account rights the office's settings do not (a
// view-only user could change every day). The account that may read it keeps its limits.
TEST(SettingsConfigure, ASettingsFileTheAccountMayNotReadStopsTheStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to read the file as another account";
  const std::filesystem::path place = test::placeOtherAccountsReach();
  if (place.empty()) GTEST_SKIP() << test::kNoPlaceOthersReach;
  test::ScratchFolder data(place);
  std::filesystem::permissions(data.path(), std::filesystem::perms(0755));
  const std::filesystem::path file = data.write("Vantrel.Ini", "SystemAdministrator=Boss\r\nViewOnly=Ann\r\n");
  const auto start = [&] {
    AlertRecorder recorder;
    auto r = test::makeReading("Ann");
    r->ctx.cDataPathName = data.path();
    const bool configured = configureSettings(r->s, r->ctx);
    std::string out = std::string(configured ? "started" : "stopped") + (r->s.IsViewOnly ? " view-only" : "");
    for (const AlertRequest& a : recorder.alerts) out += "|" + a.text;
    return out;
  };
  std::filesystem::permissions(file, std::filesystem::perms(0644));
  EXPECT_EQ(test::asAccount(4103, 4103, start), "started view-only");
  std::filesystem::permissions(file, std::filesystem::perms(0600));
  EXPECT_EQ(test::asAccount(4103, 4103, start),
            "stopped|" + unreadFileText(file, EACCES) + "|Contact Your System Administrator.");
}

// A settings file of which no line is a statement (damaged, or another file under the name):
// the user is told which lines were not read, and the program starts with its defaults. One
// statement read is a settings file: its other lines pass in silence.
TEST(SettingsConfigure, AFileWithoutAnyStatementSaysWhichLinesWereNotRead) {
  test::ScratchFolder data;
  const auto file = data.write("Vantrel.Ini", "PK\x03\x04\x14garbage\x01\r\n* a comment\r\nhello there\r\n" +
                                                 std::string(60, 'x') + "\r\nfour\r\nfive\r\n");
  AlertRecorder recorder;
  auto r = test::makeReading("Ann");
  r->ctx.cDataPathName = data.path();
  ASSERT_TRUE(configureSettings(r->s, r->ctx));
  ASSERT_EQ(recorder.alerts.size(), 1u);
  EXPECT_EQ(recorder.alerts[0].text, "No Statement Was Read from|\"" + file.string() + "\".|Not Read: PK???garbage?|"
                                     "Not Read: hello there|Not Read: " + std::string(40, 'x') + "...|"
                                     "and 2 More Lines.|The Program Starts with Its Defaults.");
  EXPECT_EQ(r->s.Schedule_Interval, Settings{}.Schedule_Interval);

  data.write("Vantrel.Ini", "hello there\r\nInterval=30\r\n");
  recorder.alerts.clear();
  ASSERT_TRUE(configureSettings(r->s, r->ctx));
  EXPECT_TRUE(recorder.alerts.empty());
}

TEST(SettingsConfigure, ReadsTheFileOfTheDataFolderWhateverItsCase) {
  test::ScratchFolder data;
  data.write("VANTREL.INI", "Interval=30\r\nPERSON=Ann Berg\r\n");
  data.write("econfirm.txt", "Please confirm");
  AlertRecorder recorder;
  auto r = test::makeReading("Ann");
  r->ctx.cDataPathName = data.path();
  ASSERT_TRUE(configureSettings(r->s, r->ctx));
  EXPECT_TRUE(recorder.alerts.empty());
  EXPECT_EQ(r->s.Schedule_Interval, 30);
  EXPECT_TRUE(r->s.lRequestEConfirm);
  EXPECT_EQ(r->ctx.Person_Code, "BERG0000");
  EXPECT_EQ(r->s.aAppointmentLength.size(), 8u);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

TEST(SettingsConfigure, ProcessWideStartUpStep) {
  test::ScratchFolder data;
  data.write("Vantrel.Ini",
             "NoKelvo\r\nPERSON=Ann Berg;;2\r\nPERSON=Carl Diaz\r\nNovell\r\nCountry=Canada\r\n");
  RunState& run = runState();
  run.cUserName = "Ann";
  run.cDataPathName = data.path().string();
  run.cUserDirectory = (data.path() / "home").string();
  run.IsKelvo = true;
  prefs().nCurrentView = 3;
  prefs().nCurrentPerson = 2;
  prefs().nActiveGroup = 4;
  ASSERT_TRUE(configureProcessSettings());
  ASSERT_TRUE(settingsInstalled());
  EXPECT_EQ(settings().aPersonList.size(), 2u);
  EXPECT_FALSE(run.IsKelvo);
  EXPECT_TRUE(run.lIsNovellNetwork);
  EXPECT_EQ(prefs().nCurrentView, 1);  // no groups
  EXPECT_EQ(prefs().nCurrentPerson, 2);
  EXPECT_EQ(prefs().nActiveGroup, 1);
  EXPECT_EQ(currentPosition().Person_Name, "Carl Diaz");
  EXPECT_EQ(currentPosition().Person_Code, "DIAZ0000");
  EXPECT_EQ(currentPosition().Schedule_Date, Date::today());
  EXPECT_EQ(dateFormat().order, DateFormat::Order::DayFirst);
  installSettings(Settings{});
}

}  // namespace
}  // namespace vt
