// The window layout tool: the sixteen keys in developer mode, nothing outside it, and the tool's
// own loop ending on Esc.
#include "ui/common/layout_tool.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include "app/run_context.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "recorded_sound.h"

namespace vt {
namespace {

class LayoutTool : public test::RecordedSound {
 protected:
  void TearDown() override {
    runState().IsKelvo = false;
    runState().Debugging = false;
    test::RecordedSound::TearDown();
  }
  Dialog window{nullptr, {100, 100}, {400, 300}, "Layout"};
  QPushButton* button = makePushButton(&window, {50, 40}, {80, 30}, "Save");
};

TEST_F(LayoutTool, KeysMoveAndSizeInDeveloperModeOnly) {
  runState().IsKelvo = false;
  EXPECT_FALSE(XBPSETPOSORSIZE(key::kShift + key::kRight, button));
  EXPECT_EQ(currentPos(button), (Pos{50, 40}));

  runState().IsKelvo = true;
  struct Case {
    int key;
    Pos pos;
    Size size;
  } cases[] = {
      {key::kShift + key::kRight, {75, 40}, {80, 30}},
      {key::kUp, {75, 41}, {80, 30}},
      {key::kShift + key::kDown, {75, 16}, {80, 30}},
      {key::kLeft, {74, 16}, {80, 30}},
      {key::kCtrl + key::kRight, {74, 16}, {81, 30}},
      {key::kShift + key::kCtrl + key::kRight, {74, 16}, {106, 30}},
      {key::kCtrl + key::kUp, {74, 16}, {106, 31}},
      {key::kShift + key::kCtrl + key::kDown, {74, 16}, {106, 6}},
      {key::kShift + key::kCtrl + key::kLeft, {74, 16}, {81, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(XBPSETPOSORSIZE(c.key, button)) << c.key;
    EXPECT_EQ(currentPos(button), c.pos) << c.key;
    EXPECT_EQ(currentSize(button), c.size) << c.key;
  }
  EXPECT_FALSE(XBPSETPOSORSIZE(key::kEsc, button));
  EXPECT_FALSE(XBPSETPOSORSIZE('a', button));
  EXPECT_EQ(sound_->played().size(), std::size(cases));  // a tick per step
  EXPECT_EQ(layoutTrace(button),
            (std::vector<std::string>{"XbpPushButton", "Pos:=74,16", "Size:=81,6"}));
}

TEST_F(LayoutTool, TheToolRunsUntilEsc) {
  runState().IsKelvo = true;
  runState().Debugging = true;
  window.show();
  postAppEvent(ev::kKeyboard, key::kRight, button);
  postAppEvent(ev::kKeyboard, key::kCtrl + key::kUp, button);
  postAppEvent(ev::kKeyboard, key::kEsc, button);
  EXPECT_FALSE(XBPSIZER(button));
  EXPECT_EQ(currentPos(button), (Pos{51, 40}));
  EXPECT_EQ(currentSize(button), (Size{80, 31}));
}

}  // namespace
}  // namespace vt
