// The readers of stored days beside the views over one day whose text cannot be read for good:
// each does its work on every other day and names that day, with Repair Databases as the cure.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/xstring.h"
#include "damaged_memo.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "data/table_defs.h"
#include "export/appointment_export.h"
#include "export/mail_merge.h"
#include "export/vcalendar.h"
#include "import/import_run.h"
#include "maintenance/purge.h"
#include "maintenance/raw_browse.h"
#include "maintenance_fixture.h"
#include "views/common/day_record.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;
using tables::Value;
using tables::WorkArea;

const Date kFirst = Date::fromYmd(2030, 1, 2);
const Date kTorn = kFirst + 1;
const Date kLast = kFirst + 2;

class TornDayReaders : public DataFolderTest {
 public:
  WorkArea& clients() { return dataTables().select(kClientAlias); }
  WorkArea& schedule() { return dataTables().select(kScheduleAlias); }
  const ScratchFolder& data() const { return folder; }

 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.aPersonList = {{"Anna Berg", "ANN", "", 1}, {"Carl Diaz", "CARL", "", 1}};
    s.aLocationList = {{1, "Main Office", 1, false}};
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    for (const auto& [code, first, last] : std::vector<std::array<const char*, 3>>{
             {"SMTH0001", "John", "Smith"}, {"JONE0001", "Mary", "Jones"}}) {
      WorkArea& c = clients();
      ASSERT_TRUE(c.appendBlank());
      c.put("ClientID", Value(code));
      c.put("FirstName", Value(first));
      c.put("LastName", Value(last));
      c.put("EMail", Value(Lower(last) + std::string("@x.org")));
      c.put("Comments", Value(std::string("notes of ") + first));
      c.unlock();
    }
    // Four days in date order; Carl's on the middle day (record 2) is torn.
    addDay("ANN", kFirst, 480, "SMTH0001");
    addDay("CARL", kTorn, 540, "JONE0001");
    addDay("CARL", kLast, 600, "SMTH0001");
    addDay("ANN", kLast, 660, "JONE0001");
    damageMemoOf(schedule(), 2, "Schedule");
  }

  void addDay(const char* person, Date day, long start, const char* client) {
    dayrec::DayEntry e;
    e.start = start;
    e.key = client;
    e.typeCode = 1;
    e.length = 20;
    const std::string text = dayrec::locationToken(1) + dayrec::kTokenEnd + dayrec::formatEntry(e) + dayrec::kTokenEnd;
    WorkArea& a = schedule();
    ASSERT_TRUE(a.appendBlank());
    a.put("AcctID", Value(person));
    a.put("ApptDate", Value(DTOS(day)));
    a.put("Schedule", Value(text));
    a.unlock();
  }
};

// The schedule table's files as they stand.
std::map<std::string, std::string> scheduleFiles(const fs::path& data) {
  std::map<std::string, std::string> files = folderBytes(data);
  std::erase_if(files, [](const auto& f) { return f.first.rfind("VTLData.", 0) != 0; });
  return files;
}

// One operation that reads the days over the torn one: it checks the work done on the other days
// and returns what it tells the user.
struct Case {
  const char* name;
  std::function<std::string(TornDayReaders&, const fs::path& scratch)> run;
};

