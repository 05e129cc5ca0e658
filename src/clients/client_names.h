#pragma once
// How a client is named in sentences and on cards, the spouse columns when they carry user fields
// instead of spouse data, and the digit counts of the telephone pictures.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tables/value.h"
#include "ui/fields/picture_field_model.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

// First name, a blank and last name of the current client, or of the client of `code` (sought on
// the tag ClientCode; the table stays on it, or at its end when there is none). With `possessive`
// the name gets "'" after a lower-case "s" and "'s" otherwise.
std::string CLIENTNAME(tables::WorkArea& clients, bool possessive = false,
                       std::optional<std::string_view> code = std::nullopt);
// The same on the calling thread's `Clients` work area (" " when none is open).
std::string CLIENTNAME(bool possessive = false, std::optional<std::string_view> code = std::nullopt);

// The name after a salutation: "Sir/Madam" without a last name, else the first word of the first
// name, joined by " and " with the spouse's first word when spouse data are shown and printed on
// cards.
std::string CLIENTFIRSTNAME(const tables::WorkArea& clients);
std::string CLIENTFIRSTNAME();

// The values of the three spouse entry fields while they carry the user fields of `aSpouseFields`
// and `cSpouseDate` (spouse data not shown); an empty value is std::monostate.
struct SpouseValues {
  FieldValue first;   // SpouseFN
  FieldValue second;  // SpouseLN
  FieldValue date;    // SpouseDOB
};
// Reads the user fields from the current record; `types` are the entry fields' data types
// ('C', 'N' or 'D') of the first and second field.
SpouseValues GETSPOUSEFIELDS(const tables::WorkArea& clients, char firstType, char secondType);
// Writes them into the current record, which the caller has locked. A column whose user field is
// not configured keeps what it held.
void PUTSPOUSEFIELDS(tables::WorkArea& clients, const SpouseValues& values);
// The columns and values PUTSPOUSEFIELDS writes, in its order.
std::vector<std::pair<std::string, tables::Value>> spouseColumns(const SpouseValues& values);
// A user field's value as the spouse column stores it; nullopt for a value of no storable type.
std::optional<std::string> spouseColumnText(const FieldValue& value, std::string_view picture);

// The text of a column of the current record; "" at the end of the table, for a column the table
// lacks and for a column of another type.
std::string clientColumnText(const tables::WorkArea& clients, std::string_view name);

// The number of characters "0" to "9" in a picture.
int COUNTDIGITS(std::string_view picture);
// The digit counts of the two telephone pictures of `aPhonePicture`.
std::vector<int> PHONESTRINGLENGTHS();

}  // namespace vt
