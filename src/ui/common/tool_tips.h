#pragma once
// Tool tips: when the mouse rests on a control that carries a help text (its `helpLink`
// property) for half a second, the text shows next to the pointer in a small box; it goes when the
// pointer leaves the control or the user does anything else. One ToolTips object does this for
// the whole program, started once by the daily view's set-up.
//
// It needs nothing of the controls: an application event filter notes the last input event the
// GUI thread took (a mouse motion with its position and the control under the pointer, an entering
// of a control, or anything else), and a timer on the GUI thread feeds that event to the rules
// every tenth of a second (every three seconds while tips are switched off). The rules are a
// plain class over an injected clock, so they are tested without a display. Qt's own tool tips
// never show: the help text is not Qt's toolTip.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/geometry.h"

class QTimer;

namespace vt {

// The event that leaves a shown tip alone: the pointer entering a control.
inline constexpr int kEnterEvent = 1048626;

// One look at the last event: its number, the pointer inside the control (motion), the control
// and its parent (any identity), and the control's help text (none when it carries no text).
struct TipEvent {
  int number = 0;
  Pos pos;
  const void* control = nullptr;
  const void* parent = nullptr;
  std::optional<std::string> helpLink;
};

// The rules, pass by pass. `now` is in seconds on a clock that never goes back.
class ToolTipRules {
 public:
  struct Outcome {
    bool hide = false;  // hide the shown tip first
    bool show = false;  // then show one for control() at position()
  };
  Outcome pass(const TipEvent& event, double now, bool showTips);

  bool tipShown() const { return lTipIsShown; }
  const void* control() const { return oLastMotionXBP; }
  Pos position() const { return aLastMotionPos; }

  double nTipSensitivity = 0.5;

 private:
  void ShowTip(Outcome& out);
  void HideTip(Outcome& out, double now);

  const void* oLastMotionXBP = nullptr;
  const void* oLastTipXBP = nullptr;
  const void* lastTipParent_ = nullptr;
  const void* oBlockedXBP = nullptr;
  std::optional<double> nLastTipTime;
  Pos aLastMotionPos;
  bool lTipIsShown = false;
  double changeTime_ = 0;
};

// The text a control's help gives: "(Tip Error!)" for an empty one; "|" starts a new line; lines
// wrapped at 45 characters.
std::vector<std::string> tipLines(const std::string& helpLink);
// The tip box's size for lines of the widest width and the line height.
Size tipBoxSize(int widest, int lineHeight, int lines);
// Keeps a box of `size` at `pos` (from the desktop's lower-left corner) 15 pixels inside the
// desktop.
Pos clampTipBox(Pos pos, Size size, Size desktop);

// A position inside `oXbp` (from its lower-left corner) as a desktop position (from the desktop's
// lower-left corner), moved 5 pixels left and 5 up.
Pos CALCABSOLUTEPOSITION(Pos aPos, const QWidget* oXbp);

class ToolTips : public QObject {
 public:
  ToolTips();
  ~ToolTips() override;

  // The tip box while one shows (tests and screenshots).
  QWidget* tipBox() const { return oTip; }
  std::string tipText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Execute();
  void DisplayToolTip(QWidget* oXbp, Pos at);

  ToolTipRules rules_;
  TipEvent last_;
  QPointer<QWidget> lastControl_;
  QPointer<QWidget> shownFor_;
  QPointer<QWidget> oTip;
  QTimer* timer_ = nullptr;
};

// Starts the program's tool tips (once); the object lives until the program ends.
ToolTips* startToolTips();
ToolTips* oToolTips();

}  // namespace vt
