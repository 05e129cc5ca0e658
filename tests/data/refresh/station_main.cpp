// Another station of the office, as a process of its own: stores one day in the data folder's
// schedule table through the day record store, exactly as that station's daily view would.
//
//   refresh_station <data folder> <person code> <yyyymmdd> <file holding the day record text>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/date.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "views/common/schedule_store.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s folder person yyyymmdd textfile\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[4], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    auto area = vt::tables::WorkArea::open(std::filesystem::path(argv[1]) / "VTLData.DBF", "Schedule");
    vt::tables::openStructuralIndex(*area);
    vt::ScheduleStore store(*area);
    vt::StoreOutcome outcome = store.UPDATESCHEDULE(argv[2], vt::STOD(argv[3]), text);
    return outcome == vt::StoreOutcome::Stored ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
