#pragma once
// The client codes the program makes, in one place: every maker of a code for a new client (the
// client editor, the comma-separated import, the dBase import) builds its prefix here from a name
// and its own set of dropped characters, and the tax program's import its code from a client
// number. What may stand in a code is therefore known here too, and the reading of the codes the
// office's data still name (codes_in_use.h) takes its notion of a code from it: a code a maker
// can give a new client is recognised wherever a day, a to-do list or a claim holds it.
//
// A code is 8 characters: a prefix of 4 and a counter of 4 digits.

#include <string>
#include <string_view>

namespace vt::client_codes {

// The characters each maker drops from a name (by their capital form) before its first four make
// the prefix. The editor's and the comma-separated import's sets drop every blank and punctuation
// mark below "0"; the dBase import's keeps "+", ",", "." (and "`", "|", the backslash).
inline constexpr std::string_view kEditorStrip = "AEIOU !#$%^&*()_+-={}[]'|\\/:;<>,.?~@\"";
inline constexpr std::string_view kCsvStrip = "AEIOU !@#$%^&*()_+-={}[]'`|\\/:;<>,.?~\"";
inline constexpr std::string_view kDBaseStrip = " AEIOU'~!@#$%^&*()<>/?;:{}[]=-_\"";
// What no code holds whatever the maker: the day text's token and field ends. A code holding one
// would be cut there in every day that books it.
inline constexpr std::string_view kNeverInACode = "\xAE\xB3";

// The four-character prefix of the codes made for `name` (last name, then first name, as one
// text): its first four characters, in capitals, that `strip` does not drop, padded with "0".
std::string prefixOf(std::string_view name, std::string_view strip);

// The tax program's client code: `importPrefix` and the client number without its blanks, padded
// with "0" between them to 8 characters, in capitals; empty when it does not fit in 8 characters or
// holds a character no code holds.
std::string taxProgramCode(std::string_view number, std::string_view importPrefix);

// Whether a character (in its capital form) can stand in the prefix of a code a maker gives a new
// client: one that at least one maker's set keeps. The codes the tax program's import takes from
// its client numbers are given, not chosen; one a maker could also choose has such a prefix.
bool mayStandInAPrefix(unsigned char capital);

// Whether a byte of a code is a letter (of any alphabet the code page holds: "\x8E" A-umlaut, "\xE1"
// sharp s, "\xE0" alpha) or a digit: what of a code may name a file, and what a code another office
// sends may hold.
bool isLetterOrDigit(unsigned char c);

}  // namespace vt::client_codes
