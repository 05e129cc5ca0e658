#include "data/lookups.h"

#include <vector>

#include "app/settings.h"
#include "core/date.h"
#include "data/coded_lists.h"
#include "core/xstring.h"

namespace vt {

namespace {

int interval() { return settings().Schedule_Interval; }

}  // namespace

int LOCATIONCODE(int position) { return lists::locationCode(settings().aLocationList, position); }
std::string LOCATIONNAME(int position) { return lists::locationName(settings().aLocationList, position); }
int LOCATIONCOLOR(int position) { return lists::locationColor(settings().aLocationList, position); }
bool LOCATIONLOCKED(int position) { return lists::locationLocked(settings().aLocationList, position); }
int LOCATIONITEM(double code) { return lists::itemOfCode(settings().aLocationList, code); }
int LOCATIONITEM(double code, int absent) { return lists::itemOfCode(settings().aLocationList, code, absent); }

int LOCATIONDEFAULT(std::string_view personCode) {
  return lists::locationDefault(settings().aPersonList, settings().aLocationList, personCode);
}

std::string APPTTYPENAME(int position) { return lists::apptTypeName(settings().aApptTypeList, position); }
int APPTTYPECOLOR(int position) { return lists::apptTypeColor(settings().aApptTypeList, position); }

int APPTTYPELENGTH(int position) {
  const ApptType* t = lists::at(settings().aApptTypeList, position);
  return t ? t->minutes : interval();
}

std::string APPTTYPEVALIDFOR(int position) {
  const ApptType* t = lists::at(settings().aApptTypeList, position);
  return t ? t->validFor : std::string();
}

int APPTTYPECODE(int position) { return lists::apptTypeCode(settings().aApptTypeList, position); }
int APPTTYPEITEM(double code) { return lists::itemOfCode(settings().aApptTypeList, code); }
int APPTTYPEITEM(double code, int absent) { return lists::itemOfCode(settings().aApptTypeList, code, absent); }

int breakPosition(std::string_view key) { return lists::breakPosition(key); }
std::string BREAKLABEL(int position) { return lists::breakLabel(settings().aDayBreaks, position); }
std::string BREAKLABEL(std::string_view key) { return BREAKLABEL(breakPosition(key)); }

int BREAKSPAN(int position) {
  const DayBreak* b = lists::at(settings().aDayBreaks, position);
  return b ? b->minutes : interval();
}

int BREAKSPAN(std::string_view key) { return BREAKSPAN(breakPosition(key)); }
ColourPair BREAKCOLORS(int position) { return lists::breakColors(settings().aDayBreaks, position); }
ColourPair BREAKCOLORS(std::string_view key) { return BREAKCOLORS(breakPosition(key)); }

std::string PERSONNAME(std::string_view code, int style) {
  for (const Person& p : settings().aPersonList) {
    if (p.code != code) continue;
    const std::string& name = p.name;
    switch (style) {
      case 0:
        return name;
      case 2: {
        const size_t blank = name.rfind(' ');
        const std::string last = blank == std::string::npos ? name : name.substr(blank + 1);
        return name.substr(0, 1) + ". " + last;
      }
      case 3:
        return AllTrim(name.substr(0, name.find('(')));
      default:
        break;
    }
    break;
  }
  return "\xAF" + std::string(code) + "\xAE";
}

std::string scheduleDayName(std::string_view personCode, std::string_view apptDate) {
  return PERSONNAME(personCode) + " on " + DTOC(STOD(apptDate));
}

std::string SLOTTYPE(std::string_view key) {
  if (key.find("%Break") != std::string_view::npos) return BREAKLABEL(key);
  if (key.find("%Task") != std::string_view::npos) return "Task";
  return "Appointment";
}

}  // namespace vt
