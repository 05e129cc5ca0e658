#pragma once
// Windows and controls as the program's dialogs describe them: a dialog of a given outer size with
// its drawing area, statics of the kinds the dialogs use (text, group box, icon, bitmap, raised and
// recessed boxes, recessed rectangle), push buttons and check boxes, each placed from the
// lower-left corner. Captions are code-page text: they pass through toQt, and a static's text is
// always plain text, never rich text, whatever a client name or setting holds.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "platform/gui/events.h"
#include "platform/gui/geometry.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

namespace vt {

// Static kinds.
namespace st {
inline constexpr int kText = 1;
inline constexpr int kGroupBox = 2;
inline constexpr int kIcon = 3;
inline constexpr int kBitmap = 5;
inline constexpr int kRaisedBox = 12;
inline constexpr int kRecessedBox = 13;
inline constexpr int kRecessedRect = 15;
// Text options, summed.
inline constexpr int kCenter = 1;
inline constexpr int kRight = 2;
inline constexpr int kVCenter = 4;
inline constexpr int kWordBreak = 16;
}  // namespace st

// The class name the program tests controls by ("XbpPushButton", "XbpStatic", ...); for a widget
// the layer did not make, its Qt class name.
std::string className(const QObject* object);
void setClassName(QObject* object, const char* name);

// A button caption: "~" marks the hotkey letter, a literal "&" stays one.
QString buttonCaption(std::string_view caption);

// A top-level dialog of fixed size. Its size is the outer size; controls go on drawingArea(). A
// title that would be cut widens it (fitWidthToTitle), the controls standing in the middle of the
// added width. The close box (when shown) calls `onClose`; without one it closes the window.
class Dialog : public QWidget {
 public:
  Dialog(QWidget* owner, Pos pos, Size outerSize, std::string_view title = {});

  QWidget* drawingArea() { return this; }
  void setTitle(std::string_view title);
  std::string title() const;
  // Whether the title bar has a close box (the system menu).
  void setCloseBox(bool on);
  // 1 modeless, 2 application-modal.
  void setModalState(int state);

  std::function<void()> onClose;
  // The loop status: the dialog's loop runs while it is 0.
  int status = 0;

  // Runs the dialog's own loop nested in the caller's: the dialog becomes application-modal and
  // shows, every event goes to `onEvent` (which consumes it or calls EventLoop::handle), and when
  // `status` is no longer 0 the dialog turns modeless and hides, and the widget that had the focus
  // before gets it back. Without `onEvent` every event gets its default handling. A fault the
  // handling of one event lets out is settled as Qt's delivery settles it (handleEventSafely,
  // application.h) and the dialog waits for the next event. The event loop the dialog runs is
  // available as loop() while it runs.
  int exec(const std::function<void(AppEvent&)>& onEvent = {}, int timeoutHundredths = 0);
  EventLoop* loop() const { return loop_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  EventLoop* loop_ = nullptr;
};

// A static of `kind` with a caption (text, or the group box's title) and text options.
QWidget* makeStatic(QWidget* parent, Pos pos, Size size, int kind, std::string_view caption = {},
                    int options = 0);
// An icon or bitmap static showing picture resource `number` (empty when there is no such picture).
QLabel* makePictureStatic(QWidget* parent, Pos pos, Size size, int kind, int number);
// Changes a text static's caption.
void setStaticText(QWidget* staticControl, std::string_view caption);
// A static's caption as set (also when its box shows it shortened, see fitCaptionToBox).
std::string staticText(const QWidget* staticControl);

// From now on the text static shows every caption whole inside its box, also the office's own long
// names: a caption that is too wide is drawn in smaller sizes of its font (down to 8 pixels), on
// two lines when the box is tall enough for them, and only as a last resort cut with an ellipsis;
// a shortened or wrapped caption is the static's tool tip in full.
void fitCaptionToBox(QLabel* label);

QPushButton* makePushButton(QWidget* parent, Pos pos, Size size, std::string_view caption,
                            std::function<void()> activate = {});
QCheckBox* makeCheckBox(QWidget* parent, Pos pos, Size size, std::string_view caption,
                        bool selected = false, std::function<void(bool)> selectedChanged = {});

// A button's caption as the program spells it ("~OK").
std::string buttonText(const QAbstractButton* button);
// Changes a push button's or check box's caption ("~" marks the hotkey letter).
void setButtonText(QAbstractButton* button, std::string_view caption);

// Gives `widget` the input focus as the program means it when a box hands the focus back: its
// window becomes the active one again, and a window passed as such gives the focus to the control
// that last had it inside the window (itself only when none did), so an entry field keeps it.
void giveFocus(QWidget* widget);

// The one way a window with a loop of its own is shown and ended. Made, it shows `window`
// application-modal, raised and active. Ended (end(), or the scope), it hides the window while it
// is still modal, then makes it modeless, and hands the focus and the input back: to `giveBackTo`
// when given, else to the control that had the focus when the window showed, else to the window
// the modal window was shown for. The order matters: Qt lifts the block it put on the other
// windows only when a modal window hides; a window made modeless while it shows leaves them
// blocked for good, so the program would take no more input.
class ModalWindow {
 public:
  explicit ModalWindow(QWidget* window, QWidget* giveBackTo = nullptr);
  ~ModalWindow();
  ModalWindow(const ModalWindow&) = delete;
  ModalWindow& operator=(const ModalWindow&) = delete;

  // Hides the window and hands the input back now; later calls do nothing.
  void end();

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> giveBackTo_;
  QPointer<QWidget> owner_;
  bool ended_ = false;
};

// Changes `window`'s modality (a hidden window's at once; a showing one is hidden first and shown
// again), so that Qt's record of the modal windows always matches what shows.
void setWindowModal(QWidget* window, bool modal);

}  // namespace vt
