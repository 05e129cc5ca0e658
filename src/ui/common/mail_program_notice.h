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

}  // namespace vt
