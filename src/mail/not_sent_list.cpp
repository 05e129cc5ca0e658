/*
 * Shows the clients a mailing left out in the memo editor and, once the editor is accepted, asks
 * for a file and saves the editor's text there. The display step sits in a replaceable function
 * object; the save routine takes only text and a path, so it works without any window.
 */
#include "mail/not_sent_list.h"

#include <filesystem>

#include "app/services.h"
#include "app/system_log.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "platform/gui/file_dialogs.h"
#include "ui/common/memo_editor.h"

namespace vt {

bool saveNotSentList(const std::string& text, const std::string& file) {
  // The editor gives CR LF or LF alone; the file has CR LF throughout, and a last line ending.
  std::string bytes = StrTran(StrTran(toUtf8(text), "\r\n", "\n"), "\n", "\r\n");
  // The line ends are already CR LF here, so a text ending in one gains no second; an empty text
  // stays empty.
  if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
  return replaceFileWhole(file, bytes, 0600);
}

std::function<void(QWidget*, const NotSentList&)>& notSentViewer() {
  static std::function<void(QWidget*, const NotSentList&)> viewer = [](QWidget* owner, const NotSentList& list) {
    MemoEditorRequest r;
    r.oParent = owner;
    r.cTitle = list.title;
    r.cHeading = list.heading + "\r\nSave Keeps the List in a Text File; Ctrl+P or the Right-Click Menu Prints It.";
    r.lWordWrap = true;
    for (const std::string& line : list.lines) r.cText += (r.cText.empty() ? "" : "\r\n") + line;
    r.aSize = Size{620, 360};
    r.lAllowPrint = true;
    r.cSaveUnchanged = "Save the List in a Text File";
    r.lTrimText = false;
    r.nIcon = 1888;
    if (!MEMOEDITOR(r)) return;
    SaveFileRequest request{" Save the List", "Text Files", "*.TXT", "Txt"};
    const std::optional<std::filesystem::path> file = saveFileDialog(owner, request, list.title + ".Txt");
    if (!file) return;
    std::error_code ec;
    // With the error code passed, a failed check does not throw; it counts as no existing file,
    // and saving goes on without the question.
    if (std::filesystem::exists(*file, ec) && !ISCONFIRMED(owner, "Overwrite Existing File?")) return;
    if (!saveNotSentList(r.cText, file->string())) ALERTBOX(owner, "Unable to Save the File|" + shownPath(file->string()));
  };
  return viewer;
}

}  // namespace vt
