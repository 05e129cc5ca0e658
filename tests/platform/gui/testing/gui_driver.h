#pragma once
// Drives dialogs that run their own modal loop, from a GUI test on the offscreen platform: the test
// arranges what to do once the dialog shows, then calls the code that opens it.
//
//   vt::test::whenModal([](QWidget* box) { vt::test::pressKey(box, 'y'); });
//   EXPECT_TRUE(ISCONFIRMED(nullptr, "Are You Sure You Want To Quit?"));

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;

namespace vt::test {

// Runs `act` once on the active modal window, as soon as one shows (the next one that was not
// already showing). Gives up after `timeoutMs` (long: a loaded machine can take seconds to show a
// window), which leaves the dialog to its own devices and says so on stderr.
void whenModal(std::function<void(QWidget* modal)> act, int timeoutMs = 60000);

// Runs `act` once, as soon as `ready` returns true (asked every few milliseconds while events
// run); gives up after `timeoutMs` and says so on stderr.
void whenReady(std::function<bool()> ready, std::function<void()> act, int timeoutMs = 60000);

// Runs the steps one after the other, each once `ready` holds and the innermost program loop has
// handled the input the step before gave it (a key or click sent to a dialog that runs its own
// loop is handled only when that loop takes it).
void inSteps(std::function<bool()> ready, std::vector<std::function<void()>> steps);

// Types one key (a program key code: 'y', key::kEnter, ALT("c") ...) into the focus widget of
// `window` (or the window itself when nothing inside it has the focus).
void pressKey(QWidget* window, int code);

// The push button or check box inside `window` whose caption is `caption` (with or without the
// "~" hotkey mark); nullptr when there is none.
QAbstractButton* findButton(QWidget* window, std::string_view caption);
// Clicks it with the mouse; false when there is no such button.
bool clickButton(QWidget* window, std::string_view caption);

// A press and release of the left button queued for the middle of `w`, as the window system
// queues a user's click: acted on (or dropped) the next time events run, not now.
void queueClick(QWidget* w);

// The texts of `window` that do not fit their boxes, one line each ("<object> '<text>': <need> >
// <room>"): every shown label, push button, check box, radio button, group box title, header
// section, tab and the window's title, each line of a caption of several lines measured on its own
// in the font it is drawn in (QFontMetrics::horizontalAdvance against the room the control gives
// its text). Empty when everything fits.
std::vector<std::string> textsThatDoNotFit(QWidget* window);

// Lets queued events run for `ms` milliseconds.
void pump(int ms = 0);

}  // namespace vt::test
