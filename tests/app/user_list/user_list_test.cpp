// The logged-in user list in the schedule table of a scratch data folder, with two handles of the
// table standing for two stations.

#include <gtest/gtest.h>

#include <cstdio>

#include "app/run_context.h"
#include "app/user_list.h"
#include "damaged_memo.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"

namespace vt {
namespace {

using tables::FieldDef;
using tables::Value;
using tables::WorkArea;

// Exercises the list of signed-in users, first as plain text and then as stored in a table that
// two handles share. An entry is a user name plus the last four digits of a station text, and the
// entries sit one after another in the memo of a single record marked deleted. The table tests set
// the user name in the run state, sign in or out through one handle and usually read the list back
// through the other. Sign-in and sign-out need that record's lock, so several tests hold it
// elsewhere and watch the retries.
TEST(UserListText, StationAndEntries) {
  struct Case {
    std::uint64_t serial;
    const char* station;
  };
  // The text keeps the last twelve digits, zero-padded: 12345678901234567 has seventeen, so its
  // leading 12345 is dropped.
  for (const Case& c : {Case{66306, "000000066306;"}, Case{42, "000000000042;"}, Case{0, "000000000000;"},
                        Case{12345678901234567ull, "678901234567;"}}) {
    EXPECT_EQ(stationText(c.serial), c.station) << c.serial;
  }
  EXPECT_EQ(userListEntry("Ann", stationText(66306)), "Ann (6306);");
  EXPECT_EQ(userListEntries("Ann (6306);Bob Lee (0042);"), (std::vector<std::string>{"Ann (6306)", "Bob Lee (0042)"}));
  EXPECT_TRUE(userListEntries("").empty());
  // Case is ignored and so is the blank before an entry, but the name must match from its start:
  // "Joann (1111)" also ends in "ann (1111)" and must not count.
  EXPECT_TRUE(userListHasUser("Joann (1111); ann (2222);", "Ann"));
  EXPECT_FALSE(userListHasUser("Joann (1111);Annabel (2222);", "Ann"));
  // Both copies of the exact entry go, while Joann's, which ends in the same text, and Ann's on
  // station 2222 stay.
  EXPECT_EQ(userListWithout("Joann (1111);Ann (1111);Ann (2222);Ann (1111);", "Ann (1111);"),
            "Joann (1111);Ann (2222);");
}

class UserList : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkArea::create(folder.file("VTLData.DBF"),
                     {FieldDef{"AcctID", 'C', 8, 0}, FieldDef{"ApptDate", 'C', 8, 0}, FieldDef{"Schedule", 'M', 4, 0}});
    first = openStation();
    second = openStation();
    // Recording the pause instead of sleeping keeps the lock tests fast and lets them count the
    // tries.
    userListPause() = [this](int hundredths) {
      pauses.push_back(hundredths);
    };
  }
  // The hook outlives the fixture and its lambda holds this, so it must be replaced before the
  // fixture is destroyed.
  void TearDown() override { userListPause() = [](int) {}; }

  std::unique_ptr<WorkArea> openStation() {
    auto area = WorkArea::open(folder.file("VTLData.DBF"), "Schedule");
    area->setDeletedHidden(true);
    return area;
  }

  // Sign-in and sign-out take the name from the run state, not from an argument, so this must be
  // set before either call; both handles share it.
  void as(const std::string& user) { runState().cUserName = user; }

  // Declared before the handles, so it is destroyed after them.
  test::ScratchFolder folder;
  std::unique_ptr<WorkArea> first;
  std::unique_ptr<WorkArea> second;
  std::vector<int> pauses;
  const std::string stationA = stationText(11111);
  const std::string stationB = stationText(22222);
};

