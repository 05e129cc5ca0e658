#pragma once
// The hover highlight of the calendars' labels: a label the mouse arrives on takes a highlight
// text colour and gives its frame (the static it sits in) a highlight frame type; when the mouse
// leaves it, or arrives on a control that senses nothing, the label gets back the frame type and
// colour it had. Each calendar keeps its own HoverHighlight and watches its own controls.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vt {

// A static's text colour (a palette number), kept with it so that a highlight can give it back.
void setTextColour(QWidget* label, int colour);
int textColour(const QWidget* label);

// What the mouse arriving on a watched control does: end the highlight, or highlight the control
// with a frame type for its frame (0: the frame stays) and a text colour.
struct HoverSense {
  bool highlight = false;
  int type = 0;
  int colour = 9;
};
void setHoverSense(QWidget* control, HoverSense sense);

class HoverHighlight : public QObject {
 public:
  using QObject::QObject;

  // The highlighted control and the frame type and colour it gets back (none at first).
  QPointer<QWidget> control;
  int type = 1;
  int colour = -3;

  // Enter and leave events of `w` drive the highlight by its sense.
  void watch(QWidget* w);
  // Highlights `c` (nothing when it is highlighted already; with `keep` its present colour becomes
  // the one to give back).
  void sense(QWidget* c, int frameType, int highlightColour, bool keep = false);
  // Gives the highlighted control its looks back and forgets it.
  void end();
  // Forgets the control without touching it (a new calendar).
  void forget();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vt
