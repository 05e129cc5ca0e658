#pragma once
// The settings-file editor: "Vantrel.Ini" of the data folder as plain text in the memo editor.
// What is saved takes effect at the next start; after a save the user may quit at once.
//
// The views reach these windows through their named operations (daily_later.h), which
// installAdminOperations fills; they live in their own namespace beside those entry points.

class QWidget;

namespace vt::admin {

// Opens the editor owned by `owner`. After a save: one line in the system log, then the restart
// question; "Quit Now" ends the program without asking anything more. Cancel changes nothing.
void SYSTEM_CONFIGURE(QWidget* owner);

}  // namespace vt::admin
