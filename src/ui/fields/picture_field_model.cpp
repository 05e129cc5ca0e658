#include "ui/fields/picture_field_model.h"

#include <algorithm>
#include <cmath>

#include "core/xstring.h"
#include "ui/fields/numlock.h"
#include "ui/fields/picture_format.h"
#include "text/dates.h"
#include "text/normalise.h"

namespace vt {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char upperChar(char c) { return static_cast<char>(upperByte(static_cast<unsigned char>(c))); }
char lowerChar(char c) { return static_cast<char>(lowerByte(static_cast<unsigned char>(c))); }
int len(const std::string& s) { return static_cast<int>(s.size()); }

// Replaces `count` characters from 1-based `pos` by `chr`; a position past the end appends.
void stuff(std::string& text, int pos, int count, const std::string& chr) {
  size_t at = std::min(static_cast<size_t>(std::max(pos - 1, 0)), text.size());
  size_t n = std::min(static_cast<size_t>(std::max(count, 0)), text.size() - at);
  text.replace(at, n, chr);
}

}  // namespace

char valueKind(const FieldValue& value) {
  switch (value.index()) {
    case 1: return 'C';
    case 2: return 'N';
    case 3: return 'D';
    case 4: return 'L';
    default: return 'U';
  }
}

PictureFieldModel::PictureFieldModel() {
  const RegionalSettings& r = regionalSettings();
  cDecimalPoint = r.decimalPoint;
  cThousand = r.thousandsSeparator;
  cDateSeperator = r.dateSeparator;
  cCurrency = r.currencySymbol;
}

// ---------------------------------------------------------------- the plain edit

void PictureFieldModel::SetText(std::string text) {
  if (len(text) > BufferLength) text.resize(static_cast<size_t>(std::max(BufferLength, 0)));
  text_ = std::move(text);
  SetCursor(len(text_) + 1);
}

void PictureFieldModel::SetMarked(Mark mark) {
  int last = len(text_) + 1;
  mark.start = std::clamp(mark.start, 1, last);
  mark.end = std::clamp(mark.end, 1, last);
  if (mark.start > mark.end) std::swap(mark.start, mark.end);
  mark_ = mark;
}

