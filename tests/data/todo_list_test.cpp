// The to-do record: user keys, titles, the start-up load and the store, over real tables.

#include <unistd.h>

#include "data/table_defs.h"
#include "data/todo_list.h"
#include "data_fixture.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::ValueList;
using tables::WorkArea;

TEST(ToDoKeys, KeysOfUserNames) {
  EXPECT_EQ(toDoUserKey("Reception"), "RECEPTION0000000");
  EXPECT_EQ(toDoUserKey("Administrator Two Ab"), "ADMINISTRATOR TW");
  EXPECT_EQ(toDoUserKey("User1"), "USER100000000000");
  EXPECT_EQ(toDoUserKey("User10"), "USER10          ");
  EXPECT_EQ(toDoZeroPaddedKey("User10"), "USER100000000000");
  EXPECT_EQ(toDoUserKey("ExactlySixteen10"), "EXACTLYSIXTEEN10");
}

// A line break ends the title, and a longer line is cut back to the last whole word within 40
// characters: 20 a's, a space and 25 b's leave just the a's. A single word of 50 has no such break
// and is cut at 40, while a word ending exactly at 40 stays whole.
TEST(ToDoTitles, FirstLineAtFortyCharacters) {
  const std::string w20(20, 'a'), w25(25, 'b'), line39(39, 'c');
  struct Case {
    std::string text;
    std::string title;
  };
  // The whole first line, as far as 40 characters take it: the list shows what its width holds.
  const Case cases[] = {
      {line39 + "\r\nsecond", line39},
      {w20 + " " + w25, w20},
      {"\r\nsecond line", ""},
      {"", ""},
      {"Call the bank", "Call the bank"},
      {"Call the bank about the standing order", "Call the bank about the standing order"},
      {std::string(50, 'x'), std::string(40, 'x')},
      {std::string(40, 'y') + " z", std::string(40, 'y')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(toDoTitle(c.text), c.title);
  }
  EXPECT_EQ(toDoEntry("Call"), std::string(1, char(249)) + "Call");
}

// Equal margins of 362 and 229 leave 300 by 310 for the window: 1024 - 2 * 362 and 768 - 2 * 229.
TEST(ToDoTitles, CentredPosition) { EXPECT_EQ(centredToDoPos({1024, 768}), (Pos{362, 229})); }

class ToDoTable : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.Show_ToDo_List = true;
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    // The state outlives a test, so it is cleared here lest items or a record number carry over.
    toDoState() = {};
  }
  WorkArea& table() { return dataTables().select(kToDoAlias); }
  // Writes the fields directly, past the load and the store, so a test can plant an older key, a
  // position off the screen or a value that is no list. The unlock lets a later store lock the
  // record.
  void appendRecord(const std::string& key, int x, int y, const Value& list) {
    WorkArea& t = table();
    ASSERT_TRUE(t.appendBlank());
    t.put("UserName", Value(key));
    t.put("Column", Value(x));
    t.put("Row", Value(y));
    t.put("ItemList", list);
    t.unlock();
  }
  static Value texts(std::initializer_list<const char*> items) {
    ValueList l;
    for (const char* i : items) l.emplace_back(i);
    return Value(l);
  }
  // Closes and opens the tables again, as a new start does.
  void reopen() {
    dataTables().closeAll();
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
  }
};

TEST_F(ToDoTable, FirstStartAppendsTheUsersRecord) {
  loadToDoList("Reception", {1024, 768});
  const ToDoState& st = toDoState();
  EXPECT_EQ(st.nToDoItems, 0);
  EXPECT_EQ(st.aToDoPos, (Pos{362, 229}));
  EXPECT_EQ(TODOLISTICON(), 1023);
  reopen();
  WorkArea& t = table();
  ASSERT_EQ(t.recCount(), 1u);
  t.goTop();
  EXPECT_EQ(t.get("UserName").text(), "RECEPTION0000000");
  EXPECT_EQ(t.get("Column").number(), 362);
  EXPECT_EQ(t.get("Row").number(), 229);
  EXPECT_EQ(t.get("ItemList"), Value(ValueList{}));
  // The next start finds it and appends nothing.
  loadToDoList("Reception", {800, 600});
  // Centring on 800 by 600 would give {250, 145}; the stored position wins over the new screen
  // size.
  EXPECT_EQ(toDoState().aToDoPos, (Pos{362, 229}));
  EXPECT_EQ(table().recCount(), 1u);
}

