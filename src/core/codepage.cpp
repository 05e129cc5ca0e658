/*
 * Converts text between code page 437 bytes and Unicode, mostly in the form of UTF-8. One table of
 * 256 characters serves both directions: a byte indexes it directly, and the way back uses a map
 * built from it on first use, the only state kept here. Whole texts to UTF-8 go through
 * appendToUtf8; the way back decodes each character and hands it to appendCp437, which puts in the
 * replacement when the map has no entry. The strict decoder utf8Sequence stands behind
 * isValidUtf8, whose answer decides how the two "either" functions read their bytes.
 */
#include "core/codepage.h"

#include <array>
#include <unordered_map>

namespace vt {
namespace {

// Indexed by the code-page byte. The first 128 entries equal their index, and unicodeToCp437 and
// appendToUtf8 rely on that by passing values below 0x80 through without a lookup.
constexpr std::array<char16_t, 256> kToUnicode = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Built once, on the first call, and only read afterwards; the language makes that initialisation
// safe between threads.
const std::unordered_map<char32_t, unsigned char>& reverseTable() {
  static const std::unordered_map<char32_t, unsigned char> table = [] {
    std::unordered_map<char32_t, unsigned char> t;
    // Counting down lets the lowest byte win if a character ever stands in the table twice.
    for (int b = 255; b >= 0; --b) t[kToUnicode[static_cast<size_t>(b)]] = static_cast<unsigned char>(b);
    return t;
  }();
  return table;
}

}  // namespace

// Expects a real Unicode character; surrogates and values above 0x10FFFF are not filtered. The
// leading byte carries the length and the top bits, each following byte six more: 0xE9 becomes C3
// A9, and 0x2502 becomes E2 94 82.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char16_t cp437ToUnicode(unsigned char byte) { return kToUnicode[byte]; }

// When it returns false, byte is left untouched, so it must not be read then.
bool unicodeToCp437(char32_t ch, unsigned char& byte) {
  if (ch < 0x80) {
    byte = static_cast<unsigned char>(ch);
    return true;
  }
  const auto& table = reverseTable();
  auto it = table.find(ch);
  if (it == table.end()) return false;
  byte = it->second;
  return true;
}

std::string toUtf8(std::string_view text) {
  std::string out;
  // A starting size, not a limit: some upper-half characters take three bytes.
  out.reserve(text.size() * 2);
  appendToUtf8(out, text);
  return out;
}

void appendToUtf8(std::string& out, std::string_view text) {
  // The code page's lower half is ASCII: runs of it are taken as they are (an export converts
  // every record it writes).
  for (size_t i = 0; i < text.size();) {
    // Each pass copies a run of ASCII, possibly empty, and then at most one upper-half byte, so it
    // moves on by at least one byte. For 61 62 82 63 the first pass writes "ab" and the two bytes
    // of 0xE9, the second writes "c".
    size_t ascii = i;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    out.append(text.data() + i, ascii - i);
    if (ascii < text.size()) appendUtf8(out, kToUnicode[static_cast<unsigned char>(text[ascii++])]);
    i = ascii;
  }
}

std::string fromUtf8(std::string_view utf8, char replacement, bool* ok) {
  std::string out;
  out.reserve(utf8.size());
  bool clean = true;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    int extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      // A byte that cannot begin a sequence, such as a stray continuation byte, costs one
      // replacement.
      out += replacement;
      clean = false;
      ++i;
      continue;
    }
    // The last continuation byte must lie inside the text before any is read: a three-byte
    // sequence at 4 needs a size of at least 7.
    bool good = i + static_cast<size_t>(extra) < utf8.size();
    for (int k = 1; good && k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) good = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    if (!good) {
      out += replacement;
      clean = false;
      // Only the leading byte is skipped, so the byte that broke the sequence is tried as a start
      // of its own: E2 41 gives "?A" and the letter is not lost.
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (!appendCp437(cp, out, replacement)) clean = false;
  }
  // Written on success too, so the caller need not preset it.
  if (ok) *ok = clean;
  return out;
}

// Appends exactly one byte in either case; csvTextToCodePage counts on this when it records
// out.size() - 1 as the position of a substitution.
bool appendCp437(char32_t ch, std::string& out, char replacement) {
  unsigned char b;
  if (unicodeToCp437(ch, b)) {
    out += static_cast<char>(b);
    return true;
  }
  out += replacement;
  return false;
}

// The index i must lie inside the text, as the first byte is read without a test. After a result
// of 0, ch may hold a partial value and means nothing.
size_t utf8Sequence(std::string_view s, size_t i, char32_t& ch) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  size_t len;
  char32_t min;
  if (c < 0x80) {
    ch = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2, ch = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, ch = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, ch = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (b(i + k) & 0x3F);
  }
  // min is the smallest value that needs this length, which rejects overlong forms: C0 80 decodes
  // to 0, below 0x80. ED A0 80 decodes to 0xD800 and fails as a surrogate.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return len;
}

// An empty text counts as valid.
bool isValidUtf8(std::string_view bytes) {
  char32_t ch;
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = utf8Sequence(bytes, i, ch);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

void cutUtf8(std::string& utf8, size_t most) {
  // This return also keeps utf8[most] below in range. With 61 C3 A9 and most = 2, the byte at 2 is
  // a continuation, so the cut moves back to 1 and leaves "a".
  if (utf8.size() <= most) return;
  // The first byte left out must begin a character.
  while (most > 0 && (static_cast<unsigned char>(utf8[most]) & 0xC0) == 0x80) --most;
  utf8.resize(most);
}

// Code-page text whose bytes happen to form valid UTF-8 is taken as UTF-8: C3 A9 stays one
// character. Pure ASCII is the same either way.
std::string eitherToUtf8(std::string_view bytes) {
  return isValidUtf8(bytes) ? std::string(bytes) : toUtf8(bytes);
}

// No ok flag is passed on, so the caller does not learn whether characters became '?'.
std::string eitherToCodePage(std::string_view bytes) {
  return isValidUtf8(bytes) ? fromUtf8(bytes) : std::string(bytes);
}

}  // namespace vt
