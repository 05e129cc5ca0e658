// Saving clients: code choice, reuse of retired records, lock and append retries, the columns
// written, the exchange hook, and two stations saving clients of one name at once.

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "clients/client_editor_state.h"
#include "clients/client_store.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "data_fixture.h"
#include "platform/tables/cdx_file.h"
#include "platform/tables/index_io.h"
#include "platform/tables/work_area.h"
#include "ui/fields/picture_format.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class ClientSave : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.cClientLabel = "Patient";
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    state.lClientNotesField = state.lClientAlertField = state.lPrefPhoneField = true;
  }
  WorkArea& clients() { return dataTables().select("Clients"); }

  ClientStoreHooks hooks() {
    ClientStoreHooks h;
    h.pause = [this](int hundredths) { pauses.push_back(hundredths); };
    h.clink = [this] { ++clinks; };
    h.trace = [this](const std::string& t, const std::string& c) { traces.push_back(c + " " + t); };
    h.debugging = [] { return true; };
    h.alert = [this](const std::string& t) { alerts.push_back(t); };
    h.exportClient = [this](bool isNew) { exports.push_back(isNew); };
    h.notice = [this](const std::string& t) { notices.push_back(t); };
    h.keepMine = [this](const ClientConflict& c) {
      conflicts.push_back(c);
      return keepMineAnswer;
    };
    return h;
  }
  static ClientForm form(const char* first, const char* last) {
    ClientForm f;
    f.firstName = first;
    f.lastName = last;
    return f;
  }
  bool save(const ClientForm& f) {
    ClientStore store(clients(), hooks());
    return store.SAVECLIENTDATA(f, state, added);
  }
  std::string field(const char* name) { return Trim(clients().get(name).text()); }

  ClientEditorState state;
  bool added = false;
  std::vector<int> pauses;
  int clinks = 0;
  std::vector<std::string> traces;
  std::vector<bool> exports;
  std::vector<std::string> notices;
  std::vector<ClientConflict> conflicts;
  bool keepMineAnswer = true;
};

TEST_F(ClientSave, CodesFromNamesAndTheFirstFreeCounter) {
  struct Case {
    const char* first;
    const char* last;
    const char* code;
  };
  ClientStore store(clients(), hooks());
  for (const Case& c : {Case{"John", "Smith", "SMTH0001"}, Case{"Ali", "Eva", "VL000001"},
                        Case{"ACME Co", "", "CMC00001"}, Case{"Aeiou", "O'E-au", "00000001"},
                        Case{"j@y", "k.(l)", "KLJY0001"}, Case{"Yves", "Ryan", "RYNY0001"},
                        // Capitals whatever the letters: the code page's own, else without the accent.
                        Case{"Anne", "Lef\x8Avre", "LFVR0001"}, Case{"Luc", "C\x93t\x82", "CT\x90L0001"},
                        Case{"Hans", "M\x81ller", "M\x9ALL0001"}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(store.NEWCLIENTCODE(c.first, c.last), c.code);
  }
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}, {"SMTH0002", "Jane", "Smith"}, {"OTHR0001", "O", "T"}});
  clients().goTo(2);
  EXPECT_EQ(store.NEWCLIENTCODE("Jim", "Smith"), "SMTH0003");
  EXPECT_EQ(clients().recNo(), 2u);  // the pointer stays
  EXPECT_EQ(field("ClientID"), "SMTH0002");
  // Taken candidates are traced with their holder, the chosen one with the new name.
  EXPECT_NE(std::find(traces.begin(), traces.end(), "R+/N SMTH0002 Smith, Jane"), traces.end());
  EXPECT_NE(std::find(traces.begin(), traces.end(), "G+/N SMTH0003 Smith, Jim"), traces.end());
}

