#pragma once
// A booked client's data handed to other programs: the postal address block to the clipboard and
// a new message to the client in the desktop's mail program through a "mailto:" link.

#include <string>
#include <string_view>

#include "app/settings.h"
#include "data/client_record.h"

class QWidget;

namespace vt {

// The address block: the name, the address lines and the place line, each ended by CR LF, except
// that a place line without a state (or in United Kingdom mode) ends without one.
std::string clientAddressBlock(const ClientRecord& c, const Settings& s);

// The link that opens a new message to `address` (trimmed): "mailto:" and the address
// percent-encoded, so that "?", "&", "#", "%" or a line break in the stored address cannot add
// fields, headers or attachments to the message; its domain as the program's own mail writes it
// (mailLink). Empty where the domain cannot be written so, `refusal` then the notice saying why.
std::string clientMailLink(const std::string& address, std::string* refusal = nullptr);

// The alert of a client without a usable e-mail address.
std::string noEMailText(const ClientRecord& c);

// Puts the address block of the client of a slot's key on the clipboard and dings; a free slot, a task or
// a break gets the refusal cue, a code not on file the alert; the clipboard then keeps what it had.
void CLIPADDRESS(std::string_view key);
// The same for the client the client table stands on.
void CLIPADDRESS();

// Opens the mail program on a message to the client of a slot's key; a free slot, a task or a
// break gets the refusal cue. The alerts (client not on file, no
// e-mail address, or the e-mail column used under a custom picture) are owned by `owner`.
void SENDCLIENTMAIL(std::string_view key, QWidget* owner);

}  // namespace vt
