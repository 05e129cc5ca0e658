#include "data/client_codes.h"

#include <QChar>

#include <algorithm>
#include <array>

#include "core/codepage.h"
#include "core/xstring.h"
#include "text/normalise.h"

namespace vt::client_codes {

namespace {

// The characters a strip set drops, by byte.
std::array<bool, 256> dropped(std::string_view strip) {
  std::array<bool, 256> out{};
  for (const char c : strip) out[static_cast<unsigned char>(c)] = true;
  for (const char c : kNeverInACode) out[static_cast<unsigned char>(c)] = true;
  return out;
}

}  // namespace

std::string prefixOf(std::string_view name, std::string_view strip) {
  // Four characters are all it takes: the name is read only as far as they go.
  const std::array<bool, 256> drops = dropped(strip);
  std::string prefix;
  for (size_t i = 0; i < name.size() && prefix.size() < 4; ++i) {
    const unsigned char c = capitalByte(static_cast<unsigned char>(name[i]));
    if (!drops[c]) prefix += static_cast<char>(c);
  }
  prefix.resize(4, '0');
  return prefix;
}

std::string taxProgramCode(std::string_view number, std::string_view importPrefix) {
  const std::string digits = STRIPCHAR(number, " ");
  const size_t room = 8 - std::min<size_t>(importPrefix.size(), 8);
  if (digits.empty() || digits.size() > room) return {};
  std::string code = Upper(std::string(importPrefix) + PadL(digits, room, '0'));
  if (code.find_first_of(kNeverInACode) != std::string::npos) return {};
  return code;
}

bool mayStandInAPrefix(unsigned char capital) {
  // Derived from the makers' own sets, so that a maker keeping one more character is followed.
  static const std::array<bool, 256> kept = [] {
    std::array<bool, 256> out{};
    for (const std::string_view strip : {kEditorStrip, kCsvStrip, kDBaseStrip}) {
      const std::array<bool, 256> drops = dropped(strip);
      for (int c = 0; c < 256; ++c)
        if (!drops[size_t(c)]) out[size_t(c)] = true;
    }
    return out;
  }();
  return kept[capital];
}

bool isLetterOrDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Letters by the Unicode character the byte shows: the code page's fractions, superscripts and
  // currency signs are none.
  static const std::array<bool, 256> letters = [] {
    std::array<bool, 256> out{};
    for (int b = 0; b < 256; ++b) out[size_t(b)] = QChar::isLetter(char32_t(cp437ToUnicode(static_cast<unsigned char>(b))));
    return out;
  }();
  return letters[c];
}

}  // namespace vt::client_codes