// After an import that emptied the client table, days still book the codes of the clients it
// removed: a client added in the editor never gets one of them.
TEST_F(ClientSave, ANewClientNeverGetsACodeADayStillBooks) {
  const std::string F(1, '\xB3'), T(1, '\xAE');
  WorkArea& days = dataTables().select(kScheduleAlias);
  ASSERT_TRUE(days.appendBlank());
  days.put("AcctID", Value("ANN00000"));
  days.put("ApptDate", Value("20300102"));
  days.put("Schedule", Value("540" + F + "SMTH0001" + F + "1" + F + "20" + F + T + "600" + F + "SMTH0002" + F + "1" +
                             F + "20" + F + T));
  days.unlock();
  ClientStore store(clients(), hooks());
  EXPECT_EQ(store.NEWCLIENTCODE("John", "Smith"), "SMTH0003");
  ASSERT_TRUE(save(form("John", "Smith")));
  EXPECT_TRUE(added);
  EXPECT_EQ(field("ClientID"), "SMTH0003");
}

// The phone order's tree broken under the station by another writer (its change counter moved):
// the seek by code does not read it, the new client's phone does. The index is set aside, told
// once, and the client saved, once.
TEST_F(ClientSave, ANewClientIsSavedWhereItsPhoneMeetsTheIndexBroken) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith", "5551234567"}});
  const std::filesystem::path index = folder.file("Clients.CDX");
  std::string bytes = ScratchFolder::read(index);
  const std::uint32_t header = cdx::CdxFile::open(index)->tag("Phone_1")->headerOffset();
  const std::uint32_t root = idx::getLe32(reinterpret_cast<const unsigned char*>(bytes.data() + header));
  bytes.replace(root, 512, std::string(512, '\x5A'));
  bytes[8] = static_cast<char>(bytes[8] + 1);
  folder.write("Clients.CDX", bytes);
  ClientForm f = form("Ann", "Lee");
  f.dayPhone = "5559876543";
  ASSERT_TRUE(save(f));
  EXPECT_TRUE(added);
  EXPECT_TRUE(clients().indexesAside());
  EXPECT_EQ(alerts, std::vector<std::string>{damagedIndexText("Clients.CDX")});
  auto reader = WorkArea::open(folder.file("Clients.DBF"), "Reader", {true, true, nullptr, false});
  reader->setDeletedHidden(true);
  std::vector<std::string> names;
  for (reader->goTop(); !reader->eof(); reader->skip())
    names.push_back(Trim(reader->get("LastName").text()) + " " + Trim(reader->get("DayPhone").text()));
  EXPECT_EQ(names, (std::vector<std::string>{"Smith 5551234567", "Lee 5559876543"}));
}

TEST_F(ClientSave, NewClientAppendedOrRetiredRecordReused) {
  ClientForm f = form("John", "Smith");
  f.address1 = "  12 High St  ";
  f.city = " Springfield ";
  f.state = "IL";
  f.dayPhone = "5551234567";
  f.phonePreference = "D";
  f.comments = "Likes mornings";
  f.dob = Date::fromYmd(1970, 5, 4);
  state.nClientAlert = 2;
  ASSERT_TRUE(save(f));
  EXPECT_TRUE(added);
  EXPECT_EQ(clients().recCount(), 1u);
  EXPECT_EQ(field("ClientID"), "SMTH0001");
  EXPECT_EQ(field("Address1"), "12 High St");
  EXPECT_EQ(field("City"), "Springfield");
  EXPECT_EQ(field("PrefPhone"), "D");
  EXPECT_EQ(clients().get("Comments").text(), "Likes mornings");
  EXPECT_TRUE(clients().get("Alert").logical());
  EXPECT_EQ(clients().get("DOB").date(), Date::fromYmd(1970, 5, 4));
  EXPECT_TRUE(clients().lockedRecords().empty());
  EXPECT_FALSE(clients().fileLocked());
  EXPECT_NE(std::find(traces.begin(), traces.end(), "G+/N New Client Record Appended!"), traces.end());

  // A retired record (a deleted client) is taken back, blanked and written; the table keeps its size.
  appendClients(clients(), {{"JONS0001", "Mary", "Jones"}});
  ASSERT_TRUE(clients().rlock());
  clients().put("ClientID", Value(PadR(kRetiredKey, 8)));
  clients().put("Address1", Value("old address"));
  clients().deleteRecord();
  clients().unlock();
  const uint32_t retired = clients().recNo();
  ASSERT_TRUE(save(form("Ann", "Lee")));
  EXPECT_TRUE(added);
  EXPECT_EQ(clients().recCount(), 2u);
  EXPECT_EQ(clients().recNo(), retired);
  EXPECT_FALSE(clients().deleted());
  EXPECT_EQ(field("ClientID"), "LNN00001");
  EXPECT_EQ(field("Address1"), "");
  EXPECT_NE(std::find(traces.begin(), traces.end(), "BG+/N Deleted Client Record Recalled!"), traces.end());
  EXPECT_EQ(alerts, std::vector<std::string>{});
}

