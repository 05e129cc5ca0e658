#include "platform/tables/index_key.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vt::idx {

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
