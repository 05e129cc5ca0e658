#pragma once
// Key bytes of index entries. An index compares keys as plain bytes (memcmp), so every key type
// is turned into bytes whose byte order is the value order:
//  - character keys are the text itself, padded with blanks to the key length;
//  - compound-index (CDX) numeric and date keys are the IEEE double in big-endian byte order with
//    the sign bit set for values >= 0 and every bit inverted for negative values; a date is its
//    Julian day number as a double (the empty date is day 0 and sorts first);
//  - compound-index keys of a lone integer (I) field are 4 bytes: the value big-endian with the
//    sign bit flipped (1 is 80 00 00 01), as other programs write them;
//  - single-order (NTX) numeric keys are the number's text with leading zeros, and for negative
//    numbers a leading ',' and every digit complemented, so "-5" sorts before "-4"; NTX date keys
//    are DTOS text.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/date.h"

namespace vt::idx {

// The kind of value a key expression yields; it decides the encoding and the byte that leaf
// compression strips from the end of a key (blank for text, NUL for the binary encodings).
enum class KeyType : char { Character = 'C', Numeric = 'N', Date = 'D', Logical = 'L' };

// One index entry: the key bytes and the record they belong to.
struct KeyEntry {
  std::string key;
  std::uint32_t recno = 0;
};

inline char trailByte(KeyType t) { return t == KeyType::Character ? ' ' : '\0'; }

std::string cdxNumberKey(double value);
double cdxNumberFromKey(std::string_view key);
std::string cdxIntegerKey(double value);
std::int32_t cdxIntegerFromKey(std::string_view key);
std::string cdxDateKey(Date d);
Date cdxDateFromKey(std::string_view key);
std::string logicalKey(bool value);

// Text padded with blanks or cut to exactly `length` bytes.
std::string characterKey(std::string_view text, std::size_t length);

std::string ntxNumberKey(double value, int length, int decimals);
double ntxNumberFromKey(std::string_view key);

}  // namespace vt::idx
