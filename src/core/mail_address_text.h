#pragma once
// How a mail address leaves the program. An address is text the office wrote (a settings value,
// a client's e-mail field) and is held in the program's code page like any other text; what
// leaves is that address as written, in UTF-8 (mailText, as every text of a message), and the
// desktop's mail program takes it so. A mail server takes its domain in the form the domain name
// system knows ("xn--" and punycode for a label with accents), and a mailbox name (what stands
// before the "@") beyond ASCII only when it offers SMTPUTF8; any other server never gets such an
// address.

#include <string>
#include <string_view>

namespace vt {

// A domain in UTF-8 as the domain name system knows it: a label of ASCII alone as it stands, a
// label with letters beyond ASCII in small letters and in its IDNA form ("café" becomes
// "xn--caf-dma"). Empty when a label cannot be written so (longer than 63 characters that way).
std::string asciiDomain(std::string_view utf8Domain);

// Punycode (RFC 3492) of a text in UTF-8, without the "xn--"; false when it cannot be made (the
// text is not UTF-8, or too long for the encoding's counters).
bool punycode(std::string_view utf8, std::string& out);

// An address in UTF-8 as a mail server is given it, in the envelope and in the header alike: the
// mailbox name as written, the domain in its ASCII form. `problem` says why it cannot go (naming
// the address and what would take it); `address` is empty then.
struct ServerAddress {
  std::string address;
  std::string problem;
};
ServerAddress mailServerAddress(std::string_view utf8Address, bool serverTakesUtf8);

}  // namespace vt
