#include "clients/client_rows.h"

#include <algorithm>

#include "data/lookups.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

// Puts the table back where it stood (its end included).
struct KeepPlace {
  tables::WorkArea& area;
  uint32_t record = area.recNo();
  bool atEnd = area.eof();
  ~KeepPlace() { area.goTo(atEnd ? area.recCount() + 1 : record); }
};

}  // namespace

ClientRows::ClientRows(tables::WorkArea& clients) : clients_(clients) {
  KeepPlace keep{clients};
  for (clients.goTop(); !clients.eof(); clients.skip()) records_.push_back(clients.recNo());
  names_.resize(records_.size());
}

int ClientRows::rowOf(uint32_t record) const {
  const auto it = std::find(records_.begin(), records_.end(), record);
  return it == records_.end() ? 0 : static_cast<int>(it - records_.begin()) + 1;
}

const std::string& ClientRows::name(int row) {
  std::optional<std::string>& n = names_[static_cast<size_t>(row - 1)];
  if (!n) {
    KeepPlace keep{clients_};
    clients_.goTo(record(row));
    n = CLIENTLASTNAMEFIRST(clients_);
  }
  return *n;
}

}  // namespace vt
