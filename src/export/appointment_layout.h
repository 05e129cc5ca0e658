#pragma once
// The layouts of the appointment export file: the header line, the text row, the table's
// structure and row. Columns: date, time, length, person, location, client code, the client's
// names and telephones, type, disposition, booked by, booking date, the custom appointment fields
// in the settings' order, comments.

#include <string>
#include <string_view>
#include <vector>

#include "export/appointment_export.h"

namespace vt {
struct Settings;
}

namespace vt::exporting {

// The header line, CR LF included.
std::string CSVHEADER();
std::string CSVHEADER(const Settings& s);

// The pieces of a booked-by stamp: the user before character 146, the booking date text after it
// (empty without one).
std::string bookedByUser(std::string_view stamp);
std::string bookingDateText(std::string_view stamp);
// The custom value at a position (1-based) of the values separated by character 219.
std::string customValue(std::string_view values, int position);

// The table's structure (OPENDBFILE's): the client fields as wide as the client table's.
std::vector<tables::FieldDef> appointmentTableFields(const Settings& s, const tables::WorkArea& clients);

// The standard layout, as the appointment export writes its file.
const AppointmentRowWriter& standardAppointmentLayout();

}  // namespace vt::exporting
