#pragma once
// The report of clients without future appointments: every client with no entry from today on
// in any schedule, in name order, with city, state and telephones, so the office can call them.
//
// The clients are copied into a work table ("TempFile" in this machine's program folder, made new
// for each run and erased on every way out), the day records from today on mark the clients whose
// code is the key of an entry (any person, any status), and the unmarked ones are printed.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "data/day_reading.h"

namespace vt {

class PrintSurface;
namespace tables {
class WorkArea;
}

// The text after a client's name: "City, ST; Home (555) 123-4567; Day (555) 765-4321", each part
// only when its field is filled (no city: the text begins with "; Home " or "; Day ").
std::string reportDetailText(std::string_view city, std::string_view state, std::string_view dayPhone,
                             std::string_view busPhone, std::string_view phonePicture);

// The line a report prints under its heading when every client is booked from today on.
std::string allBookedText();

// The report on an open presentation space: the work table at `workTable` (no extension) is made,
// filled from `clients`, marked from `schedule` (whose order and position are put back) and
// erased again. Returns the number of clients printed (with none, the page says so). The days
// from today on that cannot be read are passed and named on the sheet before the clients (one of
// those listed may be booked there), and given to `notSearched`.
long printClientApptReport(PrintSurface& ps, tables::WorkArea& clients, tables::WorkArea& schedule,
                           const std::filesystem::path& workTable, Date today = Date::today(),
                           std::vector<UnreadableDay>* notSearched = nullptr);

// The notice of the days the report could not search (empty for none).
std::string reportNotSearchedText(const std::vector<UnreadableDay>& days);

// The work table's files: "TempFile" in `cUserDirectory`.
std::filesystem::path clientReportWorkTable();

// The Print menu's job, on the GUI thread's own work areas.
void CLIENTAPPTREPORT();

}  // namespace vt
