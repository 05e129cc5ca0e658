#include "clients/client_duplicates.h"

#include "app/settings.h"
#include "clients/client_names.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "data/table_seek.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

using tables::WorkArea;


// Seeks `key` on the client table's tag, leaving the controlling order as it was; by reading the
// table when its index was set aside as damaged.
bool seekOn(WorkArea& clients, std::string_view tag, std::string_view key) {
  for (const TagSpec& defined : clientTags())
    if (defined.name == tag) return seekOnTag(clients, defined, key);
  return false;
}

bool storedAnywhere(WorkArea& clients, std::string_view number) {
  if (number.empty()) return false;
  for (const char* tag : {"Phone_1", "Phone_2", "Phone_3"})
    if (seekOn(clients, tag, number)) return true;
  return false;
}

std::string firstWord(std::string_view text) {
  const std::string t = AllTrim(text);
  return t.substr(0, t.find(' '));
}

}  // namespace

std::string duplicateNameKey(std::string_view firstName, std::string_view lastName) {
  const std::string last = Trim(lastName);
  return Upper(PadR((last.empty() ? std::string() : last + ", ") + firstWord(firstName), 24));
}

bool TELEPHONECHECK(WorkArea& clients, std::string_view home, std::string_view cell, std::string_view business,
                    std::string& description) {
  const std::pair<std::string_view, const char*> numbers[] = {
      {home, "Home Phone Number"}, {cell, "Cell Phone Number"}, {business, "Work Phone Number"}};
  for (const auto& [number, kind] : numbers) {
    if (storedAnywhere(clients, number)) {
      description = std::string("\r\n") + kind;
      return true;
    }
  }
  return false;
}

std::optional<std::string> duplicateMessage(WorkArea& clients, const DuplicateEntry& entry) {
  const Settings& s = settings();
  const std::string home = AllTrim(entry.dayPhone);
  const std::string cell = AllTrim(entry.cellPhone);
  const std::string business = AllTrim(entry.busPhone);
  const std::string zip = Left(entry.zipCode, 5);
  const bool plainEMail = !s.aEMailField.pictureSet;
  const std::string eMail = Lower(AllTrim(entry.eMail));

  std::string description = "Name and ";
  if (!(s.lUseTelephoneCheck && TELEPHONECHECK(clients, home, cell, business, description))) {
    if (!seekOn(clients, "Name", duplicateNameKey(entry.firstName, entry.lastName))) return std::nullopt;
    if (!home.empty() && home == AllTrim(clientColumnText(clients, "DayPhone")))
      description += "Home Phone Number";
    else if (!cell.empty() && cell == AllTrim(clientColumnText(clients, "CellPhone")))
      description += "Cellular Phone Number";
    else if (!business.empty() && business == AllTrim(clientColumnText(clients, "BusPhone")))
      description += "Business Phone Number";
    else if (plainEMail && !eMail.empty() && eMail == Lower(AllTrim(clientColumnText(clients, "EMail"))))
      description += s.aEMailField.caption;
    else if (!entry.dob.isEmpty() && entry.dob == clients.get("DOB").date())
      description += "Date of Birth";
    else if (!AllTrim(zip).empty() && zip == Left(clientColumnText(clients, "ZipCode"), 5))
      description += "Zip Code";
    else
      description = "First and Last Names";
  }
  return "A Client Record with the Same " + description + " was Found!| |Do You Want to Add this Record Anyway?";
}

}  // namespace vt
