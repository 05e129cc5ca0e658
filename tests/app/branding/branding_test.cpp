#include "app/branding.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/debug_console.h"
#include "app/services.h"
#include "planted.h"
#include "scratch_folder.h"

namespace vt {
namespace {

struct Case {
  const char* name;
  std::string text;
  Branding expected;
};

Branding with(std::string name, std::string shortName, int size, std::string web = {},
              std::string mail = {}) {
  return {std::move(name), std::move(shortName), size, std::move(web), std::move(mail)};
}

const Branding kDefaults;

TEST(Branding, ParsesTheStatementsAsWritten) {
  const Case cases[] = {
      {"no text keeps the defaults", "", kDefaults},
      {"only blank lines keep the defaults", "\r\n   \r\n\t\r\n", kDefaults},
      {"mixed case and blanks inside the keyword", " system name = Acme Books \r\n",
       with("Acme Books", "Vantrel", 20)},
      {"a run of = is one separator; the third piece is the size", "SystemShortName==Ab=24\r\n",
       with("Vantrel Appointment Manager", "Ab", 24)},
      {"a value is cut at a further =", "SYSTEMNAME=A=B\r\n", with("A", "Vantrel", 20)},
      {"# and * lines are comments", "#SYSTEMNAME=X\r\n* SYSTEMEMAIL=x@y\r\n  %SYSTEMNAME=Y\r\n", kDefaults},
      {"website then webpage: the later line wins", "SYSTEMWEBSITE=a\r\nSYSTEMWEBPAGE=b\r\n",
       with("Vantrel Appointment Manager", "Vantrel", 20, "b")},
      {"webpage then website: the later line wins", "SYSTEMWEBPAGE=b\nSYSTEMWEBSITE=a\n",
       with("Vantrel Appointment Manager", "Vantrel", 20, "a")},
      {"nothing after = empties the value", "SYSTEMEMAIL=\r\nSYSTEMNAME=\r\n",
       with("", "Vantrel", 20)},
      {"a short name without a size keeps 20", "SYSTEMSHORTNAME=Ab\r\n",
       with("Vantrel Appointment Manager", "Ab", 20)},
      {"a size of 0 or less keeps 20", "SYSTEMSHORTNAME=Ab=0\r\nSYSTEMSHORTNAME=Cd=-3\r\n",
       with("Vantrel Appointment Manager", "Cd", 20)},
      {"a size that is no number keeps 20", "SYSTEMSHORTNAME=Ab=big\r\n",
       with("Vantrel Appointment Manager", "Ab", 20)},
      {"unknown lines are ignored; mail kept as written", "Colour=Blue\r\nSYSTEM EMAIL = Help@Acme.Example\r\n",
       with("Vantrel Appointment Manager", "Vantrel", 20, "", "Help@Acme.Example")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Branding b = parseBranding(c.text);
    EXPECT_EQ(b.System_Name, c.expected.System_Name);
    EXPECT_EQ(b.System_ShortName, c.expected.System_ShortName);
    EXPECT_EQ(b.System_ShortName_Fontsize, c.expected.System_ShortName_Fontsize);
    EXPECT_EQ(b.System_WebPage, c.expected.System_WebPage);
    EXPECT_EQ(b.System_EMail, c.expected.System_EMail);
  }
}

TEST(Branding, BreaksLongLinesAtABlank) {
  const std::string word(200, 'a');
  const std::vector<std::string> lines = brandingLines(word + " " + word + "\r\nX");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], word);
  EXPECT_EQ(lines[1], word);
  EXPECT_EQ(lines[2], "X");

  const std::vector<std::string> unbroken = brandingLines(std::string(300, 'b'));
  ASSERT_EQ(unbroken.size(), 2u);
  EXPECT_EQ(unbroken[0].size(), 254u);
  EXPECT_EQ(unbroken[1].size(), 46u);

  // A statement that starts a new piece is read as a line of its own.
  const Branding b = parseBranding(std::string(250, 'x') + " SYSTEMNAME=Cut Off");
  EXPECT_EQ(b.System_Name, "Cut Off");
}

TEST(Branding, ReadsTheFileInAnyLetterCaseAndTitlesTheConsole) {
  test::ScratchFolder folder;
  folder.write("vtlvinf.dll", "SystemShortName=Acme=18\r\nSystemName=Acme Appointments\r\n");
  VAR_CONFIGURE(folder.path());
  EXPECT_EQ(branding().System_Name, "Acme Appointments");
  EXPECT_EQ(branding().System_ShortName_Fontsize, 18);
  EXPECT_EQ(debugConsoleShortName()(), "Acme");

  test::ScratchFolder empty;
  VAR_CONFIGURE(empty.path());
  EXPECT_EQ(branding().System_Name, "Vantrel Appointment Manager");
  EXPECT_EQ(debugConsoleShortName()(), "Vantrel");
}

// Another account's link, a link that points nowhere, a pipe or a file of gigabytes under the
// branding file's name: nothing is read through it or of it, the start goes on with the
// defaults, and the user is told which file was refused.
TEST(Branding, ALinkPipeOrHugeFileAtTheBrandingFileIsRefusedAndSaid) {
  test::ScratchFolder outside;
  const std::filesystem::path theirs = outside.write("theirs", "SYSTEMNAME=Their Private Words\r\n");
  std::vector<std::string> alerts;
  commonServices().alertBox = [&](const AlertRequest& a) { alerts.push_back(a.text); };
  for (const test::PlantedFile& p : test::plantedFiles()) {
    SCOPED_TRACE(p.what);
    alerts.clear();
    test::ScratchFolder start;
    const std::filesystem::path file = start.file("vtlvinf.dll");
    ASSERT_TRUE(p.plant(file, theirs));
    EXPECT_TRUE(test::endsWithin(20, {file}, [&] { VAR_CONFIGURE(start.path()); }));
    EXPECT_EQ(branding().System_Name, "Vantrel Appointment Manager");
    EXPECT_EQ(alerts, std::vector<std::string>{unreadFileText(file, p.error)});
  }
  commonServices().alertBox = nullptr;
  EXPECT_EQ(test::ScratchFolder::read(theirs), "SYSTEMNAME=Their Private Words\r\n");
  EXPECT_FALSE(std::filesystem::exists(outside.file("gone")));
}

}  // namespace
}  // namespace vt
