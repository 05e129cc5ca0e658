// The schedule repair tool on a real schedule table whose records 3 and 7 point into nowhere in the
// memo file, as a damaged data folder does.

#include "data/schedule_repair.h"

#include "app/error_handler.h"
#include "data/auto_refresh.h"
#include "data_fixture.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace vt {
namespace {

namespace fs = std::filesystem;
using tables::Value;
using tables::WorkArea;

const std::string kAnn = "SMITH000";

// The literals are split because a hex escape takes in every hex digit that follows it: joined up,
// "\xE7" would swallow the 36000, "\x9C" the 1 and "\xAE" the "da" of "day".
std::string dayText(int n) { return "\xE7" "36000.00\xAE\x9C" "1\xAE" "day " + std::to_string(n); }
// Gives the eight-character yyyymmdd form, so day 3 is "20261203"; the index search below relies
// on that width.
std::string dateOf(int n) { return DTOS(Date::fromYmd(2026, 12, n)); }

// A refresher with nothing to reload, to see the repair stop and start it.
class IdleReloader : public RefreshReloader {
 public:
  void reload(RefreshTables&, std::shared_ptr<const RefreshPass>) override {}
};

// One trace of the repair and whether it was to wait for a key; the defaulted comparison lets
// whole runs of traces be compared as vectors.
struct Line {
  std::string text;
  bool wait = false;
  friend bool operator==(const Line&, const Line&) = default;
};

// GoogleTest finds this by its name and argument type and uses it when a comparison fails, so a
// difference shows as text instead of raw bytes.
void PrintTo(const Line& l, std::ostream* os) { *os << '"' << l.text << '"' << (l.wait ? " +wait" : ""); }

// Each test starts from a closed table of ten good records, damages or opens it itself, runs the
// repair with hooks() and then reads what the hooks gathered in the fields below.
class RepairTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    WorkArea& schedule = dataTables().select("Schedule");
    for (int n = 1; n <= 10; ++n) {
      ASSERT_TRUE(schedule.appendBlank());
      schedule.put("AcctID", Value(kAnn));
      schedule.put("ApptDate", Value(dateOf(n)));
      schedule.put("Schedule", Value(dayText(n)));
      schedule.unlock();
    }
    // The table is closed here so that damage() can patch the file on disk before any work area
    // reads it; a test opens it again afterwards.
    dataTables().closeAll();
    fs::create_directories(temp);
    // The error handler's boxes, answered from `answers` in turn.
    errorHooks().endProcess = [](int) {};
    // Each box is kept for the test to check. A box with no answer left fails the test but still
    // presses its first button, so the repair can run on to its end.
    errorHooks().messageBox = [this](const ErrorBox& box) {
      boxes.push_back(box);
      // Runs while the box is still unanswered, so a test can change the disk between the error
      // and a "Retry".
      if (beforeAnswer) beforeAnswer();
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected box: " << box.text;
        return box.buttons.front();
      }
      std::string answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    };
  }

  void TearDown() override {
    destroyAutoRefresher();
    // The hooks hold this fixture's address, so they must be gone before it is; a later error
    // would otherwise call into a destroyed test.
    errorHooks() = {};
    DataFolderTest::TearDown();
  }

  // Points a record's memo field at a block that is not a memo.
  void damage(int record, std::uint32_t block) {
    // Opening for both reading and writing keeps the file's contents; writing alone would empty
    // it.
    std::fstream f(folder.file("VTLData.DBF"), std::ios::in | std::ios::out | std::ios::binary);
    unsigned char h[12];
    f.read(reinterpret_cast<char*>(h), sizeof h);
    // A DBF header holds its own length in bytes 8 and 9 and the record length in bytes 10 and 11,
    // low byte first.
    const unsigned headerLength = h[8] | (h[9] << 8);
    const unsigned recordLength = h[10] | (h[11] << 8);
    // Records count from 1, so record 3 starts two record lengths after the header and its memo
    // field 17 bytes further on. The seek is also what allows a write to follow the read on the
    // same stream.
    f.seekp(headerLength + (record - 1) * recordLength + 1 + 8 + 8);  // past the mark and both keys
    // The block number is stored low byte first: 0x00FFFFFF goes out as FF FF FF 00.
    unsigned char b[4] = {static_cast<unsigned char>(block), static_cast<unsigned char>(block >> 8),
                          static_cast<unsigned char>(block >> 16), static_cast<unsigned char>(block >> 24)};
    f.write(reinterpret_cast<char*>(b), 4);
  }

  // Damage comes first and opening second, so the opened tables see the patched pointers. Texts
  // read back from the file after this call are the damaged ones.
  void damageThreeAndSeven() {
    damage(3, 1);            // inside the memo file's header
    damage(7, 0x00FFFFFF);   // far past its end
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
  }

  RepairHooks hooks() {
    RepairHooks h;
    h.openConsole = [this] { ++consoleOpened; };
    h.trace = [this](const std::string& text, const std::string&, bool wait) {
      lines.push_back({text, wait});
      // This trace comes after the records are copied and before the table is filled again, which
      // makes it the moment to sample the refresher and, if asked, to take the work memo away.
      if (text == "Recreating Schedule...") {
        statusWhileRepairing = AUTOREFRESHSTATUS();
        if (loseWorkMemo) fs::remove(workFolder() / "NewSched.FPT");
      }
    };
    h.ding = [this] { ++dings; };
    h.gong = [this] { ++gongs; };
    h.alert = [this](const std::string& text) { alerts.push_back(text); };
    h.tempFolder = temp;
    h.workFolder = temp;
    h.safetyFolder = folder.file("Pre-Repair");
    // A fixed clock makes the safety copy's name predictable: 3600.4 ends it in "-3600", without
    // the fraction.
    h.clock = [] { return 3600.4; };
    return h;
  }

  // The traces of the record loop, in order.
  std::vector<Line> recordLines() const {
    // rfind(..., 0) == 0 tests for a prefix. The word "Record" in it keeps out the "Skipping 3"
    // lines that are traced while the skip list is read.
    std::vector<Line> out;
    for (const Line& l : lines)
      if (l.text.rfind("Appending Record", 0) == 0 || l.text.rfind("Skipping Record", 0) == 0) out.push_back(l);
    return out;
  }

  // The one work folder the repair made in `temp`.
  fs::path workFolder() const {
    // Stays empty when there is no such folder. Tests that repair several times also learn here
    // that an earlier run's folder did not stay behind.
    fs::path found;
    for (const auto& e : fs::directory_iterator(temp))
      if (e.is_directory() && e.path().filename().string().rfind("Repair-", 0) == 0) {
        EXPECT_TRUE(found.empty()) << "a second work folder " << e.path();
        found = e.path();
      }
    return found;
  }

  static std::uint32_t recordsIn(const fs::path& table) { return WorkArea::open(table, "Check")->recCount(); }

  fs::path temp = folder.file("tmp");
  int consoleOpened = 0;
  int dings = 0;
  int gongs = 0;
  // Keeps -2 if the rebuild's trace never came, so expecting 0 proves both that it came and that
  // the refresher was stopped.
  int statusWhileRepairing = -2;
  bool loseWorkMemo = false;  // the work table's memo file vanishes before the rebuild
  std::vector<Line> lines;
  std::vector<ErrorBox> boxes;
  std::vector<std::string> answers;
  std::function<void()> beforeAnswer;
};

