// The spare-records window and the postal-code maintenance dialog (client_lookups.h).

#include <QApplication>
#include <QPushButton>
#include <optional>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/services.h"
#include "app/settings.h"
#include "clients/client_removal.h"
#include "clients/editor/client_editor_p.h"
#include "clients/editor/client_lookups.h"
#include "core/qt_text.h"
#include "core/value.h"
#include "core/xstring.h"
#include "data/auto_refresh.h"
#include "data/client_exchange.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "platform/tables/work_area.h"
#include "ui/common/current_view.h"
#include "ui/common/notices.h"
#include "ui/common/progress_bar.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {
constexpr long kWhite = rgbColorNumber(255, 255, 255);
}  // namespace

// The pause is handed out by reference, so assigning to the result replaces it for later calls.
// ADDNULLCLIENTS reads it twice: for the hook between records and for the closing wait.
std::function<void(int hundredths)>& spareRecordsPause() {
  static std::function<void(int)> pause = [](int hundredths) { pauseWithoutInput(hundredths); };
  return pause;
}

// Shows the window without a modal loop and does the work inside this one call: addSpareClients
// runs to its end, moving the bar through the hook, and then the text tells the result. Nothing
// happens when the count is zero or negative or the client table is not found.
void ADDNULLCLIENTS() {
  const Settings& s = settings();
  const int count = s.nAddNullClients;
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  if (count <= 0 || !clients) return;
  // Noted before the window takes the focus, so that it can be given back at the end.
  QWidget* previous = QApplication::focusWidget();
  const Size size{400, 120};
  Dialog box(nullptr, CENTERPOS(size, desktopSize()), size, "  " + s.cClientLabel + " File Maintenance");
  box.setObjectName("SpareRecords");
  box.setCloseBox(false);
  box.setFixedSize(box.size());
  box.setModalState(2);
  QWidget* group = makeStatic(&box, {10, 10}, {80, 80}, st::kGroupBox);
  setBackground(group, kWhite);
  makePictureStatic(group, {18, 14}, {48, 48}, st::kIcon, 1004);
  QWidget* text = makeStatic(&box, {100, 45}, {280, 25}, st::kText, addingClientsText(count),
                             st::kCenter | st::kVCenter | st::kWordBreak);
  text->setObjectName("SpareRecordsText");
  setFontName(text, "10.ArialBold");
  setForeground(text, 9);
  auto* bar = new ProgressBar(&box, &box, {110, 25}, {260, 17});
  bar->minimum(Value(1));
  bar->maximum(Value(count));
  bar->color = 9;
  bar->create();
  box.show();
  box.setFocus();

  SpareRecordHooks h;
  h.advance = [bar] { bar->increment(); };
  h.pause = spareRecordsPause();
  // A negative answer is shown as a client file that could not be locked; zero or more is the
  // number added and goes into the closing text.
  const int added = addSpareClients(*clients, count, h);
  if (added >= 0) {
    setForeground(text, 12);
    setStaticText(text, clientsAddedText(added));
    CHIMES();
  } else {
    setForeground(text, 10);
    setStaticText(text, clientFileNotLockedText());
    WAHWAH();
  }
  // 200 hundredths keep the result readable for two seconds, since the box goes when the function
  // ends.
  spareRecordsPause()(200);
  bar->destroy();
  if (previous) giveFocus(previous);
}

// ---- postal codes ----

