#pragma once
// The daily view's loop and one other view's, driven by a script of events: one step per wait of
// either loop. A wait past the script's end is a failure and leaves the other view.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/prefs.h"
#include "platform/gui/events.h"
#include "views/daily/daily_schedule.h"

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

}  // namespace vt::test
