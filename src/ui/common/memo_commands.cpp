#include "ui/common/memo_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "text/format.h"
#include "ui/common/colour_codes.h"
#include "ui/common/notices.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

constexpr int kPrintColumns = 80;
constexpr int kLineStep = 45;     // 4.5 mm between printed lines
constexpr int kFirstLineDrop = 214;
constexpr int kBottomReserve = 50;

// The edit control's 1-based cursor position.
long cursorPosition(const QPlainTextEdit* memo) { return memo->textCursor().position() + 1; }

// Marks the characters from..to-1 (1-based), the cursor at `to`.
void markRange(QPlainTextEdit* memo, long from, long to) {
  QTextCursor c = memo->textCursor();
  c.setPosition(static_cast<int>(from - 1));
  c.setPosition(static_cast<int>(to - 1), QTextCursor::KeepAnchor);
  memo->setTextCursor(c);
}

bool isBlank(std::string_view text) { return AllTrim(text).find_first_not_of("\r\n\t") == std::string::npos; }

}  // namespace

MemoSearchState& memoSearchState() {
  static MemoSearchState state;
  return state;
}

long locateText(std::string_view text, long cursor, bool lFromTop, MemoSearchState& s) {
  const std::string needle = Upper(s.cLastSearch);
  const long length = static_cast<long>(needle.size());
  if (lFromTop || needle.empty()) s.nSearchPos = 0;
  else if (cursor < s.nSearchPos - length) s.nSearchPos = cursor;
  if (needle.empty()) return 0;
  const size_t from = s.nSearchPos > 0 ? static_cast<size_t>(s.nSearchPos - 1) : 0;
  const size_t at = from <= text.size() ? Upper(text).find(needle, from) : std::string::npos;
  if (at == std::string::npos) {
    s.nSearchPos = 0;
    return 0;
  }
  const long start = static_cast<long>(at) + 1;
  s.nSearchPos = start + length;
  return start;
}

std::string userNameInsertion(std::string_view before, std::string_view user) {
  const char c = before.empty() ? '=' : before.back();
  if (c == '=' || c == ';') return std::string(user) + ";";
  return ";" + std::string(user);
}

std::vector<MemoMenuRow> memoMenuRows(const MemoMenuState& m) {
  std::vector<MemoMenuRow> rows = {
      {kSaveAndExit, "Save and Exit" + SHORTCUT("Ctrl+S"), m.changed},
      {kExitWithoutSaving, "Exit Without Saving" + SHORTCUT("Esc")},
      {kRestoreOriginal, "Restore Original" + SHORTCUT("Ctrl+R"), m.changed},
      {kCopy, "Copy" + SHORTCUT("Ctrl+C")},
      {kCut, "Cut" + SHORTCUT("Ctrl+X")},
      {kPaste, "Paste" + SHORTCUT("Ctrl+V")},
      {kFindText, "Find Text" + SHORTCUT("Ctrl+F"), m.hasText},
      {kFindNext, "Find Next" + SHORTCUT("F3"), m.hasSearch},
  };
  if (m.lAllowPrint) rows.push_back({kPrint, "Print" + SHORTCUT("Ctrl+P")});
  rows.push_back({kMenuSeparator, ""});
  rows.push_back({kCustomColors, "Custom Color Codes"});
  if (m.lSendConfiguration) {
    rows.push_back({kMenuSeparator, ""});
    rows.push_back({kSubmitConfiguration, "Submit Configuration"});
    rows.push_back({kSendToClipboard, "Send to Clipboard"});
  }
  return rows;
}

std::vector<std::string> memoPrintLines(std::string_view text) {
  return memoLines(text, kPrintColumns);
}

std::vector<PrintedLine> memoPrintLayout(const std::vector<std::string>& lines, int printableTop,
                                         int printableBottom, int topMarginOffset) {
  std::vector<PrintedLine> out;
  const int top = printableTop - kFirstLineDrop - topMarginOffset;
  int page = 1;
  int y = top;
  for (const std::string& line : lines) {
    if (y < printableBottom + kBottomReserve) {
      ++page;
      y = top;
    }
    out.push_back({page, 100, y, line});
    y -= kLineStep;
  }
  return out;
}

