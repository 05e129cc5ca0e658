/*
 * Runs one round of appointment reminders from a modal dialog. SENDREMINDERS builds the dialog and
 * waits for Start or Cancel; after Start it hides the fields and calls work, which guards the
 * threads and tables while steps gathers the list and then prints or mails it. Everything shares
 * one ReminderRunState on the stack of SENDREMINDERS. A pointer to it is kept in openRun, so
 * FIELDVALID and SETSUSPEND can find the dialog without being handed it. That pointer is set
 * before the dialog is shown and put back on the way out.
 */
#include "mail/reminder_run.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <optional>

#include "app/prefs.h"
#include "app/process_events.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "data/background_threads.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "editing/datepicker/get_new_date.h"
#include "mail/email_reminders.h"
#include "mail/mail_system.h"
#include "mail/not_sent_list.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/input_dropped.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "ui/common/current_view.h"
#include "ui/common/notices.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

ReminderRunState*& openRun() {
  // Returns a reference, so SENDREMINDERS can assign through it as well as read it. It holds null
  // while no run is open, which is why SETSUSPEND and FIELDVALID test it first.
  static ReminderRunState* run = nullptr;
  return run;
}

// A field whose value is not held as a Date yields an empty Date, so callers need only test
// isEmpty and never touch the variant.
Date fieldDate(SLEPic* field) {
  const FieldValue v = field->GetData();
  const Date* d = std::get_if<Date>(&v);
  return d ? *d : Date();
}

void setHelp(QWidget* w, const std::string& text) { w->setProperty("helpLink", toQt(text)); }

// Usable only once SENDREMINDERS has made oMessage. The work does not return to the dialog's loop
// between steps, so the windows get their turn to draw here, right after the text changes.
void setMessage(ReminderRunState& run, const std::string& text, long colour, const char* font) {
  setForeground(run.oMessage, colour);
  setFontName(run.oMessage, font);
  setStaticText(run.oMessage, text);
  keepWindowsDrawing();
}

// Reopens the tables when the work ends, however it ends; declared after the threads' guard, so
// the tables are open again before the threads start.
struct TablesReopened {
  ~TablesReopened() { OPENSYSTEMDATAFILES(); }
};

}  // namespace

// With the label "Client", 1 gives "1 Booking Skipped: Client Is No Longer on File" and 3 gives "3
// Bookings Skipped: Clients Are No Longer on File". Zero or less gives the plain wording.
std::string noAppointmentsText(long notOnFile) {
  if (notOnFile <= 0) return "\r\nNo Appointments Found!";
  // Bookings the days still hold of clients removed from the file (an Overwrite import removes
  // every client) have nobody to remind: the run says so rather than finding nothing.
  return "No Appointments Found!\r\n" + std::to_string(notOnFile) + (notOnFile == 1 ? " Booking" : " Bookings") +
         " Skipped: " + settings().cClientLabel + (notOnFile == 1 ? " Is" : "s Are") + " No Longer on File";
}

