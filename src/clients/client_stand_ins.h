#pragma once
// Client operations that the save calls by name and that are built with the client look-ups:
// until then each does the least that keeps the save sound.

namespace vt {

// Writes the outgoing exchange file of the client just saved (the current `Clients` record).
void CLIENTEXCHANGEEXPORT(bool lIsNewClient);

}  // namespace vt
