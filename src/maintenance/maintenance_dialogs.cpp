/*
 * Runs the maintenance windows the user works with: rebuild, purge, quick update made or applied,
 * postal-code window and raw browse. The dialogs gather the answers and hand a job to the cores in
 * rebuild.h, purge.h and quick_update.h; the outcome that comes back is turned into sounds, alerts
 * and debug lines. Progress flows the other way, through the start and tick callbacks of the job.
 * Rebuild and purge replace files under the shared tables, so their threads stay stopped until
 * reopenTables has run. The dialogs with a go button share waitForChoice, which reads the answer
 * from the dialog's status.
 */
#include "maintenance/maintenance_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/branding.h"
#include "app/configure.h"
#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/background_threads.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "data/lookups.h"
#include "data/safety_stamp.h"
#include "data/table_defs.h"
#include "mail/mail_system.h"
#include "maintenance/backup_dialogs.h"
#include "maintenance/purge.h"
#include "maintenance/quick_update.h"
#include "maintenance/raw_browse.h"
#include "maintenance/rebuild.h"
#include "maintenance/work_folder.h"
#include "platform/gui/browse.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "print/text_placement.h"
#include "text/dates.h"
#include "text/format.h"
#include "ui/admin/about_box.h"
#include "ui/common/busy_indicators.h"
#include "ui/common/current_view.h"
#include "ui/common/memo_editor.h"
#include "ui/common/message_boxes.h"
#include "ui/common/notices.h"
#include "ui/common/progress_bar.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"
#include "views/common/column_loader.h"
#include "views/common/day_record.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

// The wait goes through the replaceable hook, so a test can make it instant; an empty hook means
// no wait at all.
void pause(int hundredths) {
  if (maintenancePause()) maintenancePause()(hundredths);
}

// The mode is handed on as it is. While nobody has filled the hook, a run simply ends without a
// reload.
void reloadView(int mode) {
  if (maintenanceReloadView()) maintenanceReloadView()(mode);
}

// Lets the windows paint between records; input waits for the run's end.
void paintNow() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The run's progress bar, owned by its window.
ProgressBar* progressBar(QWidget* parent, Pos pos, Size size, long maximum) {
  auto* bar = new ProgressBar(parent, nullptr, pos, size, false);
  bar->setObjectName("oProgress");
  bar->color = clr::kDarkRed;
  bar->minimum(1);
  // A run over nothing reports 0, which is raised to 1 so that the range never ends below the
  // minimum of 1 set just above.
  bar->maximum(double(std::max(maximum, 1L)));
  bar->create();
  bar->show();
  return bar;
}

// A dialog of fixed size without a close box, named for tests.
void fixedDialog(Dialog& dialog, const char* name) {
  dialog.setObjectName(name);
  dialog.setCloseBox(false);
  dialog.setFixedSize(dialog.size());
}

// What a dialog that asks before it goes on has: the button that goes on (status 1) and Cancel
// (status -1).
struct ChoiceForm {
  // The form owns none of these: the dialog belongs to the caller and the buttons live in its
  // window, so the form is of use only while the dialog exists.
  Dialog* dialog = nullptr;
  QPushButton* go = nullptr;
  QPushButton* cancel = nullptr;
};

// A button of such a dialog: it clicks and sets the dialog's status.
QPushButton* statusButton(QWidget* area, Pos pos, Size size, const char* caption, Dialog& dialog, int status) {
  // The dialog is captured by reference and must outlive the button. Setting its status is what
  // ends waitForChoice, which tests it before it takes the next event.
  return makePushButton(area, pos, size, caption, [&dialog, status] {
    CLICK();
    dialog.status = status;
  });
}

// Waits for the go button or Cancel: Alt and `goKey`, or Alt+C, press a button only while it is
// enabled and shown. Esc ends the wait with status 0 when `escLeaves`, else it does nothing.
int waitForChoice(ChoiceForm& f, int goKey, bool escLeaves) {
  EventLoop loop(f.dialog);
  // Cleared on entry because one dialog can be waited on twice: the purge waits for Start and then
  // for Yes, and the 1 left by Start would otherwise answer the second question unasked.
  f.dialog->status = 0;
  while (f.dialog->status == 0) {
    AppEvent e = loop.next();
    if (e.number == ev::kKeyboard && (e.mp1 == goKey || e.mp1 == ALT("C"))) {
      QPushButton* b = e.mp1 == goKey ? f.go : f.cancel;
      // The click runs the button's own handler, so the key sets the status just as the mouse
      // does. For a disabled or hidden button the key is swallowed and the wait goes on.
      if (b->isEnabled() && b->isVisible()) b->click();
      continue;
    }
    if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) {
      // The status is still 0 here. Callers test for a result above 0, so Esc counts as a no just
      // like Cancel's -1.
      if (escLeaves) break;
      continue;
    }
    loop.handle(e);
  }
  return f.dialog->status;
}

