#pragma once
// The product's names as every caption, title and message shows them. They start with built-in
// defaults and may be replaced by a small text file in the start folder, "VTLVINF.DLL" (a plain
// text file despite its name), read once at start; nothing changes them afterwards.
//
// One statement a line, recognised by a keyword anywhere in the line's key form (upper case,
// blanks removed): "SYSTEMNAME=", "SYSTEMSHORTNAME=", "SYSTEMWEBSITE=", "SYSTEMWEBPAGE=" and
// "SYSTEMEMAIL=", tested in that order. The value is the second piece of the trimmed line cut at
// "=" (a run of "=" counting as one), trimmed, case kept; the short-name line's third piece is
// the About box's font size. Lines whose key form begins with one of "*/@$#%" are comments; a
// later statement for the same value wins.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

struct Branding {
  std::string System_Name = "Vantrel Appointment Manager";
  std::string System_ShortName = "Vantrel";
  int System_ShortName_Fontsize = 20;
  std::string System_WebPage;
  std::string System_EMail;
};

inline constexpr const char* kBrandingFileName = "VTLVINF.DLL";

// The process-wide values (the defaults until VAR_CONFIGURE has run).
const Branding& branding();

// Puts values in place (tests; the start-up uses VAR_CONFIGURE).
void installBranding(Branding values);

// The fixed beginning by which a text is known to hold the support address `System_EMail`: its
// mailbox, the at sign and the first four characters of its domain ("help@vantrel.example" gives
// "help@vant"). Empty, matching nothing, when the address is empty or has no mailbox.
std::string supportAddressBeginning(std::string_view supportAddress);

// The values a branding text gives, starting from the defaults.
Branding parseBranding(std::string_view text);

// The lines of a text as the reader takes them: CR LF (or LF) ends a line, and a line longer than
// 254 characters is broken into pieces of at most 254, at the last blank where there is one.
std::vector<std::string> brandingLines(std::string_view text);

// Creates the values with their defaults and applies the branding file of `startFolder` (its
// name matched without regard to case; a missing or unreadable file changes nothing, and a link,
// pipe or huge file under the name is refused with an alert). The short name then titles the
// console and the boxes.
void VAR_CONFIGURE(const std::filesystem::path& startFolder);

}  // namespace vt
