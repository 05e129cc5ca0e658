// The post-card run over a reminder list, on the recording surface with a real client table.
#include <algorithm>

#include <QApplication>
#include <QPushButton>

#include "../../platform/gui/testing/gui_driver.h"
#include "../reminder_fixture.h"
#include "ui/fields/slepic.h"
#include "platform/gui/widgets.h"
#include "app/prefs.h"
#include "mail/labels/post_cards.h"
#include "mail/reminder_run.h"
#include "platform/print/recording_surface.h"
#include "print/print_job.h"

namespace vt::labels {
namespace {

class PostCardRun : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    prefs().UseDefaultPrinter = true;
    prefs().Play_Sounds = true;
    resetPrintSeams();
    printSeams().openSurface = [this](bool, bool) {
      surfaces.push_back(std::make_shared<RecordingSurface>());
      return surfaces.back();
    };
    tables::WorkArea& c = dataTables().select("Clients");
    for (int i = 1; i <= 5; ++i) {
      ASSERT_TRUE(c.appendBlank());
      c.put("ClientID", tables::Value("C" + std::to_string(i)));
      c.put("FirstName", tables::Value("First" + std::to_string(i)));
      c.put("LastName", tables::Value(std::string("Last")));
      c.unlock();
    }
    for (int i = 1; i <= 5; ++i)
      entries.push_back({Date::fromYmd(2027, 3, i), "", "C" + std::to_string(i), 540 + i, 1});
  }
  void TearDown() override {
    postCardControl() = {};
    resetPrintSeams();
    DataFolderTest::TearDown();
  }
  int pages() const {
    const auto& ops = surfaces.at(0)->operations();
    return 1 + static_cast<int>(std::count(ops.begin(), ops.end(), "page"));
  }
  int greetings() const {
    int n = 0;
    for (const auto& t : surfaces.at(0)->texts()) n += t.rfind("Dear ", 0) == 0;
    return n;
  }
  std::vector<PostCardEntry> entries;
  std::vector<std::shared_ptr<RecordingSurface>> surfaces;
};

TEST_F(PostCardRun, TheReminderRunsListIsPrintedHere) {
  installPostCardPrinting();
  ReminderList list;
  for (const PostCardEntry& e : entries) list.push_back({e.day, e.personCode, e.clientCode, e.start, e.location, "", ""});
  postCardRuns().clear();
  vt::PRINTPOSTCARDS(list);
  postCardPrinter() = nullptr;
  EXPECT_TRUE(postCardRuns().empty()) << "the list went to the printer, not to the keeping place";
  ASSERT_EQ(surfaces.size(), 1u);
  EXPECT_EQ(greetings(), 5);
}

TEST_F(PostCardRun, FiveCardsTakeTwoSheetsAndAGoneClientGetsNone) {
  EXPECT_EQ(PRINTPOSTCARDS(entries), 5);
  ASSERT_EQ(surfaces.size(), 1u);
  EXPECT_EQ(pages(), 2);
  EXPECT_EQ(greetings(), 5);
  const auto texts = surfaces[0]->texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Dear First5,"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "9:05am "), texts.end());

  surfaces.clear();
  entries[2].clientCode = "GONE";
  EXPECT_EQ(PRINTPOSTCARDS(entries), 4);
  EXPECT_EQ(pages(), 1);
}

TEST_F(PostCardRun, SuspendHoldsTheCardsResumeGoesOnCancelStopsAfterTheCurrentCard) {
  int passes = 0;
  bool suspended = true;
  postCardControl().pass = [&] {
    ++passes;
    if (passes == 450) suspended = false;  // Resume after 450 idle passes
    return false;
  };
  postCardControl().suspended = [&] { return suspended; };
  auto sound = std::make_shared<RecordingSoundOutput>();
  installCommonServices(sound);
  EXPECT_EQ(PRINTPOSTCARDS(entries), 5);
  uninstallCommonServices();
  EXPECT_GE(passes, 450);
  // A clink every 200 idle passes while suspended: two in 450.
  const auto played = sound->played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "Update.Wav"), 2);

  surfaces.clear();
  int cards = 0;
  postCardControl().suspended = [] { return false; };
  postCardControl().pass = [&] { return false; };
  postCardControl().cancelled = [&] { return cards++ >= 2; };
  EXPECT_EQ(PRINTPOSTCARDS(entries), 2);
  EXPECT_EQ(greetings(), 2);
  EXPECT_EQ(surfaces[0]->operations().back(), "end");
}

}  // namespace
}  // namespace vt::labels

#include "pdf_text.h"

