#pragma once
// The regional values an entry field works with: separators, currency, date layout and the yes and
// no letters. They come from the program's country settings (never from the machine's locale), so
// that every station of an office formats and reads numbers and dates alike. One process-wide
// instance is filled at start; tests install their own.

#include <string>

#include "core/date.h"

namespace vt {

struct RegionalSettings {
  char decimalPoint = '.';
  char thousandsSeparator = ',';
  std::string currencySymbol = "$";
  char dateSeparator = '/';
  // '0' month-day-year, '1' day-month-year, '2' year-month-day.
  char dateOrder = '0';
  bool fourDigitYears = false;
  char yesLetter = 'Y';
  char noLetter = 'N';

  // The date layout these values describe, as the program's date format.
  DateFormat dateFormat() const;
  // The settings that match a program date format (order, century and separator).
  static RegionalSettings forDateFormat(const DateFormat& format);
};

const RegionalSettings& regionalSettings();
void setRegionalSettings(const RegionalSettings& settings);

}  // namespace vt