namespace {

// A run that found nothing but passed over bookings says so until the user has read it: the
// status text grows to hold the whole of it, and an OK button ends the run (Enter and Esc too).
void waitForOk(ReminderRunState& run, long skipped) {
  // The dropping of input has to end first, or an e-mail run would discard the very press on OK
  // that this function waits for.
  if (run.quiet) run.quiet->end();
  QWidget* area = run.oDialog->drawingArea();
  // Above the button, up to the top of the drawing area.
  setPosAndSize(run.oMessage, {135, 58}, {layoutWidth(area) - 145, area->height() - 63});
  QWidget* message = run.oMessage;
  EventLoop loop(run.oDialog);
  bool read = false;
  QPushButton* ok = makePushButton(area, {207, 20}, {80, 30}, "OK", [&] {
    CLICK();
    read = true;
    // The press is handled inside the loop's own event handling, so the loop is woken to let the
    // while condition see the changed flag.
    loop.wake();
  });
  ok->setObjectName("oOkButton");
  ok->show();
  ok->setFocus();
  message->update();
  noteProcessEvent("reminder run told " + std::to_string(skipped) + " skipped");
  while (!read) {
    AppEvent e = loop.next();
    // These two keys are consumed here and not passed on, so the focused OK button does not act on
    // the same key a second time.
    if (e.number == ev::kKeyboard && (e.mp1 == key::kEnter || e.mp1 == key::kEsc)) {
      CLICK();
      read = true;
    } else {
      EventLoop::handle(e);
    }
  }
}

// The work once Start was pressed: the list, the cards or the mails, the outcome.
void steps(ReminderRunState& run, Date from, Date to, std::vector<UnreadableDay>& unread) {
  // The check box exists only in post-card runs, so the pointer is tested before its state is
  // read; an e-mail run passes false.
  const bool filter = run.oEMailFilter && run.oEMailFilter->isChecked();
  long notOnFile = 0;
  // Must exist before the list is built, since it collects the days that could not be read
  // meanwhile. They are taken before the early returns below, so work can name them even when the
  // list is empty.
  DayReading reading;
  const ReminderList list = GETREMINDERARRAY(from, to, run.runType, filter, &notOnFile);
  unread = reading.take();
  if (list.empty()) {
    setMessage(run, noAppointmentsText(notOnFile), clr::kDarkRed, "11.Arial Bold");
    WAHWAH();
    if (notOnFile > 0) waitForOk(run, notOnFile);
    else mailPause(300);
    return;
  }
  if (run.runType == kPostCardRun) {
    // The printer turns these into Suspend/Resume and Cancel.
    run.oStartButton->show();
    run.oCancelButton->show();
    PRINTPOSTCARDS(list);
    DING();
    mailPause(300);
    return;
  }
  setMessage(run, "Generating\r\nMessages...", clr::kDarkBlue, "14.Arial Bold");
  DING();
  // Cancel stays for the sending, and the one control the user's input reaches: the run ends
  // once the message in flight is done, however long the server takes over the rest.
  run.oCancelButton->show();
  if (run.quiet) run.quiet->letThrough(run.oCancelButton);
  // This is a second handler on the button. The one made in SENDREMINDERS sets IsCancelled; this
  // one only shows that the press was taken and blocks further presses.
  const QMetaObject::Connection cancelling = QObject::connect(run.oCancelButton, &QPushButton::clicked, [&run] {
    run.oCancelButton->setEnabled(false);
    setMessage(run, "Cancelling...", clr::kDarkRed, "14.Arial Bold");
  });
  // The sender is given a function rather than a value, so it reads IsCancelled afresh each time
  // it asks and sees a press made during the sending.
  const ReminderSendResult result = SENDEMAILREMINDERS(list, [&run] { return run.IsCancelled; });
  // Undone before the outcome is shown, so a late press cannot replace the outcome with
  // "Cancelling...".
  QObject::disconnect(cancelling);
  run.oCancelButton->hide();
  const std::string count = std::to_string(result.sent) + " of " + std::to_string(result.total) + " Sent";
  if (result.allSent()) {
    setMessage(run, "Messages\r\nSent!", clr::kDarkGreen, "14.Arial Bold");
    DING();
  } else {
    // Cancelled takes precedence over stopped. A cancelled run with 3 of 5 mails out reads
    // "Sending Cancelled" and below it "3 of 5 Sent".
    const char* how = result.cancelled ? "Sending Cancelled\r\n" : result.stopped ? "Sending Stopped\r\n" : "Messages\r\n";
    setMessage(run, how + count, clr::kDarkRed, "14.Arial Bold");
    WAHWAH();
    // The viewer is an installed function and may be empty, so it is tested before the call;
    // without one, the count in the status text is all the user gets.
    if (!result.notSent.empty() && notSentViewer())
      notSentViewer()(run.oDialog, {"Reminders Not Sent",
                                    "These " + settings().cClientLabel + "s Got No Reminder: Please Mail Them by Hand",
                                    result.notSent});
  }
  mailPause(300);
}

// The steps with both threads stopped and the tables reopened afterwards, whatever happens; a
// table that cannot be read ends the run with its message. The days the list could not read are
// named once the run's outcome has shown: every other day's clients got theirs.
void work(ReminderRunState& run, Date from, Date to) {
  BackgroundThreadsStopped threads;
  TablesReopened tables;
  std::vector<UnreadableDay> unread;
  try {
    steps(run, from, to, unread);
  } catch (const std::exception& e) {
    setMessage(run, std::string("\r\n") + e.what(), clr::kDarkRed, "11.Arial Bold");
    WAHWAH();
    mailPause(300);
  }
  // Runs after a caught error too, but unread is filled only once the list has been built, so an
  // error during that step leaves it empty. Both guards above are still in force while the box is
  // up.
  if (!unread.empty()) ALERTBOX(run.oDialog, remindersNotMadeText(unread));
}

}  // namespace

ReminderRunState* reminderRun() { return openRun(); }

// Returns a reference so that another printer can be assigned in place of the default, which only
// stores the list.
std::function<void(const ReminderList&)>& postCardPrinter() {
  static std::function<void(const ReminderList&)> printer = [](const ReminderList& list) {
    postCardRuns().push_back(list);
  };
  return printer;
}

std::vector<ReminderList>& postCardRuns() {
  static std::vector<ReminderList> runs;
  return runs;
}

