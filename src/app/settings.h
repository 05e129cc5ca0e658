#pragma once
// The office's settings: every value the settings file "Vantrel.Ini" can change, with its default.
//
// One process-wide instance is filled once at start (the reader and its completion, in
// settings_reader.h) and then installed; every part of the program reads it through `settings()`.
// Background threads only read it; the values do not change after start, apart from the two
// client-notes switches that opening the tables may clear (still before any thread runs).
// Tests build their own instances and install them.
//
// The run context (user, command line, folders, developer mode, the debug switch) and the eleven
// user preferences live in the run state and the preferences (app/run_context.h, app/prefs.h); the
// person and date shown are the `CurrentPosition` below.

#include <array>
#include <string>
#include <vector>

#include "core/date.h"

namespace vt {

// One person whose schedule the office keeps (`aPersonList` entry).
struct Person {
  std::string name;         // 1: as written, trimmed
  std::string code;         // 2: eight characters, upper case, padded with "0"
  std::string users;        // 3: user names that may see the person, each followed by ";"; empty: all
  int defaultLocation = 1;  // 4: location code
  friend bool operator==(const Person&, const Person&) = default;
};

// A location a day can be given (`aLocationList` entry).
struct Location {
  int code = 0;         // 1: stored in the day record
  std::string name;     // 2
  int color = 1;        // 3: colour number, at least 1
  bool locked = false;  // 4: tasks and breaks only, no client appointments
  friend bool operator==(const Location&, const Location&) = default;
};

// An appointment type (`aApptTypeList` entry).
struct ApptType {
  int code = 0;          // 1: stored in the day entry
  std::string name;      // 2
  int color = 0;         // 3: colour number; 0 none given, -1 the default type
  int minutes = 0;       // 4: whole rows after completion, 0 for none
  double fee = 0;        // 5
  std::string validFor;  // 6: person codes, each eight characters followed by "|"; empty: everyone
  friend bool operator==(const ApptType&, const ApptType&) = default;
};

// A numbered outcome of an appointment (`aDispositions` entry).
struct Disposition {
  int number = 0;     // 1: 1 to 99, unique
  std::string label;  // 2
  int color = -1;     // 3: -1 for no colour
  friend bool operator==(const Disposition&, const Disposition&) = default;
};

// A length the appointment editor offers (`aAppointmentLength` entry).
struct AppointmentLength {
  std::string label;  // 1
  int minutes = 0;    // 2
  friend bool operator==(const AppointmentLength&, const AppointmentLength&) = default;
};

// A kind of break (`aDayBreaks` entry); a day record names it by its place in the list.
struct DayBreak {
  std::string label;  // 1
  int minutes = 0;    // 2
  int color = 11;     // 3
  friend bool operator==(const DayBreak&, const DayBreak&) = default;
};

// Opening and closing minute of one day (`aOfficeHours` entry); {0, 0}: no hours given.
struct OfficeHours {
  int opening = 0;
  int closing = 0;
  friend bool operator==(const OfficeHours&, const OfficeHours&) = default;
};

// A custom appointment or client field (`aApptFields` / `aClientFields` entry). A separator
// entry has position 0 and nothing else.
struct CustomField {
  int position = 0;      // 1: piece of the stored values that holds the value (1 to 15)
  std::string caption;   // 2
  std::string type;      // 3: "L", "T", "F", "C", "N", "D", "M" or "O" ("$" is stored as "N")
  std::string picture;   // 4: the picture; earliest date for "D", first choice for "M"
  std::vector<std::string> choices;  // 4 of a drop-down ("L") field: its choices
  std::string field5;    // 5: definition field 4 (lowest value, latest date, second choice)
  std::string field6;    // 6: definition field 5
  std::string field7;    // 7: definition field 6
  std::string value;     // 10: the value while an editor edits the field
  int displayLength = 0; // 11: display length in characters (0: not set)