// Every path of a rewrite ends so: the tables open again, the view reloaded, the threads running.
void reopenTables(int reloadMode) {
  // The order matters: work areas open on the files from before the rewrite are closed, the tables
  // are opened anew, and only then does the view read from them. A WorkArea pointer found before
  // this call must be looked up again after it.
  dataTables().closeAll();
  OPENSYSTEMDATAFILES();
  reloadView(reloadMode);
}

}  // namespace

// Returned by reference, so that assigning to the result sets the hook. It starts out empty, which
// is why reloadView tests it before calling.
std::function<void(int)>& maintenanceReloadView() {
  static std::function<void(int)> reload;
  return reload;
}

// Both the list of months offered and the date in the mail's subject come from here, so replacing
// it moves the two together.
std::function<Date()>& quickUpdateToday() {
  static std::function<Date()> today = [] { return Date::today(); };
  return today;
}

// An empty result means the user cancelled; APPLYQUICKUPDATE then gives up its locks and stops.
std::function<std::string(const std::string&)>& quickUpdateChooser() {
  static std::function<std::string(const std::string&)> chooser = [](const std::string& folder) {
    return chooseZipArchive(" Update Databases from an Update File", "Local Update Files", folder);
  };
  return chooser;
}

// ---- rebuild ----

void PRINTERRORLOG(const std::vector<std::string>& aErrorLog) {
  PrintJob job;
  if (!job) return;
  PrintSurface& ps = *job;
  const PaperSizes size = ps.paperSizes();
  // Heights count up from the foot of the page: the heading is printed just below T, and `row`
  // falls with each entry towards the footer's rule.
  const int L = size[3], R = size[5], T = size[6];
  const PrintFont f1 = CREATEFONT(ps, "Arial", 12);
  const PrintFont f2 = CREATEFONT(ps, "Arial", 8, false, true);
  const PrintFont f3 = CREATEFONT(ps, "Arial", 14, true);
  const std::string footer = branding().System_Name + ": " + DTOC(Date::today());
  constexpr int kFooterRule = 150;
  auto heading = [&] {
    PRINTOUTAT(ps, PrintPoint{L + 65, T - 300}, branding().System_Name, f3);
    int row = PRINTOUTAT(ps, PrintPoint{L + 65, -30}, "Database Repair", f1) - 20;
    ps.drawLine({L + 50, row}, {R - 150, row});
    return row - 100;
  };
  auto foot = [&] {
    ps.drawLine({L + 50, kFooterRule}, {R - 150, kFooterRule});
    PRINTOUTAT(ps, PrintPoint{L + 65, 100}, footer, f2);
  };
  int row = heading();
  // The difference of two corners of the text box may come out with either sign, so each use below
  // takes its absolute value.
  const int lineHeight = ps.textBox("Xg", f1).point(1).y - ps.textBox("Xg", f1).point(2).y;
  for (const std::string& entry : aErrorLog) {
    // The gap is taken before the test, so the test sees the row where the entry would be printed.
    // With a line height of 50 an entry at row 220 still fits (220 - 50 = 170), and one at 219
    // moves to a new page.
    row -= 30;
    // A line that would reach the footer's rule goes on a new page.
    if (row - std::abs(lineHeight) < kFooterRule + 20) {
      foot();
      ps.newPage();
      // The 30 taken above belonged to the page just finished, so the gap is taken again below the
      // new heading.
      row = heading() - 30;
    }
    PRINTOUTAT(ps, PrintPoint{L + 65, row}, entry + "; Record Deleted!", f1);
    row -= std::abs(lineHeight);
  }
  // The loop draws a foot only when it leaves a page, so the last page, or the only one, gets its
  // foot here.
  foot();
  job.close();
}

