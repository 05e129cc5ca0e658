// The mailing labels of an office of 45 clients printed from the running program: Print menu,
// "Print Mailing Labels (All Clients)", Print All, By Last Name; the PDF holds two sheets and the
// label record table stays in the user's folder.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>

#include "pdf_text.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "program_on_display.h"
#include "run_command.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class LabelRunInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.ready());
    screen.data().write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nCompanyName=Lee Family Practice\r\n"
                                       "Person=Ann Lee;LEEA\r\n");
  }
  std::string log() const { return screen.events(); }
  bool showing(const std::string& id) const {
    return screen.xdotool("search --onlyvisible --name ''").find(id + "\n") != std::string::npos;
  }
  bool pressUntilGone(const std::string& id, const std::string& keys) const {
    for (int tries = 0; tries < 6; ++tries) {
      screen.xdotool("windowfocus --sync " + id);
      screen.key(keys);
      if (waitUntil([&] { return !showing(id); }, 5)) return true;
    }
    return false;
  }
  void firstStart() {
    auto first = screen.start();
    const std::string alert = screen.window(first->pid(), "An Important Message");
    ASSERT_FALSE(alert.empty()) << log();
    ASSERT_TRUE(pressUntilGone(alert, "Return"));
    const std::string editor = screen.window(first->pid(), "Configuration File");
    ASSERT_FALSE(editor.empty()) << log();
    ASSERT_TRUE(pressUntilGone(editor, "Escape"));
    ASSERT_TRUE(waitUntil([&] { return screen.event("daily view"); }, 90)) << log();
    first->stop(SIGTERM);
  }
  // 45 clients, "Client 01 Zeta" ... in reverse name order on file.
  void fileTheClients() {
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
    tables::openStructuralIndex(*clients);
    for (int i = 45; i >= 1; --i) {
      char first[16], id[16];
      std::snprintf(first, sizeof first, "Client%02d", i);
      std::snprintf(id, sizeof id, "CL%06d", i);
      ASSERT_TRUE(clients->appendBlank());
      clients->put("ClientID", Value(std::string(id)));
      clients->put("FirstName", Value(std::string(first)));
      clients->put("LastName", Value(std::string("Adams")));
      clients->put("Address1", Value(std::to_string(i) + " Elm Street"));
      clients->put("City", Value(std::string("Boston")));
      clients->put("State", Value(std::string("MA")));
      clients->put("ZipCode", Value(std::string("02134")));
      clients->unlock();
    }
  }

  ProgramOnDisplay screen{VT_VANTREL};
};

TEST_F(LabelRunInTheProgram, PrintAllByLastNameFillsTwoSheets) {
  firstStart();
  fileTheClients();
  const auto printed = screen.data().path() / "printed";
  const auto user = screen.data().path() / "user";
  std::filesystem::create_directories(printed);
  std::filesystem::create_directories(user);
  screen.clearEvents();
  auto program = screen.start({{"VT_PRINT_PDF", printed.string() + "/"}, {"XDG_DATA_HOME", user.string()}});
  ASSERT_TRUE(waitUntil([&] { return screen.event("daily view"); }, 90)) << log();
  const std::string main = screen.window(program->pid(), "Vantrel Appointment Manager");
  ASSERT_FALSE(main.empty()) << log();

  // Print menu (the fourth title): the daily schedule, the summary, the client sheet, then the
  // labels of all clients.
  screen.xdotool("windowfocus --sync " + main);
  screen.xdotool("mousemove --window " + main + " 210 8 click 1");
  std::string run;
  for (int tries = 0; tries < 5 && run.empty(); ++tries) {
    screen.key("Down Down Down Down Return");
    run = screen.window(program->pid(), "Printing Mailing Labels");
  }
  ASSERT_FALSE(run.empty()) << log();
  screen.screenshotWindow(run, "label-run-question.png");
  screen.xdotool("windowfocus --sync " + run);
  screen.key("a");
  screen.key("l");
  const auto pdf = printed / "Print 0001.pdf";
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(pdf) && pdfPageCount(pdf) == 2; }, 90)) << log();
  const std::string text = pdfText(pdf);
  for (const char* shown : {"Client01 Adams", "Client30 Adams", "Client31 Adams", "Client45 Adams", "45 Elm Street",
                            "Boston, MA"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  // Sorted by name: Client01 on the first sheet, Client31 on the second.
  const std::vector<PdfWord> words = pdfWords(pdf);
  const auto pageOf = [&](const std::string& w) {
    auto it = std::find_if(words.begin(), words.end(), [&](const PdfWord& x) { return x.text == w; });
    return it == words.end() ? 0 : it->page;
  };
  EXPECT_EQ(pageOf("Client01"), 1);
  EXPECT_EQ(pageOf("Client30"), 1);
  EXPECT_EQ(pageOf("Client31"), 2);
  if (const char* keep = std::getenv("VT_SCREENSHOTS"))
    runCommand("pdftoppm -png -r 60 -f 1 -l 1 '" + pdf.string() + "' '" + keep + "/label-run-page' 2>&1");
  // The label records stay in the user's folder.
  const auto labels = user / "Vantrel" / "VTLabels.DBF";
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(labels); }, 30));
  const std::string count = runCommand("/usr/bin/python3 -c 'import dbf; t=dbf.Table(\"" + labels.string() +
                                       "\"); t.open(); print(len(t))' 2>&1");
  EXPECT_EQ(count, "45\n");
  EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(user / "Vantrel" / "$$Temp$$.DBF"); }, 30));
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