// An empty printer function is allowed: the list is then neither printed nor kept.
void PRINTPOSTCARDS(const ReminderList& list) {
  if (postCardPrinter()) postCardPrinter()(list);
}

// Takes the present state and returns the opposite, so the caller must store the result;
// IsSuspended is not written here. Passing false suspends: the button becomes "~Resume" and true
// comes back. With no open run, only the click and the flip happen.
bool SETSUSPEND(bool suspended) {
  CLICK();
  suspended = !suspended;
  if (ReminderRunState* run = openRun()) {
    const char* word = suspended ? "Resume" : "Suspend";
    setButtonText(run->oStartButton, std::string("~") + word);
    setHelp(run->oStartButton, std::string("Click Here to ") + word + " Printing");
    if (run->oMessage) setStaticText(run->oMessage, suspended ? "Printing Suspended!" : "Printing Postcards...");
  }
  return suspended;
}

// Any name other than "oStartDate" is treated as the To field. A refused date turns the field pink
// and takes the focus back, leaving the Start button as it was. An accepted one restores the
// colours and decides whether Start is enabled.
void FIELDVALID(const char* fieldName, SLEPic* field) {
  ReminderRunState* run = openRun();
  if (!run) return;
  const bool isFrom = std::string_view(fieldName) == "oStartDate";
  const ReminderDateCheck check = checkReminderDates(isFrom ? ReminderField::From : ReminderField::To,
                                                     fieldDate(run->oStartDate), fieldDate(run->oEndDate), Date::today());
  if (!check.accepted) {
    setForeground(field, clr::kBackground);
    setBackground(field, clr::kPink);
    field->setFocus();
    CLINK();
    return;
  }
  // The check may answer with a different To date; it is written back only when it differs from
  // what the field holds.
  if (check.to != fieldDate(run->oEndDate)) run->oEndDate->SetData(check.to);
  setForeground(field, clr::kBlue);
  setBackground(field, clr::kBackground);
  run->oStartButton->setEnabled(check.startEnabled);
}

