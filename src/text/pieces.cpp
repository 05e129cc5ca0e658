#include "text/pieces.h"

namespace vt {

std::string_view textPiece(std::string_view text, char separator, int position) {
  for (int n = 1; n < position; ++n) {
    const size_t cut = text.find(separator);
    if (cut == std::string_view::npos) return {};
    text.remove_prefix(cut + 1);
  }
  return text.substr(0, text.find(separator));
}

std::vector<std::string> endedPieces(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  for (size_t cut = text.find(separator); cut != std::string_view::npos; cut = text.find(separator)) {
    pieces.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut + 1);
  }
  return pieces;
}

}  // namespace vt
