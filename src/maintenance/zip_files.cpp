#include "maintenance/zip_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "core/xstring.h"
#include "platform/zip/zip_archive.h"
#include "text/pieces.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

int messageFile = -1;  // the open zip message file, set by UNZIPCALLBACK's create role

void writeLine(const std::string& text) {
  if (messageFile < 0) return;
  const std::string line = text + "\r\n";
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(messageFile, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= size_t(n);
  }
}

// The text after the last "\" or "/" of a line (the whole line without one).
std::string afterLastSeparator(const std::string& line) {
  const size_t cut = line.find_last_of("\\/");
  return cut == std::string::npos ? line : line.substr(cut + 1);
}

fs::path folderOf(const std::string& target) {
  std::string t = target;
  for (char& c : t)
    if (c == '\\') c = '/';
  if (t.empty() || t == "./" || t == ".") return fs::path(".");
  return fs::path(t);
}

// The frame the three readers share: the message file made and opened through the callback's
// create role, the zip layer's job run with the callback, the file closed, read back line by
// line until an empty line, and erased. `ran` gets the zip layer's own verdict.
std::vector<std::string> readingFrame(const std::function<bool(const zip::Report&)>& job, bool* ran = nullptr) {
  const std::string name = newZipMessageFile();
  if (!name.empty()) UNZIPCALLBACK(0, 0, {}, name);
  const bool ok = job([](int type, const std::string& text) { UNZIPCALLBACK(0, type, text); });
  if (ran) *ran = ok;
  std::vector<std::string> lines;
  if (name.empty()) return lines;
  UNZIPCALLBACK(0, 0, {}, {}, true);
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    for (std::string line = READFLATRECORD(fd); !line.empty(); line = READFLATRECORD(fd)) lines.push_back(line);
    ::close(fd);
  }
  ::unlink(name.c_str());
  return lines;
}

}  // namespace

std::string newZipMessageFile() {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  if (ec) return {};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const int number = int(std::uniform_int_distribution<int>(1, 100000)(random));
    const fs::path name = folder / ("Z" + std::to_string(number) + ".TMP");
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name.string();
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

std::string defaultZipName(const std::string& file) {
  const fs::path p(file);
  const std::string name = p.filename().string();
  const size_t dot = name.find('.');
  const std::string archive = dot == std::string::npos ? "ZIP" : name.substr(0, dot + 1) + "ZIP";
  return (p.parent_path() / archive).string();
}

bool ZIPFILE(const std::vector<std::string>& files, const std::string& archive, const std::string& comment,
             std::string* problem, std::optional<gid_t> readingGroup) {
  std::vector<zip::ArchiveInput> inputs;
  for (const std::string& f : files) {
    std::string name = f;
    const size_t a = name.find_first_not_of(' ');
    const size_t b = name.find_last_not_of(' ');
    name = a == std::string::npos ? std::string() : name.substr(a, b - a + 1);
    std::error_code ec;
    if (name.empty() || !fs::is_regular_file(name, ec)) {
      if (problem) *problem = "file not found";
      return false;
    }
    inputs.push_back({name, fs::path(name).filename().string()});
  }
  return zip::createArchive(archive, inputs, [problem](int type, const std::string& text) {
    // Why, of the first error ("error|<file>|<why>|").
    if (!problem || type != zip::kErrorMessage || !problem->empty()) return;
    const std::vector<std::string> fields = SPLITZIPMESSAGE(text);
    *problem = fields.size() >= 3 ? fields[2] : text;
  }, comment, readingGroup);
}

bool ZIPFILE(const std::string& file, const std::string& archive) {
  return ZIPFILE(std::vector<std::string>{file}, archive.empty() ? defaultZipName(file) : archive);
}

std::vector<std::string> UNZIPFILE(const std::string& archive, const std::string& target, bool fullNames) {
  const fs::path folder = folderOf(target);
  std::vector<std::string> lines =
      readingFrame([&](const zip::Report& report) { return zip::extractArchive(archive, folder, report); });
  if (!fullNames)
    for (std::string& line : lines) line = afterLastSeparator(line);
  return lines;
}

std::vector<std::vector<std::string>> VIEWZIP(const std::string& archive, bool detail) {
  std::vector<std::vector<std::string>> result;
  // The listing's lines keep every field: the callback writes only the second one of a type-15
  // message, so the detail comes from the entries themselves.
  std::vector<zip::ArchiveEntry> entries;
  const std::vector<std::string> lines =
      readingFrame([&](const zip::Report& report) { return zip::listArchive(archive, &entries, report); });
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!detail) {
      result.push_back({afterLastSeparator(lines[i])});
      continue;
    }
    const zip::ArchiveEntry* e = i < entries.size() && entries[i].name == lines[i] ? &entries[i] : nullptr;
    if (e)
      result.push_back({e->name, std::to_string(e->size), std::to_string(e->packed), std::to_string(e->crc)});
    else
      result.push_back(SPLITZIPMESSAGE(lines[i]));
  }
  return result;
}

bool TESTUNZIP(const std::string& archive) {
  bool whole = false;
  const std::vector<std::string> lines =
      readingFrame([&](const zip::Report& report) { return zip::testArchive(archive, report); }, &whole);
  return whole && lines.empty();
}

void UNZIPCALLBACK(int, int type, const std::string& text, const std::string& createName, bool close) {
  if (!createName.empty()) {
    if (messageFile >= 0) ::close(messageFile);
    messageFile = ::open(createName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    return;
  }
  if (close) {
    if (messageFile >= 0) ::close(messageFile);
    messageFile = -1;
    return;
  }
  if (type == zip::kErrorMessage || type == zip::kWarningMessage) {
    writeLine(text);
  } else if (type == zip::kFileMessage) {
    // A message without a second field has nothing to name: it writes nothing.
    const std::vector<std::string> fields = SPLITZIPMESSAGE(text);
    if (fields.size() >= 2) writeLine(fields[1]);
  }
}

std::vector<std::string> SPLITZIPMESSAGE(const std::string& text) { return endedPieces(text, '|'); }

std::string READFLATRECORD(int handle, std::optional<int> line, std::string* rest) {
  constexpr size_t kChunk = 1000;
  char chunk[kChunk];
  size_t got = 0;
  // Reads a chunk from the current position; when it holds a CR, the position moves past the CR
  // and the character after it, and the text before the CR is the line.
  auto nextChunk = [&](std::string* text) {
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    got = 0;
    while (got < kChunk) {
      ssize_t n = ::read(handle, chunk + got, kChunk - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    const char* cr = static_cast<const char*>(std::memchr(chunk, '\r', got));
    if (!cr) return false;
    ::lseek(handle, at + (cr - chunk) + 2, SEEK_SET);
    if (text) text->assign(chunk, size_t(cr - chunk));
    return true;
  };
  if (line) {
    ::lseek(handle, 0, SEEK_SET);
    // A chunk of 1000 characters without CR is part of a long line: skipping goes on past it.
    for (int skipped = 1; skipped < *line;)
      if (nextChunk(nullptr)) ++skipped;
      else if (got < kChunk) break;
  }
  std::string text;
  if (nextChunk(&text)) return text;
  if (got < kChunk && rest) *rest = std::string(chunk, got);
  return {};
}

}  // namespace vt
