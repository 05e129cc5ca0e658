#pragma once
// How names, addresses, telephone numbers and notes are tidied before they are stored. These
// rules decide how client data look in the tables, on printouts and in exports, so they are
// exact to the character, quirks included ("3Rd": a digit starts a new word). The street words
// and the post-office and compass rules belong to address lines: a person's name keeps its words
// ("de la Cruz" stays "De La Cruz", never "De Lane Cruz"), and so does a town's.
//
// All functions are pure: no state, no settings; safe on any thread.

#include <string>
#include <string_view>

namespace vt {

// Proper case: each word capitalised after any of the word separators, runs of blanks shrunk to
// one, the small words (and, an, a, for, the, to, is, on, of, or) kept lower case inside the text,
// "Mc" followed by a capital. The result is exactly `width` characters (default: the length of the
// text without leading and trailing blanks), so each blank a run lost comes back at the end.
// "" for an empty or blank text, whatever the width.
std::string PROPER(std::string_view text);
std::string PROPER(std::string_view text, long width);

// What a formalised text is, which decides the rules it gets.
enum class TextKind {
  Address,  // an address line: every rule
  Place,    // a town, city or county: no street words, no post-office or compass rules
  Name,     // a person's name: as a place, and every word keeps its capital ("Thi An", "John A Smith")
};

// The formaliser of names and addresses: PROPER, then removal of every character whose upper-case
// form occurs in `strip` (pass upper-case letters), the name suffixes (II, III, IV, Jr.) and, on
// an address line, the street words (St., Ave., Lane, Road, Court, Blvd.; "La" as Lane only as the
// line's last word, "8 La Brea Ave." keeps its article), the post-office and
// rural-route prefixes (P.O., P.O. Box, RR) and the compass suffixes (NE, NW, SE, SW); a full
// stop after a single trailing character ("John Q."). A name's one-letter prefix keeps the capital
// after it ("O'Sullivan-Byrne", "D'Souza"), a possessive's "s" is lower case ("Ann's Way"), and on
// an address line an article after a house number keeps its capital ("1 A St.", "12 The
// Crescent"). "" for an empty or blank text.
std::string TEXTPARSER(std::string_view text, std::string_view strip = {}, TextKind kind = TextKind::Address);

// A block of free text cleaned for storing: end-of-file marks removed, every run of blanks made
// one blank, tabs, line breaks, blanks, soft line breaks (141), end-of-file marks and escapes
// cut from both ends.
std::string MEMOTRIM(std::string_view text);

// Custom-field values are joined by a separator byte (219). The text without leading and trailing
// blanks and with its trailing run of separators cut to one, or to none with `cutAll`. A separator
// of more than one character never matches. "" for a text of separators only.
inline constexpr std::string_view kValueSeparator = "\xDB";
std::string TOKENTRIM(std::string_view text, std::string_view separator = kValueSeparator,
                      bool cutAll = false);

// The text without every character that occurs in `chars` (case-sensitive).
std::string STRIPCHAR(std::string_view text, std::string_view chars);
// The text from its first character that does not occur in `chars`.
std::string LSTRIPCHAR(std::string_view text, std::string_view chars);
// Leading blanks moved to the end / trailing blanks moved to the front; the length stays.
std::string LJUST(std::string_view text);
std::string RJUST(std::string_view text);

}  // namespace vt
