// Label sheets and post cards laid out on the recording surface.
#include "mail/labels/label_layout.h"

#include <gtest/gtest.h>

#include <sstream>

#include "mail/labels/post_cards.h"
#include "platform/print/recording_surface.h"
#include "print/text_placement.h"

namespace vt::labels {
namespace {

struct Drawn {
  int x, y;
  std::string text;
};
// Parses operations of the form text 720 978 "John Smith and": two integers, then the string in
// quotes. Fonts, lines and page breaks are skipped, so indexes into the result count drawn strings
// only, in drawing order.
std::vector<Drawn> drawnTexts(const RecordingSurface& ps) {
  std::vector<Drawn> out;
  for (const std::string& op : ps.operations()) {
    if (op.rfind("text ", 0) != 0) continue;
    std::istringstream in(op.substr(5));
    Drawn d;
    in >> d.x >> d.y;
    // The string runs from the first quote to the end of the operation; the 2 taken off the length
    // are its opening and closing quotes, so blanks at either end survive for the tests that check
    // them.
    size_t q = op.find('"');
    d.text = op.substr(q + 1, op.size() - q - 2);
    out.push_back(d);
  }
  return out;
}

// Cells count down a column before moving right: ten rows 254 apart, so row 9 lies 9 * 254 = 2286
// below the top, and columns 700 apart. Y grows upward, so lower rows have smaller values.
TEST(LabelSheet, CellsOffsetsAndLineSpacing) {
  const int top = 2700;
  EXPECT_EQ(labelCell(0, top), (PrintPoint{20, top}));
  EXPECT_EQ(labelCell(9, top), (PrintPoint{20, top - 2286}));
  EXPECT_EQ(labelCell(10, top), (PrintPoint{720, top}));
  EXPECT_EQ(labelCell(29, top), (PrintPoint{1420, top - 2286}));

  Settings s;
  s.nTopMarginOffset = 30;
  RecordingSurface ps;
  EXPECT_EQ(labelTop(ps.paperSizes(), s), ps.paperSizes()[6] - 214 - 30);
  s.aLabelOffset = {0.1, -0.05};
  const PrintPoint off = labelOffset(s);
  EXPECT_EQ(off, (PrintPoint{25, -13}));  // 25.4 and -12.7 to whole units

  struct Case {
    int lines;
    std::vector<int> ys;
  };
  // Two and four lines start at the cell's y, 45 apart. Three lines start 22 lower, and five start
  // 5 higher with a spacing of 40.
  const Case cases[] = {{2, {1000, 955}}, {3, {978, 933, 888}}, {4, {1000, 955, 910, 865}},
                        {5, {1005, 965, 925, 885, 845}}};
  for (const Case& c : cases) {
    auto at = labelLinePositions({720, 1000}, c.lines, {0, 0});
    ASSERT_EQ(at.size(), c.ys.size());
    for (size_t i = 0; i < at.size(); ++i) {
      EXPECT_EQ(at[i].y, c.ys[i]) << c.lines << " lines, line " << i + 1;
      EXPECT_EQ(at[i].x, 720);
    }
  }
  // The offset is added to both coordinates: 20 + 25 = 45 and 1000 - 13 = 987.
  EXPECT_EQ(labelLinePositions({20, 1000}, 2, off)[0], (PrintPoint{45, 987}));
}

TEST(LabelSheet, TheRunFillsColumnsThenSheets) {
  LabelSheet sheet{.top = 2500};
  int pages = 0;
  std::vector<PrintPoint> cells;
  for (int i = 0; i < 61; ++i) {
    // advance() comes before cell(), because it moves to the place of the label about to be drawn
    // and returns true when that label opens a new sheet. Over 61 labels this happens at indexes
    // 30 and 60, so a sheet filled exactly leaves no blank page behind it.
    if (sheet.advance()) ++pages;
    cells.push_back(sheet.cell());
    if (i == 29) {
      EXPECT_EQ(pages, 0) << "30 labels end without a new page";
    }
  }
  EXPECT_EQ(cells[0], (PrintPoint{20, 2500}));
  EXPECT_EQ(cells[9], (PrintPoint{20, 2500 - 2286}));
  EXPECT_EQ(cells[10], (PrintPoint{720, 2500}));
  EXPECT_EQ(cells[20], (PrintPoint{1420, 2500}));
  EXPECT_EQ(cells[30], (PrintPoint{20, 2500}));
  EXPECT_EQ(cells[60], (PrintPoint{20, 2500}));
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(sheet.sheet, 3);
  // Ties the running position to the direct calculation, so the two cannot drift apart on the
  // first sheet.
  for (int k = 0; k < 30; ++k) EXPECT_EQ(cells[k], labelCell(k, 2500));
}

TEST(LabelSheet, ALabelIsDrawnLineByLineInItsFonts) {
  RecordingSurface ps;
  LabelData d;
  d.lines = {"John Smith and ", "Jane Doe", "Springfield, IL   62701"};
  // Puts the second line in bold as well; only the city line then uses the regular font.
  d.twoNameLines = true;
  PrintFont bold{"Verdana", 10, true}, regular{"Verdana", 10};
  drawLabel(ps, {720, 1000}, d, {0, 0}, bold, regular);
  auto texts = drawnTexts(ps);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "John Smith and");  // trimmed at both ends
  EXPECT_EQ(texts[0].y, 978);
  EXPECT_EQ(texts[2].y, 888);
  std::string ops;
  for (auto& op : ps.operations()) ops += op + "\n";
  EXPECT_EQ(ops,
            "font Verdana 10 bold\ntext 720 978 \"John Smith and\"\nfont Verdana 10 bold\ntext 720 933 \"Jane Doe\"\n"
            "font Verdana 10\ntext 720 888 \"Springfield, IL   62701\"\n");
}

// Runs of words laid out down the page (90 degrees): a word goes to a new line when its box
// would pass start y - width.
TEST(CardParagraph, WrapsWhereAWordPassesTheLineWidth) {
  RecordingSurface ps;
  ROTATETEXT(ps, 90);
  int x = 500;
  ps.moveTo({x, 1000});
  const std::string text = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn";
  PARAGRAPH(ps, std::nullopt, x, 1000, 584, 40, text);
  auto words = drawnTexts(ps);
  ASSERT_EQ(words.size(), 14u);
  // 11 words of 5 characters fit (the 11th ends at 1000 - 540 = 460, its box at 460 - 40 >= 416).
  for (int i = 0; i < 12; ++i) EXPECT_EQ(words[i].x, i < 11 ? 500 : 460) << i;
  EXPECT_EQ(words[11].y, 1000);
  EXPECT_EQ(words[11].text, "llll ");
  // x is passed by reference and comes back as the position of the last line, 40 less than the
  // line before, which lets a later call continue there.
  EXPECT_EQ(x, 460);
  EXPECT_EQ(words.back().text, "nnnn ");

  // The next call goes on in the same line; no-final-blank drops only the last blank.
  PARAGRAPH(ps, std::nullopt, x, 1000, 584, 40, "x  y", true);
  words = drawnTexts(ps);
  EXPECT_EQ(words[14].text, "x ");
  EXPECT_EQ(words[14].x, 460);
  // Three words of five characters, at 10 units a character, already stand on this line, so the
  // next starts at 1000 - 150 = 850. The double blank in the input yields no empty word.
  EXPECT_EQ(words[14].y, 1000 - 3 * 50);
  EXPECT_EQ(words[15].text, "y");
}

// A word wider than the line gets one new line and is then drawn past the limit, instead of being
// split or moved again. Here 70 letters and a blank take about 700 units against a width of 584.
TEST(CardParagraph, ALongWordMovesOnce) {
  RecordingSurface ps;
  ROTATETEXT(ps, 90);
  int x = 500;
  ps.moveTo({x, 1000});
  PARAGRAPH(ps, std::nullopt, x, 1000, 584, 40, "ab " + std::string(70, 'w') + " cd");
  auto words = drawnTexts(ps);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[1].x, 460);
  EXPECT_EQ(words[1].y, 1000);
  EXPECT_EQ(words[1].text.size(), 71u);
  EXPECT_EQ(words[2].x, 420);  // after the long word the line is over
  EXPECT_EQ(x, 420);
}

