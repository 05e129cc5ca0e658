#pragma once
// Shared between the editor's window, its modes and its rows: the open editor's controls, the
// client table it works on and the making of its entry fields.

#include <optional>
#include <string>

#include "clients/editor/client_editor.h"
#include "clients/editor/field_marks.h"
#include "text/normalise.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

// The caption and field columns of the standard page.
inline constexpr int kEditorCaptionX = 20;
inline constexpr int kEditorFieldX = 140;

// The open editor (nullptr while closed); set by the window while it runs.
ClientEditorControls*& openClientEditor();
// The client table of the calling (GUI) thread.
tables::WorkArea& clientsTable();
// The postal-code table of the calling thread; nullptr when none is open.
tables::WorkArea* postalCodeTable();
// The width of a column of the client table (0 when it has none).
int clientColumnWidth(std::string_view column);
// Takes Qt's Alt-key shortcut off a button whose caption marks a hotkey letter.
void withoutMnemonicShortcut(QAbstractButton* button);

// An entry field of the editor's page, its members set and created.
struct EditorField {
  const char* name = "";
  Pos pos{};
  Size size{190, 20};
  double validation = 0;  // the id of the field check run when the field is left; 0 none
  int bufferLength = 0;
  std::optional<TextKind> formalize = {};  // what a new text is formalised as; none: kept as typed
  std::string picture = {};
  char type = 'C';
  bool windAtK = false;
  bool autoNumLock = false;
};
SLEPic* makeEditorField(QWidget* page, const EditorField& spec);
// Runs SLEVALID with `id` whenever the field is left; a refusal keeps the focus in the field.
void attachFieldCheck(SLEPic* field, double id);

}  // namespace vt
