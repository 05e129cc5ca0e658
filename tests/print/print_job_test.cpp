// Print jobs: choosing the printer, the page set-up, the printing indicator over the Print button,
// the developer trace, and jobs that cannot start or end.
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include "app/debug_console.h"
#include "pdf_text.h"
#include "platform/gui/geometry.h"
#include "platform/print/printer/printers.h"
#include "platform/print/recording_surface.h"
#include "print/test_page.h"
#include "print/text_placement.h"
#include "print_fixture.h"
#include "ui/common/display.h"
#include "ui/common/window_helpers.h"

namespace vt {
namespace {

using test::PrintFixture;

class PrintJobs : public PrintFixture {};

TEST_F(PrintJobs, FlagsGivePortraitLetterOrLandscapeLegal) {
  PresentationSpace ps = STARTPRINTER();
  ASSERT_TRUE(ps);
  EXPECT_EQ(ps->paperSizes().paperWidth(), 2159);
  EXPECT_EQ(ps->paperSizes().paperHeight(), 2794);
  EXPECT_TRUE(CLOSEPRINTER(ps));
  ps = STARTPRINTER(true, true, 5);  // a PDF has no bins: traced, ignored
  ASSERT_TRUE(ps);
  EXPECT_EQ(ps->paperSizes().paperWidth(), 3556);
  EXPECT_EQ(ps->paperSizes().paperHeight(), 2159);
  EXPECT_TRUE(CLOSEPRINTER(ps));
  EXPECT_EQ(test::pdfPageCount(job(1)), 1);
  EXPECT_EQ(test::pdfPageCount(job(2)), 1);
  EXPECT_TRUE(alerts_.empty());
}

TEST_F(PrintJobs, TheDialogChoosesEveryJobOnlyWhileTheDefaultPrinterIsOff) {
  int dialogs = 0, defaults = 0;
  bool cancel = false;
  printSeams().chooser = [&]() -> std::unique_ptr<QPrinter> {
    ++dialogs;
    return cancel ? nullptr : makePdfPrinter(pdfFolder().string());
  };
  printSeams().defaultPrinter = [&]() -> std::unique_ptr<QPrinter> {
    ++defaults;
    return makePdfPrinter(pdfFolder().string());
  };
  prefs().UseDefaultPrinter = false;
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(CLOSEPRINTER(STARTPRINTER()));
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(defaults, 0);

  prefs().UseDefaultPrinter = true;
  EXPECT_TRUE(CLOSEPRINTER(STARTPRINTER()));
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(defaults, 1);

  // No default printer configured: the dialog asks.
  printSeams().defaultPrinter = [&]() -> std::unique_ptr<QPrinter> { return nullptr; };
  EXPECT_TRUE(CLOSEPRINTER(STARTPRINTER()));
  EXPECT_EQ(dialogs, 3);

  // Cancelled: nothing, no indicator, no message, nothing written.
  QPushButton button;
  button.resize(90, 40);
  printSeams().printButton = [&](int) -> QWidget* { return &button; };
  prefs().UseDefaultPrinter = false;
  cancel = true;
  EXPECT_FALSE(STARTPRINTER());
  EXPECT_FALSE(printingIndicator().frame);
  EXPECT_TRUE(alerts_.empty());
  EXPECT_FALSE(std::filesystem::exists(job(5)));
  EXPECT_FALSE(CLOSEPRINTER(nullptr));  // without a job: nothing
}

TEST_F(PrintJobs, TheIndicatorCoversTheCurrentViewsPrintButton) {
  QWidget window;
  window.resize(400, 300);
  QPushButton daily(&window), week(&window);
  daily.setGeometry(10, 10, 90, 40);
  week.setGeometry(10, 100, 70, 31);
  window.show();
  printSeams().printButton = [&](int view) -> QWidget* { return view == 1 ? &daily : view == 2 ? &week : nullptr; };
  prefs().nCurrentView = 2;

  PresentationSpace ps = STARTPRINTER();
  ASSERT_TRUE(ps);
  PrintingIndicator shown = printingIndicator();
  ASSERT_TRUE(shown.frame);
  EXPECT_EQ(shown.frame->parentWidget(), &week);
  EXPECT_EQ(shown.frame->geometry(), QRect(0, 0, 70, 31));
  EXPECT_TRUE(shown.frame->isVisible());
  ASSERT_TRUE(shown.icon);
  EXPECT_EQ(shown.icon->geometry(), toQtRect(CENTERPOS({32, 32}, {70, 31}), {32, 32}, 31));
  EXPECT_FALSE(shown.icon->pixmap().isNull());
  EXPECT_TRUE(shown.animating);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const auto played = sound_->played();
    return std::find(played.begin(), played.end(), "Printing.Wav") != played.end();
  }));

  EXPECT_TRUE(CLOSEPRINTER(ps));
  shown = printingIndicator();
  ASSERT_TRUE(shown.frame);
  EXPECT_FALSE(shown.frame->isVisible());
  EXPECT_FALSE(shown.animating);
  PRINTINGICON(false);  // twice: harmless
  EXPECT_FALSE(printingIndicator().frame->isVisible());
}

