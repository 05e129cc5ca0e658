#pragma once
// What a schedule column needs to know of the office's settings: the grid, the office hours and
// the coded lists (locations, types, dispositions, breaks, persons), with the small look-ups that
// turn stored codes into list positions, colours and labels. A plain value, so that the column core
// is tested with settings of its own; the program fills it once from the process-wide settings.

#include "app/settings.h"
#include "data/colour_pair.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

struct ColumnSettings {
  int interval = 20;   // Schedule_Interval
  int dayStart = 480;  // Day_Start: a multiple of the interval
  int rowCount = 30;   // LastAppointment
  // {opening, closing} minutes for Sunday..Saturday (0..6) and the normal hours (7).
  std::array<std::array<int, 2>, 8> officeHours{};

  // The settings' own coded lists; the look-ups below answer as the process-wide ones do.
  std::vector<Location> locations;
  std::vector<ApptType> apptTypes;
  std::vector<Disposition> dispositions;
  std::vector<DayBreak> breaks;
  std::vector<Person> persons;

  int taskColor = 14;     // nTaskColor
  int confirmColor = 7;   // nConfirmColor
  bool showConfirmations = false;
  bool showApptTags = false;  // lShowApptTags
  bool showDurations = true;
  bool showApptType = true;
  bool showPhoneNumbers = false;
  bool useCityTag = false;  // lUseCityTag
  // The week and group views name a client not on file " Unknown " + this label + " #" + key; the
  // daily view (empty label) shows "* " + key + " *".
  std::string unknownClientLabel;

  // The values of the office's settings.
  static ColumnSettings from(const Settings& settings);

  // The grid's row count for a day from dayStart to dayEnd: the periods that start at or after
  // dayStart, before dayEnd and before minute 2160.
  static int rowsFor(int interval, int dayStart, int dayEnd);

  // Start minute of grid row r (1-based).
  int rowStart(int row) const { return dayStart + (row - 1) * interval; }

  // Look-ups by position (1-based) with their fixed answers outside the list.
  long locationCode(int position) const;
  bool locationLocked(int position) const;
  long apptTypeCode(int position) const;  // 0 for 0 or below, 1 above the list
  int apptTypeColor(int position) const;
  std::string apptTypeName(int position) const;
  // Look-ups by code: the first position with that code, 1 when none has it.
  int locationItem(long code) const;
  int apptTypeItem(long code) const;
  // The position of a person's default location (1 when the person or location is unknown).
  int locationDefault(std::string_view personCode) const;
  // Breaks, by position or by a break key whose last two characters give the position.
  static int breakPosition(std::string_view key);
  std::string breakLabel(int position) const;
  ColourPair breakColors(int position) const;
  // The colour of the disposition whose number is the status code read as a number; -1 when the
  // code is not a number above 0 or no disposition has it.
  int dispositionColor(std::string_view statusCode) const;
  std::string dispositionLabel(std::string_view statusCode) const;
  // The disposition whose number the status code reads as; null when there is none.
  const Disposition* disposition(std::string_view statusCode) const;
};

// The grid row of a start minute, unrounded (a fraction between row starts, below 1 before
// the grid, above the row count after it).
double columnSlot(double minute, const ColumnSettings& s);

// DISPOSITIONCOLOR: the colour of the disposition the status code names; -1 when none.
inline int DISPOSITIONCOLOR(std::string_view statusCode, const ColumnSettings& s) {
  return s.dispositionColor(statusCode);
}

// CHECKAPPTLENGTH: the length rounded down to whole intervals, at least one interval.
long CHECKAPPTLENGTH(double minutes, const ColumnSettings& s);

// ISSLOTADJUSTED: fits an item that starts before the grid into it by moving its start later and
// shortening it, one interval at a time. Returns 1 with row and length unchanged when nothing needs
// fitting; otherwise sets row (and the result) to 1 when the item now fits and to 0 when it does not.
int ISSLOTADJUSTED(double& row, double start, long& length, const ColumnSettings& s);

}  // namespace vt
