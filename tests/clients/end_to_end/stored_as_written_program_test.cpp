// What a person wrote leaves the client editor as written, in the running program: a client another
// dBase program wrote (python3-dbf) with a double name and an address from outside the program's
// country rules, opened from the look-up list, tabbed through and updated with only a second
// address line, keeps every field it had; a double name typed for a new client keeps its hyphen,
// while the other characters names lose still go.
//
// The program runs on a virtual X display of its own (Xvfb), driven with xdotool, so that the
// fields are left by real Tab keys as a user leaves them.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "client_database_button.h"
#include "in_the_program.h"
#include "index_partners.h"
#include "run_command.h"

namespace vt::test {
namespace {

class StoredAsWrittenInTheProgram : public InTheProgram {
 protected:
  StoredAsWrittenInTheProgram() : InTheProgram(VT_VANTREL) {}

  // Every client as python3-dbf reads it, a line each in the table's order, in code page 437:
  // first name, last name, second address line, city, state, postal code.
  std::string clientsAsStored() const {
    return runCommand("/usr/bin/python3 -c 'import dbf, sys\nt = dbf.Table(sys.argv[1])\nt.open()\n"
                      "for r in t: sys.stdout.buffer.write((\"|\".join(f.strip() for f in (r.firstname, r.lastname, "
                      "r.address2, r.city, r.state, r.zipcode)) + \"\\n\").encode(\"cp437\"))' '" +
                      screen.data().file("Clients.DBF").string() + "' 2>&1");
  }
};

TEST_F(StoredAsWrittenInTheProgram, AStoredClientLeftUnchangedKeepsItsFieldsAndATypedDoubleNameItsHyphen) {
  ASSERT_TRUE(office("")) << log();  // the first start makes the tables
  // Another program's client: a double name, a Swiss postal code and canton the program's own
  // rules (five-digit codes, the state list) would refuse as typed.
  EXPECT_EQ(appendByAnotherProgram(screen.data().file("Clients.DBF"),
                                   {{"clientid", "PNML0001"}, {"firstname", "In\x82s"}, {"lastname", "Pe\xA4" "a-M\x81ller"},
                                    {"address1", "Bahnhofstrasse 3"}, {"city", "Z\x81rich"}, {"state", "ZH"},
                                    {"zipcode", "8001"}}),
            "");
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << log();
  ASSERT_TRUE(openClientDatabase(screen, main)) << log();
  const std::string editor = screen.window(program->pid(), "Add a Client Record");
  ASSERT_FALSE(editor.empty()) << log();

  // A new client: a double name, and a first name with a character names lose.
  ASSERT_TRUE(waitUntil([&] { return event("client form empty 1"); }, 30)) << log();
  ASSERT_TRUE(screen.focused(editor)) << log();
  screen.type("#Lena");
  screen.key("Tab");
  screen.type("Meier-Schmid");  // (xdotool may lose the first accented letter it types)
  screen.key("Tab");
  screen.screenshotWindow(editor, "double-name-typed.png");
  screen.key("alt+s");
  ASSERT_TRUE(waitUntil([&] { return event("client saved 1"); }, 30)) << log();

  // The stored client from the look-up list; every field tabbed through, a second address line typed.
  ASSERT_TRUE(waitUntil([&] { return event("client form empty 2"); }, 30)) << log();
  screen.click(editor, 347, 24);
  ASSERT_TRUE(waitUntil([&] { return event("client look-up shown"); }, 20)) << log();
  screen.type("Pe");
  screen.key("Return");
  ASSERT_TRUE(waitUntil([&] {
    const std::string title = screen.xdotool("getwindowname " + editor);
    return title.find("Update Client Record") != std::string::npos;
  }, 10)) << log();
  screen.key("Tab Tab Tab");  // the last name, the first address line, the second
  screen.type("Hinterhaus");
  screen.key("Tab Tab Tab Tab");  // the state, the postal code, the city, the home telephone
  screen.screenshotWindow(editor, "stored-client-tabbed-through.png");
  screen.key("alt+u");
  ASSERT_TRUE(waitUntil([&] { return event("client saved 2"); }, 30)) << log();
  screen.key("Escape");
  ASSERT_TRUE(waitUntil([&] { return event("client editor closed"); }, 30)) << log();
  program->stop(SIGTERM);

  EXPECT_EQ(clientsAsStored(),
            "In\x82s|Pe\xA4" "a-M\x81ller|Hinterhaus|Z\x81rich|ZH|8001\n"
            "Lena|Meier-Schmid||||\n");
}

}  // namespace
}  // namespace vt::test
