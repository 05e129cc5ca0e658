// The client editor's look-ups in the running program: the look-up list picks a stored client into
// the editor, a right-click on a row shows the client's card; the slot menu prints a booked
// client's envelope; a save writes the client-exchange file, which another office's program merges
// into its own client table once it arrives there.
//
// The programs run on virtual X displays of their own (Xvfb), driven with xdotool.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/date.h"
#include "pdf_text.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "client_database_button.h"
#include "print_folder.h"
#include "program_on_display.h"
#include "run_command.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;
using tables::Value;
using tables::WorkArea;

struct StoredClient {
  const char* code;
  const char* first;
  const char* last;
  const char* address;
  const char* city;
  const char* state;
  const char* zip;
};

// One office: the program on its own display over its own data folder.
class Office {
 public:
  explicit Office(const std::string& ini) {
    EXPECT_TRUE(screen.ready());
    screen.data().write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\n" + ini);
  }
  bool event(const std::string& what) const { return screen.event(what); }
  std::string log() const { return screen.events(); }

  // The first start makes the tables.
  void makeTables() { EXPECT_TRUE(screen.makeTables()) << log(); }
  void store(std::initializer_list<StoredClient> clients) {
    auto table = WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
    tables::openStructuralIndex(*table);
    for (const StoredClient& c : clients) {
      ASSERT_TRUE(table->appendBlank());
      const std::pair<const char*, const char*> fields[] = {{"ClientID", c.code}, {"FirstName", c.first},
                                                            {"LastName", c.last}, {"Address1", c.address},
                                                            {"City", c.city},     {"State", c.state},
                                                            {"ZipCode", c.zip}};
      for (const auto& [name, value] : fields) table->put(name, Value(std::string(value)));
    }
    table->unlock();
  }
  ProgramOnDisplay::Running start(const std::vector<std::pair<std::string, std::string>>& env = {}) {
    auto running = screen.startToDailyView(env);
    EXPECT_FALSE(running.main.empty()) << log();
    return running;
  }
  // Opens the client editor from the client database button of `main`; the editor's window.
  std::string openEditor(pid_t pid, const std::string& main) {
    EXPECT_TRUE(openClientDatabase(screen, main)) << log();
    return screen.window(pid, "Client Record");
  }
  // The visible windows of `pid`.
  std::vector<std::string> windows(pid_t pid) const {
    std::istringstream ids(screen.xdotool("search --onlyvisible --pid " + std::to_string(pid) + " --name ''"));
    std::vector<std::string> found;
    for (std::string id; std::getline(ids, id);)
      if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) found.push_back(id);
    std::sort(found.begin(), found.end());
    return found;
  }
  std::string title(const std::string& id) const {
    std::string t = screen.xdotool("getwindowname " + id);
    return t.substr(0, t.find('\n'));
  }
  // The column of the client `code` as stored, trimmed; "?" when the client is not on file.
  std::string column(const std::string& code, const char* name) const {
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients", {.shared = true, .readOnly = true});
    tables::openStructuralIndex(*clients);
    clients->setOrder("ClientCode");
    if (!clients->seek(Value(code))) return "?";
    std::string text = clients->get(name).text();
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  ProgramOnDisplay screen{VT_VANTREL};
};

