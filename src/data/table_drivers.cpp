#include "data/table_drivers.h"

#include <algorithm>
#include <mutex>

#include "app/services.h"

namespace vt {

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::string> drivers;
  std::string defaultDriver;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

const std::vector<DriverComponents>& builtInDrivers() {
  static const std::vector<DriverComponents> drivers{{"DBFNTX", "DBFDBE", "NTXDBE"},
                                                     {"DBFCDX", "FOXDBE", "CDXDBE"}};
  return drivers;
}

void DBESYS(const std::function<bool(std::string_view component)>& loadComponent) {
  auto load = [&](const std::string& component) {
    if (!loadComponent || loadComponent(component)) return true;
    ALERTBOX(nullptr, "Database Engine " + component + " Not Loaded", 1777, "Ahem.Wav");
    return false;
  };
  for (const DriverComponents& d : builtInDrivers()) {
    const bool table = load(d.table);
    const bool index = load(d.index);
    if (!table || !index) {
      ALERTBOX(nullptr, "Database Engine " + d.driver + " Not Created", 1777, "Ahem.Wav");
      continue;
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (std::find(r.drivers.begin(), r.drivers.end(), d.driver) == r.drivers.end())
      r.drivers.push_back(d.driver);
  }
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.defaultDriver = "DBFCDX";
}

bool isDriverRegistered(std::string_view driver) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return std::find(r.drivers.begin(), r.drivers.end(), driver) != r.drivers.end();
}

std::string defaultDriver() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.defaultDriver;
}

}  // namespace vt
