/*
 * Builds the modal window that lists a run's result lines, and the hooks through which the repeat
 * booking reaches boxes, sounds, clock and threads. SHOWRESULTS sets up its controls first, then
 * runs its own event loop until the close handler sets a flag. That flag, the loop and the window
 * are locals of the one call, so two runs share nothing. programRepeatHooks hands the same
 * function to the booking as its results hook.
 */
#include "search/bulk/results_window.h"

#include <QApplication>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <chrono>
#include <memory>
#include <thread>

#include "app/branding.h"
#include "app/run_context.h"
#include "app/services.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/background_threads.h"
#include "platform/gui/colors.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "ui/common/message_boxes.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/column_loader.h"

namespace vt {

void SHOWRESULTS(const std::string& results, const std::string& title) {
  // A QPointer turns null if the widget is destroyed while the window is open, so no dangling
  // pointer is left for the owner or the focus.
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  const Size size{475, 300};
  QWidget* owner = focusBefore ? focusBefore->window() : nullptr;
  Dialog window(owner, CENTERPOS(size, desktopSize()), size, "  " + branding().System_Name);
  window.setObjectName("RepeatResults");
  window.setCloseBox(false);
  window.setWindowIcon(QIcon(picture(1001)));
  setFontName(&window, "10.ArialBold");
  bool closeWindow = false;
  EventLoop loop(&window);
  // Ends the wait too: a button pressed by code gives the loop no event of its own.
  auto close = [&] {
    CLICK();
    closeWindow = true;
    loop.wake();
  };
  // A close request to the window runs the same handler as OK, so both end the loop below.
  window.onClose = close;
  QWidget* area = window.drawingArea();

  QWidget* frame = makeStatic(area, {9, 230}, {450, 40}, st::kRecessedBox);
  QWidget* titleLine = makeStatic(frame, {2, 2}, {446, 36}, st::kText, title, st::kCenter | st::kVCenter);
  titleLine->setObjectName("oTitle");
  setForeground(titleLine, clr::kDarkRed);
  setFontName(titleLine, "10.ArialBold");

  QPlainTextEdit* text = makeMLE(area, {9, 60}, {450, 160});
  text->setObjectName("oResults");
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setTabChangesFocus(false);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setBackground(text, clr::kBackground);
  setFontName(text, "10.Courier");
  text->setPlainText(toQt(StrTran(results, "\r\n", "\n")));

  makePictureStatic(area, {17, 13}, {32, 32}, st::kIcon, 1001);
  QPushButton* ok = makePushButton(area, {350, 15}, {75, 25}, "OK", close);
  ok->setObjectName("oOK");
  ok->setDefault(true);
  setForeground(ok, clr::kDarkRed);

  ModalWindow modal(&window, focusBefore);
  ok->setFocus();
  DING();
  // The flag is tested between events: a close made inside a handler takes effect once that
  // handler has returned, while the window still exists.
  while (!closeWindow) {
    AppEvent e = loop.next();
    // The button's keys go to its keyboard rule; the text area keeps its own.
    if (e.number == ev::kKeyboard && e.target == ok) {
      KEYHANDLER(static_cast<int>(e.mp1), ok);
      continue;
    }
    EventLoop::handle(e);
  }
  modal.end();
}

RepeatHooks programRepeatHooks() {
  RepeatHooks h;
  h.confirm = [](const std::string& question) { return ISCONFIRMED(nullptr, question, 3015); };
  // The shared_ptr<void> remembers how to destroy the real object, so dropping the last copy runs
  // its destructor without the booking knowing the type.
  h.stopThreads = [] { return std::shared_ptr<void>(std::make_shared<BackgroundThreadsStopped>()); };
  h.showResults = SHOWRESULTS;
  h.clink = [] { CLINK(); };
  // Blocks the calling thread; a hundredth is 10 ms, so 5 waits 50 ms.
  h.pause = [](int hundredths) { std::this_thread::sleep_for(std::chrono::milliseconds(10 * hundredths)); };
  h.clock = [] { return wallClockSeconds(); };
  // Copied when the hooks are made; a later change of user does not reach them.
  h.userName = runState().cUserName;
  return h;
}

}  // namespace vt
