// The client look-ups' pure parts: the envelope block and its placement, the duplicate decision,
// the card text and its clamp, the type-ahead search step, deleting clients and the spare records.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "clients/client_autofind.h"
#include "clients/client_card.h"
#include "clients/client_duplicates.h"
#include "clients/client_envelope.h"
#include "clients/client_removal.h"
#include "clients/client_rows.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "data_fixture.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class ClientLookups : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.cClientLabel = "Client";
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  }
  WorkArea& clients() { return dataTables().select("Clients"); }
  WorkArea& schedule() { return dataTables().select(kScheduleAlias); }
  void set(const char* name, const Value& v) {
    ASSERT_TRUE(clients().rlock());
    clients().put(name, v);
    clients().unlock();
  }
  ClientStoreHooks quietStore() {
    ClientStoreHooks h;
    h.pause = [this](int) { ++pauses; };
    h.trace = [this](const std::string& t, const std::string&) { traces.push_back(t); };
    h.debugging = [] { return true; };
    return h;
  }
  int pauses = 0;
  std::vector<std::string> traces;
};

TEST_F(ClientLookups, EnvelopeBlockAndPlacement) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}});
  clients().goTo(1);
  set("Address1", Value("1 Main St"));
  set("City", Value("Boston"));
  set("State", Value("MA"));
  set("ZipCode", Value("02134"));
  auto block = envelopeBlock(clients(), false);
  ASSERT_TRUE(block);
  EXPECT_EQ(*block, (std::vector<std::string>{"John Smith", "1 Main St", "Boston, MA   02134"}));
  const auto lines = envelopeLines(*block, {4.5, 2}, 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "Boston, MA   02134");
  EXPECT_EQ(lines[0].at.x, 1143);
  EXPECT_EQ(lines[0].at.y, 508);
  EXPECT_EQ(lines[2].at.y, 508 + 120);  // the name, 120 above
  EXPECT_EQ(lines[2].at.x, 1143);
  const auto turned = envelopeLines(*block, {4.5, 2}, 1);
  EXPECT_EQ(turned[2].at.x, 1143 + 120);
  EXPECT_EQ(turned[2].at.y, 508);
  EXPECT_EQ(envelopeLines(*block, {4.5, 2}, 2)[2].at.y, 508 + 120);

  // The United Kingdom: no state needed, none printed.
  set("State", Value(""));
  EXPECT_FALSE(envelopeBlock(clients(), false));
  block = envelopeBlock(clients(), true);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->back(), "Boston  02134");
  // An empty first name leaves the last name alone; a missing address refuses.
  set("FirstName", Value(""));
  EXPECT_EQ(envelopeBlock(clients(), true)->front(), "Smith");
  set("Address1", Value(""));
  EXPECT_FALSE(envelopeBlock(clients(), true));
}

