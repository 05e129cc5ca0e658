#pragma once
// The client import from another dBase table: the comma-separated import's pipeline with the
// table's own typed values (a date column gives its date), its own field map (18 rows, no custom
// or preferred-telephone rows, no United Kingdom captions), no address split, spouse names as they
// come, comments stored as they are, and its own strip set for new client codes.

#include <string>
#include <vector>

#include "import/import_pipeline.h"
#include "import/import_run.h"

namespace vt {
struct Settings;
namespace tables {
class Value;
class WorkArea;
}  // namespace tables

namespace dbase_import {

// The rows of the mapping dialog in building order; the comments row only when the client table
// has the field Comments. A row's caption is not among its accepted names.
std::vector<ImportTarget> fieldMap(const Settings& s, bool isComments);

// A value counts as empty when it is an empty or blank text or memo, the number 0, false or the
// empty date.
bool isEmptyValue(const tables::Value& v);
// A value as a text target takes it: texts as they are, a number without padding, a logical as
// "T" or "F", a date in the current date format.
std::string valueText(const tables::Value& v);

// GETIMPORTDATA: the current source record converted by the dBase rules, with its client code
// (from the mapped code column, else a new one made from the name on `clients`).
ImportRecord GETIMPORTDATA(const ImportContext& ctx, const std::vector<tables::Value>& record,
                           tables::WorkArea& clients);

// IMPORTDATA: the run over the open source table, from its first record that is not marked
// deleted; the Pre-Import copy is made before an Overwrite only.
ImportResult IMPORTDATA(const ImportContext& ctx, const std::string& fileName, tables::WorkArea& source,
                        ImportMethod method, const ImportProgress& progress = {});

}  // namespace dbase_import
}  // namespace vt