namespace {

// State shared by the dialog and its controls' actions, which reach it through zipDialog().
// Leaving the code field runs CHECKZIPCODE, which looks the code up, fills the other fields and
// enables Save; SAVEZIPCODE writes the row and empties the form for the next code. The object
// lives on the stack of UPDATEZIPCODES, so the pointers hold only during that call.
struct ZipDialog {
  Dialog* window = nullptr;
  SLEPic* code = nullptr;
  SLEPic* place = nullptr;  // city, suburb or county
  SLEPic* state = nullptr;  // not for the United Kingdom
  QPushButton* save = nullptr;
  QPushButton* second = nullptr;
  // True from a look-up until the fields are emptied; meanwhile the second button clears instead
  // of leaving.
  bool clearMode = false;
  std::string placeColumn = "City";
  std::string caption;
  int status = 0;
};

ZipDialog*& zipDialog() {
  static ZipDialog* dialog = nullptr;
  return dialog;
}

// The module's new-code flag and the row the look-up found.
bool lNewZipCode = false;
// Meaningful only while lNewZipCode is false: a new code leaves the earlier row number standing
// here.
uint32_t foundZipRecord = 0;

std::string fieldText(SLEPic* field) { return field ? AllTrim(field->EditBuffer()) : std::string(); }

void setField(SLEPic* field, const std::string& text) {
  if (!field) return;
  if (text.empty()) field->Clear();
  else field->SetData(FieldValue(text));
}

void exitMode(ZipDialog& d) {
  d.second->setProperty("helpLink", toQt(std::string("Cancel and Exit")));
  setButtonText(d.second, "Exit");
  d.clearMode = false;
}

// Returns the form to its opening state after a save or a clear. Save goes off because lNewZipCode
// and foundZipRecord still describe the old code until CHECKZIPCODE runs for the next one.
void emptyFields(ZipDialog& d) {
  for (SLEPic* f : {d.code, d.place, d.state}) setField(f, {});
  d.save->setEnabled(false);
  exitMode(d);
  d.code->setFocus();
}

// A lock or an append on the postal-code table: 20 tries half a second apart.
bool tried(const std::function<bool()>& attempt) {
  // The pause follows the last failed try too, so giving up takes 20 x 50 hundredths, about ten
  // seconds.
  for (int tries = 1; tries <= 20; ++tries) {
    if (attempt()) return true;
    zipCodePause()(50);
  }
  return false;
}

SLEPic* zipField(QWidget* parent, Pos pos, Size size, std::string_view picture, int length) {
  auto* f = new SLEPic(parent, pos, size);
  f->model().WindAtK = true;
  if (!picture.empty()) f->SetPicture(picture);
  if (length > 0) f->SetBufferLength(length);
  f->Create();
  f->setFocusPolicy(Qt::StrongFocus);
  return f;
}

}  // namespace

std::function<void(int hundredths)>& zipCodePause() {
  static std::function<void(int)> pause = [](int hundredths) { pauseWithoutInput(hundredths); };
  return pause;
}

// Acts only while the dialog is open with status 0, so leaving the field on the way out starts no
// new search. The answer is false on every path; the result lies in the fields, lNewZipCode and
// foundZipRecord.
bool CHECKZIPCODE(QWidget* codeField) {
  ZipDialog* d = zipDialog();
  tables::WorkArea* zips = dataTables().find(kZipCodeAlias);
  if (!d || !zips || codeField != d->code || d->status != 0) return false;
  const Settings& s = settings();
  const bool us = !s.lIsCanadian && !s.lIsAustralian && !s.lIsUnitedKingdom;
  std::string code = fieldText(d->code);
  DEBUG(d->code->model().Picture + " " + code, "W+/R");
  // Leaving the code empty counts as pressing the second button: it exits from a fresh form and
  // clears one already looked up.
  if (code.empty()) {
    PRESSBUTTON(d->second);
    return false;
  }
  // The padded code goes back into the field because SAVEZIPCODE reads it from there: 501 is
  // sought and saved as 00501. Other countries' codes are only capitalised for the search.
  if (us) {
    code = PadL(code, 5, '0');
    setField(d->code, code);
  } else {
    code = Upper(code);
  }
  lNewZipCode = !zips->seek(tables::Value(code));
  if (!lNewZipCode) {
    TICK();
    foundZipRecord = zips->recNo();
  }
  // A new code or an absent column yields empty text, so nothing from the previous look-up stays
  // in the fields.
  auto stored = [&](const std::string& column) {
    return lNewZipCode || zips->fieldIndex(column) < 0 ? std::string() : AllTrim(zips->get(column).text());
  };
  setField(d->place, stored(d->placeColumn));
  if (d->state) setField(d->state, stored("State"));
  setButtonText(d->save, lNewZipCode ? "Add" : "Update");
  d->save->setEnabled(true);
  d->second->setProperty("helpLink", toQt(std::string("Clear Fields")));
  setButtonText(d->second, "Clear");
  d->clearMode = true;
  return false;
}

