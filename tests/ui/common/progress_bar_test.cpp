// The progress bar: where its squares go, its bound setters and counter, and that it keeps
// painting while a job on the GUI thread increments it.
#include "ui/common/progress_bar.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/gui/colors.h"
#include "platform/gui/widgets.h"

namespace vt {
namespace {

TEST(ProgressBarDrawing, SquaresOfABar) {
  const Size inner{258, 15};  // a 260 by 17 bar
  struct Case {
    const char* what;
    double counter, minimum, maximum;
    size_t filled;
  } cases[] = {
      {"fresh bar: the square in progress", 0, 0, 100, 1},
      {"half way: eight done and one in progress", 50, 0, 100, 9},
      {"at the maximum", 100, 0, 100, 16},
      {"far beyond it", 5000, 0, 100, 16},
      {"below zero", -40, 0, 100, 1},
      {"a range of no width", 1, 1, 1, 16},
      {"bounds 1 and N: full at N - 1", 99, 1, 100, 16},
  };
  for (const Case& c : cases) {
    BarDrawing d = progressBarDrawing(inner, c.counter, c.minimum, c.maximum);
    EXPECT_EQ(d.squares, 16) << c.what;
    ASSERT_EQ(d.filled.size(), c.filled) << c.what;
    EXPECT_EQ(d.filled.front(), (PixelRect{3, 2, 16, 14})) << c.what;
    if (c.filled == 16) {
      EXPECT_EQ(d.filled.back(), (PixelRect{243, 2, 256, 14})) << c.what;
    }
  }
  // What lies beyond the position is cleared; a counter below zero clears the whole inner area.
  EXPECT_EQ(progressBarDrawing(inner, 50, 0, 100).cleared, (PixelRect{130, 1, 258, 15}));
  EXPECT_EQ(progressBarDrawing(inner, -40, 0, 100).cleared, (PixelRect{1, 1, 258, 15}));
}

TEST(ProgressBarDrawing, ASquareOrTallBarGrowsUpwards) {
  BarDrawing d = progressBarDrawing({15, 258}, 0, 0, 100);
  EXPECT_EQ(d.squares, 16);
  ASSERT_EQ(d.filled.size(), 1u);
  EXPECT_EQ(d.filled.front(), (PixelRect{2, 3, 14, 16}));
  EXPECT_EQ(progressBarDrawing({15, 258}, 100, 0, 100).filled.back(), (PixelRect{2, 243, 14, 256}));
  EXPECT_EQ(progressBarDrawing({15, 15}, 0, 0, 100).squares, 0);  // square: vertical, no room
}

class ProgressBarTest : public ::testing::Test {
 protected:
  Dialog dialog{nullptr, {100, 100}, {320, 120}, "Working"};
};

TEST_F(ProgressBarTest, BoundSettersSwapAndResetTheCounter) {
  ProgressBar bar(dialog.drawingArea(), nullptr, {20, 20}, {260, 17});
  EXPECT_EQ(bar.minimum(), 0);
  EXPECT_EQ(bar.maximum(), 100);
  EXPECT_EQ(bar.unitsPerSquare(), 100);
  bar.increment(7);
  bar.minimum(150);
  EXPECT_EQ(bar.minimum(), 100);
  EXPECT_EQ(bar.maximum(), 150);
  EXPECT_EQ(bar.counter(), 100);
  bar.maximum(20);
  EXPECT_EQ(bar.minimum(), 20);
  EXPECT_EQ(bar.maximum(), 100);
  EXPECT_EQ(bar.counter(), 20);

  EXPECT_EQ(bar.current(42), 42);
  EXPECT_EQ(bar.current("x"), 42);  // text changes nothing
  EXPECT_EQ(bar.counter(), 42);
  bar.increment();
  bar.increment("a");
  bar.increment(2.5);
  EXPECT_EQ(bar.counter(), 46.5);
}

TEST_F(ProgressBarTest, CreateCountsSquaresOfTheFullSize) {
  ProgressBar bar(dialog.drawingArea(), nullptr, {20, 20}, {260, 17}, false);
  bar.create();
  EXPECT_TRUE(bar.isVisible() || !dialog.isVisible());
  EXPECT_EQ(bar.squareCount(), 14);
  bar.minimum(1);
  bar.maximum(1401);
  EXPECT_EQ(bar.unitsPerSquare(), 100);
  // One item and a minimum of 1: no range and no units per square, yet nothing fails.
  bar.maximum(1);
  EXPECT_EQ(bar.unitsPerSquare(), 0);
  for (int i = 0; i < 5; ++i) bar.increment();
  EXPECT_EQ(bar.counter(), 6);
  bar.destroy();
}

TEST_F(ProgressBarTest, PaintsTheSquaresInItsColour) {
  dialog.show();
  auto* bar = new ProgressBar(dialog.drawingArea(), nullptr, {20, 20}, {260, 17});
  bar->create();
  bar->color = clr::kDarkBlue;
  QImage image = bar->grab().toImage();
  // Rows count from the top here: pixel row 17 - 1 - y.
  auto at = [&](int x, int y) { return image.pixelColor(x, 16 - y); };
  EXPECT_EQ(at(9, 8), colorOf(clr::kDarkBlue));  // inside the first square
  EXPECT_EQ(at(25, 8), colorOf(clr::kWhite));    // inside the second, not reached yet
  EXPECT_EQ(at(17, 8), colorOf(clr::kWhite));    // the gap
  bar->current(100);
  image = bar->grab().toImage();
  EXPECT_EQ(at(250, 8), colorOf(clr::kDarkBlue));
  bar->destroy();
}

TEST_F(ProgressBarTest, DestroyEndsAtOnce) {
  dialog.show();
  QPointer<ProgressBar> bar = new ProgressBar(dialog.drawingArea(), nullptr, {20, 20}, {260, 17});
  bar->create();
  QTest::qWait(20);
  QElapsedTimer clock;
  clock.start();
  bar->destroy();
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar.isNull(); }, 2000));
  EXPECT_LT(clock.elapsed(), 200);
}

TEST_F(ProgressBarTest, AJobOnTheGuiThreadKeepsItPainting) {
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* bar = new ProgressBar(dialog.drawingArea(), nullptr, {20, 20}, {260, 17});
  bar->create();
  bar->minimum(1);
  bar->maximum(2000);
  const int before = bar->paintCount();
  for (int i = 0; i < 2000; ++i) {
    QElapsedTimer work;  // an item's worth of work, without returning to the event loop
    work.start();
    while (work.nsecsElapsed() < 300'000) {
    }
    bar->increment();
  }
  EXPECT_GT(bar->paintCount(), before + 1);
  EXPECT_EQ(bar->counter(), 2001);
  bar->destroy();
}

}  // namespace
}  // namespace vt