bool PictureFieldModel::DefaultKey(int key) {
  Mark m = mark_;
  bool marked = m.start != m.end;
  auto cut = [&] {
    text_.erase(static_cast<size_t>(m.start - 1), static_cast<size_t>(m.end - m.start));
    SetCursor(m.start);
  };
  if (key >= 32 && key <= 254) {
    if (marked) cut();
    if (len(text_) >= BufferLength) return true;
    int p = mark_.start;
    text_.insert(static_cast<size_t>(p - 1), 1, static_cast<char>(key));
    SetCursor(p + 1);
    return true;
  }
  switch (key) {
    case keys::Backspace:
      if (marked) cut();
      else if (m.start > 1) {
        text_.erase(static_cast<size_t>(m.start - 2), 1);
        SetCursor(m.start - 1);
      }
      return true;
    case keys::Delete:
      if (marked) cut();
      else if (m.start <= len(text_)) text_.erase(static_cast<size_t>(m.start - 1), 1);
      return true;
    case keys::Left: SetCursor(marked ? m.start : m.start - 1); return true;
    case keys::Right: SetCursor(marked ? m.end : m.start + 1); return true;
    case keys::Home: SetCursor(1); return true;
    case keys::End: SetCursor(len(text_) + 1); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- picture and value

void PictureFieldModel::Create() {
  if (OrgDataType != DataType) OrgDataType = DataType;
}

PictureFieldModel& PictureFieldModel::SetPicture(std::string_view picture) {
  IsAtR = IsUpperCase = IsLowerCase = false;
  std::string p = LTrim(picture);

  auto dropFlag = [&](char flag, bool& member) {
    size_t blank = p.find(' ');
    std::string token = p.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : p.substr(blank);
    if (token.find('@') == std::string::npos || token.find(flag) == std::string::npos) return false;
    member = true;
    token.erase(std::remove(token.begin(), token.end(), flag), token.end());
    token = StrTran(token, "@@", "@");
    p = LTrim((token.size() > 1 ? token : std::string()) + rest);
    return true;
  };
  if (!dropFlag('!', IsUpperCase)) dropFlag('\\', IsLowerCase);

  // "@K": the first typed key replaces the text. Only the K leaves the function part, so that
  // other function letters written with it ("@KR") keep their "@".
  IsAtK = false;
  if (size_t at = p.find("@K"); at != std::string::npos) {
    IsAtK = true;
    p.erase(at + 1, 1);
    size_t blank = p.find(' ');
    if (p.substr(at, blank == std::string::npos ? std::string::npos : blank - at) == "@")
      p.erase(at, 1);
    p = LTrim(p);
  }
  Picture = p;

  if (p.find('@') != std::string::npos) {
    size_t blank = p.find(' ');
    cFunc = p.substr(0, blank);
    cMask = blank == std::string::npos ? "" : AllTrim(p.substr(blank + 1));
    if (cFunc == "@D" && cMask.empty()) {
      const RegionalSettings& r = regionalSettings();
      DataType = 'D';
      HoldFormat = true;
      std::string year = r.fourDigitYears ? "9999" : "99";
      if (r.dateOrder == '0' || r.dateOrder == '1') {
        cMask = "99/99/" + year;
        cFunc.clear();
      } else if (r.dateOrder == '2') {
        cMask = year + "/99/99";
        cFunc.clear();
      }
    } else if (cFunc == "@R") {
      IsAtR = true;
    }
  } else {
    cMask = p;
    cFunc.clear();
    if (DataType == 'D') HoldFormat = true;
  }
  return *this;
}

void PictureFieldModel::SetData() {
  if (DataLink) {
    SetData(DataLink(std::nullopt));
    return;
  }
  SetData(FieldValue{});
}

void PictureFieldModel::SetData(const FieldValue& value) {
  const RegionalSettings& r = regionalSettings();
  std::string text;
  char kind = valueKind(value);
  if (kind != 'U') OrgDataType = kind;
  switch (kind) {
    case 'N': {
      double n = std::get<double>(value);
      DataType = 'N';
      text = Picture.empty() ? defaultNumberText(n) : formatNumber(n, Picture, r);
      break;
    }
    case 'D':
      DataType = 'D';
      HoldFormat = true;
      text = formatDate(std::get<Date>(value), Picture);
      break;
    case 'L': {
      bool b = std::get<bool>(value);
      DataType = 'L';
      text = Picture.empty() ? std::string(1, b ? r.yesLetter : r.noLetter)
                             : formatLogical(b, Picture, r);
      break;
    }
    case 'C':
      text = std::get<std::string>(value);
      if (IsUpperCase) text = Upper(text);
      else if (IsLowerCase) text = Lower(text);
      if (IsAtR) text = formatText(text, Picture);
      break;
    default: break;
  }
  OrgValue = text;
  if (BufferLength < maskLen()) BufferLength = maskLen();
  SetText(text);
}

FieldValue PictureFieldModel::GetData() {
  FieldValue v = TransformToOrgDataType();
  if (DataLink) DataLink(v);
  return v;
}

FieldValue PictureFieldModel::TransformToOrgDataType() const { return readTextAs(OrgDataType); }

FieldValue PictureFieldModel::readTextAs(char kind) const {
  std::string t = text_;
  switch (kind) {
    case 'N': return typedNumber(t);
    case 'D': return readFieldDate(t);
    case 'L': {
      // "T" is what the logical template writes for true, so it reads back as true as well.
      std::string u = Upper(AllTrim(t));
      const RegionalSettings& r = regionalSettings();
      return !u.empty() && (u == std::string(1, r.yesLetter) || u == "T");
    }
    default: break;
  }
  if (IsAtR) {
    std::string out;
    for (int i = 1; i <= len(t); ++i)
      if (i > maskLen() || isTemplateChar(cMask[static_cast<size_t>(i - 1)]))
        out += t[static_cast<size_t>(i - 1)];
    return out;
  }
  if (kind == 'C' && len(t) < maskLen()) t = PadR(t, cMask.size());
  return t;
}

// The number a text stands for: an "@R" template's literals leave it first (all but the characters
// a number may hold), then the separators, the currency symbol and the parentheses.
double PictureFieldModel::typedNumber(const std::string& text) const {
  std::string t = text;
  if (IsAtR) {
    std::string kept;
    for (char c : t)
      if (std::string_view("-,.#9").find(c) != std::string_view::npos ||
          cMask.find(c) == std::string::npos)
        kept += c;
    t = kept;
  }
  if (Picture.empty()) return Val(t);
  return readNumber(t, {cDecimalPoint, cThousand}, cCurrency, cFunc.find('(') != std::string::npos);
}

void PictureFieldModel::Clear() {
  switch (DataType) {
    case 'C': OrgValue = std::string(); break;
    case 'N': OrgValue = 0.0; break;
    case 'D':
      OrgValue = Date();
      HoldFormat = true;
      break;
    case 'L': OrgValue = false; break;
    default: break;
  }
  SetText("");
}

std::string PictureFieldModel::orgText() const {
  const RegionalSettings& r = regionalSettings();
  switch (valueKind(OrgValue)) {
    case 'C': return std::get<std::string>(OrgValue);
    case 'N': return defaultNumberText(std::get<double>(OrgValue));
    case 'D': return std::get<Date>(OrgValue).isEmpty() ? "" : DTOC(std::get<Date>(OrgValue));
    case 'L': return std::string(1, std::get<bool>(OrgValue) ? r.yesLetter : r.noLetter);
    default: return "";
  }
}

void PictureFieldModel::Undo() { SetText(orgText()); }

bool PictureFieldModel::IsChanged() const {
  if (text_.empty()) return false;
  // A cleared number, date or logical is compared by value: the text the field shows for it
  // ("      0.00", "  /  /  ") is no change.
  if (char kind = valueKind(OrgValue); kind == 'N' || kind == 'D' || kind == 'L')
    return readTextAs(kind) != OrgValue;
  return orgText().compare(0, text_.size(), text_) != 0 || orgText().size() < text_.size();
}

bool PictureFieldModel::HoldsDataAsSet() const {
  const auto* set = std::get_if<std::string>(&OrgValue);
  return set && !set->empty() && *set == text_;
}

FieldValue PictureFieldModel::SetChanged(bool flag) {
  FieldValue before = OrgValue;
  if (!flag) OrgValue = text_;
  return before;
}

// ---------------------------------------------------------------- keys

char PictureFieldModel::maskAt(int pos) const {
  return pos >= 1 && pos <= maskLen() ? cMask[static_cast<size_t>(pos - 1)] : '\0';
}

// A position past the template's end is no literal.
bool PictureFieldModel::isLiteral(int pos) const {
  return pos >= 1 && pos <= maskLen() && !isTemplateChar(maskAt(pos));
}

char PictureFieldModel::textAt(int pos) const {
  return pos >= 1 && pos <= len(text_) ? text_[static_cast<size_t>(pos - 1)] : '\0';
}

void PictureFieldModel::message(const std::string& text) {
  if (ShowMessage) ShowMessage(text);
}

KeyResult PictureFieldModel::Keyboard(int key) {
  if (key == keys::Enter || key == keys::Down) return KeyResult::FocusNext;
  if (key == keys::Up) return KeyResult::FocusPrevious;
  if (Picture.empty() && !IsUpperCase && !IsLowerCase) return KeyResult::Default;
  switch (key) {
    case keys::Delete:
    case keys::Backspace:
    case keys::Left:
    case keys::Right: ChkKey(key); return KeyResult::Handled;
    case keys::CtrlU:
      Undo();
      FirstTime = true;
      return KeyResult::Handled;
    case keys::CtrlV:
    case keys::ShiftInsert: return KeyResult::Paste;
    default: break;
  }
  if (key >= 32 && key <= 254) {
    ChkKey(key);
    return KeyResult::Handled;
  }
  FirstTime = false;
  return KeyResult::Default;
}

std::string PictureFieldModel::TestChrCase(int key) const {
  char c = static_cast<char>(key);
  if (IsUpperCase) c = upperChar(c);
  else if (IsLowerCase) c = lowerChar(c);
  return std::string(1, c);
}

void PictureFieldModel::AdvCursorPos(int& pos, int step) const {
  while (pos < maskLen() && pos > 0 && isLiteral(pos)) pos += step;
}

// Re-lays the value into the template after a digit left a numeric text.
void PictureFieldModel::reformatNumber() {
  FieldValue v = TransformToOrgDataType();
  double n = valueKind(v) == 'N' ? std::get<double>(v) : Val(text_);
  text_ = formatNumberTemplate(n, cMask, {cDecimalPoint, cThousand});
  SetMarked(mark_);
}

std::string PictureFieldModel::ChkKey(int key) {
  Mark m = QueryMarked();
  if (m.start != m.end) {
    if (key == keys::Left) {
      SetCursor(m.end - 1);
      return "";
    }
    if (key == keys::Right) {
      SetCursor(m.start + 1);
      return "";
    }
    for (int i = m.start; i < m.end && i <= len(text_); ++i) text_[static_cast<size_t>(i - 1)] = ' ';
    text_ = RTrim(text_);
    SetCursor(m.start);
    FirstTime = false;
  }
  int p = Cursor();
  const bool hasMask = maskLen() > 0;

  if ((IsUpperCase || IsLowerCase) && !hasMask) {
    std::string placed = TestPic(key, p);
    int at = Cursor();
    text_ = IsUpperCase ? Upper(text_) : Lower(text_);
    SetCursor(at);
    return placed;
  }
  if (key == keys::Left && p > 1) {
    --p;
    while (p > 1 && isLiteral(p)) --p;
    if (p == 1 && isLiteral(p)) ++p;
    SetCursor(p);
    return "";
  }
  if (key == keys::Right && p < maskLen()) {
    ++p;
    while (p < maskLen() && isLiteral(p)) ++p;
    while (p > 1 && isLiteral(p)) --p;
    SetCursor(p);
    return "";
  }
  if (hasMask && (key == keys::Left || key == keys::Right)) return "";

  const int dp = static_cast<int>(At(std::string(1, cDecimalPoint), text_));
  if (key == keys::Delete) {
    if (DataType != 'N') {
      for (int i = p; i <= len(text_) && !isLiteral(i); ++i)
        text_[static_cast<size_t>(i - 1)] = (i == len(text_) || isLiteral(i + 1)) ? ' ' : textAt(i + 1);
      SetCursor(p);
    } else if (dp > 0 && dp >= p) {
      if (p != dp) stuff(text_, p, 1, "");
      text_ = " " + text_;
      reformatNumber();
      SetCursor(p + 1);
    } else {
      DefaultKey(key);
    }
    return "";
  }
  if (key == keys::Backspace) {
    if (DataType != 'N' && p > 1) {
      --p;
      if (!isLiteral(p) && p <= len(text_)) text_[static_cast<size_t>(p - 1)] = ' ';
      while (p > 1 && isLiteral(p - 1)) --p;
      if (p == 1 && isLiteral(p)) ++p;
      SetCursor(p);
    } else if (DataType == 'N' && dp > 0 && dp >= p) {
      if (maskAt(std::max(p - 1, 1)) == ',') --p;
      if (p > 1) stuff(text_, p - 1, 1, "");
      text_ = " " + text_;
      size_t comma = cMask.find(',');
      if (comma == std::string::npos || static_cast<int>(comma) + 1 <= p) reformatNumber();
      SetCursor(p);
    } else {
      DefaultKey(key);
    }
    return "";
  }

  std::string placed = TestPic(key, p);
  // A blank typed into the text stays: the next key goes after it, as in "DR WHO".
  if (IsUpperCase) text_ = Upper(text_);
  else if (IsLowerCase) text_ = Lower(text_);
  int at = Cursor();
  AdvCursorPos(at);
  SetCursor(at);
  return placed;
}

std::string PictureFieldModel::TestPic(int& key, int pos) {
  if (cMask.empty()) {
    DefaultKey(key);
    return TestChrCase(key);
  }
  if (pos > maskLen()) {
    Mark m = QueryMarked();
    if (m.start == m.end) return "";
    pos = FirstTime ? 1 : maskLen();
  }
  if (key < 0 || key > 255) return "";
  const char typed = static_cast<char>(key);
  const char tc = maskAt(pos);
  const RegionalSettings& r = regionalSettings();
  auto keyOf = [](char c) { return static_cast<int>(static_cast<unsigned char>(c)); };

  switch (tc) {
    case 'A':
      if (!isAsciiLetter(typed)) return "";
      return ProcessKey(pos, TestChrCase(key), key, false, 2);
    case 'N':
      if (!isAsciiLetter(typed) && !isDigit(typed)) return "";
      return ProcessKey(pos, std::string(1, typed), key, false, 2);
    case 'X':
      if (key < 32 || key > 254) return "";
      return ProcessKey(pos, TestChrCase(key), key, false, 2);
    case '9':
    case '#':
      if (DataType == 'N') {
        if (typed == cDecimalPoint) return decimalPointRule(key, pos, false);
        if (typed != '-' && !(key >= 47 && key <= 57)) return "";
        return ProcessKey(pos, std::string(1, typed), key, false, 2);
      }
      if (tc == '9' && !isDigit(typed)) return "";
      if (tc == '#' && !(key >= 43 && key <= 57) && typed != ' ') return "";
      return ProcessKey(pos, std::string(1, typed), key, false, 2);
    case 'L':
    case 'Y': {
      char u = upperChar(typed);
      bool accepted = u == upperChar(r.yesLetter) || (tc == 'L' && (u == 'T' || u == 'F'));
      char written = accepted ? u : upperChar(r.noLetter);
      key = keyOf(written);
      return ProcessKey(pos, std::string(1, written), key, false, 2);
    }
    case '!': return ProcessKey(pos, std::string(1, upperChar(typed)), key, false, 2);
    case '\\': return ProcessKey(pos, std::string(1, lowerChar(typed)), key, false, 2);
    case ',': return thousandsRule(key, pos);
    case '.':
      if (typed == cThousand) return ProcessKey(pos, "", key, false, 1);
      if (typed == cDecimalPoint) return ProcessKey(pos, std::string(1, typed), key, false, 1);
      return ProcessKey(pos, std::string(1, cDecimalPoint), key, true, 1);
    case '/':
      FirstTime = false;
      return ProcessKey(pos, std::string(1, cDateSeperator), key, typed != cDateSeperator, 1);
    default:
      return ProcessKey(pos, std::string(1, tc), key, typed != tc, 1);
  }
}

std::string PictureFieldModel::decimalPointRule(int& key, int pos, bool onComma) {
  if (text_.find(cDecimalPoint) != std::string::npos) return "";
  size_t dot = cMask.find('.', static_cast<size_t>(pos - 1));
  if (dot == std::string::npos) return "";
  const int start = pos;
  pos = static_cast<int>(dot) + 1;
  size_t firstDot = cMask.find('.');
  if (onComma || cMask.find(',') != std::string::npos || start < static_cast<int>(firstDot) + 1) {
    size_t intEnd = onComma ? cMask.rfind('.') : firstDot;
    std::string digits;
    for (char c : text_)
      if (c != cThousand) digits += c;
    double whole = std::trunc(Val(digits));
    text_ = RTrim(formatNumberTemplate(whole, cMask.substr(0, intEnd), {cDecimalPoint, cThousand}));
    SetMarked(mark_);
  }
  return ProcessKey(pos, std::string(1, cDecimalPoint), key, false, 2);
}

std::string PictureFieldModel::thousandsRule(int& key, int pos) {
  const char typed = static_cast<char>(key);
  const std::string sep(1, cThousand);
  if (DataType == 'N' && typed == cDecimalPoint) return decimalPointRule(key, pos, true);
  if (DataType == 'N' && typed != cThousand) {
    if (!isDigit(typed)) return ProcessKey(pos, "", key, false, 1);
    const bool digitBefore = isDigit(textAt(pos == 1 ? 1 : pos - 1));
    const char after = textAt(std::min(pos + 1, len(text_)));
    if (digitBefore && (isDigit(after) || after == ' ')) return ProcessKey(pos, sep, key, true, 1);
    if (!digitBefore && isDigit(after)) {
      ProcessKey(std::max(pos - 1, 1), std::string(1, typed), key, false, 2);
      int sepKey = static_cast<unsigned char>(cThousand);
      TestPic(sepKey, pos);
      return std::string(1, typed);
    }
    return ProcessKey(pos, " ", key, true, 1);
  }
  return ProcessKey(pos, sep, key, typed != cThousand, 1);
}

std::string PictureFieldModel::ProcessKey(int pos, const std::string& chr, int key, bool literal,
                                          int mode) {
  if (!IsAtK && !WindAtK) FirstTime = false;
  const Mark m = QueryMarked();
  const bool marked = m.start != m.end;
  const bool firstKeyHere = pos == 1 && FirstTime &&
                            (mode == 2 || (mode == 1 && isTemplateChar(maskAt(1))));
  if (firstKeyHere || (m.start == 1 && m.end == BufferLength + 1)) {
    FirstTime = false;
    text_ = chr;
    SetCursor(2);
    return chr;
  }
  FirstTime = false;
  if (m.end <= BufferLength + 1 || marked) {
    stuff(text_, pos, marked ? m.end - m.start : 1, chr);
    if (len(text_) > BufferLength) text_.resize(static_cast<size_t>(std::max(BufferLength, 0)));
    SetCursor(pos + len(chr));
    if (mode == 1 && literal) {
      int k = key;
      TestPic(k, pos + len(chr));
    }
  }
  return chr;
}

KeyResult PictureFieldModel::PasteClipBoard(std::string_view clip) {
  Mark m = QueryMarked();
  int count = std::min(m.end - m.start, static_cast<int>(clip.size()));
  if (cMask.empty()) {
    // No positions to fill: each pasted key goes in at the cursor, so the marked text makes room
    // first, or the old text would follow what was pasted.
    if (m.start != m.end) DefaultKey(keys::Delete);
    count = static_cast<int>(clip.size());
  }
  SetCursor(m.start);
  KeyResult focus = KeyResult::Handled;
  for (int i = 0; i < count; ++i) {
    if (cMask.empty() && len(text_) >= BufferLength) break;  // full: the rest has no room
    int key = static_cast<unsigned char>(clip[static_cast<size_t>(i)]);
    KeyResult r = Keyboard(key);
    if (r == KeyResult::Default) DefaultKey(key);
    if ((r == KeyResult::FocusNext || r == KeyResult::FocusPrevious) && focus == KeyResult::Handled)
      focus = r;
  }
  return focus;
}

// ---------------------------------------------------------------- focus

void PictureFieldModel::SetInputFocus() {
  if (AutoNumLock) AUTONUMLOCK(true);
  std::string t = " ";
  if (DataType == 'N' && !Picture.empty()) {
    t = numberTextForEditing(text_, Picture, {cDecimalPoint, cThousand}, cCurrency);
    if (!cCurrency.empty()) t = StrTran(t, cCurrency, "");
    t = StrTran(StrTran(t, "(", ""), ")", "");
    if (IsUpperCase) t = Upper(t);
    else if (IsLowerCase) t = Lower(t);
    if (IsAtR) {
      FieldValue v = TransformToOrgDataType();
      SetText(valueKind(v) == 'N' ? formatNumber(std::get<double>(v), Picture, regionalSettings()) : t);
    } else {
      SetText(t);
    }
  } else if (DataType != 'N' && text_.empty() && !Picture.empty()) {
    t = cMask;
    for (char& c : t)
      if (isTemplateChar(c)) c = ' ';
    if (DataType == 'D') std::replace(t.begin(), t.end(), '/', cDateSeperator);
    SetText(t);
  } else if (DataType != 'N' && IsAtR) {
    FieldValue v = TransformToOrgDataType();
    t = valueKind(v) == 'C' ? std::get<std::string>(v) : text_;
    if (DataType == 'C' && IsUpperCase) t = Upper(t);
    else if (DataType == 'C' && IsLowerCase) t = Lower(t);
    SetText(cMask.empty() ? t : formatText(t, Picture));
  }

  if (WindAtK) {
    SetMarked({1, len(text_) + 1});
  } else if (!cMask.empty()) {
    // A text without a free position puts the cursor at its end.
    size_t blank = t.find(' ');
    SetCursor(blank == std::string::npos ? len(text_) + 1 : static_cast<int>(blank) + 1);
  } else {
    SetCursor(1);
  }
}

PictureFieldModel::LeaveResult PictureFieldModel::KillInputFocus(bool runChecks) {
  LeaveResult result;
  const RegionalSettings& r = regionalSettings();
  FirstTime = true;

  if (DataType == 'N' && !Picture.empty()) {
    // Read as the value is read, so that an "@R" template's literals do not cut the number short.
    SetText(formatNumber(typedNumber(text_), Picture, r));
  }
  if (DataType == 'D' && TestDate) {
    if (!runChecks) {
      // passing through: nothing to check
    } else if (DateValidBlock) {
      FieldValue v = DateValidBlock(text_, *this);
      if (valueKind(v) == 'D') SetText(DTOC(std::get<Date>(v)));
      else if (valueKind(v) == 'C') SetText(std::get<std::string>(v));
      else result.takeFocusBack = true;
    } else if (!SLEVALIDATEDATE(*this)) {
      result.takeFocusBack = true;
    }
  } else if (OrgDataType != 'C' && OrgDataType != 'N') {
    FieldValue v = TransformToOrgDataType();
    if (valueKind(v) == 'D') {
      SetText(formatDate(std::get<Date>(v), Picture));
    } else if (valueKind(v) == 'L') {
      bool b = std::get<bool>(v);
      SetText(Picture.empty() ? std::string(1, b ? r.yesLetter : r.noLetter)
                              : formatLogical(b, Picture, r));
    }
  }
  if (DataType == 'C' && !cMask.empty() && isLiteral(maskLen())) {
    std::string t = PadR(text_, cMask.size());
    t.back() = cMask.back();
    SetText(t);
  }
  if (DataType == 'C' && !cMask.empty() && isLiteral(1)) {
    std::string t = text_.empty() ? Space(maskLen()) : text_;
    t[0] = cMask[0];
    SetText(t);
  }
  if (DataType == 'C' && Formalize && Empty(orgText())) SetText(TEXTPARSER(PROPER(text_), {}, FormalizeKind));
  if (runChecks && RangeBlock && !RangeBlock(text_, *this)) result.takeFocusBack = true;
  if (AutoNumLock) AUTONUMLOCK(false);
  if (SetonKillFocus) SetChanged();
  return result;
}

// ---------------------------------------------------------------- dates

Date readFieldDate(std::string_view text, const DateFormat& format, int epoch, Date today) {
  // Split at the separators (anything but digits and blanks) into the three parts of the layout.
  std::string parts[3];
  int n = 0;
  for (char c : text) {
    if (isDigit(c) || c == ' ') {
      if (n < 3) parts[n] += c;
    } else if (++n > 2) {
      break;
    }
  }
  if (n == 2) {
    int yearPart = format.order == DateFormat::Order::YearFirst ? 0 : 2;
    auto hasDigit = [](const std::string& s) { return s.find_first_of("0123456789") != std::string::npos; };
    bool othersTyped = hasDigit(parts[(yearPart + 1) % 3]) && hasDigit(parts[(yearPart + 2) % 3]);
    if (!hasDigit(parts[yearPart]) && othersTyped && !today.isEmpty()) {
      parts[yearPart] = std::to_string(today.year());
      return CTOD(parts[0] + "/" + parts[1] + "/" + parts[2], format, epoch);
    }
  }
  return CTOD(text, format, epoch);
}

namespace {

// The message for a text that reads as no date. A month and year that read well with the first
// day in place of the typed one mean the day is not in that month (February 30, June 31): the
// user is told so rather than that the text could not be read.
std::string missingDayText(const std::string& t, int dayAt) {
  if (dayAt > 0 && len(t) >= dayAt + 1) {
    std::string firstDay = t;
    firstDay.replace(static_cast<size_t>(dayAt - 1), 2, "01");
    const Date month = readFieldDate(firstDay);
    if (!month.isEmpty())
      return "Bad date format! There Is No Day " + AllTrim(SubStr(t, dayAt, 2)) + " in " +
             monthName(month.month()) + " " + std::to_string(month.year()) + ".";
  }
  return "Bad date format! Unable to parse.";
}

}  // namespace

bool SLEVALIDATEDATE(PictureFieldModel& field) {
  const std::string t = field.EditBuffer();
  if (t.find_first_of("0123456789") == std::string::npos) return true;
  const RegionalSettings& r = regionalSettings();
  const std::string sep(1, field.cDateSeperator);
  auto show = [&](std::string text) { field.message(StrTran(text, "/", sep)); };
  auto number = [&](int pos) { return static_cast<int>(Val(SubStr(t, pos, 2))); };

  int monthAt = 0, dayAt = 0, sep1 = 3, sep2 = 6;
  std::string layout;
  switch (r.dateOrder) {
    case '0': monthAt = 1; dayAt = 4; layout = "MM/DD/YY"; break;
    case '1': monthAt = 4; dayAt = 1; layout = "DD/MM/YY"; break;
    case '2':
      if (r.fourDigitYears) {
        monthAt = 6; dayAt = 9; sep1 = 5; sep2 = 8; layout = "YYYY/MM/DD";
      } else {
        monthAt = 4; dayAt = 7; layout = "YY/MM/DD";
      }
      break;
    default: break;
  }
  bool acceptable = true;
  if (monthAt > 0) {
    int month = number(monthAt);
    if (month == 0 || month > 12) show("Bad date format! Month " + layout);
    int day = number(dayAt);
    if (day == 0 || day > 31) {
      show("Bad date format! Day " + layout);
      acceptable = false;
    }
  }
  for (int at : {sep1, sep2}) {
    if (SubStr(t, at, 1) != sep) {
      show("Bad date format! Missing Delimiter.");
      return false;
    }
  }
  if (acceptable && readFieldDate(t).isEmpty()) {
    show(missingDayText(t, dayAt));
    return false;
  }
  return acceptable;
}

bool ASSUMECURRENTYEAR(PictureFieldModel& field, Date today) {
  const std::string buffer = RTrim(field.EditBuffer());
  const Date value = readFieldDate(buffer, dateFormat(), dateEpoch(), today);
  // Year-first dates carry their (blank) year in front, where trimming does not shorten them.
  bool yearBlank = len(buffer) < 7;
  if (dateFormat().order == DateFormat::Order::YearFirst) {
    size_t sep = buffer.find_first_not_of("0123456789 ");
    yearBlank = buffer.substr(0, sep).find_first_of("0123456789") == std::string::npos;
  }
  if (value.isEmpty()) {
    field.Clear();
  } else if (yearBlank) {
    field.SetData(NUMTODATE(value.month(), value.day(), today.year()));
  } else if (len(buffer) < 10) {
    field.SetData(CTOD(buffer, dateFormat(), dateEpoch()));
  }
  return false;
}

}  // namespace vt
