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

// An e-mail address longer than the column (61 characters) typed into the client editor: the
// field takes it whole and refuses it in words, on leaving it and at the save, and nothing is
// stored. A field that stopped at the column's width had it stored cut short, ending in ".com",
// another organisation's address.
TEST_F(ClientEditorInTheProgram, AnAddressLongerThanTheColumnIsRefusedInWords) {
  const std::string address = "reception.desk.ruth@harbourstreetassociatesaccountingserv.com.au";
  ASSERT_EQ(address.size(), 64u);
  const std::string refusal = "alert This E\xFAMail Address Was Not Accepted:|It has 64 characters, the field holds 61.";
  ASSERT_TRUE(office("")) << log();
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << log();
  ASSERT_TRUE(openClientDatabase(screen, main)) << log();
  const std::string editor = screen.window(program->pid(), "Add a Client Record");
  ASSERT_TRUE(waitUntil([&] { return event("client form empty 1"); }, 30)) << log();
  ASSERT_FALSE(editor.empty()) << log();
  screen.xdotool("windowfocus --sync " + editor);
  ASSERT_TRUE(screen.focused(editor)) << log();
  screen.type("Ruth");
  screen.key("Tab");
  screen.type("Morgan");
  // The two address lines, the postal code, state and city, the four telephones and the Locate
  // buttons of three: the e-mail.
  screen.key("Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab");
  screen.type(address);
  screen.key("Tab");
  ASSERT_TRUE(waitUntil([&] { return screen.eventCount(refusal) == 1; }, 30)) << log();
  const std::string alert = screen.window(program->pid(), "An Important Message");
  ASSERT_FALSE(alert.empty()) << log();
  screen.screenshot("client-editor-long-address.png");
  ASSERT_TRUE(screen.pressUntilGone(alert, "Return")) << log();
  // The save refuses it again, in the same words, and stores nothing.
  screen.xdotool("windowfocus --sync " + editor);
  screen.key("alt+s");
  ASSERT_TRUE(waitUntil([&] { return screen.eventCount(refusal) == 2; }, 30)) << log();
  ASSERT_TRUE(screen.pressUntilGone(screen.window(program->pid(), "An Important Message"), "Return")) << log();
  screen.screenshot("client-editor-long-address-after-save.png");
  EXPECT_FALSE(event("client saved 1")) << log();
  program->stop(SIGTERM);
  auto clients = tables::WorkArea::open(screen.data().file("Clients.DBF"), "Clients", {.shared = true, .readOnly = true});
  EXPECT_EQ(clients->recCount(), 0u) << "nothing stored";
}

}  // namespace
}  // namespace vt::test
