#include "app/settings.h"
#include "views/common/column_settings.h"

namespace vt {

ColumnSettings ColumnSettings::from(const Settings& in) {
  ColumnSettings s;
  s.interval = in.Schedule_Interval;
  s.dayStart = in.Day_Start;
  s.rowCount = rowsFor(in.Schedule_Interval, in.Day_Start, in.Day_End);
  for (size_t i = 0; i < in.aOfficeHours.size(); ++i)
    s.officeHours[i] = {in.aOfficeHours[i].opening, in.aOfficeHours[i].closing};
  for (const auto& l : in.aLocationList) s.locations.push_back({l.code, l.name, l.color, l.locked});
  for (const auto& t : in.aApptTypeList) s.apptTypes.push_back({t.code, t.name, t.color, t.minutes});
  for (const auto& d : in.aDispositions) s.dispositions.push_back({d.number, d.label, d.color});
  for (const auto& b : in.aDayBreaks) s.breaks.push_back({b.label, b.minutes, b.color});
  for (const auto& p : in.aPersonList) s.persons.push_back({p.name, p.code, p.defaultLocation});
  s.taskColor = in.nTaskColor;
  s.confirmColor = in.nConfirmColor;
  s.showConfirmations = in.Show_Confirmations;
  s.showApptTags = in.lShowApptTags;
  s.showDurations = in.Show_Durations;
  s.showApptType = in.Show_Appt_Type;
  s.showPhoneNumbers = in.Show_Phone_Numbers;
  s.useCityTag = in.lUseCityTag;
  return s;
}

}  // namespace vt
