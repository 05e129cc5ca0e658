#include "ui/fields/regional_settings.h"

namespace vt {

namespace {
RegionalSettings& current() {
  static RegionalSettings settings;
  return settings;
}
}  // namespace

DateFormat RegionalSettings::dateFormat() const {
  DateFormat f;
  f.order = dateOrder == '1'   ? DateFormat::Order::DayFirst
            : dateOrder == '2' ? DateFormat::Order::YearFirst
                               : DateFormat::Order::MonthFirst;
  f.century = fourDigitYears;
  f.separator = dateSeparator;
  return f;
}

RegionalSettings RegionalSettings::forDateFormat(const DateFormat& format) {
  RegionalSettings r;
  r.dateOrder = format.order == DateFormat::Order::DayFirst    ? '1'
                : format.order == DateFormat::Order::YearFirst ? '2'
                                                               : '0';
  r.fourDigitYears = format.century;
  r.dateSeparator = format.separator;
  return r;
}

const RegionalSettings& regionalSettings() { return current(); }
void setRegionalSettings(const RegionalSettings& settings) { current() = settings; }

}  // namespace vt