TEST_F(ClientLookups, DuplicateDecision) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith", "5551112222"},
                            {"DOEJ0001", "John Paul", "Doe", ""},
                            {"BRWN0001", "Ann", "Brown", "5559998888"}});
  clients().goTo(1);
  set("DOB", Value(Date::fromYmd(1970, 5, 1)));
  set("ZipCode", Value("02134-1234"));
  set("EMail", Value("John@X.com "));

  auto entry = [](const char* first, const char* last) {
    DuplicateEntry e;
    e.firstName = first;
    e.lastName = last;
    return e;
  };
  const std::string tail = " was Found!| |Do You Want to Add this Record Anyway?";
  // Nothing stored under the name or the numbers: no box.
  EXPECT_FALSE(duplicateMessage(clients(), entry("Mary", "Jones")));
  // A typed business number stored as another client's home number.
  DuplicateEntry e = entry("Mary", "Jones");
  e.busPhone = "5559998888";
  EXPECT_EQ(*duplicateMessage(clients(), e), "A Client Record with the Same \r\nWork Phone Number" + tail);
  EXPECT_EQ(Trim(clients().get("ClientID").text()), "BRWN0001");
  // The name key holds the first word only: "John Paul Smith" finds "John Smith".
  EXPECT_EQ(*duplicateMessage(clients(), entry("John Paul", "Smith")), "A Client Record with the Same First and Last Names" + tail);
  EXPECT_FALSE(duplicateMessage(clients(), entry("John", "Doe")));
  // The typed last name is trimmed for the key, as the tag's is.
  EXPECT_TRUE(duplicateMessage(clients(), entry("John", "Smith   ")));
  struct Case {
    const char* what;
    std::function<void(DuplicateEntry&)> fill;
  };
  for (const Case& c : {Case{"Date of Birth", [](DuplicateEntry& d) { d.dob = Date::fromYmd(1970, 5, 1); }},
                        Case{"Zip Code", [](DuplicateEntry& d) { d.zipCode = "02134"; }},
                        Case{"E\xFAMail", [](DuplicateEntry& d) { d.eMail = " john@x.COM"; }}}) {
    DuplicateEntry d = entry("John", "Smith");
    c.fill(d);
    EXPECT_EQ(*duplicateMessage(clients(), d), std::string("A Client Record with the Same Name and ") + c.what + tail);
  }
  // The phone check off: the same typed home number is compared after the name.
  s.lUseTelephoneCheck = false;
  apply();
  DuplicateEntry home = entry("John", "Smith");
  home.dayPhone = "5551112222";
  EXPECT_EQ(*duplicateMessage(clients(), home), "A Client Record with the Same Name and Home Phone Number" + tail);
  // An e-mail column with its own picture takes no part.
  s.aEMailField.pictureSet = true;
  apply();
  DuplicateEntry mail = entry("John", "Smith");
  mail.eMail = "john@x.com";
  EXPECT_EQ(*duplicateMessage(clients(), mail), "A Client Record with the Same First and Last Names" + tail);
}

TEST_F(ClientLookups, CardTextAndSize) {
  appendClients(clients(), {{"SMTH0001", "John", ""}});
  clients().goTo(1);
  set("State", Value("MA"));
  set("ZipCode", Value("02134"));
  set("CellPhone", Value("5551234567"));
  s.Show_Client_Codes = true;
  s.lIsAustralian = true;
  apply();
  EXPECT_EQ(clientCardText(clients()), "John\r\nMA  02134\r\nMobile: (555) 123-4567\r\nClient Code: SMTH0001");
  s.Show_Client_Codes = false;
  s.lIsAustralian = false;
  apply();
  set("LastName", Value("Smith"));
  set("FirstName", Value(""));
  set("City", Value("Boston"));
  EXPECT_EQ(clientCardText(clients()), " Smith\r\nBoston, MA 02134\r\nCell: (555) 123-4567\r\n");
  set("City", Value(""));
  set("State", Value(""));
  EXPECT_EQ(clientCardText(clients()), " Smith\r\nCell: (555) 123-4567\r\n");

  // A line over 40 characters counts twice for the height and is drawn once.
  const CardLines card = clientCardLines(std::string(42, 'x') + "\r\n");
  EXPECT_EQ(card.count, 2);
  EXPECT_EQ(card.lines[0], std::string(42, 'x'));
  EXPECT_EQ(clientCardSize(100, 14, 3), (Size{113, 55}));
}

