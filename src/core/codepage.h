#pragma once
// The program's code page. Every text the program stores or exchanges is an 8-bit byte string in
// the OEM code page 437, byte for byte as it stands in the files; the day record's control bytes
// (174, 179, 231, ...) are single bytes. Unicode exists only at the GUI boundary, and this is the
// one table that converts between the two.

#include <string>
#include <string_view>

namespace vt {

// A value keeps its kind across every boundary, and each crossing gives it its kind once:
// - Text shown to a person (a name, a caption, a note) is the code page's: toQt/fromQt at the
//   screen, toUtf8 into the files other programs read.
// - The name of a file or folder is the file system's bytes, never converted: pathFromQt/pathToQt
//   (core/qt_text.h) at a dialog, the settings reader's written path for a settings value;
//   shownPath where such a name is shown.
// - A secret (a mail log-in, a password) is the bytes its peer checks, which are UTF-8: the
//   settings reader's secret value; it is never shown.

// The Unicode character a code-page byte shows as. Bytes 0..31 and 127 are the control
// characters of the same value, so CR, LF and TAB survive the trip.
char16_t cp437ToUnicode(unsigned char byte);

// The code-page byte for a Unicode character; false when code page 437 cannot hold it.
bool unicodeToCp437(char32_t ch, unsigned char& byte);

// Appends the byte for `ch`, or `replacement` when the code page cannot hold it; false then.
bool appendCp437(char32_t ch, std::string& out, char replacement);

// Appends the UTF-8 bytes of one Unicode character.
void appendUtf8(std::string& out, char32_t ch);

// Whole texts, as UTF-8 on the Unicode side. fromUtf8 replaces every character the code page
// cannot hold (and every malformed sequence) by `replacement` and clears *ok when it did so.
std::string toUtf8(std::string_view text);
// toUtf8 of `text` appended to `out` (an export converts every record into one buffer).
void appendToUtf8(std::string& out, std::string_view text);
std::string fromUtf8(std::string_view utf8, char replacement = '?', bool* ok = nullptr);

// Decodes the UTF-8 sequence at `i`: its length, 0 when it is not valid there.
size_t utf8Sequence(std::string_view bytes, size_t i, char32_t& ch);
// Whether the bytes are valid UTF-8 (plain ASCII is; overlong forms and surrogates are not).
bool isValidUtf8(std::string_view bytes);
// Cuts a text in UTF-8 to at most `most` bytes, never in the middle of a character: what is kept
// is UTF-8 still.
void cutUtf8(std::string& utf8, size_t most);

// Text that may have been written either way (a file a text editor saved, a name of the file
// system, a note of an older version): valid UTF-8 taken as UTF-8, anything else as the code
// page. To UTF-8, and to the code page (fromUtf8's replacements for what it cannot hold).
std::string eitherToUtf8(std::string_view bytes);
std::string eitherToCodePage(std::string_view bytes);

// The name of a file or folder (the file system's bytes) as text shown to a person.
inline std::string shownPath(std::string_view path) { return eitherToCodePage(path); }

}  // namespace vt