TEST(ClientLookUpsInTheProgram, LookUpListPicksTheClientAndRightClickShowsItsCard) {
  Office office("ShowClientCode=Yes\r\n");
  ASSERT_TRUE(office.screen.ready());
  office.makeTables();
  office.store({{"ADMS0001", "Ann", "Adams", "1 Bay Road", "Salem", "MA", "01970"},
                {"SMTH0001", "John", "Smith", "12 Elm Street", "Boston", "MA", "02134"},
                {"SMTH0002", "Mary", "Smith", "40 Oak Lane", "Quincy", "MA", "02169"}});
  auto [program, main] = office.start();
  const pid_t pid = program->pid();
  const std::string editor = office.openEditor(pid, main);
  ASSERT_FALSE(editor.empty()) << office.log();
  ProgramOnDisplay& screen = office.screen;
  screen.screenshotWindow(editor, "lookups-editor.png");

  // The look-up button right of the "Client LookUp" field opens the list of clients in name order.
  screen.click(editor, 347, 24);
  ASSERT_TRUE(waitUntil([&] { return office.event("client look-up shown"); }, 20)) << office.log();

  // A right-click on Ann Adams's row shows her card over the list; a key sends it away.
  const std::vector<std::string> before = office.windows(pid);
  screen.click(editor, 200, 88, 3);
  std::vector<std::string> card;
  ASSERT_TRUE(waitUntil([&] {
    const std::vector<std::string> now = office.windows(pid);
    card.clear();
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(card));
    return card.size() == 1;
  }, 10)) << office.log();
  screen.screenshotWindow(card.front(), "lookups-card.png");
  screen.screenshotWindow(editor, "lookups-list.png");
  screen.key("Right");
  EXPECT_TRUE(waitUntil([&] { return office.windows(pid) == before; }, 10));

  // Typing finds the first Smith, Down moves to the next, Enter takes her into the editor.
  screen.type("Sm");
  screen.key("Down");
  screen.screenshotWindow(editor, "lookups-list-moved.png");
  screen.key("Return");
  ASSERT_TRUE(waitUntil([&] { return office.title(editor).find("Update Client Record (SMTH-0002)") != std::string::npos; }, 10))
      << office.title(editor);
  screen.screenshotWindow(editor, "lookups-picked.png");

  // Her fields were filled: a second address line and Update (Alt+U) keep the rest as stored.
  screen.key("Tab Tab Tab");
  screen.type("Rear Unit");
  screen.key("Tab alt+u");
  ASSERT_TRUE(waitUntil([&] { return office.event("client saved 1"); }, 30)) << office.log();
  screen.key("Escape");
  ASSERT_TRUE(waitUntil([&] { return office.event("client editor closed"); }, 30)) << office.log();
  program->stop(SIGTERM);
  EXPECT_EQ(office.column("SMTH0002", "FirstName"), "Mary");
  EXPECT_EQ(office.column("SMTH0002", "Address1"), "40 Oak Lane");
  EXPECT_EQ(office.column("SMTH0002", "Address2"), "Rear Unit");
  EXPECT_EQ(office.column("SMTH0002", "City"), "Quincy");
  EXPECT_EQ(office.column("SMTH0001", "Address2"), "");
  auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients", {.shared = true, .readOnly = true});
  EXPECT_EQ(clients->recCount(), 3u);
}

TEST(ClientLookUpsInTheProgram, SlotMenuPrintsTheBookedClientsEnvelope) {
  Office office("CompanyName=Lee Family Practice\r\nPerson=Ann Lee;LEEA\r\n");
  ASSERT_TRUE(office.screen.ready());
  ProgramOnDisplay& screen = office.screen;
  {
    // The first start asks for the configuration once.
    auto first = screen.start();
    ASSERT_TRUE(screen.passConfigurationPrompt(first->pid())) << office.log();
    first->stop(SIGTERM);
  }
  office.store({{"SMTH0001", "John", "Smith", "12 Elm Street", "Boston", "MA", "02134"}});
  {
    // Booked today at 8:00 for 40 minutes in Ann Lee's day.
    auto days = WorkArea::open(screen.data().file("VTLData.DBF"), "Schedule");
    tables::openStructuralIndex(*days);
    const std::string F(1, dayrec::kFieldEnd), T(1, dayrec::kTokenEnd);
    const std::string text = dayrec::stampToken("45296.37") + T + dayrec::locationToken(1) + T + "480" + F +
                             "SMTH0001" + F + "1" + F + "40" + F + F + "ANN\x92" "12/01/09" + F + F + F + " " + F + T;
    ASSERT_EQ(ScheduleStore(*days).storeDay("LEEA0000", Date::today(), text, nullptr), StoreOutcome::Stored);
  }
  const PrintFolder print(screen.data().path() / "printed");
  auto [program, main] = office.start({print.env()});
  ASSERT_FALSE(main.empty()) << office.log();

  // The slot menu of the appointment's row, its tenth entry after Edit: "Print an Envelope".
  screen.openMenu(program->pid(), main, 250, 107, 3);
  screen.screenshotWindow(main, "envelope-daily-view.png");
  screen.key("Down Down Down Down Down Down Down Down Down Down Return");
  ASSERT_TRUE(print.printed(1)) << office.log();
  const fs::path job = print.job(1);
  program->stop(SIGTERM);
  if (const char* keep = std::getenv("VT_SCREENSHOTS"))
    runCommand("pdftoppm -r 40 -png -singlefile '" + job.string() + "' " + (fs::path(keep) / "envelope").string());

  const std::string text = pdfText(job);
  for (const char* shown : {"John Smith", "12 Elm Street", "Boston, MA", "02134"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  // Printed across the envelope: the page is wider than high.
  std::istringstream info(runCommand("pdfinfo '" + job.string() + "'"));
  double width = 0, height = 0;
  for (std::string line; std::getline(info, line);)
    if (line.rfind("Page size:", 0) == 0) std::sscanf(line.c_str(), "Page size: %lf x %lf", &width, &height);
  EXPECT_GT(width, height) << width << " x " << height;
  EXPECT_EQ(pdfPageCount(job), 1);
}

// The program's login name, the exchange user of the receiving office.
std::string loginName() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) return entry->pw_name;
  return "";
}

