#pragma once
// The client export: every client of the client table as a CSV file or a dBase III table, with
// the columns the settings give (spouse and e-mail labels, custom client fields).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "export/export_file.h"
#include "platform/tables/dbf_file.h"

namespace vt::tables {
class WorkArea;
}

namespace vt::exporting {

// The columns of one run, built from the client table's fields and the settings.
class ClientExportLayout {
 public:
  ClientExportLayout(const tables::WorkArea& clients, const Settings& settings);

  // CSVHEADER: the header line, CR LF included.
  std::string csvHeader() const;
  // One client's CSV record (code page), CR LF included. A number is written from its field's
  // own digits (a currency's to the ten-thousandth), where a double would round a long one; a
  // datetime as its day and time.
  std::string csvRecord(tables::WorkArea& clients) const;
  // The same record appended to `line` (an export fills one buffer for every client).
  void appendCsvRecord(std::string& line, const tables::WorkArea& clients) const;
  // OPENDBFILE's structure. A field another dBase program added keeps its place in dBase III terms
  // (a number as N, a datetime as D, a memo as C 254 like the comments); one of a type no dBase
  // III field holds is left out.
  std::vector<tables::FieldDef> dbfFields() const;
  // The names of the client fields either export leaves out: pictures, general and binary fields
  // and the like, whose bytes are neither text nor anything a dBase III field holds.
  const std::vector<std::string>& leftOut() const { return leftOut_; }
  // Fills one table record from the current client. A number its field cannot hold leaves the
  // field empty and is named in `leftEmpty` (when given) as "CODE FIELD value", written whole.
  void fillDbf(const tables::WorkArea& clients, DbfOutput& out, std::vector<std::string>* leftEmpty = nullptr) const;

 private:
  struct Column {
    int field = -1;          // in the client table
    char type = 'C';         // the client field's type
    std::string header;      // CSV header name
    tables::FieldDef dbf;    // the table field
    bool written = true;     // false: left out of both exports
  };
  // A currency, number or float field's value as its field stores it: "-12.5000" for a currency,
  // the trimmed digits of a number.
  static std::string storedNumber(const tables::WorkArea& clients, const Column& c);
  std::vector<Column> columns_;            // client-table fields in table order
  std::vector<CustomField> customs_;       // entries with a position
  std::vector<std::string> leftOut_;
  bool hasComments_ = false;
  bool hasCustomData_ = false;             // `UserData` and `nClientFields` > 0
  int commentsField_ = -1;
  int userDataField_ = -1;
  int codeField_ = -1;
};

// The notice that names the client fields an export left out.
std::string leftOutFieldsText(const std::vector<std::string>& names, FileFormat format = FileFormat::Dbf);
// The notice that names the values a dBase table's fields could not hold (at most `shown` of them).
std::string valuesLeftEmptyText(const std::vector<std::string>& values, size_t shown = 10);

// EXTRACT's writing part: every client from the top of the table in its current order; returns
// the number of clients written. `progress` is called after each. ExportError when the file
// cannot be created or written; nothing is left behind then. `leftOut` (when given) receives the
// client fields the export leaves out, `leftEmpty` the values a dBase table's fields could not hold
// (each left empty, the rest of the client written).
long writeClientExport(tables::WorkArea& clients, const Settings& settings, const std::filesystem::path& path,
                       FileFormat format, bool suppressHeader, const std::function<void(long)>& progress = {},
                       std::vector<std::string>* leftOut = nullptr, std::vector<std::string>* leftEmpty = nullptr);

}  // namespace vt::exporting
