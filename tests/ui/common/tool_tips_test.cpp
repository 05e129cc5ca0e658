// Tool tips: the rules as one table of event sequences over a hand-driven clock, the tip's text
// and box, and one tip shown for real over a button.
#include "ui/common/tool_tips.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/prefs.h"
#include "platform/gui/events.h"
#include "platform/gui/widgets.h"

namespace vt {
namespace {

// Controls for the rules: three siblings under one parent, and one elsewhere.
int parentA = 0, parentB = 0;
int save = 0, cancel = 0, help = 0, other = 0, noHelp = 0;

TipEvent motion(const int& control, Pos pos, const char* text = "Save Changes",
                int* parent = &parentA) {
  return {ev::kMotion, pos, &control, parent, std::string(text)};
}

struct Step {
  double at;  // seconds
  TipEvent event;
  bool showTips = true;
};

struct Expect {
  bool shown;
  int shows;
  int hides;
};

Expect runSteps(const std::vector<Step>& steps, double until = -1) {
  ToolTipRules rules;
  Expect r{false, 0, 0};
  // The event is read again on every pass, a tenth of a second apart, until the next one.
  for (size_t i = 0; i < steps.size(); ++i) {
    const double end = i + 1 < steps.size() ? steps[i + 1].at : (until < 0 ? steps[i].at : until);
    for (double t = steps[i].at; t <= end + 1e-9; t += 0.1) {
      if (i + 1 < steps.size() && t >= steps[i + 1].at - 1e-9) break;
      const auto out = rules.pass(steps[i].event, t, steps[i].showTips);
      r.hides += out.hide;
      r.shows += out.show;
    }
  }
  r.shown = rules.tipShown();
  return r;
}

TEST(ToolTipRules, Sequences) {
  TipEvent noString{ev::kMotion, {5, 5}, &noHelp, &parentA, std::nullopt};
  TipEvent click{ev::kLbDown, {}, &save, &parentA, std::string("Save Changes")};
  TipEvent enter{kEnterEvent, {}, &save, &parentA, std::string("Save Changes")};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    double until;
    Expect expected;
  } cases[] = {
      {"a rest of 0.6 s shows the tip", {{0, motion(save, {5, 5})}}, 0.6, {true, 1, 0}},
      {"a rest of 0.4 s does not", {{0, motion(save, {5, 5})}}, 0.4, {false, 0, 0}},
      {"moving inside the control keeps the tip, resting again shows no new one",
       {{0, motion(save, {5, 5})}, {0.7, motion(save, {9, 5})}}, 2.0, {true, 1, 0}},
      {"a sibling within half a second shows at once",
       {{0, motion(save, {5, 5})}, {0.7, motion(cancel, {2, 5}, "Cancel Changes")}}, 0.7,
       {true, 2, 1}},
      {"crossing the gap between siblings",
       {{0, motion(save, {5, 5})}, {0.7, noString}, {0.9, motion(cancel, {2, 5}, "Cancel")}}, 0.9,
       {true, 2, 1}},
      {"a sibling after more than half a second waits for a rest",
       {{0, motion(save, {5, 5})}, {0.7, noString}, {1.5, motion(cancel, {2, 5}, "Cancel")}}, 1.5,
       {false, 1, 1}},
      {"a control under another parent waits for a rest",
       {{0, motion(save, {5, 5})}, {0.7, motion(other, {2, 5}, "Other", &parentB)}}, 0.7,
       {false, 1, 1}},
      {"a control without a help text hides the tip",
       {{0, motion(save, {5, 5})}, {0.7, noString}}, 2.0, {false, 1, 1}},
      {"a click hides the tip and blocks the control",
       {{0, motion(save, {5, 5})}, {0.7, click}, {0.8, motion(save, {5, 5})}}, 3.0,
       {false, 1, 1}},
      {"the block ends on another control",
       {{0, motion(save, {5, 5})}, {0.7, click}, {0.8, motion(help, {3, 3}, "Help", &parentB)},
        {0.9, motion(save, {5, 5})}},
       2.0, {true, 2, 1}},
      {"entering a control leaves the tip alone",
       {{0, motion(save, {5, 5})}, {0.7, enter}}, 2.0, {true, 1, 0}},
      {"tips switched off keep a shown tip",
       {{0, motion(save, {5, 5})}, {0.7, click, false}}, 2.0, {true, 1, 0}},
      {"tips switched off show none", {{0, motion(save, {5, 5}), false}}, 2.0, {false, 0, 0}},
      {"a rest across midnight still shows",
       {{86399.8, motion(save, {5, 5})}}, 86400.4, {true, 1, 0}},
  };
  for (const Case& c : cases) {
    Expect got = runSteps(c.steps, c.until);
    EXPECT_EQ(got.shown, c.expected.shown) << c.what;
    EXPECT_EQ(got.shows, c.expected.shows) << c.what;
    EXPECT_EQ(got.hides, c.expected.hides) << c.what;
  }
}

TEST(ToolTipBox, TextAndPlace) {
  EXPECT_EQ(tipLines(""), (std::vector<std::string>{"(Tip Error!)"}));
  EXPECT_EQ(tipLines("Save Changes|Ctrl+S"), (std::vector<std::string>{"Save Changes", "Ctrl+S"}));
  const std::vector<std::string> wrapped =
      tipLines("Moves the selected appointment to the next free slot of the same day");
  ASSERT_EQ(wrapped.size(), 2u);
  EXPECT_LE(wrapped[0].size(), 45u);
  EXPECT_EQ(wrapped[0], "Moves the selected appointment to the next");
  EXPECT_EQ(tipBoxSize(100, 15, 2), (Size{113, 42}));
  const Size desktop{1280, 1024};
  EXPECT_EQ(clampTipBox({1250, 1020}, {113, 42}, desktop), (Pos{1152, 967}));
  EXPECT_EQ(clampTipBox({-10, 3}, {113, 42}, desktop), (Pos{15, 15}));
  EXPECT_EQ(clampTipBox({400, 300}, {113, 42}, desktop), (Pos{400, 300}));
}

TEST(ToolTipBox, ShowsOverAButtonAfterARest) {
  prefs().ShowToolTips = true;
  Dialog window(nullptr, {100, 100}, {300, 200}, "Tips");
  QPushButton* button = makePushButton(&window, {30, 13}, {70, 30}, "Save");
  button->setProperty("helpLink", QStringLiteral("Save Changes|Ctrl+S"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ToolTips tips;
  QTest::mouseMove(button, QPoint(20, 10));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tips.tipBox() != nullptr; }, 5000));
  EXPECT_EQ(tips.tipText(), "Save Changes\nCtrl+S");
  EXPECT_TRUE(button->toolTip().isEmpty());  // never Qt's own tip
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  EXPECT_TRUE(QTest::qWaitFor([&] { return tips.tipBox() == nullptr; }, 5000));
}

TEST(ToolTipBox, AbsolutePosition) {
  Dialog window(nullptr, {100, 100}, {300, 200}, "Tips");
  QPushButton* button = makePushButton(&window, {30, 13}, {70, 30}, "Save");
  window.show();
  const Pos a = CALCABSOLUTEPOSITION({10, 10}, button);
  const Pos b = CALCABSOLUTEPOSITION({20, 15}, button);
  EXPECT_EQ(b.x - a.x, 10);
  EXPECT_EQ(b.y - a.y, 5);  // y counts upwards on the desktop as well
  const QPoint global = button->mapToGlobal(QPoint(10, button->height() - 10));
  EXPECT_EQ(a.x, global.x() - 5);
}

}  // namespace
}  // namespace vt
