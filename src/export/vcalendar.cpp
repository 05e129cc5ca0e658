/*
 * Turns one person's day records into calendar events and writes them out as a vCalendar file.
 * collectVCalEvents walks the schedule and gives events whose texts already stand on one line;
 * vcalendarText lays these out as property lines, and writeVCalFile converts the result to UTF-8
 * and puts it on disk. Starts and lengths stay in minutes until vcalMoment turns them into a date
 * and time, so an event running past midnight needs no special case on the way.
 */
#include "export/vcalendar.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "app/system_log.h"
#include "clients/client_names.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "data/day_reading.h"
#include "data/lookups.h"
#include "platform/tables/field_text.h"
#include "platform/tables/folder.h"
#include "platform/tables/work_area.h"
#include "views/common/day_record.h"

namespace vt::exporting {

namespace {

constexpr char kTaskDescription = '\xF7';  // 247: a task's title ends here

}  // namespace

std::string VCALTIME(long minutes) {
  if (minutes < 0) minutes = 0;
  const long seconds = (minutes % 1440) * 60;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "T%02ld%02ld%02ld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  return buffer;
}

std::string vcalMoment(Date day, long minutes) {
  // Clamped here as well as in VCALTIME, because the division needs it too: -1500 would give the
  // day before with the time 000000. 1500 gives the next day and T010000.
  if (minutes < 0) minutes = 0;
  return DTOS(day + minutes / 1440) + VCALTIME(minutes);
}

std::string vcalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == '\r' || c == '\x8D') && i + 1 < text.size() && text[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else if (c == '\r' || c == '\n' || c == '\x8D') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<VCalEvent> collectVCalEvents(tables::WorkArea& schedule, tables::WorkArea& clients,
                                         std::string_view personCode, Date start, Date end) {
  std::vector<VCalEvent> events;
  const size_t order = schedule.orderNumber();
  schedule.setOrder("ByAcct");
  const std::string person(personCode);
  // The key is the person's code followed by yyyymmdd, so a person's days lie together in date
  // order and the first record of another person or past the end closes the walk.
  schedule.seek(tables::Value(person + DTOS(start)), true);
  for (; !schedule.eof(); schedule.skip()) {
    if (tables::fieldText(schedule, "AcctID") != person) break;
    const Date day = STOD(tables::fieldText(schedule, "ApptDate"));
    if (day > end) break;
    // A day whose text cannot be read is passed and noted in the reading under way.
    const std::optional<std::string> text = dayText(schedule);
    if (!text) continue;
    const dayrec::DayRecord record = dayrec::parseDayRecord(*text);
    for (const dayrec::DayEntry& e : record.entries) {
      if (e.key.empty() || e.key.find("%Break") != std::string::npos) continue;
      VCalEvent ev{day, e.start, e.length, {}, {}};
      if (e.key.find("%Task") != std::string::npos) {
        const size_t cut = e.notes.find(kTaskDescription);
        ev.summary = std::string(dayrec::taskTitle(e.notes));
        if (cut != std::string::npos) {
          // For notes of "Call", two 247s, "Bring file", a 247 and "x", the leading run is dropped
          // and the text up to the next 247 is kept: "Bring file".
          std::string_view rest = std::string_view(e.notes).substr(cut);
          while (!rest.empty() && rest.front() == kTaskDescription) rest.remove_prefix(1);  // a run counts as one
          ev.description = std::string(rest.substr(0, rest.find(kTaskDescription)));
        }
      } else {
        const std::string name = CLIENTNAME(clients, false, std::string_view(e.key));
        ev.summary = AllTrim(name) + " (" + APPTTYPENAME(APPTTYPEITEM(double(e.typeCode), 0)) + ")";
        if (AllTrim(name).empty()) ev.summary = " (" + APPTTYPENAME(APPTTYPEITEM(double(e.typeCode), 0)) + ")";
        ev.description = e.notes;
      }
      ev.summary = vcalText(ev.summary);
      ev.description = vcalText(ev.description);
      events.push_back(std::move(ev));
    }
  }
  // Both breaks lead here too, so the caller gets its own order back however the walk ended.
  schedule.setOrder(order);
  return events;
}

std::string vcalendarText(std::string_view productName, const std::vector<VCalEvent>& events) {
  std::string out;
  const auto line = [&out](std::string_view text) { out += RTrim(text) + "\r\n"; };
  line("BEGIN:VCALENDAR");
  line("VERSION:1.0");
  line("PRODID:" + std::string(productName));
  for (const VCalEvent& e : events) {
    line("");
    line("BEGIN:VEVENT");
    line("SUMMARY: " + e.summary);
    if (!AllTrim(e.description).empty()) line("DESCRIPTION:" + e.description);
    line("DTSTART:" + vcalMoment(e.day, e.start));
    // The end may fall on the next day: a start of 1410 with a length of 60 makes 1470, written as
    // the following date and T003000.
    line("DTEND:" + vcalMoment(e.day, e.start + e.length));
    line("END:VEVENT");
  }
  line("");
  line("END:VCALENDAR");
  return out;
}

bool writeVCalFile(const std::filesystem::path& path, std::string_view productName,
                   const std::vector<VCalEvent>& events) {
  const std::string bytes = toUtf8(vcalendarText(productName, events));
  // Written beside the name and put in its place: a link or pipe planted there is never opened.
  if (tables::holdsOtherThanFile(path)) return false;
  tables::FileInPlace file(path);
  // The tests run left to right, so the commit is reached only once the file is open and all bytes
  // are written.
  return file.fd() >= 0 && writeWholeFile(file.fd(), bytes) && file.commit();
}

}  // namespace vt::exporting
