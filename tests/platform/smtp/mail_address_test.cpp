// The domain of an address as every way out writes it: the forms libidn2's own command gives
// (idn2 --tr46nt), written out here so that a conversion of our own could not pass.
#include <gtest/gtest.h>

#include "platform/smtp/mail_address.h"

namespace vt::mail {
namespace {

TEST(MailAddress, DomainsTakeTheFormTheDomainNameSystemKnows) {
  const struct {
    const char* what;
    std::string domain;  // UTF-8
    std::string ascii;   // empty: refused
    std::string why;     // libidn2's words for a refused one
  } cases[] = {
      {"capitals beyond Latin-1", "\xC5\x81\xC3\xB3" "d\xC5\xBA.pl", "xn--d-uga0v4h.pl", ""},
      {"Greek capitals", "\xCE\x9C\xCE\xA0\xCE\x8E\xCE\xA1\xCE\x91.gr", "xn--mxavme3d.gr", ""},
      {"a letter and its combining accent", "cafe\xCC\x81.fr", "xn--caf-dma.fr", ""},
      {"the same letter composed", "caf\xC3\xA9.fr", "xn--caf-dma.fr", ""},
      {"full-width letters", "\xEF\xBC\xA5\xEF\xBC\xB8\xEF\xBC\xA1\xEF\xBC\xAD\xEF\xBC\xB0\xEF\xBC\xAC\xEF\xBC\xA5."
                             "\xEF\xBD\x83\xEF\xBD\x8F\xEF\xBD\x8D",
       "example.com", ""},
      {"Latin-1 capitals beside an ASCII label", "Z\xC3\x9CRICH.Example", "xn--zrich-kva.example", ""},
      {"two accented letters", "caf\xC3\xA9-pe\xC3\xB1" "a.example", "xn--caf-pea-dya9e.example", ""},
      {"sharp s, its own letter", "fa\xC3\x9F.de", "xn--fa-hia.de", ""},
      {"ASCII alone, as written", "Kunde.Example", "Kunde.Example", ""},
      {"ASCII alone, an A-label", "xn--d-uga0v4h.pl", "xn--d-uga0v4h.pl", ""},
      {"a letter the code page could not hold, replaced", "?\xC3\xB3" "d?.pl", "", "A-label roundtrip failed"},
      {"a joiner out of its context", "ab\xE2\x80\x8D" "c.example", "", "string contains a forbidden context-j character"},
      {"a fraction", "caf\xC2\xBD.example", "", "string contains a disallowed character"},
      {"a label too long", std::string(60, 'a') + "\xC3\xA9.example", "", "punycode encoded data will be too large"},
      {"not UTF-8", "caf\x82.example", "", "it is not written in UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const AsciiDomain d = asciiDomain(c.domain);
    EXPECT_EQ(d.ascii, c.ascii);
    EXPECT_EQ(d.problem, c.why);
  }
}

// The mailbox name stays as written; a domain that cannot be written so stops the address, in
// words that name it and say what cures it.
TEST(MailAddress, AnAddressLeavesWithItsDomainsFormOrIsRefusedByName) {
  const std::string lodz = "b\xC3\xBCro@\xC5\x81\xC3\xB3" "d\xC5\xBA.pl";
  EXPECT_EQ(mailServerAddress(lodz, true).address, "b\xC3\xBCro@xn--d-uga0v4h.pl");
  EXPECT_EQ(mailServerAddress("\"a@b\"@Z\xC3\x9CRICH.example", false).address, "\"a@b\"@xn--zrich-kva.example");
  const ServerAddress noUtf8 = mailServerAddress(lodz, false);
  EXPECT_EQ(noUtf8.address, "");
  EXPECT_EQ(noUtf8.problem, "\"" + lodz +
                                "\" has letters beyond ASCII before its \"@\", and only a mail server that offers "
                                "SMTPUTF8 takes such an address; this one does not");
  const ServerAddress refused = mailServerAddress("ann@caf\xC2\xBD.example", true);
  EXPECT_EQ(refused.address, "");
  EXPECT_EQ(refused.problem,
            "the domain of \"ann@caf\xC2\xBD.example\" is no name the domain name system can hold (string contains a "
            "disallowed character); correct the address");
}

}  // namespace
}  // namespace vt::mail