TEST_F(ToDoTable, StoredListAndPositionAreLoadedUnchanged) {
  appendRecord("OTHER00000000000", 1, 2, texts({"x"}));
  appendRecord("ANN0000000000000", -50, 5000, texts({"one", "two", "three"}));
  loadToDoList("Ann", {1024, 768});
  EXPECT_EQ(toDoState().nToDoItems, 3);
  EXPECT_EQ(toDoState().aToDoItems, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(toDoState().aToDoPos, (Pos{-50, 5000}));
  EXPECT_EQ(TODOLISTICON(), 1024);
  EXPECT_EQ(table().recNo(), 2u);
  EXPECT_EQ(table().recCount(), 2u);
}

// User10 has no record under the space-padded key, so the load falls back to the zero-padded one
// and copies its list into a new record. The old record stays as it was, since it is also User1's
// own.
TEST_F(ToDoTable, UsersWhoseNamesEndInZeroKeepTheirOwnRecords) {
  appendRecord("USER100000000000", 10, 10, texts({"from the older key"}));
  loadToDoList("User10", {1024, 768});
  EXPECT_EQ(toDoState().aToDoItems, (std::vector<std::string>{"from the older key"}));
  EXPECT_EQ(table().recCount(), 2u);  // now stored under the user's own key
  addToDoItem("mine");
  ASSERT_TRUE(storeToDoList());
  loadToDoList("User1", {1024, 768});
  EXPECT_EQ(toDoState().aToDoItems, (std::vector<std::string>{"from the older key"}));
  loadToDoList("User10", {1024, 768});
  EXPECT_EQ(toDoState().aToDoItems, (std::vector<std::string>{"from the older key", "mine"}));
  EXPECT_EQ(table().recCount(), 2u);
}

TEST_F(ToDoTable, EveryByteComesBackAfterAStoreAndANewLoad) {
  loadToDoList("Ann", {1024, 768});
  std::string all;
  // The counter is an int because a char could not reach 256 to end the loop. Byte 0 is left out.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  addToDoItem("first line\r\nsecond line");
  addToDoItem(all);
  addToDoItem("");
  toDoState().aToDoPos = {20000, -5000};
  ASSERT_TRUE(storeToDoList());
  // A copy, because the load below replaces the items in the state.
  const std::vector<std::string> kept = toDoState().aToDoItems;
  reopen();
  loadToDoList("Ann", {1024, 768});
  EXPECT_EQ(toDoState().aToDoItems, kept);
  EXPECT_EQ(toDoState().nToDoItems, 3);
  // The store limits each coordinate to -999 through 9999, the range four characters can hold.
  EXPECT_EQ(toDoState().aToDoPos, (Pos{9999, -999}));
  EXPECT_EQ(table().recCount(), 1u);
}

TEST_F(ToDoTable, RemovalClosesTheGap) {
  appendRecord("ANN0000000000000", 1, 1, texts({"a", "b", "c"}));
  loadToDoList("Ann", {1024, 768});
  removeToDoItem(1);
  EXPECT_EQ(toDoState().aToDoItems, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(toDoState().nToDoItems, 2);
  // Positions count from 0, so 5 lies past the end and the call changes nothing.
  removeToDoItem(5);
  EXPECT_EQ(toDoState().nToDoItems, 2);
}

TEST_F(ToDoTable, ALockedRecordIsRetriedAndNothingIsLost) {
  loadToDoList("Ann", {1024, 768});
  addToDoItem("kept");
  // Another station holds the record.
  auto other = WorkArea::open(folder.file("VTLToDo.DBF"), "Other");
  ASSERT_TRUE(other->rlock(1));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(storeToDoList({3, 20}));
  // Three tries 20 ms apart have two waits between them, hence at least 40 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
  EXPECT_EQ(toDoState().aToDoItems, (std::vector<std::string>{"kept"}));
  other->unlock();
  EXPECT_TRUE(storeToDoList({3, 20}));
  reopen();
  loadToDoList("Ann", {1024, 768});
  EXPECT_EQ(toDoState().aToDoItems, (std::vector<std::string>{"kept"}));
}

// A value that is no list loads as empty, but a store that only moves the window must not write
// that emptiness over it. Adding an item makes the list the user's own, and the next store
// replaces the old value.
TEST_F(ToDoTable, AnUnreadableListIsKeptUntilTheUserChangesIt) {
  appendRecord("ANN0000000000000", 1, 1, Value("not a list"));
  loadToDoList("Ann", {1024, 768});
  EXPECT_TRUE(toDoState().aToDoItems.empty());
  toDoState().aToDoPos = {7, 8};
  ASSERT_TRUE(storeToDoList());
  table().goTo(1);
  EXPECT_EQ(table().get("ItemList"), Value("not a list"));
  EXPECT_EQ(table().get("Column").number(), 7);
  addToDoItem("new");
  ASSERT_TRUE(storeToDoList());
  table().goTo(1);
  EXPECT_EQ(table().get("ItemList"), texts({"new"}));
}

// Opened read-only, the table refuses the append and recNo stays 0, meaning no record yet. The
// items wait in memory across the reopen, and the store then appends the record itself, once.
TEST_F(ToDoTable, AFailedFirstAppendIsMadeAtTheNextStore) {
  dataTables().close(kToDoAlias);
  dataTables().open(folder.file("VTLToDo.DBF"), kToDoAlias, {.shared = true, .readOnly = true});
  loadToDoList("Ann", {1024, 768});
  EXPECT_EQ(toDoState().recNo, 0u);
  addToDoItem("in memory");
  reopen();
  ASSERT_TRUE(storeToDoList());
  loadToDoList("Ann", {1024, 768});
  EXPECT_EQ(toDoState().aToDoItems, (std::vector<std::string>{"in memory"}));
  EXPECT_EQ(table().recCount(), 1u);
}

}  // namespace
}  // namespace vt::test
