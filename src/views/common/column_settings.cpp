#include "views/common/column_settings.h"

#include "core/xstring.h"
#include "data/coded_lists.h"

#include <algorithm>
#include <cmath>

namespace vt {

int ColumnSettings::rowsFor(int interval, int dayStart, int dayEnd) {
  if (interval <= 0) return 0;
  int rows = 0;
  for (int p = 0; p < 2160 / interval; ++p) {
    int m = p * interval;
    if (m >= dayStart && m < dayEnd) ++rows;
  }
  return rows;
}

long ColumnSettings::locationCode(int position) const { return lists::locationCode(locations, position); }
bool ColumnSettings::locationLocked(int position) const { return lists::locationLocked(locations, position); }
long ColumnSettings::apptTypeCode(int position) const { return lists::apptTypeCode(apptTypes, position); }
int ColumnSettings::apptTypeColor(int position) const { return lists::apptTypeColor(apptTypes, position); }
std::string ColumnSettings::apptTypeName(int position) const { return lists::apptTypeName(apptTypes, position); }
int ColumnSettings::locationItem(long code) const { return lists::itemOfCode(locations, double(code)); }
int ColumnSettings::apptTypeItem(long code) const { return lists::itemOfCode(apptTypes, double(code)); }

int ColumnSettings::locationDefault(std::string_view personCode) const {
  return lists::locationDefault(persons, locations, personCode);
}

int ColumnSettings::breakPosition(std::string_view key) { return lists::breakPosition(key); }
std::string ColumnSettings::breakLabel(int position) const { return lists::breakLabel(breaks, position); }
ColourPair ColumnSettings::breakColors(int position) const { return lists::breakColors(breaks, position); }

const Disposition* ColumnSettings::disposition(std::string_view statusCode) const {
  return lists::disposition(dispositions, statusCode);
}

int ColumnSettings::dispositionColor(std::string_view statusCode) const {
  const Disposition* d = disposition(statusCode);
  return d ? d->color : -1;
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

int ISSLOTADJUSTED(double& row, double start, long& length, const ColumnSettings& s) {
  if (start >= s.dayStart && length >= s.interval) return 1;
  while (start < s.dayStart && length > s.interval) {
    start += s.interval;
    length -= s.interval;
  }
  row = (start < s.dayStart || length < s.interval) ? 0 : 1;
  return static_cast<int>(row);
}

}  // namespace vt
