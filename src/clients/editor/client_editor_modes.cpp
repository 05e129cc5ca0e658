// The editor's two modes: loading a stored client (update mode) and emptying the form (add mode),
// the look-up from inside the editor, the caption labels and the form's values for the save.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QThread>

#include "app/branding.h"
#include "app/process_events.h"
#include "app/settings.h"
#include "clients/client_editor_state.h"
#include "clients/client_names.h"
#include "clients/editor/address_rows.h"
#include "clients/editor/client_editor_p.h"
#include "clients/editor/custom_fields_page.h"
#include "clients/editor/spouse_email_rows.h"
#include "clients/client_envelope.h"
#include "clients/editor/client_lookups.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/gui/colors.h"
#include "platform/gui/menu.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/tables/field_text.h"
#include "platform/tables/work_area.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/picture_format.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

using TValue = tables::Value;
using tables::WorkArea;

// Gives an empty string when the table stands past its last record or has no such column, so
// callers can ask for columns that a given client table may lack.
std::string textOf(const WorkArea& area, std::string_view name) {
  return area.eof() || area.fieldIndex(name) < 0 ? std::string() : tables::fieldText(area, name);
}

// Has the same guards as textOf. A column that does not hold a date also gives the empty date, so
// a wrong column type shows up as no date.
Date dateOf(const WorkArea& area, std::string_view name) {
  if (area.eof() || area.fieldIndex(name) < 0) return {};
  const TValue v = area.get(name);
  return v.isDate() ? v.date() : Date();
}

void setText(SLEPic* field, const std::string& text) {
  if (field) field->SetData(FieldValue(text));
}

// An empty date ends in Clear(), so the field is left empty and not filled with a blank date
// value.
void setDate(SLEPic* field, Date date) {
  if (!field) return;
  field->SetData(FieldValue(date));
  if (date.isEmpty()) field->Clear();
}

void clear(SLEPic* field) {
  if (field) field->Clear();
}

// A field whose value is not text, such as a date, gives its edit buffer instead, so the caller
// still gets characters.
std::string fieldText(SLEPic* field) {
  if (!field) return {};
  const FieldValue v = field->GetData();
  if (const auto* t = std::get_if<std::string>(&v)) return *t;
  return field->EditBuffer();
}

Date fieldDate(SLEPic* field) {
  if (!field) return {};
  const FieldValue v = field->GetData();
  if (const auto* d = std::get_if<Date>(&v)) return *d;
  return {};
}

// Keeps the value's own type. A missing control and an empty date both become monostate, so the
// form has one way to say "no value".
FieldValue fieldValue(SLEPic* field) {
  if (!field) return std::monostate{};
  FieldValue v = field->GetData();
  if (const auto* d = std::get_if<Date>(&v); d && d->isEmpty()) return std::monostate{};
  return v;
}

// Blanks alone count as no data.
bool hasData(SLEPic* field) { return field && !AllTrim(fieldText(field)).empty(); }

void setTip(QWidget* w, const std::string& text) { w->setProperty("helpLink", toQt(text)); }

// Checks the button at index `chosen` and unchecks the others; -1 leaves all unchecked. Qt does
// not let the checked button of an auto-exclusive set be unchecked directly, so exclusivity is
// lifted around each change and then restored.
void setPreferenceSilently(ClientEditorControls& c, int chosen) {
  for (size_t i = 0; i < c.aPhonePreference.size(); ++i) {
    QRadioButton* b = c.aPhonePreference[i];
    b->setAutoExclusive(false);
    b->setChecked(static_cast<int>(i) == chosen);
    b->setAutoExclusive(true);
  }
}

}  // namespace

std::string addModeTitle() {
  const Settings& s = settings();
  return "  " + branding().System_ShortName + ": Add a " + s.cClientLabel + " Record";
}

// The code is added only when the settings show client codes. The dash belongs to the picture, not
// to the stored code: "ABCD1234" is shown as "ABCD-1234".
std::string updateModeTitle(std::string_view clientId) {
  const Settings& s = settings();
  std::string title = "  " + branding().System_ShortName + ": Update " + s.cClientLabel + " Record";
  if (s.Show_Client_Codes) title += " (" + formatText(clientId, "@R !!!!-!!!!") + ")";
  return title;
}

// The explicit show() matters when the parent is already visible, as Qt keeps a child added later
// hidden until it is shown.
int SETGETTITLE(QWidget* parent, int x, int y, std::string_view caption, Size size) {
  QWidget* label = makeStatic(parent, {x, y}, size, st::kText, caption, st::kRight | st::kVCenter);
  label->show();
  return y;
}

