#pragma once
// What an expression sees of a record: its fields by name and position, its deleted mark and its
// number. A work area is one (its current record); an index builder may supply its own over a
// raw record buffer.

#include <cstdint>
#include <string_view>

#include "platform/tables/value.h"

namespace vt::tables {

class RecordContext {
 public:
  virtual ~RecordContext() = default;
  // -1 when there is no such field (case-insensitive).
  virtual int fieldIndex(std::string_view name) const = 0;
  virtual Value fieldValue(int index) const = 0;
  virtual bool isDeleted() const = 0;
  virtual uint32_t recordNumber() const = 0;
  // Identifies the field layout, so that an expression can cache name-to-position look-ups:
  // contexts with the same layout key have the same fields in the same positions.
  virtual const void* layoutKey() const = 0;
};

}  // namespace vt::tables
