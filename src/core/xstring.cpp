#include "core/xstring.h"

#include <charconv>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
  if (c < 0x80) return c;
  for (auto p : kPairs)
    if (p.lower == c) return p.upper;
  return c;
}

unsigned char lowerByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c < 0x80) return c;
  for (auto p : kPairs)
    if (p.upper == c) return p.lower;
  return c;
}

unsigned char capitalByte(unsigned char c) {
  // Code page 437's small letters without a capital of their own, from 0x83 on, by their letter.
  static constexpr struct {
    unsigned char small;
    char letter;
  } kPlain[] = {{0x83, 'A'}, {0x85, 'A'}, {0x88, 'E'}, {0x89, 'E'}, {0x8A, 'E'}, {0x8B, 'I'}, {0x8C, 'I'},
                {0x8D, 'I'}, {0x93, 'O'}, {0x95, 'O'}, {0x96, 'U'}, {0x97, 'U'}, {0x98, 'Y'}, {0xA0, 'A'},
                {0xA1, 'I'}, {0xA2, 'O'}, {0xA3, 'U'}, {0xE1, 'S'}};
  for (auto p : kPlain)
    if (p.small == c) return static_cast<unsigned char>(p.letter);
  return upperByte(c);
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
  std::string out;
  out.reserve(width);
  out.append(width - s.size(), fill);
  out.append(s);
  return out;
}

std::string PadC(std::string_view s, size_t width, char fill) {
  if (s.size() >= width) return std::string(s.substr(0, width));
  const size_t left = (width - s.size()) / 2;
  std::string out;
  out.reserve(width);
  out.append(left, fill);
  out.append(s);
  out.append(width - s.size() - left, fill);
  return out;
}

std::string_view RTrimmed(std::string_view s) {
  // Eight blanks at a time first: a field of a table is mostly padding.
  size_t n = s.size();
  constexpr uint64_t kBlanks = 0x2020202020202020;
  for (uint64_t word; n >= sizeof word; n -= sizeof word) {
    std::memcpy(&word, s.data() + n - sizeof word, sizeof word);
    if (word != kBlanks) break;
  }
  while (n > 0 && isBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

std::string RTrim(std::string_view s) { return std::string(RTrimmed(s)); }

std::string Trim(std::string_view s) { return RTrim(s); }

std::string LTrim(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string AllTrim(std::string_view s) {
  // One copy: the trailing blanks are cut from the view first.
  s = RTrimmed(s);
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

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

namespace {

// The decimal digits of |value| with the power of ten of the last one: the shortest text that
// reads back as the same double, except for whole numbers of 2^53 and more, which are written with
// every digit they hold (another program's wide field keeps its bytes through a read and a write).
struct DecimalDigits {
  std::string digits;  // no leading zeros, at least one digit
  int exponent = 0;    // value = digits x 10^exponent
};

DecimalDigits decimalDigits(double magnitude) {
  char buf[400];
  DecimalDigits d;
  if (magnitude >= 9007199254740992.0) {  // 2^53: every such double is a whole number
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, 0);
    d.digits.assign(buf, ec == std::errc() ? end : buf);
    return d;
  }
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  const std::string_view text(buf, ec == std::errc() ? size_t(end - buf) : 0);
  const size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (c >= '0' && c <= '9') d.digits += c;
  int power = 0;
  if (e != std::string_view::npos) {
    std::string_view p = text.substr(e + 1);
    if (!p.empty() && p[0] == '+') p.remove_prefix(1);
    std::from_chars(p.data(), p.data() + p.size(), power);
  }
  d.exponent = power - int(d.digits.size()) + 1;
  return d;
}

}  // namespace

// Rounded in decimal, from the number's shortest decimal text, half away from zero: 2.675 (stored
// as 2.67499999...) gives 2.68 without a nudge, and a wide field's 2 stays 2.000000000000000000.
std::string Str(double value, int width, int decimals) {
  if (width <= 0) return {};
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return std::string(static_cast<size_t>(width), '*');
  DecimalDigits d = decimalDigits(std::fabs(value));
  // The whole number value x 10^decimals, rounded, as digits.
  std::string whole;
  const int shift = d.exponent + decimals;
  if (shift >= 0) {
    whole = d.digits;
    whole.append(static_cast<size_t>(shift), '0');
  } else {
    const long keep = long(d.digits.size()) + shift;
    const bool up = keep >= 0 && keep < long(d.digits.size()) && d.digits[size_t(keep)] >= '5';
    whole = keep > 0 ? d.digits.substr(0, size_t(keep)) : std::string("0");
    if (up) {
      long i = long(whole.size()) - 1;
      for (; i >= 0 && whole[size_t(i)] == '9'; --i) whole[size_t(i)] = '0';
      if (i < 0)
        whole.insert(whole.begin(), '1');
      else
        ++whole[size_t(i)];
    }
  }
  const size_t nonZero = whole.find_first_not_of('0');
  whole = nonZero == std::string::npos ? std::string("0") : whole.substr(nonZero);
  if (whole.size() <= size_t(decimals)) whole.insert(0, size_t(decimals) + 1 - whole.size(), '0');
  // A value that rounds to zero is written without its sign.
  std::string text = value < 0 && nonZero != std::string::npos ? "-" : "";
  const size_t wholeDigits = whole.size() - size_t(decimals);
  text.append(whole, 0, wholeDigits);
  if (decimals > 0) {
    text += '.';
    text.append(whole, wholeDigits);
  }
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
      line = trimmed;
      if (!line.empty()) line += ' ';
      line.append(word);
    }
    lines.push_back(Trim(line));
    if (end == std::string_view::npos) break;
    pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

}  // namespace vt
