#include "platform/tables/pack_copy_p.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/tables/byte_order_p.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/file.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

using namespace bytes;

bool standsAt(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

namespace {

bool regularFileAt(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::filesystem::path scratchMemoOf(const std::filesystem::path& scratch) {
  for (const char* ext : {".FPT", ".DBT"})
    if (const auto memo = siblingWithExtension(scratch, ext); regularFileAt(memo)) return memo;
  return {};
}

namespace {

// The header bytes of the table file `file` up to the end of its field descriptors and what
// follows them (Visual FoxPro's backlink), whose length the header gives; empty when the file is
// shorter than its header says or the header makes no sense.
std::string headerOf(File& file) {
  unsigned char h[32];
  if (file.readAt(0, h, sizeof h) != sizeof h) return {};
  const uint32_t headerSize = getLE16(h + 8);
  const uint64_t records = uint64_t(getLE32(h + 4)) * getLE16(h + 10);
  if (headerSize < 32 + 32 + 1 || file.size() < headerSize + records) return {};
  std::string bytes(headerSize, '\0');
  if (file.readAt(0, bytes.data(), bytes.size()) != bytes.size()) return {};
  return bytes;
}

// Whether a table with this header keeps a memo file (as DbfFile::openMemo finds its fields).
bool keepsMemos(std::string_view header) {
  bool memo = false;
  bool nullFlags = false;
  for (size_t at = 32; at + 32 <= header.size() && header[at] != 0x0D; at += 32) {
    const char type = header[at + 11];
    nullFlags = nullFlags || type == '0';
    memo = memo || type == 'M' || type == 'G' || type == 'P';
  }
  for (size_t at = 32; !nullFlags && at + 32 <= header.size() && header[at] != 0x0D; at += 32)
    memo = memo || header[at + 11] == 'V';  // with _NullFlags, V is a varchar in the record
  return memo;
}

}  // namespace

bool leftByPack(const std::filesystem::path& table, FileOpener& files) {
  std::string copied, current;
  try {
    copied = headerOf(*files.open(DbfFile::packCommittedPath(table), FileAccess::ReadOnly));
    current = headerOf(*files.open(table, FileAccess::ReadOnly));
  } catch (const TableError&) {
    return false;
  }
  const auto sameAt = [&](size_t from, size_t to) { return copied.compare(from, to - from, current, from, to - from) == 0; };
  if (copied.empty() || copied.size() != current.size() || !sameAt(0, 1) || !sameAt(8, 12) || !sameAt(32, copied.size()))
    return false;
  return !keepsMemos(current) || !scratchMemoOf(DbfFile::packScratchPath(table)).empty();
}

void putMemoInPlace(const std::filesystem::path& memo, const std::filesystem::path& target, FileOpener& files) {
  struct stat from {}, to {};
  if (::lstat(memo.c_str(), &from) == 0 && ::lstat(target.c_str(), &to) == 0 && from.st_dev == to.st_dev &&
      from.st_ino == to.st_ino)
    return;  // in place already (a rename between two names of one file would do nothing)
  const auto second = target.parent_path() / (target.stem().string() + ".$pm" + target.extension().string());
  std::error_code ec;
  std::filesystem::remove(second, ec);
  if (::link(memo.c_str(), second.c_str()) != 0) {
    if (!std::filesystem::copy_file(memo, second, ec))  // made exclusively, never through a link
      throw TableError(TableErrc::Io, "cannot copy " + memo.string() + " to " + second.string() + ": " + ec.message());
    openSideFile(second, false)->sync();
  }
  files.rename(second, target);
}

}  // namespace vt::tables
