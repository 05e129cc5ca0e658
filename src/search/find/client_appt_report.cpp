/*
 * Prints the clients who have no entry in the schedule from today on. CLIENTAPPTREPORT opens the
 * print job and calls printClientApptReport, which copies the clients into a temporary table,
 * marks those whose code scheduledCodes found, and prints the unmarked ones by name. Marking has
 * to be finished before printing starts, because the print loop sees nothing but the mark. Days
 * that could not be read travel beside the list: they are printed ahead of the clients and handed
 * back for a closing notice.
 */
#include "search/find/client_appt_report.h"

#include <unordered_set>

#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "data/day_scan.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "print/text_placement.h"
#include "search/find/find_appointment.h"
#include "search/find/search_printout.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/picture_format.h"
#include "views/common/day_record.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

// Rows count down the page, 63 to a line. At row 250 one more line still fits, at 187; the next
// client then finds 187 below the limit and starts a new page.
constexpr int kPageBreak = 250;

// Erases the work table's files when the run ends, however it ends.
struct WorkTableFiles {
  fs::path base;
  void erase() const {
    // The error code keeps remove from throwing: a missing file is normal before a run, and an
    // exception leaving the destructor would end the program.
    std::error_code ec;
    for (const char* ext : {".DBF", ".CDX"}) fs::remove(fs::path(base.string() + ext), ec);
  }
  ~WorkTableFiles() { erase(); }
};

// The client codes that are the key of a day entry from `today` on (tasks and breaks aside). A day
// whose text cannot be read is passed, and noted in the reading under way.
std::unordered_set<std::string> scheduledCodes(tables::WorkArea& schedule, Date today) {
  std::unordered_set<std::string> codes;
  // Puts the schedule back on its record even when the scan throws. Declared before the scan
  // object, it is destroyed after it, so the position is set last.
  struct PutBack {
    tables::WorkArea& area;
    uint32_t recno;
    ~PutBack() { area.goTo(recno); }
  } putBack{schedule, schedule.recNo()};
  ScheduleDayScan days(schedule);
  days.daysFrom(today, [&](Date, std::string_view, std::string_view text) {
    dayrec::forEachToken(text, [&](std::string_view token, int) {
      // Passes over tokens that do not begin with a digit; an entry begins with its start time.
      if (token[0] < '0' || token[0] > '9') return;
      const std::string key = AllTrim(dayrec::entryField(token, 2));
      if (key.empty() || key.find("%Task") != std::string::npos || key.find("%Break") != std::string::npos) return;
      codes.insert(key);
    });
    return true;
  });
  return codes;
}

// The lines over the days the report could not search, on its sheet.
std::vector<std::string> notSearchedHeading() {
  return {"These Days Cannot Be Read and Were Not Searched:",
          "A " + settings().cClientLabel + " Listed Here May Be Booked on One of Them."};
}

}  // namespace

std::string reportDetailText(std::string_view city, std::string_view state, std::string_view dayPhone,
                             std::string_view busPhone, std::string_view picture) {
  std::string text;
  if (!AllTrim(city).empty()) {
    text = Trim(city);
    // The state depends on the city: without a city it is left out even when filled.
    if (!AllTrim(state).empty()) text += ", " + std::string(state);
  }
  if (!AllTrim(dayPhone).empty()) text += "; Home " + formatText(Trim(dayPhone), picture);
  if (!AllTrim(busPhone).empty()) text += "; Day " + formatText(Trim(busPhone), picture);
  return text;
}

std::string allBookedText() {
  return "Every " + settings().cClientLabel + " Has an Appointment Booked from Today On.";
}

fs::path clientReportWorkTable() { return fs::path(runState().cUserDirectory) / "TempFile"; }

