#pragma once
// The events a test hands to the schedule views' loops: a script of steps, one per wait of any of
// the three loops (daily, week, group), and the small events the steps answer with.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/prefs.h"
#include "platform/gui/events.h"
#include "views/daily/daily_schedule.h"
#include "views/group/group_schedule.h"
#include "views/week/week_view.h"

namespace vt::test {

inline AppEvent keyEvent(int code, QWidget* target) {
  AppEvent e;
  e.number = ev::kKeyboard;
  e.mp1 = code;
  e.target = target;
  return e;
}

inline AppEvent nothing() {
  AppEvent e;
  e.number = ev::kActivate;
  return e;
}

// While it lives, every wait of a view's loop runs its next step; a wait past the last step fails
// the test and leaves the loop.
struct ViewScript {
  std::vector<std::function<AppEvent(EventLoop&)>> steps;
  size_t next = 0;
  AppEvent step(EventLoop& loop) {
    if (next >= steps.size()) {
      ADD_FAILURE() << "the loop waited once more than scripted";
      prefs().nCurrentView = 99;
      return nothing();
    }
    return steps[next++](loop);
  }
  // Steps for the next loop to run.
  void restart() {
    steps.clear();
    next = 0;
  }
  ViewScript() {
    dailyViewHooks().nextEvent = [this](EventLoop& loop, int) { return step(loop); };
    weekViewHooks().nextEvent = [this](EventLoop& loop, int) { return step(loop); };
    groupViewHooks().nextEvent = [this](EventLoop& loop, int) { return step(loop); };
  }
  ~ViewScript() {
    dailyViewHooks() = {};
    weekViewHooks() = {};
    groupViewHooks() = {};
  }
};

}  // namespace vt::test