TEST_F(RepairTest, SkippedRecordsAreLeftOutAndTheTableIsRebuiltWithItsIndexAfterASafetyCopy) {
  damageThreeAndSeven();
  const std::string dbfBefore = test::ScratchFolder::read(folder.file("VTLData.DBF"));
  const std::string fptBefore = test::ScratchFolder::read(folder.file("VTLData.FPT"));
  folder.write("tmp/SkipList.Txt", "3\n7\n");
  // The refresher has to be running before the repair, or there would be nothing to stop and start
  // again.
  createAutoRefresher(std::make_unique<IdleReloader>());
  AUTOREFRESHRESUME();

  RepairResult r = repairScheduleTable(hooks());

  EXPECT_EQ(r.outcome, RepairOutcome::Rebuilt);
  EXPECT_EQ(r.records, 10u);
  EXPECT_EQ(r.copied, 8u);
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  EXPECT_EQ(consoleOpened, 1);
  // Skipped records wait, and so does every record after the last listed one: with 3 and 7 listed,
  // 1, 2 and 4 to 6 pass without a wait while 8 to 10 are stepped through.
  const std::vector<Line> expected = {
      {"Appending Record 1", false}, {"Appending Record 2", false}, {"Skipping Record 3", true},
      {"Appending Record 4", false}, {"Appending Record 5", false}, {"Appending Record 6", false},
      {"Skipping Record 7", true},   {"Appending Record 8", true},  {"Appending Record 9", true},
      {"Appending Record 10", true},
  };
  EXPECT_EQ(recordLines(), expected);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], (Line{"Skipping 3", false}));
  EXPECT_EQ(lines[1], (Line{"Skipping 7", false}));
  EXPECT_EQ(lines[3], (Line{"Total Records 10", true}));
  EXPECT_EQ(lines.back(), (Line{"Done!", true}));
  EXPECT_EQ(dings, 5);  // two listed, two skipped, one before the rebuild
  EXPECT_EQ(gongs, 1);

  // The background thread was stopped during the run and runs again after it.
  EXPECT_EQ(statusWhileRepairing, 0);
  EXPECT_EQ(AUTOREFRESHSTATUS(), 1);
  EXPECT_TRUE(oAutoRefresher()->running());

  // Eight records, each found on the rebuilt index; the open tables are usable.
  ASSERT_NE(dataTables().find("Schedule"), nullptr);
  EXPECT_EQ(dataTables().select("Schedule").recCount(), 8u);
  ASSERT_TRUE(exists("VTLData.CDX"));
  auto check = WorkArea::open(folder.file("VTLData.DBF"), "Check");
  ASSERT_TRUE(tables::openStructuralIndex(*check));
  check->setOrder("ByAcct");
  for (int n = 1; n <= 10; ++n) {
    // The key is the account followed by the date, "SMITH00020261203" for day 3, which must not be
    // found, as day 7 must not.
    bool found = check->seek(Value(kAnn + dateOf(n)));
    EXPECT_EQ(found, n != 3 && n != 7) << n;
    if (found) {
      EXPECT_EQ(check->get("Schedule").text(), dayText(n));
    }
  }
  EXPECT_EQ(recordsIn(r.workTable), 8u);

  // The safety copy is the table as it was, damaged records and all.
  EXPECT_EQ(r.safetyCopy, folder.file("Pre-Repair") / ("VTLData-" + DTOS(Date::today()) + "-3600"));
  EXPECT_EQ(test::ScratchFolder::read(fs::path(r.safetyCopy.string() + ".DBF")), dbfBefore);
  EXPECT_EQ(test::ScratchFolder::read(fs::path(r.safetyCopy.string() + ".FPT")), fptBefore);
}

