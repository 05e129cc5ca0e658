#include "export/client_export.h"

#include <algorithm>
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
// field holds (pictures, general and binary fields).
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
    c.offset = f.offset;
    if (f.type == 'Y') hasCurrency_ = true;
    c.header = upperName(f.name);
    const std::optional<FieldDef> dbf = dBaseThreeField(f);
    c.inDbf = dbf.has_value();
    if (dbf) c.dbf = *dbf;
    else leftOutOfDbf_.push_back(c.header);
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
  for (const Column& c : columns_) line += CSVFIELD(Value(c.header), false);
  // The custom columns stand in the file whenever custom fields are defined, so every record has
  // the header's column count; a table without custom values gives them empty.
  for (const CustomField& c : customs_) line += CSVFIELD(Value(upperName(c.caption)), false);
  line += CSVFIELD(Value("COMMENTS"), true);
  return line;
}

std::string ClientExportLayout::csvRecord(WorkArea& clients) const {
  std::string line;
  std::string raw;
  if (hasCurrency_ && !clients.eof()) clients.table().readRecord(clients.recNo(), raw);
  appendCsvRecord(line, clients, raw);
  return line;
}

std::string ClientExportLayout::currencyText(const Column& c, std::string_view raw) const {
  // The field holds the amount in ten-thousandths, a little-endian 64-bit integer.
  int64_t units = 0;
  if (raw.size() >= c.offset + 8) std::memcpy(&units, raw.data() + c.offset, 8);
  const uint64_t magnitude = units < 0 ? uint64_t(0) - uint64_t(units) : uint64_t(units);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, "%04u", static_cast<unsigned>(magnitude % 10000));
  return (units < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
}

void ClientExportLayout::appendCsvRecord(std::string& line, const WorkArea& clients, std::string_view raw) const {
  for (const Column& c : columns_) {
    if (c.type == 'Y' && !raw.empty()) {
      line += currencyText(c, raw);
      line += ',';
      continue;
    }
    const tables::Value v = clients.get(c.field);
    // A text (a memo too) is written from the field's own value, without a copy of its own.
    if (v.isText()) appendCsvText(line, v.text());
    else appendCsvField(line, asCsvValue(v, c.type));
  }
  const std::string custom = hasCustomData_ ? textOf(clients, userDataField_) : std::string();
  for (const CustomField& c : customs_) appendCsvText(line, textPiece(custom, '\xDB', c.position));
  appendCsvText(line, hasComments_ ? textOf(clients, commentsField_) : std::string(), true);
}

std::vector<FieldDef> ClientExportLayout::dbfFields() const {
  std::vector<FieldDef> fields;
  for (const Column& c : columns_)
    if (c.inDbf) fields.push_back(c.dbf);
  for (const CustomField& c : customs_) fields.push_back(customDbfField(c));
  fields.push_back({"COMMENTS", 'C', 254, 0});
  return fields;
}

void ClientExportLayout::fillDbf(const WorkArea& clients, DbfOutput& out, std::string_view raw,
                                 std::vector<std::string>* leftEmpty) const {
  const auto tooWide = [&](const Column& c, const std::string& value) {
    if (!leftEmpty) return;
    const std::string code = codeField_ >= 0 ? RTrim(textOf(clients, codeField_)) : std::string();
    leftEmpty->push_back((code.empty() ? "Record " + std::to_string(clients.recNo()) : code) + " " + c.dbf.name + " " +
                         value);
  };
  for (const Column& c : columns_) {
    if (!c.inDbf) continue;
    if (c.type == 'Y' && !raw.empty()) {
      // The amount's own digits: a double would round the last of a large one.
      const std::string amount = currencyText(c, raw);
      if (!out.setNumberText(c.dbf.name, amount)) tooWide(c, amount);
      continue;
    }
    const tables::Value v = clients.get(c.field);
    if (v.isNil()) continue;
    if (v.isDateTime()) {
      out.set(c.dbf.name, tables::Value(v.date()));
    } else if (v.isText() && c.dbf.type == 'C' && clients.field(c.field).type == 'M') {
      out.set(c.dbf.name, tables::Value(Trim(v.text().substr(0, 254))));
    } else if (v.isNumber() && !out.trySet(c.dbf.name, v)) {
      char value[64];
      std::snprintf(value, sizeof value, "%.*f", c.dbf.decimals, v.number());
      tooWide(c, value);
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

std::string leftOutFieldsText(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  const bool one = names.size() == 1;
  return std::string(one ? "This Field Was Left Out of the dBase File:|" : "These Fields Were Left Out of the dBase File:|") +
         list + (one ? "|No dBase III Field Holds Its Kind of Data." : "|No dBase III Field Holds Their Kind of Data.");
}

long writeClientExport(WorkArea& clients, const Settings& settings, const std::filesystem::path& path,
                       FileFormat format, bool suppressHeader, const std::function<void(long)>& progress,
                       std::vector<std::string>* leftOut, std::vector<std::string>* leftEmpty) {
  const ClientExportLayout layout(clients, settings);
  if (leftOut) *leftOut = format == FileFormat::Dbf ? layout.leftOutOfDbf() : std::vector<std::string>{};
  if (leftEmpty) leftEmpty->clear();
  long count = 0;
  // The export is made in one go: the order's entries and the records are read in blocks.
  const WorkArea::WalkScope inOneGo(clients);
  std::string raw;
  const auto readRaw = [&] {
    if (layout.needsRawRecord()) clients.table().readRecord(clients.recNo(), raw);
  };
  if (format == FileFormat::Csv) {
    CsvOutput out(path);
    if (!suppressHeader) out.write(layout.csvHeader());
    std::string line;
    for (clients.goTop(); !clients.eof(); clients.skip()) {
      line.clear();
      readRaw();
      layout.appendCsvRecord(line, clients, raw);
      out.write(line);
      if (progress) progress(++count); else ++count;
    }
    out.finish();
  } else {
    DbfOutput out(path, layout.dbfFields());
    for (clients.goTop(); !clients.eof(); clients.skip()) {
      readRaw();
      layout.fillDbf(clients, out, raw, leftEmpty);
      out.append();
      if (progress) progress(++count); else ++count;
    }
    out.finish();
  }
  return count;
}

}  // namespace vt::exporting
