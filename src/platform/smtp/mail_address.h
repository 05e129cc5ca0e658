#pragma once
// The address rules both mail transports share. An address handed on to a mail server or to the
// desktop's mail program is one bare address ("ann@example.org", "stella.o'brien@example.org",
// "\"ann smith\"@example.org"); everything else is refused before anything leaves the program, so
// that text from a client record can never become a further recipient or a header line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vt::mail {

// The longest address a mail server takes (the mail standard's 256 characters of a path, less its
// angle brackets).
inline constexpr size_t kLongestMailAddress = 254;

// A domain in UTF-8 in the form the domain name system knows, as libidn2 gives it (IDNA2008 with
// the mapping of UTS #46, the text normalised to NFC first): "Łódź.pl" becomes "xn--d-uga0v4h.pl",
// capitals, full-width letters and a letter written with a combining accent are taken as the
// domain they stand for. A domain of ASCII alone is left as written: it is a name the domain name
// system knows already, and an address that reaches its mailbox today still does. `problem` says
// why a domain cannot be written so (libidn2's words); `ascii` is empty then.
struct AsciiDomain {
  std::string ascii;
  std::string problem;
};
AsciiDomain asciiDomain(std::string_view utf8Domain);

// An address in UTF-8 as it leaves for a mail server or the desktop's mail program, in the
// envelope and in the header alike: the mailbox name as written, the domain in its ASCII form
// (asciiDomain), so that every way out sends to the one domain. A mailbox name beyond ASCII goes
// only where `takesUtf8Mailbox` (a server that offers SMTPUTF8, a mail program). `problem` says
// why the address cannot go, naming it and what would take it; `address` is empty then.
struct ServerAddress {
  std::string address;
  std::string problem;
};
ServerAddress mailServerAddress(std::string_view utf8Address, bool takesUtf8Mailbox);

// One bare address: a local part as a mail server takes it (characters such as ' + = / ? ^ { } ~
// and dots, or a text in double quotes, where blanks and any printable character may stand), one
// "@", and a domain without blanks, "@", ";", ",", "<", ">", quotes, ":" or "`". No control
// character anywhere, in quotes or not.
bool isPlainMailAddress(std::string_view address);

// Why the text is not one bare address, in words ("the address has no \"@\""); empty when it is.
std::string mailAddressProblem(std::string_view address);

// The first (or last) `c` in the text that stands outside double quotes (where a backslash
// escapes the next character); npos when there is none.
size_t findUnquoted(std::string_view text, char c, size_t from = 0);
size_t rfindUnquoted(std::string_view text, char c);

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
