// The statements of the settings file in their one order of testing: the first whose keyword
// fragments all occur in the key form (and whose guard holds) takes the line.

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "app/settings_reader_internal.h"
#include "app/settings_text.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "text/normalise.h"

namespace vt {

namespace {

using Line = SettingsLine;

// One row of the statement table: two sets of fragments to look for, an optional further condition
// and the action. Rows are plain data with function pointers, so a row keeps no state of its own;
// whatever a statement changes goes into the settings or the reader handed to `apply`. Unused
// fragment slots are null.
struct Statement {
  // A row with no fragment here passes this test for any line and relies on `any` to tell its
  // lines apart.
  std::array<const char*, 3> all;  // every fragment must occur
  // Fill the first slot first: `matches` looks at that slot alone to decide whether there is a
  // condition at all.
  std::array<const char*, 3> any;  // one of them must occur (none listed: no condition)
  // Null when the row has no further condition. It sees the settings as the lines above have left
  // them, and when it gives false the line is offered to the rows below rather than dropped.
  bool (*guard)(const Settings&);
  // Takes the reader and not just the settings, because some actions need the run context, the
  // trace or the reader's list statements.
  void (*apply)(SettingsReader&, const Line&);
};

// A plain substring search over the whole key form, so a fragment is found in the value as well as
// in the name. A fragment ending in "=" ties the match to the end of the name: "BACKUP=" is not
// found in "BACKUPPATH=X".
bool has(const std::string& key, const char* fragment) {
  return key.find(fragment) != std::string::npos;
}

// Fragments may stand in any order and may overlap: {"GROUP", "MAX"} fits both "GROUPMAXIMUM=5"
// and "MAXGROUPS=5". The guard is not looked at here; `applyLine` asks it afterwards.
bool matches(const Statement& st, const std::string& key) {
  for (const char* f : st.all)
    if (f && !has(key, f)) return false;
  // With nothing in the first slot there are no alternatives to check; without this return,
  // `any_of` over three null slots would give false and refuse every row that lists just `all`.
  if (!st.any[0]) return true;
  return std::any_of(st.any.begin(), st.any.end(), [&](const char* f) { return f && has(key, f); });
}

// YESNO gets the whole key form, name included, where the number helpers below pass the value
// alone.
bool onOff(const Line& l) { return YESNO(l.key); }
// The number is read from the key form, where blanks are already gone and letters are upper case.
// No range is enforced here; a row that needs one clamps the result itself.
int keyNumber(const Line& l) { return settingInt(settingValue(l.key)); }
int strictKeyNumber(const Line& l) { return settingInt(strictValue(l.key)); }
// Taken from the text and not the key form, so names and labels keep their case and inner blanks.
std::string lineValue(const Line& l) { return settingValue(l.text); }
// The value as the file holds it: for the values that are no text (core/codepage.h).
std::string valueBytes(const Line& l) { return settingValue(l.bytes); }

// "\" in a path written for another system becomes "/"; a relative path is taken from the data
// folder, never from the process's current folder.
std::string normalisedFolder(const std::string& written, const std::filesystem::path& dataFolder) {
  // The separators are changed before the path is built, because on a POSIX system "\" is an
  // ordinary character of a name and "..\Backup" would be one single component.
  std::string p = StrTran(written, "\\", "/");
  // An empty value stays empty; joined to the data folder it would turn into the data folder
  // itself.
  if (p.empty()) return p;
  std::filesystem::path path(p);
  if (path.is_relative()) path = dataFolder / path;
  // Works on the text alone, so the folder need not exist and links are not followed. With the
  // data folder "/srv/data", "..\Backup" becomes "/srv/data/../Backup" and then "/srv/Backup". A
  // final "/" survives, which is why callers add or strip it themselves.
  return path.lexically_normal().string();
}

// The folder without a final "/" (the root keeps it).
std::string withoutFinalSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // The size test in the loop is what leaves "/" whole and also keeps `back()` from being called
  // on an empty string.
  return p;
}

// Reads one letter for each day, by position. "NYYYYY" is padded to "NYYYYYF", which switches on
// the days at index 1 to 5 and leaves 0 and 6 off.
void setWorkDays(Settings& s, const Line& l) {
  // A short value is filled up with "F", so days not given are off, and a long one is cut at
  // seven. The loop below can therefore index 0 to 6 without a further check.
  std::string days = PadR(settingValue(l.key), 7, 'F').substr(0, 7);
  bool any = false;
  for (int d = 0; d < 7; ++d) {
    char c = days[d];
    s.Working_Days[d] = c == 'Y' || c == 'T' || c == '1';
    // Remembers whether at least one day came out on, for the fallback after the loop.
    any = any || s.Working_Days[d];
  }
  // A week without a single working day is not accepted: an empty or unreadable value gives the
  // days at index 1 to 5.
  if (!any) s.Working_Days = {false, true, true, true, true, true, false};
}

// An opening of 0 means "not set yet", so hours that an earlier office-hours statement gave a day
// are kept and just the gaps take the general start. Once a day is filled with a nonzero start, a
// second DayStart line no longer changes it.
void setDayStart(Settings& s, const Line& l) {
  s.Day_Start = timeToMinutes(settingValue(l.key));
  for (int d = 0; d < 7; ++d)
    if (s.aOfficeHours[d].opening == 0) s.aOfficeHours[d].opening = s.Day_Start;
}

// The end is judged against the start known at this moment, so the order of the two statements in
// the file matters: with DayEnd first, the comparison uses the start that was there before the
// DayStart line.
void setDayEnd(Settings& s, const Line& l) {
  s.Day_End = timeToMinutes(settingValue(l.key));
  // An end at or before the start makes both values unusable, and both go back to 480 and 1080
  // minutes (8:00 and 18:00). A start of 540 with an end of 300 ends up this way.
  if (s.Day_End <= s.Day_Start) {
    s.Day_Start = 480;
    s.Day_End = 1080;
  } else if (s.Day_End < 720) {
    // The end lies after the start but before noon (720). Just the end is replaced: a start of 240
    // with an end of 300 gives 240 to 1080.
    s.Day_End = 1080;
  }
  // Runs after the corrections above, so the days without a closing time take the corrected end
  // and not the value as written.
  for (int d = 0; d < 7; ++d)
    if (s.aOfficeHours[d].closing == 0) s.aOfficeHours[d].closing = s.Day_End;
}

// Compares with plain ASCII ranges, independent of the locale; an accented letter of the code page
// counts as no letter here.
bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool isLetter(char c) { return isCapital(c) || (c >= 'a' && c <= 'z'); }

// The two capital letters of a state or province code standing after a comma in `typed`
// ("Springfield, IL 62701"), in order.
std::vector<std::string> stateCodes(std::string_view typed) {
  // Codes are kept in order and with repeats, because `addressLine` pairs them one by one with the
  // commas of the converted line.
  std::vector<std::string> codes;
  for (size_t comma = typed.find(','); comma != std::string_view::npos; comma = typed.find(',', comma + 1)) {
    size_t at = comma + 1;
    while (at < typed.size() && typed[at] == ' ') ++at;
    // The first test keeps both indexes inside the text. The last one asks for the code to end
    // there: ", IL 62701" gives "IL", while ", USA" and ", NORTH" give nothing because a third
    // letter follows. ", Il" gives nothing either, as it was not typed in capitals.
    if (at + 2 <= typed.size() && isCapital(typed[at]) && isCapital(typed[at + 1]) &&
        (at + 2 == typed.size() || !isLetter(typed[at + 2])))
      codes.emplace_back(typed.substr(at, 2));
  }
  return codes;
}

// The proper-cased address line with the state codes the office typed in capitals put back:
// "Il" or "on" is no way to write a state or a province.
std::string addressLine(const std::string& typed) {
  // Codes are collected from `typed` and not from this result, since the conversion is what loses
  // the capitals.
  std::string line = TEXTPARSER(typed);
  // Where the search for the next code begins. It moves past each code put back, so two equal
  // codes in one line are matched to two different commas.
  size_t from = 0;
  for (const std::string& code : stateCodes(typed)) {
    for (size_t comma = line.find(',', from); comma != std::string::npos; comma = line.find(',', comma + 1)) {
      size_t at = comma + 1;
      while (at < line.size() && line[at] == ' ') ++at;
      // The same word-end test as in `stateCodes`, with the case ignored. Without it, the code
      // "ON" would also be written into the first two letters of a word such as "Ontario" after a
      // comma.
      if (at + 2 <= line.size() && Upper(line.substr(at, 2)) == code &&
          (at + 2 == line.size() || !isLetter(line[at + 2]))) {
        // Two characters replace two, so the line keeps its length and positions stay valid. In
        // "Springfield, Il 62701" the comma is at 11 and the code at 13; after the change the next
        // search starts at 15.
        line.replace(at, 2, code);
        from = at + 2;
        break;
      }
    }
  }
  return line;
}

// Each non-empty part between semicolons becomes one address line, added behind those already
// there, so several address statements build up one address instead of replacing it.
void setCompanyAddress(Settings& s, const Line& l) {
  for (const std::string& f : splitPositional(lineValue(l) + ";", ";"))
    if (!Empty(f)) s.aCompany_Address.push_back(addressLine(f));
}

// The sub-statement is chosen by the statement's name, the key form before "=": a value such as
// a password holding "SERVER" or "FROM" must never decide where it goes.
void setSmtp(SettingsReader& r, const Line& l) {
  Settings& s = r.s;
  // Without a "=" `find` gives npos and the whole key form is taken as the name.
  const std::string name = l.key.substr(0, l.key.find('='));
  // The chain is ordered: a name holding two of these words goes to the first one tested, so
  // "SMTPSERVERWITHOUTTLS" is a switch and not a server name. Log-in and password are read from
  // the file's bytes and go through `secret`, while the server name comes lower-cased from the key
  // form. A name fitting no branch changes nothing.
  if (has(name, "WITHOUTTLS")) s.lSMTPWithoutTLS = onOff(l);
  else if (has(name, "SERVER")) s.cSMTPServer = Lower(settingValue(l.key));
  else if (has(name, "FROM")) s.cSMTPFrom = SMTP_ADDRESS(lineValue(l));
  else if (has(name, "REPLY")) s.cSMTPReplyTo = SMTP_ADDRESS(lineValue(l));
  else if (has(name, "COPY")) s.cSMTPCopy = SMTP_ADDRESS(lineValue(l));
  else if (has(name, "LOGIN")) s.cSMTPLogin = r.secret(valueBytes(l));
  else if (has(name, "PASSWORD")) s.cSMTPPassword = r.secret(valueBytes(l));
  else if (has(name, "PORT")) s.nSMTPPort = std::max(0, keyNumber(l));
}

void setCountry(SettingsReader& r, const Line& l) {
  Settings& s = r.s;
  // The key form has no blanks, so "United Kingdom" arrives as "UNITEDKINGDOM". A country not
  // listed below leaves the formats as they are.
  std::string country = strictValue(l.key);
  if (country == "CANADA") {
    s.lIsCanadian = true;
    s.cDateFormat = "dd/mm/yyyy";
    s.cZipPicture = "@R! A9A 9A9";
    r.trace("Country=CANADA");
  } else if (country == "AUSTRALIA") {
    // These are plain assignments, so file order decides: a post code mask, telephone mask or list
    // of state codes given after the country line replaces the country's own, while one given
    // before it is overwritten here.
    s.lIsAustralian = true;
    s.cDateFormat = "dd/mm/yyyy";
    s.cZipPicture = "9999";
    s.cState_Codes = "AC;NS;NT;QLD;SA;TA;VIC;WA;";
    s.cStatePicture = "@! AAA";
    s.aPhonePicture = {"@R 99-9999-9999", "@R 9999-999-999"};
    r.trace("Country=AUSTRALIA");
  } else if (country == "UNITEDKINGDOM") {
    s.lIsUnitedKingdom = true;
    s.cDateFormat = "dd/mm/yyyy";
    s.cZipPicture = "@R! AA9# 9AA";
    s.aPhonePicture = {"@R 99999 999999", "@R 99999 999999"};
    r.trace("Country=UNITED KINGDOM");
  }
}

void setFieldLength(Settings& s, const Line& l) {
  // The position in this list is the index into `aFieldLength`, so entries cannot be reordered or
  // inserted without changing what the settings mean elsewhere.
  static const char* const names[] = {"FIRSTNAME", "LASTNAME",     "ADDRESS1",  "ADDRESS2",
                                      "CITY",      "EMAIL",        "SPOUSEFIRST", "SPOUSELAST"};
  for (size_t i = 0; i < std::size(names); ++i) {
    if (has(l.key, names[i])) {
      // 25 is the least length a statement can set: "=10" gives 25 and "=40" gives 40. The first
      // name found takes the line.
      s.aFieldLength[i] = std::max(25, keyNumber(l));
      return;
    }
  }
}

// A folder the office named that is not there (a server not mounted yet) stays the backup folder:
// the backup then says it cannot find it, where another folder would take the office's archives
// without a word.
void setBackupPath(SettingsReader& r, const Line& l) {
  // The path comes from the line as the file holds it, since `writtenPath` has to see the original
  // bytes to decide whether they need converting to UTF-8.
  std::string written = r.writtenPath(strictValue(l.bytes));
  // A statement without a value leaves the backup folder that was set before.
  if (written.empty()) return;
  std::string folder = normalisedFolder(written, r.ctx.cDataPathName);
  // `cBackUpPath` is kept with a final "/", unlike the exchange folder, which is kept without one.
  // The root "/" already ends in it and is not doubled. The empty test comes first because
  // `back()` on an empty string is undefined.
  if (folder.empty() || folder.back() != '/') folder += '/';
  r.s.cBackUpPath = folder;
  if (!isExistingFolder(folder)) r.trace("Backup Path \"" + shownPath(folder) + "\" Cannot Be verified!", "R+/N");
}

PrintOffset offsetOf(const Line& l) {
  // Commas become semicolons first, so "2,5" and "2;5" give the same pair. Fields are counted from
  // 1.
  std::vector<std::string> f = splitPositional(StrTran(strictValue(l.key), ",", ";"), ";");
  return {settingNumber(fieldOf(f, 1)), settingNumber(fieldOf(f, 2))};
}

// Values collect over several statements in the order they first appear. A part that reads as 0 is
// left out, and so is one already in the list: the parts 30, 60 and 30 add 30 and 60.
void addNextAppointments(Settings& s, const Line& l) {
  for (const std::string& f : splitPositional(strictValue(l.key), ",;")) {
    int n = settingInt(f);
    if (n != 0 && std::find(s.aNextAppointments.begin(), s.aNextAppointments.end(), n) ==
                      s.aNextAppointments.end())
      s.aNextAppointments.push_back(n);
  }
}

// One statement switches on the whole exchange: user, default folder, export mode, confirmations
// and claim export. Lines further down can still change each of these on its own, while an
// exchange folder or export mode given above this line is overwritten.
void setEZClaimUser(SettingsReader& r, const Line& l) {
  Settings& s = r.s;
  s.cClientExchangeUser = lineValue(l);
  s.cClientExchangeFolder = EZCLAIMFOLDER(r.ctx.cUserDirectory);
  // 1 is the mode the ExchangeExport statement traces as new clients only; 2 is all updates.
  s.nClientExchangeExport = 1;
  s.Show_Confirmations = true;
  s.lEZClaimExport = true;
  if (r.ctx.Debugging) {
    r.trace("");
    r.trace("EZClaim: User=" + s.cClientExchangeUser, "G+/N");
    r.trace("EZClaim: Exchange Folder=" + s.cClientExchangeFolder, "G+/N");
    r.trace("EZCLaim: Patient Export=New Patients Only", "G+/N");
    r.trace("EZClaim: Claim Export=Active", "G+/N");
    r.trace("");
  }
}

// An exchange folder as written, "/" for "\", without its final "/" (a root keeps it); an empty
// part or a lone separator counts as no folder.
std::string exchangePart(const std::string& written, const std::filesystem::path& dataFolder) {
  std::string p = trimBlanks(written);
  // Has to come before the normalising, which would turn a lone separator into the root of the
  // file system and make that the exchange folder.
  if (p.empty() || p == "\\" || p == "/") return {};
  return withoutFinalSlash(normalisedFolder(p, dataFolder));
}

void setExchangeFolder(SettingsReader& r, const Line& l) {
  // The value may hold two folders, "main;local", the second being of use just on a machine that
  // works in local mode.
  std::vector<std::string> parts = splitPositional(valueBytes(l), ";");
  // The line was trimmed at its ends and around "=", but blanks next to the ";" are still there
  // and would become part of the folder's name.
  const std::string mainWritten = r.writtenPath(trimBlanks(fieldOf(parts, 1)));
  std::string main = exchangePart(mainWritten, r.ctx.cDataPathName);
  // Unlike the backup folder, an exchange folder is taken only when it exists; otherwise the
  // folder set before, for instance by the EZClaim user statement, stays in force and the trace
  // names the refused one.
  if (isExistingFolder(main)) {
    r.s.cClientExchangeFolder = main;
    r.trace("Exchange Folder=" + shownPath(main));
  } else {
    // `main` is empty when the part was blank or a lone separator; the text as written is then
    // shown instead.
    r.trace("Exchange Folder \"" + shownPath(main.empty() ? mainWritten : main) + "\" Invalid!", "R+/N");
  }
  if (!r.ctx.lIsLocalMode) return;
  std::string localWritten = r.writtenPath(trimBlanks(fieldOf(parts, 2)));
  if (localWritten.empty()) return;
  std::string local = exchangePart(localWritten, r.ctx.cDataPathName);
  if (isExistingFolder(local)) {
    // Replaces the main folder just stored. When the local one does not exist the main folder, if
    // it was found, remains.
    r.s.cClientExchangeFolder = local;
    r.trace("Local Exchange Folder=" + shownPath(local));
  } else {
    r.trace("Local Exchange Folder \"" + shownPath(local.empty() ? localWritten : local) + "\" Invalid!", "R+/N");
  }
}

// The body is taken as the variable part so that commas inside its braces, as in "{picture,
// picture}", do not split it into further macro arguments. A guard is one ordinary argument and
// must hold no comma outside parentheses. The "+" turns the lambda into a plain function pointer,
// which works just as long as it captures nothing.
#define ROW(all, any, guard, ...) \
  Statement { all, any, guard, +[](SettingsReader & r, const Line & l) __VA_ARGS__ }
// Slots not given are filled with null pointers; a fourth fragment does not compile.
#define ALL(...) std::array<const char*, 3>{__VA_ARGS__}
#define ANY(...) std::array<const char*, 3>{__VA_ARGS__}
// Used for either set of fragments, but not for both in one row: such a row would match every line
// that reaches it.
#define NONE std::array<const char*, 3>{}
// The usual yes/no row: one fragment, no guard, the answer stored in the named member of the
// settings.
#define SWITCH(fragment, member) ROW(ALL(fragment), NONE, nullptr, { r.s.member = onOff(l); })
// Stores the number as read, without limits; rows needing a range are written out with ROW.
#define NUMBER(fragment, member) ROW(ALL(fragment), NONE, nullptr, { r.s.member = keyNumber(l); })

// Row order is part of the meaning, since the first fit wins. "ALLOWCOMPANYNAME" stands before
// "COMPANYNAME=", and "ADDSTATECODES=" before "STATECODES=", because the longer name contains the
// shorter fragment: lower down, "AddStateCodes=" would replace the list instead of extending it.
// Before adding or moving a row, check its fragments against the names, and the likely values, of
// the rows below.
const std::vector<Statement>& statements() {
  // Built once, at the first call. The guards make some statements depend on earlier lines:
  // "GROUP=" needs a person already listed, appointment lengths stop at seven and breaks at nine,
  // and once the user is view-only neither "VIEWONLY=" nor "UPDATEPERMISSION" can lift that again.
  // A line refused by its guard may still be taken by a later row.
  static const std::vector<Statement> table = {
      // Access, the office and the labels.
      ROW(ALL("NOKELVO"), NONE, nullptr, {
        (void)l;
        r.ctx.IsKelvo = false;
      }),
      ROW(ALL("SYSTEMADMINISTRATOR"), NONE, nullptr, {
        r.s.cSystemAdministrators = lineValue(l);
        r.s.IsSystemAdmin = r.ctx.IsKelvo || isUserInList(r.s.cSystemAdministrators, r.ctx.cUserName);
      }),
      ROW(ALL("VIEWONLY="), NONE, [](const Settings& s) { return !s.IsViewOnly; },
          { r.s.IsViewOnly = ISUSERNAME(l.text, r.ctx.cUserName); }),
      ROW(ALL("UPDATEPERMISSION"), NONE, [](const Settings& s) { return !s.IsViewOnly; },
          { r.s.IsViewOnly = !ISUSERNAME(l.text, r.ctx.cUserName); }),
      SWITCH("ALLOWCOMPANYNAME", Allow_Company_Names),
      ROW(ALL("COMPANYNAME="), NONE, nullptr, { r.s.Company_Name = lineValue(l); }),
      ROW(ALL("COMPANY", "ADDRESS="), NONE, nullptr, { setCompanyAddress(r.s, l); }),
      ROW(ALL("COMPANY", "PHONE="), NONE, nullptr,
          { r.s.Company_Phone = TEXTPARSER(settingValue(l.key), "()-./[]"); }),
      ROW(ALL("COMPANYLOGO="), NONE, nullptr, { r.s.Company_Logo = r.writtenPath(valueBytes(l)); }),
      ROW(NONE, ANY("PROFESSION=", "PERSONLABEL="), nullptr, {
        r.s.cProfession = PROPER(lineValue(l));
        if (r.s.cProfession.empty()) r.s.cProfession = "Accountant";
      }),
      ROW(ALL("CLIENTLABEL="), NONE, nullptr, {
        r.s.cClientLabel = PROPER(lineValue(l));
        if (r.s.cClientLabel.empty()) r.s.cClientLabel = "Client";
      }),
      ROW(ALL("TYPELABEL="), NONE, nullptr, {
        r.s.cTypeLabel = PROPER(lineValue(l));
        if (r.s.cTypeLabel.empty()) r.s.cTypeLabel = "Purpose";
      }),
      SWITCH("DOUBLECLICKTASK", DoubleClickTask),

      // Persons, groups, modules, locations, types and the working week.
      ROW(ALL("PERSON="), NONE, nullptr, { r.ADDAPERSON(l.text); }),
      SWITCH("GROUPTYPES=", ShowGroupTypes),
      ROW(ALL("GROUP", "MAX"), NONE, [](const Settings& s) { return s.aGroupNames.empty(); }, {
        r.s.nGroupMaximum = std::clamp(keyNumber(l), 2, 20);
        r.trace("Maximum Groups=" + std::to_string(r.s.nGroupMaximum));
      }),
      ROW(ALL("CUSTOM", "MODULE"), NONE, nullptr, { r.ADDACUSTOMMODULE(l.text, l.bytes); }),
      ROW(ALL("GROUP="), NONE, [](const Settings& s) { return !s.aPersonList.empty(); },
          { r.ADDAGROUP(l.text); }),
      SWITCH("SHOWHEADERLOC", lShowHeaderLocation),
      SWITCH("SHOWAPPOINTMENTTYPE", Show_Appt_Type),
      ROW(ALL("LOCATION="), NONE, nullptr, { r.ADDALOCATION(l.text); }),
      ROW(ALL("TYPE="), NONE, nullptr, { r.ADDATYPE(l.text); }),
      ROW(ALL("WORKDAYS="), NONE, nullptr, { setWorkDays(r.s, l); }),
      ROW(ALL("DAYSTART="), NONE, nullptr, { setDayStart(r.s, l); }),
      ROW(ALL("DAYEND="), NONE, nullptr, { setDayEnd(r.s, l); }),
      ROW(NONE, ANY("OFFICEHOURS", "BUSINESSHOURS"), nullptr, { r.SETOFFICEHOURS(l.key); }),

      // Slot length, refresh, locking, searching, lengths, breaks, colours and printing.
      ROW(ALL("INTERVAL="), NONE, nullptr, {
        int n = keyNumber(l);
        r.s.Schedule_Interval =
            (n == 10 || n == 15 || n == 20 || n == 30 || n == 45 || n == 60) ? n : 15;
      }),
      NUMBER("TIMEOUT=", Refresh_TimeOut),
      ROW(ALL("LOCKMETHOD"), NONE, nullptr, {
        r.s.nLockMethod = keyNumber(l);
        r.trace("Lock Method Override=" + Str(r.s.nLockMethod, 1));
      }),
      NUMBER("LOCKATTEMPT", Lock_Attempts),
      NUMBER("LOCKDELAY", Lock_Delay),
      SWITCH("CHECKFILETIME", CheckFileTime),
      NUMBER("SEARCHDAYS", nSearch_Days),
      ROW(ALL("SEARCHPRINTMODE"), NONE, nullptr,
          { r.s.nSearchPrintMode = std::clamp(keyNumber(l), 1, 3); }),
      ROW(ALL("APPOINTMENTLENGTH="), NONE,
          [](const Settings& s) { return s.aAppointmentLength.size() < 7; },
          { r.ADDANAPPOINTMENTLENGTH(l.text); }),
      ROW(ALL("BREAK="), NONE, [](const Settings& s) { return s.aDayBreaks.size() < 9; },
          { r.ADDABREAK(l.text); }),
      ROW(ALL("TASK", "COLOR"), NONE, nullptr, { r.s.nTaskColor = keyNumber(l); }),
      ROW(ALL("PRINT", "TOP", "MARGIN"), NONE, nullptr, { r.s.nTopMarginOffset = keyNumber(l); }),
      ROW(ALL("SHOWSPOUSE"), NONE, [](const Settings& s) { return s.aSpouseFields.empty(); },
          { r.s.Show_Spouse_Data = onOff(l); }),
      SWITCH("LEGALPAPER", UseLegalPaper),
      SWITCH("SHOWTODO", Show_ToDo_List),
      ROW(NONE, ANY("CONFIRMAPP", "SHOWCONFIRM"), nullptr, { r.s.Show_Confirmations = onOff(l); }),
      ROW(ALL("CONFIRM", "COLOR"), NONE, nullptr, {
        r.s.nConfirmColor = keyNumber(l);
        if (r.s.nConfirmColor == 0) r.s.nConfirmColor = 7;
      }),

      // Dispositions, client notes, spare client records and address codes.
      ROW(ALL("SHOWDISPOS"), NONE, nullptr, {
        r.s.Show_Dispositions = onOff(l);
        if (r.s.Show_Dispositions) r.s.Show_Appt_Type = false;
      }),
      SWITCH("PRINTDISPOS", Print_Dispositions),
      SWITCH("PRINTCOMMENTS", lPrintComments),
      SWITCH("PRINTCLIENTNOTES", lPrintClientNotes),
      SWITCH("SHOWCLIENTNOTES", lShowClientNotes),
      ROW(ALL("NEW", "CLIENT", "INCREMENT"), NONE, nullptr,
          { r.s.nAddNullClients = std::clamp(keyNumber(l), 20, 500); }),
      ROW(ALL("DISPOSITIONS", "CLEAR"), NONE, nullptr, { r.s.Clear_Dispositions = onOff(l); }),
      ROW(ALL("DISPOSITION", "SENSITIVE"), NONE, nullptr,
          { r.s.Date_Sensitive_Dispositions = onOff(l); }),
      ROW(ALL("DISPOSITION="), NONE, nullptr, { r.ADDADISPOSITION(l.text); }),
      ROW(NONE, ANY("ADDSTATECODES=", "ADDPROVINCECODES="), nullptr,
          { r.s.cState_Codes += settingValue(l.key); }),
      ROW(NONE, ANY("STATECODES=", "PROVINCECODES="), nullptr,
          { r.s.cState_Codes = settingValue(l.key); }),
      ROW(NONE, ANY("POSTCODELABEL=", "POSTALCODELABEL=", "ZIPCODELABEL="), nullptr,
          { r.s.cStateZipLabel = lineValue(l); }),

      // Mail server, country and pictures.
      ROW(ALL("SMTP"), NONE, nullptr, { setSmtp(r, l); }),
      ROW(ALL("COUNTRY="), NONE, nullptr, { setCountry(r, l); }),
      ROW(NONE, ANY("POSTCODEMASK=", "POSTALCODEMASK=", "ZIPCODEMASK="), nullptr, {
        r.s.cZipPicture = STRIPCHAR(lineValue(l), "\"");
        r.s.lVerifyZipCodes = false;
      }),
      ROW(ALL("TELEPHONEMASK="), NONE, nullptr, {
        std::string picture = STRIPCHAR(lineValue(l), "\"");
        r.s.aPhonePicture = {picture, picture};
      }),
      ROW(ALL("CELLPHONEMASK="), NONE, nullptr,
          { r.s.aPhonePicture[1] = STRIPCHAR(lineValue(l), "\""); }),
      ROW(ALL("FIELD", "LENGTH"), NONE, nullptr, { setFieldLength(r.s, l); }),

      // Client fields, screens and telephones.
      ROW(NONE, ANY("USERFIELD=", "SPOUSEFIELD"),
          [](const Settings& s) { return s.aSpouseFields.size() < 2; },
          { r.s.Show_Spouse_Data = r.ADDSPOUSEFIELD(l.text); }),
      ROW(NONE, ANY("USERDATE=", "SPOUSEDATE="), nullptr, {
        r.s.cSpouseDate = AllTrim(settingValue(STRIPCHAR(l.text, "\"")));
        r.s.Show_Spouse_Data = false;
      }),
      ROW(NONE, ANY("EMAILFIELD=", "E-MAILFIELD="), nullptr, { r.SETEMAILFIELD(l.text); }),
      ROW(ALL("EMAILCONFIRM"), NONE, nullptr, {
        (void)r;
        (void)l;
      }),
      ROW(NONE, ANY("SHOWEMAIL", "SHOWE-MAIL"), nullptr, { r.s.aEMailField.shown = onOff(l); }),
      SWITCH("SHOWBIRTHDAY", Show_DOB),
      SWITCH("SHOWADDRESS", Show_Address),
      ROW(NONE, ANY("PRINTBIRTHDAYLABEL", "PRINTBIRTHDAYREMINDER"), nullptr, {
        (void)l;
        r.s.PrintBirthdayReminders = true;
      }),
      SWITCH("SHOWCLIENTCODE", Show_Client_Codes),
      SWITCH("PRINTUSERFIELDS", lPrint_SpouseFields),
      SWITCH("SHOWTELEPHONE", Show_Phone_Numbers),
      SWITCH("TELEPHONECHECK", lUseTelephoneCheck),
      ROW(ALL("PRIMARY", "PHONE"), NONE, nullptr, { r.s.nPrimary_Phone = keyNumber(l); }),
      SWITCH("PRINTTELEPHONE", Print_Phone_Numbers),
      ROW(ALL("LOCAL", "COPY"), NONE, nullptr, { r.s.MakeALocalCopy = onOff(l); }),
      ROW(ALL("AREACODE="), NONE, nullptr,
          { r.s.cDefault_Area_Code = PadR(lineValue(l), 3).substr(0, 3); }),

      // Backup, import, bookings, post cards, envelopes and labels.
      ROW(ALL("BACKUPRETENTION"), NONE, nullptr,
          { r.s.nBackupRetention = std::max(0, keyNumber(l)); }),
      ROW(ALL("BACKUPPATH="), NONE, nullptr, { setBackupPath(r, l); }),
      ROW(ALL("BACKUP", "EMAIL"), NONE, nullptr, {
        std::string v = lineValue(l);
        r.s.cBackUpEMail = ISVALIDEMAIL(v) ? SMTP_ADDRESS(v) : std::string();
      }),
      ROW(ALL("BACKUP="), NONE, nullptr, { r.s.SuppressBackup = !onOff(l); }),
      ROW(ALL("IMPORTPREFIX"), NONE, nullptr,
          { r.s.cImportPrefix = RTrim(settingValue(l.key).substr(0, 3)); }),
      SWITCH("SHORTSHEET", ShortSheets),
      SWITCH("CONFIRMDELETE", Confirm_Deletes),
      ROW(ALL("DOUBLE", "BOOK"), NONE, nullptr, { r.s.DoubleBookWarning = onOff(l); }),
      SWITCH("DURATION", Show_Durations),
      ROW(ALL("BOOK", "DATE"), NONE, nullptr, { r.s.ShowDateBooked = onOff(l); }),
      SWITCH("CLIENTAPPTREPORT", lClientApptReport),
      ROW(ALL("POSTCARD", "INDENT"), NONE, nullptr,
          { r.s.PostCardIndent = settingNumber(settingValue(l.key)); }),
      ROW(ALL("POSTCARD", "SPOUSE"), NONE, nullptr, { r.s.lPrintSpouseOnCard = onOff(l); }),
      ROW(ALL("ENVELOPETRAY"), NONE, nullptr, { r.s.nEnvelopeTray = strictKeyNumber(l); }),
      ROW(ALL("ENVELOPEOFFSET"), NONE, nullptr, { r.s.aEnvelope = offsetOf(l); }),
      ROW(ALL("ROTATEENVELOPE"), NONE, nullptr,
          { r.s.nRotateEnvelope = std::max(0, strictKeyNumber(l)); }),
      ROW(ALL("LABELOFFSET"), NONE, nullptr, { r.s.aLabelOffset = offsetOf(l); }),
      ROW(ALL("VERIFYAVAILABILITY"), NONE, nullptr, {
        r.s.lVerifyAvailability = onOff(l);
        r.trace("Availabiity Check Activated!", "G+/N");
      }),
      SWITCH("QUICKESCAPE", Quick_Escape),
      ROW(ALL("CALENDARMODE"), NONE, nullptr,
          { r.s.nWeekCalendarMode = std::clamp(keyNumber(l), 1, 2); }),
      ROW(ALL("REMOVEAPP"), NONE, nullptr,
          { r.s.lRemove_Appointments = isUserInList(strictValue(l.text), r.ctx.cUserName); }),
      SWITCH("EXTENDFORWARD", lExtendForward),
      ROW(ALL("NEXTAPPOINTMENT"), NONE, nullptr, { addNextAppointments(r.s, l); }),

      // Data exchange, logging, mail, views and custom fields.
      ROW(ALL("EZCLAIMUSER"), NONE, nullptr, { setEZClaimUser(r, l); }),
      ROW(ALL("EZCLAIMEXPORT"), NONE, nullptr, {
        r.s.lEZClaimExport = onOff(l);
        r.trace(std::string("EZClaim: Claim Export=") + (r.s.lEZClaimExport ? "Active" : "Off"));
      }),
      ROW(ALL("EXCHANGEFOLDER"), NONE, nullptr, { setExchangeFolder(r, l); }),
      ROW(ALL("EXCHANGEUSER"), NONE, nullptr, {
        r.s.cClientExchangeUser = lineValue(l);
        r.trace("Exchange User=" + r.s.cClientExchangeUser);
      }),
      ROW(ALL("EXCHANGEDELAY"), NONE, nullptr, {
        r.s.nClientExchangeDelay = strictKeyNumber(l);
        r.trace("Exchange Delay=" + std::to_string(r.s.nClientExchangeDelay));
      }),
      ROW(ALL("EXCHANGEUPDATE"), NONE, nullptr, {
        r.s.nClientExchangeUpdate = strictKeyNumber(l);
        r.trace("Exchange Update=" + std::to_string(r.s.nClientExchangeUpdate));
      }),
      ROW(ALL("EXCHANGEEXPORT"), NONE, nullptr, {
        r.s.nClientExchangeExport = std::clamp(keyNumber(l), 1, 2);
        r.trace("Client Exchange Export=" + (r.s.nClientExchangeExport == 1
                                                 ? "New " + r.s.cClientLabel + "s Only"
                                                 : std::string("All Updates")));
      }),
      SWITCH("EXCHANGESOUND", lClientExchangeSound),
      SWITCH("EXCHANGELOG", lClientExchangeLog),
      SWITCH("LOGFILE", lSystemLog),
      ROW(ALL("HTML", "EMAIL"), NONE, nullptr, { r.s.lUseHTMLEMail = onOff(l); }),
      ROW(ALL("EMAIL", "TEST"), NONE, nullptr, { r.s.cEMailTestAddress = Lower(strictValue(l.key)); }),
      ROW(NONE, ANY("USETOWNTAG", "USECITYTAG"), nullptr, { r.s.lUseCityTag = onOff(l); }),
      SWITCH("NOVELL", lIsNovellNetwork),
      ROW(ALL("PDA", "EXPORT"), NONE, nullptr, { r.s.lPDAExport = onOff(l); }),
      SWITCH("RUNPDAIMPORT", lRunPDAImport),
      SWITCH("SYNCHRONIZE", lSynchronize),
      ROW(ALL("PRINT", "TONES"), NONE, nullptr, { r.s.lPrintHalfTones = onOff(l); }),
      ROW(ALL("GROUP", "HEADER", "DATE"), NONE, nullptr, { r.s.lGroupHeaderDate = onOff(l); }),
      ROW(NONE, ANY("APPOINTMENTFEEFIELD=", "APPTFEEFIELD="), nullptr,
          { r.s.nApptFeeField = std::max(0, keyNumber(l)); }),
      ROW(NONE, ANY("APPOINTMENTFIELD=", "APPTFIELD="), nullptr, { r.ADDCUSTOMFIELD(1, l.text); }),
      ROW(ALL("CLIENTFIELDLABEL"), NONE, nullptr,
          { r.s.cClientTabLabel = strictValue(l.text); }),
      ROW(ALL("CLIENTFIELD="), NONE, nullptr, { r.ADDCUSTOMFIELD(2, l.text); }),
  };
  return table;
}

#undef ROW
#undef ALL
#undef ANY
#undef NONE
#undef SWITCH
#undef NUMBER

}  // namespace