// Reads whatever record the client table stands on and does no seek, so the caller must position
// the table first. The mode flag changes even when no editor is open; the rest needs the window.
int LOADGETSFROMDATABASE(std::optional<bool> quiet) {
  ClientEditorControls* c = openClientEditor();
  ClientEditorState& state = clientEditorState();
  state.lIsNewClient = false;
  if (!c) return 0;
  const Settings& s = settings();
  WorkArea& clients = clientsTable();
  c->oWindow->setTitle(updateModeTitle(textOf(clients, "ClientID")));
  // The window property carries the client code for the save: editorForm() reads it back from here
  // and not from the table, which may have moved by then.
  c->oWindow->setProperty("vtClientId", toQt(textOf(clients, "ClientID")));
  // The snapshot and the record number are taken together, from the same record that fills the
  // fields below. Record 0 stands for a table past its end.
  c->loadedClient = clientSnapshot(clients);
  c->loadedRecord = clients.eof() ? 0 : clients.recNo();

  setText(c->oFirstName, AllTrim(textOf(clients, "FirstName")));
  setText(c->oLastName, AllTrim(textOf(clients, "LastName")));
  setText(c->oAddress1, AllTrim(textOf(clients, "Address1")));
  setText(c->oAddress2, AllTrim(textOf(clients, "Address2")));
  setText(c->oCity, AllTrim(textOf(clients, "City")));
  // The suburbs or towns of the client's code, with the stored one shown.
  if (c->oTownList) fillPlaceList(textOf(clients, "ZipCode"), AllTrim(textOf(clients, "Address2")));
  // The list is built from the stored zip code. The shown entry comes from City here but from
  // Address2 for the town list, and editorForm() writes each back to that same field.
  if (c->oSuburbList) fillPlaceList(textOf(clients, "ZipCode"), AllTrim(textOf(clients, "City")));
  if (!s.lIsUnitedKingdom) setText(c->oState, AllTrim(textOf(clients, "State")));
  setText(c->oZipCode, AllTrim(textOf(clients, "ZipCode")));
  // One index runs through the columns, the controls, the letters "DBCF" and the preference
  // buttons, so all four must keep the order home, work, cell, fax.
  const char* phoneColumns[] = {"DayPhone", "BusPhone", "CellPhone", "Fax"};
  SLEPic* phones[] = {c->oDayPhone, c->oBusPhone, c->oCellPhone, c->oFax};
  for (int i = 0; i < 4; ++i) setText(phones[i], AllTrim(textOf(clients, phoneColumns[i])));

  // The size test protects the indexing below, which counts on exactly four buttons.
  if (state.lPrefPhoneField && c->aPhonePreference.size() == 4) {
    c->cPhonePreference = AllTrim(textOf(clients, "PrefPhone"));
    const std::string letters = "DBCF";
    // An unknown letter makes find() return npos, which becomes -1 in the cast, the same as for an
    // empty or longer text. "C" gives 2, the cell phone. With nothing stored, no home number and a
    // work number filled, the loop below picks 1.
    int chosen = c->cPhonePreference.size() == 1 ? static_cast<int>(letters.find(c->cPhonePreference[0])) : -1;
    // None stored, or an unknown letter: the first filled telephone, chosen silently.
    if (chosen < 0)
      for (int i = 0; i < 4 && chosen < 0; ++i)
        if (!AllTrim(textOf(clients, phoneColumns[i])).empty()) chosen = i;
    // The letter of a fallback choice is stored too, so editorForm() hands it to the save like one
    // the user picked. With no telephone filled, `chosen` stays -1 and no button is checked.
    if (chosen >= 0) c->cPhonePreference = std::string(1, letters[static_cast<size_t>(chosen)]);
    setPreferenceSilently(*c, chosen);
    // A telephone without a number cannot be picked as the preferred one.
    for (int i = 0; i < 4; ++i)
      c->aPhonePreference[static_cast<size_t>(i)]->setEnabled(!AllTrim(textOf(clients, phoneColumns[i])).empty());
  }

  if (c->oEMail) {
    c->oEMail->SetData(SETEMAILFIELD());
    if (AllTrim(textOf(clients, "EMail")).empty()) c->oEMail->Clear();
  }
  setDate(c->oDOB, dateOf(clients, "DOB"));

  if (s.Show_Spouse_Data) {
    const std::string spouseFN = AllTrim(textOf(clients, "SpouseFN"));
    setText(c->oSpouseFN, spouseFN);
    setText(c->oSpouseLN, AllTrim(textOf(clients, "SpouseLN")));
    // The spouse's date depends on the first name: without a name the date is left empty even if
    // the record holds one, and the last name and date controls are disabled.
    setDate(c->oSpouseDOB, spouseFN.empty() ? Date() : dateOf(clients, "SpouseDOB"));
    if (c->oSpouseLN) c->oSpouseLN->setEnabled(!spouseFN.empty());
    if (c->oSpouseDOB) c->oSpouseDOB->setEnabled(!spouseFN.empty());
  } else {
    // The configured spouse fields may hold types other than text, so each control's own type goes
    // along with the request. An absent control counts as 'C'.
    const char firstType = c->oSpouseFN ? c->oSpouseFN->model().OrgDataType : 'C';
    const char secondType = c->oSpouseLN ? c->oSpouseLN->model().OrgDataType : 'C';
    const SpouseValues v = GETSPOUSEFIELDS(clients, firstType, secondType);
    SLEPic* fields[] = {c->oSpouseFN, c->oSpouseLN, c->oSpouseDOB};
    const FieldValue* values[] = {&v.first, &v.second, &v.date};
    // The first two flags follow the number of configured fields, the third the separate date
    // setting. One configured field and no date gives true, false, false. GETRESET() clears by the
    // same three conditions.
    const bool used[] = {!s.aSpouseFields.empty(), s.aSpouseFields.size() >= 2, !s.cSpouseDate.empty()};
    for (int i = 0; i < 3; ++i) {
      if (!used[i] || !fields[i]) continue;
      if (std::holds_alternative<std::monostate>(*values[i])) fields[i]->Clear();
      else fields[i]->SetData(*values[i]);
    }
  }

  if (state.lClientNotesField && c->oComments) {
    c->commentsText = clients.fieldIndex("Comments") >= 0 ? clients.get("Comments").text() : std::string();
    if (auto* icon = c->oComments->findChild<QWidget*>("notesIcon")) {
      // Picture 1250 stands for empty notes and 1200 for notes with text; the emptied form goes
      // back to 1250.
      if (auto* label = qobject_cast<QLabel*>(icon)) label->setPixmap(picture(c->commentsText.empty() ? 1250 : 1200));
      icon->setEnabled(true);
    }
    c->oComments->setEnabled(true);
    if (state.lClientAlertField) {
      const TValue alert = clients.get("Alert");
      // 2 means the alert is set, 1 that it is not or that the column is not logical. GETRESET()
      // puts 0 for a form with no client loaded.
      state.nClientAlert = alert.isLogical() && alert.logical() ? 2 : 1;
    }
  }

  // In view-only mode Save, Delete and the right-click menu keep the state they had, while Print
  // and Clear below are enabled either way.
  if (!s.IsViewOnly) {
    setButtonText(c->oSaveButton, "~Update");
    // Must follow the new caption, because Qt gives a button a fresh shortcut whenever text with a
    // mnemonic is set.
    withoutMnemonicShortcut(c->oSaveButton);
    // The literal is split after \xFA because the C of "Click" is a hex digit and would be read as
    // part of the escape.
    setTip(c->oSaveButton, "Update " + s.cClientLabel + " Data or|Right\xFA" "Click to Save New");
    c->saveAsNewOnRightClick = true;
    c->oSaveButton->setEnabled(true);
    c->oDeleteButton->setEnabled(true);
  }
  c->oPrintButton->setEnabled(true);
  c->oClearButton->setEnabled(true);

  // The loaded client's fields show no earlier refusal (the e-mail field only after a search).
  for (SLEPic* f : c->oPage1->findChildren<SLEPic*>())
    if (f != c->oEMail) unmarkField(f);
  // The locate buttons belong to the empty form; GETRESET() shows them again. The bound also
  // covers a window built with fewer than three.
  for (size_t i = 0; i < 3 && i < c->oFindButton.size(); ++i) c->oFindButton[i]->hide();
  if (state.lPrefPhoneField && c->oPhonePreference) c->oPhonePreference->show();
  if (!s.aEMailField.pictureSet && state.lEMailLocate && c->oFindButton.size() > 3) {
    unmarkField(c->oEMail);
    c->oFindButton[3]->hide();
  }
  if (state.lClientFieldsInUse) LOADCLIENTFIELDS(c->oCustomFields, textOf(clients, "UserData"));
  // Tests whether an argument was given, not its value, so passing false silences the sound just
  // as true does.
  if (!quiet) DING();
  if (c->oFirstName) c->oFirstName->setFocus();
  return 0;
}

