#include "ui/common/memo_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/run_context.h"
#include "app/services.h"
#include "platform/tables/folder.h"
#include "app/settings.h"
#include "app/settings_reader.h"
#include "app/system_log.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "text/normalise.h"
#include "ui/common/memo_commands.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace {

constexpr const char* kCargo = "vtCargo";
// The key that stands in for the user-name key of the old keyboards: Ctrl+Shift+U.
constexpr int kUserNameKey = key::kCtrl + key::kShift + 21;

// Only a regular file is read (a pipe under the name would never end); anything else reads empty.
std::string readWhole(const std::string& path) {
  std::string bytes;
  tables::readRegularFile(path, bytes);
  return bytes;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty() || text.find(what) == std::string::npos) return;
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
    out.append(text, from, at - from);
    out.append(with);
    from = at + what.size();
  }
  out.append(text, from);
  text = std::move(out);
}

// Text for the edit control: CR LF line breaks become the control's own. A file saved in UTF-8
// is shown as such, every letter it holds.
QString toEditText(const std::string& text, bool inUtf8 = false) {
  std::string t = text;
  replaceAll(t, "\r\n", "\n");
  return inUtf8 ? QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())) : toQt(t);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The control's text in UTF-8 with CR LF line breaks, for a file that was saved in UTF-8.
std::string utf8MemoText(const QPlainTextEdit* oMemo) {
  std::string text = oMemo->toPlainText().toStdString();
  replaceAll(text, "\n", "\r\n");
  return text;
}

int headingLines(const std::string& heading) {
  int tokens = 0;
  size_t start = 0;
  while (start <= heading.size()) {
    size_t end = heading.find('\r', start);
    if (end == std::string::npos) end = heading.size();
    if (end > start) ++tokens;
    start = end + 1;
  }
  return tokens + 1;
}

// Save is offered once there is something to save: a change, an alert switched, or a list the user
// keeps unchanged (`offeredUnchanged`). This runs after every event, the mouse's too; the button
// is only ever set when its state changes, since disabling it even for a moment drops a press the
// mouse has begun on it, and the click with it.
void CHECKFORCHANGES(QPlainTextEdit* oMemo, QPushButton* save, QCheckBox* alert, int nAlert, bool offeredUnchanged) {
  bool changed = offeredUnchanged || oMemo->document()->isModified();
  if (nAlert > 0 && alert && alert->property(kCargo).toInt() != nAlert) changed = true;
  if (save->isEnabled() != changed) save->setEnabled(changed);
}

void SWITCHALERT(QCheckBox* box, QPushButton* save) {
  const int state = box->property(kCargo).toInt() == 1 ? 2 : 1;
  CLICK();
  box->setProperty(kCargo, state);
  setForeground(box, state + 8);
  save->setEnabled(true);
  save->setFocus();
}

}  // namespace

std::pair<QWidget*, QLabel*> DISPLAY_HEADING(Dialog* oWindow,
                                             const std::optional<std::string>& cHeading,
                                             Size& aSize) {
  aSize.w -= 40;
  aSize.h -= 40;
  int height = 50;
  int options = st::kCenter | st::kVCenter;
  std::string font = "10.Arial Bold";
  std::string text;
  long colour = clr::kDarkGray;
  if (!cHeading) {
    text = "Right\xFA" "Click Screen for Save/Exit Options";
  } else {
    text = Trim(*cHeading);
    colour = clr::kDarkBlue;
    const int lines = headingLines(text);
    if (lines > 1) {
      height = lines * 14;
      font = "9.Arial";
      options |= st::kWordBreak;
    }
  }
  std::string shown = text;
  replaceAll(shown, "\r\n", "\n");
  replaceAll(shown, "\r", "\n");
  QWidget* box = makeStatic(oWindow->drawingArea(), {15, aSize.h - height + 5}, {aSize.w, height},
                            st::kRecessedBox);
  box->setObjectName("oHeading");
  box->show();
  auto* label = static_cast<QLabel*>(
      makeStatic(box, {6, 3}, {aSize.w - 12, height - 8}, st::kText, shown, options));
  label->setObjectName("oHeadingText");
  setForeground(label, colour);
  setFontName(label, font);
  label->show();
  aSize.h -= height + 32;
  return {box, label};
}

