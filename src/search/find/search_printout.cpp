#include "search/find/search_printout.h"

#include <algorithm>

#include "app/branding.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_trouble.h"
#include "data/lookups.h"
#include "mail/appointment_time.h"
#include "print/company_logo.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "print/text_placement.h"
#include "platform/tables/work_area.h"
#include "search/find/search_state.h"
#include "text/dates.h"
#include "ui/common/sound_cues.h"
#include "views/common/column_settings.h"
#include "views/common/day_record.h"
#include "views/common/schedule_column.h"

namespace vt {

namespace {
constexpr int kPageBreak = 250;
}

int PRINTTITLES(PrintSurface& ps, const PaperSizes& size, const FontTable& fonts, int& page,
                const std::string& title, Date today) {
  const int L = size[3], R = size[5], T = size[6];
  const int base = T - 300;
  if (++page > 1) ps.newPage();
  PRINTOUTAT(ps, PrintPoint{L + 20, base + 165}, branding().System_Name, fonts[5]);
  PRINTOUTAT(ps, PrintPoint{L + 20, base + 95}, settings().Company_Name, fonts[4]);
  PRINTOUTAT(ps, PrintPoint{L + 20, base + 30}, title, fonts[3]);
  ps.drawLine({L, base}, {R - 100, base});
  ps.drawLine({L, 150}, {R - 100, 150});
  PRINTOUTAT(ps, PrintPoint{L + 20, -12}, DATETOWORDS(today) + ", Page " + std::to_string(page), fonts[2]);
  PRINTCOMPANYLOGO(ps, base);
  return base - 65;
}

int printDaysNotRead(PrintSurface& ps, const PaperSizes& size, const FontTable& fonts, int& page,
                     const std::string& title, Date today, int row, const std::vector<std::string>& heading,
                     const std::vector<UnreadableDay>& days) {
  if (days.empty()) return row;
  const auto line = [&](int gap, const std::string& text, const std::optional<PrintFont>& font) {
    if (row < kPageBreak) row = PRINTTITLES(ps, size, fonts, page, title, today);
    else row -= gap;
    row -= 50;
    PRINTOUTAT(ps, PrintPoint{100, row}, text, font);
  };
  // A line's space apart from what the page printed before.
  int gap = 50;
  for (const std::string& text : heading) {
    line(gap, text, fonts[17]);
    gap = 0;
  }
  for (const UnreadableDay& day : days) line(0, unreadableDayName(day), fonts[2]);
  line(0, std::string(kRepairDatabasesLine) + " Leaves Out What Cannot Be Read.", fonts[17]);
  return row;
}

std::vector<UnreadableDay> printSearchHits(PrintSurface& ps, tables::WorkArea& schedule, const SearchPrintout& out) {
  if (AllTrim(out.code).empty()) return {};
  const uint32_t kept = schedule.recNo();
  struct PutBack {
    tables::WorkArea& area;
    uint32_t recno;
    ~PutBack() { area.goTo(recno); }
  } putBack{schedule, kept};

  const PaperSizes size = ps.paperSizes();
  const FontTable fonts = LOADFONTS(ps);
  const ColumnSettings column = ColumnSettings::from(settings());
  const std::string title = "Appointments for " + out.clientName;
  const auto printed = [&](Date date) {
    return !(out.mode == 2 && date <= out.today) && !(out.mode == 3 && date >= out.today);
  };
  int page = 0;
  int row = 0;
  DayReading reading;
  for (const SearchHit& hit : out.hits) {
    schedule.goTo(hit.recno);
    if (schedule.eof() || schedule.deleted()) continue;
    const Date date = STOD(schedule.get("ApptDate").text());
    if (!printed(date)) continue;
    const std::optional<std::string> text = dayText(schedule);
    if (!text) continue;
    const std::string person = PERSONNAME(schedule.get("AcctID").text());
    dayrec::forEachToken(*text, [&](std::string_view token, int) {
      if (token.find(out.code) == std::string_view::npos) return;
      if (row < kPageBreak) row = PRINTTITLES(ps, size, fonts, page, title, out.today);
      row -= 50;
      PRINTOUTAT(ps, PrintPoint{100, row}, CDOW(date), fonts[2]);
      PRINTOUTAT(ps, PrintPoint{400, row}, DTOC(date));
      PRINTOUTAT(ps, PrintPoint{700, row}, APPOINTMENTSTARTTIME(long(Val(dayrec::entryField(token, 1)))));
      PRINTOUTAT(ps, PrintPoint{900, row}, person);
      PRINTOUTAT(ps, PrintPoint{1400, row}, APPTTYPENAME(APPTTYPEITEM(Val(dayrec::entryField(token, 3)))));
      const std::string status(dayrec::entryField(token, 8));
      if (out.printDispositions && !AllTrim(status).empty()) {
        row -= 35;
        PRINTOUTAT(ps, PrintPoint{1400, row}, DISPOSITION(status, column), fonts[17]);
      }
    });
  }
  // The sheet says which days its list may lack.
  std::vector<UnreadableDay> unread = reading.take();
  std::vector<UnreadableDay> notRead;
  for (const UnreadableDay& day : out.notSearched)
    if (printed(day.date)) notRead.push_back(day);
  for (const UnreadableDay& day : unread)
    if (std::find(notRead.begin(), notRead.end(), day) == notRead.end()) notRead.push_back(day);
  printDaysNotRead(ps, size, fonts, page, title, out.today, row,
                   {"These Days Cannot Be Read: Appointments on Them Are Not Listed."}, notRead);
  return unread;
}

void PRINTSEARCHRESULTS(QWidget* owner, const std::function<void(bool on)>& enable) {
  if (enable) enable(false);
  struct EnableAgain {
    const std::function<void(bool)>& enable;
    ~EnableAgain() {
      if (enable) enable(true);
    }
  } again{enable};
  PrintJob job;
  if (!job) return;
  const SearchState& state = searchState();
  SearchPrintout out;
  out.code = state.searchedCode;
  out.clientName = state.searchedName;
  out.hits = state.hits;
  out.printDispositions = state.lPrintDispositions.value_or(settings().Print_Dispositions);
  out.mode = settings().nSearchPrintMode;
  out.notSearched = state.unreadable;
  const std::vector<UnreadableDay> unread = printSearchHits(*job, dataTables().select("Schedule"), out);
  if (job.close()) DING();
  // The search named the days it could not read; a hit's day that cannot be read since is told now.
  if (!unread.empty()) ALERTBOX(owner, unreadableDaysText(unread, "Not Printed"));
}

}  // namespace vt
