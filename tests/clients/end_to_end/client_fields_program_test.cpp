// The client editor's address rows and own fields in the running program: in a United States
// office that verifies postal codes and in a United Kingdom one, each with a postal-code table
// made here, a user types a name and a postal code, sees the city and state (or the town and
// county) filled, fills a field of the second page, and saves; the table read back by the engine
// and by python3-dbf holds what was shown.

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/tables/work_area.h"
#include "client_database_button.h"
#include "in_the_program.h"
#include "run_command.h"

namespace vt::test {
namespace {

using tables::FieldDef;
using tables::Value;
using tables::WorkArea;

class ClientFieldsInTheProgram : public InTheProgram {
 protected:
  ClientFieldsInTheProgram() : InTheProgram(VT_VANTREL) {}

  struct Place {
    const char* zip;
    const char* city;
    const char* state;
  };
  void supply(const std::string& table, const char* cityColumn, const char* stateColumn,
              std::initializer_list<Place> places) {
    WorkArea::create(screen.data().file(table + ".DBF"),
                     {FieldDef{"ZipCode", 'C', 10, 0}, FieldDef{cityColumn, 'C', 30, 0}, FieldDef{stateColumn, 'C', 30, 0}});
    auto area = WorkArea::open(screen.data().file(table + ".DBF"), table, {false, false});
    for (const Place& p : places) {
      ASSERT_TRUE(area->appendBlank());
      area->put("ZipCode", Value(p.zip));
      area->put(cityColumn, Value(p.city));
      area->put(stateColumn, Value(p.state));
    }
  }

  // Starts the program once to make the tables, then again, and opens the client editor from
  // the client database button.
  std::unique_ptr<ChildProcess> openEditor(const std::function<void()>& beforeSecondStart) {
    EXPECT_TRUE(screen.makeTables()) << log();
    beforeSecondStart();
    auto [program, main] = screen.startToDailyView();
    EXPECT_FALSE(main.empty()) << log();
    EXPECT_TRUE(openClientDatabase(screen, main)) << log();
    EXPECT_TRUE(screen.focused(screen.window(program->pid(), "Add a Client Record"))) << log();
    return std::move(program);
  }

  // Clicks the second page's tab (the editor is 480 high: the tabs stand 58 to 80 from its top)
  // and types into the first field there.
  void fillFirstFieldOfPage2(pid_t pid, const std::string& text) {
    const std::string editor = screen.window(pid, "Add a Client Record");
    ASSERT_FALSE(editor.empty());
    screen.click(editor, 230, 69);
    screen.type(text);
  }

  void saveAndClose(std::unique_ptr<ChildProcess>& program) {
    screen.key("alt+s");
    ASSERT_TRUE(waitUntil([&] { return event("client saved 1"); }, 30)) << log();
    screen.key("Escape");
    ASSERT_TRUE(waitUntil([&] { return event("client editor closed"); }, 30)) << log();
    program->stop(SIGTERM);
  }

  // The columns of the one client, as python3-dbf reads them.
  std::string independentRead() const {
    return runCommand("/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + screen.data().file("Clients.DBF").string() +
                      "\")\nt.open()\nfor r in t: print(\"|\".join([r.lastname.strip(), r.address2.strip(), "
                      "r.city.strip(), r.state.strip(), r.zipcode.strip(), ascii(r.userdata)]))' 2>&1");
  }
};

TEST_F(ClientFieldsInTheProgram, UnitedStatesPostalCodeFillsCityAndState) {
  settings("ClientField=1=Referred By;C\r\n");
  auto program = openEditor([&] {
    supply("ZipCode", "City", "State", {{"10010", "New York", "NY"}, {"10011", "Chelsea", "NY"}});
  });
  // First and last name, the two address lines, then the postal code; leaving it fills the city
  // and state and moves on to the home telephone.
  screen.type("John");
  screen.key("Tab");
  screen.type("Smith");
  screen.key("Tab Tab Tab");
  screen.type("1001");
  screen.key("Tab");
  screen.type("5551234567");
  screen.key("Tab");
  screen.screenshot("program-client-editor-us.png");
  fillFirstFieldOfPage2(program->pid(), "Dr Who");
  screen.screenshot("program-client-editor-page2.png");
  saveAndClose(program);

  auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients", {.shared = true, .readOnly = true});
  ASSERT_EQ(clients->recCount(), 1u);
  clients->goTop();
  EXPECT_EQ(clients->get("ZipCode").text().substr(0, 5), "10010");
  EXPECT_EQ(clients->get("City").text().substr(0, 9), "New York ");
  EXPECT_EQ(clients->get("DayPhone").text().substr(0, 10), "5551234567");
  EXPECT_EQ(independentRead(), "Smith||New York|NY|10010|'Dr Who\\u2588'\n");
}

TEST_F(ClientFieldsInTheProgram, UnitedKingdomPostCodeFillsTownAndCounty) {
  settings("Country=UnitedKingdom\r\nClientField=1=Referred By;C\r\n");
  auto program = openEditor([&] {
    supply("UZipCode", "Town", "County",
           {{"GU21", "Woking", "Surrey"}, {"GU21", "Bisley", "Berkshire"}, {"GU22", "Pyrford", "Surrey"}});
  });
  screen.type("Ann");
  screen.key("Tab");
  screen.type("Hall");
  screen.key("Tab Tab");  // the road, then the post code
  screen.type("GU214XX");
  screen.key("Tab");
  screen.screenshot("program-client-editor-uk.png");
  fillFirstFieldOfPage2(program->pid(), "Neighbour");
  saveAndClose(program);
  EXPECT_EQ(independentRead(), "Hall|Bisley|Berkshire||GU214XX|'Neighbour\\u2588'\n");
}

}  // namespace
}  // namespace vt::test
