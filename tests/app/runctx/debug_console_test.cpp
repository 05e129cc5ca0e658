#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <thread>

#include "app/debug_console.h"
#include "app/debug_console_window.h"
#include "core/xstring.h"
#include "runctx_fixture.h"

namespace vt {
namespace {

using test::RunContextTest;
using Clock = std::chrono::steady_clock;

class DebugConsoleTest : public RunContextTest {
 protected:
  void SetUp() override {
    RunContextTest::SetUp();
    runState().cUserName = "Ann";
    runState().cDataPathName = "/srv/office";
  }
  static QWidget* consoleWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "oDebugWindow") return w;
    return nullptr;
  }
  static std::string row(int r) { return debugConsoleModel().rowText(r); }
};

TEST_F(DebugConsoleTest, ClosedConsoleWritesNothingAndNeverWaits) {
  const auto before = debugConsoleModel().version();
  const auto start = Clock::now();
  EXPECT_FALSE(DEBUG("text", "R+/N", true, true, -1));
  EXPECT_FALSE(DEBUG("text", "R+/N", false, false, 500));
  EXPECT_FALSE(DEBUG());
  EXPECT_FALSE(DEBUG(std::vector<std::string>{"a", "b"}));
  DEBUGWAIT();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(debugConsoleModel().version(), before);
  EXPECT_EQ(consoleWindow(), nullptr);
}

TEST_F(DebugConsoleTest, OpeningShowsTheBannerInAFreshWindowAndDings) {
  DEBUGONOFF();
  ASSERT_TRUE(runState().Debugging);
  QWidget* window = consoleWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), " Vantrel Background Viewer");
  EXPECT_EQ(window->size(), QSize(1200, 400));
  EXPECT_FALSE(window->windowIcon().isNull());
  EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinMaxButtonsHint);
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->close());  // the frame cannot close it
  EXPECT_TRUE(runState().Debugging);

  EXPECT_EQ(row(0), std::string(150, ' '));
  EXPECT_EQ(AllTrim(row(1)), "UserName=Ann");
  EXPECT_EQ(row(1)[0], ' ');  // text starts at column 1
  EXPECT_EQ(SubStr(row(2), 2, 17), "Operating System=");
  EXPECT_EQ(AllTrim(row(3)), "Start-In Directory=/srv/office");
  EXPECT_EQ(SubStr(row(4), 2, 7), "Target=");
  EXPECT_EQ(AllTrim(row(7)), "Build: " + GETBUILD());
  EXPECT_EQ(AllTrim(row(8)), std::string(36, static_cast<char>(196)));
  EXPECT_EQ(debugConsoleModel().currentRow(), 9);  // the banner ends with an empty row
  EXPECT_EQ(debugConsoleModel().cell(1, 1).attribute, consoleAttribute("RG+/N"));
  EXPECT_EQ(sounds, (std::vector<std::string>{"stop", "Ding.Wav"}));

  // The banner is painted in bright yellow on black, cell by cell.
  const QImage image = window->grab().toImage();
  auto cellHasColour = [&](int r, int c, unsigned rgb) {
    for (int y = r * 16; y < r * 16 + 16; ++y)
      for (int x = c * 8; x < c * 8 + 8; ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == rgb) return true;
    return false;
  };
  EXPECT_TRUE(cellHasColour(1, 1, 0xFFFF55));   // "U"
  EXPECT_FALSE(cellHasColour(1, 0, 0xFFFF55));  // column 0 stays blank
  EXPECT_FALSE(cellHasColour(0, 1, 0xFFFF55));
  EXPECT_EQ(image.pixel(4, 16 * 20 + 2) & 0xFFFFFF, 0u);

  // Only-open on an open console: nothing, no sound.
  DEBUGONOFF(true);
  EXPECT_EQ(consoleWindow(), window);
  EXPECT_EQ(sounds.size(), 2u);

  // Toggle closes (with its own ding); reopening builds a new window with a fresh banner.
  DEBUG("before closing");
  DEBUGONOFF();
  EXPECT_FALSE(runState().Debugging);
  EXPECT_EQ(consoleWindow(), nullptr);
  EXPECT_EQ(sounds.size(), 4u);
  DEBUGONOFF();
  EXPECT_NE(consoleWindow(), nullptr);
  EXPECT_EQ(AllTrim(row(1)), "UserName=Ann");
  EXPECT_EQ(AllTrim(row(10)), "");
}

