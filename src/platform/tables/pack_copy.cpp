#include "platform/tables/pack_copy_p.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/tables/byte_order_p.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/file.h"
#include "platform/tables/folder.h"
#include "core/xstring.h"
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

uint64_t copyStampOf(const std::filesystem::path& table, uint64_t stamp) {
  // The table's stamp and its name, upper-cased, which every station sees alike: the folder copied
  // to another disk, or reached through another mount, gives the file another device and inode
  // number, never another name or stamp. A bijective mix (as freshStamp mixes its parts).
  uint64_t name = 1469598103934665603ull;
  for (const unsigned char c : Upper(table.filename().string())) name = (name ^ c) * 1099511628211ull;
  uint64_t z = stamp ^ (name * 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return z == 0 || z == stamp ? z + 1 : z;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat x {}, y {};
  return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool holdsTheCopy(const std::filesystem::path& table, FileOpener& files) {
  const auto committed = DbfFile::packCommittedPath(table);
  if (!regularFileAt(table)) return false;
  if (sameFile(table, committed)) return true;
  // A copy of the folder that made no second names (another disk, a copy program that does not
  // keep them), or a mount that shows two names of a file as two: the table's bytes are the
  // copy's, its header with the copy's stamp, which no table but the copy has.
  try {
    const auto copy = files.open(committed, FileAccess::ReadOnly);
    const auto current = files.open(table, FileAccess::ReadOnly);
    const std::string header = headerOf(*copy);
    return !header.empty() && copy->size() == current->size() && headerOf(*current) == header;
  } catch (const TableError&) {
    return false;
  }
}

PackCopy packCopyBeside(const std::filesystem::path& table, FileOpener& files) {
  // Put in place already, under its committed name too, by a pack that stopped before it let go
  // of that name.
  if (holdsTheCopy(table, files)) return PackCopy::Whole;
  std::string copied, current;
  try {
    copied = headerOf(*files.open(DbfFile::packCommittedPath(table), FileAccess::ReadOnly));
    current = headerOf(*files.open(table, FileAccess::ReadOnly));
  } catch (const TableError&) {
    return PackCopy::Foreign;
  }
  const auto sameAt = [&](size_t from, size_t to) { return copied.compare(from, to - from, current, from, to - from) == 0; };
  if (copied.empty() || copied.size() != current.size() || !sameAt(0, 1) || !sameAt(8, 12) || !sameAt(32, copied.size()))
    return PackCopy::Foreign;
  // Made from this very table file, and never more records than it holds.
  const auto* c = reinterpret_cast<const unsigned char*>(copied.data());
  const auto* t = reinterpret_cast<const unsigned char*>(current.data());
  if (getLE64(c + DbfFile::kStampOffset) != copyStampOf(table, getLE64(t + DbfFile::kStampOffset)) ||
      getLE32(c + 4) > getLE32(t + 4))
    return PackCopy::Foreign;
  return !keepsMemos(current) || !scratchMemoOf(DbfFile::packScratchPath(table)).empty() ? PackCopy::Whole
                                                                                          : PackCopy::WithoutItsMemos;
}

void putOldMemoBack(const std::filesystem::path& table, FileOpener& files, bool dropWhereReplaced) {
  for (const char* ext : {".FPT", ".DBT"}) {
    const auto like = withExtensionLike(table, ext);
    const auto old = resolveCase(like.parent_path() / (like.stem().string() + ".$po" + like.extension().string()));
    if (!regularFileAt(old)) continue;
    // Its own name, in the letter case it had.
    std::string stem = old.stem().string();
    stem.resize(stem.size() - 4);
    const auto memo = old.parent_path() / (stem + old.extension().string());
    if (!existsAnyCase(memo)) {
      files.rename(old, memo);
    } else if (dropWhereReplaced) {
      std::error_code ec;
      std::filesystem::remove(old, ec);
    }
  }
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
