#pragma once
// A memo field's text damaged for good, as a crash or a bad copy leaves it: the length at the head
// of its memo block runs past the end of the memo file, so that every read of it fails, at every
// station, until Repair Databases leaves it out.

#include <cstdint>
#include <string>

#include "platform/tables/work_area.h"

namespace vt::test {

inline void damageMemoOf(tables::WorkArea& area, std::uint32_t record, const std::string& field) {
  std::string bytes;
  area.table().readRecord(record, bytes);
  const std::uint64_t at =
      std::uint64_t(area.table().memoBlock(bytes, area.fieldIndex(field))) * area.table().memo()->blockSize();
  const unsigned char huge[4] = {0x7F, 0xFF, 0xFF, 0xF0};
  area.table().memo()->file().writeAt(at + 4, huge, sizeof huge);
}

}  // namespace vt::test
