/*
 * Turns calendar dates into single day numbers and back, so that comparing, adding and subtracting
 * dates is plain integer work. Year, month and day are not stored but worked out from the number
 * at each request. Calendar input from the clock, from text or from month arithmetic goes through
 * Date::fromYmd, which checks it before toJdn converts it. The writers and readers of text take
 * their format and epoch as arguments or from two process-wide atomics, which can be set at any
 * time without a lock.
 */
#include "core/date.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace vt {
namespace {

// Gregorian calendar <-> Julian day number (Fliegel & Van Flandern).
long toJdn(int y, int m, int d) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day at
  // the end of the counted year. For 1 January 2000, a is 1, yy 6799 and mm 10, and the sum comes
  // to 2451545.
  long a = (14 - m) / 12;
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void fromJdn(long jdn, int& y, int& m, int& d) {
  long a = jdn + 32044;
  // Peels off whole 400-year cycles of 146097 days, then 4-year cycles of 1461 days, then months
  // at 153 days for every five. All divisions must truncate, so the order of the steps matters.
  long b = (4 * a + 3) / 146097;
  long c = a - 146097 * b / 4;
  long dd = (4 * c + 3) / 1461;
  long e = c - 1461 * dd / 4;
  long mm = (5 * e + 2) / 153;
  d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
  // Undoes the shift made in toJdn: mm 10 and 11 become January and February, and the next line
  // moves them into the following year.
  m = static_cast<int>(mm + 3 - 12 * (mm / 10));
  y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The format is packed into one word so that SETCENTURY and the settings reader may change it
// while worker threads format and read dates: separator | order << 8 | century << 10.
std::uint32_t packFormat(const DateFormat& f) {
  // The cast to unsigned char keeps a separator above 127 from sign-extending over the order and
  // century bits. Day first with century and '/' packs to 47 + 256 + 1024 = 1327.
  return static_cast<unsigned char>(f.separator) | static_cast<std::uint32_t>(f.order) << 8 |
         static_cast<std::uint32_t>(f.century) << 10;
}
DateFormat unpackFormat(std::uint32_t w) {
  return {static_cast<DateFormat::Order>((w >> 8) & 3), ((w >> 10) & 1) != 0, static_cast<char>(w & 0xFF)};
}
std::atomic<std::uint32_t> g_format{packFormat(DateFormat{})};
std::atomic<int> g_epoch{0};

}  // namespace

// 1900 divides by 100 but not by 400 and is a common year; 2000 divides by 400 and is a leap year.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 has 0 days, so no day can be valid in it and the table is never read
  // out of bounds.
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

Date Date::fromYmd(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
    return Date();
  return Date(toJdn(year, month, day));
}

Date Date::today() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  return fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int Date::year() const {
  if (isEmpty()) return 0;
  int y, m, d;
  fromJdn(jdn_, y, m, d);
  return y;
}

int Date::month() const {
  if (isEmpty()) return 0;
  int y, m, d;
  fromJdn(jdn_, y, m, d);
  return m;
}

int Date::day() const {
  if (isEmpty()) return 0;
  int y, m, d;
  fromJdn(jdn_, y, m, d);
  return d;
}

int Date::dow() const {
  if (isEmpty()) return 0;
  // JDN 0 was a Monday; JDN mod 7 == 6 is a Sunday.
  return static_cast<int>((jdn_ + 1) % 7) + 1;
}

Date Date::addDays(long days) const { return isEmpty() ? Date() : Date(jdn_ + days); }

Date Date::addMonths(int months) const {
  if (isEmpty()) return Date();
  int y, m, d;
  fromJdn(jdn_, y, m, d);
  // Counts months from year 0 with January as 0, so year borders need no special case: 31 January
  // 2024 plus 1 is 24289, which splits into 2024 and February, and the day drops to 29. A total
  // below 12 gives a year below 1, which fromYmd turns into the empty date.
  long total = static_cast<long>(y) * 12 + (m - 1) + months;
  int ny = static_cast<int>(total / 12);
  int nm = static_cast<int>(total % 12) + 1;
  int nd = std::min(d, daysInMonth(ny, nm));
  return fromYmd(ny, nm, nd);
}

Date Date::firstOfMonth() const {
  if (isEmpty()) return Date();
  return fromYmd(year(), month(), 1);
}

Date Date::lastOfMonth() const {
  if (isEmpty()) return Date();
  int y = year(), m = month();
  return fromYmd(y, m, daysInMonth(y, m));
}

std::string monthName(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : ""; }
std::string weekdayName(int dow) { return dow >= 1 && dow <= 7 ? kDays[dow - 1] : ""; }
std::string CMONTH(Date d) { return monthName(d.month()); }
std::string CDOW(Date d) { return weekdayName(d.dow()); }

std::string DTOS(Date d) {
  if (d.isEmpty()) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
  return buf;
}

Date STOD(std::string_view text) {
  if (text.size() != 8) return Date();
  int v[3] = {0, 0, 0};
  // Exactly four, two and two digits are taken, with no signs or blanks, so the eight blanks DTOS
  // writes for an empty date fail at the first character and read back as empty.
  const size_t lens[3] = {4, 2, 2};
  size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    for (size_t i = 0; i < lens[k]; ++i, ++pos) {
      char c = text[pos];
      if (c < '0' || c > '9') return Date();
      v[k] = v[k] * 10 + (c - '0');
    }
  }
  return Date::fromYmd(v[0], v[1], v[2]);
}

