// The busy indicators: the hourglass pointer's frames and its reach down the window tree, the
// hourglass icon's statuses, and the animation's frames and sound.
#include "ui/common/busy_indicators.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "app/prefs.h"
#include "platform/gui/widgets.h"
#include "recorded_sound.h"

namespace vt {
namespace {

// Whether a window shows one of the program's pointer pictures (else the arrow or its own).
bool hasPointer(const QWidget* w) { return w->cursor().shape() == Qt::BitmapCursor; }

// A window with a chain of nested controls, the first of which is the one handed to the
// hourglass: its parent is the window's drawing area.
struct Tree {
  Tree() {
    QWidget* parent = window.drawingArea();
    for (int i = 0; i < 6; ++i) {
      parent = new QWidget(parent);
      chain.push_back(parent);
    }
    edit = new QLineEdit(window.drawingArea());
  }
  Dialog window{nullptr, {50, 50}, {300, 200}, "Busy"};
  std::vector<QWidget*> chain;  // chain[0] is a child of the drawing area, chain[5] six levels down
  QLineEdit* edit;
};

TEST(SetPointer, ReachesTheParentAndFourLevelsBelow) {
  Tree t;
  SETPOINTER(t.chain[0], 2301);
  EXPECT_TRUE(hasPointer(t.window.drawingArea()));
  for (int level = 0; level < 4; ++level) EXPECT_TRUE(hasPointer(t.chain[level])) << level;
  EXPECT_FALSE(t.chain[4]->testAttribute(Qt::WA_SetCursor));  // five levels below: its own
  EXPECT_TRUE(hasPointer(t.edit));

  SETPOINTER(t.chain[0]);  // the arrow: every window shows its own pointer again
  EXPECT_FALSE(hasPointer(t.window.drawingArea()));
  for (QWidget* w : t.chain) EXPECT_FALSE(hasPointer(w));
  EXPECT_EQ(t.edit->cursor().shape(), Qt::IBeamCursor);
  EXPECT_EQ(t.window.cursor().shape(), Qt::ArrowCursor);
}

TEST(SetPointer, AWindowOfItsOwnKeepsItAfterwards) {
  Tree t;
  t.chain[1]->setCursor(Qt::PointingHandCursor);
  SETPOINTER(t.chain[0], 2304);
  EXPECT_EQ(t.chain[1]->cursor().shape(), Qt::BitmapCursor);
  SETPOINTER(t.chain[0], kArrowPointer);
  EXPECT_EQ(t.chain[1]->cursor().shape(), Qt::PointingHandCursor);
}

TEST(SetPointer, TheDesktopReachesEveryWindow) {
  Tree t;
  t.window.show();
  SETPOINTER(nullptr, 2302);
  EXPECT_TRUE(hasPointer(&t.window));
  EXPECT_TRUE(hasPointer(t.chain[2]));
  SETPOINTER(nullptr);
  EXPECT_FALSE(hasPointer(&t.window));
  EXPECT_FALSE(hasPointer(t.chain[2]));
}

TEST(HourGlass, FramesTurnThroughTheListWith2308Twice) {
  Tree t;
  HourGlass glass(t.chain[0]);
  std::vector<int> shown;
  for (int i = 0; i < 12; ++i) {
    glass.advance();
    shown.push_back(glass.frameShown());
    EXPECT_TRUE(hasPointer(t.chain[3]));
  }
  EXPECT_EQ(shown, (std::vector<int>{2301, 2302, 2303, 2304, 2305, 2306, 2308, 2308, 2310, 2311,
                                     2301, 2302}));
  glass.Stop();
  glass.advance();
  EXPECT_FALSE(glass.Active());
  EXPECT_FALSE(hasPointer(t.chain[0]));
}

TEST(HourGlass, OneForTheProcessAndTheArrowBackPromptly) {
  Tree t;
  t.window.show();
  EXPECT_TRUE(HOURGLASSCURSOR(t.chain[0], true));
  QPointer<HourGlass> first = currentHourGlass();
  ASSERT_TRUE(first);
  EXPECT_TRUE(HOURGLASSCURSOR(t.chain[0], true));
  EXPECT_EQ(currentHourGlass(), first.data());
  EXPECT_TRUE(first->running());
  EXPECT_TRUE(hasPointer(t.chain[1]));
  // It keeps turning while events run.
  const int frame = first->frameShown();
  EXPECT_TRUE(QTest::qWaitFor([&] { return first->frameShown() != frame; }, 3000));

  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(HOURGLASSCURSOR(t.chain[0], false));
  EXPECT_EQ(currentHourGlass(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !hasPointer(t.chain[1]); }, 3000));
  EXPECT_LT(clock.elapsed(), 400);
  EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 3000));  // gone once ended
  EXPECT_FALSE(HOURGLASSCURSOR(t.chain[0], false));  // none kept: nothing
}

