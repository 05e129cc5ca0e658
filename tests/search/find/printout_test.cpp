/*
 * Checks two printed lists: the hits of an appointment search, and the clients with nothing booked
 * from today on. Each test first adds day records (and clients for the report), then draws either
 * onto a RecordingSurface, whose operations are read back as strings, or through a PrintJob into a
 * PDF whose text is searched. Hits pass from FindAppointment through a SearchPrintout to
 * printSearchHits, which also takes the schedule table. The report reads the clients and the
 * schedule itself, returns the number of clients listed, and must leave no work table in the user
 * directory.
 */
#include <algorithm>
#include <cstdlib>

#include "app/run_context.h"
#include "find_fixture.h"
#include "pdf_text.h"
#include "platform/print/recording_surface.h"
#include "print/print_job.h"
#include "search/find/client_appt_report.h"
#include "search/find/search_printout.h"

namespace vt::test {
namespace {

class PrintoutTest : public FindTest {
 protected:
  // A Monday. The expected weekdays and the date in the page headings all follow from it, so
  // moving it means changing them too.
  const Date today = Date::fromYmd(2009, 12, 21);
  // The base fixture fills the settings first; the disposition is then added and applied again.
  // The user directory is created here because the report puts its work table in it.
  void SetUp() override {
    FindTest::SetUp();
    s.aDispositions = {{1, "Paid", 1}};
    apply();
    runState().cUserDirectory = folder.file("user").string();
    std::filesystem::create_directories(runState().cUserDirectory);
  }
  // Searches on the calling thread, so the hits are complete when they are taken. The switches
  // keep their defaults whatever the mode, which leaves the choice of days to the printing. Days
  // have to be added before the call.
  SearchPrintout hitsOf(const std::string& code, int mode = 1, bool dispositions = false) {
    FindAppointment::Options o;
    o.cutOff = o.today = today;
    FindAppointment worker(code, o);
    worker.Execute();
    SearchPrintout out;
    out.code = code;
    out.clientName = "John Smith";
    out.hits = worker.takeHits();
    out.printDispositions = dispositions;
    out.mode = mode;
    out.today = today;
    return out;
  }
  // Returns what was drawn at one x position, in drawing order. The blank after the number in the
  // prefix keeps 100 from matching 1000. The text is taken from its opening quote on, which is why
  // the expected strings carry quotes of their own.
  static std::vector<std::string> linesAt(const RecordingSurface& ps, int x) {
    std::vector<std::string> out;
    const std::string prefix = "text " + std::to_string(x) + " ";
    for (const std::string& op : ps.operations())
      if (op.starts_with(prefix)) out.push_back(op.substr(op.find('"')));
    return out;
  }
};

// Mode 1 prints every hit, mode 2 those after today and mode 3 those before it; today's hits
// appear in mode 1 alone. Hits run from the latest day back, and Monday stands twice because the
// client has two entries that day.
TEST_F(PrintoutTest, TheModesChooseTheDaysAndEachEntryOfTheClientIsOneLine) {
  addDay("JANEDOE0", today - 1, day({entry(540, "SMTH0001", 5, "", "K")}));
  addDay("JANEDOE0", today, day({entry(570, "SMTH0001", 7, "", " "), entry(600, "OTHR0001"), entry(780, "SMTH0001", 9, "", "1")}));
  addDay("ROBROE00", today + 1, day({entry(0, "SMTH0001", 5, "", "F")}));
  struct Case {
    int mode;
    std::vector<std::string> weekdays;
  } cases[] = {{1, {"\"Tuesday\"", "\"Monday\"", "\"Monday\"", "\"Sunday\""}},
               {2, {"\"Tuesday\""}},
               {3, {"\"Sunday\""}}};
  for (const Case& c : cases) {
    RecordingSurface ps;
    printSearchHits(ps, schedule(), hitsOf("SMTH0001", c.mode));
    EXPECT_EQ(linesAt(ps, 100), c.weekdays) << c.mode;
  }
  RecordingSurface ps;
  printSearchHits(ps, schedule(), hitsOf("SMTH0001", 1, true));
  // Entry times are minutes from midnight: 0 is 12:00am, 570 is 9:30am and 780 is 1:00pm. The
  // other client's entry at 600 must not give a 10:00am line.
  EXPECT_EQ(linesAt(ps, 700), (std::vector<std::string>{"\"12:00am\"", "\"9:30am\"", "\"1:00pm\"", "\"9:00am\""}));
  EXPECT_EQ(linesAt(ps, 900), (std::vector<std::string>{"\"Rob Roe\"", "\"Jane Doe\"", "\"Jane Doe\"", "\"Jane Doe\""}));
  // Type names (the first type for an unknown code), and dispositions: "F" leaves an empty line,
  // a cleared status " " none.
  EXPECT_EQ(linesAt(ps, 1400), (std::vector<std::string>{"\"Exam\"", "\"\"", "\"Consult\"", "\"Exam\"", "\"Paid\"",
                                                          "\"Exam\"", "\"Kept\""}));
  const auto texts = ps.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Appointments for John Smith"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "December 21, 2009, Page 1"), texts.end());
}

TEST_F(PrintoutTest, PagesBreakBelowTheFootingAndEverySkippedHitPrintsNothing) {
  for (int i = 0; i < 60; ++i) addDay("JANEDOE0", today + i, day({entry(540, "SMTH0001")}));
  // Printing reads day records from this same table, so the record it stood on before must be
  // current again afterwards.
  schedule().goTo(5);
  RecordingSurface ps;
  printSearchHits(ps, schedule(), hitsOf("SMTH0001"));
  EXPECT_EQ(schedule().recNo(), 5u);
  const auto texts = ps.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "December 21, 2009, Page 2"), texts.end());
  const int T = ps.paperSizes().top();
  const auto first = std::find_if(ps.operations().begin(), ps.operations().end(),
                                  [](const std::string& op) { return op.starts_with("text 100 "); });
  ASSERT_NE(first, ps.operations().end());
  // The y values fall going down the page: the first line lies 300 + 65 + 50 = 415 units below the
  // top of the paper.
  EXPECT_TRUE(first->starts_with("text 100 " + std::to_string(T - 300 - 65 - 50) + " ")) << *first;
  for (const std::string& op : ps.operations())
    if (op.starts_with("text 100 ")) {
      // Nine characters, "text 100 ", precede the y value. No line may come lower than 200.
      EXPECT_GE(std::stoi(op.substr(9)), 200) << op;
    }

