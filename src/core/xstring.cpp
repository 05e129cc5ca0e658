#include "core/xstring.h"

#include <charconv>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace vt {
namespace {

bool isBlank(char c) { return c == ' '; }
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Code page 437's lower/upper pairs beyond ASCII.
struct CasePair {
  unsigned char lower, upper;
};
constexpr CasePair kPairs[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                               {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};

}  // namespace

unsigned char upperByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  for (auto p : kPairs)
    if (p.lower == c) return p.upper;
  return c;
}

unsigned char lowerByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  for (auto p : kPairs)
    if (p.upper == c) return p.lower;
  return c;
}

bool isAlphaByte(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return (c >= 0x80 && c <= 0xA5);
}

std::string PadR(std::string_view s, size_t width, char fill) {
  if (s.size() >= width) return std::string(s.substr(0, width));
  std::string out(s);
  out.append(width - s.size(), fill);
  return out;
}

std::string PadL(std::string_view s, size_t width, char fill) {
  if (s.size() >= width) return std::string(s.substr(0, width));
  return std::string(width - s.size(), fill) + std::string(s);
}

std::string PadC(std::string_view s, size_t width, char fill) {
  if (s.size() >= width) return std::string(s.substr(0, width));
  size_t left = (width - s.size()) / 2;
  return std::string(left, fill) + std::string(s) + std::string(width - s.size() - left, fill);
}

std::string RTrim(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && isBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return RTrim(s); }

std::string LTrim(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string AllTrim(std::string_view s) { return LTrim(RTrim(s)); }

std::string Upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(upperByte(static_cast<unsigned char>(c)));
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
  return out;
}

std::string Left(std::string_view s, long n) {
  if (n <= 0) return {};
  return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string Right(std::string_view s, long n) {
  if (n <= 0) return {};
  size_t k = static_cast<size_t>(n);
  return k >= s.size() ? std::string(s) : std::string(s.substr(s.size() - k));
}

std::string SubStr(std::string_view s, long start, long count) {
  if (start < 1) start = 1;
  size_t from = static_cast<size_t>(start - 1);
  if (from >= s.size()) return {};
  if (count < 0) return std::string(s.substr(from));
  return std::string(s.substr(from, static_cast<size_t>(count)));
}

std::string Replicate(std::string_view s, long n) {
  std::string out;
  for (long i = 0; i < n; ++i) out += s;
  return out;
}

std::string Space(long n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string(); }

size_t At(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  size_t p = haystack.find(needle);
  return p == std::string_view::npos ? 0 : p + 1;
}

size_t RAt(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  size_t p = haystack.rfind(needle);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string StrTran(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  size_t i = 0;
  while (true) {
    size_t p = s.find(from, i);
    if (p == std::string_view::npos) break;
    out.append(s.substr(i, p - i));
    out.append(to);
    i = p + from.size();
  }
  out.append(s.substr(i));
  return out;
}

bool Empty(std::string_view s) {
  for (char c : s)
    if (!isWhite(c)) return false;
  return true;
}

std::string Str(double value, int width, int decimals) {
  if (width <= 0) return {};
  if (decimals < 0) decimals = 0;
  double scale = std::pow(10.0, decimals);
  // Round half away from zero at the requested decimals; the nudge of a few units in the last
  // place absorbs binary representation error (2.675 is stored as 2.67499999...) without moving
  // a large whole number (1234567890 stays itself).
  double scaled = std::fabs(value) * scale;
  double nudge = 4 * std::numeric_limits<double>::epsilon() * std::max(1.0, scaled);
  double rounded = std::floor(scaled + 0.5 + nudge) / scale;
  if (value < 0) rounded = -rounded;
  // to_chars and from_chars ignore the C locale: a station running under a locale with a decimal
  // comma must still write "12.50" into tables and day records.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return std::string(static_cast<size_t>(width), '*');
  std::string text(buf, end);
  if (text == "-0" || (text.rfind("-0.", 0) == 0 && text.find_first_not_of("-0.") == std::string::npos))
    text.erase(0, 1);
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return PadL(text, static_cast<size_t>(width));
}

double Val(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string num;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) num += s[i++];
  bool dot = false, digits = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      num += c;
      digits = true;
    } else if (c == '.' && !dot) {
      num += c;
      dot = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  if (num[0] == '+') num.erase(0, 1);
  double value = 0.0;
  std::from_chars(num.data(), num.data() + num.size(), value);
  return value;
}

std::vector<std::string> wrapLines(std::string_view text, size_t width) {
  if (text.empty() || width == 0) return {};
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    std::string_view para = text.substr(pos, end == std::string_view::npos ? end : end - pos);
    // Words of the paragraph, filled into lines of at most `width`.
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
      size_t wordEnd = para.find(' ', i);
      if (wordEnd == std::string_view::npos) wordEnd = para.size();
      std::string_view word = para.substr(i, wordEnd - i);
      i = wordEnd + 1;
      if (word.empty()) {
        if (!line.empty() && line.size() < width) line += ' ';
        continue;
      }
      while (word.size() > width) {  // a word longer than a line is cut
        if (!Trim(line).empty()) lines.push_back(Trim(line));
        line.clear();
        lines.emplace_back(word.substr(0, width));
        word.remove_prefix(width);
      }
      std::string trimmed = Trim(line);
      if (!trimmed.empty() && trimmed.size() + 1 + word.size() > width) {
        lines.push_back(trimmed);
        line.clear();
        trimmed.clear();
      }
      line = trimmed.empty() ? std::string(word) : trimmed + ' ' + std::string(word);
    }
    lines.push_back(Trim(line));
    if (end == std::string_view::npos) break;
    pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

}  // namespace vt