TEST_F(DebugConsoleTest, LinesScrollAfterRow23AndAreClippedTo148Columns) {
  DEBUGONOFF();
  DEBUG("first", "G+/N", true);
  EXPECT_EQ(debugConsoleModel().currentRow(), 1);
  for (int i = 2; i <= 23; ++i) DEBUG("line " + std::to_string(i));
  EXPECT_EQ(debugConsoleModel().currentRow(), 23);
  EXPECT_EQ(AllTrim(row(23)), "line 23");
  EXPECT_EQ(AllTrim(row(1)), "first");

  DEBUG("line 24");  // scrolls rows 0..23 up and writes at row 23
  EXPECT_EQ(debugConsoleModel().currentRow(), 23);
  EXPECT_EQ(AllTrim(row(0)), "first");
  EXPECT_EQ(AllTrim(row(22)), "line 23");
  EXPECT_EQ(AllTrim(row(23)), "line 24");
  EXPECT_EQ(row(24), std::string(150, ' '));  // never written

  DEBUG();  // at the bottom: scrolls and leaves an empty row
  EXPECT_EQ(AllTrim(row(22)), "line 24");
  EXPECT_EQ(AllTrim(row(23)), "");

  const std::string longText = std::string(148, 'x') + "TAIL";
  DEBUG(longText, "R+/N");
  EXPECT_EQ(row(23), " " + std::string(148, 'x') + " ");
  EXPECT_EQ(debugConsoleModel().cell(23, 148).attribute, consoleAttribute("R+/N"));
  EXPECT_EQ(debugConsoleModel().cell(23, 149).attribute, 0x07);  // the last column stays blank
  DEBUG("short");  // a short line overwrites the whole row, padded with blanks
  EXPECT_EQ(row(23), " short" + std::string(144, ' '));

  DEBUG(std::vector<std::string>{"Records:", "1200"});
  EXPECT_EQ(AllTrim(row(23)), "Records: 1200");
}

TEST_F(DebugConsoleTest, ColourPairsMapToTheConsoleAttributes) {
  struct Case {
    const char* pair;
    int attribute;
  } cases[] = {{"RG+/N", 0x0E}, {"G+/N", 0x0A}, {"R+/N", 0x0C}, {"BG+/N", 0x0B},
               {"BR+/N", 0x0D}, {"W/N", 0x07},  {"W+/R", 0x4F}, {"RG/B", 0x16},
               {"N/W", 0x70},   {"Q/N", 0x0E}};
  for (const auto& c : cases) EXPECT_EQ(consoleAttribute(c.pair), c.attribute) << c.pair;
  EXPECT_EQ(consoleRgb(0x0C), 0xFF5555u);
}

TEST_F(DebugConsoleTest, WaitReturnsOnlyAfterAKeyInTheConsole) {
  DEBUGONOFF();
  QWidget* window = consoleWindow();
  ASSERT_NE(window, nullptr);
  bool pressed = false;
  QTimer::singleShot(150, window, [&] {
    pressed = true;
    QTest::keyClick(window, Qt::Key_Space);
  });
  DEBUG("waiting", "BG+/N", false, true);
  EXPECT_TRUE(pressed);

  pressed = false;
  QTimer::singleShot(100, window, [&] {
    pressed = true;
    QTest::keyClick(window, Qt::Key_A);
  });
  DEBUGWAIT();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(AllTrim(row(debugConsoleModel().currentRow())), "Hit any Key to Continue...");

  // A worker thread's wait ends with a key pressed on the GUI thread.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    DEBUG("worker waits", "BG+/N", false, false, -1);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  // On a loaded machine the worker may not wait yet when the key comes: the key is pressed again
  // until its wait has ended (closing the console releases it should it never begin).
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (!done && Clock::now() < until) {
    QTest::keyClick(window, Qt::Key_Return);
    for (int i = 0; i < 20 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const bool endedByKey = done;
  if (!done) DEBUGONOFF();
  worker.join();
  EXPECT_TRUE(endedByKey);

  // A pause waits that long.
  const auto start = Clock::now();
  DEBUG("pause", "RG+/N", false, false, 20);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(DebugConsoleTest, ClosingTheConsoleReleasesAWaitingThread) {
  DEBUGONOFF();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    DEBUGWAIT("worker");
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  DEBUGONOFF();
  worker.join();
  EXPECT_TRUE(done);
}

TEST_F(DebugConsoleTest, ThreadsTraceWholeLines) {
  DEBUGONOFF();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i)
        DEBUG("thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
              std::string(100, char('a' + t)));
    });
  for (auto& th : threads) th.join();
  QApplication::processEvents();
  for (int r = 1; r <= 23; ++r) {
    const std::string text = AllTrim(row(r));
    ASSERT_GE(text.size(), 100u) << r;
    const char fill = text.back();
    EXPECT_EQ(text.substr(text.size() - 100), std::string(100, fill)) << r;
    EXPECT_EQ(text[7] - '0', fill - 'a') << text;  // "thread N" matches its own fill
  }
}

}  // namespace
}  // namespace vt
