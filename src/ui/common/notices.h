#pragma once
// The self-closing error notice, the self-sizing text label of the option dialogs, the large-font
// test and the loading splash.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/geometry.h"

class QLabel;
class QWidget;

namespace vt {

class Dialog;

// Shows `text` on a dark red panel in the middle of the screen for `delay` hundredths of a second
// with a whistle (handling no input meanwhile), then removes it and returns `result`.
void showErrorMessage(std::string_view text, int delay);
inline bool ERRORMESSAGE(std::string_view text, int delay = 300) {
  showErrorMessage(text, delay);
  return false;
}
template <class T>
T ERRORMESSAGE(std::string_view text, int delay, T result) {
  showErrorMessage(text, delay);
  return result;
}

// What TEXTBOX may be given besides its position, size and text; what is not given stays as the
// toolkit sets it.
struct TextBoxStyle {
  std::string font;    // a compound font name; empty keeps the default font
  int options = 4;     // left-aligned, centred vertically
  std::optional<long> foreground;
  std::optional<long> background;
  std::function<void()> leftButtonDown;
  std::function<void()> rightButtonDown;
  std::string helpLink;  // the label's tool-tip text
  std::optional<int> pointer;
  int align = 1;  // -1 ends at x, 0 centred on x, anything else starts at x
};

// Lets the windows paint for `hundredths` hundredths of a second while taking no user input.
void pauseWithoutInput(int hundredths);

// A visible text label sized to its trimmed text: a positive width (height) in `size` asks for the
// measured width (height) + 1, a width (height) of 0 or below for exactly its absolute value.
QLabel* TEXTBOX(QWidget* parent, int x, int y, Size size, std::string_view text,
                const TextBoxStyle& style = {});

// The notice panel at the foot of a window: a group box of 280 by 34 centred at the foot of
// `parent`, named `name` and shown; the caller removes it.
QWidget* footNoticePanel(QWidget* parent, const char* name);
// A line of that panel: `text` centred in "10.Verdana Bold", colour number `colour`.
QLabel* footNoticeText(QWidget* panel, std::string_view text, long colour);

// Whether the screen uses large fonts ("10.Arial" writes "*THIS IS A TEST*" wider than 115 pixels)
// or the command line asks for them ("LARGEFONTS").
bool ISLARGEFONTS();

// The loading splash: shown at once, not modal; closeLoadingAlert removes it.
Dialog* loadingAlert();
void closeLoadingAlert(QWidget* box);

}  // namespace vt
