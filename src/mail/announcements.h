#pragma once
// E-mail announcements: a text or HTML file the office prepared goes to every client with a usable
// address, as blind copies in blocks of 50, through the desktop's mail program. A small dialog
// confirms the file and can send a test copy to the test address first.

#include <string>

namespace vt {

inline constexpr const char* kAnnouncementUnreadable = "Announcement File Could Not Be Read!";

// How a broadcast went: `sent` of `blocks` messages were handed over.
struct BroadcastResult {
  int blocks = 0;
  int sent = 0;
  int recipients = 0;
};

// The whole operation: file choice, dialog, test copies, broadcast. The client table is put back
// on the record it stood on.
void SENDEMAILANNOUNCEMENTS();

}  // namespace vt