// The core decides when to ask, when to show the window and when to advance it, by calling the
// job's functions. Window, modality and bar are therefore declared outside the callbacks: start
// fills them, and the code after the run takes them down, which does nothing if start was never
// called.
void FIXDATABASES() {
  // Guarded, because the view reload at the end of the run may delete the widget that had the
  // focus; the pointer is then null and the focus is left alone.
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  RebuildOutcome out;
  {
    // This block closes only after reopenTables, so the background threads do not meet the tables
    // while they are closed or being rewritten.
    BackgroundThreadsStopped threads;
    const Size size{400, 110};
    std::unique_ptr<Dialog> box;
    std::optional<ModalWindow> modal;
    ProgressBar* bar = nullptr;
    RebuildJob job;
    job.dataFolder = dataFolder();
    job.safetyFolder = fs::path(USERDATAPATH()) / "Pre-Repair";
    job.stamp = safetyStampNow();
    job.confirm = [] {
      // Both answers must be yes; a no to the first question skips the second.
      return ISCONFIRMED(nullptr, "Are You Sure You Want to|Rebuild the System Databases?", 3001, "Whistle.Wav") &&
             ISCONFIRMED(nullptr, "Did You Back-Up Your Current Data?", 3001, "Whistle.Wav");
    };
    // The window is built here and not before the run, since the bar's maximum is known only when
    // the core makes this call.
    job.start = [&](long maximum) {
      box = std::make_unique<Dialog>(nullptr, CENTERPOS(size, desktopSize()), size,
                                     "  " + branding().System_ShortName + " File Maintenance...");
      fixedDialog(*box, "RebuildWindow");
      makePictureStatic(box.get(), {25, 21}, {48, 48}, st::kIcon, 1014);
      messageText(box.get(), {85, 45}, {size.w - 120, 30}, "Rebuilding System Databases and Indices",
                  st::kCenter | st::kVCenter, "10.ArialBold", clr::kDarkRed);
      modal.emplace(box.get(), focusBefore);
      box->setFocus();
      bar = progressBar(box.get(), {90, 25}, {270, 17}, maximum);
      paintNow();
    };
    long ticks = 0;
    job.tick = [&] {
      if (bar) bar->increment();
      // Repainting is done on every 64th record only, to keep its cost small beside the work: 1000
      // records give 15 repaints.
      if (++ticks % 64 == 0) paintNow();
    };
    job.trace = [](const std::string& text, const std::string& colour) {
      if (runState().Debugging) DEBUG(text, colour);
    };
    job.clink = [] { CLINK(); };
    out = rebuildSystemDatabases(job);
    // Taken down from the inside out: the bar lives in the box, and the modality refers to the
    // box, so the box goes last. All are gone before an alert is shown.
    if (bar) bar->destroy();
    modal.reset();
    box.reset();
    switch (out.status) {
      case RebuildOutcome::Status::InUse:
        PLAYSOUND("Whistle.Wav");
        ALERTBOX(nullptr, kRebuildInUseText);
        break;
      case RebuildOutcome::Status::Failed:
        DEBUG("Rebuild failed: " + out.problem, "R+/N");
        ALERTBOX(nullptr, rebuildFailedText(out.problem), 1777, "Whistle.Wav");
        break;
      default:
        break;
    }
    // Reached whatever the status, a declined rebuild included, so the tables are open when the
    // threads resume.
    reopenTables(2);
  }
  if (focusBefore) giveFocus(focusBefore);
  // The refusals and failures have been told above; a status that is neither of those nor Rebuilt
  // ends here without a word.
  if (out.status != RebuildOutcome::Status::Rebuilt) return;
  // The gong ends the rebuild, with the word of what it did.
  ALERTBOX(CURRENTWINDOW(), rebuildDoneText(out, settings().cClientLabel), 1014, "Gong.Wav");
  if (!out.errorLog.empty()) PRINTERRORLOG(out.errorLog);
}

// ---- purge ----

namespace {

// The purge dialog: its go button is Start (later Yes).
struct PurgeForm : ChoiceForm {
  SLEPic* from = nullptr;
  SLEPic* to = nullptr;
};

// A field whose value is not a date gives the empty Date, so callers have a single case to test
// for.
Date dateOf(SLEPic* field) {
  const FieldValue v = field->GetData();
  const Date* d = std::get_if<Date>(&v);
  return d ? *d : Date();
}

// The date check as a date field loses the focus (nWhich 1 the start, 2 the end).
void PURGEDATEVALID(PurgeForm& f, SLEPic* oField, int nWhich, int nStatus) {
  const Date date = dateOf(oField);
  // Once a button has set the status, the wait is ending: no sound is played and no focus moved,
  // and only the state of the go button is brought up to date.
  if (nStatus == 0) {
    if (date.isEmpty()) {
      CLINK();
      giveFocus(oField);
    } else if (nWhich == 2 && date < dateOf(f.from)) {
      // With a start of March 10 and an end of March 5, the end field is marked as refused but the
      // focus goes back to the start. The comparison is made only when the end field is left;
      // leaving the start field with such a range just disables Start.
      showRefused(oField);
      WHISTLE();
      giveFocus(f.from);
    } else {
      showAccepted(oField);
    }
  }
  const bool valid = purgeRangeValid(dateOf(f.from), dateOf(f.to));
  f.go->setEnabled(valid);
  // The focus moves on only if it is still in this field, so a user who clicked elsewhere stays
  // there. From the start date it goes to the end date, from the end date to Cancel. The cast
  // gives both branches of the choice one pointer type.
  if (valid && nStatus == 0 && QApplication::focusWidget() == oField) giveFocus(nWhich == 1 ? static_cast<QWidget*>(f.to) : f.cancel);
}

SLEPic* purgeDateField(PurgeForm& f, Pos pos, const char* name, Date value, int nWhich) {
  auto* field = new SLEPic(f.dialog->drawingArea(), pos, {90, 20});
  field->setObjectName(name);
  field->model().DataType = 'D';
  field->SetPicture("99/99/9999");
  field->model().HoldFormat = true;
  field->Create();
  field->SetData(value);
  // The status is read at the moment the focus leaves, not when the signal is connected, so the
  // check knows whether a button has already been pressed.
  QObject::connect(field, &SLEPic::inputFocusLost, f.dialog,
                   [&f, field, nWhich] { PURGEDATEVALID(f, field, nWhich, f.dialog->status); });
  return field;
}

}  // namespace

