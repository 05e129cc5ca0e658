// The presentation space: paper sizes, text boxes in each direction, the recorded operations, and
// a real PDF read back to see that the page mapping puts text where the coordinates say.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <cmath>

#include "pdf_text.h"
#include "platform/print/printer/printers.h"
#include "platform/print/printer/qt_print_surface.h"
#include "platform/print/recording_surface.h"
#include "scratch_folder.h"

namespace vt {
namespace {

using test::pdfWords;
using test::pointsFromTenths;

TEST(PaperForm, LetterAndLegalSwapInLandscape) {
  EXPECT_EQ(paperForm(false, false).width, 2159);
  EXPECT_EQ(paperForm(false, false).height, 2794);
  EXPECT_EQ(paperForm(true, false).width, 2159);
  EXPECT_EQ(paperForm(true, false).height, 3556);
  EXPECT_EQ(paperForm(false, true).width, 2794);
  EXPECT_EQ(paperForm(false, true).height, 2159);
  EXPECT_EQ(paperForm(true, true).width, 3556);
  EXPECT_EQ(paperForm(true, true).height, 2159);
}

TEST(PaperSizes, FromAPageLayoutWithBottomAndTopMeasuredFromThePaperBottom) {
  // Letter, margins left 10 mm, top 5 mm, right 6 mm, bottom 8 mm.
  const QPageLayout layout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(10, 5, 6, 8),
                           QPageLayout::Millimeter);
  const PaperSizes s = paperSizesFor(layout, 254);  // 254 dpi: one pixel per unit
  EXPECT_EQ(s.values, (std::array<int, 8>{2159, 2794, 100, 80, 2099, 2744, 2000, 2664}));
  const QPageLayout landscape(QPageSize(QPageSize::Legal), QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter);
  const PaperSizes l = paperSizesFor(landscape, 254);
  EXPECT_EQ(l.paperWidth(), 3556);
  EXPECT_EQ(l.paperHeight(), 2159);
  EXPECT_EQ(l.top(), 2159);
}

TEST(TextBox, TurnsWithTheDirection) {
  const TextBox normal = turnedTextBox(100, 32, 8, {1, 0});
  EXPECT_EQ(normal.point(1), (PrintPoint{0, 32}));
  EXPECT_EQ(normal.point(2), (PrintPoint{0, -8}));
  EXPECT_EQ(normal.point(3), (PrintPoint{100, 32}));
  EXPECT_EQ(normal.point(4), (PrintPoint{100, -8}));
  EXPECT_EQ(normal.point(5), (PrintPoint{100, 0}));
  // Running down the page: the width goes down, the glyphs' tops point right.
  const TextBox down = turnedTextBox(100, 32, 8, {0, -1});
  EXPECT_EQ(down.point(1), (PrintPoint{32, 0}));
  EXPECT_EQ(down.point(5), (PrintPoint{0, -100}));
  EXPECT_EQ(down.point(4), (PrintPoint{-8, -100}));
  const TextBox back = turnedTextBox(100, 32, 8, {-1, 0});
  EXPECT_EQ(back.point(5), (PrintPoint{-100, 0}));
  EXPECT_EQ(back.point(1), (PrintPoint{0, -32}));
}

TEST(RecordingSurface, RecordsOperationsAndMovesThePen) {
  RecordingSurface ps;
  ps.setFont({"Arial", 10, true, false});
  ps.drawText({100, 200}, "abc");
  EXPECT_EQ(ps.currentPosition(), (PrintPoint{130, 200}));
  ps.drawText("de");
  EXPECT_EQ(ps.currentPosition(), (PrintPoint{150, 200}));
  ps.drawLine({0, 0}, {50, 60});
  EXPECT_EQ(ps.currentPosition(), (PrintPoint{50, 60}));
  ps.setAreaPattern(kPatternLightShade);
  ps.drawBox({300, 400}, {100, 200});
  ps.setDirection({0, -1});
  ps.drawText({10, 20}, "x");
  EXPECT_EQ(ps.currentPosition(), (PrintPoint{10, 10}));
  ps.drawPicture(QImage(24, 17, QImage::Format_RGB32), {1, 2}, {3, 4});
  EXPECT_TRUE(ps.newPage());
  EXPECT_TRUE(ps.end());
  EXPECT_FALSE(ps.isOpen());
  ps.drawText({1, 1}, "after the end");
  EXPECT_EQ(ps.operations(), (std::vector<std::string>{
                                 "font Arial 10 bold", "text 100 200 \"abc\"", "text 130 200 \"de\"",
                                 "line 0 0 50 60", "pattern 1007", "box 100 200 300 400", "direction 0 -1",
                                 "text 10 20 \"x\"", "picture 1 2 3 4 24x17", "page", "end"}));
}

TEST(QtPrintSurface, WingdingsMarksBecomeArrowsAndFacesAreInstalledOnes) {
  const std::string marks{static_cast<char>(149), static_cast<char>(164)};
  EXPECT_EQ(printableText(PrintFont{"Wingdings", 10}, marks), QString::fromUtf8("\u25BC\u25B2"));
  EXPECT_EQ(printableText(PrintFont{"Arial", 10}, "\xF9"), QString::fromUtf8("\u2219"));
  EXPECT_EQ(qtFontFor({"Arial", 10}).family(), "Liberation Sans");
  EXPECT_EQ(qtFontFor({"Times New Roman", 18, true}).family(), "Liberation Serif");
  EXPECT_TRUE(qtFontFor({"Times New Roman", 18, true}).bold());
}

class PdfSurface : public ::testing::Test {
 protected:
  std::unique_ptr<QtPrintSurface> open(bool landscape = false, bool legal = false) {
    auto printer = makePdfPrinter(pdf_.string());
    setPrinterForm(*printer, landscape, legal);
    auto ps = std::make_unique<QtPrintSurface>(std::move(printer));
    EXPECT_TRUE(ps->begin()) << ps->errorText();
    return ps;
  }
  const test::PdfWord* find(const std::vector<test::PdfWord>& words, const std::string& text) {
    for (const auto& w : words)
      if (w.text == text) return &w;
    ADD_FAILURE() << "no word " << text;
    return nullptr;
  }

