// The client field values of `UserData`.

#include "clients/client_fields.h"

#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/tables/work_area.h"
#include "text/pieces.h"
#include "ui/fields/picture_format.h"
#include "ui/fields/regional_settings.h"

namespace vt {

std::string userDataPiece(std::string_view userData, int position) {
  if (position < 1) return {};
  return std::string(textPiece(userData, kClientFieldSeparator, position));
}

std::string joinUserData(const std::array<std::string, kClientFieldPositions>& pieces) {
  std::string joined;
  for (const std::string& piece : pieces) joined += piece + kClientFieldSeparator;
  const size_t last = joined.find_last_not_of(kClientFieldSeparator);
  return last == std::string::npos ? joined : joined.substr(0, last + 2);
}

std::string userDataNumber(double value) { return value == 0 ? std::string() : LTrim(Str(value, 18, 3)); }

std::string userDataText(std::string_view typed) {
  std::string text(typed);
  for (char& c : text)
    if (c == kClientFieldSeparator) c = ' ';
  return text;
}

std::optional<CustomField> clientFieldDefinition(const std::vector<CustomField>& fields, int position) {
  for (const CustomField& f : fields)
    if (f.position == position) return f;
  return std::nullopt;
}

std::optional<CustomField> CLIENTFIELDARRAY(int position) {
  return clientFieldDefinition(settings().aClientFields, position);
}

std::string clientFieldFormat(std::string_view userData, const std::vector<CustomField>& fields, int position,
                              bool withLabel) {
  const std::optional<CustomField> def = position > 0 ? clientFieldDefinition(fields, position) : std::nullopt;
  // A usable definition has its position, caption and type.
  if (!def || def->caption.empty() || def->type.empty()) return "* Error *";
  const std::string value = userDataPiece(userData, position);
  const std::string prefix = withLabel ? def->caption + ": " : std::string();
  const std::string& type = def->type;
  // Text and flag fields are kept as typed.
  if (type == "C" || type == "D" || type == "L" || type == "O" || type == "T" || type == "F") return prefix + value;
  if (type == "N") return prefix + AllTrim(formatNumber(Val(value), def->picture, regionalSettings()));
  if (type == "M") {
    const int n = static_cast<int>(Val(value));
    const std::string options[] = {def->picture, def->field5, def->field6, def->field7};
    if (n < 1 || n > 4) return prefix;
    return prefix + StrTran(options[n - 1], "!", "");
  }
  return "* Error *";
}

std::string CLIENTFIELDFORMAT(int position, bool withLabel) {
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  std::string userData;
  if (clients && !clients->eof() && clients->fieldIndex("UserData") >= 0) userData = clients->get("UserData").text();
  return clientFieldFormat(userData, settings().aClientFields, position, withLabel);
}

}  // namespace vt
