#include "export/export_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "app/services.h"
#include "app/settings.h"
#include "data/background_threads.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "data/table_defs.h"
#include "editing/datepicker/get_new_date.h"
#include "export/appointment_export.h"
#include "export/client_export.h"
#include "export/mail_merge.h"
#include "views/common/schedule_scan.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "ui/common/busy_indicators.h"
#include "ui/common/current_view.h"
#include "ui/common/notices.h"
#include "ui/common/progress_bar.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace exporting {

std::function<void(int)>& outcomePause() {
  static std::function<void(int)> pause = [](int hundredths) { pauseWithoutInput(hundredths); };
  return pause;
}

PeriodCheck checkPeriodField(Date entered, Date refill, std::optional<Date> start) {
  if (entered.isEmpty()) return {refill, true, true};
  if (start && !start->isEmpty() && entered < *start) return {entered, false, false};
  return {entered, false, true};
}

namespace {

Date fieldDate(SLEPic* field) {
  const FieldValue v = field->GetData();
  const Date* d = std::get_if<Date>(&v);
  return d ? *d : Date();
}

}  // namespace

bool FIELDVALID(SLEPic* field, Date refill, SLEPic* startField) {
  std::optional<Date> start;
  if (startField) start = fieldDate(startField);
  const PeriodCheck check = checkPeriodField(fieldDate(field), refill, start);
  if (check.refilled) {
    field->SetData(check.date);
    CLINK();
    return true;
  }
  if (!check.accepted) {
    setForeground(field, clr::kBackground);
    setBackground(field, clr::kPink);
    WHISTLE();
    return false;
  }
  setForeground(field, clr::kBlue);
  setBackground(field, clr::kBackground);
  return true;
}

