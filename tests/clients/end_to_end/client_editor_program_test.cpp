// The client editor in the running program: a user opens it from the client database button,
// types a client and saves, twice; the table read back by the engine and by python3-dbf holds both
// clients under consecutive codes, found on the name tag.
//
// The program runs on a virtual X display of its own (Xvfb), so that real key and mouse events
// reach it through xdotool, as a user's would.

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/tables/work_area.h"
#include "client_database_button.h"
#include "in_the_program.h"
#include "run_command.h"

namespace vt::test {
namespace {

class ClientEditorInTheProgram : public InTheProgram {
 protected:
  ClientEditorInTheProgram() : InTheProgram(VT_VANTREL) {}
};

TEST_F(ClientEditorInTheProgram, AddsTwoClientsFromTheClientDatabaseButton) {
  ASSERT_TRUE(office("")) << log();  // the first start makes the tables
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << log();
  ASSERT_TRUE(openClientDatabase(screen, main)) << log();
  const std::string editor = screen.window(program->pid(), "Add a Client Record");
  screen.screenshot("client-editor-add.png");

  // John Smith with a home phone, then Save (Alt+S); the form empties for the next client.
  for (int round = 1; round <= 2; ++round) {
    // Keys typed before the form is empty and the first name has the focus would go astray.
    ASSERT_TRUE(waitUntil([&] { return event("client form empty " + std::to_string(round)); }, 30)) << log();
    ASSERT_TRUE(screen.focused(editor)) << log();
    screen.type("John");
    screen.key("Tab");
    screen.type("Smith");
    screen.key("Tab Tab Tab Tab Tab Tab");
    screen.type("5551234567");
    screen.key("Tab");
    screen.key("alt+s");
    if (round == 2) {
      // The same name and home phone: the duplicate box asks, "y" adds the client anyway.
      const std::string box = screen.window(program->pid(), "Client Database Maintenance");
      ASSERT_FALSE(box.empty()) << log();
      screen.screenshot("client-duplicate-box.png");
      screen.key("y");
    }
    ASSERT_TRUE(waitUntil([&] { return event("client saved " + std::to_string(round)); }, 30))
        << log();
  }
  screen.key("Escape");
  ASSERT_TRUE(waitUntil([&] { return event("client editor closed"); }, 30)) << log();
  program->stop(SIGTERM);

  // Read back with the engine: two clients, found by code and by name.
  auto clients = tables::WorkArea::open(screen.data().file("Clients.DBF"), "Clients", {.shared = true, .readOnly = true});
  ASSERT_EQ(clients->recCount(), 2u);
  clients->setOrder("Name");
  ASSERT_TRUE(clients->seek(tables::Value("SMITH, JOHN"), true));
  EXPECT_EQ(clients->get("ClientID").text(), "SMTH0001");
  clients->setOrder("ClientCode");
  ASSERT_TRUE(clients->seek(tables::Value("SMTH0002")));
  EXPECT_EQ(clients->get("FirstName").text().substr(0, 5), "John ");
  EXPECT_EQ(clients->get("DayPhone").text().substr(0, 10), "5551234567");

  // And with an independent reader.
  const std::string rows = runCommand(
      "/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + screen.data().file("Clients.DBF").string() +
      "\")\nt.open()\nfor r in t: print(r.clientid.strip(), r.firstname.strip(), r.lastname.strip())' 2>&1");
  EXPECT_EQ(rows, "SMTH0001 John Smith\nSMTH0002 John Smith\n");
}

}  // namespace
}  // namespace vt::test
