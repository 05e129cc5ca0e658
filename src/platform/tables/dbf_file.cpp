#include "platform/tables/dbf_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "core/xstring.h"
#include "platform/tables/code_page_mark.h"
#include "platform/tables/database_container.h"
#include "platform/tables/folder.h"
#include "platform/tables/number_text_p.h"
#include "platform/tables/pack_copy_p.h"
#include "platform/tables/record_journal.h"
#include "platform/tables/sharing.h"
#include "platform/tables/byte_order_p.h"
#include "platform/tables/table_error.h"
#include "platform/tables/variant_codec.h"
#include "platform/tables/write_behind.h"

namespace vt::tables {
namespace {

using namespace bytes;

constexpr uint32_t kBacklinkSize = 263;
constexpr char kEofByte = 0x1A;

}  // namespace


namespace {

bool isFoxVersion(uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32 || v == 0xF5 || v == 0xFB; }
// A currency value in ten-thousandths, rounded from its decimal digits (the number times 10,000 as
// a double is off by one unit for 16 significant digits); INT64_MIN when it does not fit.
int64_t currencyUnits(double d) {
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e14) return INT64_MIN;
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", d);
  int64_t units = 0;
  bool negative = false;
  for (const char* c = text; *c; ++c) {
    if (*c == '-') negative = true;
    else if (*c >= '0' && *c <= '9') units = units * 10 + (*c - '0');
  }
  return negative ? -units : units;
}

bool isMemoType(char t) { return t == 'M' || t == 'G' || t == 'P' || t == 'V'; }

[[noreturn]] void corrupt(const std::filesystem::path& p, const std::string& what) {
  throw TableError(TableErrc::CorruptHeader, p.string() + ": " + what);
}

[[noreturn]] void badValue(const FieldInfo& f, const std::string& what) {
  throw TableError(TableErrc::BadValue, "field " + f.name + ": " + what);
}

void todayYmd(unsigned char* p) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  p[0] = uint8_t(std::min(tm.tm_year, 255));  // years since 1900, as dBase counts them
  p[1] = uint8_t(tm.tm_mon + 1);
  p[2] = uint8_t(tm.tm_mday);
}

