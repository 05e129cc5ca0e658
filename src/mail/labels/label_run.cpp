/*
 * Runs the printing of mailing labels behind a small modal window. PRINTMAILINGLABELS keeps its
 * state in one LabelRunState on its own stack; the button actions write flags into it, and the
 * loops read those flags between events. Two questions come first, one for the range and one for
 * the sort order, both asked through ask(). Then the background threads stop, the clients are
 * copied and indexed, and labels print one per pass in which no event needs handling. Local guard
 * objects undo the work in reverse order of declaration, also when an exception leaves the run, so
 * the order of the declarations matters.
 */
#include "mail/labels/label_run.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "app/debug_console.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "data/background_threads.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "mail/labels/label_prints.h"
#include "mail/labels/label_run_tables.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/tables/folder.h"
#include "print/print_job.h"
#include "ui/common/current_view.h"
#include "ui/common/notices.h"
#include "ui/common/progress_bar.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"

namespace vt::labels {

namespace {

// Returns the pointer by reference so that the run can both set it and put the former value back.
LabelRunState*& openRun() {
  static LabelRunState* run = nullptr;
  return run;
}

constexpr int kBusyPointer = 2004;

void setHelp(QWidget* w, const std::string& text) {
  w->setProperty("helpLink", toQt(text));
  w->setToolTip(toQt(text));
}

void setButton(QPushButton* b, const std::string& caption, const std::string& help) {
  setButtonText(b, caption);
  setHelp(b, help);
}

// Lets the window repaint at once, since the long steps after it do not return to an event loop.
// User input is left out, so no button action can run in the middle of such a step.
void showMessage(LabelRunState& run, const std::string& text) {
  setStaticText(run.oMessage, text);
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void showSheet(LabelRunState& run, int sheet) {
  setStaticText(run.oSheet, std::to_string(sheet));
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// One question of the run: its own loop until a button (or its letter key) answers it or Esc
// cancels the run. `keys` are the letters of buttons 1 and 2.
void ask(LabelRunState& run, EventLoop& loop, char key1, char key2) {
  // The answer to the previous question left this false, so it is set again for each question.
  run.GetNextEvent = true;
  while (run.GetNextEvent) {
    AppEvent e = loop.next();
    if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) {
      run.GetNextEvent = false;
      run.IsCancelled = true;
    } else if (e.number == ev::kKeyboard && (e.mp1 == key1 || e.mp1 == key1 + 32)) {
      // Adding 32 turns an ASCII capital into its small letter, 'A' (65) into 'a' (97), so both
      // cases answer. The key goes through click() and so runs the same action as the mouse.
      run.oButtons[0]->click();
    } else if (e.number == ev::kKeyboard && (e.mp1 == key2 || e.mp1 == key2 + 32)) {
      run.oButtons[1]->click();
    } else if (e.number == ev::kClose) {
      // The window has no close box; a close request while the program quits cancels.
      run.GetNextEvent = false;
      run.IsCancelled = true;
    } else {
      // Mouse clicks arrive this way: the handled event runs the button's action, which clears
      // GetNextEvent and so ends the loop.
      EventLoop::handle(e);
    }
  }
}

// The end of a run that got past its questions, in the order the work needs it whatever ends
// it: the label records closed, the job closed, the copy closed and deleted, then the tables
// reopened; the threads start again after this (their guard was made first).
struct RunEnd {
  PrintJob& job;
  LabelWorkFiles files;
  // A reference, because the copy is made only after this guard; whatever the pointer holds at the
  // end is what gets closed.
  std::unique_ptr<tables::WorkArea>& copy;
  bool started = false;
  ~RunEnd() {
    if (!started) return;
    // A destructor may run while another exception is under way, and an exception leaving it would
    // end the program, so errors stop here.
    try {
      dataTables().close(kLabelTableAlias);
      job.close();
      labelRunPause()(100);
      // Closes the copy's table before its files are deleted in the next step.
      copy.reset();
      removeSortedCopy(files);
      OPENSYSTEMDATAFILES();
    } catch (const std::exception& e) {
      // Already on a way out (perhaps with an error of its own): the reopening is traced.
      DEBUG(std::string("Label run end: ") + e.what(), "R+/N");
    }
  }
};

}  // namespace

LabelRunState* labelRun() { return openRun(); }

std::function<void(int)>& labelRunPause() {
  static std::function<void(int)> pause = [](int hundredths) { pauseWithoutInput(hundredths); };
  return pause;
}

bool PROGRESS(ProgressBar* bar) {
  if (bar) bar->increment();
  return true;
}

bool SUSPEND(QPushButton* button, QWidget* message) {
  // A button that never had the property reads as false, so the first call suspends.
  const bool suspended = !button->property("cargo").toBool();
  button->setProperty("cargo", suspended);
  if (suspended) {
    if (message) setStaticText(message, "Printing Temporarily Suspended!");
    setButton(button, "Resume", "Resume Printing");
  } else {
    if (message) setStaticText(message, "Printing Mailing Labels...");
    setButton(button, "Suspend", "Suspend Printing");
  }
  return suspended;
}

void PRINTMAILINGLABELS() {
  // A QPointer turns null when its widget is destroyed, so the later uses can test whether the
  // widget is still there.
  QPointer<QWidget> remembered = QApplication::focusWidget();
  const Settings& s = settings();
  const LabelWorkFiles files = labelWorkFiles(runState().cUserDirectory);

  PrintJob job;
  // Without a print job the run ends here, before any window is shown or any table is touched.
  if (!job) return;

  LabelRunState run;
  QWidget* owner = remembered ? remembered->window() : CURRENTWINDOW();
  const Size size{400, 140};
  Dialog dialog(owner, CENTERPOS(size, desktopSize()), size, "  Printing Mailing Labels...");
  dialog.setObjectName("PrintMailingLabels");
  dialog.setCloseBox(false);
  run.oDialog = &dialog;
  QWidget* area = dialog.drawingArea();

  QLabel* picture = makePictureStatic(area, {20, 30}, {54, 68}, st::kBitmap, 3005);
  run.oSheet = makeStatic(picture, {0, 0}, {54, 68}, st::kText, "", st::kCenter | st::kVCenter);
  run.oSheet->setObjectName("oSheet");
  setFontName(run.oSheet, "14.Arial Bold");
  setForeground(run.oSheet, clr::kDarkRed);
  // The counter is a child of the picture and covers all of it; the translucent background lets
  // the picture show around the number.
  run.oSheet->setAttribute(Qt::WA_TranslucentBackground);
  run.oMessage = makeStatic(area, {90, 55}, {280, 30}, st::kText,
                            "Print All " + s.cClientLabel + " Mailing Labels?", st::kCenter | st::kVCenter);
  run.oMessage->setObjectName("oMessage");
  setFontName(run.oMessage, "10.ArialBold");
  setForeground(run.oMessage, clr::kDarkRed);

  const char* names[3] = {"oPrintAll", "oRestart", "oCancel"};
  const int xs[3] = {100, 190, 280};
  for (int i = 0; i < 3; ++i) {
    // The handler looks up actions[i] at the moment of the click. The run can therefore give a
    // button a new meaning in each phase by replacing the action, without connecting the button
    // again.
    run.oButtons[i] = makePushButton(area, {xs[i], 15}, {80, 25}, "", [&run, i] {
      if (run.actions[i]) run.actions[i]();
    });
    run.oButtons[i]->setObjectName(names[i]);
  }
  setButton(run.oButtons[0], "Print ~All", "Click Here to Print All Labels");
  setButton(run.oButtons[1], "~Restart", "Click Here to Restart from a Select Point");
  setButton(run.oButtons[2], "~Cancel", "Click Here to Cancel Print Request");
  run.actions[0] = [&run] {
    DING();
    CLICK();
    run.GetNextEvent = false;
  };
  run.actions[1] = [&run] {
    CLICK();
    tables::WorkArea* clients = dataTables().find(kClientAlias);
    // Only a lookup that answers true and leaves the client table on a record sets a restart
    // point. Otherwise the first client goes back to 0 and GetNextEvent stays true, so the same
    // question remains open.
    if (labelClientLookup() && labelClientLookup()() && clients && !clients->eof()) {
      run.nFirstClient = clients->recNo();
      run.GetNextEvent = false;
    } else {
      run.nFirstClient = 0;
    }
  };
  run.actions[2] = [&run] {
    CLICK();
    run.GetNextEvent = false;
    run.IsCancelled = true;
  };

  // The former pointer is kept and put back at the end, so labelRun() does not point to this
  // function's state after it is gone.
  LabelRunState* outer = openRun();
  openRun() = &run;
  ModalWindow modal(&dialog, remembered);
  // Declared after `modal`, `dialog` and `run`, so it is destroyed before them: the modal state
  // ends while the dialog still exists. The remembered widget also loses the busy cursor it may
  // have been given.
  struct Closed {
    LabelRunState* outer;
    ModalWindow& modal;
    QPointer<QWidget> remembered;
    ~Closed() {
      openRun() = outer;
      modal.end();
      if (remembered) remembered->unsetCursor();
    }
  } closed{outer, modal, remembered};

  dialog.setFocus();
  EventLoop loop(&dialog);

  ask(run, loop, 'A', 'R');
  // Cancelled at a question: nothing was printed, and no empty page or file is left either.
  if (run.IsCancelled) return job.discard();
  setStaticText(run.oMessage, "How Do You Want to Sort the Labels?");
  setButton(run.oButtons[0], "By ~Last Name", "Click Here to Sort Labels By Last Name");
  setButton(run.oButtons[1], "By ~Zipcode", "Click Here to Sort Labels By Zipcode");
  // Only button 2 gets a new action. Button 1 keeps the one from the first question, which just
  // goes on, and nSortOrder then stays at its initial value, the order by last name.
  run.actions[1] = [&run] {
    CLICK();
    run.nSortOrder = kSortByZipCode;
    run.GetNextEvent = false;
  };
  ask(run, loop, 'L', 'Z');
  if (run.IsCancelled) return job.discard();

  // Organizing: the sorted copy and the label record table.
  run.oButtons[0]->hide();
  run.oButtons[1]->hide();
  dialog.setFocus();
  run.oMessage->hide();
  setStaticText(run.oMessage, std::string("Organizing Labels By ") +
                                  (run.nSortOrder == kSortByZipCode ? "ZipCode" : "Last Name") + "...");
  run.oMessage->show();
  const QCursor busy = pointer(kBusyPointer);
  // The first entry is null when no widget had the focus or when it has since been destroyed.
  for (QWidget* w : {static_cast<QWidget*>(remembered.data()), run.oSheet, run.oMessage, area})
    if (w) w->setCursor(busy);

  // These three are destroyed in reverse: `end` closes and deletes the copy and reopens the
  // tables, then `threads` lets the background threads go on. `copy` must come first because `end`
  // holds a reference to it.
  std::unique_ptr<tables::WorkArea> copy;
  BackgroundThreadsStopped threads;
  RunEnd end{job, files, copy};
  end.started = true;
  dialog.setFocus();
  setPosAndSize(run.oMessage, {90, 70}, {280, 30});
  tables::WorkArea& clients = dataTables().select(kClientAlias);
  ProgressBar bar(area, area, {100, 50}, {260, 17});
  bar.setObjectName("oProgress");
  bar.color = clr::kDarkRed;
  bar.minimum(1.0);
  bar.maximum(static_cast<double>(clients.recCount()));
  bar.create();
  run.oProgress = &bar;
  // Declared after `bar`, so it clears the shared pointer just before the bar itself is destroyed.
  struct BarGone {
    LabelRunState& run;
    ~BarGone() { run.oProgress = nullptr; }
  } barGone{run};
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  // The label table of an earlier run may still be in the folder; removing it makes the new table
  // hold the labels of this run alone.
  removeLabelWorkFiles(files);
  createLabelTable(files.labels);
  tables::WorkArea& labels =
      dataTables().open(files.labels, kLabelTableAlias, tables::OpenOptions{true, false, nullptr, false});
  copy = makeSortedCopy(clients, files, run.nSortOrder, [&bar] { PROGRESS(&bar); });
  // The work tables hold the clients' addresses in the user's own folder: the user's alone there.
  tables::keepFilesPrivate(files.labels.parent_path());

  // The bar starts over with the copy's own count, which can be smaller than the client table's
  // because retired clients were not copied.
  bar.minimum(1.0);
  bar.maximum(static_cast<double>(copy->recCount()));
  bar.current(1.0);
  showSheet(run, 1);

  int sheet = 1;
  // A value of 0 means that no restart client was chosen, and the copy is printed from its first
  // record.
  if (run.nFirstClient > 0) {
    showMessage(run, "Advancing to Restart Position...");
    bar.color = clr::kBackground;
    // Leaves the copy on the chosen client, where printing goes on. With 64 labels before that
    // client, sheets 1 and 2 are full and the result is 3. If the client is not in the copy, the
    // copy ends at its end and the print loop below does not start.
    sheet = advanceToRestart(*copy, run.nFirstClient, [&run] { return run.IsCancelled; }, [&bar] { bar.increment(); });
    showSheet(run, sheet);
    DING();
    labelRunPause()(100);
  }

  // Printing: button 1 suspends and resumes.
  QPushButton* suspend = run.oButtons[0];
  setButton(suspend, "Suspend", "Click Here to Suspend Printing");
  // Sets the flag that SUSPEND toggles, so the first click suspends.
  suspend->setProperty("cargo", false);
  run.actions[0] = [&run, suspend] {
    CLICK();
    run.IsSuspended = SUSPEND(suspend, run.oMessage);
  };
  suspend->show();
  showMessage(run, "Printing " + s.cClientLabel + " Mailing Labels...");
  labelRunPause()(100);
  bar.color = clr::kDarkBlue;
  LabelPrinter printer(*job, s);
  printer.setSheetNumber(sheet);

  while (!run.IsCancelled && !copy->eof()) {
    // One event a pass keeps the buttons working; a moving pointer does not hold the labels back.
    AppEvent e = run.IsSuspended ? loop.next(1) : loop.poll();
    if (e.number != ev::kNone && e.number != ev::kMotion) {
      EventLoop::handle(e);
      continue;
    }
    if (run.IsSuspended) continue;
    // The printer moves to a new sheet inside printNext, so the counter is redrawn only when the
    // number differs afterwards.
    const int before = printer.sheet().sheet;
    printer.printNext(*copy, labels);
    run.printed = printer.printed();
    if (printer.sheet().sheet != before) showSheet(run, printer.sheet().sheet);
    bar.increment();
  }
}

}  // namespace vt::labels
