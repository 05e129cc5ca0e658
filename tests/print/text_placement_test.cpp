// Text placement on a recording surface (every character 10 units wide, ascent 32, descent 8).
#include <gtest/gtest.h>

#include "platform/print/recording_surface.h"
#include "print/character_cells.h"
#include "print/justified_text.h"
#include "print/text_placement.h"
#include "print_fixture.h"

namespace vt {
namespace {

const std::string kBreak(1, static_cast<char>(225));

TEST(PrintOutAt, JustifiesTheTrimmedText) {
  const struct {
    int justification;
    int x;
  } cases[] = {{1, 1000}, {0, 985}, {-1, 970}, {2, 1000}};
  for (const auto& c : cases) {
    RecordingSurface ps;
    PrintPoint pos{1000, 2000};
    EXPECT_EQ(PRINTOUTAT(ps, pos, "  abc  ", std::nullopt, c.justification), 2000);
    EXPECT_EQ(ps.operations().back(), "text " + std::to_string(c.x) + " 2000 \"abc\"") << c.justification;
    EXPECT_EQ(pos, (PrintPoint{c.x, 2000}));  // the caller's position follows
    EXPECT_EQ(ps.currentPosition(), (PrintPoint{c.x + 30, 2000}));
  }
}

TEST(PrintOutAt, CentresExactlyOrByTheWholeNumberOfHalfTheWidth) {
  RecordingSurface ps;
  PrintPoint exact{500, 100}, whole{500, 100};
  ps.setDirection({-1, 0});  // a width of -30 units: half is -15 either way
  PRINTOUTAT(ps, exact, "abc", std::nullopt, 0);
  ps.setDirection({1, 0});
  PRINTOUTAT(ps, whole, "abcde", std::nullopt, 0, 0, Centring::WholeNumber);  // 50 wide
  EXPECT_EQ(exact.x, 515);
  EXPECT_EQ(whole.x, 475);
}

TEST(PrintOutAt, NextLineRuleWritesTheCallersArray) {
  RecordingSurface ps;
  PRINTOUTAT(ps, {100, 2000}, "first");
  PrintPoint pos{100, -20};
  EXPECT_EQ(PRINTOUTAT(ps, pos, "second"), 1956);  // 2000 + 8 - 32 - 20
  EXPECT_EQ(pos, (PrintPoint{100, 1956}));
  // After a rule, the pen is at the rule's end.
  ps.drawLine({0, 1500}, {900, 1500});
  pos = {100, -10};
  PRINTOUTAT(ps, pos, "third");
  EXPECT_EQ(pos.y, 1500 + 8 - 32 - 10);
}

TEST(PrintOutAt, QuarterTurnsTurnTheDirectionAndKeepIt) {
  RecordingSurface ps;
  PrintPoint pos{1000, 2000};
  // Justified by the box measured before the turn: centred on x by half the width, 30 units.
  EXPECT_EQ(PRINTOUTAT(ps, pos, "abcdef", std::nullopt, 0, 1), 1940);
  EXPECT_EQ(ps.direction(), (TextDirection{0, -1}));
  EXPECT_EQ(pos.x, 970);
  EXPECT_EQ(PRINTOUTAT(ps, {500, 1000}, "ab"), 980);  // still running down
  PRINTOUTAT(ps, {0, 0}, "x", std::nullopt, 1, -1);
  EXPECT_EQ(ps.direction(), (TextDirection{0, -1}));
  PRINTOUTAT(ps, {0, 0}, "x", std::nullopt, 1, 4);
  EXPECT_EQ(ps.direction(), (TextDirection{1, 0}));
  PRINTOUTAT(ps, {0, 0}, "x", std::nullopt, 1, 5);  // outside the table: unchanged
  EXPECT_EQ(ps.direction(), (TextDirection{1, 0}));
  EXPECT_NE(std::find(ps.operations().begin(), ps.operations().end(), "direction 0 -1"), ps.operations().end());
}

TEST(RotateText, AnglesGiveTheirDirections) {
  const struct {
    int degrees;
    TextDirection d;
  } cases[] = {{0, {1, 0}},     {360, {1, 0}},  {-360, {1, 0}}, {45, {1, -1}},  {-315, {1, -1}},
               {90, {0, -1}},   {-270, {0, -1}}, {135, {-1, -1}}, {180, {-1, 0}}, {-180, {-1, 0}},
               {225, {-1, 1}},  {-135, {-1, 1}}, {270, {0, 1}},   {-90, {0, 1}},  {315, {1, 1}},
               {-45, {1, 1}}};
  for (const auto& c : cases) {
    RecordingSurface ps;
    ps.setDirection({5, 5});
    EXPECT_EQ(ROTATETEXT(ps, c.degrees), (TextDirection{5, 5}));
    EXPECT_EQ(ps.direction(), c.d) << c.degrees;
  }
  RecordingSurface ps;
  ROTATETEXT(ps, 90);
  ROTATETEXT(ps, 30);
  EXPECT_EQ(ps.direction(), (TextDirection{0, -1}));
}

TEST(Measuring, HeightAndWidthSetTheGivenFont) {
  RecordingSurface ps;
  EXPECT_EQ(PRINTHEIGHT(ps), 32);
  EXPECT_EQ(PRINTWIDTH("abcd", ps, PrintFont{"Arial", 8}), 40);
  ASSERT_TRUE(ps.font());
  EXPECT_EQ(ps.font()->pointSize, 8);
}

class Paragraphs : public ::testing::Test {
 protected:
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& op : ps.operations())
      if (op.rfind("text ", 0) == 0) out.push_back(op);
    return out;
  }
  RecordingSurface ps;
};

