#include "text/dates.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/xstring.h"

namespace vt {

std::string DATETOWORDS() { return DATETOWORDS(Date::today()); }

std::string DATETOWORDS(Date d, bool dayName) {
  if (d.isEmpty()) return {};
  std::string out;
  if (dayName) out = CDOW(d) + ",  ";
  out += CMONTH(d) + " " + std::to_string(d.day()) + "," + Str(d.year(), 5);
  return out;
}

std::string AMPM() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return AMPM(buf);
}

std::string AMPM(std::string_view time) {
  int hour = static_cast<int>(Val(time.substr(0, 2)));
  const char* suffix = hour > 11 ? "pm" : "am";
  if (hour > 12) hour -= 12;
  // Midnight's hour is 12 on the 12-hour clock, not 0.
  if (hour == 0) hour = 12;
  return std::to_string(hour) + SubStr(time, 3, 3) + suffix;
}

Date NUMTODATE(int month, int day, int year) {
  if (month < 0 || day < 0 || year < 0) return Date();
  char buf[48];
  const DateFormat f = dateFormat();
  switch (f.order) {
    case DateFormat::Order::MonthFirst: std::snprintf(buf, sizeof buf, "%2d/%2d/%4d", month, day, year); break;
    case DateFormat::Order::DayFirst: std::snprintf(buf, sizeof buf, "%2d/%2d/%4d", day, month, year); break;
    case DateFormat::Order::YearFirst: std::snprintf(buf, sizeof buf, "%4d/%2d/%2d", year, month, day); break;
  }
  return CTOD(buf, f);
}

std::string DATEFIELD(Date d, std::string_view empty) {
  return d.isEmpty() ? std::string(empty) : DTOC(d);
}

bool SETCENTURY(std::optional<bool> on) {
  DateFormat f = dateFormat();
  const bool before = f.century;
  if (on && *on != before) {
    f.century = *on;
    setDateFormat(f);
  }
  return before;
}

Date MONDAY(Date d, int step) {
  if (d.isEmpty()) return Date();
  // Seven steps visit every weekday unless the step is a whole number of weeks.
  for (int i = 0; i < 7; ++i, d = d.addDays(step))
    if (d.dow() == 1) return d;
  return Date();
}

}  // namespace vt