namespace {

// Whether the target may be replaced (a file without any write permission is read-only), and
// the permission bits the new file keeps.
bool writableTarget(const std::string& path, unsigned& mode) {
  namespace fs = std::filesystem;
  std::error_code ec;
  mode = 0644;
  if (tables::holdsOtherThanFile(path)) return false;  // a link or pipe is refused, never replaced
  const auto status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return true;  // a missing file is created
  constexpr auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if (!fs::is_regular_file(status) || (status.permissions() & writable) == fs::perms::none) return false;
  mode = static_cast<unsigned>(status.permissions() & fs::perms::mask);
  return true;
}

}  // namespace

bool SAVE_MEMO(const std::optional<std::string>& cFile, std::string& cText, QPlainTextEdit* oMemo,
               bool lTrimText, const std::string& storedFile, bool maskSecrets, bool fileInUtf8) {
  std::string text = fileInUtf8 ? utf8MemoText(oMemo) : memoText(oMemo);
  if (cFile) {
    // A file saved in UTF-8 is written back in UTF-8, its byte-order mark kept.
    const bool marked = fileInUtf8 && std::string_view(storedFile).starts_with(kByteOrderMark);
    const std::string storedText = marked ? storedFile.substr(kByteOrderMark.size()) : storedFile;
    text = MEMOTRIM(text);
    if (maskSecrets) text = restoreMaskedSecrets(text, storedText);
    // The file keeps its own line ends: one written on Linux with LF alone gets no CR added.
    const bool lfFile = storedText.find('\n') != std::string::npos && storedText.find("\r\n") == std::string::npos;
    if (lfFile) replaceAll(text, "\r\n", "\n");
    // The trim takes the last line's ending too; a file that had one keeps it, and a new file
    // gets one, so that its last statement is a whole line for every program that reads it.
    if (!text.empty()) {
      const bool lf = !storedText.empty() && storedText.back() == '\n';
      const bool crlf = lf && storedText.size() >= 2 && storedText[storedText.size() - 2] == '\r';
      if (storedText.empty() || crlf) text += "\r\n";
      else if (lf) text += "\n";
    }
    if (marked) text.insert(0, kByteOrderMark);
    unsigned mode = 0;
    if (!writableTarget(*cFile, mode) || !replaceFileWhole(*cFile, text, mode)) {
      ALERTBOX(oMemo->window(), "Unable to Save the File|" + *cFile);
      return false;
    }
    return true;
  }
  cText = lTrimText ? MEMOTRIM(text) : text;
  return true;
}

