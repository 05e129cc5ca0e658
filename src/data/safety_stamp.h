#pragma once
// The name every safety copy carries: the day as yyyymmdd, "-", the seconds since midnight rounded
// to a whole number ("20240305-101" for 00:01:40.6 on 5 March 2024). The repair tools, the
// rebuild, the purge and the import each put their copies under such a name, so a folder of
// copies reads in the order they were made.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/date.h"

namespace vt {

std::string safetyStamp(Date day, double secondsSinceMidnight);
// The stamp of this moment (local time).
std::string safetyStampNow();

// Makes `folder` the user's own, closed to other accounts (tables::makePrivateFolder);
// std::filesystem::filesystem_error when it cannot be made, or when it is a link or another
// account's folder: no copy of the user's goes there.
void makeCopiesFolder(const std::filesystem::path& folder);

// The stamp, or the stamp with "-2", "-3", ... added when a copy named prefix + "-" + stamp with any
// of the extensions exists already in `folder` for any of the prefixes (copies of one run share a
// stamp). The folder is made by makeCopiesFolder (its errors reach the caller).
std::string freeSafetyStamp(const std::filesystem::path& folder, std::initializer_list<std::string_view> prefixes,
                            const std::string& stamp,
                            std::initializer_list<std::string_view> extensions = {".DBF", ".FPT", ".DBT", ".CDX", ".Txt"});

// `folder` / (prefix + "-" + stamp), or with "-2", "-3", ... added when a file of that name with
// any of `extensions` exists already, so a second copy within one second never replaces the
// first. The folder is made by makeCopiesFolder (its errors reach the caller).
std::filesystem::path freeSafetyName(const std::filesystem::path& folder, std::string_view prefix,
                                     const std::string& stamp,
                                     std::initializer_list<std::string_view> extensions = {".DBF", ".FPT", ".DBT", ".CDX", ".Txt"});

}  // namespace vt
