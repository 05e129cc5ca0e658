#include "mail/mail_text.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/quit.h"
#include "core/codepage.h"

namespace vt {

std::string mailText(std::string_view text) { return isValidUtf8(text) ? std::string(text) : toUtf8(text); }

namespace {

std::string& folderPath() {
  static std::string path;
  return path;
}

void removeFolder() {
  std::error_code ec;
  if (!folderPath().empty()) std::filesystem::remove_all(folderPath(), ec);
}

}  // namespace

std::string privateMailFolder() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::error_code ec;
  if (!folderPath().empty() && std::filesystem::is_directory(folderPath(), ec)) return folderPath();
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "vantrel-mail-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(removeFolder);
    quitHooks().beforeEnd.push_back(removeFolder);
  }
  folderPath() = pattern;
  return pattern;
}

}  // namespace vt