std::function<void(const std::vector<std::string>&)>& memoPrinter() {
  static std::function<void(const std::vector<std::string>&)> printer;
  return printer;
}

std::function<void(QWidget*)>& sendConfigurationHook() {
  static std::function<void(QWidget*)> hook;
  return hook;
}

std::string memoText(const QPlainTextEdit* oMemo) {
  std::string text = fromQt(oMemo->toPlainText());
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

void pasteIntoMemo(QPlainTextEdit* oMemo) {
  QString text = QApplication::clipboard()->text();
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  oMemo->insertPlainText(text);
}

std::vector<std::string> linesLosingCharacters(const QString& text, size_t most) {
  std::vector<std::string> lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (lines.size() >= most) break;
    bool kept = true;
    std::string stored = fromQt(line, '?', &kept);
    if (!kept) lines.push_back(AllTrim(stored));
  }
  return lines;
}

bool KEEPSCODEPAGE(QPlainTextEdit* oMemo, QWidget* owner) {
  const std::vector<std::string> lines = linesLosingCharacters(oMemo->toPlainText());
  if (lines.empty()) return true;
  std::string text = "Some Characters Cannot Be Saved in This Text|and Would Be Saved as \"?\":|";
  for (const std::string& line : lines) text += "|" + (line.size() > 60 ? line.substr(0, 57) + "..." : line);
  text += "||Save Anyway?";
  return ISCONFIRMED(owner, text);
}

void CONTEXTMENU(Pos aPos, QPlainTextEdit* oMemo, int& nMemoStatus, Dialog* oWindow,
                 bool lAllowPrint, bool lSendConfiguration) {
  MemoMenuState state;
  state.changed = oMemo->document()->isModified();
  state.hasText = !isBlank(memoText(oMemo));
  state.hasSearch = !memoSearchState().cLastSearch.empty();
  state.lAllowPrint = lAllowPrint;
  state.lSendConfiguration = lSendConfiguration;
  Menu menu;
  menu.qmenu()->setObjectName("MemoMenu");
  std::vector<int> ids;
  for (const MemoMenuRow& row : memoMenuRows(state)) {
    if (row.id == kMenuSeparator) menu.addSeparator();
    else menu.addItem(row.caption, {}, ISITEMENABLED(row.enabled));
    ids.push_back(row.id);
  }
  CLICK();
  const int chosen = menu.popUp(oMemo->viewport(), aPos, 1);
  if (chosen <= 0 || chosen > static_cast<int>(ids.size())) return;
  const int id = ids[static_cast<size_t>(chosen - 1)];
  if (id != kCustomColors) CLICK();
  switch (id) {
    case kSaveAndExit: nMemoStatus = 1; break;
    case kExitWithoutSaving: nMemoStatus = -1; break;
    case kRestoreOriginal: oMemo->undo(); break;
    case kCopy: oMemo->copy(); break;
    case kCut: oMemo->cut(); break;
    case kPaste: pasteIntoMemo(oMemo); break;
    case kFindText: MEMOSEARCH(oMemo, oWindow); break;
    case kFindNext: LOCATETEXTSTRING(oMemo, false); break;
    case kPrint: MEMOPRINT(oMemo); break;
    case kCustomColors: CUSTOMCOLORS(); break;
    case kSubmitConfiguration:
      if (auto& send = sendConfigurationHook()) send(oWindow);
      oMemo->setFocus();
      break;
    case kSendToClipboard: SENDTOCLIPBOARD(oWindow, oMemo); break;
    default: break;
  }
}

