// The client exchange file and the thread that merges such files: the bytes written, a round trip
// through the reader, the reader's rules and log lines, locks, and the thread's stop.

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <utility>

#include "clients/client_editor_state.h"
#include "clients/client_exchange_file.h"
#include "clients/client_store.h"
#include "core/xstring.h"
#include "data/client_exchange.h"
#include "data/table_defs.h"
#include "data_fixture.h"
#include "index_partners.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using tables::Value;
using tables::WorkArea;

class Exchange : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.cClientLabel = "Client";
    s.cClientExchangeFolder = "In";
    apply();
    fs::create_directory(folder.file("In"));
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    clients().setOrder("ClientCode");
  }
  WorkArea& clients() { return dataTables().select("Clients"); }
  void set(const char* name, const Value& v) {
    ASSERT_TRUE(clients().rlock());
    clients().put(name, v);
    clients().unlock();
  }
  // An exchange file that arrived a while ago.
  fs::path drop(const std::string& name, const std::string& bytes) {
    const fs::path p = folder.write("In/" + name, bytes);
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(10));
    return p;
  }
  ClientExchangeHooks hooks() {
    ClientExchangeHooks h;
    h.sleep = [this](int hundredths) { sleeps.push_back(hundredths); };
    h.clink = [this] { ++clinks; };
    h.chimes = [this] { ++chimes; };
    return h;
  }
  void poll() {
    ClientExchange x(hooks());
    x.poll(clients(), nullptr);
  }
  std::string column(const std::string& code, const char* name) {
    clients().setOrder("ClientCode");
    if (!clients().seek(Value(PadR(code, 8)))) return "<none>";
    return Trim(clients().get(name).text());
  }
  std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    std::ifstream in(folder.file("In/Exchange.Log"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::vector<int> sleeps;
  int clinks = 0, chimes = 0;
};

TEST_F(Exchange, WriterBytesNameAndFolder) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}});
  clients().goTo(1);
  set("EMail", Value("j@x.com"));
  set("Address1", Value("  1 \"Main\" St "));
  const auto written = CLIENTEXCHANGEEXPORT(clients(), true);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, folder.file("In") / "SMTH0001.VTO");
  EXPECT_EQ(ScratchFolder::read(*written),
            "\"SMTH0001\",\"John\",\"Smith\",\"\",\"\",\"1 'Main' St\",\"\",\"\",\"\",\"\",\"\",\"\",\"j@x.com\",,\"\",\"\",\r\n");
  // Saved again: one file with the latest state.
  set("FirstName", Value("Jon"));
  CLIENTEXCHANGEEXPORT(clients(), false);
  EXPECT_NE(ScratchFolder::read(*written).find("\"Jon\""), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("In")), fs::directory_iterator()), 1);

  // A code naming a path writes only its letters and digits, inside the folder.
  set("ClientID", Value("../../AB"));
  EXPECT_EQ(*CLIENTEXCHANGEEXPORT(clients(), false), folder.file("In") / "AB.VTO");
  EXPECT_FALSE(fs::exists(folder.path().parent_path().parent_path() / "AB.VTO"));

  // No folder set: "Data Exchange" in the data folder, made once.
  settingsForUpdate().cClientExchangeFolder.clear();
  set("ClientID", Value("SMTH0001"));
  EXPECT_EQ(*CLIENTEXCHANGEEXPORT(clients(), false), folder.file("Data Exchange") / "SMTH0001.VTO");
  EXPECT_EQ(settings().cClientExchangeFolder, "Data Exchange");
}