  // All sixty days are today or later, so mode 3 has nothing to print, and not even a title may
  // appear.
  RecordingSurface none;
  printSearchHits(none, schedule(), hitsOf("SMTH0001", 3));
  EXPECT_TRUE(none.texts().empty());
}

TEST_F(PrintoutTest, TheHitsPrintToPaper) {
  // Two entries today and one on each of the 59 following days make 61 lines, enough for a second
  // page.
  addDay("JANEDOE0", today, day({entry(570, "SMTH0001", 7, "", "K"), entry(780, "SMTH0001", 5)}));
  for (int i = 1; i < 60; ++i) addDay("ROBROE00", today + i, day({entry(540, "SMTH0001")}));
  const auto pdf = folder.file("hits.pdf");
  setenv("VT_PRINT_PDF", pdf.c_str(), 1);
  {
    // The variable is set before the job opens, and the inner block ends the job before the PDF is
    // read.
    PrintJob job;
    ASSERT_TRUE(job);
    printSearchHits(*job, schedule(), hitsOf("SMTH0001", 1, true));
    EXPECT_TRUE(job.close());
  }
  unsetenv("VT_PRINT_PDF");
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("Appointments for John Smith"), std::string::npos) << text;
  EXPECT_NE(text.find("December 21, 2009, Page 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Monday"), std::string::npos);
  EXPECT_NE(text.find("9:30am"), std::string::npos);
  EXPECT_NE(text.find("Kept"), std::string::npos);
  EXPECT_EQ(pdfPageCount(pdf), 2);
  if (const char* keep = std::getenv("VT_SCREENSHOTS")) std::filesystem::copy_file(pdf, std::filesystem::path(keep) / "search_hits.pdf", std::filesystem::copy_options::overwrite_existing);
}