// The counterpart of LOADGETSFROMDATABASE(): whatever that fills, enables or hides for a stored
// client must be undone here, or it would carry over into the next new client.
int GETRESET() {
  ClientEditorControls* c = openClientEditor();
  ClientEditorState& state = clientEditorState();
  state.lIsNewClient = true;
  if (!c) return 0;
  const Settings& s = settings();
  if (state.lClientFieldsInUse && c->oPage2) {
    // The pages are switched by hand because the tab bar's signals are blocked below and so cannot
    // do it.
    c->oPage2->hide();
    c->oPage1->show();
    // The tab bar names the page it shows, without the tick and the focus move of a user's pick.
    if (auto* tabs = c->oWindow->findChild<QTabBar*>("oTabs")) {
      const QSignalBlocker quiet(tabs);
      tabs->setCurrentIndex(0);
    }
    // This counter starts at 1, while the tab bar's index starts at 0.
    state.nCurrentTab = 1;
  }
  for (SLEPic* f : {c->oFirstName, c->oLastName, c->oAddress1, c->oAddress2, c->oCity}) clear(f);
  for (QComboBox* list : {c->oTownList, c->oSuburbList}) {
    if (!list) continue;
    list->clear();
    list->setEditText({});
  }
  if (c->oTownList) aTownCounties().clear();
  if (!s.lIsUnitedKingdom) clear(c->oState);
  clear(c->oZipCode);
  if (c->oPhonePreference) c->oPhonePreference->hide();
  for (SLEPic* f : {c->oDayPhone, c->oBusPhone, c->oCellPhone, c->oFax}) clear(f);
  if (state.lPrefPhoneField && c->aPhonePreference.size() == 4) {
    setPreferenceSilently(*c, -1);
    // With no numbers in the form, only the home button can be picked, and none is checked.
    for (size_t i = 0; i < 4; ++i) c->aPhonePreference[i]->setEnabled(i == 0);
  }
  c->cPhonePreference.clear();
  clear(c->oEMail);
  setDate(c->oDOB, Date());
  if (s.Show_Spouse_Data) {
    for (SLEPic* f : {c->oSpouseFN, c->oSpouseLN, c->oSpouseDOB}) clear(f);
    // As in loading, the spouse's last name and date stay disabled while there is no first name.
    if (c->oSpouseLN) c->oSpouseLN->setEnabled(false);
    if (c->oSpouseDOB) c->oSpouseDOB->setEnabled(false);
  } else {
    if (!s.aSpouseFields.empty()) clear(c->oSpouseFN);
    if (s.aSpouseFields.size() >= 2) clear(c->oSpouseLN);
    if (!s.cSpouseDate.empty()) clear(c->oSpouseDOB);
  }
  if (state.lClientNotesField && c->oComments) {
    c->commentsText.clear();
    if (auto* icon = c->oComments->findChild<QWidget*>("notesIcon")) {
      if (auto* label = qobject_cast<QLabel*>(icon)) label->setPixmap(picture(1250));
      icon->setEnabled(false);
    }
    state.nClientAlert = 0;
  }
  // No field of the emptied form shows an earlier refusal.
  for (SLEPic* f : c->oPage1->findChildren<SLEPic*>()) unmarkField(f);
  for (size_t i = 0; i < 3 && i < c->oFindButton.size(); ++i) c->oFindButton[i]->show();
  if (!s.aEMailField.pictureSet && c->oFindButton.size() > 3) {
    unmarkField(c->oEMail);
    // The button's original caption is kept in its "vtCargo" property, so a caption changed since
    // then is put back.
    setButtonText(c->oFindButton[3], fromQt(c->oFindButton[3]->property("vtCargo").toString()));
    c->oFindButton[3]->show();
  }
  if (state.lClientFieldsInUse) CLEARCLIENTFIELDS(c->oCustomFields);
  if (state.lClientFieldsInUse && c->oLookUpButton) c->oLookUpButton->setEnabled(true);

  setButtonText(c->oSaveButton, "Save");
  setTip(c->oSaveButton, "Save New " + s.cClientLabel + " Data");
  c->saveAsNewOnRightClick = false;
  c->oSaveButton->setEnabled(false);
  c->oPrintButton->setEnabled(false);
  c->oDeleteButton->setEnabled(false);
  c->oWindow->setTitle(addModeTitle());
  // The code, the snapshot and the record number go together. If one stayed, editorForm() would
  // tie the new client's values to the client loaded before.
  c->oWindow->setProperty("vtClientId", QString());
  c->loadedClient.reset();
  c->loadedRecord = 0;

  // Blocks the calling thread, so the window handles no events for a tenth of a second.
  QThread::msleep(100);
  DING();
  // The cursor goes to the start of the first name.
  if (c->oFirstName) {
    c->oFirstName->setFocus();
    c->oFirstName->model().SetCursor(0);
    c->oFirstName->refresh();
  }
  // The count runs for the life of the program, across openings of the editor, so each notice
  // differs: "client form empty 1", then 2. Calls without an open window return earlier and are
  // not counted.
  static int resets = 0;
  noteProcessEvent("client form empty " + std::to_string(++resets));
  return 0;
}