TEST_F(TornDayReaders, EachDoesItsWorkOnTheOtherDaysAndNamesTheTornOneWithTheCure) {
  const std::vector<Case> cases = {
      {"appointment export",
       [](TornDayReaders& t, const fs::path& scratch) {
         std::vector<UnreadableDay> unread;
         const fs::path file = scratch / "appts.csv";
         EXPECT_EQ(exporting::writeAppointmentExport(t.schedule(), t.clients(), kFirst, kLast, file,
                                                     exporting::FileFormat::Csv, true,
                                                     exporting::standardAppointmentLayout(), &unread),
                   3);
         const std::string text = ScratchFolder::read(file);
         EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
         EXPECT_NE(text.find("Anna Berg"), std::string::npos) << text;
         EXPECT_NE(text.find("SMTH0001"), std::string::npos) << text;
         return exporting::appointmentsLeftOutText(unread);
       }},
      {"mail-merge file",
       [](TornDayReaders& t, const fs::path& scratch) {
         std::vector<UnreadableDay> unread;
         const fs::path file = scratch / "merge.csv";
         EXPECT_EQ(exporting::writeMailMerge(t.schedule(), t.clients(), kFirst, kLast, file,
                                             exporting::FileFormat::Csv, false, &unread),
                   3);
         const std::string text = ScratchFolder::read(file);
         EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;  // the header and three rows
         return exporting::appointmentsLeftOutText(unread);
       }},
      {"vCalendar export",
       [](TornDayReaders& t, const fs::path&) {
         DayReading reading;
         const std::vector<exporting::VCalEvent> events =
             exporting::collectVCalEvents(t.schedule(), t.clients(), PadR("CARL", 8), kFirst, kLast);
         EXPECT_EQ(events.size(), 1u);
         EXPECT_TRUE(!events.empty() && events[0].day == kLast);
         return exporting::appointmentsLeftOutText(reading.take());
       }},
      {"Browse Schedule Data",
       [](TornDayReaders& t, const fs::path&) {
         DayReading reading;
         WorkArea& days = t.schedule();
         std::vector<std::string> rows;
         for (uint32_t r = 1; r <= 4; ++r) {
           days.goTo(r);
           rows.push_back(browsedDayText(days));
         }
         EXPECT_EQ(rows[1], kDayNotReadableText);
         for (size_t r : {0u, 2u, 3u}) EXPECT_NE(rows[r].find("\xB3"), std::string::npos) << rows[r];
         EXPECT_EQ(reading.days().size(), 1u);
         return rows[1] + "|" + unreadableDayName(reading.take().at(0));
       }},
      {"purge of a range beside it",
       [](TornDayReaders& t, const fs::path&) {
         const fs::path data = t.data().path();
         dataTables().closeAll();
         const auto before = scheduleFiles(data);
         EXPECT_TRUE(OPENSYSTEMDATAFILES());
         EXPECT_TRUE(takeScheduleForPurge());
         PurgeJob job;
         job.dataFolder = data;
         job.from = kFirst;
         job.to = kFirst;
         const PurgeOutcome out = purgeScheduleDays(job);
         EXPECT_FALSE(out.purged);
         // A write that would lose the day unasked is not made: the files are as they were.
         dataTables().closeAll();
         EXPECT_EQ(scheduleFiles(data), before);
         EXPECT_TRUE(OPENSYSTEMDATAFILES());
         return out.unreadable.empty() ? std::string() : purgeRefusedText(out.unreadable);
       }},
  };
  const std::string day = "The Schedule of Carl Diaz on " + DTOC(kTorn);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path scratch = folder.path() / "out";
    fs::create_directories(scratch);
    const std::string told = c.run(*this, scratch);
    EXPECT_NE(told.find(day), std::string::npos) << told;
    EXPECT_NE(told.find("Repair Databases (File, Database Maintenance)"), std::string::npos) << told;
    fs::remove_all(scratch);
  }
}

// The purge of a range that holds the torn day removes it as asked: it need not be read.
TEST_F(TornDayReaders, APurgeOfTheTornDaysRangeRemovesItAsAsked) {
  ASSERT_TRUE(takeScheduleForPurge());
  PurgeJob job;
  job.dataFolder = folder.path();
  job.from = kTorn;
  job.to = kTorn;
  const PurgeOutcome out = purgeScheduleDays(job);
  ASSERT_TRUE(out.purged) << out.problem;
  EXPECT_TRUE(out.unreadable.empty());
  EXPECT_EQ(out.kept, 3);
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
}

// The import's safety copy passes a client's note it cannot read as the backup's copy does: the
// client is in it without that note, and the copy names it.
TEST_F(TornDayReaders, TheImportsSafetyCopyKeepsAClientWhoseNoteCannotBeReadAndNamesIt) {
  damageMemoOf(clients(), 1, "Comments");
  std::vector<IncompleteRecord> lacks;
  const std::string copy = clientSafetyCopy(&lacks);
  ASSERT_EQ(lacks.size(), 1u);
  auto made = WorkArea::open(copy, "Made", tables::OpenOptions{true, true});
  EXPECT_EQ(made->recCount(), 2u);
  // In client-code order.
  made->goTo(1);
  EXPECT_EQ(made->get("Comments").text(), "notes of Mary");
  made->goTo(2);
  EXPECT_EQ(Trim(made->get("ClientID").text()), "SMTH0001");
  EXPECT_EQ(made->get("Comments").text(), "");
  const std::string told = safetyCopyLacksText(copy, lacks);
  EXPECT_NE(told.find("The Comments of Smith, John (SMTH0001)"), std::string::npos) << told;
  EXPECT_NE(told.find("Repair Databases (File, Database Maintenance)"), std::string::npos) << told;
}

}  // namespace
}  // namespace vt::test