TEST(PostCard, AnchorsOfTheFourPositions) {
  struct Case {
    int position;
    double msgX, msgY, divX, divY, retX, mailX2;
  };
  // paper bottom 50, no indent; mail x for 2 address lines
  const Case cases[] = {{1, 825.5, 1290, 117, 658.5, 927.5, 354},
                        {2, 1905, 1290, 1196.5, 658.5, 2007, 1433.5},
                        {3, 825.5, 2687, 117, 2055.5, 927.5, 354},
                        {4, 1905, 2687, 1196.5, 2055.5, 2007, 1433.5}};
  // Positions 2 and 4 lie 1079.5 to the right of 1 and 3, and positions 3 and 4 lie 1397 above 1
  // and 2.
  for (const Case& c : cases) {
    CardAnchors a = cardAnchors(c.position, 50, 0, 2);
    EXPECT_DOUBLE_EQ(a.messageX, c.msgX) << c.position;
    EXPECT_DOUBLE_EQ(a.messageY, c.msgY) << c.position;
    EXPECT_DOUBLE_EQ(a.dividerX, c.divX) << c.position;
    EXPECT_DOUBLE_EQ(a.dividerY, c.divY) << c.position;
    EXPECT_DOUBLE_EQ(a.returnX - 25, c.retX - 25) << c.position;
    EXPECT_DOUBLE_EQ(a.mailX, c.mailX2) << c.position;
    EXPECT_DOUBLE_EQ(a.mailY, c.divY - 63.5) << c.position;
  }
  // The mail x is 40 per address line plus 254, with 20 more for two or three lines: 80 + 254 + 20
  // = 354 in the table above.
  EXPECT_DOUBLE_EQ(cardAnchors(1, 50, 0, 4).mailX, 160 + 254);  // no +20 for 4 lines
  EXPECT_DOUBLE_EQ(cardAnchors(1, 50, 0, 3).mailX, 120 + 254 + 20);
  // An indent of 0.5 lowers the message, divider and mail address alike by 0.5 * 254 = 127.
  CardAnchors indented = cardAnchors(3, 50, 0.5, 2);
  EXPECT_DOUBLE_EQ(indented.messageY, 2687 - 127);
  EXPECT_DOUBLE_EQ(indented.dividerY, 2055.5 - 127);
  EXPECT_DOUBLE_EQ(indented.mailY, 2055.5 - 127 - 63.5);
}