FieldDef completed(FieldDef f, const std::filesystem::path& p) {
  f.name = Upper(AllTrim(f.name));
  if (f.name.empty() || f.name.size() > 10) corrupt(p, "field name \"" + f.name + "\" must have 1 to 10 characters");
  for (char c : f.name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      throw TableError(TableErrc::BadValue, "field name \"" + f.name + "\" holds a character other than letters, digits and _");
  f.type = char(std::toupper(static_cast<unsigned char>(f.type)));
  switch (f.type) {
    case 'C': if (f.width < 1 || f.width > 254) badValue({f, 0, 0}, "width 1 to 254"); f.decimals = 0; break;
    case 'N': case 'F':
      if (f.width < 1 || f.width > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
        badValue({f, 0, 0}, "width 1 to 20 and decimals below width - 1");
      break;
    case 'D': f.width = 8; f.decimals = 0; break;
    case 'L': f.width = 1; f.decimals = 0; break;
    case 'M': case 'G': f.width = 4; f.decimals = 0; break;
    case 'V': f.width = 10; f.decimals = 0; break;
    case 'I': f.width = 4; f.decimals = 0; break;
    case 'B': f.width = 8; break;
    case 'Y': f.width = 8; f.decimals = 4; break;
    case 'T': f.width = 8; f.decimals = 0; break;
    default: badValue({f, 0, 0}, std::string("unknown type ") + f.type);
  }
  return f;
}

// Julian day number of a Visual FoxPro datetime; our Date is a Julian day number too. A day no
// date field can hold (eight blanks another program left there, a day past 9999-12-31) is the
// empty date, as those bytes are in a D field.
Date dateFromJulian(int32_t jd) {
  static const long first = Date::fromYmd(1, 1, 1).dayNumber();
  static const long last = Date::fromYmd(9999, 12, 31).dayNumber();
  return jd < first || jd > last ? Date() : Date::fromDayNumber(jd);
}

}  // namespace

DbfFile::~DbfFile() {
  stampOwed();
  try {
    if (modified_ && !mode_.readOnly) touch();
  } catch (...) {
    // closing must not throw; the date is cosmetic
  }
}

void DbfFile::create(const std::filesystem::path& path, const std::vector<FieldDef>& defs, uint8_t codePageMark,
                     FileOpener& files, TableLayout layout) {
  const bool dbase3 = layout == TableLayout::DBase3;
  if (defs.empty()) throw TableError(TableErrc::BadValue, path.string() + ": a table needs at least one field");
  if (defs.size() > 255) throw TableError(TableErrc::BadValue, path.string() + ": more than 255 fields");
  std::vector<FieldDef> fields;
  std::set<std::string> names;
  bool memo = false;
  uint32_t recordSize = 1;
  for (const FieldDef& d : defs) {
    FieldDef f = completed(d, path);
    if (!names.insert(f.name).second) throw TableError(TableErrc::BadValue, "field " + f.name + " appears twice");
    memo = memo || isMemoType(f.type);
    if (dbase3 && std::string_view("CNDL").find(f.type) == std::string_view::npos)
      throw TableError(TableErrc::BadValue, "field " + f.name + ": a dBase III table holds C, N, D and L fields");
    recordSize += uint32_t(f.width);
    fields.push_back(f);
  }
  if (recordSize > 65500) throw TableError(TableErrc::BadValue, path.string() + ": record too long");
  const uint32_t headerSize = 32 + 32 * uint32_t(fields.size()) + 1 + (dbase3 ? 0 : kBacklinkSize);
  std::vector<unsigned char> h(headerSize + 1, 0);
  h[0] = dbase3 ? 0x03 : 0x30;
  todayYmd(&h[1]);
  putLE16(&h[8], uint16_t(headerSize));
  putLE16(&h[10], uint16_t(recordSize));
  h[28] = memo ? 0x02 : 0x00;
  h[29] = codePageMark;
  uint32_t offset = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    unsigned char* d = &h[32 + 32 * i];
    std::memcpy(d, fields[i].name.data(), fields[i].name.size());
    d[11] = uint8_t(fields[i].type);
    putLE32(d + 12, offset);
    d[16] = uint8_t(fields[i].width);
    d[17] = uint8_t(fields[i].decimals);
    if (fields[i].type == 'G' || fields[i].type == 'I' || fields[i].type == 'B' || fields[i].type == 'Y' ||
        fields[i].type == 'T')
      d[18] = 0x04;  // binary: no code-page translation of these bytes
    offset += uint32_t(fields[i].width);
  }
  h[32 + 32 * fields.size()] = 0x0D;
  h[headerSize] = kEofByte;

  // A table of this name in another letter case is replaced, not doubled; so are its memo files.
  // One that a work area here or at another station has open is left alone.
  const std::filesystem::path existing = resolveCase(path);
  std::unique_ptr<File> inUse;
  try {
    inUse = files.open(existing, FileAccess::ReadWrite);
  } catch (const TableError& e) {
    if (e.code() != TableErrc::FileNotFound) throw;
  }
  if (inUse && !inUse->tryLock(kOpenLockOffset, 1, true))
    throw TableError(TableErrc::SharingViolation, existing.string() + " is open and cannot be replaced");
  for (const auto& old : {existing, path}) {
    removeAnyCase(siblingWithExtension(old, ".FPT"));
    removeAnyCase(siblingWithExtension(old, ".DBT"));
  }
  std::error_code ec;
  if (existing != path) std::filesystem::remove(existing, ec);
  const std::string ext = path.extension().string();
  const bool lowerExt = ext.size() > 1 && std::islower(static_cast<unsigned char>(ext[1]));
  std::filesystem::path memoPath = path;
  memoPath.replace_extension(lowerExt ? ".fpt" : ".FPT");
  auto file = files.create(path);
  file->writeAt(0, h.data(), h.size());
  if (memo) MemoFile::create(memoPath, MemoKind::Fpt, 64, files);
  else removeAnyCase(memoPath);
}

void DbfFile::createLike(const std::filesystem::path& path, DbfFile& source) {
  std::vector<unsigned char> h(source.headerSize_ + 1);
  source.file_->readExact(0, h.data(), source.headerSize_, "table header");
  putLE32(&h[4], 0);
  todayYmd(&h[1]);
  // A copy that replaces the table is not taken for it, and names the table it was made from.
  putLE64(&h[kStampOffset], copyStampOf(source.path_, getLE64(&h[kStampOffset])));
  h[source.headerSize_] = kEofByte;
  auto file = source.files_->create(path);
  file->writeAt(0, h.data(), h.size());
  if (source.memo_) {
    const bool fpt = source.memo_->kind() == MemoKind::Fpt;
    MemoFile::create(siblingWithExtension(path, fpt ? ".FPT" : ".DBT"), source.memo_->kind(),
                     source.memo_->blockSize(), *source.files_);
  }
}

namespace {

std::filesystem::path besideWithTag(const std::filesystem::path& table, const char* tag) {
  return table.parent_path() / (table.stem().string() + tag + table.extension().string());
}


}  // namespace

std::filesystem::path DbfFile::packScratchPath(const std::filesystem::path& table) {
  return besideWithTag(table, ".$pk");
}

std::filesystem::path DbfFile::packCommittedPath(const std::filesystem::path& table) {
  return besideWithTag(table, ".$pc");
}

