#include "clients/client_stand_ins.h"

#include "app/debug_console.h"

namespace vt {

void CLIENTEXCHANGEEXPORT(bool) { DEBUG("Client Exchange Export: Not Available", "R+/N"); }

}  // namespace vt