// The temporary folder is everyone's: a skip list another account could have written there is no
// skip list, and the work table (the whole schedule) goes into a private folder of the user's.
TEST_F(RepairTest, APlantedSkipListChangesNothingAndTheWorkTableIsPrivate) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  const fs::path list = temp / "SkipList.Txt";
  folder.write("elsewhere/mine.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::uint32_t copied;
  };
  // The refused lists name all ten records, so heeding one would leave nothing copied; 10 means
  // the list was ignored. The user's own list must come last, since it shrinks the table to 8 for
  // whatever follows.
  const Case cases[] = {
      {"owned by nobody",
       [&] {
         folder.write("tmp/SkipList.Txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
         ASSERT_EQ(::chown(list.c_str(), 65534, 65534), 0);
       },
       10},
      {"a link to the user's own list", [&] { fs::create_symlink(folder.file("elsewhere/mine.txt"), list); }, 10},
      {"writable by the group",
       [&] {
         folder.write("tmp/SkipList.Txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
         fs::permissions(list, fs::perms::group_write, fs::perm_options::add);
       },
       10},
      {"the user's own", [&] { folder.write("tmp/SkipList.Txt", "2\n4\n"); }, 8},
  };
  for (const Case& c : cases) {
    // Removes a link itself and not the file it points to, so the next case starts with no list at
    // all.
    fs::remove(list);
    c.plant();
    lines.clear();
    dings = 0;
    RepairResult r = repairScheduleTable(hooks());
    EXPECT_EQ(r.outcome, RepairOutcome::Rebuilt) << c.what;
    EXPECT_EQ(r.copied, c.copied) << c.what;
    EXPECT_EQ(dataTables().select("Schedule").recCount(), c.copied) << c.what;
    // The first trace begins with "Skipping" only if a list was taken up.
    const bool listed = !lines.empty() && lines[0].text.rfind("Skipping", 0) == 0;
    EXPECT_EQ(listed, c.copied == 8) << c.what;
    EXPECT_EQ(r.workTable.parent_path(), workFolder()) << c.what;
    struct stat st {};
    // lstat looks at the folder itself and would not follow a link; the mask also covers the
    // setuid, setgid and sticky bits, so the mode must be exactly 0700.
    ASSERT_EQ(::lstat(r.workTable.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << c.what;
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(recordsIn(r.workTable), c.copied) << c.what;
    EXPECT_FALSE(fs::exists(temp / "NewSched.DBF"));
  }
}

TEST_F(RepairTest, AListedNumberPastTheEndOnlyMovesWhereTheStepsBegin) {
  damageThreeAndSeven();
  // No record reaches 99, so copied records never wait, not even 8 to 10; only the skipped 3 and 7
  // do. The numbers are out of order on purpose of the case: both are still skipped.
  folder.write("tmp/SkipList.Txt", "7\n3\n99\n");

  RepairResult r = repairScheduleTable(hooks());

  EXPECT_EQ(r.outcome, RepairOutcome::Rebuilt);
  EXPECT_EQ(r.copied, 8u);
  for (const Line& l : recordLines()) EXPECT_EQ(l.wait, l.text.rfind("Skipping", 0) == 0) << l.text;
  EXPECT_EQ(dataTables().select("Schedule").recCount(), 8u);
}

TEST_F(RepairTest, ARecordThatCannotBeCopiedGoesToTheErrorHandlerAndLeavesTheTableUnchanged) {
  damageThreeAndSeven();
  const std::string dbfBefore = test::ScratchFolder::read(folder.file("VTLData.DBF"));
  answers = {"Cancel", "No"};  // not ending the program: the error goes back to the repair

  RepairResult r = repairScheduleTable(hooks());

  EXPECT_EQ(r.outcome, RepairOutcome::CopyFailed);
  EXPECT_EQ(r.failedRecord, 3u);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Program Error Message");
  EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(boxes[1].text, "Exit with LOG file");
  const std::vector<Line> expected = {{"Appending Record 1", true}, {"Appending Record 2", true},
                                      {"Appending Record 3", true}};
  EXPECT_EQ(recordLines(), expected);  // without a skip list every record waits for a key
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], repairCopyFailedText(3));
  EXPECT_EQ(test::ScratchFolder::read(folder.file("VTLData.DBF")), dbfBefore);
  EXPECT_EQ(recordsIn(r.workTable), 2u);
  // The safety copy is made only once all records are copied, so a failure at record 3 leaves no
  // such folder, just a work table with records 1 and 2.
  EXPECT_FALSE(fs::exists(folder.file("Pre-Repair")));
  EXPECT_EQ(dataTables().select("Schedule").recCount(), 10u);
}

TEST_F(RepairTest, AMissingTemporaryFolderGoesToTheErrorHandlerBeforeAnythingChanges) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  const std::string dbfBefore = test::ScratchFolder::read(folder.file("VTLData.DBF"));
  struct Case {
    const char* answer;
    bool makeFolder;  // before answering
    RepairOutcome outcome;
  };
  // "Ignore" runs first because it leaves the table as it was, so the "Retry" case still has ten
  // records to copy.
  const Case cases[] = {
      {"Ignore", false, RepairOutcome::WorkTableFailed},
      {"Retry", true, RepairOutcome::Rebuilt},
  };
  for (const Case& c : cases) {
    fs::remove_all(temp);
    boxes.clear();
    alerts.clear();
    answers = {c.answer};
    // Makes the folder while the box is open, so the retried step finds it and no second box
    // appears.
    beforeAnswer = [&] {
      if (c.makeFolder) fs::create_directories(temp);
    };

    RepairResult r = repairScheduleTable(hooks());

    EXPECT_EQ(r.outcome, c.outcome) << c.answer;
    ASSERT_EQ(boxes.size(), 1u) << c.answer;
    EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"Abort", "Retry", "Ignore"}));
    if (c.outcome == RepairOutcome::WorkTableFailed) {
      ASSERT_EQ(alerts.size(), 1u);
      // The folder was never made, so the message shows its name pattern with the X's still in
      // place.
      EXPECT_EQ(alerts[0], repairWorkTableText(temp / "Repair-XXXXXX" / "NewSched.DBF"));
      EXPECT_EQ(test::ScratchFolder::read(folder.file("VTLData.DBF")), dbfBefore);
      EXPECT_TRUE(recordLines().empty());
    } else {
      EXPECT_TRUE(alerts.empty());
      EXPECT_EQ(r.copied, 10u);
    }
  }
}