TEST_F(PrintJobs, TheViewsPrintButtonsAreWhereTheIndicatorGoes) {
  QPushButton daily, group;
  PrintButton[0] = &daily;
  PrintButton[2] = &group;
  for (int view : {1, 3}) {
    prefs().nCurrentView = view;
    PRINTINGICON(true);
    ASSERT_TRUE(printingIndicator().frame);
    EXPECT_EQ(printingIndicator().frame->parentWidget(), view == 1 ? &daily : &group);
  }
  prefs().nCurrentView = 2;  // the week view has no button yet: nothing shows
  PRINTINGICON(true);
  EXPECT_FALSE(printingIndicator().frame);
  PrintButton = {};
}

TEST_F(PrintJobs, ASecondShowStopsTheFirstAnimation) {
  struct CountingAnimation : PrintingAnimation {
    explicit CountingAnimation(int* stops) : stops_(stops) {}
    void stop() override { ++*stops_; }
    int* stops_;
  };
  int starts = 0, stops = 0;
  std::vector<int> icons;
  printSeams().startAnimation = [&](QLabel*, const std::vector<int>& list) -> std::unique_ptr<PrintingAnimation> {
    ++starts;
    icons = list;
    return std::make_unique<CountingAnimation>(&stops);
  };
  QPushButton button;
  button.resize(80, 30);
  printSeams().printButton = [&](int) -> QWidget* { return &button; };
  PRINTINGICON(false);  // before any show: harmless
  PRINTINGICON(true);
  PRINTINGICON(true);
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(button.findChildren<QLabel*>().size(), 1);  // the first indicator is gone
  PRINTINGICON(false);
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(icons, (std::vector<int>{2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009}));
}

TEST_F(PrintJobs, PaperSizesAreTracedOnlyInDeveloperModeWithTheConsoleOpen) {
  auto traced = [] {
    for (int row = 0; row < DebugConsoleModel::kRows; ++row)
      if (debugConsoleModel().rowText(row).find("Paper Width") != std::string::npos) return true;
    return false;
  };
  const struct {
    bool debugging, developer, expected;
  } cases[] = {{true, false, false}, {false, true, false}, {true, true, true}};
  for (const auto& c : cases) {
    runState().Debugging = true;
    DEBUG("", "RG+/N", true);  // a clean console
    runState().Debugging = c.debugging;
    runState().IsKelvo = c.developer;
    PRINTERPS(makePdfPrinter(pdfFolder().string()), false, false);
    EXPECT_EQ(traced(), c.expected) << c.debugging << c.developer;
  }
  std::string all;
  for (int row = 0; row < DebugConsoleModel::kRows; ++row) all += debugConsoleModel().rowText(row) + "\n";
  for (const char* label : kPaperSizeLabels) EXPECT_NE(all.find(label), std::string::npos) << label;
  EXPECT_NE(all.find("Paper Width 2159"), std::string::npos) << all;
  EXPECT_NE(all.find("Paper Height 2794"), std::string::npos) << all;
}

