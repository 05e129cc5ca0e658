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
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// Entries of a walk, read a block at a time: the strings of a block's entries are kept for the
// next block, so a long walk costs no allocation per key.
class KeyBlock {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const KeyEntry& operator[](std::size_t i) const { return rows_[i]; }
  const KeyEntry* begin() const { return rows_.data(); }
  const KeyEntry* end() const { return rows_.data() + size_; }
  void clear() { size_ = 0; }
  // Keeps the first n entries (n <= size()).
  void cutTo(std::size_t n) { size_ = n; }
  void add(std::string_view key, std::uint32_t recno) {
    if (size_ == rows_.size()) rows_.emplace_back();
    // The keys of one index have one length: a row kept from an earlier block takes the bytes in
    // place (assign goes through the general replace).
    std::string& into = rows_[size_].key;
    if (into.size() == key.size() && !key.empty())
      std::memcpy(into.data(), key.data(), key.size());
    else
      into.assign(key);
    rows_[size_].recno = recno;
    ++size_;
  }

 private:
  std::vector<KeyEntry> rows_;
  std::size_t size_ = 0;
};

// The entries of an index build, packed in one buffer: each row is the key's bytes (all keys of
// one index have one length) followed by the record number big-endian, so that the rows' byte
// order is the entries' order (key, then record number). Building an index of a large table
// this way allocates nothing per entry.
class KeyRows {
 public:
  explicit KeyRows(std::size_t keyLength) : length_(keyLength) {}
  // Throws IndexError naming the record (and `owner`, e.g. "tag NAME") when a key has another
  // length than `keyLength`.
  static KeyRows from(const std::vector<KeyEntry>& entries, std::size_t keyLength, std::string_view owner = {});

  std::size_t keyLength() const { return length_; }
  std::size_t size() const { return bytes_.size() / stride(); }
  bool empty() const { return bytes_.empty(); }
  void reserve(std::size_t rows) { bytes_.reserve(rows * stride()); }
  // Appends an entry; the key must have the rows' length (IndexError otherwise).
  void add(std::string_view key, std::uint32_t recno);
  // Appends an entry and returns where its key's bytes go (keyLength() bytes, to be filled).
  char* append(std::uint32_t recno);
  std::string_view key(std::size_t i) const { return {bytes_.data() + i * stride(), length_}; }
  std::uint32_t recno(std::size_t i) const;
  // Into the entries' order: by key bytes, then record number.
  void sort();
  // Of sorted rows, keeps the first of each run of equal keys.
  void keepFirstOfEachKey();
  std::vector<KeyEntry> entries() const;

 private:
  std::size_t stride() const { return length_ + 4; }
  std::size_t length_;
  std::string bytes_;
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