namespace {

constexpr const char* kFailed = "Export File Could Not Be Written!";

// The controls every export dialog has: the picture, the prompt, the two formats and the buttons.
struct ExportForm {
  Dialog* dialog = nullptr;
  QLabel* prompt = nullptr;
  QWidget* rule = nullptr;
  QRadioButton* csv = nullptr;
  QRadioButton* dbf = nullptr;
  QCheckBox* noHeaders = nullptr;
  QPushButton* start = nullptr;
  QPushButton* cancel = nullptr;
  int fileType = 1;
  EventLoop* loop = nullptr;  // the dialog's loop while it waits
  // Sets the loop status and ends the loop's wait (a button pressed by the keyboard or by code
  // gives the loop no event of its own).
  void finish(int status) {
    dialog->status = status;
    if (loop) loop->wake();
  }
};

void buildForm(ExportForm& f, int bitmap, const char* promptText, int promptX, Pos csvPos, Pos dbfPos,
               std::optional<Pos> headerPos, bool headerBackCleared, Pos startPos, Pos cancelPos) {
  Dialog& dialog = *f.dialog;
  dialog.setWindowIcon(QIcon(picture(1000)));
  dialog.onClose = [&f] {
    CLICK();
    f.finish(-1);
  };
  QWidget* area = dialog.drawingArea();
  QWidget* frame = makeStatic(area, {20, 50}, {84, 104}, st::kRaisedBox);
  makePictureStatic(frame, {2, 2}, {80, 100}, st::kBitmap, bitmap)->setObjectName("oBitMap");
  TextBoxStyle promptStyle;
  promptStyle.font = "11.Verdana Bold";
  promptStyle.foreground = clr::kDarkBlue;
  promptStyle.align = 0;
  f.prompt = TEXTBOX(area, promptX, 135, {300, 25}, promptText, promptStyle);
  f.prompt->setObjectName("oMessage");
  const int ruleWidth = currentSize(f.prompt).w + 10;
  f.rule = makeStatic(area, {promptX - ruleWidth / 2, 130}, {ruleWidth, 1}, st::kRaisedBox);

  f.csv = new QRadioButton("Comma Separated Text File (CSV)", area);
  f.csv->setObjectName("oCSVFile");
  setPosAndSize(f.csv, csvPos, {layoutSize(area).w - csvPos.x - 4, 24});
  f.csv->setChecked(true);
  f.dbf = new QRadioButton("dBase Standard File (DBF)", area);
  f.dbf->setObjectName("oDBFFile");
  setPosAndSize(f.dbf, dbfPos, {layoutSize(area).w - dbfPos.x - 4, 24});
  for (QRadioButton* r : {f.csv, f.dbf}) r->setFocusPolicy(Qt::NoFocus);
  if (headerPos) {
    f.noHeaders = makeCheckBox(area, *headerPos, {195, 16}, "Suppress Header Information");
    f.noHeaders->setObjectName("oNoHeaders");
    f.noHeaders->setFocusPolicy(Qt::TabFocus);
  }
  f.start = makePushButton(area, startPos, {100, 30}, "Export Now", [&f] {
    CLICK();
    f.finish(1);
  });
  f.start->setObjectName("oStartButton");
  f.cancel = makePushButton(area, cancelPos, {100, 30}, "Cancel", [&f] {
    CLICK();
    f.finish(-1);
  });
  f.cancel->setObjectName("oCancelButton");
  QObject::connect(f.csv, &QRadioButton::clicked, &dialog, [&f, headerBackCleared] {
    CLICK();
    f.fileType = 1;
    if (f.noHeaders) {
      f.noHeaders->setEnabled(true);
      if (headerBackCleared) f.noHeaders->setChecked(false);
    }
    f.start->setFocus();
  });
  QObject::connect(f.dbf, &QRadioButton::clicked, &dialog, [&f] {
    CLICK();
    f.fileType = 2;
    if (f.noHeaders) {
      f.noHeaders->setChecked(false);
      f.noHeaders->setEnabled(false);
    }
    f.start->setFocus();
  });
}

// EXTRACT's frame: file choice, overwrite question, threads stopped, progress display, the writer,
// outcome and pause. `write` returns the count written; 0 means nothing found when `noneText` is
// given (the writer has removed its file then).
void runExport(ExportForm& f, const std::string& title, const std::string& progressText,
               const std::string& doneText, const std::string& noneText, int pauseHundredths,
               const std::function<long(const std::filesystem::path&, ProgressBar*)>& write, long total = 0) {
  const std::optional<std::filesystem::path> chosen =
      saveFileDialog(f.dialog, exportFileRequest(title, FileFormat(f.fileType)));
  if (!chosen) return;
  if (!mayWriteChosenFile(f.dialog, *chosen, "Overwrite \"" + chosen->filename().string() + "\"")) return;

  BackgroundThreadsStopped threads;
  Dialog& dialog = *f.dialog;
  const Size size = layoutSize(&dialog);
  QWidget* group = makeStatic(dialog.drawingArea(), {120, size.h - 145}, {size.w - 143, 100}, st::kGroupBox);
  setForeground(group, clr::kDarkBlue);
  group->setAutoFillBackground(true);  // drawn over the fields and choices it replaces
  group->raise();
  group->show();
  for (QWidget* choice : {static_cast<QWidget*>(f.csv), static_cast<QWidget*>(f.dbf),
                          static_cast<QWidget*>(f.noHeaders)})
    if (choice) choice->hide();
  f.prompt->hide();
  f.prompt->setObjectName("oPrompt");  // the progress text is the message from now on
  f.rule->hide();
  QWidget* message = makeStatic(group, {5, total > 0 ? 35 : 10}, {size.w - 150, total > 0 ? 50 : 78}, st::kText,
                                progressText, st::kCenter | st::kVCenter);
  message->setObjectName("oMessage");
  setFontName(message, "12.Verdana Bold");
  setForeground(message, clr::kDarkRed);
  message->show();
  ProgressBar* bar = nullptr;
  if (total > 0) {
    bar = new ProgressBar(group, &dialog, {15, 18}, {size.w - 143 - 50, 17});
    bar->setObjectName("oProgress");
    bar->minimum(Value(1));
    bar->maximum(Value(double(total)));
    bar->create();
  }
  f.start->setEnabled(false);
  f.cancel->setEnabled(false);
  HOURGLASSCURSOR(&dialog, true);
  QApplication::processEvents();

  long count = -1;
  std::string failure;
  try {
    count = write(*chosen, bar);
  } catch (const ExportError& e) {
    failure = e.what();
  } catch (const tables::TableError& e) {
    failure = e.what();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (bar) bar->destroy();
  if (count < 0) {
    // The writers leave nothing of their own, and a file the name held before stays whole: it may
    // be the user's, or a table in use that the export refused to replace.
    setForeground(message, clr::kDarkRed);
    setStaticText(message, kFailed);
    message->setToolTip(QString::fromStdString(failure));
    WAHWAH();
  } else if (count > 0) {
    setForeground(message, clr::kDarkGreen);
    setStaticText(message, doneText);
    DING();
  } else if (!noneText.empty()) {
    setForeground(message, clr::kDarkRed);
    setStaticText(message, noneText);
    WAHWAH();
  }
  HOURGLASSCURSOR(&dialog, false);
  outcomePause()(pauseHundredths);
}

// The period's two date fields with their labels, refill dates and exit checks.
struct PeriodFields {
  SLEPic* start = nullptr;
  SLEPic* end = nullptr;
};

PeriodFields buildPeriod(Dialog& dialog, Date startValue, Date endValue, Date startRefill, Date endRefill) {
  QWidget* area = dialog.drawingArea();
  PeriodFields p;
  TextBoxStyle labelStyle;
  labelStyle.font = "9.Arial";
  labelStyle.foreground = clr::kBlue;
  labelStyle.align = -1;
  TEXTBOX(area, 205, 97, {200, 30}, "Period Start:", labelStyle);
  TEXTBOX(area, 205, 67, {200, 30}, "Period End:", labelStyle);
  // The end field's check compares with the start field: it holds that field itself, never this
  // function's result, which is a copy that outlives the fields' callbacks only by chance.
  const auto make = [&](Pos pos, const char* name, Date value, Date refill, const char* pickTitle,
                        SLEPic* comparedWith) {
    auto* field = new SLEPic(area, pos, {80, 20});
    field->setObjectName(name);
    field->model().DataType = 'D';
    field->SetPicture("99/99/9999");
    field->model().HoldFormat = true;
    field->Create();
    field->SetData(value);
    setFontName(field, "11.Arial");
    field->setToolTip(QString::fromUtf8("Right\xC2\xB7" "Click for Calendar"));
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(field, &QWidget::customContextMenuRequested, &dialog,
                     [&dialog, field, pickTitle] { GETNEWDATE(&dialog, field, pickTitle); });
    QObject::connect(field, &SLEPic::inputFocusLost, &dialog,
                     [field, refill, start = QPointer<SLEPic>(comparedWith), isEnd = comparedWith != nullptr] {
                       ASSUMECURRENTYEAR(field);
                       if (isEnd && !start) return;  // the form is going: nothing to compare with
                       exporting::FIELDVALID(field, refill, start);
                     });
    return field;
  };
  p.start = make({210, 95}, "oStartDate", startValue, startRefill, "Select Period Start Date", nullptr);
  p.end = make({210, 65}, "oEndDate", endValue, endRefill, "Select Period End Date", p.start);
  return p;
}

// Runs a dialog's loop until a choice; Esc ends it when `escCloses`, else is dropped; Enter presses
// the focused button. Returns the status (1 for "Export Now").
int runLoop(ExportForm& f, bool escCloses) {
  Dialog& dialog = *f.dialog;
  EventLoop loop(&dialog);
  f.loop = &loop;
  while (dialog.status == 0) {
    AppEvent e = loop.next();
    if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) {
      if (escCloses) break;
      continue;
    }
    // Enter on a button presses it ("Export Now" has the focus when the client dialog opens).
    if (e.number == ev::kKeyboard && e.mp1 == key::kEnter) {
      if (auto* button = qobject_cast<QPushButton*>(dialog.focusWidget())) {
        PRESSBUTTON(button);
        continue;
      }
    }
    loop.handle(e);
  }
  f.loop = nullptr;
  return dialog.status;
}

// What every export dialog keeps and puts back: the focus and the table orders it changes.
struct KeptState {
  QPointer<QWidget> focus = QApplication::focusWidget();
};

}  // namespace
}  // namespace exporting

