// Client codes made while another dBase program appends clients without the client index: the
// clients it appended are in the table, the index has no entry for them until a station writes it
// anew, and every code maker (the code given at a booking, the client editor's save of a new client,
// an import) passes their codes by all the same.

#include <cstdlib>
#include <map>
#include <sstream>

#include "clients/client_editor_state.h"
#include "clients/client_store.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "data_fixture.h"
#include "import/import_run.h"
#include "index_partners.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class CodesBesideTheIndex : public DataFolderTest {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    DataFolderTest::SetUp();
    s.cClientLabel = "Client";
    apply();
  }
  void TearDown() override {
    DataFolderTest::TearDown();
    ::unsetenv("XDG_DATA_HOME");
  }

  ClientStoreHooks hooks() {
    ClientStoreHooks h;
    h.pause = [](int) {};
    h.alert = [this](const std::string& t) { alerts.push_back(t); };
    h.notice = [this](const std::string& t) { alerts.push_back(t); };
    h.exportClient = [](bool) {};
    return h;
  }
  // The client editor's save of a new client at the station of `clients`: its code.
  std::string saveNew(WorkArea& clients, const char* first, const char* last) {
    ClientForm f;
    f.firstName = first;
    f.lastName = last;
    ClientEditorState state;
    bool added = false;
    if (!ClientStore(clients, hooks()).SAVECLIENTDATA(f, state, added) || !added) return "(not saved)";
    return Trim(clients.get("ClientID").text());
  }
  void appendElsewhere(const char* code, const char* first, const char* last) {
    int status = -1;
    EXPECT_EQ(appendByAnotherProgram(folder.file("Clients.DBF"), {{"clientid", code}, {"firstname", first}, {"lastname", last}},
                                     &status),
              "");
    EXPECT_EQ(status, 0);
  }
  // The live clients as python3-dbf reads them: "Last, First" by code.
  std::multimap<std::string, std::string> liveClients() {
    std::istringstream rows(runPython("import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
                                      "\")\nt.open()\nfor r in t:\n  if not dbf.is_deleted(r): "
                                      "print(r.clientid.strip() + \"|\" + r.lastname.strip() + \", \" + r.firstname.strip())"));
    std::multimap<std::string, std::string> out;
    for (std::string row; std::getline(rows, row);) {
      const size_t bar = row.find('|');
      if (bar != std::string::npos) out.emplace(row.substr(0, bar), row.substr(bar + 1));
    }
    return out;
  }

  ScratchFolder home;
};

// Two stations work with the client index attached; another program appends three Smiths with codes
// (SMTH0003 stays free) and one without. The codeless one booked at the first station, new Smiths
// saved at both, two more imported: each gets a code no other client holds, and the stations and
// the import agree on every one. A row of the import that names a code one of those clients holds
// goes into that client.
TEST_F(CodesBesideTheIndex, EveryCodeMakerPassesTheCodesOfClientsTheIndexLacks) {
  ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
  WorkArea& one = dataTables().select(kClientAlias);
  appendClients(one, {{"JONS0001", "Mary", "Jones"}});
  auto two = WorkArea::open(folder.file("Clients.DBF"), "Clients");
  two->setDeletedHidden(true);
  for (WorkArea* clients : {&one, two.get()}) {
    clients->setOrder("ClientCode");
    ASSERT_TRUE(clients->seek(Value("JONS0001")));
  }

  appendElsewhere("SMTH0001", "Old", "Smith");
  appendElsewhere("SMTH0002", "Older", "Smith");
  appendElsewhere("SMTH0004", "Oldest", "Smith");
  appendElsewhere("", "Ann", "Smith");
  const uint32_t ann = one.recCount();

  const std::optional<std::string> given = ClientStore(one, hooks()).giveCode(ann, "Smith, Ann", "");
  ASSERT_TRUE(given);
  EXPECT_EQ(*given, "SMTH0003");
  EXPECT_EQ(saveNew(*two, "New", "Smith"), "SMTH0005");
  EXPECT_EQ(saveNew(one, "Newer", "Smith"), "SMTH0006");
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

  const std::multimap<std::string, std::string> expected = {
      {"JONS0001", "Jones, Mary"},   {"SMTH0001", "Smith, Old"},   {"SMTH0002", "Smith, Older"},
      {"SMTH0003", "Smith, Ann"},    {"SMTH0004", "Smith, Oldest"}, {"SMTH0005", "Smith, New"},
      {"SMTH0006", "Smith, Newer"},  {"SMTH0007", "Smith, Newest"}, {"SMTH0008", "Smith, Latest"}};
  EXPECT_EQ(liveClients(), expected);
}

}  // namespace
}  // namespace vt::test
