// A station frozen in the middle of a save (a suspended laptop, a hung share) holds a lock over a
// whole file for as long as it stays so: a memo file's allocation, an index file's lock. Every
// save of another station that needs that file is refused after the engine's wait, and the user is
// told which file is held, that the station holding it may have stopped in the middle of a save,
// and to wake or restart it; a day is "being changed at another station" only where that day's own
// record is the one held. Once the frozen station is woken or ended, every save goes in and
// nothing saved before is lost.

#include <chrono>
#include <functional>

#include "clients/client_editor_state.h"
#include "clients/client_store.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "data/todo_list.h"
#include "data_fixture.h"
#include "frozen_station.h"
#include "platform/tables/sharing.h"
#include "platform/tables/work_area.h"
#include "views/common/schedule_store.h"

namespace vt::test {
namespace {

using tables::FaultyWrites;
using tables::Value;
using tables::WorkArea;

const Date kFrozenDay = Date::fromYmd(2024, 1, 2);  // the day the frozen station saves
const Date kOtherDay = Date::fromYmd(2024, 1, 3);
const Date kNewDay = Date::fromYmd(2024, 1, 5);

class SavesBesideAFrozenStation : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.Show_ToDo_List = true;
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    appendClients(dataTables().select(kClientAlias), {{"SMTH0001", "John", "Smith"}, {"JONS0001", "Mary", "Jones"}});
    for (Date d : {kFrozenDay, kOtherDay}) ASSERT_EQ(storeDay("BERG", d, "as first stored"), StoreOutcome::Stored);
    loadToDoList("Me", {800, 600});
    addToDoItem("call the bank");
    ASSERT_TRUE(storeToDoList());
  }
  void TearDown() override {
    tables::setLongestWaitOnAStation(std::chrono::seconds(10));
    DataFolderTest::TearDown();
  }

  StoreOutcome storeDay(const char* person, Date d, const std::string& text) {
    StoreHooks h;
    h.pause = [](int) {};
    h.alert = [this](const std::string& t) { alerts.push_back(t); };
    return ScheduleStore(dataTables().select(kScheduleAlias), h).storeDay(person, d, text, nullptr);
  }
  std::string dayText(const char* person, Date d) {
    return ScheduleStore(dataTables().select(kScheduleAlias)).readDay(person, d).value_or("(none)");
  }
  // The client editor's save of a new client, or of Mary Jones's notes.
  bool saveClient(bool isNew, const std::string& comments = {}) {
    ClientStoreHooks h;
    h.pause = [](int) {};
    h.alert = [this](const std::string& t) { alerts.push_back(t); };
    h.notice = h.alert;
    h.exportClient = [](bool) {};
    ClientForm f;
    f.clientId = isNew ? "" : "JONS0001";
    f.firstName = isNew ? "Ann" : "Mary";
    f.lastName = isNew ? "Baker" : "Jones";
    f.comments = comments;
    ClientEditorState state;
    state.lIsNewClient = isNew;
    state.lClientNotesField = true;
    bool added = false;
    return ClientStore(dataTables().select(kClientAlias), h).SAVECLIENTDATA(f, state, added);
  }
  std::string clientNotes(const char* code) {
    WorkArea& clients = dataTables().select(kClientAlias);
    clients.setOrder("ClientCode");
    return clients.seek(Value(code)) ? clients.get("Comments").text() : "(none)";
  }
  // A handle of the other station's own (a child born with this station's handles leaves them be:
  // it shares their locks).
  std::unique_ptr<WorkArea> own(const char* table) {
    auto area = WorkArea::open(folder.file(std::string(table) + ".DBF"), "Frozen");
    area->setDeletedHidden(true);
    return area;
  }
  bool storeToDo() {
    std::string refusal;
    const bool stored = storeToDoList({3, 1}, &refusal);
    if (!refusal.empty()) alerts.push_back(refusal);
    return stored;
  }
  std::string toDoOf(const char* user) {
    WorkArea& todo = dataTables().select(kToDoAlias);
    for (todo.goTop(); !todo.eof(); todo.skip())
      if (PadR(todo.get("UserName").text(), 16) == toDoUserKey(user)) {
        std::string items;
        const Value list = todo.get("ItemList");
        for (const Value& item : list.list()) items += (items.empty() ? "" : ";") + item.text();
        return items;
      }
    return "(none)";
  }
};

