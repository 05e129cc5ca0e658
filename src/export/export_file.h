#pragma once
// The output of an export: a text file of CSV records or a dBase III table. Either is complete
// when the export finishes, or not there at all: an output given up (an error, nothing found)
// removes what it had written.

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/file_dialogs.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/folder.h"

namespace vt::exporting {

// A file that could not be created or written.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The two formats of every export dialog (its `nFileType`).
enum class FileFormat { Csv = 1, Dbf = 2 };

// A CSV file for people's other programs: records come in the program's code page and are
// written as UTF-8 without byte-order mark. The file is written beside its name and put in place
// when finished, replacing an existing file of the name; a link or pipe there is refused.
class CsvOutput {
 public:
  explicit CsvOutput(std::filesystem::path path);
  ~CsvOutput();  // drops the draft unless finish() succeeded; a file the name held is kept
  CsvOutput(const CsvOutput&) = delete;
  CsvOutput& operator=(const CsvOutput&) = delete;

  void write(std::string_view codePageRecord);
  void finish();
  void discard();  // nothing to export: the draft goes, and so does a file of the name

 private:
  static constexpr size_t kHeldBytes = size_t(64) << 10;
  void flush();

  std::filesystem::path path_;
  std::unique_ptr<tables::FileInPlace> file_;
  std::string held_;  // records written but not yet handed to the file
  bool done_ = false;
};

// A dBase III table (version 0x03, no memo), written beside its name and put in place when
// finished, replacing an existing file of the name; records are filled in a buffer and appended
// with one write each. Texts longer than their field are cut to it. A link or pipe under the
// name is refused, and so is a table of that name open here or at another station.
class DbfOutput {
 public:
  DbfOutput(std::filesystem::path path, const std::vector<tables::FieldDef>& fields);
  ~DbfOutput();  // drops the draft unless finish() succeeded; a file the name held is kept
  DbfOutput(const DbfOutput&) = delete;
  DbfOutput& operator=(const DbfOutput&) = delete;

  void set(std::string_view field, const tables::Value& value);
  // A number given as its text ("828648389810.7768", digits not rounded through a double) into a
  // numeric field, right-aligned. False, leaving the field empty, when the text is wider than the
  // field; the same for set()'s number that its field cannot hold (trySet).
  bool setNumberText(std::string_view field, std::string_view text);
  bool trySet(std::string_view field, const tables::Value& value);
  // The field's declared type, width and decimals.
  const tables::FieldInfo& field(std::string_view name) const;
  void append();  // the filled record; the next one starts blank
  void finish();
  void discard();  // nothing to export: the draft goes, and so does a file of the name

 private:
  void dropDraft();

  std::filesystem::path path_;
  std::filesystem::path replaced_;  // the table of the name in any letter case, or path_
  std::unique_ptr<tables::FileInPlace> draft_;
  std::unique_ptr<tables::DbfFile> table_;
  std::string record_;
  bool done_ = false;
};

// Refuses (ExportError naming it) a name where something other than a regular file stands: a
// link another account planted, also one pointing nowhere, or a pipe.
void refuseNonRegularTarget(const std::filesystem::path& path);

// What the save dialog of an export asks: the format's filter, and its extension for a name typed
// without one (".csv" for a comma-separated file, ".dbf" for a table).
SaveFileRequest exportFileRequest(const std::string& title, FileFormat format);

}  // namespace vt::exporting
