#pragma once
// How the program's texts become a message's texts, and the private folder for the files a
// message takes along.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/codepage.h"  // isValidUtf8

namespace vt {

// UTF-8 for a mail: a text that is valid UTF-8 stays as it is (templates and announcement files
// are read that way), any other is taken as code page 437 and converted.
std::string mailText(std::string_view text);

// An HTML text (UTF-8) as a reader of plain text sees it, what a browser shows, each link's address
// after its text ("our menu <https://...>"). A text nested deeper than kHtmlNestingLimit is
// flattened instead of read.
std::string htmlPlainText(const std::string& html);

// The text of a file the office wrote for mailings (templates, announcements) as UTF-8: valid
// UTF-8 as it stands, anything else read as Windows-1252.
std::string mailFileText(std::string bytes);
// Such a file read whole through the safe reader (tables::readRegularFile: never through a link,
// never from a pipe, never a huge file). Nothing when it was not read; `error` (when given) then
// holds why (errno).
std::optional<std::string> readMailFile(const std::filesystem::path& path, int* error = nullptr);

// A template of the data folder ("ERemind.Txt", "EConfirm.Txt"), its name matched without regard to
// case: its text as a mail's (empty when there is none, or it is empty or cannot be read), or,
// when a link, pipe or huge file stands under the name, nothing read and the alert that says so.
struct MailTemplate {
  std::string text;
  std::string refusal;
  bool refused() const { return !refusal.empty(); }
};
MailTemplate readMailTemplate(const std::filesystem::path& folder, std::string_view name);

// Writes a file only this user can read; false when it cannot be written whole.
bool writePrivateMailFile(const std::filesystem::path& path, std::string_view bytes);

// A folder only this user can enter (0700) in the system's temporary folder, made on first use
// and removed with everything in it when the program ends.
std::string privateMailFolder();

}  // namespace vt
