#pragma once
// The xBase string helpers every part of the program leans on, over code-page byte strings.
// Upper and Lower know the accented letters of code page 437, not just ASCII.

#include <string>
#include <string_view>
#include <vector>

namespace vt {

// A text followed by a string the expression has just made ("<" + Lower(t) + ">"): the pieces are
// appended, never inserted at the front of the made one. The same result;
// the standard library's insert at the front makes the optimiser of GCC 12 report overlaps that
// cannot happen.
inline std::string operator+(const char* lhs, std::string&& rhs) {
  std::string out;
  out.reserve(std::char_traits<char>::length(lhs) + rhs.size());
  out.append(lhs);
  out.append(rhs);
  return out;
}
inline std::string operator+(char lhs, std::string&& rhs) {
  std::string out;
  out.reserve(1 + rhs.size());
  out.push_back(lhs);
  out.append(rhs);
  return out;
}
inline std::string operator+(std::string&& lhs, std::string&& rhs) {
  lhs.append(rhs);
  return std::move(lhs);
}

std::string PadR(std::string_view s, size_t width, char fill = ' ');
std::string PadL(std::string_view s, size_t width, char fill = ' ');
std::string PadC(std::string_view s, size_t width, char fill = ' ');
std::string Trim(std::string_view s);  // trailing blanks (RTrim)
std::string RTrim(std::string_view s);
std::string_view RTrimmed(std::string_view s);  // RTrim without a copy
std::string LTrim(std::string_view s);
std::string AllTrim(std::string_view s);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
unsigned char upperByte(unsigned char c);
unsigned char lowerByte(unsigned char c);
// A letter as a text kept in capitals (a client code) writes it: the code page's own capital
// ("\x82" e-acute gives "\x90"), or for a small letter the code page has no capital of (e-grave,
// o-circumflex, a-acute, sharp s...) the capital of the letter without its accent. Other bytes stay.
unsigned char capitalByte(unsigned char c);
bool isAlphaByte(unsigned char c);
std::string Left(std::string_view s, long n);
std::string Right(std::string_view s, long n);
// 1-based start as in xBase; a start past the end gives the empty string.
std::string SubStr(std::string_view s, long start, long count = -1);
std::string Replicate(std::string_view s, long n);
std::string Space(long n);
// 1-based position of the first (At) or last (RAt) occurrence, 0 when absent.
size_t At(std::string_view needle, std::string_view haystack);
size_t RAt(std::string_view needle, std::string_view haystack);
std::string StrTran(std::string_view s, std::string_view from, std::string_view to);

// True when the text holds nothing but blanks, tabs, CR and LF.
bool Empty(std::string_view s);

// Str(): the number right-aligned in `width` characters with `decimals` decimals, rounded half
// away from zero; a number that does not fit gives `width` asterisks.
std::string Str(double value, int width = 10, int decimals = 0);
// Val(): the number at the start of the text after leading blanks; 0 when there is none.
double Val(std::string_view s);

// The lines of a text filled to at most `width` characters (blanks trimmed at the ends): a line
// break starts a new line, words stay whole unless longer than a line. Empty for an empty text.
std::vector<std::string> wrapLines(std::string_view text, size_t width);

}  // namespace vt
