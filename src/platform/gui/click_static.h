#pragma once
// A static that reacts to the mouse: a text or icon static with callbacks for the left and right
// button going down and up, a cargo value and a help text (the property "helpLink", which the
// program's tool tips show; "|" breaks the line). Buttons, headers and calendar cells of the program's windows are such statics inside a
// frame static of their own; pressed and raised looks change the frame, never the static.

#include <QLabel>
#include <functional>
#include <string>
#include <string_view>

#include "platform/gui/geometry.h"

namespace vt {

class ClickStatic : public QLabel {
 public:
  // A text static (kind 1) with the caption and text options of makeStatic, or an icon static
  // (kind 3) showing picture resource `picture` scaled to its size.
  ClickStatic(QWidget* parent, Pos pos, Size size, int kind, std::string_view caption = {},
              int options = 0, int picture = 0);

  std::function<void(Pos)> lbDown;
  std::function<void(Pos)> lbUp;
  std::function<void(Pos)> rbDown;
  std::function<void(Pos)> rbUp;

  long cargo = 0;
  // The modifier keys held at the last button press.
  Qt::KeyboardModifiers pressModifiers() const { return modifiers_; }
  void setHelpText(std::string_view text);
  std::string helpText() const { return help_; }
  int picture() const { return picture_; }
  // An icon static: shows picture resource `number` instead, scaled to the static's size.
  void setPicture(int number);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A disabled icon static shows its picture in greys of the picture's own brightness: the
  // style's disabled look fades a pale picture into the window's background, leaving an empty
  // square.
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string help_;
  Qt::KeyboardModifiers modifiers_;
  int picture_ = 0;
};

// A frame static's look by frame style (1 plain, 12 raised box, 13 recessed box, 14 raised
// rectangle, 15 recessed rectangle); the style is kept as the property "vtFrameStyle".
void setFrameLook(QWidget* frame, int style);
int frameLook(const QWidget* frame);

}  // namespace vt
