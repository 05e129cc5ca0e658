#pragma once
// The text of one character field, the way the program's readers take it.

#include <string>
#include <string_view>

#include "platform/tables/work_area.h"

namespace vt::tables {

// The text of the field `name` of the record `area` stands on, trailing blanks kept; "" for a field
// of another type. TableError(NoSuchField) for a field the table lacks.
inline std::string fieldText(const WorkArea& area, std::string_view name) {
  const Value v = area.get(name);
  return v.isText() ? v.text() : std::string();
}

}  // namespace vt::tables
