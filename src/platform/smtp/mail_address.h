#pragma once
// The address rules both mail transports share. An address handed on to a mail server or to the
// desktop's mail program is one bare address ("ann@example.org"); everything else is refused
// before anything leaves the program, so that text from a client record can never become a
// further recipient, a header line or a command-line option.

#include <string>
#include <string_view>
#include <vector>

namespace vt::mail {

// One bare address: not empty, no blank, control character, ";", ",", "<", ">", quote or ":",
// no leading "-", and exactly one "@" with text on both sides.
bool isPlainMailAddress(std::string_view address);

// The text without the blanks and tabs around it.
std::string trimmed(std::string_view text);

// Whether the text holds a control character (below 32, or 127): CR and LF among them.
bool hasControlCharacter(std::string_view text);

// An address written as the mail engine takes it ("Name <addr>", "<addr>" or a bare address),
// split into its display name (trimmed, without quotes) and its address (what stands between the
// last "<" and the ">" after it; the whole trimmed text when there are no brackets).
struct MailAddress {
  std::string name;
  std::string address;
};
MailAddress splitMailAddress(std::string_view text);

// A list of such addresses separated by ";" (a display name may hold a comma); empty entries and the one-character "none"
// text (character 0) are skipped.
std::vector<MailAddress> splitMailAddressList(std::string_view text);

}  // namespace vt::mail
