#pragma once
// The program's help: HTML pages installed beside the program in the folder "help" (the contents
// page is "index.html"). A page is shown in the desktop's browser; when no browser opens it (no
// opener, no program for web pages) it is shown in the program's own help window, whose links
// lead through the other pages.

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <string>

namespace vt {

inline constexpr const char* kHelpContentsPage = "index.html";

// The folder of the help pages: "help" beside the program, unless a test chose another.
std::filesystem::path helpFolder();
void setHelpFolder(std::filesystem::path folder);

// Shows `page` of the help folder in the browser, or in the help window titled `title` + " Help"
// when the browser cannot be opened (at once when the desktop has no browser at all). A page that is not installed shows the help window with a
// line that says so.
void showHelpPage(const std::string& title, const std::string& page = kHelpContentsPage);

// Shows `page` in the help window at once (made when none is open; raised when one is).
void showHelpWindow(const std::string& title, const std::string& page = kHelpContentsPage);

// The open help window, or null.
QWidget* helpWindow();

}  // namespace vt