using namespace exporting;

void EXPORTCLIENTDATA(QWidget*) {
  const Settings& s = settings();
  tables::WorkArea& clients = dataTables().select(kClientAlias);
  const size_t order = clients.orderNumber();
  const uint32_t record = clients.recNo();
  KeptState kept;
  const Size size{480, 200};
  Dialog dialog(CURRENTWINDOW(), CENTERPOS(size, desktopSize()), size, " Export " + s.cClientLabel + " Data");
  dialog.setObjectName("ExportClientData");
  ExportForm f;
  f.dialog = &dialog;
  buildForm(f, 5100, "Please Select an Extract File Format", 282, {185, 96}, {185, 56}, Pos{205, 80}, false,
            {0, 12}, {0, 12});
  const int left = currentPos(f.prompt).x;
  const int width = currentSize(f.prompt).w;
  setPos(f.start, {left + 10, 12});
  setPos(f.cancel, {left + width - 110, 12});
  ModalWindow modal(&dialog, kept.focus);
  f.start->setFocus();
  AHEM();
  if (runLoop(f, false) > 0) {
    clients.setOrder("Name");
    const long total = long(clients.recCount());
    const bool noHeaders = f.noHeaders->isChecked();
    std::vector<std::string> leftOut;
    std::vector<std::string> leftEmpty;
    bool written = false;
    runExport(f, " Client Extract File", "Exporting " + s.cClientLabel + " Data...", "Client Export File Created!", "",
              200, [&](const std::filesystem::path& path, ProgressBar* bar) {
                const long count = writeClientExport(clients, s, path, FileFormat(f.fileType), noHeaders, [bar](long) {
                  if (bar) bar->increment();
                }, &leftOut, &leftEmpty);
                written = true;
                return count;
              }, total);
    // Fields another dBase program added in a type neither file holds (pictures, binary data) are
    // said, by name, and so is each value too wide for its field, by client and field.
    if (written && !leftOut.empty()) ALERTBOX(&dialog, leftOutFieldsText(leftOut, FileFormat(f.fileType)));
    if (written && !leftEmpty.empty()) ALERTBOX(&dialog, valuesLeftEmptyText(leftEmpty));
  }
  clients.setOrder(order);
  if (record > 0 && record <= clients.recCount()) clients.goTo(record);
  modal.end();
}