TEST_F(UserList, FirstStartCreatesAHiddenRecord) {
  as("Ann");
  LOGINUSERNAME(*first, stationA);
  EXPECT_EQ(activeUsersText(*second), "Ann (1111);");
  // Ordinary reads pass over it, and the area is as it was.
  EXPECT_TRUE(first->deletedHidden());
  // This handle still hides deleted records, so a table holding only the list record looks empty.
  second->goTop();
  EXPECT_TRUE(second->eof());
  second->setDeletedHidden(false);
  second->goTop();
  ASSERT_FALSE(second->eof());
  EXPECT_TRUE(second->deleted());
  EXPECT_EQ(second->get("AcctID").text(), "%UsrName");
  EXPECT_EQ(second->get("ApptDate").text(), "        ");
  EXPECT_TRUE(first->lockedRecords().empty());
}

TEST_F(UserList, UsersComeAndGoInOrder) {
  as("Ann");
  LOGINUSERNAME(*first, stationA);
  as("Bob");
  LOGINUSERNAME(*second, stationB);
  as("Carl");
  LOGINUSERNAME(*second, stationB);
  EXPECT_EQ(activeUsersText(*first), "Ann (1111);Bob (2222);Carl (2222);");
  as("Bob");
  // Carl is on the same station, so the entry is removed by name and station together.
  LOGOUTUSERNAME(*second, stationB);
  EXPECT_EQ(activeUsersText(*first), "Ann (1111);Carl (2222);");
  EXPECT_EQ(second->recCount(), 1u);
  EXPECT_TRUE(pauses.empty());
}

// A list torn by a crash keeps no station from starting or ending: it names nobody and the next
// sign-in writes it anew.
TEST_F(UserList, AListWhoseTextCannotBeReadIsWrittenAnew) {
  as("Ann");
  LOGINUSERNAME(*first, stationA);
  // The list record must be made visible before the handle can be placed on it to damage its memo.
  first->setDeletedHidden(false);
  first->goTop();
  test::damageMemoOf(*first, first->recNo(), "Schedule");
  EXPECT_EQ(activeUsersText(*second), "");
  as("Bob");
  LOGINUSERNAME(*second, stationB);
  EXPECT_EQ(activeUsersText(*first), "Bob (2222);");
  LOGOUTUSERNAME(*second, stationB);
  EXPECT_EQ(activeUsersText(*first), "");
  EXPECT_EQ(second->recCount(), 1u);
}

TEST_F(UserList, NamesMatchAsWholeNames) {
  as("Joann");
  LOGINUSERNAME(*first, stationA);
  // Same station on purpose: "Ann (1111);" is then the tail of "Joann (1111);", which a plain text
  // search would hit.
  as("Ann");
  LOGINUSERNAME(*second, stationA);
  EXPECT_EQ(activeUsersText(*first), "Joann (1111);Ann (1111);");
  LOGOUTUSERNAME(*second, stationA);
  EXPECT_EQ(activeUsersText(*first), "Joann (1111);");
}

TEST_F(UserList, SameUserOnASecondStation) {
  as("Ann");
  LOGINUSERNAME(*first, stationA);
  LOGINUSERNAME(*second, stationB);  // already listed: not added again
  EXPECT_EQ(activeUsersText(*first), "Ann (1111);");
  LOGOUTUSERNAME(*second, stationB);  // the second station's entry is not there
  EXPECT_EQ(activeUsersText(*first), "Ann (1111);");
  LOGOUTUSERNAME(*first, stationA);
  EXPECT_EQ(activeUsersText(*first), "");
}

TEST_F(UserList, RecordLockedElsewhereGivesTenSilentTriesAndNoChange) {
  as("Ann");
  LOGINUSERNAME(*first, stationA);
  second->setDeletedHidden(false);
  second->goTop();
  ASSERT_TRUE(second->rlock());

  as("Bob");
  LOGINUSERNAME(*first, stationB);
  // Ten tries, each followed by a pause of 100 hundredths, one second; the sign-out below adds ten
  // more.
  EXPECT_EQ(pauses, std::vector<int>(10, 100));
  as("Ann");
  LOGOUTUSERNAME(*first, stationA);
  EXPECT_EQ(pauses.size(), 20u);
  second->unlock();
  EXPECT_EQ(activeUsersText(*first), "Ann (1111);");

}

