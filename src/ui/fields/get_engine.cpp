#include "ui/fields/get_engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/date.h"
#include "core/xstring.h"
#include "ui/fields/picture_format.h"
#include "ui/fields/regional_settings.h"

namespace vt {

namespace {

constexpr std::string_view kInputChars = "AX9#LYN!\\";

char kindOf(const Value& v) {
  switch (v.type()) {
    case Value::Type::Number: return 'N';
    case Value::Type::Date: return 'D';
    case Value::Type::Logical: return 'L';
    default: return 'C';
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return static_cast<char>(upperByte(static_cast<unsigned char>(c))); }
char lower(char c) { return static_cast<char>(lowerByte(static_cast<unsigned char>(c))); }
bool isLetter(char c) { return isAlphaByte(static_cast<unsigned char>(c)); }

// The template of a date in the program's date format: "99/99/99", "9999/99/99", ...
std::string dateMask() {
  std::string m = dateFormat().emptyText();
  std::replace(m.begin(), m.end(), ' ', '9');
  return m;
}

// A number without a picture: ten integer digits, and the decimals its text shows (at least two)
// when it has any.
std::string numberMask(double value) {
  std::string text = defaultNumberText(value);
  size_t dot = text.find('.');
  std::string mask(10, '9');
  if (dot != std::string::npos) mask += "." + std::string(std::max<size_t>(2, text.size() - dot - 1), '9');
  return mask;
}

NumberPunct punct() {
  const RegionalSettings& r = regionalSettings();
  return {r.decimalPoint, r.thousandsSeparator};
}

}  // namespace

GetEngine::GetEngine(ValueBlock block, std::string getName, std::optional<std::string> picture)
    : name(std::move(getName)), block_(std::move(block)), picture_(std::move(picture)) {}

char GetEngine::type() const { return hasFocus_ ? type_ : kindOf(varGet()); }

Value GetEngine::varGet() const { return block_ ? block_(std::nullopt) : Value(); }

Value GetEngine::varPut(const Value& value) { return block_ ? block_(value) : value; }

int GetEngine::decPos() const {
  if (type_ != 'N') return 0;
  size_t dot = mask_.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
}

bool GetEngine::isEditable(int p) const {
  if (p < 1 || p > maxEdit()) return false;
  const char m = mask_[static_cast<size_t>(p) - 1];
  if (type_ == 'N') return m == '9' || m == '#';
  return kInputChars.find(m) != std::string_view::npos;
}

int GetEngine::firstEditable() const {
  for (int p = 1; p <= maxEdit(); ++p)
    if (isEditable(p)) return p;
  return 0;
}

int GetEngine::lastEditable() const {
  for (int p = maxEdit(); p >= 1; --p)
    if (isEditable(p)) return p;
  return 0;
}

int GetEngine::runEnd(int p) const {
  while (isEditable(p + 1)) ++p;
  return p;
}

void GetEngine::layOut(const Value& value) {
  type_ = kindOf(value);
  const PictureParts parts = splitPicture(picture_.value_or(""));
  functions_ = Upper(parts.functions);
  mask_ = parts.mask;
  if (type_ == 'D') {
    mask_ = dateMask();  // a date is always edited in the program's date format
  } else if (mask_.empty()) {
    switch (type_) {
      case 'N': mask_ = numberMask(value.number()); break;
      case 'L': mask_.assign(1, 'Y'); break;
      default: mask_ = std::string(value.text().size(), functions_.find('!') != std::string::npos ? '!' : 'X'); break;
    }
  }
}

std::string GetEngine::editText(const Value& value) const {
  switch (type_) {
    case 'N': return formatNumberTemplate(value.number(), mask_, punct());
    case 'D': {
      std::string t = DTOC(value.date());
      t.resize(mask_.size(), ' ');
      return t;
    }
    case 'L': {
      const RegionalSettings& r = regionalSettings();
      const bool yes = value.logical();
      char c = mask_[0] == 'L' ? (yes ? 'T' : 'F') : (yes ? r.yesLetter : r.noLetter);
      return std::string(1, c) + std::string(mask_.size() > 1 ? mask_.substr(1) : "");
    }
    default: {
      const std::string& v = value.text();
      const bool atR = functions_.find('R') != std::string::npos;
      const bool allUpper = functions_.find('!') != std::string::npos;
      std::string out;
      size_t i = 0;
      for (int p = 1; p <= maxEdit(); ++p) {
        const char m = mask_[static_cast<size_t>(p) - 1];
        if (isEditable(p)) {
          char c = i < v.size() ? v[i] : ' ';
          ++i;
          if (allUpper || m == '!') c = upper(c);
          else if (m == '\\') c = lower(c);
          out += c;
        } else {
          out += m;
          if (!atR) ++i;  // the value holds the literal in its place
        }
      }
      return out;
    }
  }
}

std::string GetEngine::blankBuffer() const {
  std::string out = buffer.value_or(editText(Value()));
  for (int p = 1; p <= maxEdit() && p <= static_cast<int>(out.size()); ++p)
    if (isEditable(p)) out[static_cast<size_t>(p) - 1] = ' ';
  return out;
}

Value GetEngine::unTransform() const {
  if (!buffer) return varGet();
  const std::string& b = *buffer;
  switch (type_) {
    case 'N': {
      const RegionalSettings& r = regionalSettings();
      const bool parentheses = functions_.find('(') != std::string::npos;
      std::string digits;
      bool negative = false;
      for (int p = 1; p <= static_cast<int>(b.size()); ++p) {
        const char c = b[static_cast<size_t>(p) - 1];
        if (p == decPos()) digits += '.';
        else if (c == '-' || (parentheses && c == '(')) negative = true;
        else if (isDigit(c) && (isEditable(p) || p > maxEdit())) digits += c;
        else if (c == r.decimalPoint && decPos() == 0 && p > maxEdit()) digits += '.';
      }
      double n = digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr);
      return negative ? -n : n;
    }
    case 'D': return CTOD(b);
    case 'L': {
      const char c = b.empty() ? ' ' : upper(b[0]);
      return c == 'T' || c == upper(regionalSettings().yesLetter);
    }
    default: {
      if (functions_.find('R') == std::string::npos) return b;
      std::string out;
      for (int p = 1; p <= static_cast<int>(b.size()); ++p)
        if (isEditable(p) || p > maxEdit()) out += b[static_cast<size_t>(p) - 1];
      return out;
    }
  }
}

void GetEngine::setFocus() {
  if (hasFocus_) return;
  original = varGet();
  layOut(original);
  hasFocus_ = true;
  buffer = editText(original);
  clear = functions_.find('K') != std::string::npos || type_ == 'N';
  pos = firstEditable();
  typeOut = pos == 0;
  changed = rejected = edited_ = false;
  display();
}

void GetEngine::killFocus() {
  hasFocus_ = false;
  buffer.reset();
  clear = typeOut = false;
  display();
}

void GetEngine::reset() {
  if (!hasFocus_) return;
  const Value v = varGet();
  layOut(v);
  buffer = editText(v);
  clear = functions_.find('K') != std::string::npos || type_ == 'N';
  pos = firstEditable();
  typeOut = pos == 0;
  changed = edited_ = false;
  display();
}

void GetEngine::updateBuffer() {
  if (!hasFocus_) return;
  buffer = editText(varGet());
  display();
}

void GetEngine::_assign() {
  if (hasFocus_) varPut(unTransform());
}

void GetEngine::home() {
  if (!hasFocus_) return;
  pos = firstEditable();
  clear = false;
  typeOut = pos == 0;
  display();
}

void GetEngine::_End() {
  if (!hasFocus_) return;
  const int lastChar = std::min(static_cast<int>(RTrim(*buffer).size()) + 1, maxEdit());
  int p = pos != lastChar ? lastChar : maxEdit();
  while (p >= 1 && !isEditable(p)) --p;
  if (p < 1) p = firstEditable();
  pos = p;
  clear = false;
  typeOut = pos == 0;
  display();
}

void GetEngine::left() {
  if (!hasFocus_) return;
  int p = pos - 1;
  while (p >= 1 && !isEditable(p)) --p;
  if (p >= 1) {
    pos = p;
    typeOut = false;
  } else {
    typeOut = true;
  }
  clear = false;
  display();
}

void GetEngine::moveRight() {
  int p = pos + 1;
  while (p <= maxEdit() && !isEditable(p)) ++p;
  if (p <= maxEdit()) {
    pos = p;
    typeOut = false;
  } else {
    typeOut = true;
  }
}

void GetEngine::right() {
  if (!hasFocus_) return;
  moveRight();
  clear = false;
  display();
}

void GetEngine::toDecPos() {
  if (!hasFocus_ || type_ != 'N') return;
  if (clear) deleteAll();
  buffer = editText(unTransform());
  pos = decPos() ? decPos() + 1 : maxEdit() + 1;
  clear = false;
  changed = true;
  typeOut = false;
  display();
}

bool GetEngine::badDate() const {
  if (!hasFocus_ || type_ != 'D' || !buffer) return false;
  if (std::none_of(buffer->begin(), buffer->end(), isDigit)) return false;  // the empty date
  return CTOD(*buffer).isEmpty();
}

void GetEngine::delete_() {
  if (!hasFocus_ || !isEditable(pos)) return;
  const int end = runEnd(pos);
  std::string& b = *buffer;
  for (int p = pos; p < end; ++p) b[static_cast<size_t>(p) - 1] = b[static_cast<size_t>(p)];
  b[static_cast<size_t>(end) - 1] = ' ';
  clear = false;
  changed = true;
  display();
}

void GetEngine::backSpace() {
  if (!hasFocus_) return;
  const int before = pos;
  left();
  if (pos < before && !typeOut) delete_();
}

void GetEngine::delEnd() {
  if (!hasFocus_) return;
  for (int p = std::max(pos, 1); p <= maxEdit(); ++p)
    if (isEditable(p)) (*buffer)[static_cast<size_t>(p) - 1] = ' ';
  clear = false;
  changed = true;
  display();
}

void GetEngine::delWordRight() {
  if (!hasFocus_ || !isEditable(pos)) return;
  clear = false;
  // The rest of the word under the cursor, then the blanks up to the next word.
  const int width = runEnd(pos) - pos + 1;
  auto at = [this] { return (*buffer)[static_cast<size_t>(pos) - 1]; };
  auto restIsBlank = [this] {
    for (int p = pos; p <= runEnd(pos); ++p)
      if ((*buffer)[static_cast<size_t>(p) - 1] != ' ') return false;
    return true;
  };
  int n = width;
  while (n > 0 && at() != ' ') {
    delete_();
    --n;
  }
  while (n > 0 && at() == ' ' && !restIsBlank()) {
    delete_();
    --n;
  }
  display();
}

void GetEngine::delWordLeft() {
  if (!hasFocus_) return;
  clear = false;
  // The blanks left of the cursor, then the word before them.
  auto before = [this]() -> char {
    int p = pos - 1;
    while (p >= 1 && !isEditable(p)) --p;
    return p >= 1 ? (*buffer)[static_cast<size_t>(p) - 1] : '\0';
  };
  while (before() == ' ') {
    const int p = pos;
    backSpace();
    if (pos == p) break;
  }
  while (before() != '\0' && before() != ' ') {
    const int p = pos;
    backSpace();
    if (pos == p) break;
  }
  display();
}

void GetEngine::deleteAll() {
  buffer = blankBuffer();
  pos = firstEditable();
  changed = true;
}

void GetEngine::condClear() {
  if (!hasFocus_ || !clear) return;
  deleteAll();
  clear = false;
  display();
}

char GetEngine::accept(char c, int p) const {
  const char m = mask_[static_cast<size_t>(p) - 1];
  const RegionalSettings& r = regionalSettings();
  const bool allUpper = functions_.find('!') != std::string::npos;
  char out = 0;
  switch (type_ == 'N' ? '9' : m) {
    case '9':
      if (isDigit(c) || (type_ == 'N' && (c == '-' || c == '+'))) out = c;
      break;
    case '#':
      if (isDigit(c) || c == ' ' || c == '-' || c == '+') out = c;
      break;
    case 'A': if (isLetter(c)) out = c; break;
    case 'N': if (isLetter(c) || isDigit(c)) out = c; break;
    case 'L': {
      const char u = upper(c);
      if (u == 'T' || u == 'F' || u == upper(r.yesLetter) || u == upper(r.noLetter) || u == 'Y' || u == 'N')
        out = u;
      break;
    }
    case 'Y': {
      const char u = upper(c);
      if (u == upper(r.yesLetter) || u == 'T') out = r.yesLetter;
      else if (u == upper(r.noLetter) || u == 'F') out = r.noLetter;
      break;
    }
    case '!': out = upper(c); break;
    case '\\': out = lower(c); break;
    default: out = c; break;  // X
  }
  if (out && type_ == 'D' && !isDigit(out)) out = 0;
  if (out && allUpper) out = upper(out);
  return out;
}

void GetEngine::put(char c, bool inserting) {
  if (!hasFocus_) return;
  if (type_ == 'N' && !edited_ && clear) pos = firstEditable();
  if (pos < 1 || pos > maxEdit()) {
    rejected = true;
    display();
    return;
  }
  while (pos <= maxEdit() && !isEditable(pos)) ++pos;
  if (pos > maxEdit()) pos = firstEditable();
  if (pos == 0) {
    rejected = true;
    display();
    return;
  }
  const char taken = accept(c, pos);
  if (!taken) {
    rejected = true;
    display();
    return;
  }
  rejected = false;
  if (clear && pos == firstEditable()) deleteAll();
  clear = false;
  std::string& b = *buffer;
  if (inserting) {
    const int end = runEnd(pos);
    for (int p = end; p > pos; --p) b[static_cast<size_t>(p) - 1] = b[static_cast<size_t>(p) - 2];
  }
  b[static_cast<size_t>(pos) - 1] = taken;
  edited_ = changed = true;
  moveRight();
  display();
}

void GetEngine::insert(char c) { put(c, true); }

void GetEngine::overstrike(char c) { put(c, false); }

void GetEngine::display() {
  if (onDisplay) onDisplay(*this);
}

}  // namespace vt
