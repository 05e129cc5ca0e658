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

std::string systemLogLine(std::string_view text) {
  const std::string line = Trim(DTOC(Date::today()) + " @ " + currentTimeText() + " by " + runState().cUserName +
                                ": " + std::string(text));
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
