// Single statements and the order in which they are tried: the first statement whose keyword
// fragments occur anywhere in the line (value included) takes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "settings_fixture.h"

namespace vt {
namespace {

using test::read;

struct Case {
  const char* text;  // one or more lines
  std::function<bool(const Settings&)> holds;
};

TEST(SettingsStatements, TableOfSingleStatements) {
  const std::vector<Case> cases = {
      {"day start = 8:30", [](const Settings& s) { return s.Day_Start == 510; }},
      {"DAYSTART=0830", [](const Settings& s) { return s.Day_Start == 510; }},
      {"DayStart=8", [](const Settings& s) { return s.Day_Start == 8; }},
      {"Interval=25", [](const Settings& s) { return s.Schedule_Interval == 15; }},
      {"Interval=", [](const Settings& s) { return s.Schedule_Interval == 15; }},
      {"Interval=20 minutes", [](const Settings& s) { return s.Schedule_Interval == 20; }},
      {"Interval=20 # was 15", [](const Settings& s) { return s.Schedule_Interval == 20; }},
      {"  * Interval=30", [](const Settings& s) { return s.Schedule_Interval == 20; }},
      {"#Interval=30\n%Interval=30\n/Interval=30\n@Interval=30\n$Interval=30",
       [](const Settings& s) { return s.Schedule_Interval == 20; }},
      {"Interval=30 * comment", [](const Settings& s) { return s.Schedule_Interval == 30; }},
      {"Interval=10\nInterval=60", [](const Settings& s) { return s.Schedule_Interval == 60; }},
      // A fragment inside a value decides.
      {"Company Address=1 Systemadministrator Way",
       [](const Settings& s) {
         return s.aCompany_Address.empty() && s.cSystemAdministrators == "1 Systemadministrator Way";
       }},
      // (its value is no on-word, so it switches the booking date off)
      {"ApptField=Date Booked",
       [](const Settings& s) { return s.aApptFields.empty() && !s.ShowDateBooked; }},
      {"ConfirmAppColor=5",
       [](const Settings& s) { return !s.Show_Confirmations && s.nConfirmColor == 7; }},
      {"ConfirmColor=5", [](const Settings& s) { return s.nConfirmColor == 5; }},
      {"ConfirmColor=0", [](const Settings& s) { return s.nConfirmColor == 7; }},
      {"Disposition=3=Sensitive Client;5",
       [](const Settings& s) { return s.aDispositions.empty() && !s.Date_Sensitive_Dispositions; }},
      {"Group=Max Team;X", [](const Settings& s) { return s.nGroupMaximum == 2; }},
      {"GroupMax=25", [](const Settings& s) { return s.nGroupMaximum == 20; }},
      // Office and labels.
      {"CompanyName=A=B Ltd", [](const Settings& s) { return s.Company_Name == "A"; }},
      {"CompanyName = Acme", [](const Settings& s) { return s.Company_Name == "Acme"; }},
      {"Company Address=12 harbour street; ;springfield\nCompanyAddress=Suite 400",
       [](const Settings& s) {
         return s.aCompany_Address ==
                std::vector<std::string>{"12 Harbour Street", "Springfield", "Suite 400"};
       }},
      {"CompanyAddress=SPRINGFIELD, IL 62701;toronto, ON;Hill Road, ma 02134",
       [](const Settings& s) {
         return s.aCompany_Address ==
                std::vector<std::string>{"Springfield, IL 62701", "Toronto, ON", "Hill Road, Ma 02134"};
       }},
      {"Company Phone=(217) 555-0100", [](const Settings& s) { return s.Company_Phone == "2175550100"; }},
      {"CompanyPhone=217.555/01[00]", [](const Settings& s) { return s.Company_Phone == "2175550100"; }},
      {"CompanyLogo=  Logo.Bmp ", [](const Settings& s) { return s.Company_Logo == "Logo.Bmp"; }},
      {"PersonLabel=DENTIST", [](const Settings& s) { return s.cProfession == "Dentist"; }},
      {"Profession=", [](const Settings& s) { return s.cProfession == "Accountant"; }},
      {"ClientLabel=patient", [](const Settings& s) { return s.cClientLabel == "Patient"; }},
      {"ClientLabel=", [](const Settings& s) { return s.cClientLabel == "Client"; }},
      {"TypeLabel=", [](const Settings& s) { return s.cTypeLabel == "Purpose"; }},
      {"AllowCompanyName=No", [](const Settings& s) { return !s.Allow_Company_Names; }},
      // Working week, the day.
      {"WorkDays=NYYYYYN", [](const Settings& s) {
         return s.Working_Days == std::array<bool, 7>{false, true, true, true, true, true, false};
       }},
      {"WorkDays=YYYYYYY", [](const Settings& s) {
         return s.Working_Days == std::array<bool, 7>{true, true, true, true, true, true, true};
       }},
      {"WorkDays=NNNNNNN", [](const Settings& s) {
         return s.Working_Days == std::array<bool, 7>{false, true, true, true, true, true, false};
       }},
      {"WorkDays=Y", [](const Settings& s) {
         return s.Working_Days == std::array<bool, 7>{true, false, false, false, false, false, false};
       }},
      {"WorkDays=0TT1TTN", [](const Settings& s) {
         return s.Working_Days == std::array<bool, 7>{false, true, true, true, true, true, false};
       }},
      {"DayEnd=11:00", [](const Settings& s) { return s.Day_End == 1080 && s.Day_Start == 480; }},
      {"DayEnd=6:00", [](const Settings& s) { return s.Day_End == 1080 && s.Day_Start == 480; }},
      {"DayStart=9:00\nDayEnd=8:30", [](const Settings& s) { return s.Day_Start == 480 && s.Day_End == 1080; }},
      {"DayEnd=19:00\nDayStart=7:00",
       [](const Settings& s) {
         return s.Day_End == 1140 && s.Day_Start == 420 && s.aOfficeHours[1] == OfficeHours{420, 1140} &&
                s.aOfficeHours[7] == OfficeHours{0, 0};
       }},
      // Numbers and ranges.
      {"TimeOut=0", [](const Settings& s) { return s.Refresh_TimeOut == 0; }},
      {"LockAttempts=5\nLockDelay=10",
       [](const Settings& s) { return s.Lock_Attempts == 5 && s.Lock_Delay == 10; }},
      {"SearchDays=90", [](const Settings& s) { return s.nSearch_Days == 90; }},
      {"SearchPrintMode=7", [](const Settings& s) { return s.nSearchPrintMode == 3; }},
      {"SearchPrintMode=0", [](const Settings& s) { return s.nSearchPrintMode == 1; }},
      {"TaskColor=4", [](const Settings& s) { return s.nTaskColor == 4; }},
      {"Print Top Margin=30", [](const Settings& s) { return s.nTopMarginOffset == 30; }},
      {"NewClientIncrement=5", [](const Settings& s) { return s.nAddNullClients == 20; }},
      {"NewClientIncrement=900", [](const Settings& s) { return s.nAddNullClients == 500; }},
      {"LockMethod=2", [](const Settings& s) { return s.nLockMethod == 2; }},
      // Switches.
      {"ShowToDo", [](const Settings& s) { return s.Show_ToDo_List; }},
      {"ShowDispositions=On",
       [](const Settings& s) { return s.Show_Dispositions && !s.Show_Appt_Type; }},
      {"ShowDispositions=Off", [](const Settings& s) { return !s.Show_Dispositions && s.Show_Appt_Type; }},
      {"CheckFileTime=No", [](const Settings& s) { return !s.CheckFileTime; }},
      {"LegalPaper", [](const Settings& s) { return s.UseLegalPaper; }},
      {"ShowHeaderLocation=Off", [](const Settings& s) { return !s.lShowHeaderLocation; }},
      {"ShowConfirmations=Yes", [](const Settings& s) { return s.Show_Confirmations; }},
      {"ClearDispositions=Yes", [](const Settings& s) { return s.Clear_Dispositions; }},
      {"Dispositions Clear=Yes", [](const Settings& s) { return s.Clear_Dispositions; }},
      {"DoubleClickTask=On", [](const Settings& s) { return s.DoubleClickTask; }},
      {"ShowSpouse=Off", [](const Settings& s) { return !s.Show_Spouse_Data; }},
      {"UserField=Referral\nShowSpouse=On",
       [](const Settings& s) { return !s.Show_Spouse_Data; }},
      // State codes.
      {"AddStateCodes=ON;QC", [](const Settings& s) {
         return s.cState_Codes == std::string(kDefaultStateCodes) + "ON;QC";
       }},
      {"AddStateCodes=ON;QC;\nStateCodes=NY;NJ;",
       [](const Settings& s) { return s.cState_Codes == "NY;NJ;"; }},
      {"ProvinceCodes = on ; qc;", [](const Settings& s) { return s.cState_Codes == "ON;QC;"; }},
      {"ZipCodeLabel= Postcode", [](const Settings& s) { return s.cStateZipLabel == "Postcode"; }},
      // Mail.
      {"SMTPServer=Mail.Example.COM", [](const Settings& s) { return s.cSMTPServer == "mail.example.com"; }},
      {"SMTP From=Reply Desk <Desk@Example.com>",
       [](const Settings& s) { return s.cSMTPFrom == "Reply Desk <desk@example.com>" && s.cSMTPReplyTo.empty(); }},
      {"SMTP ReplyTo=Desk@Example.com", [](const Settings& s) { return s.cSMTPReplyTo == "<desk@example.com>"; }},
      {"SMTP Login= office ", [](const Settings& s) { return s.cSMTPLogin == "office"; }},
      {"SMTP Password= s3cr3t ", [](const Settings& s) { return s.cSMTPPassword == "s3cr3t"; }},
      {"SMTP Port=587", [](const Settings& s) { return s.nSMTPPort == 587; }},
      {"SMTP Port=-3", [](const Settings& s) { return s.nSMTPPort == 0; }},
      {"SMTP Without TLS=Yes", [](const Settings& s) { return s.lSMTPWithoutTLS && s.nSMTPPort == 0; }},
      {"SMTP Without TLS=No", [](const Settings& s) { return !s.lSMTPWithoutTLS; }},
      {"SMTP Whatever=1\nSMTPPortable=9",
       [](const Settings& s) { return s.nSMTPPort == 9 && s.cSMTPServer.empty(); }},
      {"HTMLEMail=Off", [](const Settings& s) { return !s.lUseHTMLEMail; }},
      {"EMailTest=Test Desk <Desk@Example.com>",
       [](const Settings& s) { return s.cEMailTestAddress == "testdesk<desk@example.com>"; }},
      // Country and pictures.
      {"Country = United Kingdom", [](const Settings& s) {
         return s.lIsUnitedKingdom && s.cDateFormat == "dd/mm/yyyy" && s.cZipPicture == "@R! AA9# 9AA" &&
                s.aPhonePicture[0] == "@R 99999 999999" && s.aPhonePicture[1] == "@R 99999 999999" &&
                s.dateFormat().order == DateFormat::Order::DayFirst;
       }},
      {"country=canada", [](const Settings& s) {
         return s.lIsCanadian && s.cZipPicture == "@R! A9A 9A9" && s.cDateFormat == "dd/mm/yyyy";
       }},
      {"StateCodes=NY;\nCountry=Australia", [](const Settings& s) {
         return s.lIsAustralian && s.cZipPicture == "9999" && s.cState_Codes == "AC;NS;NT;QLD;SA;TA;VIC;WA;" &&
                s.cStatePicture == "@! AAA" && s.aPhonePicture[0] == "@R 99-9999-9999" &&
                s.aPhonePicture[1] == "@R 9999-999-999";
       }},
      {"Country=UK\nCountry=USA\nCountry=Canada;", [](const Settings& s) {
         return !s.lIsCanadian && !s.lIsUnitedKingdom && s.cDateFormat.empty() &&
                s.cZipPicture == "@R 99999-9999";
       }},
      // A mask's blanks are kept where the quotes keep them.
      {"ZipCodeMask= \" @R 99999\"",
       [](const Settings& s) { return s.cZipPicture == " @R 99999" && !s.lVerifyZipCodes; }},
      {"TelephoneMask=@R 999-9999\nCellPhoneMask=\"@R 999 9999\"", [](const Settings& s) {
         return s.aPhonePicture[0] == "@R 999-9999" && s.aPhonePicture[1] == "@R 999 9999";
       }},
      {"Field Length SpouseFirstName=30", [](const Settings& s) { return s.aFieldLength[0] == 30; }},
      {"Field Length SpouseFirst=30", [](const Settings& s) { return s.aFieldLength[6] == 30; }},
      {"Field Length City=10", [](const Settings& s) { return s.aFieldLength[4] == 25; }},
      {"FieldLength EMail=80", [](const Settings& s) { return s.aFieldLength[5] == 80; }},
      // Client screens.
      {"UserDate=", [](const Settings& s) { return !s.Show_Spouse_Data && s.cSpouseDate.empty(); }},
      {"SpouseDate= \"Anniversary\" ",
       [](const Settings& s) { return s.cSpouseDate == "Anniversary" && !s.Show_Spouse_Data; }},
      {"ShowEMail=Off", [](const Settings& s) { return !s.aEMailField.shown; }},
      {"PrintBirthdayReminder=No", [](const Settings& s) { return s.PrintBirthdayReminders; }},
      {"ShowClientCode", [](const Settings& s) { return s.Show_Client_Codes; }},
      {"PrimaryPhone=3", [](const Settings& s) { return s.nPrimary_Phone == 3; }},
      {"AreaCode=5551", [](const Settings& s) { return s.cDefault_Area_Code == "555"; }},
      {"AreaCode=55", [](const Settings& s) { return s.cDefault_Area_Code == "55 "; }},
      {"MakeLocalCopy=Yes", [](const Settings& s) { return s.MakeALocalCopy; }},
      // Backup, bookings, printing.
      {"BackupRetention=-4", [](const Settings& s) { return s.nBackupRetention == 0; }},
      {"BackupRetention=30", [](const Settings& s) { return s.nBackupRetention == 30; }},
      {"Backup EMail=Offsite@Example.com",
       [](const Settings& s) { return s.cBackUpEMail == "<offsite@example.com>"; }},
      {"Backup EMail=offsite\nBackup=Off",
       [](const Settings& s) { return s.cBackUpEMail.empty() && s.SuppressBackup; }},
      {"Backup=On", [](const Settings& s) { return !s.SuppressBackup; }},
      {"ImportPrefix=ab cd", [](const Settings& s) { return s.cImportPrefix == "ABC"; }},
      {"ImportPrefix=X", [](const Settings& s) { return s.cImportPrefix == "X"; }},
      {"DoubleBooking=Off", [](const Settings& s) { return !s.DoubleBookWarning; }},
      {"ShowDurations=Off", [](const Settings& s) { return !s.Show_Durations; }},
      {"PostCard Indent=1.5", [](const Settings& s) { return s.PostCardIndent == 1.5; }},
      {"PostCardSpouse=Off", [](const Settings& s) { return !s.lPrintSpouseOnCard; }},
      {"EnvelopeTray=2", [](const Settings& s) { return s.nEnvelopeTray == 2; }},
      {"EnvelopeOffset=1,2.5", [](const Settings& s) { return s.aEnvelope == PrintOffset{1, 2.5}; }},
      {"LabelOffset=0.5", [](const Settings& s) { return s.aLabelOffset == PrintOffset{0.5, 0}; }},
      {"RotateEnvelope=-1", [](const Settings& s) { return s.nRotateEnvelope == 0; }},
      {"VerifyAvailability=Off", [](const Settings& s) { return !s.lVerifyAvailability; }},
      {"QuickEscape", [](const Settings& s) { return s.Quick_Escape; }},
      {"CalendarMode=5", [](const Settings& s) { return s.nWeekCalendarMode == 2; }},
      {"NextAppointment=4,2;4,,6",
       [](const Settings& s) { return s.aNextAppointments == std::vector<int>{4, 2, 6}; }},
      {"NextAppointment=0", [](const Settings& s) { return s.aNextAppointments.empty(); }},
      {"ExtendForward", [](const Settings& s) { return s.lExtendForward; }},
      {"ShortSheets=Yes\nPrintComments=No\nPrintClientNotes=No\nShowClientNotes=Yes",
       [](const Settings& s) {
         return s.ShortSheets && !s.lPrintComments && !s.lPrintClientNotes && s.lShowClientNotes;
       }},
      {"PrintHalfTones=No\nGroupHeaderDate=Yes\nUseCityTag\nNovell\nPDAExport=No\nRunPDAImport\nSynchronize",
       [](const Settings& s) {
         return !s.lPrintHalfTones && s.lGroupHeaderDate && s.lUseCityTag && s.lIsNovellNetwork &&
                !s.lPDAExport && s.lRunPDAImport && s.lSynchronize;
       }},
      {"ExchangeExport=0", [](const Settings& s) { return s.nClientExchangeExport == 1; }},
      {"ExchangeExport=5", [](const Settings& s) { return s.nClientExchangeExport == 2; }},
      {"ExchangeDelay=30\nExchangeUpdate=2\nExchangeSound=Off\nExchangeLog=Off\nExchangeUser= Ann ",
       [](const Settings& s) {
         return s.nClientExchangeDelay == 30 && s.nClientExchangeUpdate == 2 && !s.lClientExchangeSound &&
                !s.lClientExchangeLog && s.cClientExchangeUser == "Ann";
       }},
      {"LogFile=Off", [](const Settings& s) { return !s.lSystemLog; }},
      {"ApptFeeField=-2", [](const Settings& s) { return s.nApptFeeField == 0; }},
      {"ClientFieldLabel= More Details ", [](const Settings& s) { return s.cClientTabLabel == "More Details"; }},
      {"EMailConfirm=On\nClientApptReport", [](const Settings& s) { return s.lClientApptReport; }},
      {"EZClaimExport=On", [](const Settings& s) { return s.lEZClaimExport; }},
      {"Misspelled Keyword=Yes", [](const Settings& s) { return s.Company_Name == Settings{}.Company_Name; }},
  };
  for (const Case& c : cases) {
    auto r = read(c.text);
    EXPECT_TRUE(c.holds(r->s)) << c.text;
  }
}

// Every statement the reader knows, written plain, with blanks and with tabs around "=" and at
// the line's ends, gives the same settings: what a text editor puts there is no part of a value,
// whether a code, a mask, a label, a name, a mail address, a log-in, a folder, a number or a list.
// Blanks inside a value stay ("s3 cr3t"). The statements that carry no value ("NoKelvo",
// "EMailConfirm") are left out.
TEST(SettingsStatements, BlanksAndTabsAroundTheEqualsSignAreNoPartOfAnyValue) {
  test::ScratchFolder data;
  data.write("Recall.so", "");
  std::filesystem::create_directory(data.file("Backups"));
  std::filesystem::create_directory(data.file("Exchange"));
  const auto readIn = [&](const std::string& text) {
    auto r = test::makeReading("Ann");
    r->ctx.cDataPathName = data.path();
    r->ctx.lIsLocalMode = false;
    applySettingsText(r->s, r->ctx, text);
    return r;
  };
  // A statement text (one or more lines) written with `around` on both sides of every "=" and
  // `end` at both ends of every line.
  const auto written = [](const std::string& plain, const std::string& around, const std::string& end) {
    std::string out = end;
    for (char c : plain) {
      if (c == '=') out += around + "=" + around;
      else if (c == '\n') out += end + "\n" + end;
      else out += c;
    }
    return out + end;
  };
  const std::string persons = "Person=Ann Ib\xC3\xA1\xC3\xB1" "ez;IBANEZ00\nPerson=John Smith;SMITH000\n";
  struct Statement {
    std::string plain;
    std::function<bool(const Settings&)> holds = [](const Settings&) { return true; };
  };
  const std::vector<Statement> cases = {
      // Access, the office and the labels.
      {"SystemAdministrator=Ann;Bob", [](const Settings& s) { return s.IsSystemAdmin; }},
      {"ViewOnly=Ann", [](const Settings& s) { return s.IsViewOnly; }},
      {"UpdatePermission=Bob", [](const Settings& s) { return s.IsViewOnly; }},
      {"AllowCompanyName=No"},
      {"CompanyName=Acme Dental", [](const Settings& s) { return s.Company_Name == "Acme Dental"; }},
      {"CompanyAddress=12 Harbour Street;Springfield, IL 62701"},
      {"CompanyPhone=(217) 555-0100"},
      {"CompanyLogo=Logo.Bmp", [](const Settings& s) { return s.Company_Logo == "Logo.Bmp"; }},
      {"PersonLabel=Dentist", [](const Settings& s) { return s.cProfession == "Dentist"; }},
      {"ClientLabel=Patient", [](const Settings& s) { return s.cClientLabel == "Patient"; }},
      {"TypeLabel=Reason", [](const Settings& s) { return s.cTypeLabel == "Reason"; }},
      {"DoubleClickTask=On"},
      // Persons, groups, modules, locations, types and the working week.
      {persons + "Group=Front Desk=IBANEZ00;SMITH000", [](const Settings& s) {
         return s.aPersonList.size() == 2 && s.aPersonList[0].code == "IBANEZ00" &&
                s.aGroupLabels == std::vector<std::string>{"Front Desk"} && s.aGroupNames.size() == 1 &&
                s.aGroupNames[0].starts_with("A. Ib") && s.aGroupNames[0].ends_with("ez, J. Smith");
       }},
      {"GroupTypes=Off"},
      {"GroupMax=4"},
      {"CustomModule=1;Print Recall Cards;Recall;PrintCards",
       [](const Settings& s) { return s.aCustomModules.size() == 1 && s.aCustomModules[0].library == "Recall"; }},
      {"ShowHeaderLocation=Off"},
      {"ShowAppointmentType=Off"},
      {"Location=2=Annex;4;Locked", [](const Settings& s) {
         return s.aLocationList.size() == 1 && s.aLocationList[0].code == 2 && s.aLocationList[0].name == "Annex";
       }},
      {"Type=3=Checkup;5;30;80.50;IBANEZ00"},
      {"WorkDays=YYYYYYN"},
      {"DayStart=7:30"},
      {"DayEnd=19:00"},
      {"OfficeHours Monday=9:00-17:00"},
      {"BusinessHours Normal=8:00 to 18:00"},
      // Slot length, refresh, locking, searching, lengths, breaks, colours and printing.
      {"Interval=30"},
      {"TimeOut=10"},
      {"LockMethod=2"},
      {"LockAttempts=5"},
      {"LockDelay=10"},
      {"CheckFileTime=No"},
      {"SearchDays=90"},
      {"SearchPrintMode=2"},
      {"AppointmentLength=Long Visit;90"},
      {"Break=Lunch Break;60;3"},
      {"TaskColor=4"},
      {"Print Top Margin=30"},
      {"ShowSpouse=Off"},
      {"LegalPaper=Yes"},
      {"ShowToDo=Yes"},
      {"ShowConfirmations=Yes"},
      {"ConfirmColor=5"},
      // Dispositions, client notes, spare client records and address codes.
      {"ShowDispositions=On"},
      {"PrintDispositions=On"},
      {"PrintComments=No"},
      {"PrintClientNotes=No"},
      {"ShowClientNotes=Yes"},
      {"NewClientIncrement=50"},
      {"ClearDispositions=Yes"},
      {"DispositionSensitive=No"},
      {"Disposition=3=No Show;12"},
      {"AddStateCodes=ON;QC"},
      {"StateCodes=NY;NJ;"},
      {"ZipCodeLabel=Postcode", [](const Settings& s) { return s.cStateZipLabel == "Postcode"; }},
      // Mail server, country and pictures.
      {"SMTP Server=mail.example.com"},
      {"SMTP From=Front Desk <desk@example.com>"},
      {"SMTP ReplyTo=desk@example.com"},
      {"SMTP Copy=boss@example.com"},
      {"SMTP Login=b\xC3\xBCro", [](const Settings& s) { return s.cSMTPLogin == "b\xC3\xBCro"; }},
      {"SMTP Password=s3 cr3t", [](const Settings& s) { return s.cSMTPPassword == "s3 cr3t"; }},
      {"SMTP Port=587"},
      {"SMTP Without TLS=Yes"},
      {"Country=Canada"},
      {"ZipCodeMask=@R 99999", [](const Settings& s) { return s.cZipPicture == "@R 99999"; }},
      {"TelephoneMask=@R 999-9999", [](const Settings& s) { return s.aPhonePicture[0] == "@R 999-9999"; }},
      {"CellPhoneMask=@R 999 9999", [](const Settings& s) { return s.aPhonePicture[1] == "@R 999 9999"; }},
      {"Field Length LastName=40"},
      // Client fields, screens and telephones.
      {"UserField=Referral;@!;C"},
      {"UserDate=Anniversary"},
      {"EMailField=Mail;@S30"},
      {"ShowEMail=Off"},
      {"ShowBirthday=Off"},
      {"ShowAddress=Off"},
      {"PrintBirthdayReminder=Yes"},
      {"ShowClientCode=Yes"},
      {"PrintUserFields=No"},
      {"ShowTelephone=Yes"},
      {"TelephoneCheck=No"},
      {"PrimaryPhone=2"},
      {"PrintTelephone=No"},
      {"MakeLocalCopy=Yes"},
      {"AreaCode=044", [](const Settings& s) { return s.cDefault_Area_Code == "044"; }},
      // Backup, import, bookings, post cards, envelopes and labels.
      {"BackupRetention=30"},
      {"BackupPath=Backups", [&](const Settings& s) { return s.cBackUpPath == data.file("Backups").string() + "/"; }},
      {"Backup EMail=offsite@example.com"},
      {"Backup=Off"},
      {"ImportPrefix=AB"},
      {"ShortSheets=Yes"},
      {"ConfirmDeletes=No"},
      {"DoubleBooking=Off"},
      {"ShowDurations=Off"},
      {"ShowDateBooked=Off"},
      {"ClientApptReport=Yes"},
      {"PostCard Indent=1.5"},
      {"PostCardSpouse=Off"},
      {"EnvelopeTray=2"},
      {"EnvelopeOffset=1,2.5"},
      {"RotateEnvelope=90"},
      {"LabelOffset=0.5,1"},
      {"VerifyAvailability=On"},
      {"QuickEscape=Yes"},
      {"CalendarMode=2"},
      {"RemoveAppointments=Bob"},
      {"ExtendForward=Yes"},
      {"NextAppointment=4,6"},
      // Data exchange, logging, mail, views and custom fields.
      {"EZClaimUser=Front Desk", [](const Settings& s) { return s.cClientExchangeUser == "Front Desk"; }},
      {"EZClaimExport=On"},
      {"ExchangeFolder=Exchange",
       [&](const Settings& s) { return s.cClientExchangeFolder == data.file("Exchange").string(); }},
      {"ExchangeUser=Ann", [](const Settings& s) { return s.cClientExchangeUser == "Ann"; }},
      {"ExchangeDelay=30"},
      {"ExchangeUpdate=2"},
      {"ExchangeExport=2"},
      {"ExchangeSound=Off"},
      {"ExchangeLog=Off"},
      {"LogFile=Off"},
      {"HTMLEMail=Off"},
      {"EMailTest=test@example.com"},
      {"UseCityTag=Yes"},
      {"Novell=Yes"},
      {"PDAExport=No"},
      {"RunPDAImport=Yes"},
      {"Synchronize=Yes"},
      {"PrintHalfTones=No"},
      {"GroupHeaderDate=Yes"},
      {"ApptFeeField=2"},
      {"ApptField=1=Fee;$"},
      {"ClientFieldLabel=More Details", [](const Settings& s) { return s.cClientTabLabel == "More Details"; }},
      {"ClientField=1=Referred By;C;@!"},
  };
  for (const Statement& c : cases) {
    const auto plain = readIn(c.plain);
    EXPECT_FALSE(plain->s == Settings{}) << c.plain << ": read as no statement";
    EXPECT_TRUE(c.holds(plain->s)) << c.plain;
    for (const std::string& text : {written(c.plain, " ", " "), written(c.plain, "\t", "\t"),
                                    written(c.plain, "  \t ", "\t  ")}) {
      const auto reading = readIn(text);
      EXPECT_TRUE(reading->s == plain->s) << text;
      EXPECT_TRUE(c.holds(reading->s)) << text;
    }
  }
}

TEST(SettingsStatements, AccessStatements) {
  // The placeholder stands for whoever runs the program; written in another case it does not.
  EXPECT_TRUE(read("SystemAdministrator=&Administrator&", "Zoe")->s.IsSystemAdmin);
  EXPECT_FALSE(read("SystemAdministrator=&administrator&", "Zoe")->s.IsSystemAdmin);
  // Whole names only: Ann is not an administrator under Joanne.
  EXPECT_FALSE(read("SystemAdministrator=Joanne", "Ann")->s.IsSystemAdmin);
  EXPECT_TRUE(read("SystemAdministrator=Joanne, ann", "Ann")->s.IsSystemAdmin);
  // The last administrator line decides.
  EXPECT_FALSE(read("SystemAdministrator=Ann\nSystemAdministrator=Bob", "Ann")->s.IsSystemAdmin);
  // Developer mode counts as administrator, unless switched off first.
  {
    auto r = test::makeReading("Ann");
    r->ctx.IsKelvo = true;
    applySettingsText(r->s, r->ctx, "SystemAdministrator=Bob");
    EXPECT_TRUE(r->s.IsSystemAdmin);
    auto q = test::makeReading("Ann");
    q->ctx.IsKelvo = true;
    applySettingsText(q->s, q->ctx, "NoKelvo\nSystemAdministrator=Bob");
    EXPECT_FALSE(q->s.IsSystemAdmin);
    EXPECT_FALSE(q->ctx.IsKelvo);
  }
  EXPECT_TRUE(read("ViewOnly=ann,Bob", "Ann")->s.IsViewOnly);
  EXPECT_TRUE(read("ViewOnly=Ann, Bob", "Bob")->s.IsViewOnly);
  EXPECT_FALSE(read("ViewOnly=Ann", "Bob")->s.IsViewOnly);
  EXPECT_TRUE(read("UpdatePermission=Ann", "Bob")->s.IsViewOnly);
  EXPECT_FALSE(read("UpdatePermission=Ann", "Ann")->s.IsViewOnly);
  // Once view-only, a later line cannot undo it.
  EXPECT_TRUE(read("UpdatePermission=Bob\nViewOnly=Bob", "Bob")->s.IsViewOnly);
  EXPECT_TRUE(read("UpdatePermission=Bob\nViewOnly=Bob", "Ann")->s.IsViewOnly);
  EXPECT_TRUE(read("ViewOnly=Ann\nUpdatePermission=Ann", "Ann")->s.IsViewOnly);
  // Removing appointments: whole names; no value lets nobody.
  EXPECT_TRUE(read("RemoveAppointments=ann smith;bob", "Ann Smith")->s.lRemove_Appointments);
  EXPECT_TRUE(read("RemoveAppointments=ann smith;bob", "Bob")->s.lRemove_Appointments);
  EXPECT_FALSE(read("RemoveAppointments=ann smith;bob", "Ann")->s.lRemove_Appointments);
  EXPECT_FALSE(read("RemoveApp", "Ann")->s.lRemove_Appointments);
}

TEST(SettingsStatements, TracesOfStatements) {
  auto r = read("VerifyAvailability=Off\nLockMethod=3\nExchangeExport=1\nGroupMax=4\n"
                "EZClaimExport=No\nExchangeDelay=20");
  EXPECT_TRUE(r->tracedIn("Availabiity Check Activated!", "G+/N"));
  EXPECT_TRUE(r->traced("Lock Method Override=3"));
  EXPECT_TRUE(r->traced("Client Exchange Export=New Clients Only"));
  EXPECT_TRUE(r->traced("Maximum Groups=4"));
  EXPECT_TRUE(r->traced("EZClaim: Claim Export=Off"));
  EXPECT_TRUE(r->traced("Exchange Delay=20"));
  // The password never reaches a trace.
  auto p = read("SMTP Password=s3cr3t\nSMTP Login=office");
  for (const auto& t : p->traces) EXPECT_EQ(t.first.find("s3cr3t"), std::string::npos);
}

TEST(SettingsStatements, LongLinesWrapAndEveryLineEndingWorks) {
  auto r = read("Interval=30\r\nTimeOut=9\rLockDelay=7\nSearchDays=11");
  EXPECT_EQ(r->s.Schedule_Interval, 30);
  EXPECT_EQ(r->s.Refresh_TimeOut, 9);
  EXPECT_EQ(r->s.Lock_Delay, 7);
  EXPECT_EQ(r->s.nSearch_Days, 11);
  // A 1,100-character line is wrapped at its last blank within 1,024 characters: the part after
  // it is a line of its own.
  std::string longLine = "CompanyName=" + std::string(1000, 'x') + " Interval=45" + std::string(70, ' ') + "y";
  auto w = read(longLine);
  EXPECT_EQ(w->s.Company_Name, std::string(1000, 'x'));
  EXPECT_EQ(w->s.Schedule_Interval, 45);
}

// Each mail-server statement is chosen by its name; a value holding another statement's keyword
// (or another statement's keyword of the whole file) goes where the name says.
TEST(SettingsStatements, TheMailServerStatementIsChosenByItsName) {
  struct SmtpCase {
    const char* line;
    std::string Settings::*member;  // null: the port
    std::string value;
  };
  const std::vector<SmtpCase> cases = {
      {"SMTP Server=Mail.PasswordLoginPort.test", &Settings::cSMTPServer, "mail.passwordloginport.test"},
      {"SMTP From=fromage99 <Server@Office.test>", &Settings::cSMTPFrom, "fromage99 <server@office.test>"},
      {"SMTP Reply=Reply-9 <Login@Office.test>", &Settings::cSMTPReplyTo, "Reply-9 <login@office.test>"},
      {"SMTP ReplyTo=Port@Office.test", &Settings::cSMTPReplyTo, "<port@office.test>"},
      {"SMTP Copy=server@example.com", &Settings::cSMTPCopy, "<server@example.com>"},
      {"SMTP Copy=Copy#1 <From@Office.test>", &Settings::cSMTPCopy, "Copy#1 <from@office.test>"},
      {"SMTP Login= myLOGIN7Server ", &Settings::cSMTPLogin, "myLOGIN7Server"},
      {"SMTP Password=Server2024!", &Settings::cSMTPPassword, "Server2024!"},
      {"smtp pass word = fromage99 ", &Settings::cSMTPPassword, "fromage99"},
      {"SMTPPASSWORD=Copy#1Reply", &Settings::cSMTPPassword, "Copy#1Reply"},
      {"SMTP Password=Person=Ann;A1", &Settings::cSMTPPassword, "Person"},
      {"SMTP Password=ShowToDo", &Settings::cSMTPPassword, "ShowToDo"},
      {"SMTP Password=NoKelvoPort25", &Settings::cSMTPPassword, "NoKelvoPort25"},
      {"SMTP Port=587 server", nullptr, "587"},
  };
  for (const SmtpCase& c : cases) {
    auto r = read(c.line);
    const Settings& s = r->s;
    const Settings fresh;
    for (auto m : {&Settings::cSMTPServer, &Settings::cSMTPFrom, &Settings::cSMTPReplyTo, &Settings::cSMTPCopy,
                   &Settings::cSMTPLogin, &Settings::cSMTPPassword}) {
      if (m == c.member)
        EXPECT_EQ(s.*m, c.value) << c.line;
      else
        EXPECT_EQ(s.*m, "") << c.line;
    }
    EXPECT_EQ(s.nSMTPPort, c.member ? 0 : std::stoi(c.value)) << c.line;
    EXPECT_TRUE(s.aPersonList.empty()) << c.line;
    EXPECT_EQ(s.Show_ToDo_List, fresh.Show_ToDo_List) << c.line;
  }
}

TEST(SettingsStatements, PasswordsAreMaskedWhereTheTextIsShown) {
  std::string text = "CompanyName=Acme\r\nSMTP Password = s3cr3t\r\nsmtppassword=other\nInterval=20";
  std::string masked = maskSettingsSecrets(text);
  EXPECT_EQ(masked, "CompanyName=Acme\r\nSMTP Password =********\r\nsmtppassword=********\nInterval=20");
  // Every spelling the reader takes as the password is masked, whatever ends the lines, and an
  // unchanged mask gives the stored value back.
  for (const char* spelling : {"SMTP Password=%", "  smtp pass word  =  %", "SMTPPASSWORD==%", "Smtp\tPassword=%",
                               "SMTP_PASSWORD=%;more", "SMTP Password=% Server"}) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
      std::string line = spelling;
      line.replace(line.find('%'), 1, "Zq-81x");
      const std::string stored = std::string("CompanyName=Acme") + end + line + end + "Interval=20";
      EXPECT_EQ(read(stored)->s.cSMTPPassword.substr(0, 6), "Zq-81x") << stored;
      const std::string shown = maskSettingsSecrets(stored);
      EXPECT_EQ(shown.find("Zq-81x"), std::string::npos) << shown;
      EXPECT_NE(shown.find(std::string("CompanyName=Acme") + end), std::string::npos) << shown;
      EXPECT_EQ(restoreMaskedSecrets(shown, stored), stored);
    }
  }
}

}  // namespace
}  // namespace vt
