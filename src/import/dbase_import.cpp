/*
 * Reads clients out of a foreign dBase table and feeds them to the shared import run. fieldMap
 * offers the target rows for mapping; IMPORTDATA then hands runImport a function that fetches one
 * source record per call, and GETIMPORTDATA converts that record. The target numbers 1 to 18 tie
 * the two halves together: the number a row gets in fieldMap is the one GETIMPORTDATA asks the
 * context for, so a change to one needs the same change in the other.
 */
#include "import/dbase_import.h"

#include <cmath>
#include <cstdio>

#include "app/settings.h"
#include "core/date.h"
#include "core/xstring.h"
#include "platform/tables/value.h"
#include "platform/tables/work_area.h"
#include "text/normalise.h"

namespace vt::dbase_import {

using tables::Value;
using tables::WorkArea;

namespace {

int fieldWidth(WorkArea& clients, std::string_view name) {
  const int i = clients.fieldIndex(name);
  return i < 0 ? 0 : static_cast<int>(clients.field(i).width);
}

// A date target's value: a date as it is, a text read in the current date format, anything
// else (a number, say) no date.
Date dateOf(const Value& v) {
  if (v.isDate()) return v.date();
  if (v.isDateTime()) return v.date();
  if (v.isText()) return importDate(v.text());
  return Date();
}

}  // namespace

std::vector<ImportTarget> fieldMap(const Settings& s, bool isComments) {
  std::vector<ImportTarget> rows;
  const auto add = [&](int target, std::string caption, std::string accepted) {
    rows.push_back({target, std::move(caption), std::move(accepted), 0});
  };
  add(1, "Company/First Name", "TPFIRSTNAME;FNAME;PATFIRSTNAME;PATFN");
  add(2, "Last Name", "TPLASTNAME;LNAME;PATLASTNAME;PATLN");
  add(3, "Address 1", "ADDRESS1;HOMESTREET1;ADDR1;GUARADDR1");
  add(4, "Address 2", "ADDRESS2;HOMESTREET2;ADDR2;GUARADDR2");
  add(5, "City/Town", "HOMECITY;TOWN;PROVINCE;GUARCITY;SUBURB");
  add(6, "State", "HOMESTATE;GUARSTATE");
  add(7, "Zip Code", "GUARZIPCODE;HOMEPOSTALCODE;POSTCODE");
  add(8, "Home Phone", "DAYPHONE;HOMEPHONE;TELEPHONE;GUARPHONE;HOMENO;HOMENUMBER");
  add(9, "Work Phone", "BUSPHONE;BUSINESSPH;WORKPHONE;GUARWKPH;BUSIPHONE;WORKNO;WORKNUMBER");
  add(10, "Cell Phone", "CELLPHONE;MOBILEPHONE;CARPHONE;WORKNUMBER;WORKNO");
  add(11, "Fax Number", "HOMEFAX");
  // With a picture set, the row accepts the office's own caption, upper-cased and stripped of
  // underscores and blanks, in place of EMAILADDRESS.
  add(12, s.aEMailField.caption,
      s.aEMailField.pictureSet ? STRIPCHAR(Upper(s.aEMailField.caption), "_ ") : "EMAILADDRESS");
  add(13, "Date of Birth", "DOB;BIRTHDAY;PATDATEOFBIRTH;TAXDOB");
  add(14, s.cClientLabel + " Code", "CLIENTCODE;PATIENTNO;CLIENTID;CLIENTNO;CLID;CLNOCLIENTNUM;PATNO;");
  importSpouseRows(s, add);
  if (isComments) add(18, "Comments", "COMMENTS;NOTES;NOTATIONS");
  return rows;
}

bool isEmptyValue(const Value& v) {
  if (v.isText()) return AllTrim(v.text()).empty();
  if (v.isNumber()) return v.number() == 0;
  if (v.isLogical()) return !v.logical();
  if (v.isDate() || v.isDateTime()) return v.date().isEmpty();
  // A value of any other kind counts as empty, so it is never taken over.
  return true;
}

std::string valueText(const Value& v) {
  if (v.isText()) return v.text();
  if (v.isLogical()) return v.logical() ? "T" : "F";
  if (v.isDate() || v.isDateTime()) return DTOC(v.date());
  if (v.isNumber()) {
    const double n = v.number();
    // The limit keeps the cast within long long and the digits exact: 12345.0 gives "12345".
    // Fractions and larger numbers get ten significant digits, so 12.5 gives "12.5" and 1e15 gives
    // "1e+15".
    if (std::nearbyint(n) == n && std::fabs(n) < 1e15) return std::to_string(static_cast<long long>(n));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", n);
    return buffer;
  }
  return {};
}

ImportRecord GETIMPORTDATA(const ImportContext& ctx, const std::vector<Value>& record, WorkArea& clients) {
  const Settings& s = settings();
  ImportRecord r;
  // The value of a target's column when it is mapped and the value is not empty.
  const auto given = [&](int target, Value& value) {
    // Columns count from 1 and 0 means not mapped, hence the - 1 below. An empty value is still
    // copied into `value`, so callers may use it only after a true result.
    const int column = ctx.column(target);
    if (column <= 0 || column > static_cast<int>(record.size())) return false;
    value = record[static_cast<size_t>(column - 1)];
    return !isEmptyValue(value);
  };
  Value v;
  for (int t = 1; t <= 5; ++t)
    if (given(t, v)) r.text[static_cast<size_t>(t)] = TEXTPARSER(valueText(v), {}, importTextKind(t));
  if (given(6, v)) r.text[6] = Upper(TEXTPARSER(valueText(v)));
  if (given(7, v)) r.text[7] = importZipCode(valueText(v), false);
  for (int t = 8; t <= 11; ++t)
    if (given(t, v)) r.text[static_cast<size_t>(t)] = importPhone(valueText(v), s.cDefault_Area_Code);
  if (given(12, v)) r.text[12] = importEMail(valueText(v), s.aEMailField);
  if (given(13, v)) r.dob = dateOf(v);
  // This has to follow the name targets: without a mapped, non-empty code a new one is made from
  // the name, which must be in the record by then.
  takeImportCode(ctx, r, clients, given(14, v) ? std::optional(valueText(v)) : std::nullopt, "Code", kDBaseCodeStrip);
  // Spouse columns put to another use by the settings are imported even while spouse data itself
  // is not shown.
  const bool repurposed = !s.aSpouseFields.empty() || !s.cSpouseDate.empty();
  if (s.Show_Spouse_Data || repurposed) {
    // Cut, then padded to exactly the column's width: at a width of 10 "Christopher" becomes
    // "Christophe" and "Ann" gets seven blanks. A column the client table lacks has width 0 and
    // leaves the text empty.
    if (given(15, v)) r.text[15] = PadR(Left(valueText(v), fieldWidth(clients, "SpouseFN")), fieldWidth(clients, "SpouseFN"));
    if (given(16, v)) r.text[16] = PadR(Left(valueText(v), fieldWidth(clients, "SpouseLN")), fieldWidth(clients, "SpouseLN"));
    if (given(17, v)) r.spouseDob = dateOf(v);
  }
  if (ctx.lIsComments && given(18, v)) r.text[18] = MEMOTRIM(valueText(v));
  // The spouse names are taken as they come (cut to their columns when read); a date column
  // holds a date, so only a text one can fail to be one.
  noteImportChanges(ctx, r, clients, [&](int target) -> std::optional<std::string> {
    Value value;
    // The type test must come after given(), which is what fills `value`.
    if (target >= 15 || !given(target, value) || (target == 13 && !value.isText())) return std::nullopt;
    return valueText(value);
  });
  return r;
}

ImportResult IMPORTDATA(const ImportContext& ctx, const std::string& fileName, WorkArea& source, ImportMethod method,
                        const ImportProgress& progress) {
  // Hiding comes before goTop, so that the run starts on a record not marked deleted.
  source.setDeletedHidden(true);
  source.goTop();
  const int total = static_cast<int>(source.recCount());
  // One slot per source field in table order, the order the mapped column numbers count in; the
  // slots are refilled for each record.
  std::vector<Value> values(source.fieldCount());
  // Gives one record per call and false at the end of the table. The position moves on only after
  // the values are copied and converted, and the conversion uses the context the run passes in,
  // not the one captured outside.
  const ImportSource next = [&](ImportRecord& record, const ImportContext& run, WorkArea& clients, std::string&) {
    if (source.eof()) return false;
    for (size_t i = 0; i < values.size(); ++i) values[i] = source.get(static_cast<int>(i));
    record = GETIMPORTDATA(run, values, clients);
    source.skip();
    return true;
  };
  // The total is raised to at least 1, so an empty table does not hand the run a count of zero.
  return runImport(ctx, fileName, next, std::max(total, 1), method, progress, SafetyCopy::BeforeOverwrite);
}

}  // namespace vt::dbase_import
