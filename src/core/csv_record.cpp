#include "core/csv_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <iterator>

#include "core/date.h"
#include "core/codepage.h"

namespace vt {

namespace {

std::string_view trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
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

namespace {

// A magnitude's decimal digits (`whole` not empty) with `places` decimals, rounded half away from
// zero on its decimal value; the sign only when something is left of it.
std::string withDecimals(bool negative, std::string whole, std::string frac, size_t places) {
  const bool roundUp = frac.size() > places && frac[places] >= '5';
  frac.resize(places, '0');
  std::string digits = whole + frac;
  if (roundUp) incrementDigits(digits);
  whole = digits.substr(0, digits.size() - places);
  frac = digits.substr(digits.size() - places);
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + whole + "." + frac;
}

bool allDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

namespace {

// The shortest decimal text that reads back as n, without exponent, with at least `decimals`
// decimals; `exact`: never fewer than that text has, else rounded on them (1.00005 is written
// 1.0001 with four, as a person and the xBase formatter would, not 1.0000 as its binary value
// would).
std::string shortestFixed(double n, int decimals, bool exact) {
  if (!std::isfinite(n)) n = 0;
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(n), std::chars_format::fixed);
  const std::string text(buf, res.ptr);
  const size_t dot = text.find('.');
  const std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  size_t places = std::max<size_t>(kCsvDecimals, size_t(std::max(decimals, 0)));
  if (exact) places = std::max(places, frac.size());
  return withDecimals(n < 0, dot == std::string::npos ? text : text.substr(0, dot), frac, places);
}

}  // namespace

std::string csvNumber(double n, int decimals) { return shortestFixed(n, decimals, false); }

std::string csvExactNumber(double n, int decimals) { return shortestFixed(n, decimals, true); }

std::optional<std::string> csvStoredNumber(std::string_view digits, int decimals) {
  std::string_view t = trimmed(digits);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  const size_t dot = t.find('.');
  std::string_view whole = t.substr(0, dot);
  const std::string_view frac = dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1);
  if ((whole.empty() && frac.empty()) || !allDigits(whole) || !allDigits(frac)) return std::nullopt;
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  return withDecimals(negative, whole.empty() ? std::string("0") : std::string(whole), std::string(frac),
                      std::max<size_t>(kCsvDecimals, size_t(std::max(decimals, 0))));
}

std::string csvDate(Date d) {
  // Spreadsheets read a two-digit year as this century's: a 1940 birth date would come back as 2040.
  return fullYearDate(d);
}

void appendCsvText(std::string& line, std::string_view text, bool last) {
  const std::string_view t = trimmed(text);
  line.reserve(line.size() + t.size() + 4);
  line += '"';
  for (size_t at = 0; at < t.size();) {
    const size_t quote = std::min(t.find('"', at), t.size());
    line.append(t.data() + at, quote - at);
    if (quote < t.size()) line += "\"\"";
    at = quote + 1;
  }
  line += last ? "\"\r\n" : "\",";
}

std::string CSVFIELD(const Value& value, bool last) {
  std::string field;
  appendCsvField(field, value, last);
  return field;
}

void appendCsvField(std::string& line, const Value& value, bool last) {
  switch (value.type()) {
    case Value::Type::Date:
      if (!value.date().isEmpty()) line += csvDate(value.date());
      break;
    case Value::Type::Text:
    case Value::Type::Memo:
      return appendCsvText(line, value.text(), last);
    case Value::Type::Logical:
      line += value.logical() ? "Yes" : "No";
      break;
    case Value::Type::Number:
      line += csvNumber(value.number());
      break;
    default:
      line += "\"\"";
      break;
  }
  line += last ? "\r\n" : ",";
}

// ---- reading ----

namespace {

// Windows-1252's characters 128..159 (0: not assigned; read as the byte's own Latin-1 value).
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Typographic single quotes and dashes that the code page lacks are kept as their plain forms;
// typographic double quotes are not, since a plain one would change how the record is split.
char32_t plainForm(char32_t ch) {
  switch (ch) {
    case 0x2018:
    case 0x2019: return U'\'';
    case 0x2013:
    case 0x2014: return U'-';
    default: return ch;
  }
}

enum class LineBreakInQuotes { Mark, EndRecord };

// `asRead`, when given, receives each field as the file held it, in UTF-8.
bool readRecord(CsvFile& file, std::vector<std::string>& fields, size_t expected,
                LineBreakInQuotes quotedBreak, bool padSingle, std::vector<std::string>* asRead = nullptr) {
  fields.clear();
  if (asRead) asRead->clear();
  std::string field;
  std::string original;
  const auto endField = [&] {
    fields.push_back(std::move(field));
    field.clear();
    if (asRead) {
      asRead->push_back(std::move(original));
      original.clear();
    }
  };
  bool inQuotes = false;
  int lineFeeds = 0;
  for (;;) {
    const int c = file.get();
    if (c == 13) continue;
    if (c == 10 && inQuotes && quotedBreak == LineBreakInQuotes::Mark) {
      if (++lineFeeds <= 2) {
        field += kQuotedLineBreak;
        if (asRead) original += '\n';
      }
      continue;
    }
    if (c <= 0 || c == 10 || c == 26) {
      endField();
      break;
    }
    lineFeeds = 0;
    if (c == '"') {
      // Inside quotes a doubled quote is one quote of the value (what writers produce for a
      // quote in a text); otherwise a quote opens or closes quoting.
      if (inQuotes && file.peek() == '"') {
        file.get();
        field += '"';
        if (asRead) original += '"';
        continue;
      }
      inQuotes = !inQuotes;
      continue;
    }
    if ((c == ',' || c == '\t') && !inQuotes) {
      endField();
      continue;
    }
    field += static_cast<char>(c);
    if (asRead) {
      const char32_t stood = file.originalAt(file.position() - 1);
      appendUtf8(original, stood ? stood : cp437ToUnicode(static_cast<unsigned char>(c)));
    }
  }
  if ((fields.size() > 1 || padSingle) && fields.size() < expected) {
    fields.resize(expected);
    if (asRead) asRead->resize(expected);
  }
  return fields.size() > 1;
}

// UTF-16 text: a UTF-16 byte-order mark, or a zero byte beside each of the first two characters.
bool isUtf16Text(std::string_view b) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) return true;
  if (b.size() < 4) return false;
  const bool little = at(0) && !at(1) && at(2) && !at(3);
  const bool big = !at(0) && at(1) && !at(2) && at(3);
  return little || big;
}

}  // namespace