// Two clients whose codes differ only in a letter beyond ASCII, each updated in the client editor:
// two files, each named by its own code (the file system's UTF-8) and holding its own client. At
// the other office (the files renamed ".VTX") each is merged into its own client, and the log
// names each file in the code page its codes are written in.
TEST_F(Exchange, CodesThatDifferInALetterBeyondAsciiEachHaveAFileOfTheirOwn) {
  s.nClientExchangeExport = 2;
  s.lClientExchangeLog = true;
  apply();
  const std::string bran = "BR\x8EN0001", bron = "BR\x99N0001";
  appendClients(clients(), {{bran.c_str(), "Anna", "Br\x84n"}, {bron.c_str(), "Otto", "Br\x94n"}});
  ClientStoreHooks hooks;
  hooks.pause = [](int) {};
  std::vector<std::string> told;
  hooks.alert = hooks.notice = [&](const std::string& t) { told.push_back(t); };
  for (const auto& [code, city] : {std::pair{bran, "Bern"}, std::pair{bron, "Basel"}}) {
    ASSERT_TRUE(clients().seek(Value(code)));
    ClientForm form;
    form.clientId = code;
    form.firstName = Trim(clients().get("FirstName").text());
    form.lastName = Trim(clients().get("LastName").text());
    form.city = city;
    form.loaded = clientSnapshot(clients());
    ClientEditorState state;
    state.lIsNewClient = false;
    bool added = false;
    ASSERT_TRUE(ClientStore(clients(), hooks).SAVECLIENTDATA(form, state, added));
  }
  EXPECT_TRUE(told.empty()) << told.front();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder.file("In"))) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  const std::string branFile = "BR\xC3\x84N0001.VTO", bronFile = "BR\xC3\x96N0001.VTO";
  ASSERT_EQ(names, (std::vector<std::string>{branFile, bronFile}));
  EXPECT_TRUE(ScratchFolder::read(folder.file("In/" + branFile)).starts_with("\"" + bran + "\",\"Anna\",\"Br\x84n\""));
  EXPECT_TRUE(ScratchFolder::read(folder.file("In/" + bronFile)).starts_with("\"" + bron + "\",\"Otto\",\"Br\x94n\""));

  // Carried to the other office: each merged into its own client.
  for (const std::string& name : names) {
    const fs::path arrived = folder.file("In/" + name.substr(0, name.size() - 4) + ".VTX");
    fs::rename(folder.file("In/" + name), arrived);
    fs::last_write_time(arrived, fs::file_time_type::clock::now() - std::chrono::seconds(10));
  }
  for (const std::string& code : {bran, bron}) {
    ASSERT_TRUE(clients().seek(Value(code)));
    set("City", Value("Elsewhere"));
  }
  poll();
  EXPECT_EQ(column(bran, "City"), "Bern");
  EXPECT_EQ(column(bron, "City"), "Basel");
  EXPECT_EQ(clients().recCount(), 2u);
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  const std::string in = folder.file("In").string() + "/";
  EXPECT_EQ(lines[0].substr(lines[0].find(": ")), ": Updated Client #" + bran + " from " + in + "BR\x8EN0001.VTX\r");
  EXPECT_EQ(lines[1].substr(lines[1].find(": ")), ": Updated Client #" + bron + " from " + in + "BR\x99N0001.VTX\r");
}

// A save never replaces another client's file. Codes that leave one name (the dBase import keeps
// "." in codes) give the second client the code's next name; a client saved again replaces its
// own file, wherever it went, also once the file under the first name was carried away; what else
// stands at a name (a link another account planted) is left as it is.
TEST_F(Exchange, ASaveNeverReplacesAnotherClientsFile) {
  ScratchFolder outside;
  const fs::path own = outside.write("notes.txt", "the user's own file");
  fs::create_symlink(own, folder.file("In/ZZZZ0001.VTO"));
  appendClients(clients(), {{"O.B.0001", "Ann", "One"}, {"OB..0001", "Bob", "Two"}, {"ZZZZ0001", "Zed", "Zz"}});
  struct Save {
    const char* code;
    const char* first;
    const char* file;   // where it goes
    const char* gone;   // a file carried away before the save
  };
  for (const Save& save : {Save{"O.B.0001", "Ann", "OB0001.VTO", ""}, Save{"OB..0001", "Bob", "OB0001-2.VTO", ""},
                           Save{"O.B.0001", "Anne", "OB0001.VTO", ""}, Save{"OB..0001", "Bobby", "OB0001-2.VTO", "OB0001.VTO"},
                           Save{"ZZZZ0001", "Zed", "ZZZZ0001-2.VTO", ""}}) {
    SCOPED_TRACE(std::string(save.code) + " " + save.first);
    if (*save.gone) fs::remove(folder.file(std::string("In/") + save.gone));
    ASSERT_TRUE(clients().seek(Value(save.code)));
    set("FirstName", Value(save.first));
    const auto written = CLIENTEXCHANGEEXPORT(clients(), false);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, folder.file(std::string("In/") + save.file));
    EXPECT_TRUE(ScratchFolder::read(*written).starts_with("\"" + std::string(save.code) + "\",\"" + save.first + "\","));
  }
  EXPECT_TRUE(ScratchFolder::read(folder.file("In/OB0001-2.VTO")).starts_with("\"OB..0001\",\"Bobby\","));
  EXPECT_FALSE(fs::exists(folder.file("In/OB0001.VTO")));
  EXPECT_TRUE(fs::is_symlink(folder.file("In/ZZZZ0001.VTO")));
  EXPECT_EQ(ScratchFolder::read(own), "the user's own file");
}

