// The stand-ins of editor_stand_ins.h.

#include "clients/editor/editor_stand_ins.h"

#include <QLabel>
#include <QPushButton>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/settings.h"
#include "clients/client_editor_state.h"
#include "clients/editor/client_editor_p.h"
#include "core/xstring.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/tables/work_area.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

// Builds an entry field and wires its check: each time the field loses the focus, SLEVALID gets
// `validation` as its rule code, and its result is not used. A `bufferLength` of 0 or an empty
// `picture` leaves that setting untouched.
SLEPic* textField(QWidget* page, Pos pos, Size size, const char* name, double validation, int bufferLength,
                  std::string_view picture = {}) {
  auto* f = new SLEPic(page, pos, size);
  f->setObjectName(name);
  f->model().WindAtK = false;
  // The exact comparison holds because PLACECITYGET passes the same literal 1.3; a field with
  // another code is not formalised, whatever the preference says.
  f->model().Formalize = validation == 1.3 && static_cast<bool>(prefs().lFormalizeNames);
  if (bufferLength > 0) f->SetBufferLength(bufferLength);
  if (!picture.empty()) f->SetPicture(picture);
  f->Create();
  QObject::connect(f, &SLEPic::inputFocusLost, f, [f, validation] { SLEVALID(f, validation); });
  return f;
}

// Gives 0 for a column the clients table lacks, which textField takes as no length to set.
int widthOf(const char* column) {
  tables::WorkArea& clients = clientsTable();
  const int i = clients.fieldIndex(column);
  return i < 0 ? 0 : clients.field(i).width;
}

void notAvailable(const char* what) {
  DEBUG(std::string(what) + ": Not Available", "R+/N");
  CLINK();
}

}  // namespace

int PLACECITYGET(QWidget* page, int y) {
  ClientEditorControls* c = openClientEditor();
  SETGETTITLE(page, 20, y, "City");
  c->oCity = textField(page, {140, y}, {190, 20}, "oCity", 1.3, widthOf("City"));
  return y;
}

int PLACESTATEGET(QWidget* page, int y) {
  ClientEditorControls* c = openClientEditor();
  SETGETTITLE(page, 20, y, settings().cStateZipLabel);
  c->oState = textField(page, {140, y}, {35, 20}, "oState", 2.9, 3, "@! AA");
  return y;
}

int PLACEZIPCODEGET(QWidget* page, int y) {
  ClientEditorControls* c = openClientEditor();
  // Starts at x 180, 5 past the state field's right edge (140 + 35), so the two share a row when
  // given the same `y`. The state's caption serves both.
  c->oZipCode = textField(page, {180, y}, {80, 20}, "oZipCode", 3, 10);
  return y;
}

// Steps `y` down by 25 before each row and returns the last row's: from 200, two fields and a date
// land at 175, 150 and 125. With nothing configured, `y` comes back unchanged.
int PLACESPOUSEFIELDS(QWidget* page, int y) {
  ClientEditorControls* c = openClientEditor();
  const Settings& s = settings();
  SLEPic** fields[] = {&c->oSpouseFN, &c->oSpouseLN};
  const char* names[] = {"oSpouseFN", "oSpouseLN"};
  // Stops at two because `fields` and `names` hold two entries; further definitions are ignored.
  for (size_t i = 0; i < s.aSpouseFields.size() && i < 2; ++i) {
    y -= 25;
    const SpouseField& f = s.aSpouseFields[i];
    SETGETTITLE(page, 20, y, f.caption);
    // An amount ("$") is edited as a number; a type not listed here becomes text.
    const char type = f.type == "D" ? 'D' : (f.type == "N" || f.type == "$") ? 'N' : 'C';
    auto* field = new SLEPic(page, {140, y}, {190, 20});
    field->setObjectName(names[i]);
    field->model().WindAtK = false;
    field->model().DataType = type;
    if (!f.picture.empty()) field->SetPicture(f.picture);
    field->Create();
    field->model().OrgDataType = type;
    *fields[i] = field;
  }
  if (!s.cSpouseDate.empty()) {
    y -= 25;
    SETGETTITLE(page, 20, y, s.cSpouseDate);
    auto* field = new SLEPic(page, {140, y}, {90, 20});
    field->setObjectName("oSpouseDOB");
    field->model().WindAtK = false;
    field->model().DataType = 'D';
    field->SetPicture("99/99/9999");
    field->Create();
    // Leaving the date runs ASSUMECURRENTYEAR instead of SLEVALID. With the field as context, the
    // connection ends when the field is destroyed.
    QObject::connect(field, &SLEPic::inputFocusLost, field, [field] { ASSUMECURRENTYEAR(field); });
    c->oSpouseDOB = field;
  }
  return y;
}

int PLACEEMAILFIELD(QWidget* page, int y) {
  ClientEditorControls* c = openClientEditor();
  SETGETTITLE(page, 20, y, settings().aEMailField.caption);
  c->oEMail = textField(page, {140, y}, {190, 20}, "oEMail", 5, widthOf("EMail"), settings().aEMailField.picture);
  return y;
}

void PLACECLIENTFIELDS() {}

// Codes 1 and 1.1 both look at the first name alone, so leaving either field sets Save by it;
// blanks count as empty. Save changes only for a new client outside view-only mode.
bool SLEVALID(SLEPic* field, double nCode) {
  ClientEditorControls* c = openClientEditor();
  if (!c || !field) return true;
  if (nCode == 1 || nCode == 1.1) {
    const bool named = !AllTrim(c->oFirstName->EditBuffer()).empty();
    if (clientEditorState().lIsNewClient && !settings().IsViewOnly) c->oSaveButton->setEnabled(named);
  }
  return true;
}

void LOCATECLIENTBYPHONE(SLEPic*) { notAvailable("Locate by Phone"); }
void LOCATECLIENTBYEMAIL(SLEPic*, QWidget*) { notAvailable("Locate by E-Mail"); }

void GETNEWDATE(QWidget*, SLEPic*, std::string_view) { notAvailable("Calendar"); }

}  // namespace vt
