#include "ui/common/file_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <QList>

#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/os/shell_open.h"
#include "platform/os/volume.h"

namespace vt {

void SHELLOPENFILE(std::string_view file, int) { openWithDesktop(toQt(file)); }

bool ISDIR(std::string_view path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(std::filesystem::path(path), ec);
}

std::string VOLLABEL(std::string_view drive) {
  std::string d = Upper(AllTrim(drive));
  if (d == "C" || d == "C:" || d == "C:\\") return volumeLabel("/");
  return volumeLabel(std::filesystem::path(drive));
}

bool EXISTS(const Value& value) {
  switch (value.type()) {
    case Value::Type::Nil: return false;
    case Value::Type::Text:
    case Value::Type::Memo: return !Empty(value.text());
    case Value::Type::Number: return value.number() != 0;
    case Value::Type::Date: return !value.date().isEmpty();
    case Value::Type::Logical: return value.logical();
    case Value::Type::Array: return !value.array().empty();
  }
  return false;
}

long FWRITELINE(int handle, std::string_view text) {
  const std::string line = Trim(text) + "\r\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(handle, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

bool FTOP(int handle) {
  ::lseek(handle, 0, SEEK_SET);
  return false;
}

bool FBOTTOM(int handle) {
  ::lseek(handle, 0, SEEK_END);
  return false;
}

bool FEOF(int handle) {
  struct stat st {};
  off_t pos = ::lseek(handle, 0, SEEK_CUR);
  if (pos < 0 || ::fstat(handle, &st) != 0) return true;
  return pos >= st.st_size;
}

}  // namespace vt