// Disables the second page, the spouse fields and the buttons while the look-up runs, then
// restores them according to whether a client was chosen.
void CLIENTCHOOSER(QWidget* parent) {
  ClientEditorControls* c = openClientEditor();
  if (!c) return;
  const Settings& s = settings();
  ClientEditorState& state = clientEditorState();
  if (state.lClientFieldsInUse && c->oPage2) c->oPage2->setEnabled(false);
  if (s.Show_Spouse_Data)
    for (SLEPic* f : {c->oSpouseFN, c->oSpouseLN, c->oSpouseDOB})
      if (f) f->setEnabled(false);
  c->oSaveButton->setEnabled(false);
  c->oPrintButton->setEnabled(false);
  c->oClearButton->setEnabled(false);
  if (CLIENTHELP(parent)) {
    // Loads the record the look-up left the table on, and also enables the buttons that were
    // switched off above.
    LOADGETSFROMDATABASE();
  } else {
    // With nothing chosen only Clear comes back; Print stays off from above.
    c->oSaveButton->setEnabled(false);
    c->oClearButton->setEnabled(true);
  }
  // Runs after both outcomes, since loading does not enable the spouse's first name itself. It
  // must follow the load, because the first name then in the form decides about the other two.
  if (s.Show_Spouse_Data && c->oSpouseFN) {
    c->oSpouseFN->setEnabled(true);
    const bool spouse = hasData(c->oSpouseFN);
    if (c->oSpouseLN) c->oSpouseLN->setEnabled(spouse);
    if (c->oSpouseDOB) c->oSpouseDOB->setEnabled(spouse);
  }
  if (state.lClientFieldsInUse && c->oPage2) c->oPage2->setEnabled(true);
}

