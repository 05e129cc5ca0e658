#pragma once
// Pieces of a text cut at a separator byte: the values of the user-field strings (byte 219), the
// fields of a message line, the words of a paragraph.

#include <string>
#include <string_view>
#include <vector>

namespace vt {

// Piece `position` (from 1) of `text` cut at every `separator`, empty pieces keeping their place;
// empty past the last piece. A position below 1 reads as the first.
std::string_view textPiece(std::string_view text, char separator, int position);

// The pieces of `text` that a `separator` ends, in order; what follows the last separator is no
// piece.
std::vector<std::string> endedPieces(std::string_view text, char separator);

}  // namespace vt
