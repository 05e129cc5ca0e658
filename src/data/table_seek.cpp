#include "data/table_seek.h"

#include <optional>

#include "core/xstring.h"
#include "data/table_trouble.h"
#include "platform/tables/expression.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

std::string recordKey(tables::WorkArea& area, std::initializer_list<std::string_view> keyFields) {
  std::string k;
  for (std::string_view f : keyFields) k += area.get(f).text();
  return k;
}

// The seek on the tag when it is attached (nothing when it is not).
std::optional<bool> seekOnIndex(tables::WorkArea& area, std::string_view tag, std::string_view key) {
  const std::string wanted = Upper(tag);
  for (size_t n = 1; n <= area.orderCount(); ++n) {
    if (Upper(area.order(n)->tagName()) != wanted) continue;
    if (area.orderNumber() != n) area.setOrder(n);
    return area.seek(tables::Value(key));
  }
  return std::nullopt;
}

}  // namespace

bool seekOnTag(tables::WorkArea& area, const TagSpec& tag, std::string_view key) {
  const size_t controlling = area.orderNumber();
  try {
    for (size_t n = 1; n <= area.orderCount(); ++n) {
      if (Upper(area.order(n)->tagName()) != Upper(tag.name)) continue;
      area.setOrder(n);
      const bool found = area.seek(tables::Value(key));
      area.setOrder(controlling);
      return found;
    }
  } catch (const tables::TableError& e) {
    if (!isDamagedIndex(e)) throw;
    setDamagedIndexAside(area, e);
  }
  if (area.indexesAside()) area.setOrder(0);
  const tables::Expression keyOf = tables::Expression::parse(tag.key);
  const tables::Expression admits = tables::Expression::parse(tag.condition);
  for (area.goTop(); !area.eof(); area.skip()) {
    if (!admits.test(area)) continue;
    const tables::Value k = keyOf.evaluate(area);
    if (k.isText() && k.text().compare(0, key.size(), key) == 0) return true;
  }
  return false;
}

bool inTagOrder(tables::WorkArea& area, std::string_view tag, const std::function<void()>& step) {
  if (!area.indexesAside()) {
    try {
      area.setOrder(tag);
      step();
      return true;
    } catch (const tables::TableError& e) {
      if (!isDamagedIndex(e)) throw;
      setDamagedIndexAside(area, e);
    }
  }
  area.setOrder(size_t(0));
  step();
  return false;
}

bool seekOnTag(tables::WorkArea& area, std::string_view tag, std::string_view key,
               std::initializer_list<std::string_view> keyFields) {
  try {
    if (const std::optional<bool> found = seekOnIndex(area, tag, key)) return *found;
  } catch (const tables::TableError& e) {
    // An index damaged under the running station: the table is read without it from now on.
    if (!isDamagedIndex(e)) throw;
    setDamagedIndexAside(area, e);
  }
  if (area.indexesAside()) area.setOrder(0);  // the scan reads in the table's own order
  for (area.goTop(); !area.eof(); area.skip())
    if (recordKey(area, keyFields).compare(0, key.size(), key) == 0) return true;
  return false;
}

}  // namespace vt