void DbfFile::commitReplacementOf(const std::filesystem::path& target) {
  const auto committed = packCommittedPath(target);
  files_->rename(path_, committed);
  path_ = committed;
}

void DbfFile::finishReplacementOf(const std::filesystem::path& target) {
  renameCommittedOver(target, *files_);
  path_ = target;
}

// A table with memos goes in so that another program (which opens the table and then its memo
// file by name) finds at every moment the old pair, a table without its memo file (which it
// refuses), or the new pair, never one table with the other's memo file: the old memo file leaves
// its name first, then the copy takes the table's name, then its memo file takes the memo's. The
// copy and its memo file go in by second names and keep their scratch names until both are in
// place, so that as long as the committed name exists the job is known to be unfinished, and its
// memo file is known to be beside it; the next open finishes it from wherever it stopped.
void DbfFile::renameCommittedOver(const std::filesystem::path& target, FileOpener& files) {
  const auto committed = packCommittedPath(target);
  const auto memo = scratchMemoOf(packScratchPath(target));
  if (memo.empty()) return files.rename(committed, target);
  const auto targetMemo = siblingWithExtension(target, memo.extension().string());
  const auto oldMemo = besideWithTag(targetMemo, ".$po");
  if (!holdsTheCopy(target, files)) {
    if (standsAt(targetMemo) && !sameFile(targetMemo, memo)) files.rename(targetMemo, oldMemo);
    putMemoInPlace(committed, target, files);
  }
  putMemoInPlace(memo, targetMemo, files);
  std::error_code ec;
  std::filesystem::remove(committed, ec);
  std::filesystem::remove(memo, ec);  // else the next open that may write
  std::filesystem::remove(oldMemo, ec);
}

// Finishes a pack that was committed but not put in place, when no other handle has the table
// open (a pack under way holds it exclusively, so it is left alone) and the committed copy is what
// a pack of this table left. Where it cannot be finished, the table's memo file the pack had moved
// aside gets its name again, so that the folder holds the old pair, which every dBase program
// opens: a copy of this table whose memos are gone goes then (it can never be the table), and
// anything else under the copy's name is left as it is, for the open to report.
void DbfFile::finishInterruptedPack(const std::filesystem::path& table, FileOpener& files) {
  std::unique_ptr<File> guard;
  try {
    guard = files.open(table, FileAccess::ReadWrite);
  } catch (const TableError&) {
    return;  // the open that follows reports what is wrong
  }
  if (!guard->tryLock(kOpenLockOffset, 1, true) || !standsAt(packCommittedPath(table))) return;
  const PackCopy copy = packCopyBeside(table, files);
  if (copy == PackCopy::Whole) return renameCommittedOver(table, files);
  putOldMemoBack(table, files, false);
  if (copy == PackCopy::WithoutItsMemos) {
    std::error_code ec;
    std::filesystem::remove(besideWithTag(table, ".$pm"), ec);
    std::filesystem::remove(packCommittedPath(table), ec);
  }
}

void DbfFile::removeFiles() {
  std::error_code ec;
  if (memo_) std::filesystem::remove(memo_->file().path(), ec);
  journal_.reset();
  std::filesystem::remove(RecordJournal::pathFor(path_), ec);
  std::filesystem::remove(path_, ec);
}

