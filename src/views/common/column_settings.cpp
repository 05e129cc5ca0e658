#include "views/common/column_settings.h"

#include "core/xstring.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

template <class List>
bool inList(const List& list, int position) {
  return position >= 1 && position <= static_cast<int>(list.size());
}

}  // namespace

int ColumnSettings::rowsFor(int interval, int dayStart, int dayEnd) {
  if (interval <= 0) return 0;
  int rows = 0;
  for (int p = 0; p < 2160 / interval; ++p) {
    int m = p * interval;
    if (m >= dayStart && m < dayEnd) ++rows;
  }
  return rows;
}

long ColumnSettings::locationCode(int position) const {
  return inList(locations, position) ? locations[position - 1].code : 1;
}

bool ColumnSettings::locationLocked(int position) const {
  return inList(locations, position) && locations[position - 1].locked;
}

long ColumnSettings::apptTypeCode(int position) const {
  if (position > static_cast<int>(apptTypes.size())) return 1;
  return position > 0 ? apptTypes[position - 1].code : 0;
}

int ColumnSettings::apptTypeColor(int position) const {
  return inList(apptTypes, position) ? apptTypes[position - 1].colour : 1;
}

std::string ColumnSettings::apptTypeName(int position) const {
  return inList(apptTypes, position) ? apptTypes[position - 1].name : "* Unknown *";
}

int ColumnSettings::locationItem(long code) const {
  for (size_t i = 0; i < locations.size(); ++i)
    if (locations[i].code == code) return static_cast<int>(i) + 1;
  return 1;
}

int ColumnSettings::apptTypeItem(long code) const {
  for (size_t i = 0; i < apptTypes.size(); ++i)
    if (apptTypes[i].code == code) return static_cast<int>(i) + 1;
  return 1;
}

int ColumnSettings::locationDefault(std::string_view personCode) const {
  for (const Person& p : persons)
    if (p.code == personCode) return locationItem(p.defaultLocation);
  return 1;
}

int ColumnSettings::breakPosition(std::string_view key) {
  if (key.size() < 2) return 0;
  std::string_view digits = key.substr(key.size() - 2);
  for (char c : digits)
    if (c < '0' || c > '9') return 0;
  return (digits[0] - '0') * 10 + (digits[1] - '0');
}

std::string ColumnSettings::breakLabel(int position) const {
  return inList(breaks, position) ? breaks[position - 1].label : "* Unknown Break";
}

ColourPair ColumnSettings::breakColors(int position) const {
  return {0, inList(breaks, position) ? breaks[position - 1].colour : 10};
}

const ColumnSettings::Disposition* ColumnSettings::disposition(std::string_view statusCode) const {
  double number = Val(statusCode);
  if (number <= 0) return nullptr;
  for (const Disposition& d : dispositions)
    if (static_cast<double>(d.number) == number) return &d;
  return nullptr;
}

int ColumnSettings::dispositionColor(std::string_view statusCode) const {
  const Disposition* d = disposition(statusCode);
  return d ? d->colour : -1;
}

std::string ColumnSettings::dispositionLabel(std::string_view statusCode) const {
  const Disposition* d = disposition(statusCode);
  return d ? d->label : std::string();
}

double columnSlot(double minute, const ColumnSettings& s) {
  return (minute - s.dayStart + s.interval) / s.interval;
}

long CHECKAPPTLENGTH(double minutes, const ColumnSettings& s) {
  long whole = static_cast<long>(minutes / s.interval);
  return std::max(1L, whole) * s.interval;
}

int ISSLOTADJUSTED(double& row, long start, long& length, const ColumnSettings& s) {
  if (start >= s.dayStart && length >= s.interval) return 1;
  while (start < s.dayStart && length > s.interval) {
    start += s.interval;
    length -= s.interval;
  }
  row = (start < s.dayStart || length < s.interval) ? 0 : 1;
  return static_cast<int>(row);
}

}  // namespace vt