// The steps on the tag Name, and again with the index set aside as damaged, in the rows read in
// name order.
TEST_F(ClientLookups, AutoFindSteps) {
  appendClients(clients(), {{"ADMS0001", "Ann", "Adams"}, {"SMTH0001", "John", "Smith"}, {"SMTH0002", "Zoe", "Smith"}});
  struct Case {
    const char* name;
    FindKey key;
    FindField field;
    bool eofBefore;
    const char* text;
    int from, to;
    std::optional<bool> miss;
    bool clink;
  };
  const Case cases[] = {
      {"first letter completes", FindKey::Other, {"s", 2, false}, false, "Smith, John", 2, 12, false, false},
      {"typing on", FindKey::Other, {"Sm", 3, false}, false, "Smith, John", 3, 12, false, false},
      {"backspace after completion", FindKey::Backspace, {"Sm", 3, false}, false, "Smith, John", 2, 12, false, false},
      {"backspace on one character", FindKey::Backspace, {"S", 2, false}, false, "", 1, 1, std::nullopt, false},
      {"first miss", FindKey::Other, {"Smx", 4, false}, false, "Smx", 4, 4, true, true},
      {"second miss drops", FindKey::Other, {"Smxy", 5, true}, true, "Smx", 5, 4, std::nullopt, true},
      {"one character miss stays", FindKey::Other, {"q", 2, false}, false, "q", 2, 2, true, true},
      {"backspace after a miss", FindKey::Backspace, {"Sm", 3, true}, true, "Smith, John", 3, 12, false, false},
  };
  const auto steps = [&](const ClientRows* byName) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      if (c.eofBefore) clients().goTo(clients().recCount() + 1);
      else clients().goTop();
      const FindStep step = AUTOFIND(clients(), c.key, c.field, false, byName);
      EXPECT_TRUE(step.result);
      EXPECT_EQ(step.text, c.text);
      EXPECT_EQ(step.selectFrom, c.from);
      EXPECT_EQ(step.selectTo, c.to);
      EXPECT_EQ(step.missColours, c.miss);
      EXPECT_EQ(step.clink, c.clink);
      if (step.missColours) {
        EXPECT_EQ(step.redrawList, !*step.missColours);
      }
    }
    // Esc ends; Enter ends on a current client only.
    clients().goTop();
    EXPECT_FALSE(AUTOFIND(clients(), FindKey::Esc, {"", 1, false}, false, byName).result);
    EXPECT_FALSE(AUTOFIND(clients(), FindKey::Enter, {"", 1, false}, false, byName).result);
    clients().goTo(clients().recCount() + 1);
    EXPECT_TRUE(AUTOFIND(clients(), FindKey::Enter, {"Smx", 4, true}, false, byName).result);
    // The find dialog's Down steps to the next name, cursor at the end; Up back, and not above the top.
    AUTOFIND(clients(), FindKey::Other, {"s", 2, false}, true, byName);
    const FindStep down = AUTOFIND(clients(), FindKey::Down, {"S", 2, false}, true, byName);
    EXPECT_EQ(down.text, "Smith, Zoe");
    EXPECT_EQ(down.selectFrom, 11);
    EXPECT_EQ(down.selectTo, 11);
    EXPECT_EQ(AUTOFIND(clients(), FindKey::Up, {"S", 2, false}, true, byName).text, "Smith, John");
    AUTOFIND(clients(), FindKey::Other, {"a", 2, false}, true, byName);
    EXPECT_EQ(AUTOFIND(clients(), FindKey::Up, {"A", 2, false}, true, byName).text, "Adams, Ann");
    // Up or Down in an empty field neither steps nor searches.
    const uint32_t at = clients().recNo();
    EXPECT_EQ(AUTOFIND(clients(), FindKey::Down, {"", 1, false}, true, byName).text, "");
    EXPECT_EQ(clients().recNo(), at);
  };
  {
    SCOPED_TRACE("on the tag");
    steps(nullptr);
  }
  // Zoe Smith first in the table, Ann Adams last: the rows, not the records, give the order.
  ASSERT_TRUE(clients().setIndexesAside("damaged"));
  clients().setOrder(size_t(0));
  clients().goTo(1);
  ASSERT_TRUE(clients().rlock());
  clients().put("FirstName", Value("Zoe"));
  clients().put("LastName", Value("Smith"));
  clients().unlock();
  clients().goTo(3);
  ASSERT_TRUE(clients().rlock());
  clients().put("FirstName", Value("Ann"));
  clients().put("LastName", Value("Adams"));
  clients().unlock();
  const ClientRows rows(clients(), ClientRows::NameOrder{});
  {
    SCOPED_TRACE("in the rows read without the index");
    steps(&rows);
  }
}

