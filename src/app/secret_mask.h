#pragma once
// The SMTP password never leaves the program in a report, a log, a trace or a box.

#include <string>

namespace vt {

// The text with every occurrence of the installed SMTP password replaced by "********" (the text
// as it is while no settings are installed or the password is empty).
std::string maskSmtpPassword(std::string text);

}  // namespace vt
