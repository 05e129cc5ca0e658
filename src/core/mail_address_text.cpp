/*
 * Prepares a mail address for a mail server by splitting it at the last "@", checking the mailbox
 * name and rewriting the domain label by label. A label beyond ASCII is decoded to code points,
 * put in small letters, encoded again as UTF-8 and passed to punycode. Failures travel upwards as
 * false or an empty domain, until mailServerAddress turns them into a message for the user.
 */
#include "core/mail_address_text.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "core/codepage.h"

namespace vt {

namespace {

bool isAscii(std::string_view text) {
  for (const unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// The small letter of a capital a domain may hold (ASCII, Latin-1, Greek, Cyrillic); other
// characters as they are. The program's own addresses come in small letters already.
char32_t smallLetter(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals and has no small form.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// RFC 3492's parameters and its bias adaptation.
constexpr uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700, kInitialBias = 72, kInitialN = 128;

uint32_t adapt(uint32_t delta, uint32_t points, bool first) {
  // The first delta is usually far larger than later ones, so it is damped much more strongly
  // before the bias is worked out.
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

char digit(uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

bool decode(std::string_view utf8, std::vector<char32_t>& out) {
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const size_t n = utf8Sequence(utf8, i, c);
    if (n == 0) return false;
    out.push_back(c);
    i += n;
  }
  return true;
}

}  // namespace

bool punycode(std::string_view utf8, std::string& out) {
  std::vector<char32_t> input;
  if (!decode(utf8, input)) return false;
  out.clear();
  for (const char32_t c : input)
    if (c < 0x80) out += static_cast<char>(c);
  const uint32_t basic = static_cast<uint32_t>(out.size());
  uint32_t handled = basic;
  if (basic > 0) out += '-';
  uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  // Each round inserts all occurrences of the smallest code point not yet handled. For "café",
  // "caf-" is already written, and delta becomes (233 - 128) * 4 = 420, then 423 after the three
  // smaller letters, which is written as "dma".
  while (handled < input.size()) {
    uint32_t next = kMax;
    for (const char32_t c : input)
      if (c >= n && c < next) next = c;
    // Tested before multiplying, since a wrapped delta would encode a different text without
    // notice.
    if (next - n > (kMax - delta) / (handled + 1)) return false;
    delta += (next - n) * (handled + 1);
    n = next;
    for (const char32_t c : input) {
      if (c < n && ++delta == 0) return false;
      if (c != n) continue;
      uint32_t q = delta;
      for (uint32_t k = kBase;; k += kBase) {
        const uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
        if (q < t) break;
        out += digit(t + (q - t) % (kBase - t));
        q = (q - t) / (kBase - t);
      }
      out += digit(q);
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return true;
}

std::string asciiDomain(std::string_view utf8Domain) {
  if (isAscii(utf8Domain)) return std::string(utf8Domain);
  std::string out;
  size_t start = 0;
  // The comparison includes the size itself, so an empty label after a trailing dot is still
  // visited and the dot is kept.
  while (start <= utf8Domain.size()) {
    size_t end = utf8Domain.find('.', start);
    if (end == std::string_view::npos) end = utf8Domain.size();
    const std::string_view label = utf8Domain.substr(start, end - start);
    if (start > 0) out += '.';
    if (isAscii(label)) {
      out += label;
    } else {
      std::vector<char32_t> letters;
      if (!decode(label, letters)) return {};
      std::string small;
      for (const char32_t c : letters) appendUtf8(small, smallLetter(c));
      std::string encoded;
      // The 4 stands for "xn--", which counts towards the 63 characters a DNS label may have.
      if (!punycode(small, encoded) || encoded.size() + 4 > 63) return {};
      out += "xn--" + encoded;
    }
    start = end + 1;
  }
  return out;
}

ServerAddress mailServerAddress(std::string_view utf8Address, bool serverTakesUtf8) {
  // The last "@" divides them: a quoted mailbox name may hold one of its own, a domain never.
  const size_t at = utf8Address.rfind('@');
  // Text without an "@" has no domain to convert and is returned unchanged, with no problem
  // reported.
  if (at == std::string_view::npos) return {std::string(utf8Address), {}};
  const std::string_view mailbox = utf8Address.substr(0, at);
  const std::string quoted = "\"" + std::string(utf8Address) + "\"";
  if (!isAscii(mailbox) && !serverTakesUtf8)
    return {{}, quoted + " has letters beyond ASCII before its \"@\", and only a mail server that offers SMTPUTF8 "
                         "takes such an address; this one does not"};
  // The domain is converted even when the server takes UTF-8; that ability only decides about the
  // mailbox name. An empty domain, as in "name@", ends in the same message as one that cannot be
  // encoded.
  const std::string domain = asciiDomain(utf8Address.substr(at + 1));
  if (domain.empty())
    return {{}, "the domain of " + quoted + " cannot be written as the domain name system knows it"};
  return {std::string(mailbox) + "@" + domain, {}};
}

}  // namespace vt