TEST_F(ClientSave, StoredClientIsSoughtByItsCodeAndUpdated) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}, {"JONS0001", "Mary", "Jones"}});
  state.lIsNewClient = false;
  ClientForm f = form("Johnny", "Smith");
  f.clientId = "SMTH0001";
  clients().goTo(2);  // a look-up left the table on another client
  ASSERT_TRUE(save(f));
  EXPECT_FALSE(added);
  EXPECT_EQ(clients().recCount(), 2u);
  clients().goTo(1);
  EXPECT_EQ(field("FirstName"), "Johnny");
  EXPECT_EQ(field("ClientID"), "SMTH0001");
  clients().goTo(2);
  EXPECT_EQ(field("FirstName"), "Mary");
}

// Two clients another program wrote without a code; the second, loaded into the editor, its city
// changed and updated: it is given a code of its own name and the change lands on it, the first
// stays as it was.
TEST_F(ClientSave, AClientWithoutACodeUpdatedIsGivenOne) {
  appendClients(clients(), {{"", "Max", "Keller"}, {"", "Lena", "Vogt"}});
  clients().goTo(2);
  state.lIsNewClient = false;
  ClientForm f = form("Lena", "Vogt");
  f.loaded = clientSnapshot(clients());
  f.record = 2;
  f.city = "Z\x81rich";
  clients().goTo(1);  // a look-up left the table on the other client
  ASSERT_TRUE(save(f));
  EXPECT_TRUE(alerts.empty() && notices.empty());
  clients().goTo(2);
  EXPECT_EQ(field("ClientID"), "VGTL0001");
  EXPECT_EQ(field("City"), "Z\x81rich");
  clients().goTo(1);
  EXPECT_EQ(field("ClientID"), "");
  EXPECT_EQ(field("City"), "");
}

// The client index damaged under the running station (its head overwritten by another program):
// the user is told once, as the start names it, and the saves land, the codes sought by reading
// the table; other programs read what was saved.
TEST_F(ClientSave, ADamagedIndexIsSetAsideAndNewAndStoredClientsAreSaved) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}, {"JONS0001", "Mary", "Jones"}});
  clients().setOrder("Name");
  {
    std::fstream f(folder.file("Clients.CDX"), std::ios::in | std::ios::out | std::ios::binary);
    f.write("XXXXXXXXXXXXXXXX", 16);
  }
  ASSERT_TRUE(save(form("Jim", "Smith")));
  EXPECT_TRUE(added);
  EXPECT_EQ(field("ClientID"), "SMTH0002") << "the codes in use were read without the index";
  EXPECT_EQ(alerts, std::vector<std::string>{damagedIndexText("Clients.CDX")});

  state.lIsNewClient = false;
  ClientForm f = form("Johnny", "Smith");
  f.clientId = "SMTH0001";
  clients().goTo(2);
  ASSERT_TRUE(save(f));
  EXPECT_FALSE(added);
  EXPECT_EQ(alerts.size(), 1u) << "told once";
  EXPECT_EQ(clients().recCount(), 3u);
  EXPECT_EQ(runPython("import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
                      "\")\nt.open()\nprint(\",\".join(r.clientid.strip()+\" \"+r.firstname.strip() for r in t))"),
            "SMTH0001 Johnny,JONS0001 Mary,SMTH0002 Jim\n");
}

