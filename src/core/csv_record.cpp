#include "core/csv_record.h"

#include <charconv>
#include <cmath>

#include "core/date.h"

namespace vt {
namespace {

std::string_view trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : trimmed(text)) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Adds one unit in the last place of a string of decimal digits (and a leading '0' to carry into).
void incrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return;
    }
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string csvNumber(double n) {
  if (!std::isfinite(n)) n = 0;
  // The shortest decimal text that reads back as n, rounded on its decimals: 1.00005 is written
  // 1.0001 as a person (and the xBase formatter) would, not 1.0000 as its binary value would.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(n), std::chars_format::fixed);
  std::string text(buf, res.ptr);
  const size_t dot = text.find('.');
  std::string whole = dot == std::string::npos ? text : text.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  const bool roundUp = frac.size() > 4 && frac[4] >= '5';
  frac.resize(4, '0');
  std::string digits = whole + frac;
  if (roundUp) incrementDigits(digits);
  whole = digits.substr(0, digits.size() - 4);
  frac = digits.substr(digits.size() - 4);
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  return (n < 0 && !zero ? "-" : "") + whole + "." + frac;
}

std::string CSVFIELD(const Value& value, bool last, EmptyDate emptyDate) {
  std::string field;
  switch (value.type()) {
    case Value::Type::Date:
      if (!value.date().isEmpty() || emptyDate == EmptyDate::BlankText) field = DTOC(value.date());
      break;
    case Value::Type::Text:
    case Value::Type::Memo:
      field = quoted(value.text());
      break;
    case Value::Type::Logical:
      field = value.logical() ? "Yes" : "No";
      break;
    case Value::Type::Number:
      field = csvNumber(value.number());
      break;
    default:
      field = "\"\"";
      break;
  }
  field += last ? "\r\n" : ",";
  return field;
}

}  // namespace vt