TEST_F(PrintJobs, AnUnwritablePdfIsReportedAndNothingStarts) {
  QPushButton button;
  button.resize(80, 30);
  printSeams().printButton = [&](int) -> QWidget* { return &button; };
  setenv("VT_PRINT_PDF", (data_.path() / "no such folder" / "out.pdf").c_str(), 1);
  EXPECT_FALSE(STARTPRINTER());
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_NE(alerts_[0].find("The printout could not be started."), std::string::npos);
  EXPECT_NE(alerts_[0].find("no such folder/out.pdf cannot be written"), std::string::npos) << alerts_[0];
  EXPECT_FALSE(printingIndicator().frame);

  // The test page then prints nothing and plays no ding.
  sound_->clear();
  alerts_.clear();
  PRINTTESTPAGE();
  EXPECT_EQ(alerts_.size(), 1u);
  const auto played = sound_->played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "Ding.Wav"), 0);
}

TEST_F(PrintJobs, ADocumentThatFailsAtTheEndIsReportedWithoutADing) {
  std::shared_ptr<RecordingSurface> surface;
  printSeams().openSurface = [&](bool, bool) -> PresentationSpace {
    surface = std::make_shared<RecordingSurface>();
    surface->failOnEnd("The printer went away.");
    return surface;
  };
  PRINTTESTPAGE();
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0], "The printout could not be finished.|The printer went away.");
  const auto played = sound_->played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "Ding.Wav"), 0);
  EXPECT_FALSE(surface->isOpen());
}

TEST_F(PrintJobs, AJobLeftEarlyStillEndsItsDocumentAndHidesTheIndicator) {
  QPushButton button;
  button.resize(80, 30);
  printSeams().printButton = [&](int) -> QWidget* { return &button; };
  PresentationSpace kept;
  {
    PrintJob job;
    ASSERT_TRUE(job);
    kept = job.ps();
    PRINTOUTAT(*job, {100, 2000}, "Left early");
    EXPECT_FALSE(printingIndicator().frame->isHidden());
  }
  EXPECT_FALSE(kept->isOpen());
  EXPECT_TRUE(printingIndicator().frame->isHidden());
  EXPECT_NE(test::pdfText(job(1)).find("Left early"), std::string::npos);
}

TEST_F(PrintJobs, TheDefaultPresentationSpaceOfAClosedJobCountsAsEmpty) {
  PresentationSpace ps = STARTPRINTER();
  SETOPRESSPACE(ps);
  EXPECT_EQ(defaultPresentationSpace(), ps);
  PRINTER_EJECT();
  CLOSEPRINTER(ps);
  EXPECT_FALSE(defaultPresentationSpace());
  PRINTER_EJECT();  // nothing to eject
  EXPECT_EQ(test::pdfPageCount(job(1)), 2);
}

TEST_F(PrintJobs, TheTestPageShowsThePaperSizesAndTheCorners) {
  PRINTTESTPAGE();
  EXPECT_TRUE(alerts_.empty());
  // The labels are padded for a fixed-width font; the PDF's text comes back with single blanks.
  std::string text = test::pdfText(job(1));
  for (size_t at = text.find("  "); at != std::string::npos; at = text.find("  ")) text.erase(at, 1);
  const std::string lines[] = {"PageWidth 2159", "PageHeight 2794", "LeftMargin 64",
                               "BottomMargin 64", "RightMargin 2096", "TopMargin 2730"};
  for (const auto& line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_NE(text.find("PixelWidth"), std::string::npos);
  EXPECT_NE(text.find("PixelHeight"), std::string::npos);
  // The device of a PDF job is its file (a long path may run past the paper's edge).
  EXPECT_NE(text.find("Printer Name: " + job(1).string().substr(0, 30)), std::string::npos) << text;
  EXPECT_NE(text.find("Home 0,0"), std::string::npos);
  bool bang = false;
  for (const auto& w : test::pdfWords(job(1))) bang = bang || w.text == "!";
  EXPECT_TRUE(bang);
  const auto played = sound_->played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "Ding.Wav"), 1);
}

}  // namespace
}  // namespace vt
