#pragma once
// The regional values an entry field works with: separators, currency, date layout and the yes and
// no letters. They come from the program's country settings (never from the machine's locale), so
// that every station of an office formats and reads numbers and dates alike. Tests install their
// own.

#include <string>

#include "core/date.h"

namespace vt {

struct Settings;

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

// The regional values of the office's country: the date layout the country statement chose, the
// pound sign in the United Kingdom and the dollar elsewhere, "." and "," as separators, Y and N.
RegionalSettings regionalSettingsFor(const Settings& settings);

// The values in force: the ones installed with setRegionalSettings, else those of the program's
// settings once they are installed, else the defaults above.
const RegionalSettings& regionalSettings();
void setRegionalSettings(const RegionalSettings& settings);

}  // namespace vt
