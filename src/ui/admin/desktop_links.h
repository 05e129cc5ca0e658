#pragma once
// The product's web page, a new mail to the support address and a desktop launcher that starts the
// program in a chosen shared data folder (the program takes its data folder from the folder it is
// started in).

#include <functional>
#include <string>

class QWidget;

namespace vt::admin {

// What opens a web address or a "mailto:" link; false when nothing took it (no web browser, no
// mail program). Default: the desktop's opener. Tests record.
std::function<bool(const std::string& target)>& linkOpener();

// Asks for the settings file of the shared data folder; returns its full name, empty when the
// dialog was cancelled. Tests answer in its place.
std::function<std::string(QWidget* owner)>& settingsFileChooser();

// Plays the click and opens the branding's web page; the page number does not change what opens.
// Nothing opens unless the page is an http or https address; without one, or without a browser to
// show it, the user is told.
void OPENWEBPAGE(int page = 1);
// Plays the click and opens a new mail to the support address with the product's name as subject.
// Without an address the user is told; without a mail program the user gets the address to copy.
void SENDEMAIL();
// What the user is told when there is no page, no browser or no support address.
std::string noWebPageText();
std::string noBrowserText(const std::string& page);
std::string noSupportAddressText();
// The link SENDEMAIL opens for a support address (mailLink: empty where its domain is refused).
std::string supportMailLink(const std::string& address, std::string* refusal = nullptr);

// The path of a special folder of the current user ("Desktop": the XDG desktop folder); empty
// for a name it does not know.
std::string WINFOLDERS(const std::string& folderName);
// Writes, into `linkFolder`, a launcher that starts `target` with `arguments` (appended to the
// command as they are) in `startIn`, titled `description`. One launcher per start-in folder: a
// second call for the same folder replaces it. Returns the launcher's path, empty when it could
// not be written.
std::string WINSHORTCUT(const std::string& target, const std::string& linkFolder, const std::string& arguments,
                        const std::string& startIn, const std::string& description);
// The launcher's text (as WINSHORTCUT writes it).
std::string desktopEntryText(const std::string& target, const std::string& arguments, const std::string& startIn,
                             const std::string& description);

// "Add Desktop Icon": asks for the settings file of the shared data folder and puts a launcher on
// the desktop that starts this program there.
void ADDNETWORKICON();

}  // namespace vt::admin
