#pragma once
// The one modal editor for a block of text or a whole text file: a fixed-size dialog with a
// heading, a multi-line edit control, Save and Cancel buttons, an optional client-alert check
// box, a right-click command menu and a set of keys (memo_commands.h). It returns true when the
// user saved. Texts are code-page bytes with CR LF line breaks; a file is read and written as
// bytes and replaced whole or not at all.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/geometry.h"

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace vt {

class Dialog;

// The editor's parameters, in the order callers know them. cText, aPos and nAlert also carry
// results back.
struct MemoEditorRequest {
  QWidget* oParent = nullptr;
  std::string cTitle;
  std::optional<std::string> cFile;  // the file edited, when given
  std::string cText;                 // the text edited without a file; receives the saved text
  std::optional<Pos> aPos;           // centred when none; receives the window's last position
  Size aSize;
  std::optional<std::string> cHeading;  // none: the right-click hint
  bool lWordWrap = false;
  bool lTrimText = true;
  bool lAllowPrint = false;
  bool lSendConfiguration = false;
  int nIcon = 1888;
  int nAlert = 0;  // 0 no alert box, 1 alert off, 2 alert in effect; receives the state saved
  // The settings file: read as the program reads it (one a text editor saved in UTF-8 is shown and
  // saved in UTF-8, one in the code page stays in the code page), the SMTP password shows masked,
  // and a value left masked keeps the stored one when saved.
  bool maskSecrets = false;
  // Save is offered before any change, with this help text (a list the user keeps in a file);
  // empty: Save waits for a change and says "Save Changes".
  std::string cSaveUnchanged;
};

bool MEMOEDITOR(MemoEditorRequest& request);

// The heading: a recessed box with the text inside; shrinks `aSize` to the room left for the
// edit area. Returns {box, text}.
std::pair<QWidget*, QLabel*> DISPLAY_HEADING(Dialog* oWindow,
                                             const std::optional<std::string>& cHeading,
                                             Size& aSize);

// Writes the edited text to its destination: the file replaced whole (false, with an alert naming
// the file, when it cannot be written), or cText.
// `storedFile`: the file's bytes as read; `fileInUtf8`: it was saved in UTF-8 and is written so again.
bool SAVE_MEMO(const std::optional<std::string>& cFile, std::string& cText, QPlainTextEdit* oMemo,
               bool lTrimText, const std::string& storedFile = {}, bool maskSecrets = false,
               bool fileInUtf8 = false);

}  // namespace vt