bool MEMOEDITOR(MemoEditorRequest& r) {
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  const Pos pos = r.aPos ? *r.aPos : CENTERPOS(r.aSize, desktopSize());
  Dialog dialog(r.oParent, pos, r.aSize, "  " + r.cTitle);
  dialog.setObjectName("MemoEditor");
  dialog.setWindowIcon(QIcon(picture(r.nIcon)));
  setFontName(&dialog, "10.ArialBold");
  dialog.onClose = [&] {
    CLICK();
    dialog.status = -1;
  };
  QWidget* area = dialog.drawingArea();

  std::string stored;
  std::string text = r.cText;
  bool fileInUtf8 = false;
  if (r.cFile) {
    stored = readWhole(*r.cFile);
    text = stored;
    // A settings file a text editor saved in UTF-8 is edited in UTF-8: as the code page its
    // letters would show as box characters, and those the code page lacks ("€", "–") would be
    // saved as "?" on every line.
    fileInUtf8 = r.maskSecrets && settingsFileInUtf8(stored);
    if (fileInUtf8 && text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  }
  // Placeholders such as "&Administrator&" are shown and saved as written: the settings reader
  // puts the user in at each start, so the file goes on naming whoever runs the program.
  if (r.maskSecrets) text = maskSettingsSecrets(text);

  Size room = r.aSize;
  DISPLAY_HEADING(&dialog, r.cHeading, room);
  room.h -= 30;

  auto* memo = new QPlainTextEdit(area);
  memo->setObjectName("oMemo");
  memo->setLineWrapMode(r.lWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  memo->setTabChangesFocus(true);
  // Without word wrap a line longer than the box would be cut with no way to see its end (the
  // settings file's long statements): a horizontal scroll bar shows when a line needs it.
  memo->setHorizontalScrollBarPolicy(r.lWordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setContextMenuPolicy(Qt::PreventContextMenu);
  setFontName(memo, "10.Courier");
  setPosAndSize(memo, {15, 55}, room);
  memo->setPlainText(toEditText(text, fileInUtf8));
  memo->document()->setModified(false);

  QPushButton* save = makePushButton(area, {30, 13}, {70, 30}, "~Save", [&] {
    CLICK();
    dialog.status = 1;
  });
  save->setObjectName("oSaveMemoButton");
  save->setProperty("helpLink", r.cSaveUnchanged.empty() ? QStringLiteral("Save Changes") : toQt(r.cSaveUnchanged));
  save->setEnabled(!r.cSaveUnchanged.empty());
  QPushButton* cancel = makePushButton(area, {layoutWidth(area) - 100, 13}, {70, 30}, "Cancel", [&] {
    CLICK();
    dialog.status = -1;
  });
  cancel->setObjectName("oCancelMemoButton");
  cancel->setProperty("helpLink", QStringLiteral("Cancel Changes"));

  QCheckBox* alert = nullptr;
  if (r.nAlert > 0) {
    const std::string label = settings().cClientLabel;
    const int width = GETDISPLAYLENGTH(area, "Set " + label + " Account Alert");
    alert = makeCheckBox(area, {(layoutWidth(area) - width) / 2, 20}, {width, 16},
                         label + " Alert In Effect", r.nAlert == 2);
    alert->setObjectName("oClientAlert");
    alert->setFocusPolicy(Qt::TabFocus);
    alert->setProperty(kCargo, r.nAlert);
    setForeground(alert, r.nAlert + 8);
    QObject::connect(alert, &QCheckBox::clicked, alert, [alert, save] { SWITCHALERT(alert, save); });
  }

  const auto checkForChanges = [&] { CHECKFORCHANGES(memo, save, alert, r.nAlert, !r.cSaveUnchanged.empty()); };
  memo->setFocus();
  auto isMemo = [memo](QWidget* w) { return w == memo || w == memo->viewport(); };
  dialog.exec([&](AppEvent& e) {
    bool consumed = false;
    if (e.number == ev::kKeyboard) {
      const long k = e.mp1;
      consumed = true;
      if (k == key::kEsc) dialog.status = -1;
      else if (k == CTRL("S")) dialog.status = 1;
      else if (k == ALT("S")) {
        // Save's own key: never a letter typed into the text, and nothing while Save is disabled.
        checkForChanges();
        if (save->isEnabled()) save->click();
      }
      else if (k == CTRL("R")) memo->undo();
      else if (k == CTRL("C")) memo->copy();
      else if (k == CTRL("X")) memo->cut();
      else if (k == CTRL("V")) pasteIntoMemo(memo);
      else if (k == CTRL("A")) memo->selectAll();
      else if (k == CTRL("F")) MEMOSEARCH(memo, &dialog);
      else if ((k == key::fKey(3) || k == key::kCtrl + key::kShift + 6) &&
               !memoSearchState().cLastSearch.empty())
        LOCATETEXTSTRING(memo, false);
      else if (k == key::kCtrl + key::kAlt + key::kShift + key::fKey(4)) INSERTEZCLAIMUSER(memo);
      else if (k == key::kCtrl + key::kAlt + key::kShift + key::fKey(5) || k == 3512 || k == kUserNameKey)
        INSERTUSERNAME(memo);
      else if (k == CTRL("P") && r.lAllowPrint) MEMOPRINT(memo);
      else consumed = false;
    } else if (e.number == ev::kRbDown && e.target && isMemo(e.target)) {
      Pos at = e.pos;
      if (e.target == memo) at = {e.pos.x - memo->viewport()->x(), e.pos.y};
      CONTEXTMENU(at, memo, dialog.status, &dialog, r.lAllowPrint, r.lSendConfiguration);
      consumed = true;
    }
    if (!consumed) EventLoop::handle(e);
    // A character the code page cannot hold is not saved as "?" without a word (a UTF-8 file
    // holds every one).
    if (dialog.status > 0 && !fileInUtf8 && !KEEPSCODEPAGE(memo, &dialog)) dialog.status = 0;
    if (dialog.status == 0) checkForChanges();
  });

  r.aPos = currentPos(&dialog);
  bool saved = dialog.status > 0;
  if (saved) {
    saved = SAVE_MEMO(r.cFile, r.cText, memo, r.lTrimText, stored, r.maskSecrets, fileInUtf8);
    if (saved && r.nAlert > 0 && alert) r.nAlert = alert->property(kCargo).toInt();
  }
  giveFocus(focusBefore);
  return saved;
}

}  // namespace vt
