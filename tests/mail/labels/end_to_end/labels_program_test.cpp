// The label sheets, the mailing-label run and the birthday merge file from the Print menu of the running
// program, as a receptionist makes them: the find-client dialog chooses the client and the sheet
// prints (to a PDF file, VT_PRINT_PDF); the birthday file is saved under the name the save dialog
// offers while its progress window shows.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/date.h"
#include "pdf_text.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "in_the_program.h"
#include "print_folder.h"
#include "run_command.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class LabelsInTheProgram : public InTheProgram {
 protected:
  LabelsInTheProgram() : InTheProgram(VT_VANTREL) {}
  // The office's tables made by a first start.
  bool office() {
    return InTheProgram::office(
        "CompanyName=Lee Family Practice\r\nPerson=Ann Lee;LEEA\r\nPrintBirthdayReminder\r\n");
  }
  // John Smith, born in the coming month.
  void addClient() {
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
    tables::openStructuralIndex(*clients);
    ASSERT_TRUE(clients->appendBlank());
    const std::pair<const char*, const char*> fields[] = {
        {"ClientID", "SMTH0001"}, {"FirstName", "John"}, {"LastName", "Smith"}, {"Address1", "12 Elm Street"},
        {"City", "Boston"},       {"State", "MA"},       {"ZipCode", "02134"}};
    for (const auto& [name, value] : fields) clients->put(name, Value(std::string(value)));
    const Date today = Date::today();
    clients->put("DOB", Value(Date::fromYmd(1962, today.month() % 12 + 1, 5)));
    clients->unlock();
  }
  // 45 clients, filed in reverse name order: Client45 Adams first, Client01 Adams last.
  void addOffice() {
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
    tables::openStructuralIndex(*clients);
    for (int i = 45; i >= 1; --i) {
      char first[16], id[16];
      std::snprintf(first, sizeof first, "Client%02d", i);
      std::snprintf(id, sizeof id, "CL%06d", i);
      ASSERT_TRUE(clients->appendBlank());
      const std::pair<const char*, std::string> fields[] = {
          {"ClientID", id}, {"FirstName", first}, {"LastName", "Adams"}, {"Address1", std::to_string(i) + " Elm Street"},
          {"City", "Boston"}, {"State", "MA"}, {"ZipCode", "02134"}};
      for (const auto& [name, value] : fields) clients->put(name, Value(value));
      clients->unlock();
    }
  }
  std::filesystem::path birthdayFile() const {
    for (const auto& e : std::filesystem::directory_iterator(screen.data().path()))
      if (e.path().filename().string().ends_with(" Birthday File.Txt")) return e.path();
    return {};
  }
};