// Works in three stages within one dialog: choosing the dates, confirming them, and the run with
// its bar. The schedule is taken before the dialog appears, so nobody picks dates for a purge that
// cannot start.
void PURGECALENDARDAYS() {
  const Size size{375, 175};
  BackgroundThreadsStopped threads;
  if (!takeScheduleForPurge()) {
    PLAYSOUND("Whistle.Wav");
    ALERTBOX(nullptr, kPurgeInUseText);
    // This path returns before reopenTables, so it has to open the tables itself.
    OPENSYSTEMDATAFILES();
    return;
  }
  Dialog dialog(CURRENTWINDOW(), CENTERPOS(size, desktopSize()), size, "  Purge a Range of Days From the Schedule Database");
  fixedDialog(dialog, "PurgeDialog");
  PurgeForm f;
  f.dialog = &dialog;
  QWidget* area = dialog.drawingArea();
  QWidget* frame = makeStatic(area, {25, 30}, {87, 98}, st::kGroupBox);
  makePictureStatic(frame, {3, 4}, {80, 84}, st::kBitmap, 3010);
  TextBoxStyle label;
  label.font = "10.Arial";
  label.foreground = clr::kDarkBlue;
  label.align = -1;
  QLabel* fromLabel = TEXTBOX(area, 225, 100, {-80, -20}, "Start Date:", label);
  QLabel* toLabel = TEXTBOX(area, 225, 75, {-80, -20}, "End Date:", label);
  const auto [first, last] = defaultPurgeRange(Date::today());
  f.from = purgeDateField(f, {235, 100}, "oFromDate", first, 1);
  f.to = purgeDateField(f, {235, 75}, "oToDate", last, 2);
  f.go = statusButton(area, {157, 25}, {80, 30}, "~Start Purge", dialog, 1);
  f.go->setObjectName("oStartButton");
  f.go->setToolTip("Click Here to Start Schedule Purge");
  f.cancel = statusButton(area, {247, 25}, {80, 30}, "~Cancel", dialog, -1);
  f.cancel->setObjectName("oCancelButton");
  f.cancel->setToolTip("Click Here to Cancel");
  ModalWindow modal(&dialog);
  giveFocus(f.from);

  bool confirmed = false;
  Date from, to;
  // Start gives a status of 1; Cancel and Esc leave the loop with `confirmed` still false, and the
  // code below then skips straight to the reopening.
  while (!confirmed && waitForChoice(f, ALT("S"), true) > 0) {
    // Both dates are checked again: a field may still hold the focus with a changed text.
    from = dateOf(f.from);
    to = dateOf(f.to);
    if (!purgeRangeValid(from, to)) {
      WHISTLE();
      // Start stays disabled until a date field loses the focus with a valid range, when
      // PURGEDATEVALID enables it again.
      f.go->setEnabled(false);
      continue;
    }
    confirmed = true;
  }
  if (confirmed) {
    f.from->hide();
    f.to->hide();
    fromLabel->hide();
    toLabel->hide();
    QWidget* message = messageText(&dialog, {145, 75}, {210, 50}, purgeQuestionText(from, to),
                                   st::kCenter | st::kVCenter | st::kWordBreak, "10.ArialBold", clr::kDarkRed);
    message->setObjectName("oMessage");
    AHEM();
    // The same button serves as Yes and still sets status 1; only its caption and its key change,
    // hence Alt+Y in the wait below.
    setButtonText(f.go, "~Yes");
    f.go->setEnabled(true);
    giveFocus(f.cancel);
    if (waitForChoice(f, ALT("Y"), true) > 0) {
      setStaticText(message, purgeRunningText(from, to));
      f.go->hide();
      f.cancel->hide();
      PurgeJob job;
      job.dataFolder = dataFolder();
      job.from = from;
      job.to = to;
      ProgressBar* bar = nullptr;
      // The bar is made when the core reports how much there is to do. Until then `bar` is null,
      // which tick and the cleanup both allow for.
      job.start = [&](long maximum) { bar = progressBar(&dialog, {145, 30}, {205, 20}, maximum); };
      long ticks = 0;
      job.tick = [&] {
        if (bar) bar->increment();
        if (++ticks % 64 == 0) paintNow();
      };
      // Shows the running text and the hidden buttons before the purge takes over this thread.
      paintNow();
      const PurgeOutcome out = purgeScheduleDays(job);
      if (bar) bar->destroy();
      if (out.purged) {
        GONG();
      } else {
        DEBUG("Purge failed: " + out.problem, "R+/N");
        // When days could not be read, the alert names them; any other failure gets the general
        // text, and its cause goes to the debug console only.
        ALERTBOX(&dialog, out.unreadable.empty() ? std::string(kPurgeFailedText) : purgeRefusedText(out.unreadable),
                 1777, "Whistle.Wav");
      }
    }
  }
  // Cancel and Esc come through here too, because the schedule was taken for the purge at the top
  // and has to be opened normally again. The dialog stays modal until that is done.
  reopenTables(1);
  modal.end();
  // The window is asked for now and not remembered from the start, since the view has been
  // reloaded in between.
  if (QWidget* view = CURRENTWINDOW()) giveFocus(view);
}

