#pragma once
// Installs regional settings and the matching program date format for one test, and puts the
// earlier ones back afterwards.

#include <gtest/gtest.h>

#include "core/date.h"
#include "ui/fields/regional_settings.h"

namespace vt::test {

inline RegionalSettings usRegion() {
  RegionalSettings r;  // ".", ",", "$", "/", month first, two-digit years, Y/N
  return r;
}

inline RegionalSettings dayFirstRegion() {
  RegionalSettings r;
  r.dateOrder = '1';
  r.fourDigitYears = true;
  return r;
}

// Decimal comma, thousands point, pound sign, dotted year-first dates, J/N letters.
inline RegionalSettings continentalRegion() {
  RegionalSettings r;
  r.decimalPoint = ',';
  r.thousandsSeparator = '.';
  r.currencySymbol = std::string("\x9c");
  r.dateSeparator = '.';
  r.dateOrder = '2';
  r.fourDigitYears = true;
  r.yesLetter = 'J';
  r.noLetter = 'N';
  return r;
}

class RegionalScope {
 public:
  explicit RegionalScope(const RegionalSettings& r)
      : savedRegion_(regionalSettings()), savedFormat_(dateFormat()), savedEpoch_(dateEpoch()) {
    setRegionalSettings(r);
    setDateFormat(r.dateFormat());
    setDateEpoch(defaultDateEpoch(Date::today().year()));
  }
  ~RegionalScope() {
    setRegionalSettings(savedRegion_);
    setDateFormat(savedFormat_);
    setDateEpoch(savedEpoch_);
  }
  RegionalScope(const RegionalScope&) = delete;
  RegionalScope& operator=(const RegionalScope&) = delete;

 private:
  RegionalSettings savedRegion_;
  DateFormat savedFormat_;
  int savedEpoch_;
};

}  // namespace vt::test
