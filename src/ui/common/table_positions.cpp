#include "ui/common/table_positions.h"

#include "platform/tables/work_area.h"
#include "platform/tables/workspace.h"

namespace vt {

namespace {

// Puts a work area's controlling order back when it goes out of scope, also after an error.
class OrderKeeper {
 public:
  explicit OrderKeeper(tables::WorkArea& area) : area_(area), noted_(area.orderNumber()) {}
  ~OrderKeeper() {
    if (area_.orderNumber() != noted_) area_.setOrder(noted_);
  }
  OrderKeeper(const OrderKeeper&) = delete;
  OrderKeeper& operator=(const OrderKeeper&) = delete;

 private:
  tables::WorkArea& area_;
  size_t noted_;
};

}  // namespace

uint32_t DBFTOP(tables::WorkArea& area) {
  area.goTop();
  return area.recNo();
}

uint32_t DBFBOTTOM(tables::WorkArea& area, std::optional<size_t> order) {
  OrderKeeper keep(area);
  if (order) area.setOrder(*order);
  area.goBottom();
  return area.recNo();
}

uint32_t DBFSKIP(tables::WorkArea& area, long count) {
  area.skip(count);
  return area.recNo();
}

bool DBFSEEK(tables::Workspace& workspace, tables::WorkArea& current, const tables::Value& key,
             std::string_view alias, const OrderChoice& order, bool soft) {
  tables::WorkArea& area = alias.empty() ? current : workspace.select(alias);
  OrderKeeper keep(area);
  if (const auto* n = std::get_if<size_t>(&order)) area.setOrder(*n);
  if (const auto* tag = std::get_if<std::string>(&order)) area.setOrder(*tag);
  return area.seek(key, soft);
}

}  // namespace vt