TEST(ClientLookUpsInTheProgram, SavedClientTravelsToAnotherOfficeThroughTheExchangeFolder) {
  // The sending office writes a file for every new client into "Out"; the receiving office's
  // exchange user merges what arrives in its "In" every second.
  Office sending("ExchangeFolder=Out\r\nExchangeExport=1\r\n");
  Office receiving("ExchangeFolder=In\r\nExchangeUser=" + loginName() + "\r\nExchangeDelay=1\r\n");
  ASSERT_TRUE(sending.screen.ready() && receiving.screen.ready());
  const fs::path out = sending.screen.data().path() / "Out";
  const fs::path in = receiving.screen.data().path() / "In";
  fs::create_directories(out);
  fs::create_directories(in);
  sending.makeTables();
  receiving.makeTables();
  auto receiver = receiving.start().process;
  auto [sender, senderMain] = sending.start();

  const std::string editor = sending.openEditor(sender->pid(), senderMain);
  ASSERT_FALSE(editor.empty()) << sending.log();
  ProgramOnDisplay& screen = sending.screen;
  screen.type("John");
  screen.key("Tab");
  screen.type("Smith");
  screen.key("Tab");
  screen.type("12 Elm Street");
  screen.key("Tab Tab Tab Tab Tab");
  screen.type("6175550102");
  screen.key("Tab");
  screen.screenshotWindow(editor, "exchange-editor.png");
  screen.key("alt+s");
  ASSERT_TRUE(waitUntil([&] { return sending.event("client saved 1"); }, 30)) << sending.log();
  const fs::path sent = out / "SMTH0001.VTO";
  ASSERT_TRUE(waitUntil([&] { return fs::exists(sent); }, 30));
  const std::string line = ScratchFolder::read(sent);
  EXPECT_EQ(line.rfind("\"SMTH0001\",\"John\",\"Smith\",\"6175550102\",\"\",\"12 Elm Street\",", 0), 0u) << line;
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  screen.key("Escape");
  ASSERT_TRUE(waitUntil([&] { return sending.event("client editor closed"); }, 30)) << sending.log();
  sender->stop(SIGTERM);

  // Carried to the other office, where it arrives as ".VTX": merged, logged and erased.
  const fs::path arrived = in / "SMTH0001.VTX";
  fs::copy_file(sent, in / "~carrying.tmp");
  fs::rename(in / "~carrying.tmp", arrived);
  EXPECT_TRUE(waitUntil([&] { return !fs::exists(arrived); }, 60)) << receiving.log();
  EXPECT_TRUE(waitUntil([&] { return receiving.column("SMTH0001", "LastName") == "Smith"; }, 30));
  receiver->stop(SIGTERM);
  EXPECT_EQ(receiving.column("SMTH0001", "FirstName"), "John");
  EXPECT_EQ(receiving.column("SMTH0001", "Address1"), "12 Elm Street");
  EXPECT_EQ(receiving.column("SMTH0001", "DayPhone"), "6175550102");
  const std::string log = ScratchFolder::read(in / "Exchange.Log");
  EXPECT_NE(log.find("Added Client #SMTH0001 from " + arrived.string()), std::string::npos) << log;
}

}  // namespace
}  // namespace vt::test