class ClientDelete : public ClientLookups {
 protected:
  void SetUp() override {
    ClientLookups::SetUp();
    appendClients(clients(), {{"SMTH0001", "John", "Smith"}, {"JONS0001", "Mary", "Jones"}});
    // A past day of another person holds John Smith.
    ASSERT_TRUE(schedule().appendBlank());
    schedule().put("AcctID", Value("P2"));
    schedule().put("ApptDate", Value("19990101"));
    schedule().put("Schedule", Value("x SMTH0001 y"));
    schedule().unlock();
    clients().setOrder("ClientCode");
    clients().seek(Value("SMTH0001"));
  }
  ClientDeleteHooks hooks() {
    ClientDeleteHooks h;
    h.confirm = [this](const std::string& t) {
      questions.push_back(t);
      return answer;
    };
    h.alert = [this](const std::string& t) { told.push_back(t); };
    h.clink = [this] { ++clinks; };
    h.whistle = [this] { ++whistles; };
    h.reset = [this] { ++resets; };
    h.clearAppointments = [this](const std::string& code, const std::string& person, std::exception_ptr&) {
      cleared.push_back(code + "|" + person);
      // The entries go, as the clearing takes them out of every day it can change.
      if (clearResult == 0)
        for (schedule().goTop(); !schedule().eof(); schedule().skip()) {
          EXPECT_TRUE(schedule().rlock());
          schedule().put("Schedule", Value("x y"));
          schedule().unlock();
        }
      return clearResult;
    };
    h.store = quietStore();
    return h;
  }
  bool answer = true;
  int clearResult = 0, clinks = 0, whistles = 0, resets = 0;
  std::vector<std::string> questions, told, cleared;
};

TEST_F(ClientDelete, RefusedWithoutTheRight) {
  s.lRemove_Appointments = false;
  apply();
  EXPECT_FALSE(deleteClientRecord(clients(), schedule(), false, hooks()));
  EXPECT_EQ(told, (std::vector<std::string>{
                      "One or More Scheduled Appointments|Was Found for John Smith!||Delete Request Denied."}));
  EXPECT_EQ(Trim(clients().get("ClientID").text()), "SMTH0001");
  EXPECT_TRUE(clients().lockedRecords().empty());
}

TEST_F(ClientDelete, WithTheRightTheAppointmentsGoAndTheCodeIsFreed) {
  EXPECT_TRUE(deleteClientRecord(clients(), schedule(), false, hooks()));
  EXPECT_EQ(questions, (std::vector<std::string>{"Scheduled Appointments Found!|Delete All Appointments for |John Smith?"}));
  EXPECT_EQ(cleared, (std::vector<std::string>{"SMTH0001|"}));
  EXPECT_EQ(resets, 1);
  clients().setDeletedHidden(false);
  clients().goTo(1);
  EXPECT_EQ(clients().get("ClientID").text(), std::string(kRetiredKey));
  EXPECT_TRUE(clients().deleted());
  clients().setDeletedHidden(true);
  ClientStore store(clients(), quietStore());
  EXPECT_EQ(store.NEWCLIENTCODE("Jim", "Smith"), "SMTH0001") << "no day books the code any more";
}

TEST_F(ClientDelete, LockedDaysKeepTheClientAndTellTheUser) {
  clearResult = 1;
  EXPECT_FALSE(deleteClientRecord(clients(), schedule(), false, hooks()));
  EXPECT_EQ(told, (std::vector<std::string>{"Some Days Are in Use at Another Station.|John Smith Was Not Deleted."}));
  clients().goTo(1);
  EXPECT_EQ(Trim(clients().get("ClientID").text()), "SMTH0001");
  EXPECT_EQ(resets, 0);
}

TEST_F(ClientDelete, NoAppointmentsAsksPlainlyAndNewClientsClink) {
  clients().seek(Value("JONS0001"));
  answer = false;
  EXPECT_FALSE(deleteClientRecord(clients(), schedule(), false, hooks()));
  EXPECT_EQ(questions, (std::vector<std::string>{"Are You Sure You Want to|Delete Mary Jones?"}));
  EXPECT_FALSE(deleteClientRecord(clients(), schedule(), true, hooks()));
  EXPECT_EQ(clinks, 1);
  // A record held by another station: twenty tries, a whistle, nothing changed.
  auto other = WorkArea::open(folder.file("Clients.DBF"), "Other");
  other->goTo(clients().recNo());
  ASSERT_TRUE(other->rlock());
  EXPECT_FALSE(deleteClientRecord(clients(), schedule(), false, hooks()));
  EXPECT_EQ(whistles, 1);
  EXPECT_EQ(pauses, 20);
}