  bool isSeparator() const { return position == 0; }
  friend bool operator==(const CustomField&, const CustomField&) = default;
};

// A user field that takes the place of a spouse name column (`aSpouseFields` entry).
struct SpouseField {
  std::string caption;  // 1
  std::string picture;  // 2
  std::string type;     // 3: "C", "N" or "D"
  friend bool operator==(const SpouseField&, const SpouseField&) = default;
};

// The client's e-mail column (`aEMailField`).
struct EMailField {
  std::string caption = "E\xFAMail";  // 1: "E", middle dot (250), "Mail"
  std::string picture = "@\\";         // 2
  bool pictureSet = false;             // 3: set by a statement
  bool shown = true;                   // 4
  std::string type = "C";              // 5
  friend bool operator==(const EMailField&, const EMailField&) = default;
};

// A menu entry that calls a function of a shared object in the data folder (`aCustomModules`).
struct CustomModule {
  int menu = 0;          // 1: 1 daily Print menu, 2 week Print menu, 3 group Print menu, 4 Data Exchange
  std::string title;     // 2: menu caption ("~" marks the mnemonic)
  std::string library;   // 3: file name without extension, no path (the file system's bytes)
  std::string function;  // 4: the exported function
  std::string argument;  // 5
  std::string users;     // 6: who may use it; empty: everybody
  bool runAtStart = false;  // 7: run when its menu is built instead of being listed
  friend bool operator==(const CustomModule&, const CustomModule&) = default;
};

// An offset in inches {x, y} (envelope and label printing).
struct PrintOffset {
  double x = 0;
  double y = 0;
  friend bool operator==(const PrintOffset&, const PrintOffset&) = default;
};

inline constexpr const char* kDefaultStateCodes =
    "AK;AL;AR;AZ;CA;CO;CT;DC;DE;FL;GA;GU;HI;IA;ID;IL;IN;KS;KY;LA;MA;MD;ME;MI;MN;MO;MS;MT;NC;ND;NE;NH;NJ;"
    "NM;NV;NY;OH;OK;OR;PA;PR;RI;SC;SD;TN;TX;UT;VA;VI;VT;WA;WI;WV;WY;";

struct Settings {
  // Office, labels, users and rights.
  bool IsSystemAdmin = false;
  std::string cSystemAdministrators;
  bool IsViewOnly = false;
  bool lRemove_Appointments = true;
  bool Quick_Escape = false;
  std::string Company_Name = "Your Office Name";
  std::vector<std::string> aCompany_Address;
  std::string Company_Phone = "5555550100";
  std::string Company_Logo = "Print Logo.Bmp";  // a file's name: the file system's bytes
  std::string cClientLabel = "Client";
  std::string cProfession = "Professional";
  std::string cTypeLabel = "Purpose";
  bool Allow_Company_Names = true;
  bool lIsNovellNetwork = false;

  // People and groups.
  std::vector<Person> aPersonList;
  std::vector<std::string> aGroupNames;               // members' short names joined by ", "
  std::vector<std::vector<std::string>> aGroupCodes;  // member person codes in column order
  std::vector<std::string> aGroupLabels;              // caption as written, or empty
  int nGroupMaximum = 7;

  // The day and its grid.
  int Schedule_Interval = 20;
  int Day_Start = 480;
  int Day_End = 1080;
  std::array<OfficeHours, 8> aOfficeHours{};  // Sunday..Saturday, then the normal hours
  std::array<bool, 7> Working_Days{false, true, true, true, true, true, false};  // Sunday..Saturday
  std::vector<Location> aLocationList;
  std::vector<ApptType> aApptTypeList;
  std::vector<AppointmentLength> aAppointmentLength;
  std::vector<DayBreak> aDayBreaks;
  std::vector<Disposition> aDispositions;

  // Refresh, locking and logging.
  int Refresh_TimeOut = 5;
  bool CheckFileTime = true;
  bool lIsAutoRefresh = true;
  bool lSynchronize = false;
  int Lock_Attempts = 20;
  int Lock_Delay = 50;  // hundredths of a second
  bool lSystemLog = true;

  // Views, slots and editing.
  bool Show_Appt_Type = true;
  bool Show_Durations = true;
  bool Show_Dispositions = false;
  bool Show_Confirmations = false;
  int nConfirmColor = 7;
  int nTaskColor = 14;
  bool Show_Phone_Numbers = false;
  int nPrimary_Phone = 1;
  bool lUseCityTag = false;
  bool lShowApptTags = false;
  bool lShowHeaderLocation = true;
  bool lShowClientNotes = false;
  bool ShowDateBooked = true;
  bool lGroupHeaderDate = false;
  int nWeekCalendarMode = 1;
  bool DoubleClickTask = false;
  bool Confirm_Deletes = true;
  bool Date_Sensitive_Dispositions = true;
  bool Clear_Dispositions = false;
  bool lExtendForward = false;
  std::vector<int> aNextAppointments;
  bool lVerifyAvailability = false;
  bool DoubleBookWarning = true;
  int nSearch_Days = 60;
  bool Show_ToDo_List = false;
  bool lRequestEConfirm = false;  // "EConfirm.Txt" was in the data folder at start
  bool lEZClaimExport = false;
  std::vector<CustomModule> aCustomModules;