int SAVEZIPCODE() {
  ZipDialog* d = zipDialog();
  tables::WorkArea* zips = dataTables().find(kZipCodeAlias);
  if (!d || !zips) return 0;
  // The state pointer is null for the United Kingdom and is then not required.
  for (SLEPic* required : {d->place, d->state}) {
    if (required && fieldText(required).empty()) {
      required->setFocus();
      WHISTLE();
      return 0;
    }
  }
  // For a known code the table first returns to the row found by CHECKZIPCODE, as it may have
  // moved since; then the lock is tried. For a new code the append itself is what is tried again.
  const bool written = lNewZipCode ? tried([&] { return zips->appendBlank(); }) : [&] {
    zips->goTo(foundZipRecord);
    return tried([&] { return zips->rlock(); });
  }();
  if (!written) {
    ALERTBOX(d->window, "The " + d->caption + " Record Could Not Be Saved!|It Is in Use at Another Station.");
    return 0;
  }
  {
    // The guard has its own block so that it ends right after the writes, before the form is
    // emptied.
    tables::UnlockAtEnd unlock{*zips};
    // Only a new row needs its code written; a found row was located by it.
    if (lNewZipCode) zips->put("ZipCode", tables::Value(fieldText(d->code)));
    if (zips->fieldIndex(d->placeColumn) >= 0) zips->put(d->placeColumn, tables::Value(fieldText(d->place)));
    if (d->state && zips->fieldIndex("State") >= 0) zips->put("State", tables::Value(fieldText(d->state)));
  }
  emptyFields(*d);
  DING();
  return 0;
}

// Answers 0 to keep the dialog open and -1 to leave. After a look-up the first Esc therefore
// empties the form and the next one exits. Esc passes lClick as false and so makes no click sound.
int CANCELORCLEAR(QWidget* button, bool lClick) {
  ZipDialog* d = zipDialog();
  if (lClick) CLICK();
  if (!d || button != d->second) return -1;
  if (d->clearMode) {
    emptyFields(*d);
    return 0;
  }
  return -1;
}

