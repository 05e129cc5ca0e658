/*
 * Stores clients through the table layer, drives the editor with simulated keys, and reads the
 * booked day back from disk. The table helpers each open a work area of their own and keep nothing
 * between calls, so a test can poll them until the program has saved. storedEntries builds on
 * storedDay and condenses its text for comparison.
 */
#include "booking_in_the_program.h"

#include <gtest/gtest.h>

#include "core/date.h"
#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "views/common/day_record.h"

namespace vt::test {

using tables::Value;
using tables::WorkArea;

void storeClients(const std::filesystem::path& table, std::initializer_list<StoredClient> clients) {
  auto area = WorkArea::open(table, "OtherStation");
  // Opened before the first append, so that the new rows enter the index too.
  tables::openStructuralIndex(*area);
  for (const StoredClient& c : clients) {
    // A failure here returns from this function only; the calling test goes on.
    ASSERT_TRUE(area->appendBlank());
    area->put("ClientID", Value(std::string(c.code)));
    area->put("FirstName", Value(std::string(c.first)));
    area->put("LastName", Value(std::string(c.last)));
    area->unlock();
  }
}

std::string openEditor(const ProgramOnDisplay& screen, pid_t pid, const std::string& main, const std::string& title) {
  std::string editor;
  for (int tries = 0; tries < 5 && editor.empty(); ++tries) {
    screen.xdotool("windowfocus --sync " + main);
    screen.key("Return");
    editor = screen.window(pid, title);
  }
  return editor;
}

std::string storedDay(const std::filesystem::path& table, const std::string& person) {
  auto days = WorkArea::open(table, "OtherStation", {true, true, nullptr, false});
  days->setDeletedHidden(true);
  const std::string date = DTOS(Date::today());
  // Walks the rows in turn, and the first match wins.
  for (days->goTop(); !days->eof(); days->skip())
    if (Trim(days->get("AcctID").text()) == person && days->get("ApptDate").text() == date)
      return days->get("Schedule").text();
  return {};
}

std::string storedEntries(const std::filesystem::path& table, const std::string& person) {
  std::string out;
  // Entries at 480 and 510 give "480:SMTH0001 510:ADMS0001", with no space at either end.
  for (const dayrec::DayEntry& e : dayrec::parseDayRecord(storedDay(table, person)).entries)
    out += (out.empty() ? "" : " ") + std::to_string(e.start) + ":" + e.key;
  return out;
}

}  // namespace vt::test