std::unique_ptr<DbfFile> DbfFile::open(const std::filesystem::path& requested, OpenMode mode, FileOpener& files) {
  std::unique_ptr<DbfFile> t(new DbfFile());
  t->path_ = resolveCase(requested);
  // A pack whose copy is complete but not yet in place: finish it, or (while its work area still
  // has the table, or this station may not rename) refuse rather than pair a table with the other
  // memo file. What stands under the committed copy's name without being what a pack of this
  // table left is neither put in the table's place nor removed: the open is refused, naming it.
  std::error_code ec;
  if (const auto committed = packCommittedPath(t->path_); standsAt(committed)) {
    finishInterruptedPack(t->path_, files);
    if (standsAt(committed) && packCopyBeside(t->path_, files) == PackCopy::Foreign && standsAt(committed))
      throw TableError(TableErrc::CorruptHeader, committed.string() + " was not left by a pack of " +
                                                     t->path_.filename().string() + ": the table is left as it is");
    if (standsAt(committed)) throw TableError(TableErrc::SharingViolation, t->path_.string() + " is being packed");
  }
  t->mode_ = mode;
  t->files_ = &files;
  const FileAccess access = mode.readOnly ? FileAccess::ReadOnly : FileAccess::ReadWrite;
  // An exclusive open needs a write lock, and a write lock needs a handle open for writing, even
  // when this work area will only read (the read-only flag still refuses every write). Where
  // the file cannot be opened for writing, a read lock keeps out writers at least.
  bool exclusiveLock = !mode.shared;
  // A job that replaces the table renames new files in while it holds the old and the new ones
  // exclusively. A handle opened on the name just before such a rename gets its lock only once
  // the job lets go, on the file moved aside: it is dropped and the name opened again.
  for (int attempt = 1;; ++attempt) {
    if (!mode.shared && mode.readOnly) {
      try {
        t->file_ = files.open(t->path_, FileAccess::ReadWrite);
      } catch (const TableError& e) {
        if (e.code() == TableErrc::FileNotFound) throw;
        exclusiveLock = false;
      }
    }
    if (!t->file_) t->file_ = files.open(t->path_, access);
    if (!t->file_->tryLock(kOpenLockOffset, 1, exclusiveLock)) {
      throw TableError(TableErrc::SharingViolation,
                       t->path_.string() + (mode.shared ? " is open exclusively elsewhere" : " is in use elsewhere"));
    }
    if (t->file_->stillNamed(t->path_)) break;
    t->file_.reset();
    if (attempt == 3) throw TableError(TableErrc::SharingViolation, t->path_.string() + " is being replaced");
  }
  if (!mode.readOnly) {
    // While this handle alone writes the table it may keep writes back (see holdWrites).
    auto behind = std::make_unique<WriteBehindFile>(std::move(t->file_));
    DbfFile* table = t.get();
    behind->writeRunsWith([table](File& file, uint64_t at, std::string_view bytes) { table->writeHeldRun(file, at, bytes); });
    t->behind_ = behind.get();
    t->file_ = std::move(behind);
  }
  // Holding the table, this station knows no pack of it is under way (a pack holds it
  // exclusively): a scratch copy beside it is what an interrupted pack left, and goes.
  if (!mode.readOnly && !standsAt(packCommittedPath(t->path_))) {
    const auto scratch = packScratchPath(t->path_);
    for (const char* ext : {".FPT", ".DBT", ".$RJ"}) std::filesystem::remove(siblingWithExtension(scratch, ext), ec);
    std::filesystem::remove(scratch, ec);
    // The old memo file is removed where the job put the copy's in place, else it is the table's.
    try {
      putOldMemoBack(t->path_, files, true);
    } catch (const TableError&) {
      // not to be renamed here: the memo file's open names what is missing
    }
  }
  t->parseHeader();
  t->openMemo(access);
  // A handle that holds the table alone looks at the journal only now, and empties it: where it
  // cannot deal with a note (a call of the journal or the table failed) the open is refused with
  // what failed, rather than records served half written, and the note stays for the next open.
  if (!mode.shared && !mode.readOnly) {
    t->settleCutWrites();
    t->dropNeverWrittenTail();
  } else {
    t->putBackCutWrites();
  }
  return t;
}

void DbfFile::dropNeverWrittenTail() {
  // An append writes a blank record and raises the count before the record's values are written:
  // a station ended in between (a batch of appends, as an import writes, killed at one of its
  // write-outs) leaves the table's last record counted though no value ever reached it, blank from
  // end to end (zeros where the file has a hole), or past the file's end. Other dBase readers
  // stop there. Held alone, the table drops such records from its end, and says so; a record
  // with any byte of a value (a deleted mark among them) stays, and so does every record before it.
  const uint32_t count = recordCount();
  const uint64_t size = file_->size();
  uint32_t kept = count;
  std::string record(recordSize_, '\0');
  while (kept > 0) {
    const uint64_t at = headerSize_ + uint64_t(kept - 1) * recordSize_;
    const size_t there = at < size ? size_t(std::min<uint64_t>(recordSize_, size - at)) : 0;
    if (there > 0) file_->readExact(at, record.data(), there, "last record");
    if (!std::all_of(record.begin(), record.begin() + ptrdiff_t(there), [](char c) { return c == ' ' || c == '\0'; }))
      break;
    --kept;
  }
  if (uint64_t(headerSize_) + uint64_t(kept) * recordSize_ > size) corrupt(path_, "file shorter than its records");
  if (kept == count) return;
  truncateTo(kept);
  tableNotice(path_.string() + ": " +
              (count - kept == 1 ? "record " + std::to_string(count)
                                 : "records " + std::to_string(kept + 1) + " to " + std::to_string(count)) +
              ", counted at the table's end though never written (blank), " + (count - kept == 1 ? "was" : "were") +
              " dropped");
}