// Another account may plant links in the exchange folder: a link named like an incoming file is
// neither read nor erased, and neither the log nor the export's temporary file is written through
// one, so no file of the station's account reaches the shared client table or is changed.
TEST_F(Exchange, LinksInTheExchangeFolderAreNotFollowed) {
  ScratchFolder outside;
  const fs::path ownCsv = outside.write("contacts.csv", "\"PRIV0001\",\"Secret\",\"Person\"\r\n");
  fs::last_write_time(ownCsv, fs::file_time_type::clock::now() - std::chrono::seconds(10));
  const fs::path ownText = outside.write("notes.txt", "the user's own file");
  fs::create_symlink(ownCsv, folder.file("In/planted.VTX"));
  fs::create_symlink(ownText, folder.file("In/Exchange.Log"));
  s.lClientExchangeLog = true;
  apply();
  drop("real.vtx", "\"REAL0001\",\"Real\",\"Client\"\r\n");
  poll();
  EXPECT_EQ(column("REAL0001", "LastName"), "Client");
  EXPECT_EQ(column("PRIV0001", "LastName"), "<none>");
  EXPECT_TRUE(fs::is_symlink(folder.file("In/planted.VTX")));
  EXPECT_EQ(ScratchFolder::read(ownCsv), "\"PRIV0001\",\"Secret\",\"Person\"\r\n");
  EXPECT_EQ(ScratchFolder::read(ownText), "the user's own file");

  fs::create_symlink(ownText, folder.file("In/~REAL0001.VTO.tmp"));
  ASSERT_TRUE(clients().seek(Value("REAL0001")));
  const auto written = CLIENTEXCHANGEEXPORT(clients(), false);
  ASSERT_TRUE(written);
  EXPECT_EQ(ScratchFolder::read(ownText), "the user's own file");
  EXPECT_FALSE(fs::is_symlink(*written));
  EXPECT_TRUE(ScratchFolder::read(*written).starts_with("\"REAL0001\",\"Real\""));
  EXPECT_FALSE(fs::exists(folder.file("In/~REAL0001.VTO.tmp")));
}

// In an office's folder (its group's to write) the exchange folder the export makes, the files it
// writes there and the exchange log are the group's to write too.
TEST_F(Exchange, TheExchangeFolderAndItsFilesAreSharedLikeTheDataFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder another group";
  const gid_t office = 4;
  const mode_t oldMask = ::umask(022);
  ASSERT_EQ(::chown(folder.path().c_str(), static_cast<uid_t>(-1), office), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 02775), 0);
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}});
  ASSERT_TRUE(clients().seek(Value("SMTH0001")));
  settingsForUpdate().cClientExchangeFolder.clear();
  const auto written = CLIENTEXCHANGEEXPORT(clients(), true);
  ASSERT_TRUE(written);
  // A file from another office arrives; the exchange thread logs it.
  settingsForUpdate().lClientExchangeLog = true;
  fs::copy_file(*written, folder.file("Data Exchange/SMTH0001.VTX"));
  fs::last_write_time(folder.file("Data Exchange/SMTH0001.VTX"), fs::file_time_type::clock::now() - std::chrono::seconds(10));
  poll();
  ::umask(oldMask);
  ASSERT_FALSE(fs::exists(folder.file("Data Exchange/SMTH0001.VTX")));
  for (const char* name : {"Data Exchange", "Data Exchange/SMTH0001.VTO", "Data Exchange/Exchange.Log"}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.file(name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_gid, office) << name;
    EXPECT_EQ(st.st_mode & 07777, S_ISDIR(st.st_mode) ? 02775u : 0664u) << name;
  }
}