// ---- quick update ----

namespace {

// The quick update dialog: its go button is Go.
struct QuickForm : ChoiceForm {
  QComboBox* months = nullptr;
  SLEPic* email = nullptr;
};

// The e-mail field's check as it loses the focus.
bool EMAILVALID(QuickForm& f) {
  const std::string typed = f.email->EditBuffer();
  const EmailCheck check = checkEmailAddress(typed);
  // The field shows the address as the check returned it, which need not be exactly what was
  // typed.
  f.email->SetData(FieldValue(check.text));
  if (check.state == EmailCheck::State::Refused) {
    // This cue plays whatever the sound preference says.
    PLAYWAVEFILE("Clink.Wav");
    showRefused(f.email);
    giveFocus(f.email);
    f.go->setEnabled(false);
    return true;
  }
  showAccepted(f.email);
  // The check has a third outcome, neither refused nor accepted: the field is then shown as
  // accepted, but Go stays disabled.
  f.go->setEnabled(check.state == EmailCheck::State::Accepted);
  return true;
}

// Turns the month dialog into a working window, writes the archive with the threads stopped, then
// mails it. Failures of every kind are gathered in `out.problem`, so there is one place that tells
// them.
void QUICKDUMP(QuickForm& f, Date dStart, const std::string& cMonth) {
  Dialog& dialog = *f.dialog;
  DEBUG(std::vector<std::string>{"Quick Update", DTOC(dStart), cMonth}, "G+/N");
  f.go->hide();
  f.cancel->hide();
  QWidget* frame = makeStatic(&dialog, {15, 5}, {45, 50}, st::kGroupBox);
  QLabel* icon = makePictureStatic(frame, {3, 3}, {38, 38}, st::kIcon, 3212);
  HourGlassIcon hourGlass(icon);
  hourGlass.Start();
  f.months->setEnabled(false);
  QWidget* text = messageText(&dialog, {70, 5}, {layoutSize(&dialog).w - 80, 40}, "Extracting Data from" + CRLF() + cMonth,
                              st::kCenter | st::kWordBreak, "12.ArialBold", clr::kDarkRed);
  text->setObjectName("oText");
  pause(300);
  const std::string address = AllTrim(f.email->EditBuffer());
  std::string incomplete;  // what is said when the file was made without what cannot be read
  {
    BackgroundThreadsStopped threads;
    tables::Workspace& ws = dataTables();
    // The archive lies outside the private work folder, whose scope ends with the try block,
    // because the mail further down still needs the file.
    const fs::path archive = fs::path(runState().cUserDirectory) / kQuickArchive;
    QuickDumpOutcome out;
    try {
      PrivateFolder work(fs::temp_directory_path(), "vt-quick-");
      QuickDumpJob job{ws.find(kScheduleAlias), ws.find(kClientAlias), dStart, work.path(), archive};
      // Either lookup gives null when its table is not open; that is reported like any other
      // failure instead of reaching the writer.
      if (job.schedule && job.clients) {
        pause(100);
        out = writeQuickUpdateArchive(job);
        pause(100);
      } else {
        out.problem = "the tables are not open";
      }
    } catch (const std::exception& e) {
      out.problem = e.what();
    }
    if (out.archived)
      incomplete = toldIncomplete("The update file \"" + std::string(kQuickArchive) + "\"", "The Update File Was Made,",
                                  out.incomplete);
    if (!out.archived) {
      DEBUG("Quick update: " + out.problem, "R+/N");
      setForeground(text, clr::kDarkRed);
      setStaticText(text, "The Update File Could Not Be Made!");
      WHISTLE();
      pause(300);
    } else if (!address.empty()) {
      setForeground(text, clr::kDarkGreen);
      setStaticText(text, "Sending Update File to" + CRLF() + "\"" + address + "\"");
      DING();
      paintNow();
      // The mail's text is given the unreadable records as well, so the recipient can learn what
      // the file lacks.
      SENDANEMAIL(address, quickUpdateSubject(quickUpdateToday()()), attachedMailText("Update File Attached", out.incomplete),
                  archive.string());
      pause(300);
    }
  }
  hourGlass.Stop();
  DING();
  // Held back until the threads have been released and the hourglass stopped, so that the notice
  // does not keep them waiting for the user.
  if (!incomplete.empty()) ALERTBOX(&dialog, incomplete, 1777, "Whistle.Wav");
}

}  // namespace

