#pragma once
// The table drivers the program opens tables with. Both engines are built in: "DBFCDX" (compound
// CDX index files and FPT memos), the default for every table opened without naming a driver, and
// "DBFNTX" (single-order NTX index files), which the few work files name. Each driver is a table
// component and an index component; registering checks each and composes the driver.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

struct DriverComponents {
  std::string driver;  // "DBFNTX", "DBFCDX"
  std::string table;   // the table component
  std::string index;   // the index component
};

// The two drivers, in the order they are registered.
const std::vector<DriverComponents>& builtInDrivers();

// Registers the drivers and makes "DBFCDX" the default. A component that cannot be loaded, or a
// driver that cannot be composed, is named in a plain alert with the button "OK", and the start
// goes on. `loadComponent` says whether a component is there (every built-in one is).
void DBESYS(const std::function<bool(std::string_view component)>& loadComponent = {});

// The drivers registered so far, and the default.
bool isDriverRegistered(std::string_view driver);
std::string defaultDriver();

}  // namespace vt