void DbfFile::parseHeader() {
  // The header first and the size after it: another station appends a record's bytes before it
  // raises the count, so a size taken after the count always covers the records counted.
  unsigned char h[32];
  if (file_->readAt(0, h, 32) != 32) corrupt(path_, "shorter than a table header");
  const uint64_t size = file_->size();
  if (size < 32 + 1) corrupt(path_, "shorter than a table header");
  version_ = h[0];
  // Formats of other dBase programs whose layout differs from these are named, not taken as
  // damaged tables.
  auto unsupported = [&](const char* what) {
    return TableError(TableErrc::CorruptHeader,
                      path_.string() + ": a " + what + " table, not a supported table format");
  };
  switch (version_) {
    case 0x02: case 0x03: case 0x83: case 0x8B: case 0x8E: case 0x30: case 0x31: case 0x32:
    case 0xF5: case 0xFB: case 0x43: case 0x63: case 0xCB: case 0x7B:
      break;
    case 0x04: case 0x8C: throw unsupported("dBase 7");
    default: corrupt(path_, "unknown table version");
  }
  headerSize_ = getLE16(h + 8);
  recordSize_ = getLE16(h + 10);
  codePageMark_ = h[29];
  codePage_ = &CodePageConverter::forMark(codePageMark_);
  const uint32_t count = getLE32(h + 4);
  // 0x02 is FoxBASE's mark too, whose header is laid out like dBase III's; dBase II's fixed
  // header has field names where the others keep the header length.
  if (version_ == 0x02 && (headerSize_ < 32 + 32 + 1 || headerSize_ > size || recordSize_ < 2 ||
                           uint64_t(headerSize_) + uint64_t(count) * recordSize_ > size))
    throw unsupported("dBase II");
  if (headerSize_ < 32 + 32 + 1 || headerSize_ > size) corrupt(path_, "bad header length");
  if (recordSize_ < 2) corrupt(path_, "bad record length");
  // (Held alone, records past the file's end that no write reached are dropped once the fields
  // are known: see dropNeverWrittenTail.)
  if (uint64_t(headerSize_) + uint64_t(count) * recordSize_ > size && (mode_.shared || mode_.readOnly))
    corrupt(path_, "file shorter than its records");

  std::vector<unsigned char> d(headerSize_ - 32);
  file_->readExact(32, d.data(), d.size(), "field descriptors");
  uint32_t offset = 1;
  size_t at = 0;
  for (; at + 32 <= d.size() && d[at] != 0x0D; at += 32) {
    FieldInfo f;
    const unsigned char* p = &d[at];
    size_t n = 0;
    while (n < 11 && p[n] != 0) ++n;
    f.name = Upper(AllTrim(std::string(reinterpret_cast<const char*>(p), n)));
    f.type = char(p[11]);
    f.width = p[16];
    f.decimals = p[17];
    f.flags = p[18];
    if (f.type == 'C' && !isFoxVersion(version_)) f.width += p[17] * 256, f.decimals = 0;  // Clipper long text
    if (f.width == 0) corrupt(path_, "field " + f.name + " has width 0");
    f.offset = offset;
    offset += uint32_t(f.width);
    fields_.push_back(f);
  }
  if (fields_.empty()) corrupt(path_, "no fields");
  // In a Visual FoxPro 9 table with a _NullFlags field, V and Q are that system's own varchar and
  // varbinary types (text stored in the record), not our variant: read them as plain text.
  // _NullFlags holds, field by field, a bit for each varchar (set: the value is shorter than
  // the field, its length in the field's last byte) followed by one for each field that may be
  // null.
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].type == '0') nullFlagsField_ = int(i);
  if (nullFlagsField_ >= 0) {
    int bit = 0;
    for (FieldInfo& f : fields_) {
      if (f.type == '0') continue;
      if (f.type == 'V' || f.type == 'Q') {
        if (f.type == 'Q') f.flags = uint8_t(f.flags | 0x04);
        f.type = 'C';
        f.varLengthBit = bit++;
      }
      if (f.flags & 0x02) ++bit;
    }
    if (bit > fields_[size_t(nullFlagsField_)].width * 8) corrupt(path_, "_NullFlags too short for its fields");
  }
  if (offset > recordSize_) corrupt(path_, "fields longer than the record");
  // A table bound to a database container: the container holds the long field names.
  if ((version_ == 0x30 || version_ == 0x31 || version_ == 0x32) && at < d.size() && d[at] == 0x0D) {
    const std::string_view backlink(reinterpret_cast<const char*>(d.data()) + at + 1,
                                    std::min<size_t>(kBacklinkSize, d.size() - at - 1));
    const std::filesystem::path container = containerPath(path_, backlink);
    if (!container.empty()) {
      std::vector<size_t> userFields;
      for (size_t i = 0; i < fields_.size(); ++i)
        if (!(fields_[i].flags & 0x01)) userFields.push_back(i);  // not a system field
      const std::vector<std::string> names = containerFieldNames(container, path_);
      if (names.size() == userFields.size()) {
        longNames_.assign(fields_.size(), std::string());
        for (size_t i = 0; i < names.size(); ++i) longNames_[userFields[i]] = names[i];
      }
    }
  }
}

