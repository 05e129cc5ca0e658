#include "export/client_export.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/csv_record.h"
#include "core/date.h"
#include "core/xstring.h"
#include "platform/tables/work_area.h"
#include "text/pieces.h"

namespace vt::exporting {

namespace {

using tables::FieldDef;
using tables::WorkArea;

// The n-th piece (1-based) of the custom values, split at byte 219; empty pieces keep their place.
std::string customPiece(const std::string& values, int n) { return std::string(textPiece(values, '\xDB', n)); }

std::string upperName(const std::string& name) { return Upper(name); }

// A datetime as its day and its time of day to the second, as spreadsheets read it; an empty one
// as an empty field.
std::string csvDateTime(const tables::DateTime& t) {
  if (t.date.isEmpty()) return {};
  // 0 to 86,399 seconds: two digits each.
  const int seconds = static_cast<int>(std::clamp(t.millisecond, 0L, 86399999L) / 1000);
  char time[32];
  std::snprintf(time, sizeof time, " %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return csvDate(t.date) + time;
}

// A number given as a double, written whole with `decimals` decimals (as a notice names it).
std::string fixedText(double n, int decimals) {
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, n, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::to_string(n);
}

Value asCsvValue(const tables::Value& v, char type) {
  if (v.isDate()) return Value(v.date());
  if (v.isLogical()) return Value(v.logical());
  if (v.isNumber()) return Value(v.number());
  if (v.isText()) return type == 'M' ? Value::memo(v.text()) : Value(v.text());
  return Value(std::string());
}

std::string textOf(const WorkArea& clients, int field) {
  if (field < 0) return {};
  const tables::Value v = clients.get(field);
  return v.isText() ? v.text() : std::string();
}

// The dBase III field a client field of another dBase program's type is written as: numbers
// (integer, currency, double, float) as N (a double that declares no decimals with six), a
// datetime as its day, a further memo as C 254 like the comments. Nothing for a type no dBase III
// field holds (pictures, general and binary fields, the program's own variants): such a field is
// left out of either export, and named, since its bytes are no text a CSV reader could use.
std::optional<FieldDef> dBaseThreeField(const tables::FieldInfo& f) {
  const std::string name = upperName(f.name);
  switch (f.type) {
    case 'C': case 'L': return FieldDef{name, f.type, f.width, 0};
    case 'D': case 'T': return FieldDef{name, 'D', 8, 0};
    case 'N': case 'F': return FieldDef{name, 'N', f.width, f.decimals};
    case 'I': return FieldDef{name, 'N', 11, 0};
    case 'Y': return FieldDef{name, 'N', 19, 4};
    case 'B': return FieldDef{name, 'N', 19, f.decimals > 0 ? std::min(f.decimals, 15) : 6};
    case 'M': return FieldDef{name, 'C', 254, 0};
    default: return std::nullopt;
  }
}

FieldDef customDbfField(const CustomField& c) {
  char name[16];
  std::snprintf(name, sizeof name, "USERFLD_%02d", c.position);
  if (c.type == "D") return {name, 'D', 8, 0};
  if (c.type == "N") return {name, 'N', 12, 3};
  if (c.type == "M") return {name, 'N', 2, 0};
  return {name, 'C', 40, 0};
}

}  // namespace

ClientExportLayout::ClientExportLayout(const WorkArea& clients, const Settings& s) {
  commentsField_ = clients.fieldIndex("Comments");
  userDataField_ = clients.fieldIndex("UserData");
  codeField_ = clients.fieldIndex("ClientID");
  hasComments_ = commentsField_ >= 0;
  hasCustomData_ = userDataField_ >= 0 && s.nClientFields > 0;
  const bool spouseFields = !s.aSpouseFields.empty();
  for (int i = 0; i < static_cast<int>(clients.fieldCount()); ++i) {
    if (i == commentsField_ || i == userDataField_) continue;
    const tables::FieldInfo& f = clients.field(i);
    if (f.type == '0') continue;  // the table's own record of empty values, no field of the office's
    Column c;
    c.field = i;
    c.type = f.type;
    c.header = upperName(f.name);
    const std::optional<FieldDef> dbf = dBaseThreeField(f);
    c.written = dbf.has_value();
    if (dbf) c.dbf = *dbf;
    else leftOut_.push_back(c.header);
    if (c.header == "EMAIL" && s.aEMailField.pictureSet) c.header = upperName(s.aEMailField.caption);
    if (c.header == "SPOUSEFN") {
      if (spouseFields) c.header = upperName(s.aSpouseFields[0].caption), c.dbf.name = "USER_SP_FN";
    } else if (c.header == "SPOUSELN") {
      if (s.aSpouseFields.size() >= 2) c.header = upperName(s.aSpouseFields[1].caption);
      if (spouseFields) c.dbf.name = "USER_SP_LN";
    } else if (c.header == "SPOUSEDOB") {
      if (!s.cSpouseDate.empty()) c.header = upperName(s.cSpouseDate);
      if (spouseFields || !s.cSpouseDate.empty()) c.dbf.name = "USERDATE";
    }
    if (c.dbf.name == "USER_SP_FN" || c.dbf.name == "USER_SP_LN") c.dbf.type = 'C', c.dbf.decimals = 0;
    columns_.push_back(std::move(c));
  }
  for (const CustomField& c : s.aClientFields)
    if (c.position > 0) customs_.push_back(c);
}

std::string ClientExportLayout::csvHeader() const {
  std::string line;
  for (const Column& c : columns_)
    if (c.written) line += CSVFIELD(Value(c.header), false);
  // The custom columns stand in the file whenever custom fields are defined, so every record has
  // the header's column count; a table without custom values gives them empty.
  for (const CustomField& c : customs_) line += CSVFIELD(Value(upperName(c.caption)), false);
  line += CSVFIELD(Value("COMMENTS"), true);
  return line;
}

std::string ClientExportLayout::csvRecord(WorkArea& clients) const {
  std::string line;
  appendCsvRecord(line, clients);
  return line;
}

std::string ClientExportLayout::storedNumber(const WorkArea& clients, const Column& c) {
  const std::string bytes = clients.storedBytes(c.field);
  if (c.type == 'Y') {
    // The field holds the amount in ten-thousandths, a little-endian 64-bit integer.
    int64_t units = 0;
    if (bytes.size() >= 8) std::memcpy(&units, bytes.data(), 8);
    const uint64_t magnitude = units < 0 ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, "%04u", static_cast<unsigned>(magnitude % 10000));
    return (units < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
  }
  if (c.type == 'N' || c.type == 'F') return AllTrim(bytes);
  return {};
}

void ClientExportLayout::appendCsvRecord(std::string& line, const WorkArea& clients) const {
  for (const Column& c : columns_) {
    if (!c.written) continue;
    // A number as its field stores it, digit for digit (a double holds some 16 of them), with the
    // field's own decimals, four at least: "0.0000012345" is no 0.0000.
    const int decimals = clients.field(c.field).decimals;
    if (c.type == 'Y' || c.type == 'N' || c.type == 'F') {
      if (const std::optional<std::string> number = csvStoredNumber(storedNumber(clients, c), decimals)) {
        line += *number;
        line += ',';
        continue;
      }
    }
    const tables::Value v = clients.get(c.field);
    // A text (a memo too) is written from the field's own value, without a copy of its own.
    if (v.isText()) appendCsvText(line, v.text());
    else if (v.isDateTime()) line += csvDateTime(v.dateTime()) + ',';
    else if (v.isNumber() && c.type == 'B') line += csvExactNumber(v.number(), decimals) + ',';
    else if (v.isNumber()) line += csvNumber(v.number(), decimals) + ',';
    else appendCsvField(line, asCsvValue(v, c.type));
  }
  const std::string custom = hasCustomData_ ? textOf(clients, userDataField_) : std::string();
  for (const CustomField& c : customs_) appendCsvText(line, textPiece(custom, '\xDB', c.position));
  appendCsvText(line, hasComments_ ? textOf(clients, commentsField_) : std::string(), true);
}

std::vector<FieldDef> ClientExportLayout::dbfFields() const {
  std::vector<FieldDef> fields;
  for (const Column& c : columns_)
    if (c.written) fields.push_back(c.dbf);
  for (const CustomField& c : customs_) fields.push_back(customDbfField(c));
  fields.push_back({"COMMENTS", 'C', 254, 0});
  return fields;
}

void ClientExportLayout::fillDbf(const WorkArea& clients, DbfOutput& out,
                                 std::vector<std::string>* leftEmpty) const {
  const auto tooWide = [&](const Column& c, const std::string& value) {
    if (!leftEmpty) return;
    const std::string code = codeField_ >= 0 ? RTrim(textOf(clients, codeField_)) : std::string();
    leftEmpty->push_back((code.empty() ? "Record " + std::to_string(clients.recNo()) : code) + " " + c.dbf.name + " " +
                         value);
  };
  for (const Column& c : columns_) {
    if (!c.written) continue;
    if (c.type == 'Y' || c.type == 'N' || c.type == 'F') {
      // The number's own digits: a double would round the last of a large one (and a value that
      // fits its field exactly, 99999999999999.9999 in N(19,4), up past it).
      const std::string number = storedNumber(clients, c);
      if (csvStoredNumber(number)) {
        if (!out.setNumberText(c.dbf.name, number)) tooWide(c, number);
        continue;
      }
    }
    const tables::Value v = clients.get(c.field);
    if (v.isNil()) continue;
    if (v.isDateTime()) {
      out.set(c.dbf.name, tables::Value(v.date()));
    } else if (v.isText() && c.dbf.type == 'C' && clients.field(c.field).type == 'M') {
      out.set(c.dbf.name, tables::Value(Trim(v.text().substr(0, 254))));
    } else if (v.isNumber() && !out.trySet(c.dbf.name, v)) {
      tooWide(c, fixedText(v.number(), c.dbf.decimals));
    } else if (!v.isNumber()) {
      out.set(c.dbf.name, v);
    }
  }
  const std::string custom = hasCustomData_ ? textOf(clients, userDataField_) : std::string();
  for (const CustomField& c : customs_) {
    const FieldDef f = customDbfField(c);
    const std::string piece = customPiece(custom, c.position);
    if (f.type == 'D') out.set(f.name, tables::Value(CTOD(piece)));
    else if (f.type == 'N') out.set(f.name, tables::Value(Val(piece)));
    else out.set(f.name, tables::Value(piece));
  }
  const std::string comments = hasComments_ ? textOf(clients, commentsField_) : std::string();
  out.set("COMMENTS", tables::Value(Trim(comments.substr(0, 254))));
}

std::string valuesLeftEmptyText(const std::vector<std::string>& values, size_t shown) {
  std::string text = values.size() == 1 ? "This Value Was Too Wide for Its dBase Field|and Was Left Empty:"
                                        : "These Values Were Too Wide for Their dBase Fields|and Were Left Empty:";
  for (size_t i = 0; i < values.size() && i < shown; ++i) text += "|" + values[i];
  if (values.size() > shown) text += "|and " + std::to_string(values.size() - shown) + " More.";
  return text + "|The Rest of Each Record Was Written.";
}

std::string leftOutFieldsText(const std::vector<std::string>& names, FileFormat format) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  const bool one = names.size() == 1;
  const std::string file = format == FileFormat::Dbf ? "dBase File" : "CSV File";
  const std::string why = format == FileFormat::Dbf
                              ? (one ? "No dBase III Field Holds Its Kind of Data." : "No dBase III Field Holds Their Kind of Data.")
                              : (one ? "Its Data (a Picture or Other Binary Data) Is No Text."
                                     : "Their Data (Pictures or Other Binary Data) Is No Text.");
  return (one ? "This Field Was Left Out of the " : "These Fields Were Left Out of the ") + file + ":|" + list + "|" + why;
}

long writeClientExport(WorkArea& clients, const Settings& settings, const std::filesystem::path& path,
                       FileFormat format, bool suppressHeader, const std::function<void(long)>& progress,
                       std::vector<std::string>* leftOut, std::vector<std::string>* leftEmpty) {
  const ClientExportLayout layout(clients, settings);
  if (leftOut) *leftOut = layout.leftOut();
  if (leftEmpty) leftEmpty->clear();
  long count = 0;
  // The export is made in one go: the order's entries and the records are read in blocks.
  const WorkArea::WalkScope inOneGo(clients);
  if (format == FileFormat::Csv) {
    CsvOutput out(path);
    if (!suppressHeader) out.write(layout.csvHeader());
    std::string line;
    for (clients.goTop(); !clients.eof(); clients.skip()) {
      line.clear();
      layout.appendCsvRecord(line, clients);
      out.write(line);
      if (progress) progress(++count); else ++count;
    }
    out.finish();
  } else {
    DbfOutput out(path, layout.dbfFields());
    for (clients.goTop(); !clients.eof(); clients.skip()) {
      layout.fillDbf(clients, out, leftEmpty);
      out.append();
      if (progress) progress(++count); else ++count;
    }
    out.finish();
  }
  return count;
}

}  // namespace vt::exporting
