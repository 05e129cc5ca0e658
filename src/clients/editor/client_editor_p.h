#pragma once
// Shared between the editor's window and its modes: the open editor's controls and the client
// table it works on.

#include "clients/editor/client_editor.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

// The open editor (nullptr while closed); set by the window while it runs.
ClientEditorControls*& openClientEditor();
// The client table of the calling (GUI) thread.
tables::WorkArea& clientsTable();
// Takes Qt's Alt-key shortcut off a button whose caption marks a hotkey letter.
void withoutMnemonicShortcut(QAbstractButton* button);
// Marks a telephone or e-mail field as unmarked again (after a failed look-up marked it).
void unmarkField(QWidget* field);

}  // namespace vt