TEST(PostCard, ACardWithAndWithoutReturnAddress) {
  Settings s;
  s.Company_Name = "Acme Dental";
  CardMessage m{"John", "Monday, March 5, 2027", "9:05am", "Dr. Kay", "Main"};
  std::vector<std::string> address{"John Smith", "1 Main St", "Springfield, IL  62701"};
  for (bool withReturn : {false, true}) {
    // Without address lines the whole return block is left out, the company name included.
    s.aCompany_Address = withReturn ? std::vector<std::string>{"12 High St", "Springfield"} : std::vector<std::string>{};
    RecordingSurface ps;
    ROTATETEXT(ps, 90);
    CardFonts f = createCardFonts(ps);
    drawPostCard(ps, 2, s, m, address, f);
    auto texts = drawnTexts(ps);
    const int bottom = ps.paperSizes()[4];
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, "Dear John,");
    EXPECT_EQ(texts[0].x, 1905);
    EXPECT_EQ(texts[0].y, 1290);
    std::string all;
    // Paragraph words are drawn one by one with their trailing blank, so the strings are joined
    // before searching.
    for (auto& t : texts) all += t.text;
    for (const char* want : {"Monday, ", "9:05am", "Dr. ", "Main ", "Thank you.", "Acme "})
      EXPECT_NE(all.find(want), std::string::npos) << want;
    bool divider = false;
    for (auto& op : ps.operations()) {
      const int dy = units(698.5 - bottom + 10);
      std::ostringstream want;
      want << "line 1197 " << dy << " 2022 " << dy;
      divider |= op == want.str();
    }
    EXPECT_TRUE(divider);
    int returnLines = 0;
    // Return lines are recognised by x alone: the first is at 2007 - 25 = 1982 and each further
    // one 25 less. The company name and two address lines make three.
    for (auto& t : texts) returnLines += t.x == 1982 || t.x == 1957 || t.x == 1932;
    EXPECT_EQ(returnLines, withReturn ? 3 : 0);
    // every drawn string stays inside its card: x within the right half, y within the lower row
    for (auto& t : texts) {
      EXPECT_GE(t.x, 1079) << t.text;
      EXPECT_LE(t.x, 2159) << t.text;
      EXPECT_LE(t.y, 1397 + 20) << t.text;
    }
  }
}

}  // namespace
}  // namespace vt::labels
