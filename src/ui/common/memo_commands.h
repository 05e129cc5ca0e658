#pragma once
// The memo editor's commands: its right-click menu, the search bar with the text search, the
// insertion of the user's name and of the billing program's user statement, the printout and the
// copy of the whole text to the clipboard.
//
// The search walks through the matches with a state kept for the whole run (every editor shares
// it), so the next editor's search bar starts with the last search text. The search itself, the
// name insertion, the menu's rows and the printout's lines are plain functions, tested without a
// window.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/geometry.h"

class QPlainTextEdit;
class QString;
class QWidget;

namespace vt {

class Dialog;

struct MemoSearchState {
  std::string cLastSearch;  // the last text searched for, trimmed
  long nSearchPos = 0;      // 1-based position just after the last match; 0: from the top
};
MemoSearchState& memoSearchState();

// One step of the search, case ignored: the 1-based start of the next match of s.cLastSearch in
// `text` (0 when there is none, and the next search starts at the top). `cursor` is the 1-based
// cursor position: a cursor before the last match makes the search continue from it.
long locateText(std::string_view text, long cursor, bool lFromTop, MemoSearchState& s);

// What INSERTUSERNAME inserts, given the text before the cursor: the name and ";" after "=", ";"
// or at the start, else ";" and the name.
std::string userNameInsertion(std::string_view before, std::string_view user);

// The rows of the right-click menu, in order; a row with id kMenuSeparator is a separator.
enum MemoCommand {
  kMenuSeparator = 0,
  kSaveAndExit = 1,
  kExitWithoutSaving,
  kRestoreOriginal,
  kCopy,
  kCut,
  kPaste,
  kFindText,
  kFindNext,
  kPrint,
  kCustomColors = 11,
  kSubmitConfiguration = 13,
  kSendToClipboard,
};
struct MemoMenuRow {
  int id;
  std::string caption;  // with the shortcut text SHORTCUT gives
  bool enabled = true;
};
struct MemoMenuState {
  bool changed = false;
  bool hasText = false;  // blanks alone count as no text
  bool hasSearch = false;
  bool lAllowPrint = false;
  bool lSendConfiguration = false;
};
std::vector<MemoMenuRow> memoMenuRows(const MemoMenuState& state);

// The lines of a printout: the text wrapped at 80 columns.
std::vector<std::string> memoPrintLines(std::string_view text);

// Where a printout's lines go, in 0.1 mm of the page from its lower-left corner: each line with
// its page (1-based) and height. `printableTop` and `printableBottom` are the printable area's
// edges.
struct PrintedLine {
  int page;
  int x, y;
  std::string text;
};
std::vector<PrintedLine> memoPrintLayout(const std::vector<std::string>& lines, int printableTop,
                                         int printableBottom, int topMarginOffset);

// The printer of the memo editor's printout (the print layer installs it): gets the laid-out
// lines; an empty hook prints nothing.
std::function<void(const std::vector<std::string>& lines)>& memoPrinter();
// The configuration mail (the mail layer installs it), with the window it reports on.
std::function<void(QWidget* window)>& sendConfigurationHook();

// The commands, on the editor's edit control and dialog.
void CONTEXTMENU(Pos aPos, QPlainTextEdit* oMemo, int& nMemoStatus, Dialog* oWindow,
                 bool lAllowPrint, bool lSendConfiguration);
void MEMOSEARCH(QPlainTextEdit* oMemo, Dialog* oWindow);
void LOCATETEXTSTRING(QPlainTextEdit* oMemo, bool lFromTop);
void INSERTUSERNAME(QPlainTextEdit* oMemo);
void INSERTEZCLAIMUSER(QPlainTextEdit* oMemo);
void MEMOPRINT(QPlainTextEdit* oMemo);
void SENDTOCLIPBOARD(Dialog* oWindow, QPlainTextEdit* oMemo);

// The edit control's text as code-page bytes, its line breaks as CR LF.
std::string memoText(const QPlainTextEdit* oMemo);
// Pastes the clipboard's text at the cursor as it is: a character the code page cannot hold is
// told about when the text is saved (KEEPSCODEPAGE), not turned into "?" unseen.
void pasteIntoMemo(QPlainTextEdit* oMemo);
// The lines of `text` that hold a character the code page cannot hold, each as it would be saved
// (that character a "?"), at most `most` of them.
std::vector<std::string> linesLosingCharacters(const QString& text, size_t most = 3);
// Before a save: true when every character of the memo can be saved, or when the user, told which
// lines would be saved with "?" in place of a character, chooses to save them so.
bool KEEPSCODEPAGE(QPlainTextEdit* oMemo, QWidget* owner);

}  // namespace vt