TEST_F(Exchange, RoundTripGivesTheSameColumns) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith", "5551112222"}});
  clients().goTo(1);
  set("Address1", Value("1 Main Street"));
  set("City", Value("Boston"));
  set("State", Value("MA"));
  set("ZipCode", Value("02134"));
  set("EMail", Value("j@x.com"));
  set("DOB", Value(Date::fromYmd(1970, 5, 1)));
  set("SpouseFN", Value("Jane"));
  const fs::path vto = *CLIENTEXCHANGEEXPORT(clients(), true);
  std::string bytes = ScratchFolder::read(vto);
  bytes.replace(1, 8, "SMTH0009");
  fs::remove(vto);
  drop("from office.vtx", bytes);
  poll();
  for (const char* name : {"FirstName", "LastName", "DayPhone", "Address1", "City", "State", "ZipCode", "EMail", "SpouseFN"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(column("SMTH0009", name), column("SMTH0001", name));
  }
  clients().seek(Value("SMTH0009"));
  EXPECT_EQ(clients().get("DOB").date(), Date::fromYmd(1970, 5, 1));
  EXPECT_FALSE(fs::exists(folder.file("In/from office.vtx")));
  EXPECT_EQ(chimes, 1);
}

TEST_F(Exchange, ReaderRulesAndLog) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}});
  drop("a.VTX",
       "\"abcd12\",\"Ann\",\"Bee\",\"(555) 123-4567\",,,,,,\"12345-6789\",\"555 123 4567 99\",,\"Ann Smith@X.com \"\r\n"
       "\r\n"
       "\"\",\"Null\"\r\n"
       "\"../x\",\"Bad\",\"Code\"\r\n"
       "\"SMTH0001\",\"\",\"Smithe\"\r\n\x1A");
  poll();
  EXPECT_EQ(column("00ABCD12", "FirstName"), "Ann");
  EXPECT_EQ(column("00ABCD12", "DayPhone"), "5551234567");
  EXPECT_EQ(column("00ABCD12", "ZipCode"), "123456789");
  EXPECT_EQ(column("00ABCD12", "CellPhone"), "5551234567");
  EXPECT_EQ(column("00ABCD12", "EMail"), "annsmith@x.com");
  // An empty incoming first name keeps the stored one.
  EXPECT_EQ(column("SMTH0001", "FirstName"), "John");
  EXPECT_EQ(column("SMTH0001", "LastName"), "Smithe");
  EXPECT_EQ(clients().recCount(), 2u);  // the rejected code was merged nowhere
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 3u);
  const std::string from = " from " + folder.file("In/a.VTX").string() + "\r";
  EXPECT_EQ(lines[0].substr(lines[0].find(": ")), ": Added Client #00ABCD12" + from);
  EXPECT_EQ(lines[1].substr(lines[1].find(": ")), ": Rejected Client #0000../X" + from);
  EXPECT_EQ(lines[2].substr(lines[2].find(": ")), ": Updated Client #SMTH0001" + from);
  EXPECT_EQ(lines[0].find(" @ "), DTOC(Date::today()).size());
  EXPECT_FALSE(fs::exists(folder.file("In/a.VTX")));
  EXPECT_EQ(chimes, 1);

  // With updates that blank: the empty first name now empties the stored one.
  s.nClientExchangeUpdate = 0;
  apply();
  drop("b.VTX", "\"SMTH0001\",\"\",\"Smith\"\r\n");
  poll();
  EXPECT_EQ(column("SMTH0001", "FirstName"), "");
  // No file: no log line, no chime.
  poll();
  EXPECT_EQ(chimes, 2);
}

TEST_F(Exchange, ADamagedFileIsRefusedWholeLeftInPlaceAndLoggedOnce) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}});
  struct Case {
    const char* name;
    std::string bytes;
    const char* problem;
  };
  // In the order the folder is read.
  const Case cases[] = {
      {"binary.VTX", "\"SMTH0001\",\"Jim\x01\x02\"\r\n", "it holds the control byte 01 (hex) on line 1"},
      {"nul.VTX", "\"SMTH0001\",\"Jim\"\r\n\"NEWC0001\",\"A\0GARBAGE\",\"x\"\r\n"s,
       "it holds a zero byte on line 2"},
      {"utf16.VTX", "\xFF\xFE\"\0S\0M\0"s, "it is UTF-16 text"},
      {"words.VTX", "\"SMTH0001\",\"Jim\"\r\nGARBAGE\r\n", "line 2 is not a record"},
  };
  s.lClientExchangeLog = true;
  apply();
  for (const Case& c : cases) drop(c.name, c.bytes);
  // A well-formed file beside them: a memo over three lines, a code with "/" and an extra column.
  drop("z.VTX", "\"NEWC0001\",\"Ann\",\"Lee\",,,,,,,,,,,,,,\"one\r\ntwo\r\nthree\",\"extra\"\r\n\"A/B\",\"X\"\r\n");
  ClientExchange exchange(hooks());
  exchange.poll(clients(), nullptr);
  exchange.poll(clients(), nullptr);  // a refused file stays and is not logged again by the run
  EXPECT_EQ(column("SMTH0001", "FirstName"), "John");
  EXPECT_EQ(column("0GARBAGE", "FirstName"), "<none>");
  EXPECT_EQ(column("NEWC0001", "FirstName"), "Ann");
  EXPECT_EQ(clients().recCount(), 2u);
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 6u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(fs::exists(folder.file(std::string("In/") + cases[i].name)));
    const std::string expected =
        ": Refused File " + folder.file(std::string("In/") + cases[i].name).string() + ": " + cases[i].problem + "\r";
    EXPECT_EQ(lines[i].substr(lines[i].find(": ")), expected);
  }
  EXPECT_NE(lines[4].find(": Added Client #NEWC0001"), std::string::npos);
  EXPECT_NE(lines[5].find(": Rejected Client #"), std::string::npos);
  for (const std::string& l : lines)
    for (char ch : l) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 32 || ch == '\r') << l;
  EXPECT_FALSE(fs::exists(folder.file("In/z.VTX")));
  EXPECT_EQ(exchangeFileProblem("\"A\",\"B\"\r\n\x1A"), "");
}