TEST_F(RepairTest, ARebuildThatFailsAfterEmptyingTheTablePutsTheSafetyCopyBack) {
  damageThreeAndSeven();
  const std::string dbfBefore = test::ScratchFolder::read(folder.file("VTLData.DBF"));
  const std::string fptBefore = test::ScratchFolder::read(folder.file("VTLData.FPT"));
  folder.write("tmp/SkipList.Txt", "3\n7\n");
  // Removes NewSched.FPT as the rebuild begins, so the failure comes when the original can only be
  // recovered from the safety copy. Both files must return byte for byte, damaged pointers
  // included.
  loseWorkMemo = true;

  RepairResult r = repairScheduleTable(hooks());

  EXPECT_EQ(r.outcome, RepairOutcome::RebuildFailed);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], repairRestoredText(r.safetyCopy));
  EXPECT_EQ(test::ScratchFolder::read(folder.file("VTLData.DBF")), dbfBefore);
  EXPECT_EQ(test::ScratchFolder::read(folder.file("VTLData.FPT")), fptBefore);
  ASSERT_NE(dataTables().find("Schedule"), nullptr);
  EXPECT_EQ(dataTables().select("Schedule").recCount(), 10u);
}

TEST_F(RepairTest, AnotherStationHoldingTheTableStopsTheRepairBeforeAnyChange) {
  damageThreeAndSeven();
  const std::string dbfBefore = test::ScratchFolder::read(folder.file("VTLData.DBF"));
  folder.write("tmp/SkipList.Txt", "3\n7\n");
  // Stays open until the test ends, so the repair cannot have the table to itself. Copying needs
  // no such hold, which is why the work table is complete with 8 records.
  auto otherStation = WorkArea::open(folder.file("VTLData.DBF"), "Schedule");

  RepairResult r = repairScheduleTable(hooks());

  EXPECT_EQ(r.outcome, RepairOutcome::TableInUse);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], repairTableInUseText());
  EXPECT_EQ(test::ScratchFolder::read(folder.file("VTLData.DBF")), dbfBefore);
  EXPECT_EQ(recordsIn(r.workTable), 8u);  // the full copy is kept
  EXPECT_NE(dataTables().find("Schedule"), nullptr);
  EXPECT_TRUE(exists("VTLData.CDX"));
}

