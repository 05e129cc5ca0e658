#pragma once
// The words printed on paper and shown in summaries for a client and a booking: the booked-by
// text, the city line, the postal code, the spouse's last name, and the spouse-field and e-mail
// lines. Each reads the client record and the settings it is given and nothing else.

#include <optional>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "data/client_record.h"

namespace vt {

// The booked-by stamp of an entry is the user, character 146 and the booking date.
inline constexpr char kBookedDateMark = '\x92';

// The text printed after "Booked By ": the user part (before the first character 146), and with
// `ShowDateBooked` on " on " and the date part when there is one.
std::string BOOKEDBYTEXT(std::string_view stamp, const Settings& s);

// The city, state and postal-code line: the city without trailing blanks, ", " and the state as
// stored (three characters) when there is a state, two blanks and the postal code. Not trimmed: a
// record without any of them gives blanks only.
std::string CITYSTATEZIP(const ClientRecord& c, const Settings& s);

// A postal code for output; without a code, the client's own. United Kingdom mode splits after the
// fourth character; the default picture "@R 99999-9999" adds its hyphen only to a code longer
// than five characters; any other picture is applied as it is. Not trimmed.
std::string FORMATZIPCODE(const ClientRecord& c, const Settings& s,
                          std::optional<std::string_view> code = std::nullopt);
// The same for a code a caller read itself.
std::string FORMATZIPCODE(std::string_view code, const Settings& s);

// The spouse's last name as stored, or an empty text when it is the client's own (compared
// without trailing blanks, in upper case).
std::string SPOUSELASTNAME(const ClientRecord& c);

// Field 1 or 2: the user field that takes the place of the spouse's first or last name, through
// its picture; 3: the user-defined date; with the caption and ":  " when asked. Empty for a field
// that is not defined.
std::string SPOUSEFIELD(const ClientRecord& c, const Settings& s, int field = 0, bool withCaption = false);
// The e-mail line: empty without an address; through the column's picture (and its caption) when
// the column is in use under a custom picture, else "E-Mail:  " and the address.
std::string EMAILADDRESS(const ClientRecord& c, const Settings& s, bool withCaption = true);

}  // namespace vt
