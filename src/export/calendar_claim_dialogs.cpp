#include "export/calendar_claim_dialogs.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <array>

#include "app/branding.h"
#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "clients/client_names.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "export/appointment_export.h"
#include "data/table_defs.h"
#include "editing/datepicker/get_new_date.h"
#include "export/claim.h"
#include "export/vcalendar.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/tables/folder.h"
#include "platform/tables/work_area.h"
#include "text/dates.h"
#include "ui/common/current_view.h"
#include "ui/common/file_helpers.h"
#include "ui/common/notices.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

Date fieldDate(SLEPic* field) {
  const FieldValue v = field->GetData();
  const Date* d = std::get_if<Date>(&v);
  return d ? *d : Date();
}

TextBoxStyle labelStyle(const char* font, long colour, int align) {
  TextBoxStyle style;
  style.font = font;
  style.foreground = colour;
  style.align = align;
  return style;
}

}  // namespace

std::function<std::vector<Date>()>& shownWeekDays() {
  static std::function<std::vector<Date>()> days;
  return days;
}

std::function<void(int)>& claimRetryPause() {
  static std::function<void(int)> pause = [](int hundredths) { pauseWithoutInput(hundredths); };
  return pause;
}

// ---- the calendar exchange file ----

void PDAEXPORT() {
  const Settings& s = settings();
  const CurrentPosition& here = currentPosition();
  Date first = here.Schedule_Date;
  Date last = here.Schedule_Date;
  if (prefs().nCurrentView == 2 && shownWeekDays()) {
    if (const std::vector<Date> days = shownWeekDays()(); !days.empty()) {
      first = days.front();
      last = days.back();
    }
  }
  QWidget* owner = CURRENTWINDOW();
  const Size size{330, 200};
  Dialog dialog(owner, CENTERPOS(size, desktopSize()), size, "  Generate a Calendar Exchange File");
  dialog.setObjectName("CalendarExport");
  dialog.setCloseBox(false);
  QWidget* area = dialog.drawingArea();
  const Size inner = clientSizeOf(size);
  const int W = inner.w;
  const int H = inner.h;
  QWidget* heading = makeStatic(area, {1, H - 40}, {W - 2, 32}, st::kText, "Export Events for " + here.Person_Name,
                                st::kCenter | st::kVCenter);
  heading->setObjectName("oHeading");
  setFontName(heading, "11.Arial Bold");
  setForeground(heading, clr::kDarkBlue);
  DRAWLINE(area, 15, H - 45, W - 30);
  TEXTBOX(area, 110, H - 78, {100, 20}, "Period Start:", labelStyle("10.Arial", clr::kBlue, -1));
  TEXTBOX(area, 110, H - 108, {100, 20}, "Period End:", labelStyle("10.Arial", clr::kBlue, -1));
  const auto dateField = [&](Pos pos, const char* name, Date value, const char* pickTitle) {
    auto* field = new SLEPic(area, pos, {90, 20});
    field->setObjectName(name);
    // The year in four digits, as in the program's other period fields.
    field->model().DataType = 'D';
    field->SetPicture("99/99/9999");
    field->model().HoldFormat = true;
    field->Create();
    field->SetData(value);
    setFontName(field, "11.Arial");
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(field, &QWidget::customContextMenuRequested, &dialog,
                     [&dialog, field, pickTitle] { GETNEWDATE(&dialog, field, pickTitle); });
    return field;
  };
  SLEPic* startField = dateField({115, H - 80}, "oStartDate", first, "Select Schedule Start Date");
  SLEPic* endField = dateField({115, H - 110}, "oEndDate", last, "Select Schedule End Date");
  makePictureStatic(area, {235, H - 105}, {40, 40}, st::kIcon, 1020);
  DRAWLINE(area, 15, H - 125, W - 30);
  QPushButton* start = makePushButton(area, {25, 12}, {80, 30}, "~Start", [&dialog] {
    CLICK();
    dialog.status = 1;
  });
  start->setObjectName("oStartButton");
  start->setToolTip("Click Here to Generate File");
  QPushButton* cancel = makePushButton(area, {W - 105, 12}, {80, 30}, "~Cancel", [&dialog] {
    CLICK();
    dialog.status = -1;
  });
  cancel->setObjectName("oCancelButton");
  cancel->setToolTip("Click Here to Cancel");

  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  ModalWindow modal(&dialog, owner ? QPointer<QWidget>(owner) : focusBefore);
  start->setFocus();
  {
    EventLoop loop(&dialog);
    while (dialog.status == 0) {
      AppEvent e = loop.next();
      if (e.number == ev::kKeyboard) {
        const long k = e.mp1;
        if (k == key::kEsc) {
          dialog.status = -1;
          continue;
        }
        if (k == ALT("S")) {
          PRESSBUTTON(start);
        } else if (k == ALT("C")) {
          PRESSBUTTON(cancel);
        } else if (k == key::kEnter) {
          // Enter presses the button that has the focus, and nothing else.
          if (auto* button = qobject_cast<QPushButton*>(dialog.focusWidget())) PRESSBUTTON(button);
        } else {
          EventLoop::handle(e);
        }
      } else {
        EventLoop::handle(e);
      }
      if (dialog.status == 1) {
        const Date from = fieldDate(startField);
        const Date to = fieldDate(endField);
        if (from.isEmpty()) {
          FLASHFIELD(startField);
          dialog.status = 0;
        } else if (to.isEmpty() || to < from) {
          FLASHFIELD(endField);
          dialog.status = 0;
        } else {
          for (SLEPic* f : {startField, endField}) {
            setForeground(f, clr::kBlack);
            setBackground(f, clr::kBackground);
          }
        }
      }
    }
  }
  if (dialog.status == 1) {
    const SaveFileRequest request{" Calendar Exchange File", "Calendar Exchange Files", "*.VCS", "VCS"};
    const std::optional<std::filesystem::path> chosen = saveFileDialog(&dialog, request, here.Person_Name + ".VCS");
    if (chosen && mayWriteChosenFile(&dialog, *chosen, "Overwrite \"" + chosen->string() + "\"")) {
      tables::WorkArea& schedule = dataTables().select(kScheduleAlias);
      tables::WorkArea& clients = dataTables().select(kClientAlias);
      DayReading reading;
      const std::vector<exporting::VCalEvent> events = exporting::collectVCalEvents(
          schedule, clients, here.Person_Code, fieldDate(startField), fieldDate(endField));
      const std::vector<UnreadableDay> unread = reading.take();
      if (exporting::writeVCalFile(*chosen, branding().System_Name, events)) {
        DING();
        if (!unread.empty()) ALERTBOX(&dialog, exporting::appointmentsLeftOutText(unread));
        if (s.lRunPDAImport) SHELLOPENFILE(chosen->string(), 3);
      } else {
        ALERTBOX(&dialog, "Could Not Create File|" + chosen->string());
      }
    }
  }
  modal.end();
}

