#include "search/bulk/removal_dialog.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <optional>

#include "app/prefs.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "data/background_threads.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "editing/datepicker/get_new_date.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "search/bulk/clear_appointments.h"
#include "search/bulk/removal_fields.h"
#include "ui/common/current_view.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/numlock.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

const char kDot = '\xFA';  // shows as a middle dot

void setHelp(QWidget* w, const std::string& text) { w->setProperty("helpLink", toQt(text)); }

// The dialog's two date fields and their shared state.
struct DateFields {
  SLEPic* from = nullptr;
  SLEPic* to = nullptr;
  RemovalFields form;
  // A field refused its value since the last key or button press: a Go pressed with it (the press
  // that took the focus away from the field) does not go.
  bool refused = false;

  // FIELDVALID on a field on screen: colours, focus, cue.
  bool check(const char* name, SLEPic* field) {
    const bool accepted = FIELDVALID(name, field->model(), form);
    if (!accepted) refused = true;
    from->refresh();
    to->refresh();
    setForeground(field, form.foreground);
    setBackground(field, form.background);
    if (form.cue == "Whistle") WHISTLE();
    if (form.cue == "Clink") CLINK();
    if (form.takeFocusBack) field->setFocus();
    return accepted;
  }
  // Go takes the fields as they stand, but never an empty From: that would reach every stored day.
  bool readyForGo() {
    if (refused) return false;
    if (fieldDate(from->model()).isEmpty()) {
      check("oFromDate", from);
      return false;
    }
    const Date t = fieldDate(to->model());
    if (!t.isEmpty() && t < fieldDate(from->model())) check("oToDate", to);
    return true;
  }
};

SLEPic* makeDateField(QWidget* area, Pos pos, const char* name) {
  auto* field = new SLEPic(area, pos, {90, 20});
  field->setObjectName(name);
  PictureFieldModel& m = field->model();
  m.DataType = 'D';
  m.WindAtK = false;
  m.HoldFormat = true;
  m.AutoNumLock = static_cast<bool>(prefs().lAutoNumLock);
  field->SetPicture("99/99/9999");
  field->Create();
  field->setFocusPolicy(Qt::StrongFocus);
  field->setContextMenuPolicy(Qt::CustomContextMenu);
  return field;
}

QWidget* makeLabel(QWidget* area, Pos pos, const char* text) {
  QWidget* label = makeStatic(area, pos, {80, 20}, st::kText, text, st::kRight | st::kVCenter);
  setForeground(label, clr::kDarkBlue);
  setFontName(label, "10.Arial Bold");
  return label;
}

}  // namespace

RemovalViewFacts& removalViewFacts() {
  static RemovalViewFacts facts;
  return facts;
}