// Gives a default form when no editor is open. Controls that were not built give empty values, so
// the same code serves every country layout.
ClientForm editorForm() {
  ClientForm f;
  ClientEditorControls* c = openClientEditor();
  if (!c) return f;
  const Settings& s = settings();
  f.clientId = c->oWindow->property("vtClientId").toString().toStdString();
  f.loaded = c->loadedClient;
  f.record = c->loadedRecord;
  f.firstName = fieldText(c->oFirstName);
  f.lastName = fieldText(c->oLastName);
  f.address1 = fieldText(c->oAddress1);
  // currentText() also takes a town typed in by hand that is not in the list.
  f.address2 = c->oTownList ? AllTrim(fromQt(c->oTownList->currentText())) : fieldText(c->oAddress2);
  f.city = c->oSuburbList ? AllTrim(fromQt(c->oSuburbList->currentText())) : fieldText(c->oCity);
  f.state = fieldText(c->oState);
  f.zipCode = fieldText(c->oZipCode);
  f.dayPhone = fieldText(c->oDayPhone);
  f.busPhone = fieldText(c->oBusPhone);
  f.cellPhone = fieldText(c->oCellPhone);
  f.fax = fieldText(c->oFax);
  f.eMail = PUTEMAILFIELD();
  f.dob = fieldDate(c->oDOB);
  // Taken from the kept letter and not from the radio buttons, so code that changes the choice
  // must update the letter as well.
  f.phonePreference = c->cPhonePreference;
  f.comments = c->commentsText;
  if (clientEditorState().lClientFieldsInUse) f.userData = PUTCLIENTFIELDDATA(c->oCustomFields);
  if (s.Show_Spouse_Data) {
    f.spouse = {fieldText(c->oSpouseFN), fieldText(c->oSpouseLN), fieldValue(c->oSpouseDOB)};
  } else {
    // The configured spouse fields keep their own types here, whereas the fixed spouse names above
    // are passed as text.
    f.spouse = {fieldValue(c->oSpouseFN), fieldValue(c->oSpouseLN), fieldValue(c->oSpouseDOB)};
  }
  return f;
}

}  // namespace vt
