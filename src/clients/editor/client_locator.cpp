#include "clients/editor/client_locator.h"

#include "data/data_files.h"
#include "platform/tables/work_area.h"


namespace vt {

long& nLocatorRecord() {
  static long record = 0;
  return record;
}

bool SETCLIENTLOCATOR(tables::WorkArea& clients, std::optional<long> record) {
  long& remembered = nLocatorRecord();
  if (record) {
    remembered = *record;
    return remembered > 0;
  }
  if (remembered <= 0) return false;
  const uint32_t back = clients.recNo();
  clients.goTo(static_cast<uint32_t>(remembered));
  bool live = !clients.eof() && !clients.deleted();
  if (live) {
    const tables::Value id = clients.get("ClientID");
    live = !(id.isText() && id.text().starts_with(std::string_view("\x13" "Deleted")));
  }
  if (!live) {
    remembered = 0;
    clients.goTo(back);
    return false;
  }
  return true;
}

bool SETCLIENTLOCATOR(std::optional<long> record) {
  tables::WorkArea* clients = dataTables().find("Clients");
  if (!clients) {
    if (record) nLocatorRecord() = *record;
    return record ? *record > 0 : false;
  }
  return SETCLIENTLOCATOR(*clients, record);
}

}  // namespace vt
