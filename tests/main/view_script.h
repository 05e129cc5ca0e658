#pragma once
// The events a test hands to the schedule views' loops: a script of steps, one per wait of a loop,
// and the small events the steps answer with. ViewScript drives the daily view's loop and one
// other view's; AllViewsScript drives all three. A wait past the script's end is a failure and
// leaves the loop.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/prefs.h"
#include "platform/gui/events.h"
#include "views/daily/daily_schedule.h"
#include "views/group/group_schedule.h"
#include "views/week/week_view.h"

namespace vt::test {

inline AppEvent nothing() {
  AppEvent e;
  e.number = ev::kActivate;
  return e;
}

inline AppEvent keyEvent(int code, QWidget* target) {
  AppEvent e;
  e.number = ev::kKeyboard;
  e.mp1 = code;
  e.target = target;
  return e;
}

// The daily view's loop alone; the time-out each wait was given is kept.
struct DailyScript {
  std::vector<std::function<AppEvent(EventLoop&)>> steps;
  size_t next = 0;
  std::vector<int> timeouts;

  DailyScript() {
    dailyViewHooks().nextEvent = [this](EventLoop& loop, int timeout) {
      timeouts.push_back(timeout);
      if (next >= steps.size()) {
        ADD_FAILURE() << "the loop waited once more than scripted";
        prefs().nCurrentView = 2;
        return AppEvent{};
      }
      return steps[next++](loop);
    };
  }
  ~DailyScript() { dailyViewHooks() = {}; }
  DailyScript(const DailyScript&) = delete;
  DailyScript& operator=(const DailyScript&) = delete;
};

template <class Hooks>
struct ViewScript {
  std::vector<std::function<AppEvent(EventLoop&)>> steps;
  size_t next = 0;

  ViewScript(Hooks& other, int view) : other_(other), view_(view) {
    dailyViewHooks().nextEvent = [this](EventLoop& loop, int) { return step(loop); };
    other_.nextEvent = [this](EventLoop& loop, int) { return step(loop); };
  }
  ~ViewScript() {
    dailyViewHooks() = {};
    other_ = {};
  }
  ViewScript(const ViewScript&) = delete;
  ViewScript& operator=(const ViewScript&) = delete;

  AppEvent step(EventLoop& loop) {
    if (next >= steps.size()) {
      ADD_FAILURE() << "the loop waited once more than scripted";
      prefs().nCurrentView = prefs().nCurrentView == view_ ? 1 : view_;
      return nothing();
    }
    return steps[next++](loop);
  }

 private:
  Hooks& other_;
  int view_;
};

// While it lives, every wait of a view's loop runs its next step; a wait past the last step fails
// the test and leaves the loop.
struct AllViewsScript {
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
  AllViewsScript() {
    dailyViewHooks().nextEvent = [this](EventLoop& loop, int) { return step(loop); };
    weekViewHooks().nextEvent = [this](EventLoop& loop, int) { return step(loop); };
    groupViewHooks().nextEvent = [this](EventLoop& loop, int) { return step(loop); };
  }
  ~AllViewsScript() {
    dailyViewHooks() = {};
    weekViewHooks() = {};
    groupViewHooks() = {};
  }
};

}  // namespace vt::test
