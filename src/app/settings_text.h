#pragma once
// The small text rules of the settings file: splitting, the key form of a line, values, numbers,
// the on/off rule, user lists, person codes, pictures, times and mail addresses.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// Positional split: every separator ends a field, so "A;;B" is {A, "", B}.
std::vector<std::string> splitPositional(std::string_view text, std::string_view separators);
// Collapsing split: a run of separators counts as one and empty fields vanish ("A;;B" is {A, B}).
std::vector<std::string> splitCollapsing(std::string_view text, std::string_view separators);
// Field n (1-based) of a split; the empty text beyond the last field.
std::string fieldOf(const std::vector<std::string>& fields, size_t n);

// Blanks here are the blank and the tab.
std::string trimBlanks(std::string_view s);
// A statement line as the reader takes it: the blanks at its ends and around every "=" dropped,
// for they are no part of a name or a value ("AreaCode = 044" is "AreaCode=044"); blanks inside a
// name or a value stay.
std::string statementLine(std::string_view line);
// The line with every blank removed and every letter upper-cased.
std::string keyForm(std::string_view line);
// The text after the first "=", up to the next "=" (a run of "=" counting as one); empty without.
std::string settingValue(std::string_view line);
// The text between the first and the second "=", so that "A==B" has an empty strict value.
std::string strictValue(std::string_view line);
// The number a value starts with (after leading blanks); 0 when it starts with none.
double settingNumber(std::string_view value);
// The same, as a whole number (decimals dropped, far-out values held at the int range).
int settingInt(std::string_view value);

// The on/off rule on a key form: no value gives `defaultValue` (on); otherwise on exactly when it holds
// "=ON", "=YES" or "ACTIVATE" and none of "=OFF", "=NO", "SUPPRESS" or "DEACTIVATE".
bool YESNO(std::string_view keyLine, bool defaultValue = true);
// Whether `user` is one of the names in `list`: names are separated by ";", ",", "|", "+" or
// "/", compared whole and without regard to case, blanks around each name ignored. An empty
// user is in no list.
bool isUserInList(std::string_view list, std::string_view user);
// The user-list rule of a statement line: the user is named in the line's strict value.
bool ISUSERNAME(std::string_view trimmedLine, std::string_view user);

// The eight-character person code derived from a name ("John Smith, Jr." gives "SMITH.00").
std::string PERSONCODE(std::string_view name);
// Upper-cased and padded on the right with "0" to eight characters, or cut to eight.
std::string codeOf8(std::string_view code);

// A time written "8:30", "0830" or "8" as minutes after midnight (hour from the first two of four
// digits, minutes from the last two; "8" is eight minutes). A longer text keeps its first four
// digits, and a "PM" after an hour before noon adds twelve hours.
int timeToMinutes(std::string_view text);

// The display length of a picture ("@$ 999,999.99" is 11, "@!" is 2).
int PICTURELEN(std::string_view picture);
// The type letter ("C", "N" or "D") a picture implies; completes a bare "@$" picture.
std::string GETFIELDDATATYPE(std::string& picture);

// A mail address as the mail engine wants it: trimmed; "Name <Addr>" keeps the name and lower-cases
// the rest; a text holding the support address's fixed beginning (compared with case) becomes
// "Vantrel Technical Support <addr>" lower-cased; any other is lower-cased and put in angle
// brackets; empty stays empty. The one-argument form takes the beginning from the branding.
std::string SMTP_ADDRESS(std::string_view address);
std::string SMTP_ADDRESS(std::string_view address, std::string_view supportBeginning);
// Whether the text holds the support address's fixed beginning (an empty one matches nothing).
bool holdsSupportAddress(std::string_view text, std::string_view supportBeginning);
inline constexpr std::string_view kSupportDisplayName = "Vantrel Technical Support";
// A plausible address: not empty, one at sign (a run counting as one), a "." after the last one.
bool ISVALIDEMAIL(std::string_view text);
// The same on a variable, which is left trimmed and lower-cased whatever the answer.
bool ISVALIDEMAIL(std::string* address);
// A text as the e-mail search and the imports take it for an address: lower case without blanks.
std::string clientMailAddress(std::string_view text);
// The address a client's EMail column gives a mailing: trimmed and lower-cased, when it passes the
// address test and is one bare address; nothing otherwise (a blank, a list, a display name, a
// second "@"...). The mailings send only to such an address, and the imports store no other.
std::optional<std::string> usableMailAddress(std::string_view email);
// Why a mailing cannot use the column's address, in words ("the address holds a blank"); empty
// when it can.
std::string mailAddressFault(std::string_view email);
// The one check of an address a client's e-mail column is to hold, made by the imports and the
// client editor alike: the address as stored (trimmed, lower case) when the mailings take it,
// else why not in the words above.
struct ClientMailAddressCheck {
  std::string address;
  std::string fault;
  bool accepted() const { return fault.empty(); }
};
ClientMailAddressCheck checkClientMailAddress(std::string_view email);

// Whether the path names an existing folder (an empty path names none).
bool isExistingFolder(const std::string& path);

}  // namespace vt
