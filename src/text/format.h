#pragma once
// Small builders of texts and numbers used all over the program: line breaks, plural endings,
// numbers without padding, amounts of money, word-wrapped line counts, hexadecimal numbers and the
// random numbers of the sound and colour code.
//
// Everything here is a plain function of its arguments except RANDOMNUMBER, whose seed is shared by
// all threads and guarded, and NSTUFF, which hands a key to the GUI (see hooks.h).

#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace vt {

// The number as text with `decimals` decimals (rounded half away from zero), without padding.
// `width` is the field width the number is formatted in; a number wider than that still comes
// out whole, never as asterisks.
std::string TRIMSTR(double n, int width = 8, int decimals = 0);
// The length of the text without leading and trailing blanks.
size_t TRIMLEN(std::string_view text);
// `n` tab characters.
std::string TAB(long n = 1);
// `n` line breaks (CR LF); 0 or less gives "".
std::string CRLF(long n = 1);

// "$1,234.50": the amount with thousands separators and two decimals; "" for an amount of 0 and
// for a missing or blank text. A text amount is read as a number first ("abc" gives "$0.00").
std::string SHOWDOLLARS();
std::string SHOWDOLLARS(double amount);
std::string SHOWDOLLARS(std::string_view amount);
inline std::string SHOWDOLLARS(const char* amount) { return SHOWDOLLARS(std::string_view(amount)); }

// A count as the picture "9,999,999" shows it, without leading blanks: "1,234".
std::string countText(long n);

// `singular` when count is 1, else `plural`; PLURAL(n) alone is the ending "s" or nothing.
std::string PLURAL(double count, std::string_view singular = {}, std::string_view plural = "s");

// The text without leading and trailing blanks; `lines` receives the number of lines it takes
// word-wrapped at `width` columns (a line ends at a line break, or at the last blank that fits; a
// word longer than the width is broken). An empty text takes no lines.
std::string MEMOFORM(std::string_view text, int width, int& lines);
int memoLineCount(std::string_view text, int width);
// The lines themselves, by the same rule (a line cut at a blank leaves the blank out).
std::vector<std::string> memoLines(std::string_view text, int width);

// The empty value of the value's type: as many blanks as a text has characters, 0, the empty
// date, false, "" for a memo, a new empty list; nothing for nothing.
Value NULLFILL(const Value& v);

// The smallest whole number not below n.
double CEIL(double n);

// "FF" for 255, "-1A" for -26, "" for 0.
std::string DECTOHEX(long long n);
// The number a hexadecimal text stands for, read from the right; a "-" ends the reading and
// negates what was read ("1-F" is -15). Blanks around the text and letter case do not matter.
long long HEXTODEC(std::string_view hex);

// A pseudo-random whole number from low to high. Each call's seed is the time of day in hundredths
// of a second plus the previous seed, so calls within the same hundredth still differ.
long RANDOMNUMBER(long low, long high);
// The same with a given time of day (hundredths of a second since midnight).
long randomNumberAt(long low, long high, long hundredthsSinceMidnight);
// The number a given seed yields, always within low..high.
long randomNumberFromSeed(double seed, long low, long high);

// Puts the character `code` into the keyboard's type-ahead buffer of the GUI.
void NSTUFF(int code);

}  // namespace vt
