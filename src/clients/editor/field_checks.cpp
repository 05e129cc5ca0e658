// The client editor's field checks.

#include "clients/editor/field_checks.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cctype>
#include <cmath>

#include "app/debug_console.h"
#include "app/settings.h"
#include "app/settings_text.h"
#include "clients/client_editor_state.h"
#include "clients/editor/address_rows.h"
#include "clients/editor/client_editor_p.h"
#include "core/xstring.h"
#include "platform/tables/work_area.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

std::string withoutCharacters(std::string_view text, std::string_view characters) {
  std::string out;
  for (char ch : text)
    if (characters.find(ch) == std::string_view::npos) out += ch;
  return out;
}

std::string withoutLeading(std::string_view text, std::string_view characters) {
  size_t start = 0;
  while (start < text.size() && characters.find(text[start]) != std::string_view::npos) ++start;
  return std::string(text.substr(start));
}

// A name without its name characters, and without the hyphens and blanks that lead or end it.
std::string withoutNameCharacters(std::string_view text) {
  const std::string kept = withoutCharacters(text, kNameCharacters);
  const size_t first = kept.find_first_not_of(" -");
  if (first == std::string::npos) return {};
  return kept.substr(first, kept.find_last_not_of(" -") - first + 1);
}

bool isEmptyValue(const FieldValue& v) {
  switch (valueKind(v)) {
    case 'C': return AllTrim(std::get<std::string>(v)).empty();
    case 'N': return std::get<double>(v) == 0;
    case 'D': return std::get<Date>(v).isEmpty();
    case 'L': return !std::get<bool>(v);
    default: return true;
  }
}

bool filled(SLEPic* field) { return field && !isEmptyValue(field->model().GetData()); }

// Set while a field's own leave runs the check: the field then takes the focus back itself.
bool& checkingOnLeave() {
  static bool on = false;
  return on;
}

// Moves the focus once the focus change under way has finished.
void focusLater(QWidget* target) {
  if (!target) return;
  QTimer::singleShot(0, target, [target] { target->setFocus(Qt::OtherFocusReason); });
}

QRadioButton* preferenceButton(ClientEditorControls& c, SLEPic* phone) {
  const int position = phone->property("vtCargo").toInt();
  if (position < 1 || position > static_cast<int>(c.aPhonePreference.size())) return nullptr;
  return c.aPhonePreference[static_cast<size_t>(position - 1)];
}

void setChecked(QRadioButton* button, bool on) {
  button->setAutoExclusive(false);
  button->setChecked(on);
  button->setAutoExclusive(true);
}

void enableSave(ClientEditorControls& c, const ClientEditorState& state) {
  c.oSaveButton->setEnabled(true);
  if (state.lClientNotesField && c.oComments)
    if (auto* icon = c.oComments->findChild<QWidget*>("notesIcon")) icon->setEnabled(true);
}

FieldCheckContext contextOf(ClientEditorControls* c, bool* zipFilledAddress) {
  const Settings& s = settings();
  FieldCheckContext context;
  context.stateCodes = s.cState_Codes;
  context.phoneLengths = clientEditorState().aPhoneLengths;
  context.emailRepurposed = s.aEMailField.pictureSet;
  context.emailWidth = clientColumnWidth("EMail");
  context.leavingForEmailSearch = c && c->oFindButton.size() > 3 && c->oFindButton[3]->hasFocus();
  context.stateOnTable = [&s](std::string_view state) {
    if (tables::WorkArea* table = postalCodeTable()) return stateOnPostalTable(state, *table);
    // Without the postal-code table the state is checked against the office's own list.
    DEBUG("Postal Codes: No Postal-Code Table Open, State " + std::string(state) + " Checked by the State List",
          "R+/N");
    return stateInCodeList(state, s.cState_Codes);
  };
  context.goodZip = [zipFilledAddress](std::string& code) { return ISGOODZIP(code, zipFilledAddress); };
  return context;
}

// A refused field turns pink, clinks and takes the focus back; a refusal with words says them in
// the field's message box, which its leave holds back until the focus has come back.
void refuse(SLEPic* field, const std::string& why = {}) {
  markField(field);
  if (!checkingOnLeave()) focusLater(field);
  CLINK();
  if (!why.empty() && field->model().ShowMessage) field->model().ShowMessage(why);
}

}  // namespace

