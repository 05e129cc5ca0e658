#pragma once
// Little- and big-endian integers in file headers (DBF and DBT are little-endian, FPT is
// big-endian). Private to the table engine.

#include <cstdint>

namespace vt::tables::bytes {

inline uint16_t getLE16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void putLE16(unsigned char* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline uint32_t getLE32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void putLE32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint64_t getLE64(const unsigned char* p) { return getLE32(p) | (uint64_t(getLE32(p + 4)) << 32); }
inline void putLE64(unsigned char* p, uint64_t v) {
  putLE32(p, uint32_t(v));
  putLE32(p + 4, uint32_t(v >> 32));
}
inline uint32_t getBE32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void putBE32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * (3 - i)));
}

}  // namespace vt::tables::bytes
