#include "export/export_file.h"

#include <unistd.h>

#include <cerrno>

#include "app/services.h"
#include "core/codepage.h"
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
  held_ += toUtf8(codePageRecord);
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

DbfOutput::DbfOutput(fs::path path, const std::vector<tables::FieldDef>& fields) : path_(std::move(path)) {
  // A table that cannot be created (a folder that is not there, a table open here or at another
  // station under that name) is left as it is; only a table created here is removed again.
  // The engine makes the table without following a link and empties only a regular file; a link
  // or pipe under the name is refused before, with its name.
  refuseNonRegularTarget(path_);
  try {
    tables::WorkArea::create(path_, fields, tables::realFiles(), tables::TableLayout::DBase3);
  } catch (const tables::TableError& e) {
    done_ = true;
    throw ExportError(e.what());
  }
  try {
    table_ = tables::DbfFile::open(path_, tables::OpenMode{false, false});
  } catch (const tables::TableError& e) {
    discard();
    throw ExportError(e.what());
  }
  record_ = table_->blankRecord();
}

DbfOutput::~DbfOutput() {
  if (!done_) discard();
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
  done_ = true;
}

void DbfOutput::discard() {
  table_.reset();
  std::error_code ec;
  fs::remove(path_, ec);
  done_ = true;
}

fs::path withDefaultExtension(const fs::path& chosen) {
  if (chosen.has_extension() || chosen.empty()) return chosen;
  fs::path p = chosen;
  p += ".dbf";
  return p;
}

}  // namespace vt::exporting
