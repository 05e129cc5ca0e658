#pragma once
// The list a mailing ends with when it sent nothing to some of its clients: one line each, with
// the address and why, shown in a window that saves the list to a file and prints it, so that the
// office can reach those clients another way.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vt {

struct NotSentList {
  std::string title;    // "Reminders Not Sent"
  std::string heading;  // what the lines are and what to do about them
  std::vector<std::string> lines;  // code-page text
};

// Shows the list over `owner` (tests put a recorder here). Save asks for a text file and writes
// the list there; the window's Print command prints it.
std::function<void(QWidget* owner, const NotSentList& list)>& notSentViewer();

// The shown list's text saved to `file` as UTF-8 with CR LF line ends; false when it could not
// be written.
bool saveNotSentList(const std::string& text, const std::string& file);

}  // namespace vt
