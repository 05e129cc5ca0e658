#pragma once
// E-mail announcements: a text or HTML file the office prepared goes to every client with a usable
// address: where the settings name a mail server, one message to each client there (an HTML file
// as HTML); otherwise as blind copies in blocks of 50 through the desktop's mail program (an HTML
// file as its text). A small dialog says where the mail goes, confirms the file and can send a
// test copy to the test address first. What did not go is named, client by client.

#include <string>
#include <string_view>

namespace vt {

inline constexpr const char* kAnnouncementUnreadable = "Announcement File Could Not Be Read!";
inline constexpr const char* kAnnouncementTooDeep =
    "This Announcement Is Nested Too Deeply to Be Sent:|Its Elements Stand More Than 400 Levels Deep.|"
    "Save It Again as a Simpler Page.";

// The dialog's line that says where the mail goes, in `font` within `width` pixels: the whole line
// when it fits, else its first part, the server's name shortened in the middle when even that is
// too wide.
std::string announcementRoute(bool smtp, const std::string& server, const std::string& clientLabel,
                              std::string_view font = "8.Arial", int width = 1 << 20);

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