void MEMOSEARCH(QPlainTextEdit* oMemo, Dialog* oWindow) {
  const int x = layoutWidth(oWindow->drawingArea()) / 2;
  TextBoxStyle labelStyle;
  labelStyle.font = "10.Arial";
  labelStyle.foreground = 1;
  labelStyle.align = -1;
  QLabel* label = TEXTBOX(oWindow->drawingArea(), x - 90, 19, {100, 21}, "Find:", labelStyle);
  label->setObjectName("oFindLabel");
  auto* field = new SLEPic(oWindow->drawingArea(), {x - 85, 18}, {200, 21});
  field->setObjectName("oFindField");
  field->model().WindAtK = true;
  field->model().BufferLength = 200;
  setFontName(field, "11.Arial");
  field->show();
  field->model().SetText(memoSearchState().cLastSearch);
  field->refresh();
  field->setFocus();

  const std::string fieldClass = className(field);
  int status = 0;
  EventLoop loop(oWindow);
  while (status == 0) {
    AppEvent e = loop.next();
    if (e.number == ev::kLbDown && e.target && className(e.target) != fieldClass) {
      status = -9;
    } else if (e.number == ev::kKeyboard && e.mp1 == key::kEnter) {
      memoSearchState().cLastSearch = AllTrim(field->EditBuffer());
      status = memoSearchState().cLastSearch.empty() ? -1 : 1;
    } else if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) {
      status = -1;
    } else if (e.number == ev::kClose) {
      status = -1;
      oWindow->status = -1;  // the close box still closes the editor
    } else {
      EventLoop::handle(e);
    }
  }
  delete field;
  delete label;
  oMemo->setFocus();
  if (status > 0) LOCATETEXTSTRING(oMemo, true);
}

void LOCATETEXTSTRING(QPlainTextEdit* oMemo, bool lFromTop) {
  MemoSearchState& s = memoSearchState();
  const std::string text = fromQt(oMemo->toPlainText());
  const long start = locateText(text, cursorPosition(oMemo), lFromTop, s);
  if (start == 0) {
    CLINK();
    return;
  }
  const long length = static_cast<long>(s.cLastSearch.size());
  // The match's line becomes the first one shown when it lies outside the visible lines.
  const int lineHeight = oMemo->fontMetrics().height() + 1;
  const int visible = lineHeight > 0 ? oMemo->height() / lineHeight : 0;
  const int matchLine = oMemo->document()->findBlock(static_cast<int>(start - 1)).blockNumber();
  const int firstLine = oMemo->cursorForPosition(QPoint(0, 0)).blockNumber();
  markRange(oMemo, start, start + length);
  if (matchLine > firstLine + visible || matchLine < firstLine)
    oMemo->verticalScrollBar()->setValue(matchLine);
  DING();
}

void INSERTUSERNAME(QPlainTextEdit* oMemo) {
  const std::string user = runState().cUserName;
  QTextCursor c = oMemo->textCursor();
  c.clearSelection();
  const std::string before = fromQt(oMemo->toPlainText().left(c.position()));
  const std::string insertion = userNameInsertion(before, user);
  const long p = c.position() + 1;
  c.insertText(toQt(insertion));
  oMemo->setTextCursor(c);
  markRange(oMemo, p, p + static_cast<long>(insertion.size()) - 1);
  oMemo->setFocus();
  DING();
}

void INSERTEZCLAIMUSER(QPlainTextEdit* oMemo) {
  const std::string typed = "EZClaim User=" + runState().cUserName + "\r";
  for (unsigned char ch : typed) postAppEvent(ev::kKeyboard, ch, oMemo);
  oMemo->setFocus();
  DING();
}

void MEMOPRINT(QPlainTextEdit* oMemo) {
  if (auto& print = memoPrinter()) print(memoPrintLines(memoText(oMemo)));
  oMemo->setFocus();
  DING();
}

void SENDTOCLIPBOARD(Dialog* oWindow, QPlainTextEdit* oMemo) {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(toQt(AllTrim(memoText(oMemo))));
  QWidget* box = footNoticePanel(oWindow->drawingArea(), "oClipboardNotice");
  footNoticeText(box, "Configuration Sent to Clipboard!", 12)->setObjectName("oClipboardText");
  DING();
  pauseWithoutInput(300);
  delete box;
}

}  // namespace vt
