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

// A text file the office wrote for mailings (templates, announcements) as UTF-8: valid UTF-8 as it
// stands, anything else read as Windows-1252. Nothing when the file cannot be read.
std::optional<std::string> readMailFile(const std::filesystem::path& path);

// Writes a file only this user can read; false when it cannot be written whole.
bool writePrivateMailFile(const std::filesystem::path& path, std::string_view bytes);

// A folder only this user can enter (0700) in the system's temporary folder, made on first use
// and removed with everything in it when the program ends.
std::string privateMailFolder();

}  // namespace vt
