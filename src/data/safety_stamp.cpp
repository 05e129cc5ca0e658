#include "data/safety_stamp.h"

#include <cerrno>
#include <cmath>
#include <system_error>
#include <ctime>

#include "app/services.h"
#include "platform/tables/folder.h"

namespace vt {

namespace fs = std::filesystem;

std::string safetyStamp(Date day, double secondsSinceMidnight) {
  return DTOS(day) + "-" + std::to_string(std::lround(secondsSinceMidnight));
}

std::string safetyStampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return safetyStamp(Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                     local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec);
}

void makeCopiesFolder(const fs::path& folder) {
  // The copies are the user's own: the folder is closed to every other account, and one that is a
  // link or another account's is never written into.
  if (tables::makePrivateFolder(folder)) return;
  const int error = errno;
  throw fs::filesystem_error(refusedPrivateFolder(error) ? "the folder is a link or another account's folder" : "the folder cannot be made",
                             folder, std::error_code(error, std::generic_category()));
}

std::string freeSafetyStamp(const fs::path& folder, std::initializer_list<std::string_view> prefixes,
                            const std::string& stamp, std::initializer_list<std::string_view> extensions) {
  makeCopiesFolder(folder);
  auto taken = [&](const std::string& candidate) {
    for (std::string_view prefix : prefixes)
      for (std::string_view ext : extensions)
        // Names are compared without regard to letter case, as the tables' own are.
        if (fs::exists(tables::resolveCase(folder / (std::string(prefix) + "-" + candidate + std::string(ext)))))
          return true;
    return false;
  };
  std::string free = stamp;
  for (int n = 2; taken(free); ++n) free = stamp + "-" + std::to_string(n);
  return free;
}

fs::path freeSafetyName(const fs::path& folder, std::string_view prefix, const std::string& stamp,
                        std::initializer_list<std::string_view> extensions) {
  return folder / (std::string(prefix) + "-" + freeSafetyStamp(folder, {prefix}, stamp, extensions));
}

}  // namespace vt