// ---- the claim ----

bool WRITETOEZCLAIM(const std::string& line, const std::string& clientCode, std::string* failure) {
  const Settings& s = settings();
  exporting::ClaimTries tries;
  tries.attempts = s.Lock_Attempts;
  tries.failedTry = [&s] {
    CLINK();
    claimRetryPause()(s.Lock_Delay);
  };
  if (exporting::appendClaimLine(s.cClientExchangeFolder, line, tries, [](const std::string& text) { DEBUG(text); },
                                 s.cClientLabel, clientCode))
    return true;
  const std::filesystem::path claimFile = std::filesystem::path(s.cClientExchangeFolder) / exporting::kClaimFileName;
  if (failure)
    *failure = tables::holdsOtherThanFile(claimFile) ? nonRegularFileText(claimFile)
                                                     : std::string("Could Not Update EZClaim File!");
  return false;
}

bool SENTTOEZCLAIM(const std::string& clientCode, Date date, const std::string& notes, std::string* claimLine) {
  const Settings& s = settings();
  QWidget* owner = CURRENTWINDOW();
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  const std::string name = clients ? AllTrim(CLIENTNAME(*clients, false, std::string_view(clientCode))) : std::string();
  const Size size{308, 365};
  Dialog dialog(owner, CENTERPOS(size, desktopSize()), size, " Submit Claim for " + name);
  dialog.setObjectName("ClaimDialog");
  dialog.setWindowIcon(QIcon(picture(1000)));
  dialog.setCloseBox(false);
  QWidget* area = dialog.drawingArea();
  const Size inner = clientSizeOf(size);
  const int W = inner.w;
  const int H = inner.h;
  makePictureStatic(area, {10, H - 100}, {280, 90}, st::kBitmap, 3020);
  DRAWLINE(area, 10, H - 110, W - 20);
  const TextBoxStyle label = labelStyle("10.Arial Bold", clr::kDarkBlue, -1);
  const TextBoxStyle value = labelStyle("10.Arial Bold", clr::kDarkRed, 1);
  TEXTBOX(area, 110, H - 135, {100, 20}, "Patient:", label);
  TEXTBOX(area, 115, H - 135, {180, 20}, name, value)->setObjectName("oClientName");
  TEXTBOX(area, 110, H - 157, {100, 20}, "Appt. Date:", label);
  TEXTBOX(area, 115, H - 157, {180, 20}, DATETOWORDS(date, false), value)->setObjectName("oApptDate");
  DRAWLINE(area, 20, H - 167, W - 40);
  std::array<SLEPic*, 4> fields{};
  for (int k = 0; k < 4; ++k) {
    const int y = H - 197 - 25 * k;
    TEXTBOX(area, 110, y, {100, 20}, "Diagnosis:", label);
    auto* field = new SLEPic(area, {115, y - 2}, {135, 20});
    field->setObjectName(QString("oDiagnosis%1").arg(k + 1));
    field->SetPicture("@!");
    field->Create();
    field->SetData(std::string());
    setFontName(field, "11.Arial Bold");
    QObject::connect(field, &SLEPic::inputFocusLost, &dialog, [field] {
      const FieldValue v = field->GetData();
      if (const std::string* text = std::get_if<std::string>(&v)) field->SetData(AllTrim(*text));
    });
    fields[static_cast<size_t>(k)] = field;
  }
  DRAWLINE(area, 10, H - 287, W - 20);
  const bool viewOnly = s.IsViewOnly;
  QPushButton* cancel = makePushButton(area, {20, 12}, {100, 30}, viewOnly ? "OK" : "~Cancel", [&dialog] {
    CLICK();
    dialog.status = -1;
  });
  cancel->setObjectName("oCancelButton");
  cancel->setToolTip("Cancel Claim Request");
  QPushButton* submit = makePushButton(area, {W - 120, 12}, {100, 30}, "~Submit", [&dialog] {
    CLICK();
    dialog.status = 1;
  });
  submit->setObjectName("oSubmitButton");
  submit->setToolTip("Submit to EZClaim");
  setForeground(submit, clr::kDarkGreen);
  // A view-only user does not change the billing program's data.
  submit->setEnabled(!viewOnly);
  for (QPushButton* b : {cancel, submit}) {
    b->setFocusPolicy(Qt::ClickFocus);
    setFontName(b, "8.ArialBold");
  }

  ModalWindow modal(&dialog);
  fields[0]->setFocus();
  {
    EventLoop loop(&dialog);
    while (dialog.status == 0) {
      AppEvent e = loop.next();
      if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) break;
      if (e.number == ev::kKeyboard && e.mp1 == ALT("S")) {
        if (submit->isEnabled()) PRESSBUTTON(submit);
        continue;
      }
      if (e.number == ev::kKeyboard && e.mp1 == ALT("C")) {
        PRESSBUTTON(cancel);
        continue;
      }
      EventLoop::handle(e);
    }
  }
  bool written = false;
  if (dialog.status == 1) {
    std::array<std::string, 4> codes;
    for (size_t k = 0; k < 4; ++k) {
      const FieldValue v = fields[k]->GetData();
      if (const std::string* text = std::get_if<std::string>(&v)) codes[k] = AllTrim(*text);
    }
    exporting::BUBBLEUP(codes);
    const std::string line = exporting::claimLine(clientCode, date, codes, notes, runState().cUserName);
    if (claimLine) {
      // The caller hands it on, together with the appointment's mark.
      *claimLine = line;
      written = true;
    } else {
      std::string failure;
      written = WRITETOEZCLAIM(line, clientCode, &failure);
      if (!written) ALERTBOX(&dialog, failure);
    }
  }
  modal.end();
  return written;
}

}  // namespace vt