TEST(HourGlass, TheDesktopDoesNotFail) {
  Tree t;
  t.window.show();
  HOURGLASSCURSOR(nullptr, true);
  EXPECT_TRUE(hasPointer(&t.window));
  HOURGLASSCURSOR(nullptr, false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !hasPointer(&t.window); }, 3000));
}

TEST(HourGlassIcon, StatusesAndTheRestIcon) {
  Dialog window(nullptr, {50, 50}, {200, 150}, "Search");
  QLabel* icon = makePictureStatic(window.drawingArea(), {10, 10}, {32, 32}, st::kIcon, 3212);
  HourGlassIcon glass(icon);
  EXPECT_EQ(glass.Status(), 1);
  std::vector<int> shown;
  for (int i = 0; i < 5; ++i) {
    glass.advance();
    shown.push_back(glass.frameShown());
  }
  EXPECT_EQ(shown, (std::vector<int>{3213, 3214, 3215, 3201, 3202}));
  EXPECT_EQ(icon->property("vtPicture").toInt(), 3202);
  EXPECT_EQ(glass.Status(), 1);
  glass.Stop();
  EXPECT_EQ(glass.Status(), 2);
  glass.advance();
  EXPECT_EQ(glass.Status(), 0);
  EXPECT_EQ(icon->property("vtPicture").toInt(), 3212);
}

TEST(HourGlassIcon, RunsOnItsTimerUntilStopped) {
  Dialog window(nullptr, {50, 50}, {200, 150}, "Search");
  QLabel* icon = makePictureStatic(window.drawingArea(), {10, 10}, {32, 32}, st::kIcon, 3212);
  HourGlassIcon glass(icon);
  glass.Start();
  EXPECT_EQ(glass.frameShown(), 3213);
  EXPECT_TRUE(QTest::qWaitFor([&] { return glass.frameShown() == 3214; }, 3000));
  glass.Stop();
  EXPECT_TRUE(QTest::qWaitFor([&] { return glass.Status() == 0; }, 3000));
  EXPECT_EQ(glass.frameShown(), 3212);
  EXPECT_FALSE(glass.running());
}

class AnimationTest : public test::RecordedSound {
 protected:
  std::vector<int> icons{2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009};
  Dialog window{nullptr, {50, 50}, {200, 150}, "Print"};
  QLabel* icon = makePictureStatic(window.drawingArea(), {10, 10}, {32, 32}, st::kIcon, 2001);
};

TEST_F(AnimationTest, SoundOnTheFirstFrameOfEachCycle) {
  Animation animation(icon, 3, icons);
  for (int i = 0; i < 18; ++i) animation.advance();  // two cycles
  EXPECT_EQ(sound_->played(), (std::vector<std::string>{"Printing.Wav", "Printing.Wav"}));
  EXPECT_EQ(icon->property("vtPicture").toInt(), 2009);
  animation.Stop();
  animation.advance();
  EXPECT_FALSE(animation.stopAsked());
  EXPECT_EQ(icon->property("vtPicture").toInt(), 2009);  // the last frame stays
}

TEST_F(AnimationTest, SilentWithSoundsOff) {
  prefs().Play_Sounds = false;
  Animation animation(icon, 3, icons);
  for (int i = 0; i < 18; ++i) animation.advance();
  EXPECT_TRUE(sound_->played().empty());
  EXPECT_EQ(animation.currentFrame(), 9);
}

TEST_F(AnimationTest, APointerAnimationGivesTheStandardPointerBack) {
  window.show();
  Animation animation(window.drawingArea(), 0, icons);
  animation.Start();
  EXPECT_EQ(window.cursor().shape(), Qt::BitmapCursor);
  EXPECT_TRUE(QTest::qWaitFor([&] { return animation.currentFrame() >= 2; }, 3000));
  animation.Stop();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !animation.running(); }, 3000));
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(hasPointer(&window));
}

}  // namespace
}  // namespace vt