void SENDQUICKUPDATE(QWidget* oOwner) {
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  const Size size{320, 160};
  Dialog dialog(oOwner, CENTERPOS(size, desktopSize()), size, " Select Month to Begin Update Extract");
  fixedDialog(dialog, "QuickUpdate");
  QuickForm f;
  f.dialog = &dialog;
  QWidget* area = dialog.drawingArea();
  // Placed from the client area the dialog will have (the drawing area is sized when shown).
  const Size inner = clientSizeOf(size);
  // Heights count from the bottom, and all rows hang from this one. With a client height of 130, r
  // is 90: the month box sits at 95, the e-mail field at 60, the rule at 47, and the buttons at 12
  // reach up to 42, just under the rule.
  const int r = inner.h - 40;
  TextBoxStyle label;
  label.font = "10.Arial Bold";
  label.foreground = clr::kDarkBlue;
  label.align = -1;
  TEXTBOX(area, 90, r, {-90, -30}, "Month:", label);
  TEXTBOX(area, 90, r - 30, {-90, -30}, "E-Mail:", label);
  const QuickUpdateMonths months = quickUpdateMonths(quickUpdateToday()());
  f.months = new QComboBox(area);
  f.months->setObjectName("oMonths");
  for (const std::string& c : months.captions) f.months->addItem(toQt(c));
  // The selection counts from 1 and the combo box from 0, so a selection of 3 becomes index 2.
  f.months->setCurrentIndex(months.selected - 1);
  setPos(f.months, {95, r + 5});
  setSize(f.months, {160, 22});
  QObject::connect(f.months, &QComboBox::activated, &dialog, [] { CLICK(); });
  f.email = new SLEPic(area, {95, r - 30}, {190, 20});
  f.email->setObjectName("oEmail");
  f.email->SetPicture(std::string(60, 'X'));
  f.email->Create();
  QObject::connect(f.email, &SLEPic::inputFocusLost, &dialog, [&f] { EMAILVALID(f); });
  DRAWLINE(area, 10, r - 43, inner.w - 20);
  f.cancel = statusButton(area, {20, 12}, {100, 30}, "~Cancel", dialog, -1);
  setFontName(f.cancel, "8.ArialBold");
  f.cancel->setToolTip("Cancel Print Request");
  f.go = statusButton(area, {inner.w - 120, 12}, {100, 30}, "~Go", dialog, 1);
  setFontName(f.go, "8.ArialBold");
  setForeground(f.go, clr::kDarkGreen);
  f.go->setToolTip("Perform Extract");
  // Only EMAILVALID enables Go, so choosing a month is not enough: an accepted address is needed
  // first.
  f.go->setEnabled(false);
  ModalWindow modal(&dialog, focusBefore);
  dialog.activateWindow();
  giveFocus(f.months);
  if (waitForChoice(f, ALT("G"), true) > 0) {
    const int at = f.months->currentIndex();
    // The captions filled the box in their own order, so one index serves both lists. This relies
    // on there being at least one month, as an empty box has index -1.
    QUICKDUMP(f, months.firsts[size_t(at)], months.captions[size_t(at)]);
  }
  modal.end();
  PLAYSOUND("Ding.WAV");
}

