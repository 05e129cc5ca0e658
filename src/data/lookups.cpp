#include "data/lookups.h"

#include <vector>

#include "app/settings.h"
#include "core/xstring.h"

namespace vt {

namespace {

// The entry at a 1-based position, or null outside the list.
template <class T>
const T* at(const std::vector<T>& list, int position) {
  if (position < 1 || position > static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(position - 1)];
}

template <class T>
int itemOfCode(const std::vector<T>& list, double code) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].code == code) return static_cast<int>(i + 1);
  return 1;
}

int interval() { return settings().Schedule_Interval; }

}  // namespace

int LOCATIONCODE(int position) {
  const Location* l = at(settings().aLocationList, position);
  return l ? l->code : 1;
}

std::string LOCATIONNAME(int position) {
  const Location* l = at(settings().aLocationList, position);
  return l ? l->name : kUnknown;
}

int LOCATIONCOLOR(int position) {
  const Location* l = at(settings().aLocationList, position);
  return l ? l->color : 1;
}

bool LOCATIONLOCKED(int position) {
  const Location* l = at(settings().aLocationList, position);
  return l ? l->locked : false;
}

int LOCATIONITEM(double code) { return itemOfCode(settings().aLocationList, code); }

int LOCATIONDEFAULT(std::string_view personCode) {
  const Settings& s = settings();
  for (const Person& p : s.aPersonList) {
    if (p.code != personCode) continue;
    for (size_t i = 0; i < s.aLocationList.size(); ++i)
      if (s.aLocationList[i].code == p.defaultLocation) return static_cast<int>(i + 1);
    return 1;
  }
  return 1;
}

std::string APPTTYPENAME(int position) {
  const ApptType* t = at(settings().aApptTypeList, position);
  return t ? t->name : kUnknown;
}

int APPTTYPECOLOR(int position) {
  const ApptType* t = at(settings().aApptTypeList, position);
  return t ? t->color : 1;
}

int APPTTYPELENGTH(int position) {
  const ApptType* t = at(settings().aApptTypeList, position);
  return t ? t->minutes : interval();
}

std::string APPTTYPEVALIDFOR(int position) {
  const ApptType* t = at(settings().aApptTypeList, position);
  return t ? t->validFor : std::string();
}

int APPTTYPECODE(int position) {
  const auto& list = settings().aApptTypeList;
  if (position > static_cast<int>(list.size())) return 1;
  if (position <= 0) return 0;  // tasks and breaks carry type 0
  return list[static_cast<size_t>(position - 1)].code;
}

int APPTTYPEITEM(double code) { return itemOfCode(settings().aApptTypeList, code); }

int breakPosition(std::string_view key) {
  const double n = Val(Right(key, 2));
  return n >= 1 ? static_cast<int>(n) : 0;
}

std::string BREAKLABEL(int position) {
  const DayBreak* b = at(settings().aDayBreaks, position);
  return b ? b->label : kUnknownBreak;
}

std::string BREAKLABEL(std::string_view key) { return BREAKLABEL(breakPosition(key)); }

int BREAKSPAN(int position) {
  const DayBreak* b = at(settings().aDayBreaks, position);
  return b ? b->minutes : interval();
}

int BREAKSPAN(std::string_view key) { return BREAKSPAN(breakPosition(key)); }

ColourPair BREAKCOLORS(int position) {
  const DayBreak* b = at(settings().aDayBreaks, position);
  return b ? ColourPair{0, b->color} : ColourPair{0, 10};
}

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

std::string SLOTTYPE(std::string_view key) {
  if (key.find("%Break") != std::string_view::npos) return BREAKLABEL(key);
  if (key.find("%Task") != std::string_view::npos) return "Task";
  return "Appointment";
}

}  // namespace vt
