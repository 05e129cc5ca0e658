// The domain of an address as the domain name system knows it, checked against the samples of
// punycode's own standard and Python's IDNA codec.
#include <gtest/gtest.h>

#include "core/mail_address_text.h"

namespace vt {
namespace {

// punycode encodes a single label and gives no prefix; asciiDomain goes label by label, adds xn--
// where a label needs it and leaves plain labels as they are, capitals included.
TEST(MailAddressText, DomainsWithAccentsTakeTheirIdnaForm) {
  const struct {
    std::string text;
    std::string punycode;
  } samples[] = {
      {"\xE4\xBB\x96\xE4\xBB\xAC\xE4\xB8\xBA\xE4\xBB\x80\xE4\xB9\x88\xE4\xB8\x8D\xE8\xAF\xB4\xE4\xB8\xAD\xE6\x96\x87",
       "ihqwcrb4cv8a8dqg056pqjye"},
      {"3\xE5\xB9\xB4" "B\xE7\xB5\x84\xE9\x87\x91\xE5\x85\xAB\xE5\x85\x88\xE7\x94\x9F", "3B-ww4c5e180e575a65lsy2b"},
      {"\xD9\x84\xD9\x8A\xD9\x87\xD9\x85\xD8\xA7\xD8\xA8\xD8\xAA\xD9\x83\xD9\x84\xD9\x85\xD9\x88\xD8\xB4\xD8\xB9\xD8\xB1"
       "\xD8\xA8\xD9\x8A\xD8\x9F",
       "egbpdaj6bu4bxfgehfvwxn"},
  };
  for (const auto& s : samples) {
    std::string out;
    EXPECT_TRUE(punycode(s.text, out));
    EXPECT_EQ(out, s.punycode);
  }
  std::string out;
  // Byte 82 is an accented e in code page 437, but in UTF-8 it can only continue a sequence.
  EXPECT_FALSE(punycode("caf\x82", out)) << "code page 437 is no UTF-8";

  // The capitals of an accented label are lowered before encoding. The last label is too long: the
  // prefix, sixty letters and a hyphen already make 65 characters, over the 63 a label may have,
  // and the whole result is empty.
  const struct {
    std::string domain;
    std::string ascii;
  } domains[] = {
      {"kunde.example", "kunde.example"},
      {"caf\xC3\xA9-pe\xC3\xB1" "a.example", "xn--caf-pea-dya9e.example"},
      {"Z\xC3\x9CRICH.Example", "xn--zrich-kva.Example"},
      {"m\xC3\xBCller-l\xC3\xBC" "denscheidt.example", "xn--mller-ldenscheidt-22bg.example"},
      {std::string(60, 'a') + "\xC3\xA9.example", ""},
  };
  for (const auto& d : domains) EXPECT_EQ(asciiDomain(d.domain), d.ascii) << d.domain;
}

}  // namespace
}  // namespace vt
