#include "data/client_record.h"

#include "core/xstring.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

using tables::Value;
using tables::WorkArea;

// A field's value by name, nil when the table has no such field or stands at its end. The name
// is matched in place (a record of a report or label run asks for twenty of them).
Value fieldValue(const WorkArea& area, std::string_view name) {
  if (area.eof()) return {};
  const int i = area.fieldIndex(name);
  return i < 0 ? Value() : area.get(i);
}

std::string text(const WorkArea& area, std::string_view name) {
  const Value v = fieldValue(area, name);
  return v.isText() ? v.text() : std::string();
}

Date date(const WorkArea& area, std::string_view name) {
  const Value v = fieldValue(area, name);
  return v.isDate() ? v.date() : Date();
}

}  // namespace

std::string lastNameFirst(std::string_view firstName, std::string_view lastName, bool shortForm) {
  const std::string first = Trim(firstName);
  const std::string last = Trim(lastName);
  if (last.empty()) return first;
  return last + ", " + (shortForm ? Left(first, 1) + "." : first);
}

ClientRecord currentClientRecord(const WorkArea& c) {
  ClientRecord r;
  r.clientId = text(c, "ClientID");
  r.firstName = text(c, "FirstName");
  r.lastName = text(c, "LastName");
  r.address1 = text(c, "Address1");
  r.address2 = text(c, "Address2");
  r.city = text(c, "City");
  r.state = text(c, "State");
  r.zipCode = text(c, "ZipCode");
  r.dayPhone = text(c, "DayPhone");
  r.busPhone = text(c, "BusPhone");
  r.cellPhone = text(c, "CellPhone");
  r.fax = text(c, "Fax");
  r.email = text(c, "EMail");
  r.dob = date(c, "DOB");
  r.spouseDob = date(c, "SpouseDOB");
  r.spouseFirst = text(c, "SpouseFN");
  r.spouseLast = text(c, "SpouseLN");
  r.hasComments = c.fieldIndex("Comments") >= 0;
  r.comments = text(c, "Comments");
  r.userData = text(c, "UserData");
  return r;
}

std::optional<ClientRecord> findClientRecord(WorkArea& clients, std::string_view clientId) {
  if (Trim(clientId).empty()) return std::nullopt;
  clients.setDeletedHidden(true);
  if (!seekClient(clients, clientId) || clients.eof()) return std::nullopt;
  if (Trim(text(clients, "ClientID")) != Trim(clientId)) return std::nullopt;
  return currentClientRecord(clients);
}

std::optional<ClientRecord> findClientRecord(std::string_view clientId) {
  WorkArea* clients = dataTables().find(kClientAlias);
  if (!clients) return std::nullopt;
  return findClientRecord(*clients, clientId);
}

std::optional<ClientRecord> currentClientRecord() {
  WorkArea* clients = dataTables().find(kClientAlias);
  if (!clients || clients->eof()) return std::nullopt;
  return currentClientRecord(*clients);
}

}  // namespace vt