namespace vt::labels {
namespace {

// The cards on paper: a PDF printer in place of the real one.
TEST_F(PostCardRun, FiveCardsOnPaperFourSidewaysToASheetEachInsideItsQuarter) {
  s.Company_Name = "Lee Family Practice";
  s.aCompany_Address = {"12 Elm Street", "Boston, MA 02134"};
  s.aLocationList = {{1, "Main Office", 1, false}, {2, "Annex", 2, false}};
  installSettings(s);
  entries[4].location = 2;
  tables::WorkArea& c = dataTables().select("Clients");
  for (c.goTop(); !c.eof(); c.skip()) {
    ASSERT_TRUE(c.rlock());
    c.put("Address1", tables::Value(std::string("1 Main Street")));
    c.put("City", tables::Value(std::string("Springfield")));
    c.put("State", tables::Value(std::string("IL")));
    c.unlock();
  }
  printSeams().openSurface = nullptr;
  const auto pdf = folder.path() / "cards.pdf";
  setenv("VT_PRINT_PDF", pdf.c_str(), 1);
  const int cards = PRINTPOSTCARDS(entries);
  unsetenv("VT_PRINT_PDF");
  EXPECT_EQ(cards, 5);
  EXPECT_EQ(test::pdfPageCount(pdf), 2);
  const std::string text = test::pdfText(pdf);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NE(text.find("Dear First" + std::to_string(i) + ","), std::string::npos) << text;
    EXPECT_NE(text.find("9:0" + std::to_string(i) + "am"), std::string::npos) << text;
  }
  // A location called an office is not called an office twice; another location is.
  EXPECT_NE(text.find("Main Office."), std::string::npos) << text;
  EXPECT_EQ(text.find("Office office"), std::string::npos) << text;
  EXPECT_NE(text.find("Annex office."), std::string::npos) << text;
  EXPECT_NE(text.find("Springfield, IL"), std::string::npos) << text;
  EXPECT_NE(text.find("Boston, MA 02134"), std::string::npos) << text;
  // Every word of a card lies inside one quarter of the letter sheet (612 x 792 points).
  for (const test::PdfWord& w : test::pdfWords(pdf)) {
    const bool left = w.xMax <= 306, right = w.xMin >= 306;
    const bool top = w.yMax <= 396, bottom = w.yMin >= 396;
    EXPECT_TRUE((left || right) && (top || bottom))
        << w.text << " on page " << w.page << " at " << w.xMin << "," << w.yMin << " - " << w.xMax << "," << w.yMax;
  }
  if (const char* keep = std::getenv("VT_SCREENSHOTS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(keep) / "post_cards.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

// The reminder run's own window: its Start button turns into Suspend/Resume while the cards print,
// and its Cancel stops after the card being drawn.
class CardsInTheReminderWindow : public test::ReminderTest {
 protected:
  // Calls `onCard` as the greeting of each card is drawn, with the number of cards drawn before.
  class WatchedSurface : public RecordingSurface {
   public:
    std::function<void(int)> onCard;
    int cards = 0;

   protected:
    void paintText(PrintPoint at, std::string_view text) override {
      if (text.rfind("Dear ", 0) == 0 && onCard) onCard(cards++);
      RecordingSurface::paintText(at, text);
    }
  };
  void SetUp() override {
    ReminderTest::SetUp();
    prefs().UseDefaultPrinter = true;
    resetPrintSeams();
    printSeams().openSurface = [this](bool, bool) { return surface; };
    installPostCardPrinting();
    const Date day = defaultReminderRange(Date::today()).from + 1;
    for (int i = 1; i <= 6; ++i) addClient("CL00000" + std::to_string(i), "First" + std::to_string(i), "Last", "");
    addDay("JANEDOE0", day,
           {dayrec::locationToken(2), entry(480, "CL000001"), entry(500, "CL000002"), entry(520, "CL000003"),
            entry(540, "CL000004"), entry(560, "CL000005"), entry(580, "CL000006")});
  }
  void TearDown() override {
    postCardPrinter() = [](const ReminderList& list) { postCardRuns().push_back(list); };
    resetPrintSeams();
    ReminderTest::TearDown();
  }
  std::shared_ptr<WatchedSurface> surface = std::make_shared<WatchedSurface>();
};

TEST_F(CardsInTheReminderWindow, SuspendHoldsTheCardsUntilResumeAndCancelStopsAfterTheCurrentOne) {
  std::vector<std::string> seen;
  int heldAt = -1;
  surface->onCard = [&](int before) {
    ReminderRunState* run = reminderRun();
    if (before == 1) {
      run->oStartButton->click();  // Suspend, while the second card is drawn
      seen.push_back(buttonText(run->oStartButton) + " " + staticText(run->oMessage));
      // While suspended no card comes, whatever events arrive; then Resume.
      test::whenReady([run] { return run->IsSuspended; }, [&, run] {
        test::pressKey(run->oDialog, 'x');
        test::inSteps([] { return true; }, {[run] { test::pressKey(run->oDialog, 'y'); },
                                            [&, run] {
                                              if (const char* shots = std::getenv("VT_SCREENSHOTS"))
                                                run->oDialog->grab().save(QString(shots) + "/postcards-suspended.png");
                                              heldAt = surface->cards;
                                              run->oStartButton->click();  // Resume
                                              seen.push_back(buttonText(run->oStartButton));
                                            }});
      });
    }
    if (before == 3) run->oCancelButton->click();
  };
  // Leaving the From field (its check enables Start), then Start.
  test::whenReady([] { return reminderRun() && QApplication::activeWindow() == reminderRun()->oDialog; }, [] {
    ReminderRunState* run = reminderRun();
    run->oEndDate->setFocus();
    test::whenReady([run] { return run->oStartButton->isEnabled(); }, [run] { run->oStartButton->click(); }, 10000);
  }, 10000);
  SENDREMINDERS(kPostCardRun);
  EXPECT_EQ(heldAt, 2);             // the second card was finished, no third while suspended
  EXPECT_EQ(surface->cards, 4);     // Cancel came while the fourth was drawn
  EXPECT_EQ(surface->operations().back(), "end");
  EXPECT_EQ(seen, (std::vector<std::string>{"~Resume Printing Suspended!", "~Suspend"}));
}

}  // namespace
}  // namespace vt::labels
