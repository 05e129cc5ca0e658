// The spouse substitutes and the repurposed e-mail column.

#include "clients/editor/spouse_email_rows.h"

#include <QEvent>
#include <QMouseEvent>

#include "app/prefs.h"
#include "app/settings.h"
#include "clients/client_names.h"
#include "clients/editor/client_editor_p.h"
#include "clients/editor/field_checks.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "editing/datepicker/get_new_date.h"
#include "platform/gui/fonts.h"
#include "platform/tables/work_area.h"
#include "ui/fields/picture_format.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

// The literal is in two parts because C is a hex digit: written as one, it would be read as part
// of the \xFA escape.
constexpr const char* kCalendarTip = "Right\xFA" "Click for Calendar";

// Opens the calendar on a right button press; the field's own text menu does not open.
class CalendarOnRightClick : public QObject {
 public:
  // The filter is a child of the field it watches, so Qt deletes it together with the field and
  // field_ cannot dangle while it is installed. parent_ is only borrowed for the calendar call.
  CalendarOnRightClick(SLEPic* field, QWidget* parent, std::string title)
      : QObject(field), field_(field), parent_(parent), title_(std::move(title)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ContextMenu) return true;
    if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
      return false;
    // On a disabled field the right click is still consumed, but no calendar opens.
    if (field_->isEnabled()) GETNEWDATE(parent_, field_, title_);
    return true;
  }

 private:
  SLEPic* field_;
  QWidget* parent_;
  std::string title_;
};

// Common construction of all the substitute rows. The data type goes into the model before the
// picture is set, and Create() comes last, once type, picture, alignment and font are in place. An
// empty picture is not set at all.
SLEPic* substituteField(QWidget* page, Pos pos, Size size, const char* name, char type, const std::string& picture) {
  auto* f = new SLEPic(page, pos, size);
  f->setObjectName(name);
  PictureFieldModel& m = f->model();
  m.DataType = type;
  m.WindAtK = true;
  // Only number and date fields switch Num Lock, and only when the user's preference asks for it.
  m.AutoNumLock = (type == 'N' || type == 'D') && static_cast<bool>(prefs().lAutoNumLock);
  if (!picture.empty()) f->SetPicture(picture);
  f->setAlignment(type == 'N' ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
  f->setFocusPolicy(Qt::StrongFocus);
  setFontName(f, "10.Courier");
  f->Create();
  return f;
}

}  // namespace

// Width is 9 for each mask character, capped at 200, so a plain picture "99999" gives 45 and one
// of 23 characters gives 200 instead of 207. A picture starting with @ counts only its mask, with
// 10 more when its second character is $: a mask of 8 then gives 82. Without a mask the full 200
// stands, and a date ignores the picture passed in.
SubstituteLayout substituteFieldLayout(std::string_view type, std::string_view picture) {
  if (type == "D") return {"99/99/9999", 90};
  SubstituteLayout l{std::string(picture), 200};
  if (picture.empty()) return l;
  if (picture.front() == '@') {
    const std::string mask = splitPicture(picture).mask;
    if (mask.empty()) return l;
    l.width = std::min(200, 9 * static_cast<int>(mask.size()) + (picture.size() > 1 && picture[1] == '$' ? 10 : 0));
    return l;
  }
  l.width = std::min(200, 9 * static_cast<int>(picture.size()));
  return l;
}

// An unknown or empty type letter falls through to text.
char substituteDataType(std::string_view type) {
  if (type == "D") return 'D';
  if (type == "N" || type == "$") return 'N';
  return 'C';
}

// Dates and numbers are trimmed on both sides before conversion; a text loses only its trailing
// blanks, so leading ones reach the field.
FieldValue emailFieldValue(std::string_view stored, std::string_view type) {
  if (type == "D") return CTOD(AllTrim(stored));
  if (type == "N" || type == "$") return Val(AllTrim(stored));
  return RTrim(stored);
}

std::string emailColumnText(const FieldValue& value, std::string_view picture) {
  return spouseColumnText(value, picture).value_or(std::string());
}

void openCalendarOnRightClick(SLEPic* field, QWidget* parent, std::string title) {
  field->setProperty("helpLink", toQt(kCalendarTip));
  field->installEventFilter(new CalendarOnRightClick(field, parent, std::move(title)));
}

