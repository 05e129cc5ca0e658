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
  s.locations = in.aLocationList;
  s.apptTypes = in.aApptTypeList;
  s.dispositions = in.aDispositions;
  s.breaks = in.aDayBreaks;
  s.persons = in.aPersonList;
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
