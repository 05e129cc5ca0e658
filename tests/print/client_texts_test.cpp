// The booked-by, postal-code, city-line and spouse-name texts of printouts and summaries.
#include "print/client_texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vt {
namespace {

TEST(ClientTexts, BookedByText) {
  struct Case {
    std::string stamp;
    bool showDate;
    std::string text;
  };
  const Case cases[] = {
      {"ANN", true, "ANN"},
      {"ANN", false, "ANN"},
      {"ANN\x92" "12/01/09", true, "ANN on 12/01/09"},
      {"ANN\x92" "12/01/09", false, "ANN"},
      {"ANN\x92", true, "ANN"},                       // an empty date part
      {"ANN\x92" "12/01/09\x92" "x", true, "ANN on 12/01/09"},  // the date ends at the next mark
      {"", true, ""},
  };
  for (const Case& c : cases) {
    Settings s;
    s.ShowDateBooked = c.showDate;
    EXPECT_EQ(BOOKEDBYTEXT(c.stamp, s), c.text) << c.stamp << " " << c.showDate;
  }
}

TEST(ClientTexts, PostalCodes) {
  struct Case {
    std::string picture;
    bool uk;
    std::string code;
    std::string text;
  };
  const Case cases[] = {
      {"@R 99999-9999", false, "12345     ", "12345"},
      {"@R 99999-9999", false, "123456789 ", "12345-6789"},
      {"@R 99999-9999", false, "123456", "12345-6   "},  // six digits get the hyphen too
      {"@R 99999-9999", false, "", "     "},             // an empty code is formatted, not the record's
      {"@R! A9A 9A9", false, "k1a0b1", "K1A 0B1"},
      {"@R! A9A 9A9", false, "k1a", "K1A    "},          // any length
      {"@R! A9A 9A9", false, "k1a0b1xyz", "K1A 0B1"},
      {"@R 99999-9999", true, "SW1A1AA", "SW1A 1AA"},
      {"@R 99999-9999", true, "SW1A 1AA", "SW1A  1AA"},  // always split after the fourth character
      {"@R 99999-9999", true, "M11AE", "M11A E"},
      {"@R 99999-9999", true, "", ""},
  };
  for (const Case& c : cases) {
    Settings s;
    s.cZipPicture = c.picture;
    s.lIsUnitedKingdom = c.uk;
    ClientRecord client;
    client.zipCode = "999999999 ";
    EXPECT_EQ(FORMATZIPCODE(client, s, c.code), c.text) << c.picture << " [" << c.code << "]";
  }
  Settings s;
  ClientRecord client;
  client.zipCode = "123456789 ";
  EXPECT_EQ(FORMATZIPCODE(client, s), "12345-6789");  // no argument: the record's own code
}

TEST(ClientTexts, CityStateZip) {
  Settings s;
  ClientRecord c;
  c.city = "Boston              ";
  c.state = "MA ";
  c.zipCode = "02134     ";
  EXPECT_EQ(CITYSTATEZIP(c, s), "Boston, MA   02134");  // three blanks after a two-letter state
  c.city = "";
  EXPECT_EQ(CITYSTATEZIP(c, s), ", MA   02134");
  c.state = "   ";
  EXPECT_EQ(CITYSTATEZIP(c, s), "  02134");
  c.zipCode = "";
  EXPECT_EQ(CITYSTATEZIP(c, s), "       ");  // blanks only: callers treat it as empty
}

TEST(ClientTexts, SpouseLastName) {
  ClientRecord c;
  c.lastName = "Smith     ";
  c.spouseLast = "smith ";
  EXPECT_EQ(SPOUSELASTNAME(c), "");
  c.spouseLast = "Jones  ";
  EXPECT_EQ(SPOUSELASTNAME(c), "Jones  ");  // as stored
  c.spouseLast = "";
  EXPECT_EQ(SPOUSELASTNAME(c), "");
  c.lastName = "";
  c.spouseLast = "  ";
  EXPECT_EQ(SPOUSELASTNAME(c), "");
}

}  // namespace
}  // namespace vt