  // Printing.
  bool UseLegalPaper = false;
  int nTopMarginOffset = 0;  // tenths of a millimetre
  bool Print_Phone_Numbers = true;
  bool Show_Address = true;
  bool ShortSheets = false;
  bool lPrintComments = true;
  bool lPrintClientNotes = true;
  bool lPrintHalfTones = true;
  bool lPrint_SpouseFields = true;
  bool Print_Dispositions = false;
  int nSearchPrintMode = 1;
  double PostCardIndent = 0;  // inches
  bool lPrintSpouseOnCard = true;
  int nEnvelopeTray = 4;
  int nRotateEnvelope = 0;
  PrintOffset aEnvelope{5, 5};
  PrintOffset aLabelOffset{0, 0};
  bool PrintBirthdayReminders = false;
  bool lClientApptReport = false;

  // Client fields, custom fields and country.
  bool Show_Spouse_Data = true;
  std::vector<SpouseField> aSpouseFields;
  std::string cSpouseDate;
  bool Show_DOB = true;
  bool Show_Client_Codes = false;
  EMailField aEMailField;
  // Widths of the client table's text fields: first name, last name, address 1, address 2, city,
  // e-mail, spouse's first name, spouse's last name; entries 9 and 10 hold no value.
  std::array<int, 10> aFieldLength{30, 25, 40, 40, 40, 61, 41, 41, 0, 0};
  std::vector<CustomField> aApptFields;
  int nApptFields = 0;
  int nApptFeeField = 0;  // after completion: the place in aApptFields (1-based), or 0
  std::string cClientTabLabel = "Additional Information";
  std::vector<CustomField> aClientFields;
  int nClientFields = 0;
  std::string cStateZipLabel = "State, Zip Code";
  bool lIsCanadian = false;
  bool lIsAustralian = false;
  bool lIsUnitedKingdom = false;
  std::string cZipPicture = "@R 99999-9999";
  std::array<std::string, 2> aPhonePicture{"@R (999) 999-9999", "@R (999) 999-9999"};
  std::string cState_Codes = kDefaultStateCodes;
  bool lVerifyZipCodes = true;
  bool lUseTelephoneCheck = true;
  std::string cDefault_Area_Code;
  std::string cImportPrefix;
  int nAddNullClients = 0;
  Date dEmptyDate{};
  // The date format the country chose: empty for the United States order (mm/dd/yy),
  // "dd/mm/yyyy" for Canada, Australia and the United Kingdom.
  std::string cDateFormat;

  // E-mail.
  std::string cSMTPServer;
  std::string cSMTPFrom;
  std::string cSMTPReplyTo;
  std::string cSMTPCopy;
  // The log-in and password as the server checks them (UTF-8), not the code page's text.
  std::string cSMTPLogin;
  std::string cSMTPPassword;  // never traced, logged or shown
  int nSMTPPort = 0;
  bool lSMTPWithoutTLS = false;  // a relay without log-in may take mail in clear ("SMTP Without TLS=Yes")
  bool lUseHTMLEMail = true;
  std::string cEMailTestAddress = "Vantrel Test <mailtest@example.com>";

  // Backup.
  bool SuppressBackup = false;
  std::string cBackUpPath;  // ends with "/" when set; the file system's bytes, as the folders below
  std::string cBackUpEMail;
  int nBackupRetention = 0;
  bool MakeALocalCopy = false;

  // Client exchange and outside programs.
  std::string cClientExchangeFolder;
  std::string cClientExchangeUser;
  int nClientExchangeDelay = 10;
  int nClientExchangeUpdate = 1;
  int nClientExchangeExport = 0;
  bool lClientExchangeSound = true;
  bool lClientExchangeLog = true;
  bool lIsClientExchange = false;
  bool lPDAExport = true;
  bool lRunPDAImport = false;

  // Set by their statements only.
  bool ShowGroupTypes = true;
  int nLockMethod = 0;
  std::string cStatePicture = "@! AA";

  // The date format these settings ask for.
  DateFormat dateFormat() const {
    return cDateFormat.empty() ? DateFormat::american() : DateFormat::dayFirst();
  }
  friend bool operator==(const Settings&, const Settings&) = default;
};

// The person and date the views show. Set at start from the settings (the restored person, today)
// and then changed by the views as the user moves; only the GUI thread uses it. The current view,
// person number and group number are preferences (app/prefs.h).
struct CurrentPosition {
  std::string Person_Name;
  std::string Person_Code;
  Date Schedule_Date;
};
CurrentPosition& currentPosition();

// The process-wide settings. Reading them before any were installed is a programming error and
// ends the program with a message on standard error.
const Settings& settings();
// The GUI thread's way to change the few values that may change after start (opening the tables
// switches the client-notes options off when the client table has no notes field).
Settings& settingsForUpdate();
// Installs a filled instance (start-up, or a test) and applies its date format process-wide.
void installSettings(Settings s);
bool settingsInstalled();

}  // namespace vt
