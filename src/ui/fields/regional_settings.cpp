#include "ui/fields/regional_settings.h"

#include "app/settings.h"

namespace vt {

namespace {
struct State {
  bool installed = false;
  RegionalSettings values;
  RegionalSettings fromSettings;
  const RegionalSettings defaults;
};

State& state() {
  static State s;
  return s;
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

RegionalSettings regionalSettingsFor(const Settings& s) {
  RegionalSettings r = RegionalSettings::forDateFormat(s.dateFormat());
  if (s.lIsUnitedKingdom) r.currencySymbol = std::string("\x9c");  // the pound sign of the code page
  return r;
}

const RegionalSettings& regionalSettings() {
  State& s = state();
  if (s.installed) return s.values;
  if (settingsInstalled()) {
    s.fromSettings = regionalSettingsFor(settings());
    return s.fromSettings;
  }
  return s.defaults;
}

void setRegionalSettings(const RegionalSettings& settings) {
  state().values = settings;
  state().installed = true;
}

}  // namespace vt