TEST_F(ClientSave, LockedClientIsRetriedThenRefused) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}});
  auto other = WorkArea::open(folder.file("Clients.DBF"), "Other");
  other->goTo(1);
  ASSERT_TRUE(other->rlock());
  state.lIsNewClient = false;
  ClientForm f = form("Johnny", "Smith");
  f.clientId = "SMTH0001";
  s.nClientExchangeExport = 2;
  apply();
  EXPECT_FALSE(save(f));
  EXPECT_EQ(pauses, std::vector<int>(20, 50));
  EXPECT_EQ(clinks, 0);
  EXPECT_EQ(alerts, std::vector<std::string>{"New Patient Record Could Not Be Lock!|Please Try Again Later."});
  EXPECT_TRUE(exports.empty());
  other->unlock();
  clients().goTo(1);
  EXPECT_EQ(field("FirstName"), "John");
  EXPECT_TRUE(clients().lockedRecords().empty());
  EXPECT_TRUE(clients().rlock());  // nothing left locked: another handle takes it at once
}

TEST_F(ClientSave, RefusalsWriteNothing) {
  // An empty first name clinks.
  EXPECT_FALSE(save(form("  ", "Smith")));
  EXPECT_EQ(clinks, 1);
  EXPECT_FALSE(added);
  // A view-only user saves nothing.
  s.IsViewOnly = true;
  apply();
  EXPECT_FALSE(save(form("John", "Smith")));
  EXPECT_EQ(clients().recCount(), 0u);
  EXPECT_TRUE(alerts.empty());
}

// A save that fails part way (here a column the table lacks, after the name and address went in)
// stores none of its columns: the record taken for the new client is retired again, the user is
// told, and nothing is counted as added.
TEST_F(ClientSave, ASaveThatFailsPartWayStoresNothingAndTellsTheUser) {
  dataTables().closeAll();
  {
    std::vector<tables::FieldDef> fields;
    for (const tables::FieldDef& f : WorkArea::open(folder.file("Clients.DBF"), "Old", {.shared = false})->structure())
      if (Upper(f.name) != "ALERT") fields.push_back(f);
    WorkArea::create(folder.file("Clients.DBF"), fields);
    std::filesystem::remove(folder.file("Clients.CDX"));
  }
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  state.lIsNewClient = true;
  ClientForm f = form("John", "Smith");
  f.city = "Albany";
  EXPECT_FALSE(save(f));
  EXPECT_FALSE(added);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].rfind("The Patient Could Not Be Saved!|", 0), 0u) << alerts[0];
  const std::string rows = runPython("import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
                                     "\")\nt.open()\nprint([(r.clientid.strip(), r.city.strip(), dbf.is_deleted(r)) for r in t])");
  EXPECT_EQ(rows, "[(\'\\x13Deleted\', \'\', True)]\n");
}

TEST_F(ClientSave, FullPrefixWritesNothing) {
  dataTables().closeAll();
  {
    auto bulk = WorkArea::open(folder.file("Clients.DBF"), "Bulk", {.shared = false});
    for (int i = 1; i <= 9999; ++i) {
      ASSERT_TRUE(bulk->appendBlank());
      bulk->put("ClientID", Value("SMTH" + PadL(std::to_string(i), 4, '0')));
    }
  }
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_FALSE(save(form("John", "Smith")));
  EXPECT_EQ(alerts, std::vector<std::string>{"No Patient Code Is Left for this Name!|The Record Was Not Added."});
  EXPECT_EQ(clients().recCount(), 9999u);
  EXPECT_FALSE(clients().fileLocked());
}

TEST_F(ClientSave, UnitedKingdomStateAndExchangeExportModes) {
  s.lIsUnitedKingdom = true;
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    s.nClientExchangeExport = mode;
    apply();
    exports.clear();
    state.lIsNewClient = true;
    ClientForm f = form("John", "Smith");
    f.state = "XX";
    ASSERT_TRUE(save(f));
    EXPECT_EQ(clients().get("State").text(), "   ");  // a single blank, padded to the width
    state.lIsNewClient = false;
    f.clientId = clients().get("ClientID").text();
    ASSERT_TRUE(save(f));
    const std::vector<bool> expected = mode == 0 ? std::vector<bool>{} : mode == 1 ? std::vector<bool>{true}
                                                                                   : std::vector<bool>{true, false};
    EXPECT_EQ(exports, expected);
  }
}

