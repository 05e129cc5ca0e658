// Two stations on one folder, the indexes damaged where one station reads them next while the
// other has their pages in hand and sees nothing wrong: the station that meets the damage saves a
// day and a new client without the indexes, and the other one then reads that day, saves it again
// and adds a client of the same name. What one wrote the other finds: one live record of the day,
// no code held by two clients. And new clients saved while another station is stopped in the
// middle of writing a day, beside a day that reads wrong, or while another dBase program appends
// clients without the index (every code maker passes their codes by).

#include <chrono>
#include <cstdlib>
#include <set>
#include <utility>

#include "clients/client_editor_state.h"
#include "clients/client_rows.h"
#include "clients/client_store.h"
#include "core/xstring.h"
#include "data/codes_in_use.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "damaged_memo.h"
#include "data_fixture.h"
#include "faulty_writes.h"
#include "import/import_run.h"
#include "index_partners.h"
#include "maintenance/rebuild.h"
#include "platform/tables/sharing.h"
#include "platform/tables/work_area.h"
#include "views/common/schedule_store.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

// Saves as the client editor's save makes them, at this station.
class StationsOnOneFolder : public DataFolderTest {
 protected:
  void TearDown() override {
    tables::setLongestWaitOnAStation(std::chrono::seconds(10));
    DataFolderTest::TearDown();
  }

  ClientStoreHooks hooks() {
    ClientStoreHooks h;
    h.pause = [](int) {};
    h.alert = [this](const std::string& t) { alerts.push_back(t); };
    h.notice = [this](const std::string& t) { alerts.push_back(t); };
    h.exportClient = [](bool) {};
    return h;
  }
  // The code the save gives a new client, "(not saved)" when it refused.
  std::string newClient(WorkArea& clients, const char* first, const char* last) {
    ClientForm f;
    f.firstName = first;
    f.lastName = last;
    ClientEditorState state;
    bool added = false;
    if (!ClientStore(clients, hooks()).SAVECLIENTDATA(f, state, added) || !added) return "(not saved)";
    return Trim(clients.get("ClientID").text());
  }
};

class DamagedUnderOneStation : public StationsOnOneFolder {
 protected:
  void SetUp() override {
    StationsOnOneFolder::SetUp();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    appendClients(dataTables().select(kClientAlias), {{"SMTH0001", "John", "Smith"}, {"JONS0001", "Mary", "Jones"}});
    ScheduleStore(dataTables().select(kScheduleAlias)).storeDay("BERG", day - 1, "the day before", nullptr);
    dataTables().closeAll();
  }

  // A station's own handles on the two tables, with their indexes.
  struct Station {
    std::unique_ptr<WorkArea> days, clients;
  };
  Station station() {
    Station one{WorkArea::open(folder.file("VTLData.DBF"), "Schedule"), WorkArea::open(folder.file("Clients.DBF"), "Clients")};
    one.days->setDeletedHidden(true);
    one.clients->setDeletedHidden(true);
    return one;
  }

  const Date day = Date::fromYmd(2024, 3, 5);
};

