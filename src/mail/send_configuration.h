#pragma once
// "Submit Configuration": the office's settings file goes to technical support with a short note
// naming the office, its location and its telephone number, over SMTP when an outgoing mail server
// is set and through the desktop's mail program otherwise. A small framed panel on the calling
// window shows the progress.
//
// What leaves is a copy of "Vantrel.Ini" with the SMTP password masked, made in a folder only this
// user can enter; the SMTP run removes it when done, a hand-off leaves it for the mail program
// until the program ends.

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace vt {

inline constexpr const char* kConfigurationSubject = "Vantrel Configuration";

// The note (HTML, no closing tags): the office's name, the last line of its address (only when it
// has one) and its telephone number through the phone picture.
std::string configurationNote(std::string_view companyName, const std::vector<std::string>& companyAddress,
                              std::string_view companyPhone, std::string_view phonePicture);

// Why the configuration cannot go to the support address over the mail server: none is set, or it
// is no plain mail address. Empty when it can.
std::string supportAddressFault(std::string_view support);

// The whole run on `window`'s drawing area. Over the mail server, a support address that cannot
// take the message is said at once, before any connection.
void SENDCONFIGURATION(QWidget* window);

// Puts the configuration mail behind the memo editor's "Submit Configuration", and the reminder
// run, the announcements and the confirmation request behind the views' menus (at start).
void installMailServices();
void installMailingOperations();

}  // namespace vt