namespace {

void periodExport(bool mailMerge) {
  tables::WorkArea& schedule = dataTables().select(kScheduleAlias);
  tables::WorkArea& clients = dataTables().select(kClientAlias);
  const size_t order = schedule.orderNumber();
  const uint32_t record = schedule.recNo();
  schedule.setOrder("ByDate");
  const Date first = firstStoredDay(schedule);
  const Date last = lastStoredDay(schedule);
  KeptState kept;
  const Size size{540, 200};
  Dialog dialog(CURRENTWINDOW(), CENTERPOS(size, desktopSize()), size,
                mailMerge ? " Generate Appointment Mail\xFAMerge Data" : " Export Appointment Data");
  dialog.setObjectName(mailMerge ? "MailMergeExport" : "ExportAppointmentData");
  ExportForm f;
  f.dialog = &dialog;
  const Date today = Date::today();
  // The refill of an emptied end field is the last stored day in both dialogs.
  PeriodFields period = mailMerge ? buildPeriod(dialog, today + 14, today + 28, first, last)
                                  : buildPeriod(dialog, first, last, first, last);
  buildForm(f, mailMerge ? 3009 : 5100, "Please Enter Extract Range and File Format", 312,
            {310, mailMerge ? 91 : 96}, {310, mailMerge ? 65 : 56},
            mailMerge ? std::nullopt : std::optional<Pos>(Pos{330, 81}), false, {145, 12}, {355, 12});
  ModalWindow modal(&dialog, kept.focus);
  period.start->setFocus();
  AHEM();
  if (runLoop(f, true) > 0) {
    const Date start = fieldDate(period.start);
    const Date end = fieldDate(period.end);
    const bool noHeaders = f.noHeaders && f.noHeaders->isChecked();
    const bool showSpouse = settings().Show_Spouse_Data;
    // The days the scan cannot read are passed; the file holds every other day's appointments,
    // and the days are named once the outcome has shown.
    std::vector<UnreadableDay> unread;
    const auto write = [&](const std::filesystem::path& path, ProgressBar*) {
      return mailMerge
                 ? writeMailMerge(schedule, clients, start, end, path, FileFormat(f.fileType), showSpouse, &unread)
                 : writeAppointmentExport(schedule, clients, start, end, path, FileFormat(f.fileType), noHeaders,
                                          standardAppointmentLayout(), &unread);
    };
    if (mailMerge)
      runExport(f, " Appointment Mail Merge File", "Generating Mail Merge File...", "Mail Merge File Created!",
                "No Appointments Found!", 300, write);
    else
      runExport(f, " Appointment Extract File", "Exporting Appointments...", "Export File Created!",
                "No Appointments Found!", 300, write);
    if (!unread.empty()) ALERTBOX(&dialog, appointmentsLeftOutText(unread));
  }
  schedule.setOrder(order);
  if (record > 0 && record <= schedule.recCount()) schedule.goTo(record);
  modal.end();
}

}  // namespace

void EXPORTAPPOINTMENTDATA() { periodExport(false); }
void MAILMERGEEXPORT() { periodExport(true); }

}  // namespace vt