TEST_F(DamagedUnderOneStation, WhatTheStationThatMetTheDamageSavedIsFoundByTheOther) {
  // The sound station has read its indexes' pages: the day before, the codes of the Smiths.
  Station sound = station();
  EXPECT_EQ(ScheduleStore(*sound.days).readDay("BERG", day - 1).value_or("(none)"), "the day before");
  sound.clients->setOrder("ClientCode");
  ASSERT_TRUE(sound.clients->seek(Value("SMTH0001")));

  ASSERT_NE(damageFirstLeaf(folder.file("VTLData.CDX"), "ByAcct"), 0u);
  ASSERT_NE(damageFirstLeaf(folder.file("Clients.CDX"), "ClientCode"), 0u);

  // The other station meets the damage: its day and its client are saved without the indexes.
  {
    Station met = station();
    EXPECT_EQ(ScheduleStore(*met.days).storeDay("BERG", day, "booked where the damage was met", nullptr),
              StoreOutcome::Stored);
    EXPECT_EQ(newClient(*met.clients, "Ann", "Smith"), "SMTH0002");
    EXPECT_TRUE(met.days->indexesAside());
    EXPECT_TRUE(met.clients->indexesAside());
  }
  EXPECT_EQ(alerts, (std::vector<std::string>{damagedIndexText("VTLData.CDX"), damagedIndexText("Clients.CDX")}));

  // The sound station finds that day and saves it again, and gives the next Smith a code of his own.
  EXPECT_EQ(ScheduleStore(*sound.days).readDay("BERG", day).value_or("(none)"), "booked where the damage was met");
  EXPECT_EQ(ScheduleStore(*sound.days).storeDay("BERG", day, "changed at the sound station", nullptr),
            StoreOutcome::Stored);
  EXPECT_EQ(newClient(*sound.clients, "Bob", "Smith"), "SMTH0003");

  // The tables as another dBase program reads them.
  const std::string live = runPython(
      "import dbf\n"
      "t = dbf.Table(\"" + folder.file("VTLData.DBF").string() + "\")\nt.open()\n"
      "print(\"|\".join(r.acctid.strip() + \"@\" + r.apptdate + \"=\" + r.schedule for r in t if not dbf.is_deleted(r)))\n"
      "c = dbf.Table(\"" + folder.file("Clients.DBF").string() + "\")\nc.open()\n"
      "print(\"|\".join(sorted(r.clientid.strip() for r in c if not dbf.is_deleted(r))))\n");
  EXPECT_EQ(live, "BERG@20240304=the day before|BERG@20240305=changed at the sound station\n"
                  "JONS0001|SMTH0001|SMTH0002|SMTH0003\n");
}

// A day still books Zed Zadbak's old code; another station is stopped in the middle of writing
// another day. The new Zed Zadbak is not given a code until every day could be read: the save is
// refused, naming the table that station holds and its cure, and once the other station went on
// he gets a code no day books.
TEST_F(StationsOnOneFolder, ANewClientIsGivenNoCodeWhileAStationIsStoppedWritingADay) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  const std::string F(1, '\xB3'), T(1, '\xAE');
  WorkArea& days = dataTables().select(kScheduleAlias);
  ScheduleStore(days).storeDay("BERG", Date::fromYmd(2024, 3, 5), "540" + F + "ZDBK0001" + F + "1" + F + "20" + F + T,
                               nullptr);
  ScheduleStore(days).storeDay("BERG", Date::fromYmd(2024, 3, 6), "the next day", nullptr);
  const uint32_t stalled = days.recNo();
  tables::setLongestWaitOnAStation(std::chrono::milliseconds(300));
  WorkArea& clients = dataTables().select(kClientAlias);
  {
    StoppedInAWrite other(folder.file("VTLData.DBF"), stalled, "Schedule", "written at the stopped station");
    ASSERT_TRUE(other.stopped());
    EXPECT_FALSE(CodesInUse::ofTheOffice().whole());
    EXPECT_EQ(newClient(clients, "Zed", "Zadbak"), "(not saved)");
    EXPECT_EQ(alerts, std::vector<std::string>{heldElsewhereText("VTLData.DBF", HeldWhen::Saving)});
  }
  alerts.clear();
  EXPECT_EQ(newClient(clients, "Zed", "Zadbak"), "ZDBK0002");
  EXPECT_TRUE(alerts.empty());
}

