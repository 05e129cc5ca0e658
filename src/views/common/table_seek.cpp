#include "views/common/table_seek.h"

#include "core/xstring.h"
#include "platform/tables/work_area.h"

namespace vt {

bool seekOnTag(tables::WorkArea& area, std::string_view tag, std::string_view key,
               std::initializer_list<std::string_view> keyFields) {
  const std::string wanted = Upper(tag);
  for (size_t n = 1; n <= area.orderCount(); ++n) {
    if (Upper(area.order(n)->tagName()) != wanted) continue;
    if (area.orderNumber() != n) area.setOrder(n);
    return area.seek(tables::Value(key));
  }
  for (area.goTop(); !area.eof(); area.skip()) {
    std::string k;
    for (std::string_view f : keyFields) k += area.get(f).text();
    if (k.compare(0, key.size(), key) == 0) return true;
  }
  return false;
}

}  // namespace vt
