// The group sheet: its form of the schedule sheet, its texts and its print run.

#include "print/group_sheet.h"

#include "app/branding.h"
#include "app/services.h"
#include "data/coded_lists.h"
#include "data/lookups.h"
#include "data/time_grid.h"
#include "print/print_job.h"
#include "text/dates.h"
#include "ui/common/sound_cues.h"

namespace vt {

SheetVariant groupSheetVariant(int members) {
  SheetVariant v;
  v.landscape = members > 3;
  v.maxRows = v.landscape ? 20 : 28;
  v.runsOverInset = 15;
  v.taskBoxNarrower = 1;
  v.nameLine = SheetVariant::NameLine::NameAndType;
  v.notesLeft = 30;
  v.notesRightInset = 15;
  v.cells = SheetCellForm{Centring::Exact, 35, 15};
  return v;
}

namespace group_sheet {

std::string GROUPNAME(int group, const Settings& s) {
  if (group >= 1 && group <= static_cast<int>(s.aGroupLabels.size())) {
    const std::string& label = s.aGroupLabels[static_cast<size_t>(group - 1)];
    if (label.find_first_not_of(' ') != std::string::npos) return label;
  }
  return s.cProfession + " Group " + std::to_string(group);
}

std::string PERSONNAME(int position, const Settings& s) {
  if (position < 1 || position > static_cast<int>(s.aPersonList.size())) return "* Unknown *";
  return s.aPersonList[static_cast<size_t>(position - 1)].name;
}

}  // namespace group_sheet

std::string groupSheetTitle(const std::string& groupName, Date scheduleDate) {
  return groupName + " Schedule for " + DATETOWORDS(scheduleDate, true);
}

std::vector<std::string> groupColumnHeading(const std::string& personName, const std::string& locationName) {
  return {"(" + locationName + ")", personName};
}

SheetColumns groupSheetColumns(SheetColumns columns, const std::vector<GroupColumnHeader>& headers) {
  for (size_t j = 0; j < columns.size() && j < headers.size(); ++j) {
    columns[j].location = headers[j].location;
    columns[j].locationLocked = headers[j].locationLocked;
    columns[j].dayLocked = headers[j].dayLocked;
  }
  return columns;
}

SheetFacts groupSheetFacts(int group, const std::vector<GroupColumnHeader>& headers) {
  const Settings& s = settings();
  SheetFacts f;
  f.title = groupSheetTitle(group_sheet::GROUPNAME(group, s), currentPosition().Schedule_Date);
  f.systemName = branding().System_Name;
  f.lastRow = LastAppointment();
  const int first = FIRSTAPPOINTMENTSLOT();
  for (int r = 0; r < f.lastRow; ++r) f.timeLabels.push_back(TIMESLOT(first + r));
  for (const GroupColumnHeader& h : headers)
    f.headings.push_back(groupColumnHeading(group_sheet::PERSONNAME(h.person, s), LOCATIONNAME(h.location)));
  f.printedAt = DTOC(Date::today()) + " @ " + AMPM();
  return f;
}

void layGroupSchedule(PrintSurface& ps, const FontTable& fonts, const SheetColumns& members, const SheetFacts& facts,
                      const Settings& s, const ClientLookup& clients) {
  laySchedule(ps, fonts, groupSheetVariant(static_cast<int>(members.size())), members, facts, s, clients);
}

void PRINTGROUPSCHEDULE(int group, SheetColumns members, std::vector<GroupColumnHeader> headers) {
  const Settings& s = settings();
  members = groupSheetColumns(std::move(members), headers);
  const SheetFacts facts = groupSheetFacts(group, headers);
  if (facts.lastRow < 1 || members.empty()) return;
  PrintJob job(groupSheetVariant(static_cast<int>(members.size())).landscape, s.UseLegalPaper);
  if (!job) return;
  const FontTable fonts = LOADFONTS(*job);
  layGroupSchedule(*job, fonts, members, facts, s, printClientLookup());
  if (!job.close()) return;
  DING();
  tellUnreadablePrinted(unreadableDaysOf(members));
}

std::function<ShownGroup()>& shownGroup() {
  static std::function<ShownGroup()> source;
  return source;
}

}  // namespace vt