TEST_F(Paragraphs, WrapsAtTheRightLimitAndReturnsTheLastWordsLine) {
  // "aaa " is 40 wide; three fit between 100 and 230.
  EXPECT_EQ(PARAGRAPH(ps, "aaa bbb ccc ddd eee", std::nullopt, PrintPoint{100, 1000}, 230, 28), 972);
  EXPECT_EQ(texts(), (std::vector<std::string>{"text 100 1000 \"aaa \"", "text 140 1000 \"bbb \"",
                                               "text 180 1000 \"ccc \"", "text 100 972 \"ddd \"",
                                               "text 140 972 \"eee \""}));
  // Continuing without a start: at the pen, wrapping to the kept margin with the kept height.
  EXPECT_EQ(PARAGRAPH(ps, "fff ggg"), 972);
  EXPECT_EQ(texts()[5], "text 180 972 \"fff \"");
  EXPECT_EQ(texts()[6], "text 100 944 \"ggg \"");
}

TEST_F(Paragraphs, ReturnsTheLineAboveWhenTheLastWordMoved) {
  EXPECT_EQ(PARAGRAPH(ps, "aaa bbb ccc", std::nullopt, PrintPoint{100, 1000}, 200, 28), 1000);
  EXPECT_EQ(texts().back(), "text 100 972 \"ccc \"");
}

TEST_F(Paragraphs, LineBreaksAndBreakMarksStartNewLinesAtTheMargin) {
  PARAGRAPH(ps, "aa\r\nbb x" + kBreak + "y cc  dd", std::nullopt, PrintPoint{100, 1000}, 2000, 28, 75, true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"text 100 1000 \"aa \"", "text 100 972 \"bb \"",
                                               "text 100 944 \"cc \"", "text 130 944 \" \"",
                                               "text 140 944 \"dd\""}));
}

TEST_F(Paragraphs, EndsWithDotsWhenTheNextLineWouldFallBelowTheBottom) {
  EXPECT_EQ(PARAGRAPH(ps, "aaa bbb ccc ddd", std::nullopt, PrintPoint{100, 100}, 190, 28, 75), 100);
  EXPECT_EQ(texts(), (std::vector<std::string>{"text 100 100 \"aaa \"", "text 140 100 \"bbb \"",
                                               "text 180 100 \"...\""}));
}

TEST_F(Paragraphs, AStartBelowTheBottomDrawsNothing) {
  ps.moveTo({10, 500});
  EXPECT_EQ(PARAGRAPH(ps, "words", PrintFont{"Arial", 9}, PrintPoint{100, 70}, 900, 28), 500);
  EXPECT_TRUE(ps.operations().empty());  // not even the font
}

TEST_F(Paragraphs, ALongWordGoesPastTheLimitAfterALineChange) {
  PARAGRAPH(ps, "abcdefghijklmnop", std::nullopt, PrintPoint{100, 1000}, 200, 28);
  EXPECT_EQ(texts(), (std::vector<std::string>{"text 100 972 \"abcdefghijklmnop \""}));
}

TEST_F(Paragraphs, ALineBreakBeforeAnyHeightIsKnownUsesTheFontsHeight) {
  // The blank before the break is an empty word, drawn as one blank.
  PARAGRAPH(ps, "\r\nabc", std::nullopt, PrintPoint{100, 1000}, 900);
  EXPECT_EQ(texts(), (std::vector<std::string>{"text 100 1000 \" \"", "text 100 968 \"abc \""}));
}

class ParagraphJobs : public test::PrintFixture {};

TEST_F(ParagraphJobs, TwoJobsGiveOneParagraphTheSameLineSpacing) {
  std::vector<std::shared_ptr<RecordingSurface>> surfaces;
  printSeams().openSurface = [&](bool, bool) -> PresentationSpace {
    surfaces.push_back(std::make_shared<RecordingSurface>());
    return surfaces.back();
  };
  auto comments = [] {
    PresentationSpace ps = STARTPRINTER();
    PARAGRAPH(*ps, "one two three four", PrintFont{"Arial", 12}, PrintPoint{100, 1000}, 200, std::nullopt, 75, true);
    CLOSEPRINTER(ps);
  };
  comments();
  PresentationSpace daySheet = STARTPRINTER();
  PARAGRAPH(*daySheet, "notes", PrintFont{"Arial", 9}, PrintPoint{100, 1000}, 1200, 28);
  CLOSEPRINTER(daySheet);
  comments();
  ASSERT_EQ(surfaces.size(), 3u);
  EXPECT_EQ(surfaces[0]->operations(), surfaces[2]->operations());
  EXPECT_NE(std::find(surfaces[2]->operations().begin(), surfaces[2]->operations().end(),
                      "text 100 968 \"three \""),
            surfaces[2]->operations().end());
}

