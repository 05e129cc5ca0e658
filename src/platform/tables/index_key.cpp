#include "platform/tables/index_key.h"

#include "platform/tables/index_io.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vt::idx {

namespace {

// Sorts `order` (positions of rows of `stride` bytes in `rows`) by the rows' bytes from `depth`
// on: by one byte at a time into 256 runs (skipping bytes every row of the run shares), runs of
// a few rows by comparison. `spare` has room for as many positions.
void sortRows(std::uint32_t* order, std::uint32_t* spare, std::size_t n, std::size_t depth,
              const unsigned char* rows, std::size_t stride) {
  constexpr std::size_t kFew = 48;
  for (;;) {
    if (n < 2 || depth >= stride) return;
    if (n < kFew) {
      std::sort(order, order + n, [rows, stride, depth](std::uint32_t a, std::uint32_t b) {
        return std::memcmp(rows + a * stride + depth, rows + b * stride + depth, stride - depth) < 0;
      });
      return;
    }
    std::size_t count[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++count[rows[order[i] * stride + depth]];
    if (count[rows[order[0] * stride + depth]] == n) {  // the same byte in every row
      ++depth;
      continue;
    }
    std::size_t start[256];
    std::size_t at = 0;
    for (int b = 0; b < 256; ++b) {
      start[b] = at;
      at += count[b];
    }
    std::size_t next[256];
    std::memcpy(next, start, sizeof next);
    for (std::size_t i = 0; i < n; ++i) spare[next[rows[order[i] * stride + depth]]++] = order[i];
    std::memcpy(order, spare, n * sizeof *order);
    for (int b = 0; b < 256; ++b)
      if (count[b] > 1) sortRows(order + start[b], spare, count[b], depth + 1, rows, stride);
    return;
  }
}

}  // namespace

KeyRows KeyRows::from(const std::vector<KeyEntry>& entries, std::size_t keyLength, std::string_view owner) {
  KeyRows rows(keyLength);
  rows.reserve(entries.size());
  for (const KeyEntry& e : entries) {
    if (e.key.size() != keyLength)
      throw IndexError("key of record " + std::to_string(e.recno) + (owner.empty() ? "" : " for ") +
                       std::string(owner) + " has the wrong length");
    std::memcpy(rows.append(e.recno), e.key.data(), keyLength);
  }
  return rows;
}

void KeyRows::add(std::string_view key, std::uint32_t recno) {
  if (key.size() != length_)
    throw IndexError("key of record " + std::to_string(recno) + " has the wrong length");
  std::memcpy(append(recno), key.data(), length_);
}

char* KeyRows::append(std::uint32_t recno) {
  const std::size_t at = bytes_.size();
  bytes_.resize(at + stride());
  char* row = bytes_.data() + at;
  row[length_] = static_cast<char>(recno >> 24);
  row[length_ + 1] = static_cast<char>(recno >> 16);
  row[length_ + 2] = static_cast<char>(recno >> 8);
  row[length_ + 3] = static_cast<char>(recno);
  return row;
}

std::uint32_t KeyRows::recno(std::size_t i) const {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + i * stride() + length_);
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void KeyRows::sort() {
  const std::size_t n = size();
  if (n < 2) return;
  std::vector<std::uint32_t> order(n);
  std::vector<std::uint32_t> spare(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  const auto* rows = reinterpret_cast<const unsigned char*>(bytes_.data());
  sortRows(order.data(), spare.data(), n, 0, rows, stride());
  std::string sorted(bytes_.size(), '\0');
  for (std::size_t i = 0; i < n; ++i)
    std::memcpy(sorted.data() + i * stride(), bytes_.data() + std::size_t(order[i]) * stride(), stride());
  bytes_.swap(sorted);
}

void KeyRows::keepFirstOfEachKey() {
  const std::size_t n = size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (kept > 0 && key(kept - 1) == key(i)) continue;
    if (kept != i) std::memmove(bytes_.data() + kept * stride(), bytes_.data() + i * stride(), stride());
    ++kept;
  }
  bytes_.resize(kept * stride());
}

std::vector<KeyEntry> KeyRows::entries() const {
  std::vector<KeyEntry> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.push_back({std::string(key(i)), recno(i)});
  return out;
}

std::string cdxNumberKey(double value) {
  if (value == 0.0 || std::isnan(value)) value = 0.0;  // one key for +0 and -0
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  if (bits & 0x8000000000000000ull)
    bits = ~bits;
  else
    bits |= 0x8000000000000000ull;
  std::string key(8, '\0');
  for (int i = 0; i < 8; ++i) key[i] = static_cast<char>((bits >> (56 - 8 * i)) & 0xFF);
  return key;
}

double cdxNumberFromKey(std::string_view key) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 8; ++i)
    bits = (bits << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  if (bits & 0x8000000000000000ull)
    bits &= ~0x8000000000000000ull;
  else
    bits = ~bits;
  return std::bit_cast<double>(bits);
}

std::string cdxIntegerKey(double value) {
  const double r = std::isnan(value) ? 0.0 : std::nearbyint(value);
  const std::int32_t v = r >= 2147483647.0    ? 2147483647
                         : r <= -2147483648.0 ? -2147483647 - 1
                                              : static_cast<std::int32_t>(r);
  const std::uint32_t bits = static_cast<std::uint32_t>(v) ^ 0x80000000u;
  std::string key(4, '\0');
  for (int i = 0; i < 4; ++i) key[i] = static_cast<char>((bits >> (24 - 8 * i)) & 0xFF);
  return key;
}

std::int32_t cdxIntegerFromKey(std::string_view key) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4; ++i)
    bits = (bits << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return static_cast<std::int32_t>(bits ^ 0x80000000u);
}

std::string cdxDateKey(Date d) { return cdxNumberKey(static_cast<double>(d.dayNumber())); }

Date cdxDateFromKey(std::string_view key) {
  return Date::fromDayNumber(static_cast<long>(cdxNumberFromKey(key)));
}

std::string logicalKey(bool value) { return value ? "T" : "F"; }

std::string characterKey(std::string_view text, std::size_t length) {
  std::string key(text.substr(0, length));
  key.resize(length, ' ');
  return key;
}

std::string ntxNumberKey(double value, int length, int decimals) {
  if (length < 1) length = 1;
  if (decimals < 0) decimals = 0;
  const bool negative = value < 0;
  char buf[512];
  std::snprintf(buf, sizeof buf, "%0*.*f", length, decimals, std::fabs(value));
  std::string text(buf);
  if (static_cast<int>(text.size()) > length) text = std::string(length, '9');  // does not fit
  if (negative) {
    for (char& c : text)
      if (c >= '0' && c <= '9') c = static_cast<char>('0' + ('9' - c));
    text[0] = ',';
  }
  return text;
}

double ntxNumberFromKey(std::string_view key) {
  std::string text(key);
  const bool negative = !text.empty() && text[0] == ',';
  if (negative) {
    text[0] = '9';
    for (char& c : text)
      if (c >= '0' && c <= '9') c = static_cast<char>('0' + ('9' - c));
  }
  const double v = std::strtod(text.c_str(), nullptr);
  return negative ? -v : v;
}

}  // namespace vt::idx