TEST_F(RepairTest, EmptyAndDeletedRecordsAreCopiedAndThenDroppedAndASecondRunStartsAfresh) {
  {
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
    WorkArea& schedule = dataTables().select("Schedule");
    schedule.goTo(5);
    ASSERT_TRUE(schedule.rlock());
    // Record 5 keeps its keys but loses its text, while record 6 is marked deleted; these are the
    // two kinds the rebuild drops.
    schedule.put("Schedule", Value(std::string()));
    schedule.goTo(6);
    ASSERT_TRUE(schedule.rlock());
    schedule.deleteRecord();
    schedule.unlock();
  }
  folder.write("tmp/SkipList.Txt", "");
  for (int run = 1; run <= 2; ++run) {
    lines.clear();
    RepairResult r = repairScheduleTable(hooks());
    EXPECT_EQ(r.outcome, RepairOutcome::Rebuilt) << run;
    // An empty skip list: every record is copied, each with a wait.
    for (const Line& l : recordLines()) EXPECT_TRUE(l.wait) << l.text;
    // The first run copies all ten and rebuilds with 8; the second copies those 8. A work table
    // carried over from the first run would give a larger count.
    EXPECT_EQ(recordsIn(r.workTable), run == 1 ? 10u : 8u) << run;
    EXPECT_EQ(dataTables().select("Schedule").recCount(), 8u) << run;
  }
}

TEST(SkipList, LinesAreReadAsNumbersOfAtMostTenCharacters) {
  test::ScratchFolder folder;
  struct Case {
    const char* text;
    std::vector<long> numbers;
  };
  // A line without a number, or an empty one, gives 0, and text after a number is ignored. A
  // longer line is read in pieces of ten characters, so 15 digits become 1234567890 and 12345. The
  // last line needs no line end.
  const Case cases[] = {
      {"3\n7\n", {3, 7}},
      {"3\r\n7", {3, 7}},
      {"", {}},
      {" 12 bad\nnone\n\n", {12, 0, 0}},
      {"123456789012345\n", {1234567890, 12345}},
      {"99999\n", {99999}},
  };
  for (const Case& c : cases) {
    auto file = folder.write("SkipList.Txt", c.text);
    EXPECT_EQ(readSkipList(file), c.numbers) << c.text;
  }
  // A missing file gives a single 0, unlike an empty one, which gives no numbers.
  EXPECT_EQ(readSkipList(folder.file("Missing.Txt")), std::vector<long>{0});
}

}  // namespace
}  // namespace vt
