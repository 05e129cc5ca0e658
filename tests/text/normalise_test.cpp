#include "text/normalise.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct TextCase {
  const char* in;
  const char* out;
};

TEST(Proper, Table) {
  const TextCase cases[] = {
      {"  the LORD of the rings  ", "The Lord of the Rings"},
      {"war and peace", "War and Peace"},
      {"a tale of two cities", "A Tale of Two Cities"},  // a small word at the start keeps its capital
      {"a cup of of tea", "A Cup of Of Tea"},           // the second "Of" shared its blank
      {"john  smith", "John Smith "},                   // the dropped blank comes back at the end
      {"o'brien", "O'Brien"},
      {"mcdonald", "McDonald"},
      {"MCDONALD", "McDonald"},
      {"smith-jones", "Smith-Jones"},
      {"john's", "John's"},
      {"john's car", "John's Car"},
      {"3rd avenue", "3Rd Avenue"},  // a digit starts a new word
      {"the cat and the hat", "The Cat and the Hat"},
      {"salt and pepper and", "Salt and Pepper and"},  // matches at the end thanks to the padding
      {"m\x81ller", "M\x81ller"},                       // code-page letters: ü stays lower inside a word
      {"\x81" "ber", "\x9A" "ber"},                     // and is capitalised at the start
      {"", ""},
      {"     ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(vt::PROPER(c.in), c.out) << '"' << c.in << '"';
}

TEST(Proper, WidthPadsCutsAndNeverPadsABlankText) {
  EXPECT_EQ(vt::PROPER("john smith", 15), "John Smith     ");
  EXPECT_EQ(vt::PROPER("john smith", 4), "John");
  EXPECT_EQ(vt::PROPER("  the LORD of the rings  ").size(), 21u);
  EXPECT_EQ(vt::PROPER("   ", 10), "");
  EXPECT_EQ(vt::PROPER("", 10), "");
  EXPECT_EQ(vt::PROPER("abc", 0), "");
}

TEST(TextParser, Table) {
  const struct {
    const char* in;
    const char* strip;
    const char* out;
  } cases[] = {
      {"123 main st", "", "123 Main St."},
      {"100 main st se", "", "100 Main St. SE"},
      {"10 n.e. oak rd", "", "10 N.E. Oak Road"},  // N.E. changes only at the very end
      {"10 oak rd n.e.", "", "10 Oak Road NE"},
      {"1 nelson ave ne", "", "1 Nelson Ave. NE"},   // only the end changes
      {"5 se market st", "", "5 SE Market St."},
      {"po box 55", "", "P.O. Box 55"},
      {"pob 55", "", "P.O. Box 55"},
      {"rr 2 box 7", "", "RR 2 Box 7."},  // prefix, then the full stop after a single character
      {"rr 2 elm st ne", "", "RR 2 Elm St. Ne"},  // only the first edge rule applies
      {"12 st st", "", "12 St. St."},           // occurrences sharing a blank: the loop catches both
      {"7 park avenue", "", "7 Park Ave."},
      {"9 shady ln", "", "9 Shady Lane"},
      {"9 shady ln.", "", "9 Shady Lane"},
      {"4 old rd. north", "", "4 Old Road North"},
      {"2 king ct", "", "2 King Court"},
      {"8 sunset blvd", "", "8 Sunset Blvd."},
      {"henry iii", "", "Henry III"},
      {"henry ii", "", "Henry II"},
      {"henry iv", "", "Henry IV"},
      {"smith , john", "", "Smith, John"},
      {"john q", "", "John Q."},
      {"q", "", "Q."},
      {"apt 5", "", "Apt 5."},
      {"mary smith jr", "", "Mary Smith Jr."},
      {"mcdonald jr", "", "McDonald Jr"},  // the rebuilt "Mc" name loses the blank " Jr " needs
      // A capital after a name's one-letter prefix stays, in each part of a double name; the
      // possessive's "s" goes lower case.
      {"o'shea", "", "O'Shea"},
      {"o'brien's", "", "O'Brien's"},
      {"O'Sullivan-Byrne", "", "O'Sullivan-Byrne"},
      {"byrne-o'sullivan", "", "Byrne-O'Sullivan"},
      {"McDonald-O'Hara", "", "McDonald-O'Hara"},
      {"mcdonald-o'sullivan", "", "McDonald-O'Sullivan"},
      {"o'sullivan mcdonald", "", "O'Sullivan McDonald"},
      {"d'souza", "", "D'Souza"},
      {"d'angelo", "", "D'Angelo"},
      {"ann's way", "", "Ann's Way"},
      {"it's", "", "It's"},
      // An article after a house number begins the street's name, or is the unit's letter; the
      // other small words join numbers.
      {"1 A St", "", "1 A St."},
      {"12 the crescent", "", "12 The Crescent"},
      {"14 a", "", "14 A."},
      {"12 and 14 high st", "", "12 and 14 High St."},
      {"walk to the park", "", "Walk to the Park"},
      // " La" is the street's type only as the line's last word; inside it, a name's article.
      {"12 de la cruz", "", "12 De La Cruz"},
      {"8 la brea ave", "", "8 La Brea Ave."},
      {"4 rue de la paix", "", "4 Rue De La Paix"},
      {"12 sunset la", "", "12 Sunset Lane"},
      {"12 sunset la ", "", "12 Sunset Lane"},
      {"7 la la", "", "7 La Lane"},
      {"(555) 123-4567", "()- ", "5551234567"},
      {"(555) 123-4567", "()-./[]", "555 1234567"},
      {"()", "()", ""},
      {"", "", ""},
      {"    ", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(vt::TEXTPARSER(c.in, c.strip), c.out) << '"' << c.in << '"';
}

// The same typing as a person's name, a town and an address line: street words, post-office and
// compass rules are an address line's; a name keeps every word with its capital.
TEST(TextParser, NamesAndPlacesKeepTheirWords) {
  using vt::TextKind;
  struct Case {
    const char* in;
    const char* asName;
    const char* asPlace;
    const char* asAddress;
  };
  const Case cases[] = {
      {"maria de la cruz", "Maria De La Cruz", "Maria De La Cruz", "Maria De La Cruz"},
      {"de la rosa", "De La Rosa", "De La Rosa", "De La Rosa"},
      {"jean de la fontaine", "Jean De La Fontaine", "Jean De La Fontaine", "Jean De La Fontaine"},
      {"la fontaine", "La Fontaine", "La Fontaine", "La Fontaine"},
      {"ann st clair", "Ann St Clair", "Ann St Clair", "Ann St. Clair"},
      {"rd jones", "Rd Jones", "Rd Jones", "Rd Jones"},
      {"kim ct lee", "Kim Ct Lee", "Kim Ct Lee", "Kim Court Lee"},
      {"anna ave", "Anna Ave", "Anna Ave", "Anna Ave."},
      {"nguyen thi an", "Nguyen Thi An", "Nguyen Thi an", "Nguyen Thi an"},
      {"john a smith", "John A Smith", "John a Smith", "John a Smith"},
      {"lam van to", "Lam Van To", "Lam Van to", "Lam Van to"},
      {"po chun", "Po Chun", "Po Chun", "P.O. Chun"},
      {"rr martin", "Rr Martin", "Rr Martin", "RR Martin"},
      {"kim se", "Kim Se", "Kim Se", "Kim SE"},
      {"isle of palms", "Isle Of Palms", "Isle of Palms", "Isle of Palms"},
      {"port st lucie", "Port St Lucie", "Port St Lucie", "Port St. Lucie"},
      {"mary smith jr", "Mary Smith Jr.", "Mary Smith Jr.", "Mary Smith Jr."},
      {"henry iii", "Henry III", "Henry III", "Henry III"},
      {"john q", "John Q.", "John Q.", "John Q."},
      {"o'brien's", "O'Brien's", "O'Brien's", "O'Brien's"},
      {"mcdonald-o'sullivan", "McDonald-O'Sullivan", "McDonald-O'Sullivan", "McDonald-O'Sullivan"},
      {"12 the crescent", "12 The Crescent", "12 the Crescent", "12 The Crescent"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vt::TEXTPARSER(c.in, {}, TextKind::Name), c.asName) << '"' << c.in << "\" as a name";
    EXPECT_EQ(vt::TEXTPARSER(c.in, {}, TextKind::Place), c.asPlace) << '"' << c.in << "\" as a place";
    EXPECT_EQ(vt::TEXTPARSER(c.in), c.asAddress) << '"' << c.in << "\" as an address line";
  }
}

TEST(TextParser, SafeFromSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&wrong, t] {
      for (int i = 0; i < 2000; ++i)
        if (vt::TEXTPARSER("100 main st se") != "100 Main St. SE") ++wrong[static_cast<size_t>(t)];
    });
  for (auto& th : threads) th.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}

TEST(MemoTrim, Table) {
  const TextCase cases[] = {
      {"\r\n  Call   back \r\n\r\n", "Call back"},
      {"\t\x8D" "a  b\x1A" "c\x1B", "a bc"},    // soft line break, end-of-file mark and escape
      {"line one\r\n\r\n  line two", "line one\r\n\r\n line two"},  // inner breaks stay
      {"a\t\tb", "a\t\tb"},                        // tabs inside are not touched
      {"\r\n \t\x1A\x1B\x8D ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(vt::MEMOTRIM(c.in), c.out) << '"' << c.in << '"';
}

TEST(TokenTrim, Table) {
  const struct {
    const char* in;
    const char* sep;
    bool cutAll;
    const char* out;
  } cases[] = {
      {"a\xDB" "b\xDB\xDB\xDB", "\xDB", false, "a\xDB" "b\xDB"},
      {"a\xDB" "b\xDB\xDB\xDB", "\xDB", true, "a\xDB" "b"},
      {"  a\xDB" "b  ", "\xDB", false, "a\xDB" "b"},
      {"\xDB\xDB\xDB", "\xDB", false, ""},
      {"\xDB\xDB\xDB", "\xDB", true, ""},
      {"", "\xDB", false, ""},
      {"a,b,,", ",", false, "a,b,"},
      {"a,,b,,", ",,", false, "a,,b,,"},  // a separator of two characters never matches
  };
  for (const auto& c : cases) EXPECT_EQ(vt::TOKENTRIM(c.in, c.sep, c.cutAll), c.out) << '"' << c.in << '"';
  EXPECT_EQ(vt::TOKENTRIM("x\xDB\xDB"), "x\xDB");
}

TEST(StripChar, Table) {
  const struct {
    const char* in;
    const char* chars;
    const char* strip;
    const char* lstrip;
  } cases[] = {
      {"(555) 123-4567", "()- ", "5551234567", "555) 123-4567"},
      {"Abc", "a", "Abc", "Abc"},  // case-sensitive
      {"000123", "0", "123", "123"},
      {"000", "0", "", ""},
      {"", "0", "", ""},
      {"a-b-c", "", "a-b-c", "a-b-c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vt::STRIPCHAR(c.in, c.chars), c.strip) << c.in;
    EXPECT_EQ(vt::LSTRIPCHAR(c.in, c.chars), c.lstrip) << c.in;
  }
}

TEST(Justify, Table) {
  const struct {
    const char* in;
    const char* left;
    const char* right;
  } cases[] = {
      {"  abc", "abc  ", "  abc"},
      {"abc  ", "abc  ", "  abc"},
      {" a b ", "a b  ", "  a b"},
      {"   ", "   ", "   "},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vt::LJUST(c.in), c.left) << '"' << c.in << '"';
    EXPECT_EQ(vt::RJUST(c.in), c.right) << '"' << c.in << '"';
  }
}

}  // namespace
