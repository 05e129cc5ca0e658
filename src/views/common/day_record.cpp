#include "views/common/day_record.h"

#include "core/xstring.h"

#include <cmath>
#include <limits>

namespace vt::dayrec {

namespace {

// A start written as zero in any spelling a number takes: blanks around it, a sign, a decimal
// point (" 0", "+0", "0.0", "00").
bool readsAsZero(std::string_view field) {
  size_t at = field.find_first_not_of(' ');
  size_t end = field.find_last_not_of(' ');
  if (at == std::string_view::npos) return false;
  field = field.substr(at, end - at + 1);
  if (field.front() == '+' || field.front() == '-') field.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : field) {
    if (c == '0') digit = true;
    else if (c == '.' && !point) point = true;
    else return false;
  }
  return digit;
}

void appendCleaned(std::string& out, std::string_view text) {
  for (char c : text) out += (c == kTokenEnd || c == kFieldEnd) ? ' ' : c;
}

void appendNumber(std::string& out, long n) { out += std::to_string(n); }

}  // namespace

long readNumber(std::string_view field) {
  const double whole = std::trunc(Val(field));
  // Beyond what a long holds (only a damaged text says so): the nearest end of the range.
  constexpr double kLimit = 9.2e18;
  if (!(whole < kLimit)) return std::numeric_limits<long>::max();
  if (!(whole > -kLimit)) return std::numeric_limits<long>::min();
  return static_cast<long>(whole);
}

TokenKind tokenKind(std::string_view token) {
  if (token.empty()) return TokenKind::Unknown;
  switch (token.front()) {
    case kStampMark: return TokenKind::Stamp;
    case kLocationMark: return TokenKind::Location;
    case kLockMark: return TokenKind::Lock;
    default: break;
  }
  std::string_view start = entryField(token, 1);
  if (Val(start) > 0 || readsAsZero(start)) return TokenKind::Entry;
  return TokenKind::Unknown;
}

std::string_view entryField(std::string_view token, int n) {
  size_t begin = 0;
  for (int i = 1; i < n; ++i) {
    size_t end = token.find(kFieldEnd, begin);
    if (end == std::string_view::npos) return {};
    begin = end + 1;
  }
  size_t end = token.find(kFieldEnd, begin);
  if (end == std::string_view::npos) end = token.size();
  return token.substr(begin, end - begin);
}

DayEntry parseEntry(std::string_view token) {
  // One pass over the fields rather than nine searches from the start.
  std::string_view fields[9];
  size_t begin = 0;
  for (int i = 0; i < 9 && begin <= token.size(); ++i) {
    size_t end = token.find(kFieldEnd, begin);
    if (end == std::string_view::npos) end = token.size();
    fields[i] = token.substr(begin, end - begin);
    begin = end + 1;
  }
  DayEntry e;
  e.start = readNumber(fields[0]);
  e.key = fields[1];
  e.typeCode = readNumber(fields[2]);
  e.length = readNumber(fields[3]);
  e.notes = fields[4];
  e.bookedBy = fields[5];
  e.statusBy = fields[6];
  e.statusCode = fields[7];
  e.customValues = fields[8];
  return e;
}

std::string formatEntry(const DayEntry& e) {
  std::string out;
  out.reserve(64 + e.key.size() + e.notes.size() + e.bookedBy.size() + e.statusBy.size() +
              e.statusCode.size() + e.customValues.size());
  appendNumber(out, e.start);
  out += kFieldEnd;
  appendCleaned(out, e.key);
  out += kFieldEnd;
  appendNumber(out, e.typeCode);
  out += kFieldEnd;
  appendNumber(out, e.length);
  out += kFieldEnd;
  for (const std::string* text : {&e.notes, &e.bookedBy, &e.statusBy, &e.statusCode, &e.customValues}) {
    appendCleaned(out, *text);
    out += kFieldEnd;
  }
  return out;
}

std::string formatStamp(double secondsSinceMidnight) { return Str(secondsSinceMidnight, kStampWidth, 2); }

std::string stampAfter(std::string_view stamp) {
  const double next = std::round(Val(stamp) * 100.0 + 1.0) / 100.0;
  return formatStamp(next >= 86400.0 ? 0.0 : next);
}

std::string storedStamp(std::string_view text) {
  if (text.empty() || text.front() != kStampMark) return {};
  size_t end = text.find(kTokenEnd);
  return std::string(text.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
}

std::string stampToken(std::string_view stamp) {
  std::string t(1, kStampMark);
  t += stamp;
  return t;
}

std::string locationToken(long locationCode) {
  std::string t(1, kLocationMark);
  appendNumber(t, locationCode);
  return t;
}

std::string lockToken() {
  std::string t(1, kLockMark);
  t += kLockText;
  return t;
}

DayRecord parseDayRecord(std::string_view text) {
  DayRecord day;
  forEachToken(text, [&](std::string_view token, int) {
    switch (tokenKind(token)) {
      case TokenKind::Stamp: day.stamp = token.substr(1); break;
      case TokenKind::Location:
        day.hasLocation = true;
        day.locationCode = readNumber(token.substr(1));
        break;
      case TokenKind::Lock: day.locked = true; break;
      case TokenKind::Entry: day.entries.push_back(parseEntry(token)); break;
      case TokenKind::Unknown: break;
    }
  });
  return day;
}

std::string cleanEntryText(std::string_view text, EntryText where) {
  std::string out(text);
  for (char& c : out) {
    bool separator = c == kTokenEnd || c == kFieldEnd ||
                     (where == EntryText::TaskTitle && c == kTaskSeparator) ||
                     (where == EntryText::CustomValue && c == kCustomSeparator);
    if (separator) c = ' ';
  }
  return out;
}

std::string taskNotes(std::string_view title, std::string_view description) {
  return cleanEntryText(title, EntryText::TaskTitle) + kTaskSeparator +
         cleanEntryText(description, EntryText::Notes);
}

std::string_view taskTitle(std::string_view notes) {
  size_t p = notes.find(kTaskSeparator);
  return p == std::string_view::npos ? notes : notes.substr(0, p);
}

KeyKind keyKind(std::string_view key) {
  if (key.empty()) return KeyKind::Free;
  if (key.find("%Task") != std::string_view::npos) return KeyKind::Task;
  if (key.find("%Break") != std::string_view::npos) return KeyKind::Break;
  return KeyKind::Client;
}

}  // namespace vt::dayrec
