#pragma once
// The client card's content and geometry: the main data of the current client record as lines of
// text, the lines the card draws, and where the card stands on the desktop.

#include <string>
#include <vector>

#include "platform/gui/geometry.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

// The card text: lines ended by CR LF (name, spouse, addresses, place, telephones, birth date),
// the code line last without CR LF when client codes are shown.
std::string clientCardText(const tables::WorkArea& clients);

// The number of card lines (the text wrapped at 40 characters) and the lines drawn (wrapped at 45,
// as many as counted).
struct CardLines {
  int count = 0;
  std::vector<std::string> lines;
};
CardLines clientCardLines(const std::string& text);

// The card's size for a text width and line height.
Size clientCardSize(int textWidth, int lineHeight, int lineCount);

// A stored telephone number in the shape (xxx) xxx-xxxx.
std::string cardPhone(std::string_view number);

}  // namespace vt