int REMOVEAPPOINTMENTS(int mode, std::string_view clientCode) {
  const Settings& s = settings();
  const int view = prefs().nCurrentView;
  const RemovalViewFacts& facts = removalViewFacts();
  const std::string person = view == 3 && facts.groupColumnPerson ? facts.groupColumnPerson()
                                                                   : currentPosition().Person_Code;
  const std::string code(clientCode);
  const std::string name = mode == 1 ? PERSONNAME(person, 0) : CLIENTNAME(dataTables().find(kClientAlias), code);
  const Date defaultFrom =
      view == 2 && facts.weekColumnDate ? facts.weekColumnDate() : currentPosition().Schedule_Date;
  const std::string heading = removalHeading(mode, name, PERSONNAME(person));
  QPointer<QWidget> focusBefore = QApplication::focusWidget();

  // Declared first so that the threads start again only after the dialog has gone.
  std::optional<BackgroundThreadsStopped> threads;
  const Size size{375, 200};
  Dialog dialog(CURRENTWINDOW(), CENTERPOS(size, desktopSize()), size,
                "  Clear Appointments for " + (mode == 1 ? s.cProfession : s.cClientLabel));
  dialog.setObjectName("RemoveAppointments");
  dialog.setCloseBox(false);
  QWidget* area = dialog.drawingArea();
  const int areaWidth = layoutWidth(area);

  QWidget* frame = makeStatic(area, {25, 30}, {87, 98}, st::kGroupBox);
  makePictureStatic(frame, {3, 4}, {80, 84}, st::kBitmap, 3010);
  // The person heading's closing line break belongs to the question; on screen it would push the
  // two lines out of the static's height.
  std::string shownHeading = heading;
  while (shownHeading.size() >= 2 && shownHeading.ends_with("\r\n")) shownHeading.resize(shownHeading.size() - 2);
  QWidget* headingText = makeStatic(area, {10, 130}, {areaWidth - 20, 36}, st::kText, shownHeading,
                                    st::kCenter | st::kVCenter | st::kWordBreak);
  headingText->setObjectName("oHeading");
  setForeground(headingText, clr::kDarkBlue);
  setFontName(headingText, "10.Arial Bold");

  DateFields fields;
  makeLabel(area, {135, 100}, "From Date:");
  fields.from = makeDateField(area, {225, 100}, "oFromDate");
  fields.from->SetData(defaultFrom);
  setHelp(fields.from, std::string("Right") + kDot + "Click for Calendar");
  makeLabel(area, {135, 75}, "To Date:");
  fields.to = makeDateField(area, {225, 75}, "oToDate");
  fields.to->SetData(Date());
  setHelp(fields.to, std::string("Leave Clear for All|Further Appointments.|Right") + kDot + "Click for Calendar");
  fields.form.from = &fields.from->model();
  fields.form.to = &fields.to->model();
  fields.form.fromCargo = defaultFrom;
  fields.form.numLockBack = [] { AUTONUMLOCK(false); };
  QObject::connect(fields.from, &SLEPic::inputFocusLost, &dialog, [&fields] { fields.check("oFromDate", fields.from); });
  QObject::connect(fields.to, &SLEPic::inputFocusLost, &dialog, [&fields] { fields.check("oToDate", fields.to); });
  QObject::connect(fields.from, &QWidget::customContextMenuRequested, &dialog, [&dialog, &fields] {
    GETNEWDATE(&dialog, fields.from, std::string("Enter Clear From") + kDot + "Date");
  });
  QObject::connect(fields.to, &QWidget::customContextMenuRequested, &dialog, [&dialog, &fields] {
    if (fieldDate(fields.to->model()).isEmpty()) fields.to->SetData(fieldDate(fields.from->model()));
    GETNEWDATE(&dialog, fields.to, std::string("Enter Clear To") + kDot + "Date");
  });

  std::optional<EventLoop> loop;
  // A button pressed by code gives the loop no event of its own: its press ends the wait too.
  auto finish = [&dialog, &loop](int status) {
    dialog.status = CLICK(status);
    if (loop) loop->wake();
  };
  QPushButton* go = makePushButton(area, {157, 25}, {80, 30}, "~Go", [&finish] { finish(1); });
  go->setObjectName("oStartButton");
  go->setFocusPolicy(Qt::StrongFocus);
  setHelp(go, "Click Here to Start Schedule Purge");
  QPushButton* cancel = makePushButton(area, {157 + 80 + 10, 25}, {80, 30}, "~Cancel", [&finish] { finish(-1); });
  cancel->setObjectName("oCancelButton");
  cancel->setFocusPolicy(Qt::StrongFocus);
  setHelp(cancel, "Click Here to Cancel");

  ModalWindow modal(&dialog, focusBefore);
  dialog.activateWindow();
  threads.emplace();

  {
    loop.emplace(&dialog);
    while (dialog.status == 0) {
      AppEvent e = loop->next();
      if (e.number == ev::kKeyboard) {
        const long k = e.mp1;
        QWidget* focus = dialog.focusWidget();
        if (k == key::kEnter && ISBUTTON(focus)) {
          PRESSBUTTON(focus);
          continue;
        }
        if (k == key::kEsc) {
          dialog.status = -1;
          break;
        }
        if (k == ALT("G") || k == 'g' || k == 'G') {
          PRESSBUTTON(go);
          continue;
        }
        if (k == ALT("C") || k == 'c' || k == 'C') {
          PRESSBUTTON(cancel);
          continue;
        }
      }
      if (e.number == ev::kKeyboard || e.number == ev::kLbDown) fields.refused = false;
      EventLoop::handle(e);
      if (dialog.status == 1 && !fields.readyForGo()) dialog.status = 0;
    }
    loop.reset();
  }

  Uncleared uncleared;
  const Date from = fieldDate(fields.from->model());
  const Date to = fieldDate(fields.to->model());
  dialog.hide();
  if (dialog.status == 1 && ISCONFIRMED(nullptr, removalQuestion(heading, from, to))) {
    QWidget* notice = makeStatic(area, {120, 20}, {areaWidth - 125, 40}, st::kText,
                                 "Searching For Appointments.\r\nPlease Stand By...",
                                 st::kCenter | st::kVCenter | st::kWordBreak);
    notice->setObjectName("oBusyNotice");
    setForeground(notice, clr::kDarkRed);
    setFontName(notice, "10.Arial Bold");
    // The notice covers the buttons: nothing of them shows through or can be pressed.
    setBackground(notice, clr::kBackground);
    notice->setAutoFillBackground(true);
    notice->raise();
    dialog.show();
    dialog.repaint();
    DING();
    // A clearing that left days has shown them in its results window, each with why it was left.
    if (mode == 1)
      CLEARPERSONAPPOINTMENTS(person, from, to, &uncleared);
    else
      CLEARCLIENTAPPOINTMENTS(code, person, from, to, &uncleared);
  }
  modal.end();
  // The view shown could not be loaded again after the clearing (it shows the days as last read):
  // told once the dialog has gone.
  if (uncleared.reloadFailed) std::rethrow_exception(uncleared.reloadFailed);
  return 0;
}

}  // namespace vt