TEST_F(UserList, EntriesWrittenWhileWaitingForTheLockAreKept) {
  as("Ann");
  LOGINUSERNAME(*first, stationA);
  second->setDeletedHidden(false);
  // The other station holds the record and writes an entry of its own before it lets go.
  auto otherStationWrites = [this](const std::string& entry) {
    second->goTop();
    ASSERT_TRUE(second->rlock());
    // Runs inside the first handle's wait, so the write lands between its failed try and the next
    // one. Once the lock is released, later calls do nothing.
    userListPause() = [this, entry](int) {
      if (second->lockedRecords().empty()) return;
      second->put("Schedule", Value(second->get("Schedule").text() + entry));
      second->unlock();
    };
  };
  otherStationWrites("Carl (3333);");
  as("Bob");
  LOGINUSERNAME(*first, stationB);
  // Carl's entry survives only if the list is read after the lock is won; text read earlier would
  // overwrite it.
  EXPECT_EQ(activeUsersText(*first), "Ann (1111);Carl (3333);Bob (2222);");
  otherStationWrites("Dan (4444);");
  LOGOUTUSERNAME(*first, stationB);
  EXPECT_EQ(activeUsersText(*first), "Ann (1111);Carl (3333);Dan (4444);");
}

TEST_F(UserList, FoundByKeyOnThePersonCodeOrder) {
  // A day before the list record in the table and after it in the order.
  second->setDeletedHidden(false);
  // "%" sorts before "Z", so the list record comes first in this order though it is second in the
  // table.
  tables::indexOn(*second, "AcctID+ApptDate", "ByAcct");
  ASSERT_TRUE(second->appendBlank());
  second->put("AcctID", Value("ZZZZZZ00"));
  second->put("ApptDate", Value("20261212"));
  second->put("Schedule", Value("x"));
  second->unlock();
  as("Ann");
  LOGINUSERNAME(*second, stationA);
  as("Bob");
  LOGINUSERNAME(*second, stationB);
  EXPECT_EQ(activeUsersText(*second), "Ann (1111);Bob (2222);");
  // The day and one list record: Bob's sign-in found the existing one instead of adding another.
  EXPECT_EQ(second->recCount(), 2u);
  EXPECT_EQ(activeUsersText(*first), "Ann (1111);Bob (2222);");
}

TEST_F(UserList, RecordLockedByAnotherProcess) {
  as("Ann");
  LOGINUSERNAME(*first, stationA);
  // Another process holds the lock of record 1 (the table's lock offsets) for two seconds.
  const std::string script =
      "import fcntl, sys, time\n"
      "f = open(\"" + folder.file("VTLData.DBF").string() + "\", \"r+b\")\n"
      "fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 0x7FFFFFFE - 1)\n"
      "print(\"locked\", flush=True)\n"
      "time.sleep(2)\n";
  FILE* peer = popen(("/usr/bin/python3 -c '" + script + "'").c_str(), "r");
  ASSERT_NE(peer, nullptr);
  char line[32] = {};
  // Blocks until the peer reports its lock, so the sign-in below cannot run ahead of it.
  ASSERT_NE(fgets(line, sizeof line, peer), nullptr);
  ASSERT_EQ(std::string(line), "locked\n");

  as("Bob");
  LOGINUSERNAME(*first, stationB);
  EXPECT_EQ(pauses, std::vector<int>(10, 100));
  // Waits for the peer to exit, which frees its lock, so the repeated sign-in succeeds.
  pclose(peer);
  EXPECT_EQ(activeUsersText(*first), "Ann (1111);");
  LOGINUSERNAME(*first, stationB);
  EXPECT_EQ(activeUsersText(*first), "Ann (1111);Bob (2222);");
}

TEST_F(UserList, NothingHappensWithoutAListRecord) {
  as("Ann");
  // Unlike sign-in, sign-out creates no list record when there is none.
  LOGOUTUSERNAME(*first, stationA);
  EXPECT_EQ(first->recCount(), 0u);
  EXPECT_EQ(activeUsersText(*first), "");
}

}  // namespace
}  // namespace vt