// A day still books Zed Zadbak's old code. Read wrong once (read as another station saved it, or
// handed out by a share from a copy it kept), it is read again and still books the code: the new
// Zed Zadbak gets another. A day that reads wrong every time may book any code: the new client is
// given none, as beside a day held in the middle of its write. Trying again cannot help: the user
// is told which day and that Repair Databases is the cure, the system log names the day once, and
// once the repair has left the day out the next new client goes in.
TEST_F(StationsOnOneFolder, ANewClientIsNeverGivenACodeADayReadWrongStillBooks) {
  s.aPersonList = {{"Dr. Berg", "BERG0000", "", 1}};
  apply();
  tables::FaultyWrites files(tables::FaultyWrites::Fault::Garble, 1, tables::FaultyWrites::Counted::MemoFiles,
                             tables::FaultyWrites::Reads);
  files.disarm();
  tables::openFilesThrough(&files);
  struct Undo {  // the tables opened through the faults close before them
    ~Undo() {
      dataTables().closeAll();
      tables::openFilesThrough(nullptr);
    }
  } undo;
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  const std::string F(1, '\xB3'), T(1, '\xAE');
  WorkArea& days = dataTables().select(kScheduleAlias);
  ScheduleStore(days).storeDay("BERG0000", Date::fromYmd(2024, 3, 5),
                               "540" + F + "ZDBK0001" + F + "1" + F + "20" + F + T, nullptr);
  const uint32_t booking = days.recNo();
  ScheduleStore(days).storeDay("BERG0000", Date::fromYmd(2024, 3, 6), "the next day", nullptr);
  WorkArea& clients = dataTables().select(kClientAlias);
  files.arm(1);
  EXPECT_EQ(newClient(clients, "Zed", "Zadbak"), "ZDBK0002");
  EXPECT_TRUE(files.met());
  EXPECT_TRUE(alerts.empty());
  // The day's text damaged in the file: its length runs past the end of the memo file.
  files.disarm();
  damageMemoOf(days, booking, "Schedule");
  EXPECT_FALSE(CodesInUse::ofTheOffice().whole());
  const std::string refusal =
      "New Client Record Could Not Be Added!|The Schedule of Dr. Berg on 03/05/24 Cannot Be Read:|"
      "It May Book the Code a New Client Would Be Given.||Repair Databases (File, Database Maintenance)|"
      "Leaves That Day Out, and New Clients Go In Again.";
  for (int again = 0; again < 2; ++again) EXPECT_EQ(newClient(clients, "Zoe", "Zadbak"), "(not saved)");
  EXPECT_EQ(alerts, std::vector<std::string>(2, refusal));
  const std::string log = ScratchFolder::read(folder.file("Vantrel.Log"));
  const size_t named = log.find("The schedule of Dr. Berg on 03/05/24 cannot be read (");
  EXPECT_NE(named, std::string::npos) << log;
  EXPECT_EQ(log.find("Dr. Berg", named + 30), std::string::npos) << log;

  // Repair Databases leaves the day out, and the next new client goes in.
  dataTables().closeAll();
  RebuildJob repair;
  repair.dataFolder = folder.path();
  repair.safetyFolder = folder.file("Pre-Repair");
  repair.stamp = "20240305-1";
  const RebuildOutcome repaired = rebuildSystemDatabases(repair);
  ASSERT_EQ(repaired.status, RebuildOutcome::Status::Rebuilt) << repaired.problem;
  EXPECT_EQ(repaired.errorLog, std::vector<std::string>{"Error Reading Schedule Data for Dr. Berg on 03/05/24"});
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  alerts.clear();
  EXPECT_EQ(newClient(dataTables().select(kClientAlias), "Zoe", "Zadbak"), "ZDBK0001");
  EXPECT_TRUE(alerts.empty()) << alerts.front();
}

// Another dBase program appends a client while two stations work, their client index attached:
// each lists the client (the look-up list reads the table) and books the one chosen there, though
// the index had no entry for it; the index then holds it.
TEST_F(DamagedUnderOneStation, AClientAnotherProgramAppendedIsBookedFromTheListAtEveryStation) {
  Station one = station(), two = station();
  for (WorkArea* clients : {one.clients.get(), two.clients.get()}) ASSERT_EQ(clients->orderCount(), 5u);
  int status = -1;
  EXPECT_EQ(appendByAnotherProgram(folder.file("Clients.DBF"),
                                   {{"clientid", "NZJS0001"}, {"firstname", "Jos\x82"}, {"lastname", "N\xA3\xA4" "ez"}},
                                   &status),
            "");
  ASSERT_EQ(status, 0);
  const std::string shown = "N\xA3\xA4" "ez, Jos\x82";
  for (WorkArea* clients : {one.clients.get(), two.clients.get()}) {
    ClientRows rows(*clients, ClientRows::NameOrder{});
    int row = 0;
    for (int r = 1; r <= rows.size() && row == 0; ++r)
      if (rows.name(r) == shown) row = r;
    ASSERT_NE(row, 0);
    EXPECT_TRUE(rows.stillListed(row));
    EXPECT_TRUE(clientStillOnFile(*clients, "NZJS0001", shown));
    EXPECT_FALSE(clientStillOnFile(*clients, "NZJS0001", "N\xA3\xA4" "ez, Juan"));
    EXPECT_FALSE(clients->indexesAside());
  }
  // Found by its code on the index at both stations now.
  for (WorkArea* clients : {one.clients.get(), two.clients.get()}) {
    clients->setOrder("ClientCode");
    EXPECT_TRUE(clients->seek(Value("NZJS0001")));
  }
}

