// The report font table, the company logo's box and picture, and a report-like page on paper.
#include <QImage>

#include "pdf_text.h"
#include "platform/print/recording_surface.h"
#include "print/company_logo.h"
#include "print/report_fonts.h"
#include "print/text_placement.h"
#include "print_fixture.h"

namespace vt {
namespace {

using test::PrintFixture;

TEST(ReportFonts, TwentySlotsOfWhichTheLastThreeAreEmpty) {
  RecordingSurface ps;
  const FontTable fonts = LOADFONTS(ps);
  EXPECT_EQ(fonts.size(), 20);
  for (int n = 1; n <= 17; ++n) EXPECT_TRUE(fonts[n]) << n;
  for (int n = 18; n <= 20; ++n) EXPECT_FALSE(fonts[n]) << n;
  EXPECT_EQ(*fonts[1], (PrintFont{"Arial", 10, false, true}));
  EXPECT_EQ(*fonts[4], (PrintFont{"Times New Roman", 21, true, false}));
  EXPECT_EQ(*fonts[14], (PrintFont{"Wingdings", 10, false, false}));
  EXPECT_EQ(*fonts[17], (PrintFont{"Arial", 10, true, true}));
  EXPECT_EQ(fonts[6], fonts[10]);
  EXPECT_EQ(fonts[1], fonts[13]);
  EXPECT_EQ(CREATEFONT(ps, "Arial", 12), (PrintFont{"Arial", 12, false, false}));
}

TEST(LogoBox, KeepsThePicturesProportionsBesideTheTitle) {
  PaperSizes size{{2159, 2794, 64, 64, 2096, 2730, 4800, 6297}};
  const auto box = logoBox(size, 2300, QSize(200, 100));
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (LogoBox{{1257, 2325}, {1957, 2675}}));
  EXPECT_FALSE(logoBox(size, 2300, QSize(0, 0)));
}

class Logo : public PrintFixture {};

TEST_F(Logo, TheFileInTheDataFolderOrTheBuiltInPictureInTheSameBox) {
  QImage logo(200, 100, QImage::Format_RGB32);
  logo.fill(Qt::darkBlue);
  ASSERT_TRUE(logo.save(QString::fromStdString(data_.file("PRINT LOGO.BMP").string()), "BMP"));
  const struct {
    std::string setting;
    std::string expected;
  } cases[] = {
      {"Print Logo.Bmp", "picture 1257 2325 1957 2675 200x100"},  // any letter case
      {"Missing.Bmp", "picture 1477 2325 1957 2675 240x175"},
      {"Not A Picture.Bmp", "picture 1477 2325 1957 2675 240x175"},
      {"", "picture 1477 2325 1957 2675 240x175"},
  };
  data_.write("Not A Picture.Bmp", "BM this is no bitmap");
  for (const auto& c : cases) {
    Settings s;
    s.Company_Logo = c.setting;
    installSettings(s);
    RecordingSurface ps;
    PRINTCOMPANYLOGO(ps, 2300);
    ASSERT_EQ(ps.operations().size(), 1u);
    EXPECT_EQ(ps.operations()[0], c.expected) << c.setting;
  }
}

class OnPaper : public PrintFixture {};

TEST_F(OnPaper, SlotEightMeasuresItsAscent) {
  PresentationSpace ps = STARTPRINTER();
  ASSERT_TRUE(ps);
  const FontTable fonts = LOADFONTS(*ps);
  EXPECT_NEAR(PRINTHEIGHT(*ps, fonts[8], "L"), 32, 1);
  // Point sizes hold whatever the page unit: 21 points are 74 units, ascent about 66.
  EXPECT_NEAR(PRINTHEIGHT(*ps, fonts[4], "L"), 66, 3);
  CLOSEPRINTER(ps);
}

TEST_F(OnPaper, AReportPagePrintsTitlesLogoBoxesAndTurnedText) {
  PresentationSpace ps = STARTPRINTER();
  ASSERT_TRUE(ps);
  const PaperSizes size = ps->paperSizes();
  const FontTable fonts = LOADFONTS(*ps);
  const int top = size[6] - 50;
  PRINTOUTAT(*ps, {size[3] + 25, top - 100}, "Vantrel", fonts[5]);
  PRINTOUTAT(*ps, {size[3] + 25, top - 170}, "Harbour Street Practice", fonts[4]);
  PRINTOUTAT(*ps, {size[3] + 25, top - 235}, "Daily Schedule for Ann", fonts[3]);
  PRINTCOMPANYLOGO(*ps, top - 250);
  ps->drawLine({size[3] + 25, top - 260}, {size[5] - 125, top - 260});
  int y = top - 340;
  for (int n = 1; n <= 17; ++n, y -= 70)
    PRINTOUTAT(*ps, {100, y}, "Slot " + std::to_string(n) + " " + fonts[n]->family, fonts[n]);
  PRINTOUTAT(*ps, {900, 1800}, std::string("Marks ") + static_cast<char>(149) + static_cast<char>(164), fonts[14]);
  ps->setAreaPattern(kPatternLightShade);
  ps->drawBox({900, 1300}, {1300, 1500});
  PRINTOUTAT(*ps, {920, 1380}, "Shaded box", fonts[8]);
  ps->setAreaPattern(kPatternClosedHatch);
  ps->drawBox({1400, 1300}, {1800, 1500});
  ps->setAreaPattern(kPatternNone);
  ps->drawBox({900, 1000}, {1300, 1200});
  PARAGRAPH(*ps, "A paragraph of several words wraps between its margins and ends in dots when it runs out of room",
            fonts[10], PrintPoint{920, 1170}, 1280, 28, 1060);
  PRINTOUTAT(*ps, {1900, 1200}, "Turned a quarter", fonts[8], 1, 1);
  ps->newPage();
  ROTATETEXT(*ps, 0);
  PRINTOUTAT(*ps, {1000, 1000}, "Page 2", fonts[6], 0);
  ASSERT_TRUE(CLOSEPRINTER(ps));

  EXPECT_EQ(test::pdfPageCount(job(1)), 2);
  const std::string text = test::pdfText(job(1));
  for (const char* s : {"Daily Schedule for Ann", "Harbour Street Practice", "Slot 17 Arial", "Shaded box",
                        "Page 2", "\u25BC\u25B2", "ends in"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  EXPECT_EQ(text.find("room"), std::string::npos);  // cut off with "..."
  bool turned = false;
  for (const auto& w : test::pdfWords(job(1)))
    if (w.text == "Turned") turned = w.yMax - w.yMin > w.xMax - w.xMin;
  EXPECT_TRUE(turned);
}

}  // namespace
}  // namespace vt
