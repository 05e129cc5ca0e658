#pragma once
// The client locator: one client record remembered for the whole run, so that a client found in
// the client editor is the one the next appointment editor starts on.

#include <optional>

namespace vt::tables {
class WorkArea;
}

namespace vt {

// The remembered record number; above 0 names a client, 0 and -1 none. 0 at start.
long& nLocatorRecord();

// With a number: remembers it (the table is not moved). Without: moves the table to the
// remembered client. A remembered record that was retired or deleted since is forgotten and the
// table is not moved. Answers whether a client is remembered.
bool SETCLIENTLOCATOR(tables::WorkArea& clients, std::optional<long> record = std::nullopt);
// The same on the calling thread's `Clients` work area.
bool SETCLIENTLOCATOR(std::optional<long> record = std::nullopt);

}  // namespace vt
