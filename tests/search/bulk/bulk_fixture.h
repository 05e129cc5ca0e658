#pragma once
// A data folder with a real schedule table (and its index) for the bulk booking and removal tests:
// a grid of 20-minute rows from 8:00 to 18:00, office hours 8:00 to 17:00 every day, weekends off,
// two persons, two locations (the second locked) and one break kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../data/data_fixture.h"
#include "core/xstring.h"
#include "core/date.h"
#include "data/table_defs.h"
#include "data/time_grid.h"
#include "platform/tables/work_area.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"

namespace vt::test {

class BulkTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.Schedule_Interval = 20;
    s.Day_Start = 480;
    s.Day_End = 1080;
    for (OfficeHours& h : s.aOfficeHours) h = {480, 1020};
    s.aLocationList = {{1, "Main", 1, false}, {2, "Annex", 2, true}};
    s.aPersonList = {{"John Smith", "JSMITH00", "", 1}, {"Ann Lee", "ANNLEE00", "", 1}};
    s.aApptTypeList = {{5, "Exam", 1, 40, 0, ""}};
    s.aDayBreaks = {{"Lunch", 60, 11}};
    apply();
    buildTimeGrid();
    setDateFormat({DateFormat::Order::MonthFirst, true, '/'});
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    runState().cUserName = "Mary";
  }
  void TearDown() override {
    setDateFormat(DateFormat::american());
    DataFolderTest::TearDown();
  }

  tables::WorkArea& schedule() { return dataTables().select(kScheduleAlias); }
  tables::WorkArea& clientTable() { return dataTables().select(kClientAlias); }

  // A store whose retries cost nothing, so a day held elsewhere is given up at once.
  ScheduleStore store() {
    StoreHooks h;
    h.pause = [this](int) { ++pauses; };
    h.clink = [] {};
    h.alert = [this](const std::string& text) { alerts.push_back(text); };
    return ScheduleStore(schedule(), h);
  }

  void addDay(const std::string& person, Date day, const std::string& text) {
    tables::WorkArea& a = schedule();
    ASSERT_TRUE(a.appendBlank());
    a.put("AcctID", tables::Value(person));
    a.put("ApptDate", tables::Value(DTOS(day)));
    a.put("Schedule", tables::Value(text));
    a.unlock();
  }
  // The stored text of a live day; "<none>" when the day has no record.
  std::string dayText(const std::string& person, Date day) {
    ScheduleStore reader = store();
    return reader.readDay(person, day).value_or("<none>");
  }

  static std::string entry(long start, const std::string& key, long length = 20, const std::string& notes = "") {
    dayrec::DayEntry e;
    e.start = start;
    e.key = key;
    e.typeCode = key.find('%') == std::string::npos ? 5 : 0;
    e.length = length;
    e.notes = notes;
    e.bookedBy = "jdoe";
    return dayrec::formatEntry(e);
  }
  // Tokens joined, each followed by the token end.
  static std::string day(std::initializer_list<std::string> tokens) {
    std::string text;
    for (const std::string& t : tokens) text += t + '\xAE';
    return text;
  }
  static std::string stamp(const char* seconds) { return std::string("\xE7") + seconds; }
  static std::string location(int code) { return "\x9C" + std::to_string(code); }

  // A second station's handle of the schedule table, holding one day's record lock.
  struct OtherStation {
    std::unique_ptr<tables::WorkArea> area;
    bool hold(const std::string& person, Date day) {
      for (area->goTop(); !area->eof(); area->skip())
        if (area->get("AcctID").text() == person && area->get("ApptDate").text() == DTOS(day)) return area->rlock();
      return false;
    }
  };
  OtherStation otherStation() {
    return {tables::WorkArea::open(dataFile("VTLData.DBF"), "Other")};
  }

  static Date jan(int d) { return Date::fromYmd(2009, 1, d); }

  int pauses = 0;
};

}  // namespace vt::test
