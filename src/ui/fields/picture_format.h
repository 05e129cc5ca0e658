#pragma once
// Formatting values with a picture clause and reading them back: the conversions an entry field
// relies on. A picture is an optional function part ("@" and letters, up to the first blank) and a
// template. Only the separators, the currency symbol, a sign and the template's literals are ever
// written besides digits, so reading a number back needs to remove exactly those.

#include <string>
#include <string_view>

#include "core/date.h"
#include "ui/fields/regional_settings.h"

namespace vt {

// The ten characters that make a template position an input position.
inline constexpr std::string_view kTemplateChars = "AX9#LYN!\\,";
bool isTemplateChar(char c);

struct PictureParts {
  std::string functions;  // the letters after "@", without the "@"
  std::string mask;       // the template
};
PictureParts splitPicture(std::string_view picture);

struct NumberPunct {
  char decimalPoint = '.';
  char thousandsSeparator = ',';
};

// The number in its default text form: no padding, no trailing zeros ("12", "1234.5", "-0.25").
std::string defaultNumberText(double value);

// The number laid into a numeric template: digits right-aligned at "9" and "#" positions left of
// the first ".", the thousands separator at a "," with a digit on its left, the decimal point at
// the ".", decimals rounded to the template's; other characters are literals. A number that does
// not fit gives asterisks at every template position.
std::string formatNumberTemplate(double value, std::string_view mask, NumberPunct punct);

// The number formatted with a whole picture. Function letters: "$" the currency symbol in front,
// "(" a negative number in parentheses, "B" left-justified, "Z" zero as blanks, "C" " CR" after a
// positive number, "X" " DB" after a negative one (its minus stays). A number too large for its
// template comes out whole (the template's decimals, no thousands separators), never as asterisks,
// so that reading the text back gives the number that was put in.
// "E" (European layout) is not applied: an entry field keeps the regional separators for its life
// and reads its text back with them.
std::string formatNumber(double value, std::string_view picture, const RegionalSettings& r);
// A numeric field's text as it is edited: the plain template layout of its number, without what
// the function letters "(", "B", "C", "X" and "Z" added; other texts as they are.
std::string numberTextForEditing(std::string_view text, std::string_view picture, NumberPunct punct,
                                 std::string_view currency);
// A date in the program's date format, its year as wide as the picture's date template has it.
std::string formatDate(Date value, std::string_view picture);
std::string formatLogical(bool value, std::string_view picture, const RegionalSettings& r);
// A text through a picture: "!" upper-cases, "@R" inserts the template's literals, without "@R"
// a literal takes the place of the character under it; the result is as long as the template.
std::string formatText(std::string_view value, std::string_view picture);

// The number typed into a field: thousands separators, currency symbol and parentheses removed,
// the decimal point made ".", then read from the start (leading blanks skipped). With
// `negativeInParentheses` (the picture's "(" function) an opening parenthesis reads as the minus.
double readNumber(std::string_view text, NumberPunct punct, std::string_view currency,
                  bool negativeInParentheses = false);

}  // namespace vt