// Two stations work with the client index attached; another program appends three Smiths with codes
// (SMTH0003 stays free) and one without. The codeless one booked at the first station, new Smiths
// saved at both, two more imported: each gets a code no other client holds, and the stations and
// the import agree on every one. A row of the import that names a code one of those clients holds
// goes into that client. (python3-dbf reads the table back.)
TEST_F(StationsOnOneFolder, EveryCodeMakerPassesTheCodesOfClientsAnotherProgramAppendedWithoutTheIndex) {
  ScratchFolder home;  // the import's safety copy goes to the user's own folder
  ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  struct Unset {
    ~Unset() { ::unsetenv("XDG_DATA_HOME"); }
  } unset;
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  WorkArea& one = dataTables().select(kClientAlias);
  appendClients(one, {{"JONS0001", "Mary", "Jones"}});
  auto two = WorkArea::open(folder.file("Clients.DBF"), "Clients");
  two->setDeletedHidden(true);
  for (WorkArea* clients : {&one, two.get()}) {
    clients->setOrder("ClientCode");
    ASSERT_TRUE(clients->seek(Value("JONS0001")));
  }
  for (const auto& [code, first] : {std::pair{"SMTH0001", "Old"}, std::pair{"SMTH0002", "Older"},
                                    std::pair{"SMTH0004", "Oldest"}, std::pair{"", "Ann"}}) {
    int status = -1;
    ASSERT_EQ(appendByAnotherProgram(folder.file("Clients.DBF"), {{"clientid", code}, {"firstname", first}, {"lastname", "Smith"}},
                                     &status),
              "");
    ASSERT_EQ(status, 0);
  }

  const std::optional<std::string> given = ClientStore(one, hooks()).giveCode(one.recCount(), "Smith, Ann", "");
  ASSERT_TRUE(given);
  EXPECT_EQ(*given, "SMTH0003");
  EXPECT_EQ(newClient(*two, "New", "Smith"), "SMTH0005");
  EXPECT_EQ(newClient(one, "Newer", "Smith"), "SMTH0006");
  EXPECT_TRUE(alerts.empty()) << alerts.front();

  // The import takes the table whole: the second station has gone meanwhile.
  two.reset();
  ImportContext ctx;
  ctx.aMapping = std::vector<int>(19, 0);
  ctx.aMapping[1] = 1, ctx.aMapping[2] = 2, ctx.aMapping[14] = 3;
  const auto csv = folder.write("people.csv", "First,Last,ID\r\nnewest,smith,\r\nlatest,smith,\r\noldest,smith,SMTH0004\r\n");
  CsvFile file;
  ASSERT_TRUE(file.open(csv, CsvEncoding::Detect));
  std::vector<std::string> header;
  READCSVLINE(file, header);
  const ImportResult imported = IMPORTDATA(ctx, csv.string(), file, ImportMethod::Append);
  EXPECT_EQ(imported.status, ImportResult::Status::Done) << imported.failure;
  EXPECT_EQ(imported.added, 2);
  EXPECT_EQ(imported.merged, 1);

  const std::string live = runPython("import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
                                     "\")\nt.open()\nfor r in sorted(t, key=lambda r: r.clientid):\n"
                                     "  if not dbf.is_deleted(r): print(r.clientid.strip(), r.firstname.strip())");
  EXPECT_EQ(live, "JONS0001 Mary\nSMTH0001 Old\nSMTH0002 Older\nSMTH0003 Ann\nSMTH0004 Oldest\nSMTH0005 New\n"
                  "SMTH0006 Newer\nSMTH0007 Newest\nSMTH0008 Latest\n");
}

}  // namespace
}  // namespace vt::test