void SENDREMINDERS(int runType) {
  // Any unknown run type falls back to post cards, so the code below needs to tell only two cases
  // apart.
  if (runType != kEMailRun) runType = kPostCardRun;
  const Settings& s = settings();
  ReminderRunState run;
  run.runType = runType;
  QWidget* owner = CURRENTWINDOW();

  const Size size{375, 175};
  Dialog dialog(owner, CENTERPOS(size, desktopSize()), size,
                runType == kPostCardRun ? "  Generate Postcard Appointment Reminders"
                                        : "  Generate E\xFAMail Appointment Reminders");
  dialog.setObjectName("SendReminders");
  dialog.setCloseBox(false);
  dialog.setMinimumSize(dialog.size());
  dialog.setMaximumSize(dialog.size());
  run.oDialog = &dialog;
  QWidget* area = dialog.drawingArea();

  QWidget* panel = makeStatic(area, {15, 15}, {106, 123}, st::kRaisedBox);
  // The picture follows the run type: 3007 for post cards (1) and 3008 for e-mail (2).
  makePictureStatic(panel, {3, 3}, {100, 117}, st::kBitmap, 3006 + runType)->setObjectName("oBitMap");

  // Height of the next row, counted from the bottom and lowered by 25 after each date row. Post
  // cards use 115 and 90, with the check box at 65; e-mail uses 100 and 75.
  int y = runType == kPostCardRun ? 115 : 100;
  const auto dateRow = [&](const char* label, const char* name, Date value, const char* help, const char* title) {
    QWidget* caption = makeStatic(area, {145, y}, {80, 20}, st::kText, label, st::kRight | st::kVCenter);
    setForeground(caption, clr::kDarkBlue);
    setFontName(caption, "10.Arial Bold");
    auto* field = new SLEPic(area, {235, y}, {90, 20});
    field->setObjectName(name);
    field->model().DataType = 'D';
    field->model().WindAtK = false;
    field->model().HoldFormat = true;
    field->model().AutoNumLock = prefs().lAutoNumLock;
    field->SetPicture("99/99/9999");
    field->Create();
    field->SetData(value);
    field->setFocusPolicy(Qt::StrongFocus);
    setHelp(field, help);
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(field, &QWidget::customContextMenuRequested, &dialog, [&dialog, &run, field, title] {
      // An empty To field starts from the From date before the calendar opens. oEndDate is read at
      // the time of the click, because it is assigned only after this function has returned.
      if (field == run.oEndDate && fieldDate(field).isEmpty()) field->SetData(fieldDate(run.oStartDate));
      GETNEWDATE(&dialog, field, title);
    });
    // The year is completed first, so that FIELDVALID judges the date as it will stand.
    QObject::connect(field, &SLEPic::inputFocusLost, &dialog, [field, name] {
      ASSUMECURRENTYEAR(field);
      FIELDVALID(name, field);
    });
    y -= 25;
    return field;
  };
  const ReminderRange range = defaultReminderRange(Date::today());
  run.oStartDate = dateRow("From Date:", "oStartDate", range.from, "Right\xFA" "Click for Calendar", "Enter From\xFA" "Date");
  run.oEndDate = dateRow("To Date:", "oEndDate", range.to,
                         "Leave Clear for All|Further Appointments.|Right\xFA" "Click for Calendar", "Enter To\xFA" "Date");
  if (runType == kPostCardRun) {
    run.oEMailFilter = makeCheckBox(area, {185, y}, {150, 16}, "Filter E\xFAMail " + s.cClientLabel + "s");
    run.oEMailFilter->setObjectName("oEMailFilter");
    setForeground(run.oEMailFilter, clr::kDarkBlue);
    run.oEMailFilter->setFocusPolicy(Qt::TabFocus);
    QObject::connect(run.oEMailFilter, &QCheckBox::toggled, &dialog, [] { CLICK(); });
  }

  // Set IsCancelled before calling this, since the status is derived from it. The loop is tested
  // because Cancel calls this during the work as well, when exec has already returned.
  const auto endLoop = [&run, &dialog] {
    run.GetNextEvent = false;
    dialog.status = run.IsCancelled ? -1 : 1;
    if (dialog.loop()) dialog.loop()->wake();
  };
  run.startAction = [&run, endLoop] {
    CLICK();
    endLoop();
    DING();
  };
  // Goes through startAction at each press instead of holding the action itself, so a printer can
  // give the same button another meaning while the dialog stays open.
  run.oStartButton = makePushButton(area, {157, 25}, {80, 30}, "~Start", [&run] {
    if (run.startAction) run.startAction();
  });
  run.oStartButton->setObjectName("oStartButton");
  setHelp(run.oStartButton,
          std::string("Click Here to ") + (runType == kPostCardRun ? "Start Printing" : "Send Messages"));
  // Only FIELDVALID enables it, so a date field must lose the focus with an accepted date first.
  run.oStartButton->setEnabled(false);
  run.oCancelButton = makePushButton(area, {247, 25}, {80, 30}, "~Cancel", [&run, endLoop] {
    CLICK();
    run.IsCancelled = true;
    endLoop();
  });
  run.oCancelButton->setObjectName("oCancelButton");
  setHelp(run.oCancelButton, "Click Here to Cancel");

  ReminderRunState* outer = openRun();
  openRun() = &run;
  // Restores the previous pointer however the function is left. Being declared after run and
  // dialog, it is destroyed before them, so openRun never points at a state that is gone.
  struct Closed {
    ReminderRunState* outer;
    ~Closed() { openRun() = outer; }
  } closed{outer};

  dialog.show();
  dialog.activateWindow();
  run.oStartDate->setFocus();
  dialog.exec([&](AppEvent& e) {
    if (e.number != ev::kKeyboard) {
      EventLoop::handle(e);
    } else if (e.mp1 == key::kEsc) {
      run.IsCancelled = true;
      endLoop();
    } else if (e.mp1 == ALT("S")) {
      // A click on a disabled button does nothing in Qt, so Alt+S cannot start the run before the
      // dates are accepted.
      run.oStartButton->click();
    } else if (e.mp1 == ALT("C")) {
      run.oCancelButton->click();
    } else {
      EventLoop::handle(e);
    }
  });

  // Declared outside the block so that it outlasts the work and is ended only after the dialog has
  // been hidden.
  std::optional<InputDropped> quiet;
  if (!run.IsCancelled) {
    const Date from = fieldDate(run.oStartDate);
    const Date to = fieldDate(run.oEndDate);
    ModalWindow modal(&dialog);
    // Hides everything but the picture panel, the buttons included. The status text is created
    // after this loop and so stays visible.
    for (QObject* child : area->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && w != panel) w->hide();
    run.oMessage = makeStatic(area, {140, 55}, {210, 50}, st::kText, "Locating\r\nAppointments...",
                              st::kCenter | st::kVCenter | st::kWordBreak);
    run.oMessage->setObjectName("oMessage");
    setForeground(run.oMessage, clr::kDarkBlue);
    setFontName(run.oMessage, "14.Arial Bold");
    run.oMessage->show();
    if (runType == kEMailRun) run.quiet = &quiet.emplace();
    keepWindowsDrawing();
    work(run, from, to);
  }
  dialog.hide();
  // Up to the moment the run's window has gone.
  quiet.reset();
  if (owner) giveFocus(owner);
}

}  // namespace vt
