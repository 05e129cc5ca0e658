#pragma once
// File names inside a data folder are matched without regard to letter case: a folder copied
// from another system may hold "VTLDATA.DBF" where the program asks for "VTLData.DBF". Files we
// create keep the spelling they are given.

#include <filesystem>
#include <string_view>

namespace vt::tables {

// The existing file whose name matches `path`'s file name case-insensitively in its folder
// (the exact spelling first); `path` itself when none exists.
std::filesystem::path resolveCase(const std::filesystem::path& path);
bool existsAnyCase(const std::filesystem::path& path);
// Removes the file of any letter case; true when one was removed.
bool removeAnyCase(const std::filesystem::path& path);
// `path` with its extension replaced (".FPT", ".CDX"), matched case-insensitively when a file
// of that name exists; the replacement follows the letter case of the original extension.
std::filesystem::path siblingWithExtension(const std::filesystem::path& path, std::string_view ext);
// Makes the renames done in the folder of `path` durable, in the order they were made.
void syncFolderOf(const std::filesystem::path& path);

}  // namespace vt::tables