// Needs an open editor, since the controls are used without a test. Each row takes 25 off y before
// it is placed: from y = 100 two fields land at 75 and 50, and the date row at 25. The caller gets
// back the y of the last row built.
void PLACESPOUSEFIELDS(QWidget* page, int& y) {
  ClientEditorControls* c = openClientEditor();
  const Settings& s = settings();
  SLEPic** fields[] = {&c->oSpouseFN, &c->oSpouseLN};
  const char* names[] = {"oSpouseFN", "oSpouseLN"};
  // There are only two slots, so further configured fields are ignored.
  for (size_t n = 0; n < s.aSpouseFields.size() && n < 2; ++n) {
    const SpouseField& def = s.aSpouseFields[n];
    const SubstituteLayout layout = substituteFieldLayout(def.type, def.picture);
    y -= 25;
    SETGETTITLE(page, kEditorCaptionX, y, def.caption);
    SLEPic* f = substituteField(page, {kEditorFieldX, y}, {layout.width, 20}, names[n], substituteDataType(def.type),
                                layout.picture);
    if (def.type == "D") openCalendarOnRightClick(f, page, "Select " + def.caption);
    // The field is also the connection's context object, so the connection ends with the field and
    // the lambda never runs on a deleted one.
    QObject::connect(f, &SLEPic::inputFocusLost, f, [f] { SPOUSEFIELDVALID(f); });
    *fields[n] = f;
  }
  if (!s.cSpouseDate.empty()) {
    y -= 25;
    SETGETTITLE(page, kEditorCaptionX, y, s.cSpouseDate);
    SLEPic* f = substituteField(page, {kEditorFieldX, y}, {90, 20}, "oSpouseDOB", 'D', "@D");
    f->Clear();
    openCalendarOnRightClick(f, page, "Select " + s.cSpouseDate);
    QObject::connect(f, &SLEPic::inputFocusLost, f, [f] { ASSUMECURRENTYEAR(f); });
    c->oSpouseDOB = f;
  }
}

void SPOUSEFIELDVALID(SLEPic* f) {
  if (!f) return;
  PictureFieldModel& m = f->model();
  // Still as stored: kept as it stands (see field_checks.h).
  if (m.HoldsDataAsSet()) return;
  if (m.OrgDataType == 'D') {
    ASSUMECURRENTYEAR(f);
    return;
  }
  const FieldValue v = m.GetData();
  if (const auto* text = std::get_if<std::string>(&v)) {
    // A text of blanks only is cleared instead of being set to an empty string.
    if (AllTrim(*text).empty()) f->Clear();
    else f->SetData(FieldValue(AllTrim(*text)));
  } else if (const auto* number = std::get_if<double>(&v); number && *number == 0 && AllTrim(m.EditBuffer()).empty()) {
    // A zero is cleared only when the edit buffer is blank; a typed 0 stands in the buffer and is
    // kept.
    f->Clear();
  }
}

SLEPic* PLACEEMAILFIELD(QWidget* page, Pos pos, Size size) {
  ClientEditorControls* c = openClientEditor();
  const EMailField& e = settings().aEMailField;
  const SubstituteLayout layout = substituteFieldLayout(e.type, e.picture);
  // Only the height of size is used; the width comes from the layout.
  SLEPic* f = substituteField(page, pos, {layout.width, size.h}, "oEMail", substituteDataType(e.type), layout.picture);
  // A text without a mask of its own holds what the column holds.
  if (substituteDataType(e.type) == 'C' && splitPicture(layout.picture).mask.empty())
    if (const int width = clientColumnWidth("EMail"); width > 0) f->SetBufferLength(width);
  f->Clear();
  if (e.type == "D") openCalendarOnRightClick(f, page, "Select " + e.caption);
  attachFieldCheck(f, 5);
  c->oEMail = f;
  return f;
}

FieldValue SETEMAILFIELD() {
  tables::WorkArea& clients = clientsTable();
  std::string stored;
  // At the end of the table, or in a table without the column, the text stays empty and is
  // converted like an empty column.
  if (!clients.eof() && clients.fieldIndex("EMail") >= 0) stored = clients.get("EMail").text();
  return emailFieldValue(stored, settings().aEMailField.type);
}

std::string PUTEMAILFIELD() {
  ClientEditorControls* c = openClientEditor();
  // Without an editor or its field the result is the same empty text as for a field left blank, so
  // a caller cannot tell the two apart.
  if (!c || !c->oEMail) return {};
  const FieldValue v = c->oEMail->model().GetData();
  // A date or number field left empty stores nothing.
  if (AllTrim(c->oEMail->EditBuffer()).empty()) return {};
  return emailColumnText(v, settings().aEMailField.picture);
}

}  // namespace vt
