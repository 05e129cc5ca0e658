// Completing the settings after the last statement: defaults for empty lists, lengths and the
// day rounded to whole rows, the restored position brought into range, the fee field, the
// client exchange, administrator adjustments and the default backup folder.

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

#include "app/services.h"
#include "app/settings_reader.h"
#include "app/settings_text.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "platform/tables/folder.h"
#include "text/normalise.h"

namespace vt {

namespace {

// The smallest whole number of rows not below `minutes` (held within the int range, so that an
// absurd length in the file cannot overflow).
int roundUpToRows(int minutes, int interval) {
  const long long most = std::numeric_limits<int>::max() / interval;
  long long rows = (static_cast<long long>(minutes) + interval - 1) / interval;
  return static_cast<int>(std::min(rows, most) * interval);
}

std::vector<AppointmentLength> defaultLengths(int interval) {
  switch (interval) {
    case 10:
      return {{"10 Minutes", 10}, {"20 Minutes", 20}, {"30 Minutes", 30}, {"40 Minutes", 40},
              {"50 Minutes", 50}, {"1 Hour", 60},     {"1.5 Hours", 90}};
    case 15:
      return {{"15 Minutes", 15}, {"30 Minutes", 30}, {"45 Minutes", 45}, {"1 Hour", 60},
              {"1:30 Hours", 90}, {"2 Hours", 120},   {"3 Hours", 180}};
    case 20:
      return {{"20 Minutes", 20}, {"40 Minutes", 40}, {"1 Hour", 60},   {"1:20 Hours", 80},
              {"1:40 Hours", 100}, {"2 Hours", 120},  {"3 Hours", 180}};
    case 30:
      return {{"30 Minutes", 30}, {"1 Hour", 60},      {"1:30 Hours", 90}, {"2 Hours", 120},
              {"2:30 Hours", 150}, {"3 Hours", 180},   {"3:30 Hours", 210}};
    case 60:
      return {{"1 Hour", 60},   {"2 Hours", 120}, {"3 Hours", 180}, {"4 Hours", 240},
              {"5 Hours", 300}, {"6 Hours", 360}, {"7 Hours", 420}};
    default:
      return {};
  }
}

void trace(const ConfigureContext& ctx, const std::string& text,
           const std::string& colour = "RG+/N") {
  if (ctx.trace) ctx.trace(text, colour);
}

// Whether this station merges the exchange files: the user is one of the names of the exchange
// user setting, also when the two differ only by blanks, commas, full stops or hyphens.
bool isExchangeUser(const std::string& exchangeUsers, const std::string& user) {
  if (isUserInList(exchangeUsers, user)) return true;
  std::string u = Upper(STRIPCHAR(user, " ,.-"));
  if (u.empty()) return false;
  for (const std::string& name : splitPositional(exchangeUsers, ";,|+/"))
    if (Upper(STRIPCHAR(name, " ,.-")) == u) return true;
  return false;
}

}  // namespace

void completeSettings(Settings& s, ConfigureContext& ctx) {
  const int interval = s.Schedule_Interval > 0 ? s.Schedule_Interval : 20;
  // A damaged preference file may hold any number: the position starts from the first.
  if (ctx.nCurrentView < 1 || ctx.nCurrentView > 3) ctx.nCurrentView = 1;
  if (ctx.nCurrentPerson < 1) ctx.nCurrentPerson = 1;
  if (ctx.nActiveGroup < 1) ctx.nActiveGroup = 1;

  s.lIsAutoRefresh = s.Refresh_TimeOut > 0;

  for (DayBreak& b : s.aDayBreaks) {
    b.minutes = b.minutes == 0 ? interval : roundUpToRows(b.minutes, interval);
    if (b.color == 0) b.color = 11;
  }

  if (s.aAppointmentLength.empty()) {
    s.aAppointmentLength = defaultLengths(interval);
  } else {
    for (AppointmentLength& a : s.aAppointmentLength)
      a.minutes = a.minutes == 0 ? interval : roundUpToRows(a.minutes, interval);
  }
  s.aAppointmentLength.push_back({"Last Appt.", 1440});

  if (s.aPersonList.empty()) {
    s.aPersonList.push_back({ctx.cUserName, PERSONCODE(ctx.cUserName), "", 1});
    s.aGroupNames.clear();
    s.aGroupCodes.clear();
    s.aGroupLabels.clear();
    ctx.nCurrentView = 1;
    ctx.nActiveGroup = 0;
  }

  if (s.aLocationList.empty()) {
    s.aLocationList.push_back({1, "Main Office", 1, false});
    s.aLocationList.push_back({101, "Office Closed", 10, true});
  }

  if (ctx.nCurrentPerson > static_cast<int>(s.aPersonList.size())) ctx.nCurrentPerson = 1;
  ctx.Person_Name = s.aPersonList[ctx.nCurrentPerson - 1].name;
  ctx.Person_Code = s.aPersonList[ctx.nCurrentPerson - 1].code;

  if (s.aGroupNames.empty() && ctx.nCurrentView == 3) ctx.nCurrentView = 1;

  if (s.cDefault_Area_Code.empty()) s.cDefault_Area_Code = s.Company_Phone.substr(0, 3);

  if (ctx.nActiveGroup > static_cast<int>(s.aGroupNames.size())) ctx.nActiveGroup = 1;

  for (const OfficeHours& h : s.aOfficeHours) {
    if (h.opening > 0) s.Day_Start = std::min(s.Day_Start, h.opening);
    s.Day_End = std::max(s.Day_End, h.closing);
  }
  // A start before midnight ("DayStart=-8:00") would give rows no day record can hold (an entry's
  // start is read only from minute 0 on, so their items would be dropped at the next save): the
  // grid starts at midnight at the earliest.
  s.Day_Start = std::max(0, (s.Day_Start / interval) * interval);
  s.Day_End = (s.Day_End / interval) * interval;

  if (s.aApptTypeList.empty()) {
    s.aApptTypeList.push_back({1, s.cClientLabel + " Consultation", -1, interval, 0, ""});
  } else {
    for (ApptType& t : s.aApptTypeList)
      t.minutes = t.minutes > 0 ? roundUpToRows(t.minutes, interval) : 0;
  }

  if (s.nApptFeeField != 0) {
    auto field = std::find_if(s.aApptFields.begin(), s.aApptFields.end(), [&](const CustomField& f) {
      return !f.isSeparator() && f.position == s.nApptFeeField;
    });
    if (field == s.aApptFields.end()) {
      trace(ctx, "Appointment Fee Field Specified not Defined", "R+/N");
      s.nApptFeeField = 0;
    } else if (field->type == "N") {
      s.nApptFeeField = static_cast<int>(field - s.aApptFields.begin()) + 1;
      trace(ctx, "Appointment Fee Field In Screen Position " + std::to_string(s.nApptFeeField),
            "W+/G");
    } else {
      trace(ctx, "Appointment Fee Field Specified not Numeric", "R+/N");
      s.nApptFeeField = 0;
    }
  }

  std::sort(s.aNextAppointments.begin(), s.aNextAppointments.end());

  if (!s.cClientExchangeUser.empty() || !s.cClientExchangeFolder.empty()) {
    if (s.cClientExchangeFolder.empty())
      trace(ctx, "No Exchange Folder Specified", "R+/N");
    else if (!isExistingFolder(s.cClientExchangeFolder))
      trace(ctx, "Client Exchange Folder Invalid!", "R+/N");
    else if (s.cClientExchangeUser.empty())
      trace(ctx, "No Exchange User Specified", "R+/N");
    else if (isExchangeUser(s.cClientExchangeUser, ctx.cUserName))
      s.lIsClientExchange = true;
    else
      trace(ctx, "Not a Designated Client Exchange User!", "R+/N");
  }

  s.Print_Dispositions = s.Print_Dispositions && s.Show_Dispositions;

  if (ctx.cCommandLine.find("/NOADMIN") != std::string::npos) {
    ctx.IsKelvo = false;
    s.IsSystemAdmin = false;
    trace(ctx, "System Administrator Status Off!");
  }

  if (s.IsSystemAdmin && !s.SuppressBackup && s.cBackUpPath.empty() &&
      !ctx.cUserDirectory.empty()) {
    std::string folder = (ctx.cUserDirectory / "Daily Backups").string() + "/";
    // The default folder is the user's own, closed to other accounts (also one an older
    // version made open); a folder the user names keeps the mode it has. One that is a link or
    // another account's holds no backup: the office's data would be that account's to read.
    const bool existed = isExistingFolder(folder);
    if (tables::makePrivateFolder(folder) || !refusedPrivateFolder(errno)) {
      s.cBackUpPath = folder;
      if (!existed) trace(ctx, "Backup Path \"" + shownPath(folder) + "\" Created!");
    } else {
      trace(ctx, "Backup Path \"" + shownPath(folder) + "\" Refused: a Link or Another Account's Folder", "R+/N");
      ALERTBOX(nullptr, notOwnFolderText(folder));
    }
  }

  s.lRemove_Appointments = s.lRemove_Appointments || s.IsSystemAdmin;
}

}  // namespace vt