class ReportTest : public PrintoutTest {
 protected:
  // The ASSERT returns from this helper alone, so a failed append does not stop the calling test.
  // The record is unlocked once its fields are filled.
  void addClient(const std::string& id, const std::string& first, const std::string& last, const std::string& city,
                 const std::string& state, const std::string& dayPhone, const std::string& busPhone) {
    tables::WorkArea& a = clients();
    ASSERT_TRUE(a.appendBlank());
    a.put("ClientID", tables::Value(id));
    a.put("FirstName", tables::Value(first));
    a.put("LastName", tables::Value(last));
    a.put("City", tables::Value(city));
    a.put("State", tables::Value(state));
    a.put("DayPhone", tables::Value(dayPhone));
    a.put("BusPhone", tables::Value(busPhone));
    a.unlock();
  }
  // The path carries no extension; the table and its index add .DBF and .CDX to it.
  std::filesystem::path work() const { return std::filesystem::path(runState().cUserDirectory) / "TempFile"; }
  bool workFilesLeft() const {
    return std::filesystem::exists(work().string() + ".DBF") || std::filesystem::exists(work().string() + ".CDX");
  }
};

// The third argument is labelled Home and the fourth Day, so a client's DayPhone prints as Home
// and BusPhone as Day. Without a city the state is dropped too, and a city of blanks counts as
// none. Each telephone brings its own "; ", even when nothing stands before it.
TEST(ReportDetail, CityStateAndTelephones) {
  const std::string pic = "@R (999) 999-9999";
  EXPECT_EQ(reportDetailText("Albany", "NY", "5551234567", "5557654321", pic),
            "Albany, NY; Home (555) 123-4567; Day (555) 765-4321");
  EXPECT_EQ(reportDetailText("", "NY", "5551234567", "", pic), "; Home (555) 123-4567");
  EXPECT_EQ(reportDetailText("   ", "", "", "5557654321", pic), "; Day (555) 765-4321");
  EXPECT_EQ(reportDetailText("Troy ", "  ", "", "", pic), "Troy");
  EXPECT_EQ(reportDetailText("", "", "", "", pic), "");
}

// Three of six clients remain. TODY0001 is booked today, CANC0001 has a later entry that counts
// despite its "C" status, and GONE0001 is deleted. The entry "SHOR" is not the full code SHOR0001,
// so that client stays listed, as does PAST0001, whose only day is over.
TEST_F(ReportTest, OnlyClientsWithNothingFromTodayOnAreListed) {
  addClient("PAST0001", "Paul", "Past", "", "ABC", "5551234567", "");
  addClient("TODY0001", "Tina", "Today", "Troy", "NY", "", "");
  addClient("CANC0001", "Carl", "Cancel", "Troy", "NY", "", "");
  addClient("GONE0001", "Gina", "Gone", "Troy", "NY", "", "");
  addClient("SHOR0001", "Sam", "Shortcode", "Troy", "NY", "", "");
  addClient("LONG0001", "Lara", "Averyveryverylonglastname", "Utica", "NY", "", "5557654321");
  // The fourth client added, GONE0001.
  clients().goTo(4);
  clients().deleteRecord();
  addDay("JANEDOE0", today - 3, day({entry(540, "PAST0001")}));
  addDay("JANEDOE0", today, day({entry(1380, "TODY0001"), entry(600, "%Task 001"), entry(630, "SHOR")}));
  addDay("ROBROE00", today + 30, day({entry(540, "CANC0001", 5, "", "C")}));
  RecordingSurface ps;
  EXPECT_EQ(printClientApptReport(ps, clients(), schedule(), work(), today), 3);
  // Sorted by last name, which is cut to 20 characters: "Averyveryverylonglastname" prints as
  // "Averyveryverylonglas".
  EXPECT_EQ(linesAt(ps, 100), (std::vector<std::string>{"\"Averyveryverylonglas, Lara\"", "\"Past, Paul\"",
                                                        "\"Shortcode, Sam\""}));
  EXPECT_EQ(linesAt(ps, 750), (std::vector<std::string>{"\"Utica, NY; Day (555) 765-4321\"",
                                                        "\"; Home (555) 123-4567\"", "\"Troy, NY\""}));
  const auto texts = ps.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Clients Without Future Appointments"), texts.end());
  EXPECT_FALSE(workFilesLeft());
}

TEST_F(ReportTest, EveryClientBookedGivesAPageThatSaysSo) {
  addClient("TODY0001", "Tina", "Today", "Troy", "NY", "", "");
  addDay("JANEDOE0", today, day({entry(600, "TODY0001")}));
  RecordingSurface ps;
  EXPECT_EQ(printClientApptReport(ps, clients(), schedule(), work(), today), 0);
  const auto texts = ps.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Every Client Has an Appointment Booked from Today On."), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Clients Without Future Appointments"), texts.end());
  EXPECT_FALSE(workFilesLeft());
}