void DbfFile::openMemo(FileAccess access) {
  bool needsMemo = false;
  for (const FieldInfo& f : fields_) needsMemo = needsMemo || isMemoType(f.type);
  if (!needsMemo) return;
  const bool fox = isFoxVersion(version_);
  auto primary = siblingWithExtension(path_, fox ? ".FPT" : ".DBT");
  auto secondary = siblingWithExtension(path_, fox ? ".DBT" : ".FPT");
  // dBase IV tables take dBase IV memo blocks.
  const MemoKind dbt = version_ == 0x8B || version_ == 0xCB || version_ == 0x8E ? MemoKind::Dbt4 : MemoKind::Dbt;
  const auto open = [&](const std::filesystem::path& p, MemoKind kind) {
    if (!behind_) return MemoFile::open(p, kind, access, *files_);
    auto behind = std::make_unique<WriteBehindFile>(files_->open(p, access));
    memoBehind_ = behind.get();
    return MemoFile::open(std::move(behind), kind);
  };
  if (existsAnyCase(primary)) memo_ = open(primary, fox ? MemoKind::Fpt : dbt);
  else if (existsAnyCase(secondary))
    memo_ = open(secondary, fox ? dbt : MemoKind::Fpt);
  else throw TableError(TableErrc::FileNotFound, primary.string() + " (memo file of " + path_.string() + ")");
  if (!mode_.shared && !mode_.readOnly) memo_->setSoleWriter(true);
}

int DbfFile::fieldIndex(std::string_view name) const {
  // The usual name (ten characters at most, no blanks around it) is matched in place, without
  // making an upper-cased copy: field writes and reads by name ask this for every value.
  const auto sameName = [](std::string_view stored, std::string_view asked) {
    if (stored.size() != asked.size()) return false;
    for (size_t i = 0; i < asked.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(asked[i]);
      c = c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c >= 0x80 ? upperByte(c) : c;
      if (static_cast<unsigned char>(stored[i]) != c) return false;
    }
    return true;
  };
  // (Not std::isalnum, a call that asks the locale.)
  const auto plain = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  if (name.size() <= 10 && !name.empty() && plain(name.front()) && plain(name.back())) {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (sameName(fields_[i].name, name)) return int(i);
    return -1;
  }
  std::string wanted = Upper(AllTrim(name));
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == wanted) return int(i);
  if (wanted.size() <= 10) return -1;
  // A long name: the container's, else the field named by its first ten characters, unless the
  // container gives that field another long name.
  for (size_t i = 0; i < longNames_.size(); ++i)
    if (longNames_[i] == wanted) return int(i);
  const std::string shortName = wanted.substr(0, 10);
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == shortName && (i >= longNames_.size() || longNames_[i].empty())) return int(i);
  return -1;
}

uint32_t DbfFile::appendRecord(std::string_view buffer) { return appendRecords(buffer.substr(0, recordSize_)); }

uint32_t DbfFile::appendRecords(std::string_view records) {
  if (mode_.readOnly) throw TableError(TableErrc::ReadOnly, path_.string());
  if (records.size() % recordSize_ != 0) throw TableError(TableErrc::BadValue, "records of the wrong length");
  const uint32_t count = recordCount();
  const uint32_t added = uint32_t(records.size() / recordSize_);
  std::string data;
  data.reserve(records.size() + 1);
  data.append(records);
  data += kEofByte;
  file_->writeAt(headerSize_ + uint64_t(count) * recordSize_, data.data(), data.size());
  unsigned char b[4];
  putLE32(b, count + added);
  countKnown_ = false;
  file_->writeAt(4, b, 4);
  count_ = count + added;
  countKnown_ = !mode_.shared;
  modified_ = true;
  // No new stamp: a reader keeps no record past the count it read, so records added after it are
  // read from the file in any case.
  writeHeldIfLarge();
  return count + added;
}

void DbfFile::truncateTo(uint32_t count) {
  if (mode_.readOnly) throw TableError(TableErrc::ReadOnly, path_.string());
  unsigned char b[4];
  putLE32(b, count);
  countKnown_ = false;
  file_->writeAt(4, b, 4);
  count_ = count;
  countKnown_ = !mode_.shared;
  const uint64_t end = headerSize_ + uint64_t(count) * recordSize_;
  const char eof = kEofByte;
  file_->writeAt(end, &eof, 1);
  file_->truncate(end + 1);
  modified_ = true;
  stampChange();
}

std::string DbfFile::blankRecord() const {
  std::string r(recordSize_, ' ');
  for (const FieldInfo& f : fields_) {
    // Binary fields are zero when blank; so are Visual FoxPro memo references.
    if (f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T' ||
        ((f.type == 'M' || f.type == 'G') && f.width == 4) || f.type == '0')
      std::memset(&r[f.offset], 0, size_t(f.width));
  }
  for (const FieldInfo& f : fields_)
    if (f.varLengthBit >= 0) {  // an empty varchar
      r[f.offset + size_t(f.width) - 1] = '\0';
      setNullFlagBit(r, f.varLengthBit, true);
    }
  return r;
}