std::string mailAddressRefusalText(std::string_view fault) {
  std::string words(fault);
  if (!words.empty()) words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
  return "This E\xFAMail Address Was Not Accepted:|" + words + ".";
}

std::string mailAddressTooLongFault(size_t length, int width) {
  return "it has " + std::to_string(length) + " characters, the field holds " + std::to_string(width);
}

FieldCheck checkFieldText(double id, std::string_view text, const FieldCheckContext& context) {
  FieldCheck r;
  std::string s = AllTrim(text);
  if (id < 1.2 - 1e-6) s = withoutNameCharacters(s);
  else if (id < 2) s = withoutLeading(s, kAddressCharacters);
  s = AllTrim(s);
  r.text = s;
  const auto phoneLength = [&](size_t i) { return i < context.phoneLengths.size() ? context.phoneLengths[i] : -1; };
  if (id < 2 || sameId(id, 7)) return r;
  if (std::floor(id + 1e-6) == 2 && s.empty()) return r;
  if ((sameId(id, 2.1) || sameId(id, 2.2)) && context.stateOnTable && context.stateOnTable(s)) return r;
  if (sameId(id, 2.9) && stateInCodeList(s, context.stateCodes)) return r;
  if (sameId(id, 3) && context.goodZip) {
    std::string code = s;
    if (context.goodZip(code)) {
      r.text = code;
      r.zipAccepted = true;
      return r;
    }
  }
  if (sameId(id, 41) && static_cast<int>(s.size()) == phoneLength(0)) return r;
  if (sameId(id, 42) && static_cast<int>(s.size()) == phoneLength(1)) return r;
  if (sameId(id, 5)) {
    if (context.emailRepurposed) return r;
    if (context.leavingForEmailSearch) {
      r.text = clientMailAddress(s);
      return r;
    }
    // The mailings' own check, as the imports make it: what is stored is an address a reminder
    // can go to, kept as typed but for its case; anything else is refused in the imports' words.
    ClientMailAddressCheck mail = checkClientMailAddress(s);
    // An address the column cannot hold whole is not stored cut short, naming another mailbox.
    if (mail.accepted() && context.emailWidth > 0 && mail.address.size() > size_t(context.emailWidth))
      mail.fault = mailAddressTooLongFault(mail.address.size(), context.emailWidth);
    if (mail.accepted()) {
      r.text = std::move(mail.address);
      return r;
    }
    r.why = mailAddressRefusalText(mail.fault);
  }
  r.accepted = false;
  r.text = std::string(text);
  return r;
}

SaveButtonChange saveButtonAfterLeave(double id, bool fieldEmpty, bool firstNameFilled, bool lastNameFilled,
                                      bool allowCompanyNames, bool viewOnly) {
  if (fieldEmpty) {
    if (sameId(id, 1) || (sameId(id, 1.1) && !allowCompanyNames)) return SaveButtonChange::Disable;
    return SaveButtonChange::Keep;
  }
  if (viewOnly) return SaveButtonChange::Keep;
  if (sameId(id, 1) && (allowCompanyNames || lastNameFilled)) return SaveButtonChange::Enable;
  if (sameId(id, 1.1) && firstNameFilled) return SaveButtonChange::Enable;
  return SaveButtonChange::Keep;
}

int preferredPhoneToTurnOn(const std::array<bool, 4>& buttonOn, const std::array<bool, 4>& phoneFilled) {
  for (bool on : buttonOn)
    if (on) return -1;
  for (int i = 0; i < 4; ++i)
    if (phoneFilled[static_cast<size_t>(i)]) return i;
  return -1;
}

