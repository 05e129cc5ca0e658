#pragma once
// A value copy of one client's columns as stored (trailing blanks kept), for the texts, summaries
// and printouts that show a client, and the look-up that fills it from the client table.

#include <optional>
#include <string>
#include <string_view>

#include "core/date.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

struct ClientRecord {
  std::string clientId, firstName, lastName, address1, address2, city, state, zipCode;
  std::string dayPhone, busPhone, cellPhone, fax, email;
  Date dob, spouseDob;
  std::string spouseFirst, spouseLast, comments, userData;
  // The table has a Comments column (a table without one prints no comments).
  bool hasComments = true;
};

// A client's name last name first: "Last, First", or "Last, F." in the short form; the first name
// alone when the last name is blank. Both names are trimmed.
std::string lastNameFirst(std::string_view firstName, std::string_view lastName, bool shortForm = false);
// The same (not short) added to `to`.
void appendLastNameFirst(std::string& to, std::string_view firstName, std::string_view lastName);

// The record the work area stands on; empty fields at its end.
ClientRecord currentClientRecord(const tables::WorkArea& clients);

// The same for a run over many records of one table (a label run, a birthday scan): the columns
// are looked up by name once, when the reader is made, not for every record.
class ClientRecordReader {
 public:
  explicit ClientRecordReader(const tables::WorkArea& clients);
  ClientRecord read(const tables::WorkArea& clients) const;

 private:
  int clientId_, firstName_, lastName_, address1_, address2_, city_, state_, zipCode_;
  int dayPhone_, busPhone_, cellPhone_, fax_, email_, dob_, spouseDob_, spouseFirst_, spouseLast_;
  int comments_, userData_;
};

// The client whose ClientID is `clientId`, sought on the client-code tag of `clients` without
// changing its controlling order; the table then stands on that client (at its end when none).
std::optional<ClientRecord> findClientRecord(tables::WorkArea& clients, std::string_view clientId);

// The same on the calling thread's client table; nothing when the thread has none open.
std::optional<ClientRecord> findClientRecord(std::string_view clientId);
// The record the calling thread's client table stands on; nothing when none is open or it stands
// at its end.
std::optional<ClientRecord> currentClientRecord();

}  // namespace vt
