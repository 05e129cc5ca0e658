#pragma once
// How names, addresses, telephone numbers and notes are tidied before they are stored. These
// rules decide how client data look in the tables, on printouts and in exports, so they are
// exact to the character, quirks included: the address rules apply to names too ("de la" turns
// into "De Lane"), and a digit starts a new word ("3Rd").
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

// The formaliser of names and addresses: PROPER, then removal of every character whose upper-case
// form occurs in `strip` (pass upper-case letters), street and name abbreviations (St., Ave.,
// Lane, Road, Court, Blvd., II, III, IV, Jr.), post-office and rural-route prefixes (P.O., P.O.
// Box, RR), compass suffixes (NE, NW, SE, SW), and a full stop after a single trailing character
// ("John Q."). A name's one-letter prefix keeps the capital after it ("O'Sullivan-Byrne",
// "D'Souza"), a possessive's "s" is lower case ("Ann's Way"), and an article after a house
// number keeps its capital ("1 A St.", "12 The Crescent"). "" for an empty or blank text.
std::string TEXTPARSER(std::string_view text, std::string_view strip = {});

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
