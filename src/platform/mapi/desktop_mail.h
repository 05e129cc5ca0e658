#pragma once
// The hand-off of a message to the desktop's mail program, behind the calls and result codes of
// Simple MAPI that the mail code was written for. A message is given to `xdg-email`, started
// with an argument list (never through a shell), which opens the user's mail program with the
// message filled in: "sent" means handed over. Texts are UTF-8.
//
// Log-on and log-off keep the batch shape of the calls (one log-on, many posts, one log-off);
// log-on fails with 2 when there is no xdg-email on PATH, and a post then fails the same way.

#include <string>
#include <string_view>
#include <vector>

namespace vt::mapi {

// Simple MAPI result codes used here.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 2;             // no mail program to hand over to
inline constexpr int kAttachmentNotFound = 11;
inline constexpr int kAttachmentOpenFailure = 12;
inline constexpr int kInvalidRecips = 25;

// The recipient text of a post: entries separated by ";", an entry "BCC:addr" a blind copy,
// "Name <addr>" taken as addr, empty entries skipped, each address with its domain as a mail
// server is given it (mail::mailServerAddress). `valid` is false when any entry is not one plain
// address or its domain cannot be written so; nothing is handed over then.
struct Recipients {
  std::vector<std::string> to;
  std::vector<std::string> bcc;
  bool valid = true;
};
Recipients parseRecipients(std::string_view text);

// The arguments after the program name: "--utf8", "--bcc" a…, "--subject" s (left out when
// empty), "--body" b (left out when empty), "--attach" f (when given), then the addresses (one
// that begins with "-" after "--to").
std::vector<std::string> xdgEmailArguments(const Recipients& recipients, const std::string& subject,
                                           const std::string& body, const std::string& attachment);

// xdg-email's exit status as a Simple MAPI code: 0→0, 2 (a file missing)→11, 5 (no permission on
// a file)→12, 3 (no mail program found)→2, anything else→-1.
int mapiCodeForExit(int exitStatus);

// The full path of xdg-email on PATH; empty when there is none.
std::string findXdgEmail();

// Hands a "mailto:" link to the desktop's opener (xdg-open) and waits for its verdict as a post
// waits for xdg-email: kSuccess when it was taken, kFailure when there is no opener or the opener
// found no mail program to give it to.
int openMailLink(const std::string& link);

// How long a post waits for xdg-email to end before it counts the message as handed over (the
// mail program may keep it running); tests shorten it.
void setHandOverWaitMilliseconds(int ms);

int SocMapiIsInit();
int SocMapiInit();
int SocMapiIsLoggedOn();
int SocMapiLogon();
int SocMapiPostMail(const std::string& recipients, const std::string& subject, const std::string& text,
                    const std::string& attachment, int flags);
int SocMapiLogoff();

}  // namespace vt::mapi
