/*
 * Checks a date as its field is left and words the confirmation. The check writes dates straight
 * into the field models but only records colours, cue and focus in the shared form, which the
 * caller must apply after each call.
 */
#include "search/bulk/removal_fields.h"

#include "app/services.h"
#include "app/settings.h"
#include "text/format.h"

namespace vt {

Date fieldDate(PictureFieldModel& field) { return readFieldDate(field.EditBuffer()); }

bool FIELDVALID(std::string_view fieldName, PictureFieldModel& field, RemovalFields& form) {
  const bool isFrom = fieldName == "oFromDate";
  // The form is reused for both fields, so an earlier refusal's cue and focus request must not
  // carry over.
  form.cue.clear();
  form.takeFocusBack = false;
  if (isFrom && fieldDate(field).isEmpty()) {
    form.foreground = 0;
    form.background = 3;
    form.takeFocusBack = true;
    form.cue = "Whistle";
    field.SetData(form.fromCargo);
    return false;
  }
  // The year has to be filled in before the two dates are compared below.
  ASSUMECURRENTYEAR(field, form.today);
  form.foreground = 1;
  form.background = 0;
  if (!isFrom && form.from && form.to) {
    const Date to = fieldDate(field);
    // An empty To means no end, so it is never compared with From.
    if (!to.isEmpty() && to < fieldDate(*form.from)) {
      form.from->SetData(to);
      form.to->SetData(form.fromCargo);
      form.fromCargo = to;
      form.cue = "Clink";
      return true;
    }
  }
  if (field.AutoNumLock && form.numLockBack) form.numLockBack();
  if (isFrom) {
    // This replaces a To entered earlier, so an open end must be cleared after leaving From.
    if (form.to) form.to->SetData(fieldDate(field));
  } else if (form.from) {
    // A From later left empty gets this date back.
    form.fromCargo = fieldDate(*form.from);
  }
  return true;
}

std::string removalHeading(int mode, const std::string& name, const std::string& personName) {
  if (mode == 1) return "Clear All Appointments for" + CRLF() + settings().cProfession + " " + name + CRLF();
  return "Clear All Appointments for" + CRLF() + name + " with " + personName;
}

std::string removalQuestion(const std::string& heading, Date from, Date to) {
  // Four-digit years, as the purge asks: "01/01/51" could be either century.
  const std::string ending = to.isEmpty() ? "On and After " + fullYearDate(from) + "?"
                                          : "From " + fullYearDate(from) + " to " + fullYearDate(to) + "?";
  // The heading names the client or the person: any "|" in it is theirs.
  return "Are You Sure You Want To" + CRLF() + boxLiteral(heading) + CRLF() + ending;
}

}  // namespace vt
