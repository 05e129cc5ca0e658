/*
 * Asks for a date in a small modal dialog and, when it differs from the shown one, writes it to
 * the shared current position. The dialog's status carries the outcome: 0 while open, 1 for
 * accepted, -1 for cancelled. Keys, the date picker and closing the window each set it, and
 * jumpResult turns status and field value into the final answer. Callers reach the dialog by
 * operation name once installDateJump has run.
 */
#include "views/common/ui/date_jump.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <variant>

#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "editing/datepicker/get_new_date.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "ui/common/current_view.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"
#include "views/common/ui/daily_later.h"

namespace vt {

namespace {

std::optional<Pos>& rememberedPlace() {
  static std::optional<Pos> place;
  return place;
}

Date today() {
  const DateJumpHooks& hooks = dateJumpHooks();
  return hooks.today ? hooks.today() : Date::today();
}

bool pickDate(QWidget* dialog, SLEPic* field, const std::string& title) {
  const DateJumpHooks& hooks = dateJumpHooks();
  return hooks.pickDate ? hooks.pickDate(dialog, field, title) : GETNEWDATE(dialog, field, title);
}

// A field value that is not a date becomes an empty Date, which jumpResult turns down.
Date dateIn(SLEPic* field) {
  const FieldValue value = field->GetData();
  const Date* date = std::get_if<Date>(&value);
  return date ? *date : Date();
}

}  // namespace

DateJumpHooks& dateJumpHooks() {
  static DateJumpHooks hooks;
  return hooks;
}

void forgetDateJumpPlace() { rememberedPlace().reset(); }

// With 5 March shown, accepting 6 March returns 6 March; accepting 5 March again, or cancelling
// with 6 March typed, returns nothing.
std::optional<Date> jumpResult(int status, Date value, Date shown) {
  if (status != 1 || value.isEmpty() || value == shown) return std::nullopt;
  return value;
}

bool scheduleDateDialog() {
  const Size size{235, 80};
  const std::string help = "Hit Enter to Change Date or|Escape to Cancel Request";
  Dialog dialog(CURRENTWINDOW(), rememberedPlace().value_or(CENTERPOS(size, desktopSize())), size,
                "  Jump to a Specific Date");
  dialog.setObjectName("ScheduleDateDialog");
  dialog.setCloseBox(false);
  dialog.setFixedSize(dialog.size());
  dialog.setProperty("helpLink", toQt(help));
  // Closing the window some other way is a cancel.
  dialog.onClose = [&dialog] { dialog.status = -1; };
  QWidget* area = dialog.drawingArea();

  QWidget* icon = makePictureStatic(area, {8, 5}, {48, 48}, st::kIcon, 1022);
  icon->setProperty("helpLink", toQt(help));
  QWidget* label = makeStatic(area, {67, 20}, {40, 20}, st::kText, "Date:", st::kRight | st::kVCenter);
  setForeground(label, clr::kDarkBlue);
  setFontName(label, "10.Arial");

  auto* field = new SLEPic(area, {117, 20}, {90, 20});
  field->setObjectName("oNewDate");
  field->model().DataType = 'D';
  field->SetPicture("99/99/9999");
  field->model().WindAtK = false;
  field->model().HoldFormat = true;
  field->Create();
  field->SetData(Date());
  field->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(field, &QWidget::customContextMenuRequested, &dialog, [&dialog, field] {
    // A picker left without a choice keeps the dialog open.
    if (!pickDate(&dialog, field, "Enter Schedule Date")) return;
    dialog.status = 1;
    // The status was set outside the loop's own event handler, so the loop is woken to notice it.
    if (EventLoop* loop = dialog.loop()) loop->wake();
  });

  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  giveFocus(field);
  if (dateJumpHooks().shown) dateJumpHooks().shown(&dialog);
  // The shown hook may already have settled the dialog, in which case the loop is not entered.
  if (dialog.status == 0)
    dialog.exec([&dialog, field](AppEvent& e) {
      if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) {
        dialog.status = -1;
        return;
      }
      if (e.number == ev::kKeyboard && e.mp1 == key::kEnter) {
        // The edit buffer can hold the picture's slashes without any digit, so digits are looked
        // for; Enter on an untouched field cancels.
        if (field->EditBuffer().find_first_of("0123456789") == std::string::npos) {
          dialog.status = -1;
          return;
        }
        // A date that does not exist is told, and the dialog stays for a correction.
        if (!SLEVALIDATEDATE(field->model())) {
          giveFocus(field);
          return;
        }
        // Runs only after the date has passed validation, and before the status ends the loop, so
        // the value read below has its year.
        ASSUMECURRENTYEAR(field->model(), today());
        field->refresh();
        dialog.status = 1;
        return;
      }
      // Esc and Enter return earlier and never reach this general handling.
      EventLoop::handle(e);
    });

  const Date value = dateIn(field);
  // The place is kept after a cancel as well as after an accepted date.
  rememberedPlace() = currentPos(&dialog);
  dialog.hide();
  if (QWidget* view = CURRENTWINDOW()) giveFocus(view);

  CurrentPosition& shown = currentPosition();
  const std::optional<Date> chosen = jumpResult(dialog.status, value, shown.Schedule_Date);
  if (!chosen) return false;
  shown.Schedule_Date = *chosen;
  return true;
}

void installDateJump() {
  setDailyOperation("GETSCHEDULEDATE", [](const OperationArgs&, std::string*) { return scheduleDateDialog(); });
}

}  // namespace vt
