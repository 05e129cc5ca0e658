#include "text/normalise.h"

#include <algorithm>
#include <array>

#include "core/xstring.h"

namespace vt {
namespace {

// The characters after which PROPER starts a new capitalised word.
constexpr std::array<bool, 256> makeSeparators() {
  std::array<bool, 256> set{};
  for (unsigned char c : std::string_view(" ,.;:@&!#()[]{}_-+=\\/'0123456789$\"")) set[c] = true;
  return set;
}
constexpr std::array<bool, 256> kWordSeparators = makeSeparators();

// The characters MEMOTRIM cuts from both ends of a note.
constexpr std::array<bool, 256> makeFillers() {
  std::array<bool, 256> set{};
  for (unsigned char c : {9, 10, 13, 32, 141, 26, 27}) set[c] = true;
  return set;
}
constexpr std::array<bool, 256> kFillers = makeFillers();

bool isSeparator(char c) { return kWordSeparators[static_cast<unsigned char>(c)]; }
bool isFiller(char c) { return kFillers[static_cast<unsigned char>(c)]; }

// Replaces every occurrence, scanning on after each replacement (overlapping occurrences are
// left alone), in place. True when something was replaced.
bool replaceAll(std::string& text, std::string_view from, std::string_view to) {
  size_t p = text.find(from);
  if (p == std::string::npos) return false;
  if (from.size() == to.size()) {
    do {
      text.replace(p, from.size(), to);
      p = text.find(from, p + to.size());
    } while (p != std::string::npos);
    return true;
  }
  text = StrTran(text, from, to);
  return true;
}

bool startsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

struct Rule {
  std::string_view from, to;
};

// The small words, lowered in this order wherever they stand between blanks.
constexpr Rule kSmallWords[] = {{" And ", " and "}, {" An ", " an "}, {" A ", " a "},   {" For ", " for "},
                                {" The ", " the "}, {" To ", " to "}, {" Is ", " is "}, {" On ", " on "},
                                {" Of ", " of "},   {" Or ", " or "}};

// Street and name abbreviations; the first rule that matches is applied and the search starts
// again from the top, which also catches occurrences that shared a blank ("St St"). The street
// words (`street`) apply to address lines only, and " La" only as the line's last word, where it
// is the street's type ("12 Sunset La"): inside a line it is a name's article ("8 La Brea Ave",
// "4 Rue De La Paix", "12 De La Cruz").
struct Abbreviation {
  std::string_view from, to;
  bool street = false;
  bool lastWord = false;
};
constexpr Abbreviation kAbbreviations[] = {
    {"  ", " "},                {" ,", ","},                 {"'S", "'s"},
    {" St ", " St. ", true},    {" Ave ", " Ave. ", true},   {" Avenue ", " Ave. ", true},
    {" Ln. ", " Lane ", true},  {" Ln ", " Lane ", true},    {" Rd. ", " Road ", true},
    {" Rd ", " Road ", true},   {" Ct ", " Court ", true},   {" Blvd ", " Blvd. ", true},
    {" La ", " Lane ", true, true}, {" Iii ", " III "},          {" Ii ", " II "},
    {" Iv ", " IV "},           {" Jr ", " Jr. "}};

enum class Where { Start, End, Everywhere };
struct EdgeRule {
  Where where;
  std::string_view from, to;
};

// Post-office and rural-route prefixes and compass suffixes: only the first that applies.
constexpr EdgeRule kEdgeRules[] = {
    {Where::Start, "Rr ", "RR "},       {Where::Start, "Po ", "P.O. "},   {Where::Start, "Pob ", "P.O. Box "},
    {Where::End, " Ne", " NE"},         {Where::End, " Nw", " NW"},       {Where::End, " Se", " SE"},
    {Where::End, " Sw", " SW"},         {Where::End, " N.E.", " NE"},     {Where::End, " N.W.", " NW"},
    {Where::End, " S.E.", " SE"},       {Where::End, " S.W.", " SW"},     {Where::Everywhere, " Ne ", " NE "},
    {Where::Everywhere, " Nw ", " NW "}, {Where::Everywhere, " Se ", " SE "}, {Where::Everywhere, " Sw ", " SW "}};

bool isLetter(char c) { return upperByte(static_cast<unsigned char>(c)) != lowerByte(static_cast<unsigned char>(c)); }

// "'S" becomes "'s" ("Ann'S Way", "It'S"), except after a name's one-letter prefix: O'Sullivan
// and D'Souza keep their capital, also as a part of a double name ("Byrne-O'Sullivan"). True
// when something was lowered.
bool lowerPossessives(std::string& text) {
  bool lowered = false;
  for (size_t p = text.find("'S"); p != std::string::npos; p = text.find("'S", p + 2)) {
    const bool prefix = p >= 1 && isLetter(text[p - 1]) && (p == 1 || !isLetter(text[p - 2]));
    if (prefix) continue;
    text[p + 1] = 's';
    lowered = true;
  }
  return lowered;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// PROPER keeps the small words lower case; after a house number an article begins the street's
// name or is the unit's letter ("12 The Crescent", "1 A St."), so it gets its capital back. The
// other small words join numbers ("12 and 14", "2 to 4") and stay as they are.
void capitaliseAfterNumbers(std::string& text) {
  static constexpr std::string_view kArticles[] = {" a ", " an ", " the "};
  for (size_t p = text.find(' '); p != std::string::npos; p = text.find(' ', p + 1)) {
    size_t start = p;
    while (start > 0 && isDigit(text[start - 1])) --start;
    if (start == p || (start > 0 && text[start - 1] != ' ')) continue;
    const size_t end = text.find(' ', p + 1);
    if (end == std::string::npos) break;
    const std::string_view word = std::string_view(text).substr(p, end - p + 1);
    if (std::find(std::begin(kArticles), std::end(kArticles), word) != std::end(kArticles))
      text[p + 1] = static_cast<char>(upperByte(static_cast<unsigned char>(text[p + 1])));
  }
}

// PROPER keeps its small words lower case, as in a title; in a person's name each is a name or an
// initial ("Nguyen Thi An", "John A Smith") and gets its capital back.
void capitaliseEveryWord(std::string& text) {
  for (size_t p = 1; p < text.size(); ++p)
    if (text[p - 1] == ' ') text[p] = static_cast<char>(upperByte(static_cast<unsigned char>(text[p])));
}

void applyFirstEdgeRule(std::string& text) {
  for (const auto& r : kEdgeRules) {
    switch (r.where) {
      case Where::Start:
        if (startsWith(text, r.from)) {
          text.replace(0, r.from.size(), r.to);
          return;
        }
        break;
      case Where::End:
        if (endsWith(text, r.from)) {
          text.replace(text.size() - r.from.size(), r.from.size(), r.to);
          return;
        }
        break;
      case Where::Everywhere:
        if (replaceAll(text, r.from, r.to)) return;
        break;
    }
  }
}

}  // namespace

namespace {

// The text without its leading and trailing blanks, as a view (AllTrim without a copy).
std::string_view withoutOuterBlanks(std::string_view text) {
  text = RTrimmed(text);
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

}  // namespace

std::string PROPER(std::string_view text) { return PROPER(text, static_cast<long>(withoutOuterBlanks(text).size())); }

std::string PROPER(std::string_view text, long width) {
  const std::string work = Lower(withoutOuterBlanks(text));
  if (work.empty()) return {};
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;

  std::string out;
  out.reserve(std::max(w, work.size()) + 2);
  bool capitalise = true;
  for (size_t i = 0; i < w && i < work.size(); ++i) {
    const char c = work[i];
    if (i > 0 && c == ' ' && work[i - 1] == ' ') continue;  // a run of blanks becomes one
    if (i > 0 && c == 'c' && !out.empty() && out.back() == 'M') {  // McDonald
      out += c;
      capitalise = true;
    } else if (isSeparator(c)) {
      out += c;
      capitalise = true;
    } else {
      out += capitalise ? static_cast<char>(upperByte(static_cast<unsigned char>(c))) : c;
      capitalise = false;
    }
  }
  // Two trailing blanks let the word rules below match at the very end as well.
  out += "  ";
  replaceAll(out, "'S ", "'s ");
  // A small word stands between two blanks: a text of one word has none.
  if (out.find(' ') < out.size() - 2)
    for (const auto& r : kSmallWords) replaceAll(out, r.from, r.to);
  // Cut or padded to the width in place (PadR without a copy).
  if (out.size() >= w)
    out.resize(w);
  else
    out.append(w - out.size(), ' ');
  return out;
}

std::string TEXTPARSER(std::string_view text, std::string_view strip, TextKind kind) {
  std::string t = PROPER(text);
  if (RTrimmed(t).empty()) return {};

  if (!strip.empty()) {
    std::string kept;
    kept.reserve(t.size());
    for (char c : t)
      if (strip.find(static_cast<char>(upperByte(static_cast<unsigned char>(c)))) == std::string_view::npos)
        kept += c;
    t = std::move(kept);
  }
  t += ' ';
  if (startsWith(t, "O'") || startsWith(t, "Mc")) t = t.substr(0, 2) + PROPER(std::string_view(t).substr(2));

  const bool addressLine = kind == TextKind::Address;
  // Every rule but "'S" needs a blank before the blank just added, and every edge rule a blank:
  // a text of one word (most names, towns and every telephone number) skips them.
  const bool oneWord = t.find(' ') == t.size() - 1;
  if (!oneWord && kind == TextKind::Name) capitaliseEveryWord(t);
  if (!oneWord && addressLine) capitaliseAfterNumbers(t);
  for (bool again = !oneWord || t.find("'S") != std::string::npos; again;) {
    again = false;
    for (const Abbreviation& r : kAbbreviations) {
      if (r.street && !addressLine) continue;
      if (r.lastWord) {
        // The text ends in the blank added above.
        if (!endsWith(t, r.from)) continue;
        t.replace(t.size() - r.from.size(), r.from.size(), r.to);
        again = true;
        break;
      }
      if (r.from == "'S" ? lowerPossessives(t) : replaceAll(t, r.from, r.to)) {
        again = true;
        break;
      }
    }
  }
  {
    // AllTrim in place.
    const std::string_view kept = withoutOuterBlanks(t);
    const size_t lead = static_cast<size_t>(kept.data() - t.data());
    t.resize(lead + kept.size());
    t.erase(0, lead);
  }
  if (addressLine && t.find(' ') != std::string::npos) applyFirstEdgeRule(t);

  // A single trailing character is an initial or a unit: "John Q." (a lone character too).
  const size_t lastBlank = RAt(" ", t);
  if (!t.empty() && lastBlank == t.size() - 1) t += '.';
  return t;
}

std::string MEMOTRIM(std::string_view text) {
  std::string t;
  t.reserve(text.size());
  for (char c : text) {
    if (c == '\x1A') continue;
    if (c == ' ' && !t.empty() && t.back() == ' ') continue;
    t += c;
  }
  size_t first = 0;
  while (first < t.size() && isFiller(t[first])) ++first;
  if (first == t.size()) return {};
  size_t last = t.size();
  while (last > first && isFiller(t[last - 1])) --last;
  return t.substr(first, last - first);
}

std::string TOKENTRIM(std::string_view text, std::string_view separator, bool cutAll) {
  std::string t = AllTrim(text);
  if (separator.size() != 1) return t;
  size_t keep = t.size();
  while (keep > 0 && t[keep - 1] == separator[0]) --keep;
  if (keep == 0) return {};
  if (!cutAll && keep < t.size()) ++keep;
  t.resize(keep);
  return t;
}

std::string STRIPCHAR(std::string_view text, std::string_view chars) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (chars.find(c) == std::string_view::npos) out += c;
  return out;
}

std::string LSTRIPCHAR(std::string_view text, std::string_view chars) {
  size_t p = text.find_first_not_of(chars);
  return p == std::string_view::npos ? std::string() : std::string(text.substr(p));
}

std::string LJUST(std::string_view text) { return PadR(LTrim(text), text.size()); }

std::string RJUST(std::string_view text) { return PadL(RTrim(text), text.size()); }

}  // namespace vt