// True only when the update was applied; a refusal, a cancel and a failure all give false.
bool APPLYQUICKUPDATE(QWidget*) {
  // It replaces day records and adds clients: never for a user who may only look.
  if (settings().IsViewOnly) {
    CLINK();
    return false;
  }
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  tables::Workspace& ws = dataTables();
  tables::WorkArea* clients = ws.find(kClientAlias);
  tables::WorkArea* schedule = ws.find(kScheduleAlias);
  if (!clients || !schedule) return false;
  // A first look at the locks, so nobody is asked for a file that cannot be applied now.
  if (!clients->flock() || !schedule->flock()) {
    // The test above stops at the first lock it cannot get, so either table may be the one that
    // was locked; both are released without working out which.
    clients->unlock();
    schedule->unlock();
    ERRORMESSAGE(kQuickLockedText);
    return false;
  }
  const std::string archive = quickUpdateChooser()(settings().cBackUpPath);
  CHECKDATAPATH();
  if (archive.empty() || !ISCONFIRMED(nullptr, "Update From File|" + shownPath(archive), 3001, "Ahem.Wav")) {
    clients->unlock();
    schedule->unlock();
    return false;
  }
  // The locks are given up before the apply, so another station may take one in between. That is
  // why the outcome has a Locked status of its own, told with the same message as the first look.
  clients->unlock();
  schedule->unlock();
  Dialog* notice = INFORMATIONBOX(focusBefore, {300, 125}, "Applying Updates...", 1018);
  pause(200);
  QuickApplyOutcome out;
  {
    BackgroundThreadsStopped threads;
    try {
      PrivateFolder work(fs::temp_directory_path(), "vt-quick-");
      out = applyQuickUpdate({schedule, clients, archive, work.path(), {}});
    } catch (const std::exception& e) {
      out.problem = e.what();
    }
    // The view is reloaded before the threads resume, and only if data has changed.
    if (out.status == QuickApplyOutcome::Status::Applied) reloadView(2);
  }
  closeInformationBox(notice);
  if (focusBefore) giveFocus(focusBefore);
  switch (out.status) {
    case QuickApplyOutcome::Status::Applied:
      pause(200);
      GONG();
      return true;
    case QuickApplyOutcome::Status::Locked:
      ERRORMESSAGE(kQuickLockedText);
      return false;
    case QuickApplyOutcome::Status::NotAnUpdate:
      ALERTBOX(nullptr, kQuickNotAnUpdateText, 1777, "Whistle.Wav");
      return false;
    case QuickApplyOutcome::Status::Failed:
      DEBUG("Quick update: " + out.problem, "R+/N");
      ALERTBOX(nullptr, "The Update Could Not Be Applied!|" + out.problem, 1777, "Whistle.Wav");
      return false;
  }
  return false;
}

// ---- postal-code update ----

std::string zipCodeUpdateTitle() {
  const Settings& s = settings();
  return std::string("  Update ") + (s.lIsCanadian || s.lIsAustralian || s.lIsUnitedKingdom ? "Post Code" : "Zipcode") +
         " Database";
}

void ZIPCODEUPDATE() {
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  const Size size{300, 160};
  Dialog dialog(CURRENTWINDOW(), CENTERPOS(size, desktopSize()), size, zipCodeUpdateTitle());
  dialog.setObjectName("ZipCodeUpdate");
  dialog.setCloseBox(false);
  dialog.setFixedSize(dialog.size());
  QPushButton* cancel = makePushButton(dialog.drawingArea(), {clientSizeOf(size).w - 120, 12}, {100, 30},
                                       "~Cancel", [&dialog] {
                                         CLICK();
                                         dialog.status = -1;
                                       });
  setFontName(cancel, "8.ArialBold");
  // Keeps the button out of the Tab order; Alt+C still presses it through the loop below.
  cancel->setFocusPolicy(Qt::ClickFocus);
  cancel->setToolTip("Cancel Update");
  ModalWindow modal(&dialog, focusBefore);
  dialog.setFocus();
  {
    EventLoop loop(&dialog);
    while (dialog.status == 0) {
      AppEvent e = loop.next();
      if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) break;
      if (e.number == ev::kKeyboard && e.mp1 == ALT("P")) continue;
      if (e.number == ev::kKeyboard && e.mp1 == ALT("C")) {
        PRESSBUTTON(cancel);
        continue;
      }
      loop.handle(e);
    }
  }
  modal.end();
}

// ---- raw browse ----

namespace {

void SCHEDULEEDIT(Browse& browse, tables::WorkArea& schedule, uint32_t recno) {
  // The browse lists deleted records as well, so they must be visible here for the chosen record
  // number to be reached.
  tables::ShowDeleted all(schedule);
  schedule.goTo(recno);
  if (schedule.eof()) return;
  DayReading reading;
  const std::optional<std::string> text = dayText(schedule);
  if (!text) {
    ALERTBOX(&browse, unreadableDaysText(reading.take(), "Not Opened"), 1777, "Whistle.Wav");
    return;
  }
  // The text as first read is kept beside the edited one: storeEditedDay gets both, and an edit of
  // a day that was changed elsewhere meanwhile is refused, not stored over it.
  const std::string& opened = *text;
  MemoEditorRequest r;
  r.oParent = &browse;
  r.cTitle = "Administrative Edit";
  r.cText = dayTextForEditing(opened);
  r.aSize = {500, 350};
  r.cHeading = dayEditHeading(schedule);
  r.lWordWrap = false;
  r.lTrimText = false;
  // The editor works on r.cText in place; when it reports false, nothing is stored.
  if (!MEMOEDITOR(r)) return;
  const DayEditOutcome out =
      storeEditedDay(schedule, recno, opened, r.cText, dayrec::formatStamp(double(secondsSinceMidnightNow())));
  if (out == DayEditOutcome::Stored) {
    DING();
    browse.refreshAll();
    return;
  }
  ALERTBOX(&browse, std::string(out == DayEditOutcome::Locked ? kDayRecordLockedText : kDayChangedElsewhereText), 1777,
           "Whistle.Wav");
}

}  // namespace

