#pragma once
// vt::Date: a calendar date as a Julian day number, 0 being the empty date, with the xBase
// operations the program needs. The date format (order, century, separator) and the two-digit
// year epoch are process-wide: set once at start from the country settings, read by every thread.

#include <compare>
#include <string>
#include <string_view>

namespace vt {

class Date {
 public:
  constexpr Date() = default;  // the empty date

  // Invalid year/month/day combinations give the empty date.
  static Date fromYmd(int year, int month, int day);
  static constexpr Date fromDayNumber(long julianDay) { return Date(julianDay); }
  static Date today();

  constexpr bool isEmpty() const { return jdn_ == 0; }
  constexpr long dayNumber() const { return jdn_; }
  int year() const;
  int month() const;
  int day() const;
  // 1 = Sunday ... 7 = Saturday; 0 for the empty date.
  int dow() const;

  // Adding to the empty date gives the empty date.
  Date addDays(long days) const;
  // Month arithmetic: the day clamps to the last day of the target month (31 Jan + 1 = 28/29 Feb).
  Date addMonths(int months) const;
  Date addYears(int years) const { return addMonths(years * 12); }
  Date firstOfMonth() const;
  Date lastOfMonth() const;

  friend constexpr auto operator<=>(Date, Date) = default;
  friend Date operator+(Date d, long days) { return d.addDays(days); }
  friend Date operator-(Date d, long days) { return d.addDays(-days); }
  friend long operator-(Date a, Date b) { return a.jdn_ - b.jdn_; }

 private:
  constexpr explicit Date(long jdn) : jdn_(jdn) {}
  long jdn_ = 0;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// "January".."December" for 1..12, "Sunday".."Saturday" for 1..7; empty outside the range.
std::string monthName(int month);
std::string weekdayName(int dow);
std::string CMONTH(Date d);
std::string CDOW(Date d);

// yyyymmdd, eight blanks for the empty date; STOD reads it back (anything else: empty date).
std::string DTOS(Date d);
Date STOD(std::string_view text);

struct DateFormat {
  enum class Order { MonthFirst, DayFirst, YearFirst };
  Order order = Order::MonthFirst;
  bool century = false;  // four-digit years
  char separator = '/';

  static DateFormat american() { return {}; }
  // Canada, Australia and the United Kingdom: dd/mm/yyyy.
  static DateFormat dayFirst() { return {Order::DayFirst, true, '/'}; }
  // The picture of an empty date in this format, e.g. "  /  /  ".
  std::string emptyText() const;
  int textLength() const { return century ? 10 : 8; }
};

// Any thread may read the current format while another sets it.
void setDateFormat(const DateFormat& format);
DateFormat dateFormat();

// Two-digit years fall into the 100 years that begin at the epoch year. The default epoch is the
// current year minus 95.
int defaultDateEpoch(int currentYear);
void setDateEpoch(int year);
int dateEpoch();
// The four-digit year a one- or two-digit year stands for under `epoch`.
int expandYear(int twoDigitYear, int epoch);

// The date in the given format; the empty date is the format's blank picture.
std::string DTOC(Date d, const DateFormat& format = dateFormat());
// The date in the current format's order and separator, its year in four digits whatever the
// format says: as the program's date fields show a date, and as a spreadsheet reads it back.
std::string fullYearDate(Date d);
// Reads a date typed in the given format: one or two digit day and month, two or four digit
// year, any non-digit as separator. An invalid or incomplete date gives the empty date.
Date CTOD(std::string_view text, const DateFormat& format = dateFormat(), int epoch = dateEpoch());

}  // namespace vt
