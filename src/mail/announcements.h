#pragma once
// E-mail announcements: a text or HTML file the office prepared goes to every client with a usable
// address: where the settings name a mail server, one message to each client there (an HTML file
// as HTML); otherwise as blind copies in blocks of 50 through the desktop's mail program (an HTML
// file as its text). A small dialog says where the mail goes, confirms the file and can send a
// test copy to the test address first. What did not go is named, client by client.

#include <string>

namespace vt {

inline constexpr const char* kAnnouncementUnreadable = "Announcement File Could Not Be Read!";

// The text of an HTML announcement as a reader of plain text sees it (what a browser shows).
std::string announcementPlainText(const std::string& html);
// The dialog's line that says where the mail goes.
std::string announcementRoute(bool smtp, const std::string& server, const std::string& clientLabel);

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