TEST_F(ClientLookups, SpareRecords) {
  EXPECT_EQ(addingClientsText(20), "Adding 20 Clients.");
  EXPECT_EQ(clientsAddedText(1500), "1,500 Clients Added.");
  int steps = 0;
  SpareRecordHooks h;
  h.advance = [&] { ++steps; };
  h.pause = [](int) {};
  h.store = quietStore();
  EXPECT_EQ(addSpareClients(clients(), 20, h), 20);
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(clients().recCount(), 20u);
  EXPECT_FALSE(clients().fileLocked());
  EXPECT_TRUE(clients().lockedRecords().empty());
  clients().setDeletedHidden(false);
  clients().goTo(20);
  EXPECT_TRUE(clients().deleted());
  EXPECT_EQ(clients().get("ClientID").text(), std::string(kRetiredKey));
  // A record lock held elsewhere: the table lock fails, nothing is added, no lock is left.
  auto other = WorkArea::open(folder.file("Clients.DBF"), "Other");
  other->goTo(3);
  ASSERT_TRUE(other->rlock());
  EXPECT_EQ(addSpareClients(clients(), 20, h), -1);
  EXPECT_EQ(clients().recCount(), 20u);
  EXPECT_EQ(clientFileNotLockedText(), "Client File Could Not Be Locked!");
  other->unlock();
  EXPECT_TRUE(other->flock());  // nothing of ours left locked
}

}  // namespace
}  // namespace vt::test

