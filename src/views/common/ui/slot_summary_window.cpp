// The slot summary window.

#include "views/common/ui/slot_summary_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include "app/services.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/widgets.h"
#include "platform/tables/work_area.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/day_record.h"
#include "views/common/schedule_column.h"
#include "data/table_seek.h"

namespace vt {

namespace {


// Closes on Esc, Ctrl+X and a double click; copies on Ctrl+C; prints on Ctrl+P in a client summary.
class SummaryKeys : public QObject {
 public:
  // The window is the parent and deletes this object, so the plain pointers to the window and its
  // text are not owned here.
  SummaryKeys(QDialog* window, QTextEdit* edit, bool client) : QObject(window), window_(window), edit_(edit), client_(client) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // Returning true keeps the double click from the text field, which would otherwise select the
    // word under the mouse.
    if (e->type() == QEvent::MouseButtonDblClick) {
      CLICK();
      window_->accept();
      return true;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    bool ctrl = k->modifiers() & Qt::ControlModifier;
    // Handled before the dialog sees it, so Esc ends the window with accept like the other ways of
    // closing, not with the reject that QDialog gives it.
    if (k->key() == Qt::Key_Escape || (ctrl && k->key() == Qt::Key_X)) {
      window_->accept();
      return true;
    }
    if (ctrl && k->key() == Qt::Key_C) {
      edit_->copy();
      return true;
    }
    // The key is consumed in a task summary too, where it does nothing. The print operation is a
    // hook that may be unset, hence the test before the call.
    if (ctrl && k->key() == Qt::Key_P) {
      if (client_ && summaryHooks().print) summaryHooks().print();
      return true;
    }
    return false;
  }