bool DbfFile::nullFlagBit(std::string_view record, int bit) const {
  const FieldInfo& nf = fields_[size_t(nullFlagsField_)];
  return (static_cast<unsigned char>(record[nf.offset + size_t(bit) / 8]) >> (bit % 8)) & 1u;
}

void DbfFile::setNullFlagBit(std::string& record, int bit, bool on) const {
  const FieldInfo& nf = fields_[size_t(nullFlagsField_)];
  char& b = record[nf.offset + size_t(bit) / 8];
  b = char(on ? (static_cast<unsigned char>(b) | (1u << (bit % 8))) : (static_cast<unsigned char>(b) & ~(1u << (bit % 8))));
}

uint32_t DbfFile::memoBlock(std::string_view record, int field) const {
  const FieldInfo& f = fields_.at(size_t(field));
  const char* p = record.data() + f.offset;
  if (f.width == 4) return getLE32(reinterpret_cast<const unsigned char*>(p));
  uint32_t v = 0;
  for (int i = 0; i < f.width; ++i) {
    char c = p[i];
    if (c >= '0' && c <= '9') v = v * 10 + uint32_t(c - '0');
    else if (c != ' ' && c != 0) return 0;  // not a reference
  }
  return v;
}

void DbfFile::setMemoBlock(std::string& record, int field, uint32_t block) const {
  const FieldInfo& f = fields_.at(size_t(field));
  char* p = record.data() + f.offset;
  if (f.width == 4) {
    putLE32(reinterpret_cast<unsigned char*>(p), block);
    return;
  }
  std::string s = block == 0 ? std::string(size_t(f.width), ' ') : PadL(std::to_string(block), size_t(f.width));
  std::memcpy(p, s.data(), size_t(f.width));
}

