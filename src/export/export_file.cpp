#include "export/export_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/services.h"
#include "core/codepage.h"
#include "core/csv_record.h"
#include "platform/tables/file.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt::exporting {

namespace fs = std::filesystem;

void refuseNonRegularTarget(const fs::path& path) {
  if (tables::holdsOtherThanFile(path)) throw ExportError(nonRegularFileText(path));
}

CsvOutput::CsvOutput(fs::path path) : path_(std::move(path)) {
  refuseNonRegularTarget(path_);
  file_ = std::make_unique<tables::FileInPlace>(path_);
  if (file_->fd() < 0) throw ExportError("cannot create " + path_.string());
}

CsvOutput::~CsvOutput() {
  // Given up on an error: the draft goes, and a file the name held before is kept whole.
  if (!done_) {
    held_.clear();
    if (file_) file_->discard();
  }
}

void CsvOutput::write(std::string_view codePageRecord) {
  // Records are gathered and written in large pieces: a write of each costs a system call.
  appendToUtf8(held_, codePageRecord);
  if (held_.size() >= kHeldBytes) flush();
}

void CsvOutput::flush() {
  std::string_view rest = held_;
  while (!rest.empty()) {
    const ssize_t n = ::write(file_->fd(), rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ExportError("cannot write " + path_.string());
    rest.remove_prefix(static_cast<size_t>(n));
  }
  held_.clear();
}

void CsvOutput::finish() {
  flush();
  // Whatever stands under the name now is replaced, never written through.
  if (!file_->commit()) throw ExportError("cannot write " + path_.string());
  done_ = true;
}

void CsvOutput::discard() {
  held_.clear();
  if (file_) file_->discard();
  // Nothing to export: no file is left under the name (only a regular file is ever removed).
  if (!tables::holdsOtherThanFile(path_)) {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  done_ = true;
}

namespace {

// Whether a table of that name is open here or at another station: its open lock is held.
bool tableInUse(const fs::path& path) {
  // Asked by a try of the open lock's byte, exclusively (every station's open lock refuses it), let
  // go at once: a mount's answer to a question may be one it kept from a lock let go long ago. A
  // file this account may not write is asked about instead; a file system that cannot lock tells
  // of no station.
  if (const int rw = tables::openRegularFile(path, O_RDWR); rw >= 0) {
    bool untold = false;
    const bool held = tables::lockHeldElsewhere(rw, tables::DbfFile::kOpenLockOffset, 1, true, &untold);
    tables::closeDescriptor(rw);
    return held && !untold;
  }
  const int fd = tables::openRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(tables::DbfFile::kOpenLockOffset);
  lock.l_len = 1;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  tables::closeDescriptor(fd);
  return held;
}

}  // namespace

DbfOutput::DbfOutput(fs::path path, const std::vector<tables::FieldDef>& fields) : path_(std::move(path)) {
  // The table is made beside its name and put in place when finished, as the CSV file is: a file
  // another account put under the name is replaced, never written into (it would keep that
  // account's ownership and mode), and a failed export leaves the old file whole. A link or pipe
  // under the name is refused with its name; a table of that name that is open here or at another
  // station (in any letter case) is left as it is.
  refuseNonRegularTarget(path_);
  replaced_ = tables::resolveCase(path_);
  if (tableInUse(replaced_)) throw ExportError(replaced_.string() + " is open and cannot be replaced");
  draft_ = std::make_unique<tables::FileInPlace>(path_);
  if (draft_->fd() < 0) throw ExportError("cannot create " + path_.string());
  try {
    tables::WorkArea::create(draft_->draft(), fields, tables::realFiles(), tables::TableLayout::DBase3);
    table_ = tables::DbfFile::open(draft_->draft(), tables::OpenMode{false, false});
  } catch (const tables::TableError& e) {
    dropDraft();
    throw ExportError(e.what());
  }
  record_ = table_->blankRecord();
}

DbfOutput::~DbfOutput() {
  // Given up on an error: the draft goes, and a file the name held before is kept whole.
  if (!done_) dropDraft();
}

void DbfOutput::set(std::string_view field, const tables::Value& value) {
  const int index = table_->fieldIndex(field);
  if (index < 0) throw ExportError("no field " + std::string(field));
  const tables::FieldInfo& f = table_->fields()[static_cast<size_t>(index)];
  try {
    if (value.isText() && value.text().size() > static_cast<size_t>(f.width))
      table_->encode(record_, index, tables::Value(value.text().substr(0, static_cast<size_t>(f.width))));
    else
      table_->encode(record_, index, value);
  } catch (const tables::TableError& e) {
    throw ExportError(f.name + ": " + e.what());
  }
}

const tables::FieldInfo& DbfOutput::field(std::string_view name) const {
  const int index = table_->fieldIndex(name);
  if (index < 0) throw ExportError("no field " + std::string(name));
  return table_->fields()[static_cast<size_t>(index)];
}

bool DbfOutput::setNumberText(std::string_view name, std::string_view text) {
  const tables::FieldInfo& f = field(name);
  const size_t width = static_cast<size_t>(f.width);
  char* at = record_.data() + f.offset;
  std::memset(at, ' ', width);
  if (text.size() > width) return false;
  std::memcpy(at + (width - text.size()), text.data(), text.size());
  return true;
}

bool DbfOutput::trySet(std::string_view name, const tables::Value& value) {
  try {
    set(name, value);
    return true;
  } catch (const ExportError&) {
    // A number its field cannot hold: the field stays empty.
    if (!value.isNumber()) throw;
    set(name, tables::Value());
    return false;
  }
}

void DbfOutput::append() {
  try {
    table_->appendRecord(record_);
  } catch (const tables::TableError& e) {
    throw ExportError(e.what());
  }
  record_ = table_->blankRecord();
}

void DbfOutput::finish() {
  try {
    table_->touch();
    table_.reset();
  } catch (const tables::TableError& e) {
    throw ExportError(e.what());
  }
  if (!draft_->commit()) throw ExportError("cannot write " + path_.string());
  done_ = true;
  // What belonged to the table replaced goes: its memo files, and the table itself where it was
  // spelt otherwise. The export has no memo file of its own.
  std::error_code ec;
  for (const fs::path& table : {replaced_, path_})
    for (const char* memo : {".FPT", ".DBT"}) tables::removeAnyCase(tables::siblingWithExtension(table, memo));
  if (replaced_ != path_) fs::remove(replaced_, ec);
}

void DbfOutput::dropDraft() {
  table_.reset();
  if (draft_) draft_->discard();
  done_ = true;
}

void DbfOutput::discard() {
  dropDraft();
  // Nothing to export: no table is left under the name (only a regular file is ever removed).
  if (!tables::holdsOtherThanFile(path_)) {
    std::error_code ec;
    fs::remove(path_, ec);
  }
}

SaveFileRequest exportFileRequest(const std::string& title, FileFormat format) {
  if (format == FileFormat::Csv)
    return {title, "Comma Separated Text Files", std::string(kCsvFilePatterns), std::string(kCsvExtension)};
  return {title, "dBase Database Files", "*.DBF", "dbf"};
}

}  // namespace vt::exporting
