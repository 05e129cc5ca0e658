#pragma once
// Numbers as dBase stores them: "-1234.50", a point as decimal separator whatever the process
// locale says (a GUI program runs under the user's locale, where the separator may be a comma).
// Private to the table engine.

#include <charconv>
#include <string>
#include <string_view>

#include "core/xstring.h"

namespace vt::tables::numtext {

// Str() with a point for the decimal separator.
inline std::string format(double value, int width, int decimals) {
  std::string s = Str(value, width, decimals);
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

// The number at the start of `text` after blanks (a sign, digits, a point, digits); 0 when there
// is none. `commaToo` also takes a comma for the point (number fields written by tools that
// followed a comma locale).
inline double parsePrefix(std::string_view text, bool commaToo = false) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string num;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') num += '-';
    ++i;
  }
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') num += c;
    else if ((c == '.' || (commaToo && c == ',')) && !point) num += '.', point = true;
    else break;
  }
  double v = 0;
  auto r = std::from_chars(num.data(), num.data() + num.size(), v);
  return r.ec == std::errc() ? v : 0.0;
}

// The shortest text that reads back as `value` ("12", "12.5").
inline std::string shortest(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace vt::tables::numtext