namespace vt::test {
namespace {

TEST_F(ClientLookups, ListRowsFollowTheNameTag) {
  appendClients(clients(), {{"A1", "zoe", "smith"}, {"A2", "Ann", ""}, {"A3", "Bob", "Smith"},
                            {"A4", "\xC9mile", "\xE9tienne"}, {"A5", "Al", "Smith"}, {"A6", "Bob", "Smith"},
                            {"A7", "Cy", "Oh"}, {"A8", "Bartholomew", "Featherstonehaugh"},
                            {"A9", "Barthold", "Featherstonehaugh"},  // the same first 24 of the key
                            {"B1", "Ann", "\x82z"}, {"B2", "Ann", "\x90" "a"}});  // e and E acute in code page 437
  clients().goTo(7);
  ASSERT_TRUE(clients().rlock());
  clients().deleteRecord();
  clients().unlock();
  clients().setOrder("Name");
  std::vector<uint32_t> walked;
  for (clients().goTop(); !clients().eof(); clients().skip()) walked.push_back(clients().recNo());
  clients().goTo(3);
  ClientRows rows(clients());
  std::vector<uint32_t> listed;
  for (int r = 1; r <= rows.size(); ++r) listed.push_back(rows.record(r));
  EXPECT_EQ(listed, walked);
  EXPECT_EQ(rows.size(), 10);
  EXPECT_EQ(rows.rowOf(10), rows.rowOf(11) + 1);  // \x82 is upper-cased to \x90 in the key
  EXPECT_EQ(clients().recNo(), 3u);  // reading rows leaves the table where it stood
  EXPECT_EQ(rows.rowOf(9), rows.rowOf(8) + 1);
  EXPECT_EQ(rows.name(rows.rowOf(9)), "Featherstonehaugh, Barthold");
  EXPECT_EQ(rows.name(rows.rowOf(3)), "Smith, Bob");
  EXPECT_EQ(rows.name(rows.rowOf(2)), "Ann");
  EXPECT_EQ(clients().recNo(), 3u);
}


// The rows are made as one moment beside another station that renames the first, a middle and the
// last client of the name order again and again, each to the other end of the order and back, in
// a small table and in one larger than a read of the pass: every list holds every client once,
// in name order, each under a name it had.
TEST_F(ClientLookups, ListRowsMadeBesideAStationRenamingClientsHoldEveryClientOnceInOrder) {
  for (const int count : {40, 5000}) {
    SCOPED_TRACE(count);
    dataTables().closeAll();
    std::filesystem::remove(folder.file("Clients.DBF"));
    std::filesystem::remove(folder.file("Clients.FPT"));
    std::filesystem::remove(folder.file("Clients.CDX"));
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    std::vector<std::string> lasts;
    for (int i = 1; i <= count; ++i) {
      char last[16];
      std::snprintf(last, sizeof last, "Kent%05d", i);
      lasts.push_back(last);
      ASSERT_TRUE(clients().appendBlank());
      clients().put("ClientID", Value("C" + std::to_string(i)));
      clients().put("FirstName", Value(std::string("Ann")));
      clients().put("LastName", Value(lasts.back()));
      clients().unlock();
    }
    const uint32_t moved[] = {1, uint32_t(count / 2), uint32_t(count)};
    const auto namesOf = [&](uint32_t r) {
      return std::vector<std::string>{lasts[r - 1] + ", Ann", "Aaron" + std::to_string(r) + ", Ann",
                                      "Zeta" + std::to_string(r) + ", Ann"};
    };
    const std::filesystem::path stop = folder.file("stop");
    std::filesystem::remove(stop);
    const pid_t child = ::fork();
    if (child == 0) {
      int status = 1;
      try {
        auto other = WorkArea::open(folder.file("Clients.DBF"), "Elsewhere");
        for (int n = 0; !std::filesystem::exists(stop); ++n)
          for (const uint32_t r : moved) {
            other->goTo(r);
            if (!other->rlock()) continue;
            const std::string last[] = {lasts[r - 1], "Aaron" + std::to_string(r), "Zeta" + std::to_string(r)};
            other->put("LastName", Value(last[(n + r) % 3]));
            other->unlock();
          }
        status = 0;
      } catch (...) {
      }
      ::_exit(status);
    }
    ASSERT_GT(child, 0);
    clients().setOrder("Name");
    std::string wrong;
    int changes = 0;
    std::string before;
    // Lists are made until the other station's renames have been seen often enough. Each list
    // holds the table as one moment while it is made, and on a loaded machine the other station
    // could get no turn between two: the next list waits until it renamed again (the table's
    // change stamp moved), and the bound is a time, not a count of lists.
    const auto givenUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    const auto stamp = [&] { return clients().table().lookAtHeader().stamp; };
    uint64_t listedAt = stamp() - 1;
    while (changes < 30 && wrong.empty() && std::chrono::steady_clock::now() < givenUp) {
      if (stamp() == listedAt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      listedAt = stamp();
      ClientRows rows(clients());
      if (rows.size() != count) wrong += " " + std::to_string(rows.size()) + " rows;";
      std::vector<int> seen(size_t(count) + 1, 0);
      for (int row = 1; row <= rows.size(); ++row) {
        const uint32_t r = rows.record(row);
        if (r < 1 || r > uint32_t(count) || ++seen[r] > 1 || rows.rowOf(r) != row) wrong += " record " + std::to_string(r) + " twice;";
        if (row > 1 && Upper(rows.name(row)) < Upper(rows.name(row - 1)))
          wrong += " " + std::string(rows.name(row - 1)) + " before " + std::string(rows.name(row)) + ";";
        const auto names = namesOf(r);
        if (std::find(names.begin(), names.end(), rows.name(row)) == names.end())
          wrong += " record " + std::to_string(r) + " as " + std::string(rows.name(row)) + ";";
      }
      const std::string now =
          rows.size() > 0 ? std::string(rows.name(1)) + "|" + std::string(rows.name(rows.size())) : "";
      if (now != before) before = now, ++changes;
    }
    { std::ofstream(stop.string()) << "stop"; }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(wrong, "");
    EXPECT_GE(changes, 30) << "the other station's renames were seen too rarely to tell";
  }
}

}  // namespace
}  // namespace vt::test