TEST_F(ReportTest, EveryOtherFiveLinesLieOnAShadedBandOnEachPage) {
  for (int i = 0; i < 60; ++i) {
    char id[9];
    std::snprintf(id, sizeof id, "CLNT%04d", i);
    char last[16];
    // The zero-padded number makes the order by name the same as the order of adding.
    std::snprintf(last, sizeof last, "Name%02d", i);
    addClient(id, "Al", last, "", "", "", "");
  }
  RecordingSurface ps;
  EXPECT_EQ(printClientApptReport(ps, clients(), schedule(), work(), today), 60);
  // Line n of a page (from 1) is shaded when n mod 10 is above 5 or 0.
  std::vector<int> shadedLines;
  int line = 0;
  bool filled = false;
  // A band is drawn before the text that lies on it, so a fill marks the next line as shaded and
  // is then used up. The date heading also stands at x 100 and is left out of the count by its
  // month name; a new page starts the count again.
  for (const std::string& op : ps.operations()) {
    if (op.starts_with("text 100 ") && op.find("December") == std::string::npos) {
      ++line;
      if (filled) shadedLines.push_back(line);
      filled = false;
    }
    if (op.starts_with("fill ")) filled = true;
    if (op.starts_with("newpage") || op.starts_with("page")) line = 0;
  }
  // Has to stop the test when it fails, since the next check reads ten elements from the start.
  ASSERT_GE(shadedLines.size(), 10u);
  EXPECT_EQ(std::vector<int>(shadedLines.begin(), shadedLines.begin() + 10),
            (std::vector<int>{6, 7, 8, 9, 10, 16, 17, 18, 19, 20}));
  EXPECT_NE(std::find(ps.operations().begin(), ps.operations().end(), "pattern 1007"), ps.operations().end());
}

TEST_F(ReportTest, TheReportPrintsToPaper) {
  for (int i = 0; i < 14; ++i) {
    char id[9];
    std::snprintf(id, sizeof id, "CLNT%04d", i);
    addClient(id, "Al", "Name" + std::to_string(10 + i), i % 2 ? "Troy" : "", "NY", "5551234567", "");
  }
  // Books CLNT0000, whose last name is Name10, leaving 13 of the 14 clients. Name11 has an odd
  // index and therefore the city Troy.
  addDay("JANEDOE0", today, day({entry(540, "CLNT0000")}));
  const auto pdf = folder.file("report.pdf");
  setenv("VT_PRINT_PDF", pdf.c_str(), 1);
  {
    PrintJob job;
    ASSERT_TRUE(job);
    EXPECT_EQ(printClientApptReport(*job, clients(), schedule(), work(), today), 13);
    EXPECT_TRUE(job.close());
  }
  unsetenv("VT_PRINT_PDF");
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("Clients Without Future Appointments"), std::string::npos) << text;
  EXPECT_NE(text.find("Name11, Al"), std::string::npos) << text;
  EXPECT_EQ(text.find("Name10, Al"), std::string::npos) << "booked today";
  EXPECT_NE(text.find("Troy, NY; Home (555) 123-4567"), std::string::npos) << text;
  EXPECT_NE(text.find("December 21, 2009, Page 1"), std::string::npos) << text;
  EXPECT_FALSE(workFilesLeft());
  if (const char* keep = std::getenv("VT_SCREENSHOTS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(keep) / "no_future_report.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(ReportTest, TheWorkTableIsGoneAfterAnErrorAndNeverMadeWhenCancelled) {
  addClient("PAST0001", "Paul", "Past", "", "", "", "");
  // A schedule without its date order: the run fails after the work table was made.
  tables::WorkArea::create(folder.file("Plain.DBF"), {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
  auto plain = tables::WorkArea::open(folder.file("Plain.DBF"));
  RecordingSurface ps;
  EXPECT_ANY_THROW(printClientApptReport(ps, clients(), *plain, work(), today));
  EXPECT_FALSE(workFilesLeft());

  // An empty surface takes the place of a cancelled print dialog. The directory must then be
  // wholly empty, which also rules out leftovers under other names.
  printSeams().openSurface = [](bool, bool) { return PresentationSpace(); };
  CLIENTAPPTREPORT();
  EXPECT_FALSE(workFilesLeft());
  EXPECT_TRUE(std::filesystem::is_empty(runState().cUserDirectory));
  // The seams are shared by the whole program, so later tests would otherwise get the empty
  // surface as well.
  resetPrintSeams();
}

}  // namespace
}  // namespace vt::test