void BROWSEDATABASEFILE(Size aSize, const std::string& cTitle, tables::WorkArea* area) {
  if (!area) area = dataTables().find(kScheduleAlias);
  if (!area) return;
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  // The caller's height is not used: FILEBROWSER's 500 by 400 opens as 500 by 480, with a browse
  // of 490 by 446 inside.
  aSize.h = 480;
  Dialog dialog(focusBefore ? focusBefore->window() : nullptr, CENTERPOS(aSize, desktopSize()), aSize, cTitle);
  dialog.setObjectName("RawBrowse");
  dialog.setFixedSize(dialog.size());
  setFontName(dialog.drawingArea(), "10.Arial");
  tables::WorkArea& table = *area;
  tables::WorkArea* schedule = dataTables().find(kScheduleAlias);
  // The day texts the rows show are read as one reading: a day that cannot be read shows as such
  // in its row, and the browse lists every other day.
  DayReading reading;
  // For any table but the schedule this is -1, which no column number equals, so no column is read
  // as a day text.
  const int dayField = schedule == area ? table.fieldIndex("Schedule") : -1;
  // This changes the shared work area and not a copy, so the hiding must be turned on again before
  // leaving, or other readers of the table would meet deleted records.
  table.setDeletedHidden(false);
  auto* browse = new Browse(dialog.drawingArea(), {4, 4}, {aSize.w - 10, aSize.h - 34});
  browse->setObjectName("oBrowse");
  setFontName(browse, "10.Courier");
  // Rows are record numbers, deleted records included.
  browse->setRows([&table] { return int(table.recCount()); });
  const int widths[] = {85, 85, 400};
  for (size_t i = 0; i < table.fieldCount(); ++i) {
    auto column = std::make_unique<BrowseColumn>();
    const int field = int(i);
    column->data = [&table, field, dayField](int row) {
      tables::ShowDeleted all(table);
      // Drawing a cell moves the table's record pointer, so the position means nothing between
      // events. Editing and deleting therefore go by the record number in the browse's cargo.
      table.goTo(uint32_t(row));
      if (table.eof()) return std::string();
      if (field == dayField) return browsedDayText(table);
      const tables::Value v = table.get(field);
      return v.isText() ? v.text() : tables::describe(v);
    };
    column->width = i < 3 ? widths[i] : 100;
    browse->addColumn(std::move(column));
  }
  // Without the flag, or on another table, itemSelected gets no handler here and choosing a row
  // opens no editor.
  if (runState().IsKelvo && schedule && schedule == area) {
    browse->itemSelected = [browse, schedule] {
      CLICK();
      SCHEDULEEDIT(*browse, *schedule, uint32_t(browse->cargo));
    };
  }
  ModalWindow modal(&dialog, focusBefore);
  browse->refreshAll();
  giveFocus(browse);
  {
    EventLoop loop(&dialog);
    while (dialog.isVisible()) {
      AppEvent e = loop.next();
      if (e.number == ev::kClose && e.target == &dialog) break;
      if (e.number == ev::kKeyboard && e.mp1 == key::kDelete && schedule && schedule == area) {
        // The core puts its question through this callback. Refused clinks, Retired redraws the
        // rows, and any other result passes without a sound.
        const BrowseDelete done = retireBrowsedDay(*schedule, uint32_t(browse->cargo), [](const std::string& q) {
          return ISCONFIRMED(nullptr, q, 3001, "Ahem.Wav");
        });
        if (done == BrowseDelete::Refused) CLINK();
        if (done == BrowseDelete::Retired) {
          browse->refreshAll();
          DING();
        }
        continue;
      }
      loop.handle(e);
    }
  }
  table.setDeletedHidden(true);
  modal.end();
}

// 2 picks the client table; every other number picks the schedule.
void FILEBROWSER(int nNumber) {
  tables::WorkArea* area = dataTables().find(nNumber == 2 ? kClientAlias : kScheduleAlias);
  BROWSEDATABASEFILE({500, 400}, nNumber == 2 ? "Client Database" : "Master Schedule File", area);
}

}  // namespace vt
