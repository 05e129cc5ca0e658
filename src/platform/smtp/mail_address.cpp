#include "platform/smtp/mail_address.h"

#include <idn2.h>

#include "core/codepage.h"
#include "core/opened_library.h"

namespace vt::mail {

namespace {

// libidn2 is opened when a domain beyond ASCII first needs it, as libcurl is: it brings the
// Unicode tables of libunistring, which a start that sends no mail has no use for.
struct Idn2 {
  int (*toAscii)(const char*, char**, int) = nullptr;
  const char* (*strerror)(int) = nullptr;
  void (*free)(void*) = nullptr;
  bool loaded = false;
  std::string error;
};

const Idn2& idn2() {
  static const Idn2 library = [] {
    static OpenedLibrary lib("libidn2.so.0");
    Idn2 l;
    lib.find(l.toAscii, "idn2_to_ascii_8z");
    lib.find(l.strerror, "idn2_strerror");
    lib.find(l.free, "idn2_free");
    l.loaded = lib.loaded();
    l.error = lib.error();
    return l;
  }();
  return library;
}

bool isAscii(std::string_view text) {
  for (const unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

AsciiDomain asciiDomain(std::string_view utf8Domain) {
  if (isAscii(utf8Domain)) return {std::string(utf8Domain), {}};
  if (!isValidUtf8(utf8Domain)) return {{}, "it is not written in UTF-8"};
  const Idn2& l = idn2();
  if (!l.loaded) return {{}, "the library for such domains (libidn2) could not be opened: " + l.error};
  // Non-transitional: "faß.de" is its own domain, not "fass.de". No STD3 rules: libidn2 drops
  // the characters they forbid rather than refusing them, and "a_b" would go as "ab".
  char* out = nullptr;
  const int rc = l.toAscii(std::string(utf8Domain).c_str(), &out, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  AsciiDomain result;
  if (rc == IDN2_OK && out) result.ascii = out;
  else result.problem = l.strerror(rc);
  if (out) l.free(out);
  return result;
}

ServerAddress mailServerAddress(std::string_view utf8Address, bool takesUtf8Mailbox) {
  // The last "@" divides them: a quoted mailbox name may hold one of its own, a domain never.
  const size_t at = utf8Address.rfind('@');
  if (at == std::string_view::npos) return {std::string(utf8Address), {}};
  const std::string_view mailbox = utf8Address.substr(0, at);
  const std::string quoted = "\"" + std::string(utf8Address) + "\"";
  if (!isAscii(mailbox) && !takesUtf8Mailbox)
    return {{}, quoted + " has letters beyond ASCII before its \"@\", and only a mail server that offers SMTPUTF8 "
                         "takes such an address; this one does not"};
  const AsciiDomain domain = asciiDomain(utf8Address.substr(at + 1));
  if (!domain.problem.empty())
    return {{}, "the domain of " + quoted + " is no name the domain name system can hold (" + domain.problem +
                    "); correct the address"};
  return {std::string(mailbox) + "@" + domain.ascii, {}};
}

std::string trimmed(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

bool hasControlCharacter(std::string_view text) {
  for (unsigned char c : text)
    if (c < 32 || c == 127) return true;
  return false;
}

namespace {

// The characters a local part may hold outside quotes besides letters, digits and dots; bytes
// beyond ASCII are let through as before (addresses of internationalised mailboxes).
bool isAtomCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 128 ||
         std::string_view("!#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string holds(unsigned char c) {
  if (c == ' ') return "the address holds a blank";
  return std::string("the address holds \"") + static_cast<char>(c) + "\"";
}

// The position of the quote that closes the one at `open`; npos when none does.
size_t closingQuote(std::string_view text, size_t open) {
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\\') ++i;
    else if (text[i] == '"') return i;
  }
  return std::string_view::npos;
}

}  // namespace

size_t findUnquoted(std::string_view text, char c, size_t from) {
  for (size_t i = 0; i < text.size(); ++i) {
    // A quote that nothing closes is an ordinary character.
    if (text[i] == '"') {
      if (const size_t close = closingQuote(text, i); close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    if (text[i] == c && i >= from) return i;
  }
  return std::string_view::npos;
}

size_t rfindUnquoted(std::string_view text, char c) {
  size_t last = std::string_view::npos;
  for (size_t at = findUnquoted(text, c); at != std::string_view::npos; at = findUnquoted(text, c, at + 1)) last = at;
  return last;
}

std::string mailAddressProblem(std::string_view address) {
  if (address.empty()) return "the address is empty";
  if (hasControlCharacter(address)) return "the address holds a control character";
  size_t at = 0;
  if (address.front() == '"') {
    // A quoted local part: any printable character, a quote or backslash only after a backslash.
    const size_t close = closingQuote(address, 0);
    if (close == std::string_view::npos) return "the address has a quotation mark that is not closed";
    at = close + 1;
    if (at >= address.size() || address[at] != '@')
      return "the address has text between its closing quotation mark and the \"@\"";
  } else {
    for (; at < address.size() && address[at] != '@'; ++at) {
      const unsigned char c = static_cast<unsigned char>(address[at]);
      if (c != '.' && !isAtomCharacter(c)) return holds(c);
    }
    if (at == address.size()) return "the address has no \"@\"";
    if (at == 0) return "the address has nothing before the \"@\"";
  }
  if (at + 1 == address.size()) return "the address has nothing after the \"@\"";
  for (size_t i = at + 1; i < address.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if (c == '@') return "the address has more than one \"@\"";
    if (std::string_view(" ;,<>\"':`").find(static_cast<char>(c)) != std::string_view::npos) return holds(c);
  }
  return {};
}

bool isPlainMailAddress(std::string_view address) { return mailAddressProblem(address).empty(); }

MailAddress splitMailAddress(std::string_view text) {
  const std::string t = trimmed(text);
  const size_t open = rfindUnquoted(t, '<');
  if (open == std::string::npos) return {"", t};
  const size_t close = findUnquoted(t, '>', open);
  MailAddress result;
  result.address = t.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  // The display name stands before the first "<" ("<<ann@x.org>" has none).
  std::string name = trimmed(std::string_view(t).substr(0, findUnquoted(t, '<')));
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  result.name = name;
  return result;
}

std::vector<MailAddress> splitMailAddressList(std::string_view text) {
  std::vector<MailAddress> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = findUnquoted(text, ';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string entry = trimmed(text.substr(start, end - start));
    if (!entry.empty() && entry != std::string(1, '\0')) out.push_back(splitMailAddress(entry));
    start = end + 1;
  }
  return out;
}

}  // namespace vt::mail
