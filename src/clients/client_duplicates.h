#pragma once
// Duplicate detection before a new client is stored: the typed telephone numbers against all three
// telephone tags, then the name key against the tag Name together with one further field.

#include <optional>
#include <string>
#include <string_view>

#include "core/date.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

// What the editor's fields hold when the test starts, as typed.
struct DuplicateEntry {
  std::string firstName, lastName;
  std::string dayPhone, cellPhone, busPhone;
  Date dob;
  std::string zipCode;
  std::string eMail;
};

// The key of the tag Name for the typed names: the last name trimmed, ", ", the first word of the
// first name, upper case, 24 characters.
std::string duplicateNameKey(std::string_view firstName, std::string_view lastName);

// TELEPHONECHECK: true when one of the numbers (home, cell, business, in that order) begins a
// number stored on the tags Phone_1, Phone_2 or Phone_3; the description is then CR LF and the
// kind of the typed number, and the table stands on that client.
bool TELEPHONECHECK(tables::WorkArea& clients, std::string_view home, std::string_view cell,
                    std::string_view business, std::string& description);

// The duplicate box's message for the entry, or nothing when no stored client matches (the box is
// not shown and the client is added). The table stands on the matched client.
std::optional<std::string> duplicateMessage(tables::WorkArea& clients, const DuplicateEntry& entry);

}  // namespace vt
