#pragma once
// The texts of a printed mailing label, a post card's address and a line of the birthday merge
// file, built from one client record and the settings. Nothing here touches a table or a printer.

#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "data/client_record.h"

namespace vt::labels {

// The text of one label record of "VTLabels.DBF" (four character fields of 80).
struct LabelRecord {
  std::string name, address1, address2, cityStZip;
  friend bool operator==(const LabelRecord&, const LabelRecord&) = default;
};

// The lines of one label (2 to 5) and the record that goes with them.
struct LabelData {
  std::vector<std::string> lines;
  LabelRecord record;
  // The name part takes two lines (a spouse with a last name of their own).
  bool twoNameLines = false;
};

// The label of a client: the name part (one or two lines), the address lines that are not
// empty and the city line. The record's `name` keeps the long single name line before it is
// shortened to 25 characters, or both name lines joined.
LabelData CLIENTLABELDATA(const ClientRecord& c, const Settings& s);

// The font of label line `line` (1-based): 1 bold for the name lines, 2 regular for the rest.
int LABELFONT(const LabelData& label, int line);

// The city line of a label: "City, " (nothing without a city), the state without leading
// blanks followed by two blanks, then the formatted postal code.
std::string labelCityLine(const ClientRecord& c, const Settings& s);

// The sort key by name: "LAST,FIRST" upper-cased, or the first name alone without a last name,
// padded with blanks or cut to `length`.
std::string LABELINDEX(std::string_view firstName, std::string_view lastName, int length);

// The mailing address of a post card: the client's name, the address lines that are not empty
// and "City, State  Zip" (2 to 4 lines).
std::vector<std::string> CLIENTADDRESS(const ClientRecord& c, const Settings& s);

// The birthday merge file: its header line and the lines of one client for `month` (1 to 12),
// the client's before the spouse's. Weekday names come from the default locale (the system's); TAB, CR
// and LF inside a value become a blank so that every line keeps its twelve columns.
std::string birthdayHeader();
std::vector<std::string> birthdayLines(const ClientRecord& c, int month, const Settings& s);

}  // namespace vt::labels
