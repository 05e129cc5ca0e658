#include "app/system_log.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/date.h"
#include "core/xstring.h"
#include "platform/tables/file.h"
#include "platform/tables/folder.h"

namespace vt {

std::string currentTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                local.tm_sec);
  return buffer;
}

bool writeWholeFile(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

namespace {

bool writeInPlace(tables::FileInPlace& out, std::string_view bytes, unsigned mode) {
  const bool written = out.fd() >= 0 && ::fchmod(out.fd(), static_cast<mode_t>(mode)) == 0 && writeWholeFile(out.fd(), bytes);
  if (!written) {
    out.discard();
    return false;
  }
  return out.commit();
}

}  // namespace

bool replaceFileWhole(const std::filesystem::path& file, std::string_view bytes, unsigned mode) {
  // A name of its own beside the file (stations sharing the folder may write at the same moment,
  // with the same process number), then one rename: the file is always whole.
  tables::FileInPlace out(file);
  return writeInPlace(out, bytes, mode);
}

bool replaceFileWhole(int folder, const std::string& name, std::string_view bytes, unsigned mode) {
  tables::FileInPlace out(folder, name);
  return writeInPlace(out, bytes, mode);
}

namespace {

// An event's text is the program's (the code page), and a file or folder name in it (a path, the
// table engine's words naming a file) stands as the file system holds it; to UTF-8 without a loss:
// each character is read as UTF-8 where its bytes make one of two bytes or more, otherwise as the
// code page. A text of the code page alone reads so as toUtf8 gives it, unless a box-drawing
// character or "ß" happens to spell one of UTF-8 with the accented letters after it ("ßüé"),
// which no name or word of an office holds.
std::string namesAndTextToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  char32_t ch;
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : utf8Sequence(bytes, i, ch);
    if (length > 1) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      appendUtf8(out, cp437ToUnicode(static_cast<unsigned char>(bytes[i])));
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string systemLogLine(std::string_view text) {
  // One encoding for the whole file, whatever a caller's text holds: the archive's name in the
  // code page beside the memo file's path as the file system gives it become one line of UTF-8.
  const std::string line = namesAndTextToUtf8(Trim(DTOC(Date::today()) + " @ " + currentTimeText() + " by " +
                                                   runState().cUserName + ": " + std::string(text)));
  // A control byte of the text (a folder's path may hold a line end) is written as "\xHH": no event
  // text forges a line of its own, or hides what follows it.
  std::string escaped;
  escaped.reserve(line.size());
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      escaped += c;
      continue;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    escaped += "\\x";
    escaped += kHex[byte >> 4];
    escaped += kHex[byte & 15];
  }
  return escaped;
}

bool LOGFILEWRITE(std::string_view text) {
  // Date and time of the call, not of the moment the write succeeds.
  const std::string line = systemLogLine(text) + "\r\n";
  const Settings& s = settings();
  if (!s.lSystemLog) return false;
  const std::filesystem::path file = std::filesystem::path(runState().cDataPathName) / "Vantrel.Log";
  for (int attempt = 1; attempt <= s.Lock_Attempts; ++attempt) {
    // The log is every station's: the station that makes it shares it like the folder. It is
    // never written through a link planted under its name.
    const int fd = tables::openSharedFile(file, O_RDWR | O_APPEND);
    if (fd < 0) break;  // no such folder, no right to write, no log file: waiting does not help
    // The whole file's write lock, taken without waiting (a lock of the handle, so that two
    // handles conflict even inside one process, as two stations do), let go as the file closes.
    if (tables::tryLockDescriptor(fd, 0, 0, true)) {
      const bool written = writeWholeFile(fd, line);
      tables::closeDescriptor(fd);
      if (written) return true;
      break;
    }
    tables::closeDescriptor(fd);
    if (prefs().Play_Sounds) PLAYSOUND("Update.Wav");  // the clink of one more try
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * std::max(0, s.Lock_Delay)));
  }
  DEBUG("Could Not Update Log");
  return false;
}

}  // namespace vt