// Another dBase program appended a client without the client index while the station runs: a file
// from another office with its code updates that client; no second client gets the code.
TEST_F(Exchange, AClientAnotherProgramAppendedIsUpdatedByItsCode) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}});
  int status = -1;
  ASSERT_EQ(appendByAnotherProgram(folder.file("Clients.DBF"), {{"clientid", "NEWC0001"}, {"firstname", "Ann"}}, &status), "");
  ASSERT_EQ(status, 0);
  drop("a.VTX", "\"NEWC0001\",\"Ann\",\"Lee\"\r\n");
  poll();
  const std::string rows = runPython("import dbf\nt=dbf.Table(\"" + folder.file("Clients.DBF").string() +
                                     "\")\nt.open()\nfor r in t: print(r.clientid.strip(), r.lastname.strip())");
  EXPECT_EQ(rows, "SMTH0001 Smith\nNEWC0001 Lee\n");
}

TEST_F(Exchange, LockedRecordsArrivingAndHeldFilesStay) {
  appendClients(clients(), {{"SMTH0001", "John", "Smith"}});
  auto other = WorkArea::open(folder.file("Clients.DBF"), "Other");
  other->goTo(1);
  ASSERT_TRUE(other->rlock());
  drop("a.VTX", "\"SMTH0001\",\"Jim\"\r\n");
  drop("b.VTX", "\"NEWC0001\",\"New\"\r\n");
  poll();
  EXPECT_EQ(clinks, 10);
  EXPECT_EQ(sleeps, std::vector<int>(10, 300));
  EXPECT_EQ(column("SMTH0001", "FirstName"), "John");
  EXPECT_TRUE(fs::exists(folder.file("In/a.VTX")));
  EXPECT_TRUE(fs::exists(folder.file("In/b.VTX")));  // a later file of the same poll stays too
  EXPECT_NE(logLines()[0].find(": No Lock Client #SMTH0001"), std::string::npos);
  other->unlock();

  // A file still arriving, and one another station holds, wait for a later poll.
  fs::remove(folder.file("In/a.VTX"));
  fs::last_write_time(folder.file("In/b.VTX"), fs::file_time_type::clock::now());
  const fs::path held = drop("c.VTX", "\"HELD0001\",\"Held\"\r\n");
  const int fd = ::open(held.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  poll();
  EXPECT_TRUE(fs::exists(folder.file("In/b.VTX")));
  EXPECT_TRUE(fs::exists(held));
  ::close(fd);
  poll();
  EXPECT_EQ(column("HELD0001", "FirstName"), "Held");
  EXPECT_FALSE(fs::exists(held));
}

TEST_F(Exchange, StopDuringThePauseReturnsPromptly) {
  s.lIsClientExchange = true;
  s.nClientExchangeDelay = 10;
  apply();
  const int stopsBefore = autoExchangeStops();
  ClientExchange* x = createClientExchange(hooks());
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Status(), 1);
  const auto begun = std::chrono::steady_clock::now();
  AUTOEXCHANGESTOP();
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(3));
  EXPECT_EQ(x->Status(), 0);
  EXPECT_EQ(autoExchangeStops(), stopsBefore + 1);
  AUTOEXCHANGESTART();
  EXPECT_EQ(x->Status(), 1);
  destroyClientExchange();
}

}  // namespace
}  // namespace vt::test
