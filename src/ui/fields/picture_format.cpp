#include "ui/fields/picture_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/xstring.h"

namespace vt {

bool isTemplateChar(char c) { return kTemplateChars.find(c) != std::string_view::npos; }

PictureParts splitPicture(std::string_view picture) {
  size_t i = 0;
  while (i < picture.size() && picture[i] == ' ') ++i;
  picture.remove_prefix(i);
  if (picture.empty() || picture[0] != '@') return {"", AllTrim(picture)};
  size_t blank = picture.find(' ');
  if (blank == std::string_view::npos) return {std::string(picture.substr(1)), ""};
  return {std::string(picture.substr(1, blank - 1)), AllTrim(picture.substr(blank + 1))};
}

std::string defaultNumberText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10f", value);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

namespace {
bool isDigitSlot(char c) { return c == '9' || c == '#'; }

// Wide enough for any double with its decimals, so that Str() never gives asterisks.
constexpr int kWideNumber = 360;

int templateDecimals(std::string_view mask) {
  size_t dot = mask.find('.');
  int decimals = 0;
  if (dot != std::string_view::npos)
    for (size_t i = dot + 1; i < mask.size(); ++i)
      if (isDigitSlot(mask[i])) ++decimals;
  return decimals;
}

bool hasFunction(const PictureParts& parts, char letter) {
  return parts.functions.find(letter) != std::string::npos;
}
}  // namespace

std::string formatNumberTemplate(double value, std::string_view mask, NumberPunct punct) {
  size_t dot = mask.find('.');
  size_t intEnd = dot == std::string_view::npos ? mask.size() : dot;
  const int decimals = templateDecimals(mask);

  // Rounded half away from zero, as every other amount of the program is (2.675 gives 2.68).
  std::string digits = LTrim(Str(std::fabs(value), kWideNumber, std::min(decimals, 15))), frac;
  if (size_t p = digits.find('.'); p != std::string::npos) {
    frac = digits.substr(p + 1);
    digits.resize(p);
  }
  bool negative = value < 0 && (digits + frac).find_first_not_of('0') != std::string::npos;

  std::string out(mask);
  long next = static_cast<long>(digits.size()) - 1;  // next integer digit to place, from the right
  bool signPlaced = !negative;
  for (long i = static_cast<long>(intEnd) - 1; i >= 0; --i) {
    char c = mask[static_cast<size_t>(i)];
    char& o = out[static_cast<size_t>(i)];
    if (isDigitSlot(c)) {
      if (next >= 0) {
        o = digits[static_cast<size_t>(next--)];
      } else if (!signPlaced) {
        o = '-';
        signPlaced = true;
      } else {
        o = ' ';
      }
    } else if (c == ',') {
      o = next >= 0 ? punct.thousandsSeparator : ' ';
    }
  }
  if (next >= 0 || !signPlaced) {
    for (size_t i = 0; i < out.size(); ++i)
      if (isDigitSlot(mask[i]) || mask[i] == ',' || mask[i] == '.') out[i] = '*';
    return out;
  }
  size_t f = 0;
  for (size_t i = intEnd; i < mask.size(); ++i) {
    char c = mask[i];
    if (i == dot) out[i] = punct.decimalPoint;
    else if (isDigitSlot(c)) out[i] = f < frac.size() ? frac[f++] : '0';
    else if (c == ',') out[i] = punct.thousandsSeparator;
  }
  return out;
}

std::string formatNumber(double value, std::string_view picture, const RegionalSettings& r) {
  PictureParts parts = splitPicture(picture);
  std::string text;
  if (parts.mask.empty()) {
    text = defaultNumberText(value);
  } else {
    text = formatNumberTemplate(value, parts.mask, {r.decimalPoint, r.thousandsSeparator});
    if (text.find('*') != std::string::npos && parts.mask.find('*') == std::string_view::npos) {
      // Too large for its template: the whole number, so that reading the text back (when the
      // field is left or its value taken) gives the amount that was put in, not 0.
      text = LTrim(Str(value, kWideNumber, std::min(templateDecimals(parts.mask), 15)));
      std::replace(text.begin(), text.end(), '.', r.decimalPoint);
    }
  }
  const bool negative = text.find('-') != std::string::npos;
  if (hasFunction(parts, 'Z') && text.find_first_of("123456789") == std::string::npos)
    return std::string(text.size(), ' ');  // zero shows as blanks
  if (hasFunction(parts, 'B')) text = PadR(LTrim(text), text.size());  // left-justified
  if (hasFunction(parts, '(') && negative) {
    // In parentheses instead of the minus sign; "(" reads back as the minus.
    text[text.find('-')] = '(';
    text += ')';
  }
  if (hasFunction(parts, 'C') && !negative && text.find_first_of("123456789") != std::string::npos)
    text += " CR";
  if (hasFunction(parts, 'X') && negative) text += " DB";  // the minus stays, for every reader
  if (hasFunction(parts, '$')) text = r.currencySymbol + text;
  return text;
}

std::string numberTextForEditing(std::string_view text, std::string_view picture, NumberPunct punct,
                                 std::string_view currency) {
  PictureParts parts = splitPicture(picture);
  if (parts.mask.empty() || parts.functions.find_first_of("(BCXZ") == std::string::npos ||
      AllTrim(text).empty())
    return std::string(text);
  return formatNumberTemplate(readNumber(text, punct, currency, hasFunction(parts, '(')), parts.mask, punct);
}

std::string formatDate(Date value, std::string_view picture) {
  // A date takes the program's date order and separator. A date template says how many digits the
  // year has ("99/99/9999" four, "99/99/99" two), so that the text fills the template's positions
  // and a four-digit year typed over it is shown and read back whole.
  DateFormat format = dateFormat();
  const std::string mask = splitPicture(picture).mask;
  const auto digits = std::count(mask.begin(), mask.end(), '9');
  if (digits == 8) format.century = true;
  else if (digits == 6) format.century = false;
  return DTOC(value, format);
}

std::string formatLogical(bool value, std::string_view picture, const RegionalSettings& r) {
  PictureParts parts = splitPicture(picture);
  if (!parts.mask.empty() && parts.mask[0] == 'L') return value ? "T" : "F";
  return std::string(1, value ? r.yesLetter : r.noLetter);
}

std::string formatText(std::string_view value, std::string_view picture) {
  PictureParts parts = splitPicture(picture);
  bool upper = parts.functions.find('!') != std::string::npos;
  bool atR = parts.functions.find('R') != std::string::npos;
  if (parts.mask.empty()) return upper ? Upper(value) : std::string(value);
  std::string out;
  size_t v = 0;
  for (char c : parts.mask) {
    if (isTemplateChar(c)) {
      char ch = v < value.size() ? value[v] : ' ';
      ++v;
      if (upper || c == '!') ch = static_cast<char>(upperByte(static_cast<unsigned char>(ch)));
      else if (c == '\\') ch = static_cast<char>(lowerByte(static_cast<unsigned char>(ch)));
      out += ch;
    } else {
      out += c;
      if (!atR) ++v;
    }
  }
  return out;
}

double readNumber(std::string_view text, NumberPunct punct, std::string_view currency,
                  bool negativeInParentheses) {
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!currency.empty() && text.substr(i, currency.size()) == currency) {
      i += currency.size() - 1;
      continue;
    }
    if (c == punct.thousandsSeparator || c == ')') continue;
    // Under "@(" a negative amount is shown in parentheses; its "(" stands where the minus would.
    if (c == '(') {
      if (negativeInParentheses) s += '-';
      continue;
    }
    s += c == punct.decimalPoint ? '.' : c;
  }
  // A template may set the sign apart from the digits ("- 250.00" where a separator had no digit
  // before it): the sign still belongs to them.
  if (size_t minus = s.find('-'); minus != std::string::npos)
    while (minus + 1 < s.size() && s[minus + 1] == ' ') s.erase(minus + 1, 1);
  return Val(s);
}

}  // namespace vt