Value DbfFile::decode(std::string_view record, int field) {
  if (field < 0 || size_t(field) >= fields_.size()) throw TableError(TableErrc::NoSuchField, "position " + std::to_string(field + 1));
  const FieldInfo& f = fields_[size_t(field)];
  std::string_view raw = record.substr(f.offset, size_t(f.width));
  const auto* u = reinterpret_cast<const unsigned char*>(raw.data());
  switch (f.type) {
    case 'C': {
      std::string s(raw);
      if (f.varLengthBit >= 0 && nullFlagBit(record, f.varLengthBit))
        s.resize(std::min<size_t>(static_cast<unsigned char>(raw.back()), raw.size() - 1));
      if (!(f.flags & 0x04)) codePage_->toProgram(s);
      return Value(std::move(s));
    }
    case 'N': case 'F': {
      if (raw.find('*') != std::string_view::npos) return Value(0.0);  // an overflow mark
      return Value(numtext::parsePrefix(raw, true));
    }
    case 'D': return Value(STOD(raw));
    case 'L': {
      char c = raw[0];
      return Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    case 'I': return Value(double(int32_t(getLE32(u))));
    case 'B': {
      double d;
      std::memcpy(&d, raw.data(), 8);
      return Value(d);
    }
    case 'Y': {
      int64_t v;
      std::memcpy(&v, raw.data(), 8);
      return Value(double(v) / 10000.0);
    }
    case 'T': {
      const Date day = dateFromJulian(int32_t(getLE32(u)));
      const uint32_t ms = getLE32(u + 4);
      return Value(DateTime{day, day.isEmpty() || ms >= 86400000u ? 0L : long(ms)});
    }
    case 'M': case 'G': case 'P': {
      if (!memo_) return Value(std::string());
      uint32_t type = kMemoTypeText;
      std::string s = memo_->read(memoBlock(record, field), &type);
      if (f.type == 'M' && type == kMemoTypeText) codePage_->toProgram(s);
      return Value(std::move(s));
    }
    case 'V': {
      uint32_t block = memoBlock(record, field);
      if (block == 0 || !memo_) return Value();
      return decodeVariant(memo_->read(block));
    }
    case '0': return Value();  // _NullFlags system field
  }
  return Value(std::string(raw));
}

void DbfFile::encode(std::string& record, int field, const Value& value) {
  if (field < 0 || size_t(field) >= fields_.size()) throw TableError(TableErrc::NoSuchField, "position " + std::to_string(field + 1));
  if (mode_.readOnly) throw TableError(TableErrc::ReadOnly, path_.string());
  const FieldInfo& f = fields_[size_t(field)];
  char* p = record.data() + f.offset;
  const size_t w = size_t(f.width);
  auto put = [&](const std::string& s) { std::memcpy(p, s.data(), w); };
  switch (f.type) {
    case 'C': {
      if (!value.isNil() && !value.isText()) badValue(f, "expects text, got " + describe(value));
      std::string s = value.isNil() ? std::string() : value.text().substr(0, std::min(w, value.text().size()));
      if (!(f.flags & 0x04)) codePage_->fromProgram(s);
      if (f.varLengthBit >= 0) {
        // A varchar keeps its length: a shorter value has it in the field's last byte.
        const bool shorter = s.size() < w;
        std::string stored = PadR(s, w);
        if (shorter) stored[w - 1] = char(s.size());
        put(stored);
        setNullFlagBit(record, f.varLengthBit, shorter);
        return;
      }
      put(PadR(s, w));
      return;
    }
    case 'N': case 'F': {
      if (value.isNil()) return put(std::string(w, ' '));
      if (!value.isNumber()) badValue(f, "expects a number, got " + describe(value));
      if (!std::isfinite(value.number())) badValue(f, "not a finite number");
      std::string s = numtext::format(value.number(), f.width, f.decimals);
      if (s.find('*') != std::string::npos) badValue(f, describe(value) + " does not fit in " + std::to_string(f.width) + " characters");
      return put(s);
    }
    case 'D': {
      if (value.isNil()) return put(std::string(8, ' '));
      if (!value.isDate()) badValue(f, "expects a date, got " + describe(value));
      return put(DTOS(value.date()));
    }
    case 'L': {
      if (value.isNil()) return put(" ");
      if (!value.isLogical()) badValue(f, "expects a logical, got " + describe(value));
      return put(value.logical() ? "T" : "F");
    }
    case 'I': case 'B': case 'Y': {
      double d = value.isNil() ? 0.0 : (value.isNumber() ? value.number() : (badValue(f, "expects a number"), 0.0));
      unsigned char b[8] = {};
      if (f.type == 'I') {
        if (d < -2147483648.0 || d > 2147483647.0) badValue(f, "does not fit an integer field");
        putLE32(b, uint32_t(int32_t(std::llround(d))));
      } else if (f.type == 'B') {
        std::memcpy(b, &d, 8);
      } else {
        // A value read from the field and put back keeps the stored count exactly, also where a
        // double does not hold all of its digits.
        int64_t stored;
        std::memcpy(&stored, p, 8);
        int64_t v = double(stored) / 10000.0 == d ? stored : currencyUnits(d);
        if (v == INT64_MIN) badValue(f, "does not fit a currency field");
        std::memcpy(b, &v, 8);
      }
      std::memcpy(p, b, w);
      return;
    }
    case 'T': {
      unsigned char b[8] = {};
      if (!value.isNil()) {
        if (!value.isDate() && !value.isDateTime()) badValue(f, "expects a date or a datetime");
        const DateTime t = value.dateTime();
        if (!t.date.isEmpty()) {
          if (t.millisecond < 0 || t.millisecond >= 86400000L) badValue(f, "time of day out of range");
          putLE32(b, uint32_t(t.date.dayNumber()));
          putLE32(b + 4, uint32_t(t.millisecond));
        }
      }
      std::memcpy(p, b, 8);
      return;
    }
    case 'M': case 'G': case 'P': {
      if (!value.isNil() && !value.isText()) badValue(f, "expects text, got " + describe(value));
      if (!memo_) throw TableError(TableErrc::CorruptMemo, path_.string() + " has no memo file");
      std::string s = value.isNil() ? std::string() : value.text();
      const uint32_t old = memoBlock(record, field);
      if (s.empty()) return setMemoBlock(record, field, 0);
      if (f.type == 'M') codePage_->fromProgram(s);
      return setMemoBlock(record, field, memo_->write(s, kMemoTypeText, old));
    }
    case 'V': {
      if (!memo_) throw TableError(TableErrc::CorruptMemo, path_.string() + " has no memo file");
      if (value.isNil()) return setMemoBlock(record, field, 0);
      const uint32_t old = memoBlock(record, field);
      return setMemoBlock(record, field, memo_->write(encodeVariant(value), kMemoTypeObject, old));
    }
  }
  badValue(f, std::string("cannot store into type ") + f.type);
}

void DbfFile::setStructuralIndexFlag(bool on) {
  unsigned char b;
  file_->readExact(28, &b, 1, "table header");
  b = on ? uint8_t(b | 0x01) : uint8_t(b & ~0x01);
  file_->writeAt(28, &b, 1);
}

bool DbfFile::structuralIndexFlag() {
  unsigned char b;
  file_->readExact(28, &b, 1, "table header");
  return (b & 0x01) != 0;
}

void DbfFile::touch() {
  unsigned char d[3];
  todayYmd(d);
  file_->writeAt(1, d, 3);
  modified_ = false;
}

}  // namespace vt::tables