TEST(CharacterCells, NeedTheirDefaultsAndPrintByType) {
  test::ScratchFolder scratch;
  std::vector<std::string> alerts;
  auto saved = commonServices().alertBox;
  commonServices().alertBox = [&](const AlertRequest& r) { alerts.push_back(r.text); };
  SETFONT(std::nullopt);
  SETREFERENCE(std::nullopt);
  auto ps = std::make_shared<RecordingSurface>();
  PRINTOUT(ps, 1, 2, Value("x"));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "ERROR no defined font in printit!   1,  2");
  EXPECT_TRUE(ps->operations().empty());

  // The cell of "L" is 10 × 32: row 2, column 3 stands at {30, 2794 - 100 - 2 × 37}.
  PRINTOUT(ps, 2, 3, Value(42), PrintFont{"Arial", 10}, PrintFont{"Courier New", 10});
  PRINTOUT(ps, 3, 0, Value(true));
  PRINTOUT(ps, 4, 0, Value(Value::Array{}));
  EXPECT_EQ(ps->texts(), (std::vector<std::string>{"        42", "Yes"}));
  EXPECT_EQ(ps->operations()[1], "text 30 2620 \"        42\"");
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1], "ERROR incorrect data type in printit!   4,  0");

  EXPECT_EQ(PRNMEMO(5, 1, Value("one two three"), nullptr, std::nullopt, 7), 5 + 2 + 1);
  EXPECT_EQ(ps->operations().back(), "text 10 2477 \"three\"");  // 2794 - 100 - 5 × 37, one line lower
  PRVLINE({0, 0}, {2, 0});
  EXPECT_EQ(ps->operations().back(), "line 1 2694 1 2620");
  EXPECT_DOUBLE_EQ(FONTHMETRIC(PrintFont{"Arial", 12}, "abcd"), 4.0);
  EXPECT_DOUBLE_EQ(FONTVMETRIC(PrintFont{"Arial", 12}, "abcd"), 1.0);
  EXPECT_EQ(FONTHMETRIC(std::nullopt, ""), 0);
  ps->end();
  EXPECT_EQ(FONTHMETRIC(PrintFont{"Arial", 12}, "abcd"), 0);  // the job has ended
  SETOPRESSPACE(nullptr);
  commonServices().alertBox = saved;
}

TEST(JustifiedText, LinesStretchToTheRightLimit) {
  std::vector<JustifiedWord> words{{"ab ", 30}, {"c ", 20}, {"de", 20}};
  stretchWords(words, 100, 177);  // 70 wide, 7 to add over the first two words
  EXPECT_EQ(words[0].width, 34);
  EXPECT_EQ(words[1].width, 23);
  EXPECT_EQ(words[2].width, 20);
  std::vector<JustifiedWord> one{{"word", 40}};
  stretchWords(one, 0, 500);  // a single word cannot widen
  EXPECT_EQ(one[0].width, 40);

  RecordingSurface ps;
  const PrintPoint end = JUSTPRINT(ps, "aa bb cc dd ee", 0, {100, 1000}, 200, 28);
  EXPECT_EQ(ps.texts(), (std::vector<std::string>{"aa ", "bb ", "cc ", "dd ", "ee "}));
  // "aa bb cc " fills 90 of 100: the first two words widen by 5 each to reach 200.
  EXPECT_EQ(ps.operations()[0], "text 100 1000 \"aa \"");
  EXPECT_EQ(ps.operations()[1], "text 135 1000 \"bb \"");
  EXPECT_EQ(ps.operations()[2], "text 170 1000 \"cc \"");
  EXPECT_EQ(ps.operations()[4], "text 130 972 \"ee \"");  // the last line unstretched
  EXPECT_EQ(end, (PrintPoint{160, 972}));

  RecordingSurface jp;
  EXPECT_EQ(JPARAGRAPH(jp, "aa bb cc dd", std::nullopt, PrintPoint{100, 1000}, 200, 28), 1000);
  EXPECT_EQ(jp.operations()[1], "text 135 1000 \"bb \"");
  EXPECT_EQ(jp.operations()[3], "text 100 972 \"dd \"");
}

TEST(RotateDemo, DrawsEightTurnedLines) {
  auto ps = std::make_shared<RecordingSurface>();
  ROTATEDEMO({1500, 800}, ps);
  const auto texts = ps->texts();
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[0], "          This text was rotated 45 degrees!");
  EXPECT_EQ(texts[7], "          This text was rotated 360 degrees!");
  EXPECT_EQ(ps->direction(), (TextDirection{1, 0}));
}

}  // namespace
}  // namespace vt