// Works on the key form, so blanks before the comment sign do not matter. `settingsStatements`
// uses the same test, which keeps its list in step with what the reader applies.
bool isCommentKey(const std::string& key) {
  // The empty test comes first, as there is no first character to look at in an empty key.
  return key.empty() || std::string_view("*/@$#%").find(key[0]) != std::string_view::npos;
}

// The callback is optional; calling an empty `std::function` would throw.
void SettingsReader::trace(const std::string& text, const std::string& colour) const {
  if (ctx.trace) ctx.trace(text, colour);
}

// Without a waiting callback the text still goes to the ordinary trace, in the colour "W/N", and
// nothing waits.
void SettingsReader::traceWait(const std::string& text) const {
  if (ctx.traceWait)
    ctx.traceWait(text);
  else
    trace(text, "W/N");
}

void SettingsReader::applyLine(std::string_view rawLine, std::string_view fileBytes) {
  // One rule for every statement: the blanks and tabs at the line's ends and around "=" are no
  // part of a value, whether it is a code, a name, a log-in or a folder ("AreaCode = 044").
  SettingsLine line{statementLine(rawLine), {}, statementLine(fileBytes)};
  // Must follow the trimming above, as the key form is made from the trimmed text; every fragment
  // test below relies on it.
  line.key = keyForm(line.text);
  // Such lines count neither as statements nor as not read, so a file of comments alone raises no
  // alert in `configureSettings`.
  if (isCommentKey(line.key) || Empty(line.text)) return;
  // A mail-server statement is one by its name, whatever its value holds: a password such as
  // "Person=1" must not be taken by an earlier statement.
  if (line.key.substr(0, line.key.find('=')).find("SMTP") != std::string::npos) {
    // Goes round the table altogether, so the table's own "SMTP" row sees just those lines that
    // hold the word in their value.
    setSmtp(*this, line);
    ++reading.statements;
    return;
  }
  // Tries the rows from top to bottom for each line; at most one of them is applied.
  for (const Statement& st : statements()) {
    if (!matches(st, line.key)) continue;
    // Goes on to the next row instead of ending the search, so a later row with looser fragments
    // can still take the line.
    if (st.guard && !st.guard(s)) continue;
    st.apply(*this, line);
    // Counts the line as recognised even when its action refused the value, such as an exchange
    // folder that does not exist. `configureSettings` warns about an unreadable file only while
    // this count is 0.
    ++reading.statements;
    return;
  }
  // No row took the line, or the guards refused it. The trimmed text is kept in file order for the
  // alert, which shows the first three such lines.
  reading.notRead.push_back(line.text);
}

}  // namespace vt