 private:
  QDialog* window_;
  QTextEdit* edit_;
  bool client_;
};

// Counts lines as wrapped on screen, not line breaks. The text and the field's width must be set
// before the call, since the wrapping follows the viewport; an empty paragraph counts as one line.
int displayLines(QTextEdit* edit) {
  QTextDocument* doc = edit->document();
  doc->setTextWidth(edit->viewport()->width());
  doc->documentLayout()->documentSize();  // lays the text out
  int lines = 0;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
  return lines;
}

}  // namespace

SummaryHooks& summaryHooks() {
  // One set of hooks for the whole program, created at the first call. The reference lets other
  // code fill them in, so each user tests a hook before calling it.
  static SummaryHooks hooks;
  return hooks;
}

// On a failed search out keeps its former content; only the return value tells whether it was
// filled.
bool readClientRecord(std::string_view clientId, ClientRecord& out) {
  std::optional<ClientRecord> found = findClientRecord(clientId);
  if (found) out = std::move(*found);
  return found.has_value();
}

// Decides what the window will show without opening it. On false the user has already been
// answered, by a sound for a free or break row or by a message for a client not found, and out is
// unchanged. The client search is passed in, so the caller chooses where records come from.
bool summaryContent(QWidget* owner, const SlotRecord& slot, SummaryContent& out,
                    const std::function<bool(std::string_view id, ClientRecord& out)>& findClient) {
  const Settings& s = settings();
  dayrec::KeyKind kind = dayrec::keyKind(slot.key);
  if (kind == dayrec::KeyKind::Free || kind == dayrec::KeyKind::Break) {
    CLINK();
    return false;
  }
  std::string bookedBy = BOOKEDBYTEXT(slot.bookedBy, s);
  // A percent sign in the key marks a task. It has to be tested before the search, because such a
  // key names no client and would end in the message below.
  if (slot.key.find('%') != std::string::npos) {
    out.title = " Non\xFA" + s.cClientLabel + " Task";
    out.text = TASK_SUMMARY(slot.notes, bookedBy);
    out.client = false;
    return true;
  }
  ClientRecord client;
  if (!findClient(slot.key, client)) {
    ALERTBOX(owner, kCantLocateText + s.cClientLabel + " #" + boxLiteral(slot.key));
    return false;
  }
  out.title = " " + s.cClientLabel + "/Appointment Information";
  out.text = CLIENT_SUMMARY(client, s, bookedBy, APPTTYPENAME(slot.typeIndex), slot.statusBy, slot.statusCode,
                            slot.notes, slot.customValues);
  out.client = true;
  return true;
}

void showSummaryWindow(QWidget* owner, const SummaryContent& content) {
  // A QPointer becomes null if the widget is destroyed while the window is open, so no dangling
  // pointer reaches giveFocus at the end.
  QPointer<QWidget> focus = QApplication::focusWidget();
  QDialog window(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  window.setObjectName("oSummaryWindow");
  window.setWindowTitle(toQt(content.title));
  window.setWindowModality(Qt::ApplicationModal);
  setFontName(&window, "8.ArialBld");
  auto* edit = new QTextEdit(&window);
  edit->setObjectName("oText");
  edit->setReadOnly(true);
  edit->setFrameStyle(QFrame::NoFrame);
  edit->setLineWrapMode(QTextEdit::WidgetWidth);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette p = edit->palette();
  p.setColor(QPalette::Text, colorOf(9));
  // The text stands on the window's own background, enabled or not.
  p.setColor(QPalette::Base, window.palette().color(QPalette::Window));
  p.setColor(QPalette::Disabled, QPalette::Base, window.palette().color(QPalette::Window));
  edit->setPalette(p);
  std::string plain = content.text;
  // The composers end lines with CRLF; only the LF is kept, so that each pair makes one line break
  // in the field.
  std::erase(plain, '\r');
  edit->setPlainText(toQt(plain));
  // A provisional size: its width fixes the wrapping that displayLines measures, and its height is
  // replaced once the lines are counted. 20 lines give 360, less 29, so 331 again.
  edit->setGeometry(10, 0, 280, 331);
  int height = summaryHeight(displayLines(edit));
  edit->setGeometry(10, 0, 280, height - 29);
  window.setFixedSize(300, height - 29);
  fitWidthToTitle(&window);
  QRect desk = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1280, 1024);
  // Placed near the top right of the work area. This follows the sizing and fitting because it is
  // reckoned from the window's width.
  window.move(desk.right() - window.width() - 25, desk.top() + 25);
  DING();

  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  // Capturing the window and the content by reference holds because exec below does not return
  // until the window closes, and both outlive it.
  QObject::connect(edit, &QWidget::customContextMenuRequested, &window, [&window, edit, &content](const QPoint& at) {
    QMenu menu(edit);
    QObject::connect(&menu, &QMenu::aboutToShow, [] { CLICK(); });
    menu.addAction(toQt("C&opy"), [edit] {
      CLICK();
      edit->copy();
    });
    if (content.client)
      menu.addAction(toQt("&Print"), [&window] {
        CLICK();
        // accept hides the window and ends its loop only once control returns there, so the print
        // hook runs with the window hidden but not yet destroyed.
        window.accept();
        if (summaryHooks().print) summaryHooks().print();
      });
    menu.addAction(toQt("E&xit"), [&window] {
      CLICK();
      window.accept();
    });
    menu.exec(edit->mapToGlobal(at));
  });
  // One filter serves three objects: keys arrive at whichever widget has the focus, while double
  // clicks on the text arrive at the viewport.
  auto* keys = new SummaryKeys(&window, edit, content.client);
  edit->installEventFilter(keys);
  edit->viewport()->installEventFilter(keys);
  window.installEventFilter(keys);

  // Opened with Shift held: shown until Shift is released.
  if (ISSHIFTKEY()) {
    // The key state is polled every 20 ms, so the release is noticed even if no key event reaches
    // this window. The timer belongs to the window and ends with it.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window] {
      if (!ISSHIFTKEY()) window.accept();
    });
    poll->start(20);
  }
  // The zero delay defers the hook until the event loop of exec runs, when the window is already
  // visible; called directly, it would come before show.
  if (summaryHooks().shown) QTimer::singleShot(0, &window, [&window] { summaryHooks().shown(&window); });
  window.show();
  edit->setFocus();
  window.exec();
  giveFocus(focus);
}

void displaySlotSummary(QWidget* owner, const SlotRecord& slot) {
  SummaryContent content;
  // No message is needed on false, since summaryContent has already given the answer.
  if (!summaryContent(owner, slot, content, readClientRecord)) return;
  showSummaryWindow(owner, content);
}

}  // namespace vt