std::string DateFormat::emptyText() const {
  std::string blank2 = "  ";
  std::string year = century ? "    " : "  ";
  std::string sep(1, separator);
  if (order == Order::YearFirst) return year + sep + blank2 + sep + blank2;
  return blank2 + sep + blank2 + sep + year;
}

// The whole format goes in with one store, so a reader never sees the new order with the old
// separator.
void setDateFormat(const DateFormat& format) { g_format.store(packFormat(format)); }
DateFormat dateFormat() { return unpackFormat(g_format.load()); }

int defaultDateEpoch(int currentYear) { return currentYear - 95; }

void setDateEpoch(int year) { g_epoch.store(year); }

namespace {

// The local calendar year, read from the clock once a year: every date a reader takes from a
// text asks for the epoch, and the local time costs far more than the clock. The year and the
// moment it ends are kept together, so every thread sees a pair that belongs together.
int currentYear() {
  static std::atomic<std::uint64_t> kept{0};  // the end of the year (time_t) << 16 | the year
  const std::time_t now = std::time(nullptr);
  const std::uint64_t k = kept.load(std::memory_order_relaxed);
  // Until the kept year ends, the clock alone answers. A kept value of 0 means nothing has been
  // stored yet. Relaxed order is enough because the one word carries everything a reader needs.
  if (k != 0 && now >= 0 && static_cast<std::uint64_t>(now) < (k >> 16)) return static_cast<int>(k & 0xFFFF);
  std::tm local{};
  localtime_r(&now, &local);
  const int year = local.tm_year + 1900;
  std::tm next{};
  next.tm_year = local.tm_year + 1;
  next.tm_mon = 0;
  next.tm_mday = 1;
  // Leaves it to mktime to decide whether summer time holds at local midnight on 1 January.
  next.tm_isdst = -1;
  const std::time_t ends = std::mktime(&next);
  if (ends > now && year > 0 && year < 0x10000)
    kept.store(static_cast<std::uint64_t>(ends) << 16 | static_cast<std::uint64_t>(year), std::memory_order_relaxed);
  return year;
}

}  // namespace

int dateEpoch() {
  int e = g_epoch.load();
  // An epoch of 0 means none was set; the default then moves on by itself when the year changes.
  return e != 0 ? e : defaultDateEpoch(currentYear());
}

int expandYear(int twoDigitYear, int epoch) {
  int century = epoch / 100 * 100;
  int year = century + twoDigitYear;
  // With epoch 1930, 30 becomes 1930 and stays, while 29 becomes 1929, lies before the epoch and
  // moves to 2029.
  if (year < epoch) year += 100;
  return year;
}

std::string DTOC(Date d, const DateFormat& format) {
  if (d.isEmpty()) return format.emptyText();
  // Written digit by digit: exports and lists format a date for every row.
  const auto digits = [](std::string& out, int n, int width) {
    char buf[8];
    // Fills from the right and pads with zeros, so 7 in width 2 gives "07".
    for (int i = width - 1; i >= 0; --i, n /= 10) buf[i] = static_cast<char>('0' + n % 10);
    out.append(buf, static_cast<size_t>(width));
  };
  const auto year = [&](std::string& out) {
    if (format.century) digits(out, d.year(), 4);
    else digits(out, d.year() % 100, 2);
  };
  std::string out;
  out.reserve(10);
  const char s = format.separator;
  switch (format.order) {
    case DateFormat::Order::MonthFirst:
      digits(out, d.month(), 2), out += s, digits(out, d.day(), 2), out += s, year(out);
      break;
    case DateFormat::Order::DayFirst:
      digits(out, d.day(), 2), out += s, digits(out, d.month(), 2), out += s, year(out);
      break;
    case DateFormat::Order::YearFirst:
      year(out), out += s, digits(out, d.month(), 2), out += s, digits(out, d.day(), 2);
      break;
  }
  return out;
}

std::string fullYearDate(Date d) {
  DateFormat format = dateFormat();
  format.century = true;
  return DTOC(d, format);
}

Date CTOD(std::string_view text, const DateFormat& format, int epoch) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      cur += c;
    } else if (!cur.empty()) {
      parts.push_back(cur);
      cur.clear();
    }
  }
  // A digit run that reaches the end of the text has no separator behind it to close it, so it is
  // added here.
  if (!cur.empty()) parts.push_back(cur);
  if (parts.size() != 3) return Date();
  for (const auto& p : parts)
    if (p.size() > 4) return Date();
  // The limit of four digits above keeps std::stoi within range.
  int a = std::stoi(parts[0]), b = std::stoi(parts[1]), c = std::stoi(parts[2]);
  int y, m, d;
  std::string ytext;
  switch (format.order) {
    case DateFormat::Order::MonthFirst: m = a; d = b; y = c; ytext = parts[2]; break;
    case DateFormat::Order::DayFirst: d = a; m = b; y = c; ytext = parts[2]; break;
    default: y = a; m = b; d = c; ytext = parts[0]; break;
  }
  // The length of the typed year decides, not its value: "24" is expanded by the epoch, while
  // "0024" stays the year 24.
  if (ytext.size() <= 2) y = expandYear(y, epoch);
  else if (ytext.size() == 3) return Date();
  return Date::fromYmd(y, m, d);
}

}  // namespace vt
