/*
 * Copies the current row of the client table into a plain ClientRecord. ClientRecordReader looks
 * up the column positions once and read uses them for each row, which spares a loop over many
 * clients the lookups by name; currentClientRecord does both for a single row. The
 * findClientRecord forms seek first and leave the work area on the record they return. A column
 * the table lacks gives empty text or an empty date, not an error.
 */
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

// A field's value by its position (-1: the table has no such field), nil at the table's end.
Value fieldValue(const WorkArea& area, int field) { return area.eof() || field < 0 ? Value() : area.get(field); }

// Nil and values of another type come back as empty text, so callers need no check of their own.
std::string text(const WorkArea& area, int field) {
  const Value v = fieldValue(area, field);
  return v.isText() ? v.text() : std::string();
}

Date date(const WorkArea& area, int field) {
  const Value v = fieldValue(area, field);
  return v.isDate() ? v.date() : Date();
}

std::string text(const WorkArea& area, std::string_view name) { return text(area, area.fieldIndex(name)); }

}  // namespace

// "Ann" and "Smith" give "Smith, Ann", or "Smith, A." in the short form. Without a last name the
// short form is ignored and "Ann" comes back whole.
std::string lastNameFirst(std::string_view firstName, std::string_view lastName, bool shortForm) {
  const std::string_view first = RTrimmed(firstName);
  const std::string_view last = RTrimmed(lastName);
  std::string name;
  if (!shortForm || last.empty()) {
    name.reserve(last.size() + 2 + first.size());
    appendLastNameFirst(name, first, last);
    return name;
  }
  // Four more for the comma, the blank, the initial and the full stop.
  name.reserve(last.size() + 4);
  name.append(last).append(", ").append(first.substr(0, 1)).append(".");
  return name;
}

void appendLastNameFirst(std::string& to, std::string_view firstName, std::string_view lastName) {
  // Made in place: a client list makes one for each of tens of thousands of clients.
  const std::string_view first = RTrimmed(firstName);
  const std::string_view last = RTrimmed(lastName);
  // The separator goes with the last name: without one, only the first name is added to what the
  // text already holds.
  if (!last.empty()) to.append(last).append(", ");
  to.append(first);
}

ClientRecordReader::ClientRecordReader(const WorkArea& c)
    : clientId_(c.fieldIndex("ClientID")),
      firstName_(c.fieldIndex("FirstName")),
      lastName_(c.fieldIndex("LastName")),
      address1_(c.fieldIndex("Address1")),
      address2_(c.fieldIndex("Address2")),
      city_(c.fieldIndex("City")),
      state_(c.fieldIndex("State")),
      zipCode_(c.fieldIndex("ZipCode")),
      dayPhone_(c.fieldIndex("DayPhone")),
      busPhone_(c.fieldIndex("BusPhone")),
      cellPhone_(c.fieldIndex("CellPhone")),
      fax_(c.fieldIndex("Fax")),
      email_(c.fieldIndex("EMail")),
      dob_(c.fieldIndex("DOB")),
      spouseDob_(c.fieldIndex("SpouseDOB")),
      spouseFirst_(c.fieldIndex("SpouseFN")),
      spouseLast_(c.fieldIndex("SpouseLN")),
      comments_(c.fieldIndex("Comments")),
      userData_(c.fieldIndex("UserData")) {}

ClientRecord ClientRecordReader::read(const WorkArea& c) const {
  ClientRecord r;
  r.clientId = text(c, clientId_);
  r.firstName = text(c, firstName_);
  r.lastName = text(c, lastName_);
  r.address1 = text(c, address1_);
  r.address2 = text(c, address2_);
  r.city = text(c, city_);
  r.state = text(c, state_);
  r.zipCode = text(c, zipCode_);
  r.dayPhone = text(c, dayPhone_);
  r.busPhone = text(c, busPhone_);
  r.cellPhone = text(c, cellPhone_);
  r.fax = text(c, fax_);
  r.email = text(c, email_);
  r.dob = date(c, dob_);
  r.spouseDob = date(c, spouseDob_);
  r.spouseFirst = text(c, spouseFirst_);
  r.spouseLast = text(c, spouseLast_);
  // Tells a table without the column from a client whose comments are empty.
  r.hasComments = comments_ >= 0;
  r.comments = text(c, comments_);
  r.userData = text(c, userData_);
  return r;
}

ClientRecord currentClientRecord(const WorkArea& c) { return ClientRecordReader(c).read(c); }

std::optional<ClientRecord> findClientRecord(WorkArea& clients, std::string_view clientId) {
  // Returns before the seek, so a blank code leaves the work area where it stood.
  if (Trim(clientId).empty()) return std::nullopt;
  // Stays in force on the work area after the call.
  clients.setDeletedHidden(true);
  if (!seekClient(clients, clientId) || clients.eof()) return std::nullopt;
  // A seek that lands on another code counts as not found; padding blanks make no difference.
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
  // At the table's end the reader would return a record of empty fields, so nothing is returned
  // instead.
  if (!clients || clients->eof()) return std::nullopt;
  return currentClientRecord(*clients);
}

}  // namespace vt