TEST_F(LabelsInTheProgram, OneClientsSheetAndTheBirthdayFileFromThePrintMenu) {
  ASSERT_TRUE(office()) << log();
  addClient();
  const PrintFolder print(screen.data().path() / "printed");
  auto [program, main] = screen.startToDailyView({print.env()});
  ASSERT_FALSE(main.empty()) << log();

  // The Print menu (the fourth title of the menu bar), then the keys that pick an item.
  auto printMenu = [&](const std::string& keys) { screen.openMenu(program->pid(), main, 176, 8, 1, keys); };

  // "Print Mailing Labels (One Client)": the find-client dialog, Enter takes John Smith.
  printMenu("Down Down Down Down Down Return");
  const std::string find = screen.window(program->pid(), "Locate Client Record");
  ASSERT_FALSE(find.empty()) << log();
  screen.screenshotWindow(find, "labels-find-client.png");
  screen.xdotool("windowfocus --sync " + find);
  screen.key("Return");
  ASSERT_TRUE(print.printed(1)) << log();
  const auto sheet = print.job(1);
  EXPECT_EQ(pdfPageCount(sheet), 1);
  const std::string text = pdfText(sheet);
  size_t names = 0;
  for (size_t at = text.find("John Smith"); at != std::string::npos; at = text.find("John Smith", at + 1)) ++names;
  EXPECT_EQ(names, 30u) << text;
  EXPECT_NE(text.find("Boston, MA 02134"), std::string::npos) << text;

  // The last item, "Generate <month> Birthday File": the save dialog offers "<month> Birthday
  // File", Enter saves it in the data folder, and the progress window ends with "Done!".
  printMenu("Up Return");
  const std::string save = screen.window(program->pid(), "Birthday Merge File for");
  ASSERT_FALSE(save.empty()) << log();
  screen.screenshotWindow(save, "birthday-save-dialog.png");
  screen.xdotool("windowfocus --sync " + save);
  screen.key("Return");
  ASSERT_TRUE(waitUntil([&] { return !birthdayFile().empty(); }, 30)) << log();
  const std::string progress = screen.window(program->pid(), "Birthday Merge File for");
  if (!progress.empty()) screen.screenshotWindow(progress, "birthday-progress-window.png");
  ASSERT_TRUE(waitUntil([&] { return ScratchFolder::read(birthdayFile()).find("John Smith\t") != std::string::npos; }, 30));
  const std::string file = ScratchFolder::read(birthdayFile());
  EXPECT_TRUE(file.starts_with("Full_Name\tFirst_Name\t")) << file;
  EXPECT_NE(file.find("John Smith\tJohn\tSmith\t12 Elm Street\t\tBoston\tMA\t02134\t"), std::string::npos) << file;
  program->stop(SIGTERM);
}

// "Print Mailing Labels (All Clients)": Print All, By Last Name; two sheets, and the label records
// stay in the user's folder.
TEST_F(LabelsInTheProgram, AllClientsLabelsSortedByLastName) {
  ASSERT_TRUE(office()) << log();
  addOffice();
  const PrintFolder print(screen.data().path() / "printed");
  const auto user = screen.data().path() / "user";
  std::filesystem::create_directories(user);
  auto [program, main] = screen.startToDailyView({print.env(), {"XDG_DATA_HOME", user.string()}});
  ASSERT_FALSE(main.empty()) << log();

  screen.openMenu(program->pid(), main, 176, 8, 1, "Down Down Down Down Return");
  const std::string run = screen.window(program->pid(), "Printing Mailing Labels");
  ASSERT_FALSE(run.empty()) << log();
  screen.screenshotWindow(run, "label-run-question.png");
  screen.xdotool("windowfocus --sync " + run);
  screen.key("a");
  screen.key("l");
  const auto pdf = print.job(1);
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(pdf) && pdfPageCount(pdf) == 2; }, 90)) << log();
  const std::string text = pdfText(pdf);
  for (const char* shown : {"Client01 Adams", "Client45 Adams", "45 Elm Street", "Boston, MA"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  // Sorted by name: Client01 to Client30 on the first sheet, Client31 on the second.
  const std::vector<PdfWord> words = pdfWords(pdf);
  const auto pageOf = [&](const std::string& w) {
    auto it = std::find_if(words.begin(), words.end(), [&](const PdfWord& x) { return x.text == w; });
    return it == words.end() ? 0 : it->page;
  };
  EXPECT_EQ(pageOf("Client01"), 1);
  EXPECT_EQ(pageOf("Client30"), 1);
  EXPECT_EQ(pageOf("Client31"), 2);
  if (const char* keep = std::getenv("VT_SCREENSHOTS"))
    std::system(("pdftoppm -png -r 60 -f 1 -l 1 '" + pdf.string() + "' '" + keep + "/label-run-page'").c_str());
  // The label records stay in the user's folder; the sorted copy goes.
  const auto folder = user / "Vantrel";
  EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(folder / "$$Temp$$.DBF"); }, 30));
  const std::string count = runCommand("/usr/bin/python3 -c 'import dbf; t=dbf.Table(\"" + (folder / "VTLabels.DBF").string() +
                                       "\"); t.open(); print(len(t))' 2>&1");
  EXPECT_EQ(count, "45\n");
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