// Two stations save 200 clients each of one name at once: every code is given once.
TEST_F(ClientSave, TwoStationsNeverShareACode) {
  dataTables().closeAll();
  const std::string command = std::string(VT_CLIENT_SAVE_WORKER) + " " + folder.path().string() + " 200";
  int status1 = -1;
  int status2 = -1;
  std::string out2;
  std::thread second([&] { out2 = runCommand(command, &status2); });
  const std::string out1 = runCommand(command, &status1);
  second.join();
  ASSERT_EQ(status1, 0) << out1;
  ASSERT_EQ(status2, 0) << out2;

  auto table = WorkArea::open(folder.file("Clients.DBF"), "Check");
  std::set<std::string> codes;
  for (table->goTop(); !table->eof(); table->skip()) codes.insert(table->get("ClientID").text());
  EXPECT_EQ(table->recCount(), 400u);
  EXPECT_EQ(codes.size(), 400u);
  EXPECT_EQ(*codes.begin(), "SMTH0001");
  EXPECT_EQ(*codes.rbegin(), "SMTH0400");
  // The index agrees with the table (python3-dbf is the independent reader of the rows).
  const std::vector<std::string> keys = tagKeys("Clients.CDX", "ClientCode");
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), codes);
  EXPECT_EQ(keys.size(), 400u);
  EXPECT_EQ(tagKeys("Clients.CDX", "Name").size(), 400u);
  const std::string rows = runPython(
      "import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
      "\")\nt.open()\nprint(len(set(r.clientid for r in t)), len(t))");
  EXPECT_EQ(rows, "400 400\n");
}

// Clients another program wrote without a code, all of one name: two stations book them at once,
// one from the first record on, the other from the last back. Each client is given one code, the
// same one both stations book, and no two clients the same.
TEST_F(ClientSave, TwoStationsGivingCodesToClientsWithoutOneAgreeAndNeverShareOne) {
  constexpr int kClients = 30;
  for (int i = 0; i < kClients; ++i) appendClients(clients(), {{"", "Lena", "Vogt"}});
  dataTables().closeAll();
  const std::string worker = std::string(VT_CLIENT_SAVE_WORKER) + " " + folder.path().string() + " give ";
  int status[2] = {-1, -1};
  std::string out[2];
  std::thread backwards([&] { out[1] = runCommand(worker + std::to_string(kClients) + " 1", &status[1]); });
  out[0] = runCommand(worker + "1 " + std::to_string(kClients), &status[0]);
  backwards.join();
  ASSERT_EQ(status[0], 0) << out[0];
  ASSERT_EQ(status[1], 0) << out[1];

  // What each station booked for each record, and what the table holds.
  std::map<int, std::string> given[2];
  for (int w = 0; w < 2; ++w) {
    std::istringstream lines(out[w]);
    int record = 0;
    for (std::string code; lines >> record >> code;) given[w][record] = code;
  }
  EXPECT_EQ(given[0], given[1]);
  const std::string rows = runPython("import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
                                     "\")\nt.open()\nfor r in t: print(r.clientid.strip())");
  std::istringstream stored(rows);
  std::set<std::string> codes;
  int record = 0;
  for (std::string code; std::getline(stored, code);) {
    ++record;
    EXPECT_EQ(given[0][record], code) << record;
    codes.insert(code);
  }
  EXPECT_EQ(record, kClients) << rows;
  EXPECT_EQ(codes.size(), size_t(kClients));
  EXPECT_EQ(*codes.begin(), "VGTL0001");
  EXPECT_EQ(*codes.rbegin(), "VGTL0030");
  const std::vector<std::string> keys = tagKeys("Clients.CDX", "ClientCode");
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), codes);
}

