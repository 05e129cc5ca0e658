#pragma once
// The daily view's printouts and client hand-offs by name: the day sheet and day summary of the
// shown day, the client data sheet, the address to the clipboard and the mail to a client, and the
// slot summary window's Print.

namespace vt {

void installDailyPrints();

}  // namespace vt