  test::ScratchFolder folder_;
  std::filesystem::path pdf_ = folder_.file("out.pdf");
};

TEST_F(PdfSurface, PaperSizesOfThePdfPrinter) {
  auto ps = open();
  const PaperSizes s = ps->paperSizes();
  EXPECT_EQ(s.paperWidth(), 2159);
  EXPECT_EQ(s.paperHeight(), 2794);
  EXPECT_EQ(s.left(), 64);
  EXPECT_EQ(s.bottom(), 64);
  EXPECT_NEAR(s.right(), 2096, 1);
  EXPECT_NEAR(s.top(), 2730, 1);
  EXPECT_EQ(ps->deviceName(), pdf_.string());
  ps->end();
  auto legal = open(true, true);
  EXPECT_EQ(legal->paperSizes().paperWidth(), 3556);
  EXPECT_EQ(legal->paperSizes().paperHeight(), 2159);
}

TEST_F(PdfSurface, TextLandsWhereTheMappingPutsItUprightOrRunningDown) {
  auto ps = open();
  const PaperSizes s = ps->paperSizes();
  ps->setFont({"Arial", 12});
  ps->drawText({200, 2400}, "Upright");
  const TextBox box = ps->textBox("Upright");
  ps->setDirection({0, -1});
  ps->drawText({1000, 1500}, "Downward");
  ASSERT_TRUE(ps->end()) << ps->errorText();

  const auto words = pdfWords(pdf_);
  const auto* up = find(words, "Upright");
  ASSERT_NE(up, nullptr);
  const double mm = pointsFromTenths(10);
  EXPECT_NEAR(up->xMin, pointsFromTenths(s.left() + 200), mm);
  const double baseline = pointsFromTenths(s.paperHeight() - s.bottom() - 2400);
  EXPECT_NEAR(up->yMax, baseline + pointsFromTenths(-box.point(2).y), mm);
  EXPECT_NEAR(up->xMax - up->xMin, pointsFromTenths(box.point(3).x), mm);
  EXPECT_LT(up->yMax - up->yMin, up->xMax - up->xMin);  // upright: wider than high

  const auto* down = find(words, "Downward");
  ASSERT_NE(down, nullptr);
  EXPECT_GT(down->yMax - down->yMin, down->xMax - down->xMin);  // runs down the page
  EXPECT_NEAR(down->yMin, pointsFromTenths(s.paperHeight() - s.bottom() - 1500), mm);
  // Glyph tops point right: the word lies left of its start point, within its ascent.
  EXPECT_LT(down->xMin, pointsFromTenths(s.left() + 1000) + mm);
}

TEST_F(PdfSurface, AnUnwritableFileCannotBegin) {
  auto printer = makePdfPrinter((folder_.path() / "missing-folder" / "x.pdf").string());
  setPrinterForm(*printer, false, false);
  QtPrintSurface ps(std::move(printer));
  EXPECT_FALSE(ps.begin());
  EXPECT_FALSE(ps.isOpen());
  EXPECT_NE(ps.errorText().find("cannot be written"), std::string::npos) << ps.errorText();
}

TEST_F(PdfSurface, AJobThatWaitsForItsFirstDrawingSendsNothingWhenNothingIsDrawn) {
  // As a printer's job does: a job cancelled before its first page must not feed a blank sheet.
  const auto empty = folder_.path() / "empty.pdf";
  {
    auto printer = makePdfPrinter(empty.string());
    setPrinterForm(*printer, false, false);
    QtPrintSurface ps(std::move(printer), true);
    ASSERT_TRUE(ps.begin());
    EXPECT_TRUE(ps.end());
  }
  EXPECT_FALSE(std::filesystem::exists(empty));
  const auto drawn = folder_.path() / "drawn.pdf";
  {
    auto printer = makePdfPrinter(drawn.string());
    setPrinterForm(*printer, false, false);
    QtPrintSurface ps(std::move(printer), true);
    ASSERT_TRUE(ps.begin());
    ps.drawText({400, 2000}, "Drawn");
    EXPECT_TRUE(ps.end());
  }
  EXPECT_EQ(test::pdfPageCount(drawn), 1);
  EXPECT_NE(test::pdfText(drawn).find("Drawn"), std::string::npos);
}

// A discarded job leaves no file, whether its document had started (a PDF file starts at once)
// or was still waiting for its first drawing.
TEST_F(PdfSurface, ADiscardedJobLeavesNoFile) {
  for (const bool waits : {false, true}) {
    SCOPED_TRACE(waits ? "waiting for its first drawing" : "started at once");
    const auto file = folder_.path() / "discarded.pdf";
    {
      auto printer = makePdfPrinter(file.string());
      setPrinterForm(*printer, false, false);
      QtPrintSurface ps(std::move(printer), waits);
      ASSERT_TRUE(ps.begin());
      ps.discard();
      EXPECT_FALSE(ps.isOpen());
    }
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST(PdfTarget, AFolderTakesNumberedFiles) {
  test::ScratchFolder folder;
  const std::string target = folder.path().string() + "/";
  EXPECT_EQ(pdfFileFor(target), (folder.path() / "Print 0001.pdf").string());
  folder.write("Print 0001.pdf", "x");
  EXPECT_EQ(pdfFileFor(folder.path().string()), (folder.path() / "Print 0002.pdf").string());
  EXPECT_EQ(pdfFileFor(folder.file("one.pdf").string()), folder.file("one.pdf").string());
}

TEST(PaperBin, DriverNumbersMapToSourcesAndPdfTakesNone) {
  EXPECT_EQ(paperSourceForBin(1), QPrinter::OnlyOne);
  EXPECT_EQ(paperSourceForBin(5), QPrinter::Envelope);
  EXPECT_EQ(paperSourceForBin(14), QPrinter::Cassette);
  EXPECT_FALSE(paperSourceForBin(12).has_value());
  EXPECT_FALSE(paperSourceForBin(260).has_value());
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  EXPECT_FALSE(setPaperBin(pdf, 2));
}

}  // namespace
}  // namespace vt