// Two stations save clients while a third starts (opens the tables, judging whether the client
// index fits the table) and quits again and again: no start takes the growing index for a
// foreign one and writes it anew, no save fails or leaves a part of a client, no client is there
// twice. (120 saves a station and 200 starts keep the run to seconds under a parallel suite.)
TEST_F(ClientSave, SavesWhileAnotherStationStartsAndQuitsNeverRewriteTheIndexOrHalfSave) {
  dataTables().closeAll();
  const std::string worker = std::string(VT_CLIENT_SAVE_WORKER) + " " + folder.path().string();
  int status[3] = {-1, -1, -1};
  std::string out[3];
  std::thread saver1([&] { out[0] = runCommand(worker + " 120 2>&1", &status[0]); });
  std::thread saver2([&] { out[1] = runCommand(worker + " 120 2>&1", &status[1]); });
  out[2] = runCommand(worker + " starts 200 2>&1", &status[2]);
  saver1.join();
  saver2.join();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(status[i], 0) << out[i];
  EXPECT_NE(out[2].find("rewrites 0\n"), std::string::npos) << out[2];
  for (int i = 0; i < 2; ++i) EXPECT_EQ(out[i].find("Could Not Be Saved"), std::string::npos) << out[i];
  // Every record is a whole client with its own code (python3-dbf reads the rows).
  const std::string rows = runPython(
      "import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
      "\")\nt.open()\nc=[r.clientid.strip() for r in t]\n"
      "print(len(t), len(set(c)), sum(1 for r in t if r.firstname.strip()!=\"John\" or r.lastname.strip()!=\"Smith\"))");
  EXPECT_EQ(rows, "240 240 0\n");
  EXPECT_EQ(tagKeys("Clients.CDX", "ClientCode").size(), 240u);
}

// Two stations on one client: this test is station B, with the form its editor filled from the
// stored client; station A is another process that loads, changes and saves the same client.
class TwoStationsOnOneClient : public ClientSave {
 protected:
  void SetUp() override {
    ClientSave::SetUp();
    appendClients(clients(), {{"SMTH0001", "John", "Smith", "5551234567"}, {"JONS0001", "Mary", "Jones"}});
    state.lIsNewClient = false;
  }
  ClientForm loadedForm() {
    clients().setOrder("ClientCode");
    EXPECT_TRUE(clients().seek(Value("SMTH0001")));
    ClientForm f = form("John", "Smith");
    f.clientId = "SMTH0001";
    f.dayPhone = field("DayPhone");
    f.city = field("City");
    f.address1 = field("Address1");
    f.loaded = clientSnapshot(clients());
    return f;
  }
  void stationA(const std::string& args) {
    int status = -1;
    const std::string out =
        runCommand(std::string(VT_CLIENT_SAVE_WORKER) + " " + folder.path().string() + " " + args + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
  }
  // The stored client as python3-dbf reads it: address, city and day phone.
  std::string stored() {
    return runPython("import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
                     "\")\nt.open()\nprint([\"|\".join([r.address1.strip(), r.city.strip(), r.dayphone.strip()])"
                     " for r in t if r.clientid == \"SMTH0001\"])");
  }
};

TEST_F(TwoStationsOnOneClient, ChangesToDifferentFieldsAreBothKeptAndTheUserIsTold) {
  ClientForm mine = loadedForm();
  stationA("edit SMTH0001 City Springfield");
  mine.address1 = "12 Oak Lane";
  EXPECT_TRUE(save(mine));
  EXPECT_EQ(stored(), "[\'12 Oak Lane|Springfield|5551234567\']\n");
  EXPECT_EQ(notices, std::vector<std::string>{otherStationChangesText({"City"})});
  EXPECT_NE(notices.at(0).find("Another Station Changed this Patient"), std::string::npos);
  EXPECT_TRUE(conflicts.empty());
  EXPECT_TRUE(clients().lockedRecords().empty());
}

TEST_F(TwoStationsOnOneClient, AFieldBothChangedIsAskedAndStoredAsAnswered) {
  struct Case {
    bool keepMine;
    const char* theirs;
    const char* mine;
    const char* expected;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {true, "5550001111", "5552223333", "[\'|Springfield|5552223333\']\n", {}},
      {false, "5554445555", "5556667777", "[\'|Springfield|5554445555\']\n", {otherStationChangesText({"Home Phone"})}},
  };
  stationA("edit SMTH0001 City Springfield");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keepMine ? "keep mine" : "take theirs");
    conflicts.clear();
    notices.clear();
    ClientForm mine = loadedForm();
    stationA(std::string("edit SMTH0001 DayPhone ") + c.theirs);
    mine.dayPhone = c.mine;
    keepMineAnswer = c.keepMine;
    EXPECT_TRUE(save(mine));
    ASSERT_EQ(conflicts.size(), 1u);
    // Asked as the editor shows the field: its caption, the numbers in its picture.
    EXPECT_EQ(conflicts[0].label, "Home Phone");
    EXPECT_EQ(conflicts[0].mine, formatText(c.mine, "@R (999) 999-9999"));
    EXPECT_EQ(conflicts[0].theirs, formatText(c.theirs, "@R (999) 999-9999"));
    EXPECT_EQ(stored(), c.expected);
    EXPECT_EQ(notices, c.told);
  }
  EXPECT_NE(conflictQuestion(conflicts[0]).find("Yours:  (555) 666-7777|Theirs:  (555) 444-5555"), std::string::npos)
      << conflictQuestion(conflicts[0]);
}

