#pragma once
// The office's shared tables: their files, aliases, fields and index tags.
//
// Every table is a dBase file in the data folder with its memo file (".FPT") and one compound
// index file (".CDX") of the same name. The schedule, client and to-do tables are of the system's
// own making and are created from the descriptions below; the postal-code tables are supplied
// with the data and only their index tags are built here. The key and condition texts are the
// ones written into the index files, so other tools and older copies read the same tags.

#include <array>
#include <string>
#include <vector>

#include "platform/tables/dbf_file.h"

namespace vt {

// A tag of a compound index file. Tags are ascending; the order number is the place in the list.
struct TagSpec {
  std::string name;
  std::string key;
  std::string condition;  // empty: every record has an entry
  bool unique = false;
};

// Schedule table: one day record per person and date, and the hidden logged-in user list.
inline constexpr const char* kScheduleTable = "VTLData";
inline constexpr const char* kScheduleAlias = "Schedule";
// Client table.
inline constexpr const char* kClientTable = "Clients";
inline constexpr const char* kClientAlias = "Clients";
// To-do table: one record per user, no index.
inline constexpr const char* kToDoTable = "VTLToDo";
inline constexpr const char* kToDoAlias = "ToDoList";
// The claim file the billing program takes kept appointments from, in the exchange folder.
inline constexpr const char* kClaimFileName = "Vantrel.AXF";
// Postal-code table, whichever the country uses.
inline constexpr const char* kZipCodeAlias = "ZipCode";

// The key of a retired record (character 19 and "Deleted", the full width of the key fields): a
// record no longer needed keeps its place, marked deleted, until a writer takes it back.
inline constexpr const char* kRetiredKey = "\x13" "Deleted";

std::vector<tables::FieldDef> scheduleFields();
std::vector<TagSpec> scheduleTags();
// The client table's 21 fields; the eight widths not fixed by the format come from
// `aFieldLength` (first name, last name, address 1, address 2, city, e-mail, spouse's first name,
// spouse's last name) as it is when the table is created.
std::vector<tables::FieldDef> clientFields(const std::array<int, 10>& aFieldLength);
std::vector<TagSpec> clientTags();
std::vector<tables::FieldDef> toDoFields();

// One of the supplied postal-code tables.
struct PostalCodeTable {
  std::string table;  // file name without extension
  TagSpec zipTag;     // order 1
  bool hasStateTag = true;  // order 2: unique `State` on State
};

PostalCodeTable canadianPostalCodes();
PostalCodeTable australianPostalCodes();
PostalCodeTable britishPostalCodes();
PostalCodeTable usPostalCodes();
TagSpec postalStateTag();

}  // namespace vt
