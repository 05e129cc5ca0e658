// Every value a fresh Settings holds before the settings file is read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/settings.h"

namespace vt {
namespace {

using Value = std::variant<bool, int, double, std::string>;

struct Row {
  const char* name;
  Value actual;
  Value expected;
};

std::string show(const Value& v) {
  std::ostringstream out;
  std::visit([&](const auto& x) { out << x; }, v);
  return out.str();
}

TEST(SettingsDefaults, EveryValueHasItsDefault) {
  const Settings s;
  const std::vector<Row> rows = {
      {"IsSystemAdmin", s.IsSystemAdmin, false},
      {"cSystemAdministrators", s.cSystemAdministrators, std::string()},
      {"IsViewOnly", s.IsViewOnly, false},
      {"lRemove_Appointments", s.lRemove_Appointments, true},
      {"Quick_Escape", s.Quick_Escape, false},
      {"Company_Phone is ten digits", s.Company_Phone.size() == 10 &&
                                          s.Company_Phone.find_first_not_of("0123456789") ==
                                              std::string::npos,
       true},
      {"Company_Name set", !s.Company_Name.empty(), true},
      {"Company_Logo", s.Company_Logo, std::string("Print Logo.Bmp")},
      {"cClientLabel", s.cClientLabel, std::string("Client")},
      {"cProfession", s.cProfession, std::string("Professional")},
      {"cTypeLabel", s.cTypeLabel, std::string("Purpose")},
      {"Allow_Company_Names", s.Allow_Company_Names, true},
      {"lIsNovellNetwork", s.lIsNovellNetwork, false},
      {"nGroupMaximum", s.nGroupMaximum, 7},
      {"Schedule_Interval", s.Schedule_Interval, 20},
      {"Day_Start", s.Day_Start, 480},
      {"Day_End", s.Day_End, 1080},
      {"Refresh_TimeOut", s.Refresh_TimeOut, 5},
      {"CheckFileTime", s.CheckFileTime, true},
      {"lIsAutoRefresh", s.lIsAutoRefresh, true},
      {"lSynchronize", s.lSynchronize, false},
      {"Lock_Attempts", s.Lock_Attempts, 20},
      {"Lock_Delay", s.Lock_Delay, 50},
      {"lSystemLog", s.lSystemLog, true},
      {"Show_Appt_Type", s.Show_Appt_Type, true},
      {"Show_Durations", s.Show_Durations, true},
      {"Show_Dispositions", s.Show_Dispositions, false},
      {"Show_Confirmations", s.Show_Confirmations, false},
      {"nConfirmColor", s.nConfirmColor, 7},
      {"nTaskColor", s.nTaskColor, 14},
      {"Show_Phone_Numbers", s.Show_Phone_Numbers, false},
      {"nPrimary_Phone", s.nPrimary_Phone, 1},
      {"lUseCityTag", s.lUseCityTag, false},
      {"lShowApptTags", s.lShowApptTags, false},
      {"lShowHeaderLocation", s.lShowHeaderLocation, true},
      {"lShowClientNotes", s.lShowClientNotes, false},
      {"ShowDateBooked", s.ShowDateBooked, true},
      {"lGroupHeaderDate", s.lGroupHeaderDate, false},
      {"nWeekCalendarMode", s.nWeekCalendarMode, 1},
      {"DoubleClickTask", s.DoubleClickTask, false},
      {"Confirm_Deletes", s.Confirm_Deletes, true},
      {"Date_Sensitive_Dispositions", s.Date_Sensitive_Dispositions, true},
      {"Clear_Dispositions", s.Clear_Dispositions, false},
      {"lExtendForward", s.lExtendForward, false},
      {"lVerifyAvailability", s.lVerifyAvailability, false},
      {"DoubleBookWarning", s.DoubleBookWarning, true},
      {"nSearch_Days", s.nSearch_Days, 60},
      {"Show_ToDo_List", s.Show_ToDo_List, false},
      {"lRequestEConfirm", s.lRequestEConfirm, false},
      {"lEZClaimExport", s.lEZClaimExport, false},
      {"UseLegalPaper", s.UseLegalPaper, false},
      {"nTopMarginOffset", s.nTopMarginOffset, 0},
      {"Print_Phone_Numbers", s.Print_Phone_Numbers, true},
      {"Show_Address", s.Show_Address, true},
      {"ShortSheets", s.ShortSheets, false},
      {"lPrintComments", s.lPrintComments, true},
      {"lPrintClientNotes", s.lPrintClientNotes, true},
      {"lPrintHalfTones", s.lPrintHalfTones, true},
      {"lPrint_SpouseFields", s.lPrint_SpouseFields, true},
      {"Print_Dispositions", s.Print_Dispositions, false},
      {"nSearchPrintMode", s.nSearchPrintMode, 1},
      {"PostCardIndent", s.PostCardIndent, 0.0},
      {"lPrintSpouseOnCard", s.lPrintSpouseOnCard, true},
      {"nEnvelopeTray", s.nEnvelopeTray, 4},
      {"nRotateEnvelope", s.nRotateEnvelope, 0},
      {"aEnvelope.x", s.aEnvelope.x, 5.0},
      {"aEnvelope.y", s.aEnvelope.y, 5.0},
      {"aLabelOffset.x", s.aLabelOffset.x, 0.0},
      {"aLabelOffset.y", s.aLabelOffset.y, 0.0},
      {"PrintBirthdayReminders", s.PrintBirthdayReminders, false},
      {"lClientApptReport", s.lClientApptReport, false},
      {"Show_Spouse_Data", s.Show_Spouse_Data, true},
      {"cSpouseDate", s.cSpouseDate, std::string()},
      {"Show_DOB", s.Show_DOB, true},
      {"Show_Client_Codes", s.Show_Client_Codes, false},
      {"aEMailField caption", s.aEMailField.caption, std::string("E\xFA" "Mail")},
      {"aEMailField picture", s.aEMailField.picture, std::string("@\\")},
      {"aEMailField set", s.aEMailField.pictureSet, false},
      {"aEMailField shown", s.aEMailField.shown, true},
      {"aEMailField type", s.aEMailField.type, std::string("C")},
      {"nApptFields", s.nApptFields, 0},
      {"nApptFeeField", s.nApptFeeField, 0},
      {"cClientTabLabel", s.cClientTabLabel, std::string("Additional Information")},
      {"nClientFields", s.nClientFields, 0},
      {"cStateZipLabel", s.cStateZipLabel, std::string("State, Zip Code")},
      {"lIsCanadian", s.lIsCanadian, false},
      {"lIsAustralian", s.lIsAustralian, false},
      {"lIsUnitedKingdom", s.lIsUnitedKingdom, false},
      {"cZipPicture", s.cZipPicture, std::string("@R 99999-9999")},
      {"aPhonePicture 1", s.aPhonePicture[0], std::string("@R (999) 999-9999")},
      {"aPhonePicture 2", s.aPhonePicture[1], std::string("@R (999) 999-9999")},
      {"cState_Codes",
       s.cState_Codes,
       std::string("AK;AL;AR;AZ;CA;CO;CT;DC;DE;FL;GA;GU;HI;IA;ID;IL;IN;KS;KY;LA;MA;MD;ME;MI;MN;MO;MS;"
                   "MT;NC;ND;NE;NH;NJ;NM;NV;NY;OH;OK;OR;PA;PR;RI;SC;SD;TN;TX;UT;VA;VI;VT;WA;WI;WV;WY;")},
      {"lVerifyZipCodes", s.lVerifyZipCodes, true},
      {"lUseTelephoneCheck", s.lUseTelephoneCheck, true},
      {"cDefault_Area_Code", s.cDefault_Area_Code, std::string()},
      {"cImportPrefix", s.cImportPrefix, std::string()},
      {"nAddNullClients", s.nAddNullClients, 0},
      {"dEmptyDate empty", s.dEmptyDate.isEmpty(), true},
      {"cDateFormat", s.cDateFormat, std::string()},
      {"cSMTPServer", s.cSMTPServer, std::string()},
      {"cSMTPFrom", s.cSMTPFrom, std::string()},
      {"cSMTPReplyTo", s.cSMTPReplyTo, std::string()},
      {"cSMTPCopy", s.cSMTPCopy, std::string()},
      {"cSMTPLogin", s.cSMTPLogin, std::string()},
      {"cSMTPPassword", s.cSMTPPassword, std::string()},
      {"nSMTPPort", s.nSMTPPort, 0},
      {"lUseHTMLEMail", s.lUseHTMLEMail, true},
      {"cEMailTestAddress has name and <address>",
       s.cEMailTestAddress.find(" <") != std::string::npos && s.cEMailTestAddress.back() == '>',
       true},
      {"SuppressBackup", s.SuppressBackup, false},
      {"cBackUpPath", s.cBackUpPath, std::string()},
      {"cBackUpEMail", s.cBackUpEMail, std::string()},
      {"nBackupRetention", s.nBackupRetention, 0},
      {"MakeALocalCopy", s.MakeALocalCopy, false},
      {"cClientExchangeFolder", s.cClientExchangeFolder, std::string()},
      {"cClientExchangeUser", s.cClientExchangeUser, std::string()},
      {"nClientExchangeDelay", s.nClientExchangeDelay, 10},
      {"nClientExchangeUpdate", s.nClientExchangeUpdate, 1},
      {"nClientExchangeExport", s.nClientExchangeExport, 0},
      {"lClientExchangeSound", s.lClientExchangeSound, true},
      {"lClientExchangeLog", s.lClientExchangeLog, true},
      {"lIsClientExchange", s.lIsClientExchange, false},
      {"lPDAExport", s.lPDAExport, true},
      {"lRunPDAImport", s.lRunPDAImport, false},
      {"ShowGroupTypes", s.ShowGroupTypes, true},
      {"nLockMethod", s.nLockMethod, 0},
      {"cStatePicture", s.cStatePicture, std::string("@! AA")},
  };
  for (const Row& r : rows) EXPECT_EQ(show(r.actual), show(r.expected)) << r.name;

  // Lists and fixed-size arrays.
  EXPECT_TRUE(s.aCompany_Address.empty());
  EXPECT_TRUE(s.aPersonList.empty());
  EXPECT_TRUE(s.aGroupNames.empty() && s.aGroupCodes.empty() && s.aGroupLabels.empty());
  EXPECT_TRUE(s.aLocationList.empty() && s.aApptTypeList.empty() && s.aAppointmentLength.empty());
  EXPECT_TRUE(s.aDayBreaks.empty() && s.aDispositions.empty() && s.aNextAppointments.empty());
  EXPECT_TRUE(s.aCustomModules.empty() && s.aSpouseFields.empty());
  EXPECT_TRUE(s.aApptFields.empty() && s.aClientFields.empty());
  for (const OfficeHours& h : s.aOfficeHours) EXPECT_EQ(h, (OfficeHours{0, 0}));
  EXPECT_EQ(s.Working_Days, (std::array<bool, 7>{false, true, true, true, true, true, false}));
  EXPECT_EQ(s.aFieldLength, (std::array<int, 10>{30, 25, 40, 40, 40, 61, 41, 41, 0, 0}));
}

TEST(SettingsDefaults, InstalledSettingsAreWhatEveryoneReads) {
  Settings mine;
  mine.Company_Name = "Test Office";
  mine.cDateFormat = "dd/mm/yyyy";
  installSettings(mine);
  ASSERT_TRUE(settingsInstalled());
  EXPECT_EQ(settings().Company_Name, "Test Office");
  EXPECT_EQ(dateFormat().order, DateFormat::Order::DayFirst);
  settingsForUpdate().lPrintClientNotes = false;
  EXPECT_FALSE(settings().lPrintClientNotes);
  installSettings(Settings{});
  EXPECT_EQ(dateFormat().order, DateFormat::Order::MonthFirst);
}

}  // namespace
}  // namespace vt