TEST_F(SavesBesideAFrozenStation, AreToldWhichFileIsHeldAndGoInOnceTheStationIsWokenOrEnded) {
  struct Case {
    const char* where;
    FaultyWrites::Counted counted;
    std::function<void(FaultyWrites&)> station;  // its save, stopped at the first counted write
    std::function<void()> refused;               // this station's saves, each refused
    std::vector<const char*> held;               // the file each refused save names
    std::function<void()> saved;  // the same saves once the station is gone, and what they stored
    bool wake;                    // the station woken, else ended
    std::function<void()> kept;   // what the station saved, where it was woken
  };
  // A stored day and a new one.
  const auto daySaves = [this](Date newDay) {
    return [this, newDay] {
      EXPECT_EQ(storeDay("BERG", kOtherDay, "changed here"), StoreOutcome::Held);
      EXPECT_EQ(storeDay("DANA", newDay, "a new day"), StoreOutcome::Held);
    };
  };
  const auto daysSaved = [this](Date newDay) {
    return [this, newDay] {
      EXPECT_EQ(storeDay("BERG", kOtherDay, "changed here"), StoreOutcome::Stored);
      EXPECT_EQ(storeDay("DANA", newDay, "a new day"), StoreOutcome::Stored);
      EXPECT_EQ(dayText("BERG", kOtherDay), "changed here");
      EXPECT_EQ(dayText("DANA", newDay), "a new day");
    };
  };
  const Case cases[] = {
      {"the schedule memo file's allocation", FaultyWrites::Counted::MemoFiles,
       [this](FaultyWrites& files) {
         const auto days = own("VTLData");
         files.arm(1);
         ScheduleStore(*days).storeDay("BERG", kFrozenDay, "changed at the frozen station", nullptr);
       },
       [&] {
         daySaves(kNewDay)();
         // The day the frozen station holds is the one day that is being changed there.
         EXPECT_EQ(storeDay("BERG", kFrozenDay, "changed here too"), StoreOutcome::Locked);
         // A new client needs nothing of the schedule's files but to read the days.
         EXPECT_TRUE(saveClient(true));
       },
       // A new day needs the table's lock first, which the day the station holds keeps from it.
       {"VTLData.FPT", "VTLData.DBF"}, daysSaved(kNewDay), true,
       [this] { EXPECT_EQ(dayText("BERG", kFrozenDay), "changed at the frozen station"); }},
      {"the schedule index's lock", FaultyWrites::Counted::IndexFiles,
       [this](FaultyWrites& files) {
         const auto days = own("VTLData");
         // Stopped once it marked the index as being changed and moved its counter: every
         // reader of it waits then.
         files.arm(3);
         ScheduleStore(*days).storeDay("CARL", kFrozenDay, "a day of the frozen station", nullptr);
       },
       daySaves(kNewDay + 1), {"VTLData.CDX", "VTLData.CDX"}, daysSaved(kNewDay + 1), false, [] {}},
      {"the client memo file's allocation", FaultyWrites::Counted::MemoFiles,
       [this](FaultyWrites& files) {
         const auto clients = own("Clients");
         clients->goTo(1);
         if (!clients->rlock()) return;
         files.arm(1);
         clients->put("Comments", Value(std::string("noted at the frozen station")));
         clients->unlock();
       },
       [this] { EXPECT_FALSE(saveClient(false, "noted here")); }, {"Clients.FPT"},
       [this] {
         EXPECT_TRUE(saveClient(false, "noted here"));
         EXPECT_EQ(clientNotes("JONS0001"), "noted here");
       },
       true, [this] { EXPECT_EQ(clientNotes("SMTH0001"), "noted at the frozen station"); }},
      {"the to-do memo file's allocation", FaultyWrites::Counted::MemoFiles,
       [this](FaultyWrites& files) {
         const auto todo = own(kToDoTable);
         if (!todo->appendBlank()) return;
         todo->put("UserName", Value(toDoUserKey("Other")));
         files.arm(1);
         todo->put("ItemList", Value(tables::ValueList{Value("order paper")}));
         todo->unlock();
       },
       [this] {
         addToDoItem("write the report");
         EXPECT_FALSE(storeToDo());
       },
       {"VTLToDo.FPT"},
       [this] {
         EXPECT_TRUE(storeToDo());
         EXPECT_EQ(toDoOf("Me"), "call the bank;write the report");
       },
       false, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    FrozenStation other(c.counted, c.station);
    ASSERT_TRUE(other.stopped());
    tables::setLongestWaitOnAStation(std::chrono::milliseconds(300));
    alerts.clear();
    c.refused();
    std::vector<std::string> told;
    for (const char* file : c.held) told.push_back(heldElsewhereText(file, HeldWhen::Saving));
    EXPECT_EQ(alerts, told);
    if (c.wake)
      EXPECT_TRUE(other.wake());
    else
      other.kill();
    tables::setLongestWaitOnAStation(std::chrono::seconds(10));
    alerts.clear();
    c.saved();
    c.kept();
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    // Nothing saved before is lost, at this station nor at one that starts now.
    for (const bool started : {false, true}) {
      if (started) {
        dataTables().closeAll();
        ASSERT_TRUE(OPENSYSTEMDATAFILES());
      }
      for (Date d : {kFrozenDay, kOtherDay}) EXPECT_NE(dayText("BERG", d), "(none)");
      for (const char* code : {"SMTH0001", "JONS0001", "BKRN0001"}) EXPECT_NE(clientNotes(code), "(none)") << code;
      EXPECT_TRUE(toDoOf("Me").starts_with("call the bank"));
    }
  }
}

}  // namespace
}  // namespace vt::test