long printClientApptReport(PrintSurface& ps, tables::WorkArea& clients, tables::WorkArea& schedule,
                           const fs::path& workTable, Date today, std::vector<UnreadableDay>* notSearched) {
  // Declared outside the block that holds the work area, so the table is closed before its files
  // are deleted; Windows refuses to delete a file that is open in the usual way.
  const WorkTableFiles files{workTable};
  // Clears files left by a run that was cut off before its own cleanup.
  files.erase();
  tables::WorkArea::create(fs::path(workTable.string() + ".DBF"),
                           {{"ClientID", 'C', 8, 0}, {"FirstName", 'C', 30, 0}, {"LastName", 'C', 20, 0},
                            {"City", 'C', 25, 0}, {"State", 'C', 2, 0}, {"DayPhone", 'C', 14, 0},
                            {"BusPhone", 'C', 14, 0}, {"Scheduled", 'L', 1, 0}});
  long printed = 0;
  {
    auto work = tables::WorkArea::open(fs::path(workTable.string() + ".DBF"), "TempFile", {false, false});
    work->setDeletedHidden(true);
    work->appendFrom(clients.path());
    // The name key is cut to 24 characters: a last name of 20 plus the comma and space leaves two
    // letters of the first name, and clients alike that far are not sorted further. A client
    // without a last name sorts under the first name.
    tables::indexOn(*work, {{"ClientCode", "ClientID", ""},
                            {"Name", "Upper(PadR(IIf(Empty(LastName),\"\",Trim(LastName)+\", \")+FirstName,24))", ""}});

    // Exact codes only: a short or empty key marks nobody.
    DayReading reading;
    const std::unordered_set<std::string> codes = scheduledCodes(schedule, today);
    // Taken after the scan, which is what notes the unreadable days in this reading.
    const std::vector<UnreadableDay> unread = reading.take();
    if (notSearched) *notSearched = unread;
    // Marking visits the records in table order; the name order is set later, for printing.
    work->setOrder(size_t(0));
    const int id = work->fieldIndex("ClientID"), mark = work->fieldIndex("Scheduled");
    for (work->goTop(); !work->eof(); work->skip())
      if (codes.contains(AllTrim(work->get(id).text()))) work->put(mark, tables::Value(true));

    const PaperSizes size = ps.paperSizes();
    const FontTable fonts = LOADFONTS(ps);
    const std::string title = settings().cClientLabel + "s Without Future Appointments";
    const std::string picture = settings().aPhonePicture[0];
    work->setOrder("Name");
    ps.setAreaPattern(kPatternLightShade);
    // Page 0 means no heading has been printed yet, and row 0 lies below the page limit, so the
    // first client opens a page unless the unread days already did.
    int page = 0, row = 0, line = 0;
    // Before the list: the days a booking may stand on that the report could not see.
    row = printDaysNotRead(ps, size, fonts, page, title, today, row, notSearchedHeading(), unread);
    // Extra space after the unread days: from row 1000 the first client lands at 887, 50 for the
    // gap and 63 for the line.
    if (!unread.empty()) row -= 50;
    for (work->goTop(); !work->eof(); work->skip()) {
      if (work->get(mark).logical()) continue;
      if (row < kPageBreak) {
        row = PRINTTITLES(ps, size, fonts, page, title, today);
        line = 0;
      } else {
        row -= 63;
      }
      ++line;
      if (line % 10 > 5 || line % 10 == 0) ps.fillBox({60, row + 48}, {1975, row - 17});
      PRINTOUTAT(ps, PrintPoint{100, row},
                 Trim(work->get("LastName").text()) + ", " + Trim(work->get("FirstName").text()), fonts[2]);
      PRINTOUTAT(ps, PrintPoint{750, row},
                 reportDetailText(work->get("City").text(), work->get("State").text(), work->get("DayPhone").text(),
                                  work->get("BusPhone").text(), picture));
      ++printed;
    }
    // A page that lists nobody says why, under its heading, rather than coming out blank.
    if (printed == 0) {
      // When the unread days have already opened a page, the sentence goes below them instead of
      // on a new one.
      if (page == 0) row = PRINTTITLES(ps, size, fonts, page, title, today);
      else row -= 63;
      PRINTOUTAT(ps, PrintPoint{100, row}, allBookedText(), fonts[2]);
    }
  }
  return printed;
}

std::string reportNotSearchedText(const std::vector<UnreadableDay>& days) {
  if (days.empty()) return {};
  return "A " + settings().cClientLabel + " Listed May Be Booked on a Day Not Searched:|" +
         unreadableDaysText(days, "Not Searched");
}

void CLIENTAPPTREPORT() {
  PrintJob job;
  if (!job) return;
  std::vector<UnreadableDay> notSearched;
  try {
    printClientApptReport(*job, dataTables().select("Clients"), dataTables().select("Schedule"),
                          clientReportWorkTable(), Date::today(), &notSearched);
  } catch (const std::exception& e) {
    // The job is closed before the box opens, so it does not stay open while the user reads the
    // message.
    job.close();
    ALERTBOX(nullptr, "The Report Could Not Be Made!|" + searchTroubleText(e));
    return;
  }
  // The ding depends on what closing the job returns; the notice of unsearched days appears either
  // way.
  if (job.close()) DING();
  if (!notSearched.empty()) ALERTBOX(nullptr, reportNotSearchedText(notSearched));
}

}  // namespace vt
