#include "mail/mail_text.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/quit.h"
#include "core/codepage.h"

namespace vt {

bool isValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    if (c < 0x80) n = 0;
    else if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) n = 2;
    else if (c >= 0xF0 && c <= 0xF4) n = 3;
    else return false;
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (n == 2) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F)) return false;
    } else if (n == 3) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F)) return false;
    }
    i += n + 1;
  }
  return true;
}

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