CsvFile::CsvFile(std::string_view bytes, CsvEncoding encoding) : open_(true) {
  if (encoding == CsvEncoding::Detect) {
    // A spreadsheet's "CSV UTF-8" begins with a byte-order mark, which is no part of the first
    // column's name.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    utf8_ = isValidUtf8(bytes);
    bytes_ = csvTextToCodePage(bytes, utf8_, &substituted_);
  } else {
    bytes_ = bytes;
  }
}

bool CsvFile::open(const std::filesystem::path& path, CsvEncoding encoding, std::string* error) {
  *this = CsvFile();
  // Opened without waiting for a writer (a pipe), and read only when it is a regular file: a
  // pipe or a device would hold the import for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open " + path.string();
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    noFile_ = true;
    if (error) *error = path.string() + " is not a regular file";
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) bytes.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  if (n < 0) {
    if (error) *error = "cannot read " + path.string();
    return false;
  }
  if (encoding == CsvEncoding::Detect && isUtf16Text(bytes)) {
    utf16_ = true;
    if (error) *error = path.string() + " is UTF-16 text";
    return false;
  }
  *this = CsvFile(bytes, encoding);
  return true;
}

int CsvFile::lineCount() const {
  int lines = 0;
  for (char c : bytes_)
    if (c == '\n') ++lines;
  if (!bytes_.empty() && bytes_.back() != '\n') ++lines;
  return lines;
}

bool CsvFile::substitutedBetween(size_t from, size_t to) const {
  const auto first = std::lower_bound(substituted_.begin(), substituted_.end(), from,
                                      [](const CsvSubstitution& s, size_t at) { return s.at < at; });
  return first != substituted_.end() && first->at < to;
}

char32_t CsvFile::originalAt(size_t at) const {
  const auto found = std::lower_bound(substituted_.begin(), substituted_.end(), at,
                                      [](const CsvSubstitution& s, size_t pos) { return s.at < pos; });
  return found != substituted_.end() && found->at == at ? found->original : 0;
}

bool READCSVLINE(CsvFile& file, std::vector<std::string>& fields, size_t expected, std::vector<std::string>* asRead) {
  const size_t start = file.position();
  const bool more = readRecord(file, fields, expected, LineBreakInQuotes::Mark, false);
  if (asRead) {
    asRead->clear();
    // Only a record that lost characters is read a second time, for what the file held.
    if (file.substitutedBetween(start, file.position())) {
      const size_t end = file.position();
      std::vector<std::string> again;
      file.seek(start);
      readRecord(file, again, expected, LineBreakInQuotes::Mark, false, asRead);
      file.seek(end);
    }
  }
  return more;
}

bool READDBFLINE(CsvFile& file, std::vector<std::string>& fields, size_t expected) {
  return readRecord(file, fields, expected, LineBreakInQuotes::EndRecord, true);
}

char32_t windows1252Char(unsigned char b) {
  return b >= 0x80 && b < 0xA0 && kWindows1252High[b - 0x80] ? kWindows1252High[b - 0x80] : b;
}

std::string csvTextToCodePage(std::string_view bytes, bool utf8, std::vector<CsvSubstitution>* substituted) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    char32_t ch;
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (utf8) {
      const size_t len = utf8Sequence(bytes, i, ch);
      i += len ? len : 1;
      if (!len) ch = U'?';
    } else {
      ch = windows1252Char(b);
      ++i;
    }
    const char32_t plain = plainForm(ch);
    if ((!appendCp437(plain, out, '?') || plain != ch) && substituted) substituted->push_back({out.size() - 1, ch});
  }
  return out;
}

}  // namespace vt