bool UPDATEZIPCODES() {
  const Settings& s = settings();
  QWidget* previous = QApplication::focusWidget();
  const bool uk = s.lIsUnitedKingdom;
  const bool other = s.lIsCanadian || s.lIsAustralian || uk;
  // Declared before the window, so it is destroyed after it: the controls' lambdas hold references
  // to it.
  ZipDialog d;
  d.caption = other ? "Post Code" : "ZipCode";
  tables::WorkArea* zips = dataTables().find(kZipCodeAlias);
  if (!zips) {
    ALERTBOX(CURRENTWINDOW(), "The " + d.caption + " Database Is Not Available!");
    return false;
  }
  const std::string second = s.lIsAustralian ? "Suburb" : uk ? "County" : "City";
  const std::string third = s.lIsCanadian ? "Province" : "State";
  const std::string codePicture = other ? s.cZipPicture : "@! 99999";
  // Only the United Kingdom uses the County column. An Australian suburb is kept in City, whatever
  // the title says.
  d.placeColumn = uk ? "County" : "City";
  // The buffer length counts the template only: "@! 99999" has 8 characters with the blank at 2,
  // giving 8 - 2 - 1 = 5. A picture without a blank counts whole.
  const size_t blank = codePicture.find(' ');
  const int codeLength = static_cast<int>(blank == std::string::npos ? codePicture.size() : codePicture.size() - blank - 1);
  const int placeIndex = zips->fieldIndex(d.placeColumn);
  const int placeLength = placeIndex < 0 ? 30 : zips->field(placeIndex).width;

  const Size size{320, 200};
  Dialog window(CURRENTWINDOW(), CENTERPOS(size, desktopSize()), size, " Update " + d.caption + " Database");
  window.setObjectName("ZipCodeMaintenance");
  window.setFixedSize(window.size());
  d.window = &window;
  window.onClose = [&d] { d.status = CLICK(-1); };
  setFontName(&window, "10.Arial");
  makeStatic(&window, {10, 40}, {293, 125}, st::kGroupBox);
  SETGETTITLE(&window, 100 - 70 - 5, 120, d.caption, {70, 20});
  d.code = zipField(&window, {100, 120}, {90, 20}, codePicture, codeLength);
  d.code->setObjectName("oZipCode");
  SETGETTITLE(&window, 100 - 70 - 5, 90, second, {70, 20});
  d.place = zipField(&window, {100, 90}, {180, 20}, {}, placeLength);
  d.place->setObjectName("oCity");
  d.place->model().Formalize = static_cast<bool>(prefs().lFormalizeNames);
  d.place->model().FormalizeKind = TextKind::Place;
  QObject::connect(d.place, &SLEPic::inputFocusLost, d.place, [&d] { setField(d.place, fieldText(d.place)); });
  if (!uk) {
    SETGETTITLE(&window, 100 - 70 - 5, 60, third, {70, 20});
    d.state = zipField(&window, {100, 60}, {180, 20}, s.lIsAustralian ? "@! AAA" : "@! AA", s.lIsAustralian ? 3 : 2);
    d.state->setObjectName("oState");
  }
  d.save = makePushButton(&window, {25, 8}, {90, 25}, "~Save", [&d] { d.status = CLICK(SAVEZIPCODE()); });
  d.save->setObjectName("oSaveButton");
  d.save->setProperty("helpLink", toQt(std::string("Save and Exit")));
  d.save->setEnabled(false);
  d.second = makePushButton(&window, {size.w - 25 - 90 - 6, 8}, {90, 25}, "E~xit", [&d] {
    d.status = CANCELORCLEAR(d.second);
  });
  d.second->setObjectName("oCancelButton");
  d.second->setProperty("helpLink", toQt(std::string("Cancel and Exit")));
  for (QPushButton* b : {d.save, d.second}) b->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(d.code, &SLEPic::inputFocusLost, d.code, [&d] { CHECKZIPCODE(d.code); });

  zipDialog() = &d;
  AUTOREFRESHSTOP();
  AUTOEXCHANGESTOP();
  d.code->setFocus();
  // Esc goes straight to CANCELORCLEAR, Enter presses a button only when the event's target is
  // one, and Alt+S respects a disabled Save. Whatever the event did, the status is then copied to
  // the window, which is how an action's answer reaches the loop.
  window.exec([&](AppEvent& e) {
    const long k = e.mp1;
    if (e.number == ev::kKeyboard && (k == key::kEsc || k == 65563))
      d.status = CANCELORCLEAR(d.second, false);
    else if (e.number == ev::kKeyboard && k == key::kEnter && qobject_cast<QPushButton*>(e.target))
      PRESSBUTTON(e.target);
    else if (e.number == ev::kKeyboard && k == ALT("S")) {
      if (d.save->isEnabled()) PRESSBUTTON(d.save);
    } else if (e.number == ev::kKeyboard && k == ALT("C"))
      PRESSBUTTON(d.second);
    else
      EventLoop::handle(e);
    window.status = d.status;
  });
  // Cleared before the focus moves and the window is destroyed, so a late focus loss of the code
  // field finds no dialog and does nothing.
  zipDialog() = nullptr;
  AUTOREFRESHSTART();
  AUTOEXCHANGESTART();
  dataTables().select(kClientAlias);
  if (previous) giveFocus(previous);
  return false;
}

}  // namespace vt
