#pragma once
// The notice that the desktop has no e-mail program to take a message: said in words, with the
// address in a field from which it can be copied, so that the user can write from another program.

#include <functional>
#include <string>

class QWidget;

namespace vt {

// The notice's text above the address.
std::string noMailProgramText();

// Shows the notice owned by `owner` until the user closes it.
void showNoMailProgram(QWidget* owner, const std::string& address);

// What the callers show (replaceable in tests): showNoMailProgram.
std::function<void(QWidget* owner, const std::string& address)>& noMailProgramNotice();

// A "mailto:" link for the desktop's mail program to `address` (the office's text, the code page):
// the address in UTF-8 with its domain as a mail server is given it (mail::mailServerAddress), so
// that the mail goes to the domain the program's own mail would, percent-encoded but for its "@",
// then `query` ("?subject=..."). Empty where the domain cannot be written so; `refusal` (when
// given) is then the notice that says so, naming the address.
std::string mailLink(const std::string& address, const std::string& query, std::string* refusal = nullptr);

}  // namespace vt