TEST_F(TwoStationsOnOneClient, AClientDeletedMeanwhileIsToldAndNotMadeAgain) {
  ClientForm mine = loadedForm();
  stationA("delete SMTH0001");
  mine.city = "Albany";
  EXPECT_FALSE(save(mine));
  EXPECT_EQ(notices, std::vector<std::string>{clientDeletedText()});
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(stored(), "[]\n");
  EXPECT_EQ(clients().recCount(), 2u);
  EXPECT_TRUE(clients().lockedRecords().empty());
}

// Nora Klein on screen at this station; at another, she is deleted and Nina Klein added, who takes
// her record and her code, or she is renamed Nadia. Either way the update stores nothing onto the
// client now stored and says so, without claiming a deletion the record cannot tell from a rename.
TEST_F(TwoStationsOnOneClient, AClientReplacedOrRenamedMeanwhileIsToldAndNotWritten) {
  struct Case {
    const char* trial;
    std::vector<std::string> stationA;
    const char* storedFirst;
  };
  const Case cases[] = {
      {"deleted and replaced", {"delete KLNN0001", "add Nina Klein"}, "Nina"},
      {"renamed", {"edit KLNN0001 FirstName Nadia"}, "Nadia"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trial);
    notices.clear();
    appendClients(clients(), {{"KLNN0001", "Nora", "Klein"}});
    clients().setOrder("ClientCode");
    ASSERT_TRUE(clients().seek(Value("KLNN0001")));
    const uint32_t record = clients().recNo();
    ClientForm mine = form("Nora", "Klein");
    mine.clientId = "KLNN0001";
    mine.loaded = clientSnapshot(clients());
    for (const std::string& step : c.stationA) stationA(step);
    mine.busPhone = "5550001111";
    EXPECT_FALSE(save(mine));
    const std::string storedName = std::string("Klein, ") + c.storedFirst;
    EXPECT_EQ(notices, std::vector<std::string>{clientReplacedText(storedName)});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].find("Deleted"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("Changed or Replaced|at Another Station"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("\"" + storedName + "\""), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("Not Saved"), std::string::npos) << notices[0];
    EXPECT_TRUE(clients().lockedRecords().empty());
    const std::string now = runPython("import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
                                      "\")\nt.open()\nprint([(r.firstname.strip(), r.busphone.strip(), dbf.recno(r) + 1) "
                                      "for r in t if r.clientid == \"KLNN0001\" and not dbf.is_deleted(r)])");
    EXPECT_EQ(now, std::string("[('") + c.storedFirst + "', '', " + std::to_string(record) + ")]\n")
        << "the same record, as the other station stored it";
    stationA("delete KLNN0001");  // the next trial starts with Nora again
  }
}

}  // namespace
}  // namespace vt::test