bool SLEVALID(SLEPic* f, double id) {
  ClientEditorControls* c = openClientEditor();
  if (!f || !c) return true;
  const Settings& s = settings();
  const ClientEditorState& state = clientEditorState();
  PictureFieldModel& m = f->model();
  const FieldValue value = m.GetData();
  const bool isPhone = sameId(id, 41) || sameId(id, 42);
  const auto saveChange = [&](bool empty) {
    return saveButtonAfterLeave(id, empty, filled(c->oFirstName), filled(c->oLastName), s.Allow_Company_Names,
                                s.IsViewOnly);
  };

  if (isEmptyValue(value)) {
    f->Clear();
    unmarkField(f);
    if (saveChange(true) == SaveButtonChange::Disable) {
      c->oSaveButton->setEnabled(false);
    } else if (s.Show_Spouse_Data && sameId(id, 7)) {
      for (SLEPic* spouse : {c->oSpouseLN, c->oSpouseDOB}) {
        if (!spouse) continue;
        spouse->Clear();
        spouse->setEnabled(false);
      }
      focusLater(s.aEMailField.pictureSet ? static_cast<QWidget*>(c->oEMail) : c->oSaveButton);
    } else if (isPhone && state.lPrefPhoneField) {
      if (QRadioButton* button = preferenceButton(*c, f)) {
        setChecked(button, false);
        button->setEnabled(false);
      }
      CHECKPHONEPREFERENCES();
    }
    return true;
  }

  bool zipAccepted = false;
  bool zipFilledAddress = false;
  if (m.HoldsDataAsSet()) {
    // Still as it was filled in: kept as it stands, whatever the checks would make of a text typed.
  } else if (m.OrgDataType == 'C') {
    const FieldCheck check = checkFieldText(id, valueKind(value) == 'C' ? std::get<std::string>(value) : m.EditBuffer(),
                                            contextOf(c, &zipFilledAddress));
    if (!check.accepted) {
      if (sameId(id, 3)) {
        if (!s.lIsUnitedKingdom && c->oState) c->oState->Clear();
        if (c->oCity) c->oCity->Clear();
        if (c->oSuburbList) c->oSuburbList->setEditText({});
      }
      refuse(f, check.why);
      return false;
    }
    // The cursor skips the city and state only when the look-up has just filled them; a code
    // taken by its picture alone leaves them for the user, the next fields in the tab order.
    zipAccepted = check.zipAccepted && zipFilledAddress;
    f->SetData(FieldValue(check.text));
  } else if (m.OrgDataType == 'D') {
    f->SetData(FieldValue(CTOD(AllTrim(m.EditBuffer()))));
  }

  unmarkField(f);
  if (s.IsViewOnly) return true;
  if (saveChange(false) == SaveButtonChange::Enable) {
    enableSave(*c, state);
  } else if (isPhone && state.lPrefPhoneField) {
    if (QRadioButton* button = preferenceButton(*c, f)) button->setEnabled(true);
  } else if (s.Show_Spouse_Data && sameId(id, 7)) {
    for (SLEPic* spouse : {c->oSpouseLN, c->oSpouseDOB})
      if (spouse) spouse->setEnabled(true);
    focusLater(c->oSpouseLN);
  } else if (zipAccepted) {
    focusLater(c->oDayPhone);
  }
  return true;
}

void CHECKPHONEPREFERENCES(bool tick) {
  ClientEditorControls* c = openClientEditor();
  if (c && c->aPhonePreference.size() == 4) {
    std::array<bool, 4> on{};
    std::array<bool, 4> phones{};
    SLEPic* fields[] = {c->oDayPhone, c->oBusPhone, c->oCellPhone, c->oFax};
    for (size_t i = 0; i < 4; ++i) {
      on[i] = c->aPhonePreference[i]->isChecked();
      phones[i] = filled(fields[i]);
    }
    const int chosen = preferredPhoneToTurnOn(on, phones);
    if (chosen >= 0) setChecked(c->aPhonePreference[static_cast<size_t>(chosen)], true);
    // The stored preference names the telephone whose button shows it.
    c->cPhonePreference.clear();
    for (size_t i = 0; i < 4; ++i)
      if (c->aPhonePreference[i]->isChecked()) c->cPhonePreference = std::string(1, "DBCF"[i]);
  }
  if (tick) TICK();
}

void attachFieldCheck(SLEPic* field, double id) {
  field->model().RangeBlock = [field, id](const std::string&, PictureFieldModel&) {
    checkingOnLeave() = true;
    const bool accepted = SLEVALID(field, id);
    checkingOnLeave() = false;
    return accepted;
  };
}

}  // namespace vt
