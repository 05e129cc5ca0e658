// The client editor window: opening (size, state, controls), the event loop with its keys, the
// save sequence and closing.

#include "clients/editor/client_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "app/branding.h"
#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/process_events.h"
#include "app/settings.h"
#include "clients/client_editor_state.h"
#include "clients/client_names.h"
#include "clients/editor/client_editor_p.h"
#include "clients/editor/address_rows.h"
#include "clients/client_envelope.h"
#include "clients/editor/client_lookups.h"
#include "clients/editor/client_locate.h"
#include "clients/editor/custom_fields_page.h"
#include "clients/editor/field_marks.h"
#include "clients/editor/field_checks.h"
#include "clients/editor/spouse_email_rows.h"
#include "editing/datepicker/get_new_date.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/background_threads.h"
#include "data/auto_refresh.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/smtp/mail_address.h"
#include "platform/tables/work_area.h"
#include "print/client_sheet.h"
#include "text/dates.h"
#include "ui/common/current_view.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/picture_format.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

using TValue = tables::Value;
using tables::WorkArea;

// Builds the client editor as a modal window, runs its event loop and saves, prints or clears the
// form. UPDATECLIENTDATABASE measures the window, publishes the control set through
// openClientEditor, builds the rows and buttons, and loads a client or resets the form. Buttons
// and keys mostly just set the shared status: a positive one starts the save sequence after the
// event is handled, zero keeps the window open and a negative one closes it. The control set must
// be published before any row is built, because the row builders fetch it from there. On closing,
// the menus, the window, the century setting, the background work and the table order are put back
// in turn.
constexpr int kWidth = 400;
constexpr int kCaptionX = kEditorCaptionX;
constexpr int kFieldX = kEditorFieldX;
constexpr int kIconX = 330;

// The text is kept in a dynamic property of the widget and not in Qt's own tool tip.
void setTip(QWidget* w, const std::string& text) { w->setProperty("helpLink", toQt(text)); }

// The look-up button's press and release: the frame drawn pressed, the look-up, raised again.
class LookUpPress : public QObject {
 public:
  // The button is the filter's parent and so deletes it. The page is only passed on to the
  // chooser.
  LookUpPress(QWidget* box, QWidget* page) : QObject(box), box_(box), page_(page) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // The tab handler disables the button while the second page is in front, and the look-up must
    // then not start.
    if (!box_->isEnabled()) return false;
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      CLICK();
      box_->setProperty("vtStyle", st::kRecessedBox);
      // The frame is set to its pressed style before the chooser is called. The later release
      // event raises it again.
      CLIENTCHOOSER(page_);
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      box_->setProperty("vtStyle", st::kRaisedBox);
      return true;
    }
    return false;
  }

 private:
  QWidget* box_;
  QWidget* page_;
};

// The defaults mean "nothing special": validation 0 attaches no check, bufferLength 0 sets no
// limit and an empty picture sets none.
struct FieldSpec {
  const char* name;
  Size size{190, 20};
  double validation = 0;
  int bufferLength = 0;  // the table field's width for names and addresses
  std::optional<TextKind> formalize;
  std::string picture;
  char type = 'C';
};

// Every field of the first page goes through here and shares the same left edge. Num Lock is
// switched on only for date fields, if the preference asks for it; the telephone fields get it
// afterwards in buildRows.
SLEPic* makeField(QWidget* page, int y, const FieldSpec& spec) {
  return makeEditorField(page, {.name = spec.name,
                                .pos = {kFieldX, y},
                                .size = spec.size,
                                .validation = spec.validation,
                                .bufferLength = spec.bufferLength,
                                .formalize = spec.formalize,
                                .picture = spec.picture,
                                .type = spec.type,
                                .autoNumLock = spec.type == 'D' && static_cast<bool>(prefs().lAutoNumLock)});
}

int tableWidth(std::string_view column) { return clientColumnWidth(column); }

void pressIfEnabled(QWidget* button) {
  // The button may be null. A disabled or hidden one is ignored, so a key cannot do what a click
  // could not.
  if (button && button->isEnabled() && button->isVisible()) PRESSBUTTON(button);
}

// The optional columns, looked for once per run.
void testColumns(ClientEditorState& state) {
  if (state.columnsTested) return;
  WorkArea& clients = clientsTable();
  state.lClientNotesField = clients.fieldIndex("Comments") >= 0;
  // An alert counts only together with the notes, so a table with an Alert column but no Comments
  // column has neither.
  state.lClientAlertField = state.lClientNotesField && clients.fieldIndex("Alert") >= 0;
  state.lPrefPhoneField = clients.fieldIndex("PrefPhone") >= 0;
  state.lEMailLocate = true;
  state.columnsTested = true;
}

// The window's height from the spouse rows and the user-defined fields.
int editorHeight(ClientEditorState& state) {
  const Settings& s = settings();
  // 480 is the height without spouse rows. The spouse data adds 105, which gives 585.
  int height = 480;
  if (s.Show_Spouse_Data) {
    height += 105;
  } else if (!s.aSpouseFields.empty() || !s.cSpouseDate.empty()) {
    // A spouse date alone still needs the row the substitutes start with.
    height += 30 + 25 * static_cast<int>(std::min<size_t>(s.aSpouseFields.size(), 2));
    if (!s.cSpouseDate.empty()) height += 25;
  }
  // Once the user-defined fields are found usable, they are not tested again at later openings.
  // Until then each opening logs the reason.
  if (!state.lClientFieldsInUse) {
    if (s.nClientFields == 0)
      DEBUG("Client Fields: No Fields Defined!", "R+/N");
    else if (clientsTable().fieldIndex("UserData") < 0)
      DEBUG("Client Fields: Database Does Not Support Custom Client Fields!", "R+/N");
    else
      state.lClientFieldsInUse = true;
  }
  if (state.lClientFieldsInUse) {
    // Must be computed before the height is raised in the next step. With 14 fields and a height
    // of 480 the extra is 350 + 180 - 480 = 50, and the window becomes 550 high.
    state.nFieldsExtraHeight = std::max(0, 25 * s.nClientFields + 180 - height);
    height = std::max(height, 25 * s.nClientFields + 200);
  }
  return height;
}

// Lives on the stack of UPDATECLIENTDATABASE for one opening. The button and menu handlers hold
// references into it, so it has to outlive the window.
struct EditorRun {
  ClientEditorControls c;
  bool closeAfterSave = false;
  bool* newClientAdded = nullptr;
};

void buildRows(ClientEditorControls& c, QWidget* page, int pageHeight, ClientEditorState& state) {
  const Settings& s = settings();
  const std::string& label = s.cClientLabel;
  // Rows are placed from the top down with y falling, as heights count from the bottom. Half of
  // the extra height goes above the rows: a page 420 high with 50 extra starts at 420 - 60 - 25 =
  // 335. The value stays a double so that an odd extra height is not rounded until a row is
  // placed.
  double y = pageHeight - 60 - state.nFieldsExtraHeight / 2.0;
  const auto row = [&] { return static_cast<int>(y); };
  state.aEditorRows = {y, 0};

  SETGETTITLE(page, kCaptionX, row(), s.Allow_Company_Names ? "Company/First Name" : "First Name");
  c.oFirstName = makeField(page, row(), {"oFirstName", {190, 20}, 1, tableWidth("FirstName"), TextKind::Name, {}});
  y -= 25;
  SETGETTITLE(page, kCaptionX, row(), label + " Last Name");
  c.oLastName = makeField(page, row(), {"oLastName", {190, 20}, 1.1, tableWidth("LastName"), TextKind::Name, {}});
  y -= 25;
  SETGETTITLE(page, kCaptionX, row(), label + (s.lIsUnitedKingdom ? " Road" : " Address"));
  c.oAddress1 = makeField(page, row(), {"oAddress1", {190, 20}, 1.2, tableWidth("Address1"), TextKind::Address, {}});
  // The rows below the first address line by country.
  for (const AddressRowStep& step : addressRowPlan(countryMode(s))) {
    // The step is the distance from the row above, so it is taken off before the row is built.
    y -= step.step;
    switch (step.row) {
      case AddressRow::Address2:
        c.oAddress2 = makeField(page, row(), {"oAddress2", {190, 20}, 1.2, tableWidth("Address2"), TextKind::Address, {}});
        break;
      case AddressRow::PostCode: PLACEZIPCODEGET(page, row()); break;
      case AddressRow::Town: placeTownList(page, row()); break;
      case AddressRow::ZipAndState:
        // The postal code comes first because PLACESTATEGET measures its width to place the state
        // beside it.
        PLACEZIPCODEGET(page, row());
        PLACESTATEGET(page, row());
        break;
      case AddressRow::City: PLACECITYGET(page, row()); break;
      case AddressRow::StateAndZip:
        PLACESTATEGET(page, row());
        PLACEZIPCODEGET(page, row());
        break;
    }
  }

  // The telephone fields are as wide as an empty number shows in its picture.
  const auto phoneWidth = [](const std::string& picture) {
    return static_cast<int>(8.75 * static_cast<double>(formatText("", picture).size()));
  };
  c.nPhoneOffSet = s.lIsUnitedKingdom ? 110 : 127;
  const int locateX = kFieldX + c.nPhoneOffSet;
  struct Phone {
    const char* caption;
    const char* name;
    // Points at the member of the control set, so that one loop can create all four fields and
    // store each in its place.
    SLEPic** field;
    int picture;
    double validation;
    // Null for the fax number, which therefore gets no Locate button.
    const char* tip;
  };
  const Phone phones[] = {
      {"Home Phone", "oDayPhone", &c.oDayPhone, 0, 41, " by Home Phone #"},
      {"Work Phone", "oBusPhone", &c.oBusPhone, 0, 41, " by Business Phone #"},
      {s.lIsAustralian ? "Mobile Phone" : "Cell Phone", "oCellPhone", &c.oCellPhone, 1, 42, " by Cellular Phone #"},
      {"Fax Number", "oFax", &c.oFax, 0, 41, nullptr}};
  for (int i = 0; i < 4; ++i) {
    const Phone& p = phones[i];
    y -= 25;
    SETGETTITLE(page, kCaptionX, row(), p.caption);
    const std::string& picture = s.aPhonePicture[static_cast<size_t>(p.picture)];
    *p.field = makeField(page, row(), {p.name, {phoneWidth(picture), 20}, p.validation, 0, std::nullopt, picture});
    (*p.field)->model().AutoNumLock = static_cast<bool>(prefs().lAutoNumLock);
    (*p.field)->setProperty("vtCargo", i + 1);
    if (p.tip) {
      // The pointer is copied because the handler runs long after the local table of telephones is
      // gone.
      SLEPic* field = *p.field;
      QPushButton* locate = makePushButton(page, {locateX, row()}, {50, 20}, "Locate", [field] { LOCATECLIENTBYPHONE(field); });
      locate->setObjectName(QString("oFindButton%1").arg(i + 1));
      setTip(locate, "Locate " + label + p.tip);
      c.oFindButton.push_back(locate);
    }
  }
  // The preference group stands where the Locate buttons do, from the fax row up.
  c.oPhonePreference = makeStatic(page, {locateX, row()}, {52, 95}, st::kText);
  c.oPhonePreference->setObjectName("oPhonePreference");
  if (state.lPrefPhoneField) {
    const char* letters[] = {"D", "B", "C", "F"};
    // The buttons are 25 apart like the rows: 77 belongs to the home phone at the top and 2 to the
    // fax at the bottom.
    const int ys[] = {77, 52, 27, 2};
    for (int i = 0; i < 4; ++i) {
      auto* b = new QRadioButton(toQt(" Pref."), c.oPhonePreference);
      b->setObjectName(QString("aPhonePreference%1").arg(i + 1));
      setPosAndSize(b, {3, ys[i]}, {45, 15});
      // Clicking a preference must not take the cursor out of the field being edited.
      b->setFocusPolicy(Qt::NoFocus);
      setTip(b, "Set as Preferred Contact Method");
      const std::string letter = letters[i];
      ClientEditorControls* cp = &c;
      QObject::connect(b, &QRadioButton::clicked, b, [cp, letter] { cp->cPhonePreference = TICK(letter); });
      c.aPhonePreference.push_back(b);
    }
  }
  c.oPhonePreference->hide();

  // When the e-mail field has a picture of its own, it moves below the separating line, next to
  // the spouse rows.
  if (!s.aEMailField.pictureSet) {
    y -= 25;
    SETGETTITLE(page, kCaptionX, row(), s.aEMailField.caption);
    // The field takes any address, also one longer than the column (61 characters in the table the
    // program makes): its check refuses that in words, where a field stopping at the column's
    // width would have the address stored cut short, another mailbox's.
    c.oEMail = makeField(page, row(),
                         {"oEMail", {190, 20}, 5, int(mail::kLongestMailAddress), std::nullopt, s.aEMailField.picture});
  }
  y -= 25;
  // The row of the date of birth is kept beside that of the first name, as the second of the two
  // stored rows.
  state.aEditorRows[1] = y;
  SETGETTITLE(page, kCaptionX, row(), "Date of Birth");
  c.oDOB = makeField(page, row(), {"oDOB", {90, 20}, 6, 0, std::nullopt, "99/99/9999", 'D'});
  setTip(c.oDOB, "Right\xFA" "Click for Calendar");
  if (!s.aEMailField.pictureSet && !c.oFindButton.empty()) {
    const std::string caption = "E\xFAMail Locate";
    SLEPic* email = c.oEMail;
    // The button is made without an action because its handler needs the button itself, which
    // exists only afterwards. Starting 30 further left with a width of 80, it ends level with the
    // Locate buttons, which are 50 wide.
    QPushButton* locate = makePushButton(page, {locateX - 30, row()}, {80, 20}, caption, {});
    locate->setFocusPolicy(Qt::StrongFocus);  // leaving the e-mail field for it allows a partial address
    QObject::connect(locate, &QPushButton::clicked, locate, [email, locate] { LOCATECLIENTBYEMAIL(email, locate); });
    locate->setObjectName("oFindButton4");
    locate->setProperty("vtCargo", toQt(caption));
    setTip(locate, "Locate " + label + " by E\xFAMail Address");
    c.oFindButton.push_back(locate);
  }

  if (s.Show_Spouse_Data || s.aEMailField.pictureSet || !s.aSpouseFields.empty() || !s.cSpouseDate.empty()) {
    // The line and its margins take 25. With the three spouse rows of 25 that makes 100 of the 105
    // that editorHeight adds.
    y -= 15;
    QWidget* line = makeStatic(page, {25, row()}, {currentSize(page).w - 50, 1}, st::kText);
    line->setAutoFillBackground(true);
    setBackground(line, clr::kBlack);
    y -= 10;
  }
  if (s.Show_Spouse_Data) {
    y -= 25;
    SETGETTITLE(page, kCaptionX, row(), "Spouse First Name");
    c.oSpouseFN = makeField(page, row(), {"oSpouseFN", {190, 20}, 7, tableWidth("SpouseFN"), TextKind::Name, {}});
    y -= 25;
    SETGETTITLE(page, kCaptionX, row(), "Spouse Last Name");
    c.oSpouseLN = makeField(page, row(), {"oSpouseLN", {190, 20}, 1.4, tableWidth("SpouseLN"), TextKind::Name, {}});
    c.oSpouseLN->setEnabled(false);
    y -= 25;
    SETGETTITLE(page, kCaptionX, row(), "Spouse DOB");
    c.oSpouseDOB = makeField(page, row(), {"oSpouseDOB", {90, 20}, 6, 0, std::nullopt, "99/99/9999", 'D'});
    setTip(c.oSpouseDOB, "Right\xFA" "Click for Calendar");
    c.oSpouseDOB->setEnabled(false);
  }
  if (s.aEMailField.pictureSet) {
    y -= 25;
    SETGETTITLE(page, kCaptionX, row(), s.aEMailField.caption);
    PLACEEMAILFIELD(page, {kFieldX, row()}, {190, 20});
  }
  if (!s.aSpouseFields.empty() || !s.cSpouseDate.empty()) {
    // PLACESPOUSEFIELDS works on a whole-number row of its own, and whatever that holds afterwards
    // becomes the current row.
    int spouseRow = row();
    PLACESPOUSEFIELDS(page, spouseRow);
    y = spouseRow;
  }
}

void buildButtons(EditorRun& run, QWidget* area, int height, ClientEditorState& state) {
  ClientEditorControls& c = run.c;
  const Settings& s = settings();
  const std::string& label = s.cClientLabel;
  // The handler only sets the status. The event loop sees it once the click is over and then runs
  // the save sequence, so the form is not reset from inside its own button's handler.
  c.oSaveButton = makePushButton(area, {12, 8}, {58, 30}, "~Save", [&state] { state.nStatus = CLICK(1); });
  c.oSaveButton->setObjectName("oSaveButton");
  setTip(c.oSaveButton, "Save New " + label + " Data");
  c.oSaveButton->setEnabled(false);
  c.oDeleteButton = makePushButton(area, {75, 8}, {58, 30}, "~Delete", [&c, &state] {
    // Deleting has its own routine and leaves the status alone. The window is read from the
    // control set at the moment of the click.
    CLICK();
    DELETECLIENTRECORD(c.oWindow, state.lIsNewClient);
  });
  c.oDeleteButton->setObjectName("oDeleteButton");
  setTip(c.oDeleteButton, "Delete " + label + " Record");
  c.oDeleteButton->setEnabled(false);
  c.oPrintButton = makePushButton(area, {138, 8}, {58, 30}, "~Print", [&c, &state] {
    state.nStatus = CLICK(1);
    // Printing is a save followed by a print: the status is the same as for Save, and this flag
    // makes runSaveSequence print once the record is stored.
    c.lSaveandPrint = true;
  });
  c.oPrintButton->setObjectName("oPrintButton");
  setTip(c.oPrintButton, "Print " + label + " Information\r\nRight\xFA" "Click To Print Envelope");
  c.oPrintButton->setEnabled(false);
  c.oClearButton = makePushButton(area, {201, 8}, {58, 30}, "C~lear", [&state] { state.nStatus = GETRESET(); });
  c.oClearButton->setObjectName("oClearButton");
  setTip(c.oClearButton, "Clear All Input Fields");
  c.oCancelButton = makePushButton(area, {264, 8}, {58, 30}, "~Cancel", [&state] { state.nStatus = CLICK(-1); });
  c.oCancelButton->setObjectName("oCancelButton");
  setTip(c.oCancelButton, "Cancel and Exit");
  for (QPushButton* b : {c.oSaveButton, c.oDeleteButton, c.oPrintButton, c.oClearButton, c.oCancelButton}) {
    // The buttons must be able to take the focus, because the loop presses a button on Enter only
    // when it is the target of the key.
    b->setFocusPolicy(Qt::StrongFocus);
    withoutMnemonicShortcut(b);
  }

  // The menus have no parent here, so UPDATECLIENTDATABASE deletes them itself after the loop.
  c.oSaveAsNewMenu = new Menu("SaveAsNew");
  c.oSaveAsNewMenu->addItem("Save as a New " + label, [&state] {
    state.nStatus = 1;
    // Marking the client as new sends the save through the duplicate question, which is skipped
    // for an existing client.
    state.lIsNewClient = true;
  });
  c.oPrintButtonMenu = new Menu();
  c.oPrintButtonMenu->addItem("Print Envelope", [] { PRINTCLIENTENVELOPE(); });

  if (state.lClientNotesField) {
    c.oComments = MAKEICONBUTTON(area, {kWidth - 59, 7}, {36, 34}, 1250, {}, 1, [&c, &state](Pos, QWidget* pressed) {
      EDITCLIENTNOTES(c.oWindow, pressed, state.nClientAlert, c.oSaveButton);
    }, "Click Here to Update " + label + " Notes");
    c.oComments->setObjectName("oComments");
    if (auto* icon = c.oComments->findChild<QWidget*>("notesIcon")) icon->setEnabled(false);
  } else {
    // Without a notes column the place of the notes button is taken by a plain picture that cannot
    // be pressed.
    makePictureStatic(area, {kWidth - 60, 8}, {35, 35}, st::kIcon, 1004);
  }
  (void)height;
}

// The first field of either page that still shows a refused value; nothing when none does.
QWidget* firstRefusedField(const ClientEditorControls& c) {
  for (QWidget* page : {c.oPage1, c.oPage2}) {
    // The second page exists only when user-defined fields are in use.
    if (!page) continue;
    // Visibility is judged relative to the page, so a refused field on the page that is behind the
    // other is found too, while one hidden on its own page is passed over.
    for (QWidget* w : page->findChildren<QWidget*>())
      if (w->isVisibleTo(page) && fieldMarked(w)) return w;
  }
  return nullptr;
}

// Brings the page of `field` to the front and puts the cursor into it.
void showField(const ClientEditorControls& c, QWidget* field) {
  const int page = c.oPage2 && c.oPage2->isAncestorOf(field) ? 1 : 0;
  // Changing the tab runs the tab handler, which puts the focus on that page's first field. The
  // wanted field must therefore get the focus after the change.
  if (auto* tabs = c.oWindow->findChild<QTabBar*>("oTabs"); tabs && tabs->currentIndex() != page)
    tabs->setCurrentIndex(page);
  field->setFocus(Qt::OtherFocusReason);
}

// A save refused before it begins: a field holds a value its check did not accept. Alt+S saves
// without leaving the field the cursor is in, so that field is checked here as leaving it would.
bool refusedFieldStopsSave(const ClientEditorControls& c) {
  // Only a picture field of this window is checked. The focus may be on a button or a list, which
  // has no such check.
  if (auto* f = qobject_cast<SLEPic*>(QApplication::focusWidget()); f && c.oWindow->isAncestorOf(f)) {
    if (const auto& check = f->model().RangeBlock) check(f->EditBuffer(), f->model());
  }
  QWidget* refused = firstRefusedField(c);
  if (!refused) return false;
  showField(c, refused);
  const std::string text = saveFailedText("A Field Shown in Pink Was Not Accepted:|Correct or Empty It, Then Save Again.");
  ClientEditorHooks& hooks = clientEditorHooks();
  // A replaced alert is used when one is set; otherwise the program's own message is shown.
  if (hooks.store.alert) hooks.store.alert(text);
  else ClientStoreHooks::program().alert(text);
  // Repeated after the message, which may have taken the focus away from the field.
  showField(c, refused);
  return true;
}

// Duplicate question, save, print; the loop's status afterwards.
void runSaveSequence(EditorRun& run, ClientEditorState& state) {
  ClientEditorHooks& hooks = clientEditorHooks();
  if (refusedFieldStopsSave(run.c)) {
    state.nStatus = 0;
    return;
  }
  // An existing client is not compared with others and goes straight on with 1. For a new one a
  // negative answer clears the form, 2 loads the record from the table and any other answer saves.
  const int answer = state.lIsNewClient ? hooks.isDuplicate() : 1;
  if (answer < 0) {
    state.nStatus = GETRESET();
    return;
  }
  if (answer == 2) {
    state.nStatus = LOADGETSFROMDATABASE();
    return;
  }
  bool added = false;
  ClientStore store(clientsTable(), hooks.store);
  const bool saved = store.SAVECLIENTDATA(editorForm(), state, added);
  // Reported even when the save failed, so the caller's flag always holds the result of the last
  // attempt.
  if (run.newClientAdded) *run.newClientAdded = added;
  if (!saved) {
    // The form keeps its contents and the window stays open, so the user can try again.
    state.nStatus = 0;
    return;
  }
  static int saves = 0;
  noteProcessEvent("client saved " + std::to_string(++saves));
  // Printing comes before the reset below, while the form still holds the saved client.
  if (run.c.lSaveandPrint) hooks.printClientData();
  if (run.closeAfterSave) return;  // the loop ends with the status still 1
  state.nStatus = GETRESET();
  run.c.lSaveandPrint = false;
}

}  // namespace

// Returns the pointer itself by reference, so that UPDATECLIENTDATABASE can set it on opening and
// clear it on closing. Everyone else has to expect null while no editor is open.
ClientEditorControls*& openClientEditor() {
  static ClientEditorControls* open = nullptr;
  return open;
}

ClientEditorControls* clientEditor() { return openClientEditor(); }

WorkArea& clientsTable() { return dataTables().select(kClientAlias); }

// Unlike the client table this one is optional: the result can be null, and callers then check a
// code by its picture.
WorkArea* postalCodeTable() { return dataTables().find(kZipCodeAlias); }

int clientColumnWidth(std::string_view column) {
  WorkArea& clients = clientsTable();
  const int i = clients.fieldIndex(column);
  // A missing column gives 0, which makeEditorField takes as no limit on the length.
  return i < 0 ? 0 : clients.field(i).width;
}

// The model's options, the length and the picture are all set before Create, so the control is
// created with them. The field check is attached last, to the finished field.
SLEPic* makeEditorField(QWidget* page, const EditorField& spec) {
  auto* f = new SLEPic(page, spec.pos, spec.size);
  f->setObjectName(spec.name);
  PictureFieldModel& m = f->model();
  m.WindAtK = spec.windAtK;
  m.HoldFormat = true;
  m.AutoNumLock = spec.autoNumLock;
  // Names and addresses are put into form only when the field has a text kind and the user's
  // preference allows it.
  m.Formalize = spec.formalize && static_cast<bool>(prefs().lFormalizeNames);
  if (spec.formalize) m.FormalizeKind = *spec.formalize;
  m.DataType = spec.type;
  if (spec.bufferLength > 0) f->SetBufferLength(spec.bufferLength);
  if (!spec.picture.empty()) f->SetPicture(spec.picture);
  f->Create();
  f->setFocusPolicy(Qt::StrongFocus);
  if (spec.validation != 0) attachFieldCheck(f, spec.validation);
  return f;
}

void withoutMnemonicShortcut(QAbstractButton* button) {
  // The Alt keys are the loop's own: Qt's mnemonic would press the button before the loop sees
  // the key, also while the loop has other plans for it.
  button->setShortcut(QKeySequence());
}

ClientEditorHooks ClientEditorHooks::program() {
  ClientEditorHooks h;
  // Each hook wraps a program function, so a caller can replace a single one. The store's hooks
  // are left unset here, which is why the refusal message tests for its alert first.
  h.refreshStop = [] { AUTOREFRESHSTOP(); };
  h.refreshStart = [] { AUTOREFRESHSTART(); };
  h.exchangeStop = [] { AUTOEXCHANGESTOP(); };
  h.exchangeStart = [] { AUTOEXCHANGESTART(); };
  h.isDuplicate = [] { return ISDUPLICATERECORD(); };
  h.printClientData = [] { PRINTCLIENTDATA(); };
  return h;
}

ClientEditorHooks& clientEditorHooks() {
  // One set for the whole run, returned by reference, so a replaced hook stays in force for later
  // openings.
  static ClientEditorHooks hooks = ClientEditorHooks::program();
  return hooks;
}

bool UPDATECLIENTDATABASE(QWidget* oOwner, bool lCloseAfterSave, bool* lNewClientAdded, std::string_view cClientCode) {
  const Settings& s = settings();
  ClientEditorState& state = clientEditorState();
  ClientEditorHooks& hooks = clientEditorHooks();
  WorkArea& clients = clientsTable();
  // The column tests come before the rows are built, because the preference buttons and the notes
  // button depend on their flags.
  testColumns(state);
  if (state.aPhoneLengths.empty()) state.aPhoneLengths = PHONESTRINGLENGTHS();
  // Besides the height this settles whether there are two pages and how much extra height they
  // have, and both are used below.
  const int height = editorHeight(state);

  // Date fields show four-digit years. The caller's century setting and table order are kept here
  // and put back at the end.
  const bool century = SETCENTURY(true);
  const size_t callerOrder = clients.orderNumber();

  // Declared before the window, so it is destroyed after it and the handlers' references stay
  // valid.
  EditorRun run;
  run.closeAfterSave = lCloseAfterSave;
  run.newClientAdded = lNewClientAdded;
  ClientEditorControls& c = run.c;
  const Size size{kWidth, height};
  auto window = std::make_unique<Dialog>(oOwner, CENTERPOS(size, desktopSize()), size, addModeTitle());
  Dialog& dialog = *window;
  dialog.setObjectName("ClientEditor");
  dialog.setWindowIcon(QIcon(picture(1004)));
  dialog.setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  dialog.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  dialog.setFixedSize(dialog.size());
  setFontName(&dialog, "8.Arial");
  dialog.onClose = [&] {
    // Closing by the title bar counts as Cancel. The dialog's own status is set as well, since the
    // event handler that copies it may not run again.
    state.nStatus = CLICK(-1);
    dialog.status = -1;
  };
  c.oWindow = &dialog;
  // Must come before the rows are built: PLACEZIPCODEGET and the other builders take their control
  // set from here.
  openClientEditor() = &c;
  state.oWindow = &dialog;
  QWidget* area = dialog.drawingArea();

  // Moves past the last record, so that no client is the current one while the empty form is
  // built.
  clients.goTo(clients.recCount() + 1);

  // The head bar with the look-up row.
  const std::string& label = s.cClientLabel;
  QWidget* head = makeStatic(area, {8, height - 74}, {kWidth - 25, 44}, st::kGroupBox);
  SETGETTITLE(head, kCaptionX, 8, label + " LookUp");
  c.oLookUpFrame = makeStatic(head, {kFieldX, 8}, {190, 20}, st::kRecessedBox);
  QWidget* hint = makeStatic(c.oLookUpFrame, {2, 2}, {186, 16}, st::kText, " Select to Find " + label);
  hint->setEnabled(false);
  QWidget* rect = makeStatic(head, {kIconX, 8}, {20, 20}, st::kRecessedRect);
  c.oLookUpButton = makeStatic(rect, {2, 2}, {16, 16}, st::kRaisedBox);
  c.oLookUpButton->setObjectName("oLookUpButton");
  makePictureStatic(c.oLookUpButton, {2, 2}, {12, 12}, st::kIcon, 1004);
  setTip(c.oLookUpButton, "Click to Browse " + label + " Database");

  // The page or the two tab pages.
  int pageHeight = height - 124;
  QTabBar* tabs = nullptr;
  if (state.lClientFieldsInUse) {
    pageHeight = height - 130;
    c.oPage1 = makeStatic(area, {8, 50}, {kWidth - 25, pageHeight}, st::kRecessedRect);
    c.oPage2 = makeStatic(area, {8, 50}, {kWidth - 25, pageHeight}, st::kRecessedRect);
    c.oPage1->setObjectName("oPage1");
    c.oPage2->setObjectName("oPage2");
    // Both pages fill the same rectangle, so only one may be visible at a time.
    c.oPage2->hide();
    tabs = new QTabBar(area);
    tabs->setObjectName("oTabs");
    tabs->addTab(toQt(label + " Information"));
    tabs->addTab(toQt(s.cClientTabLabel));
    // The tabs stand inside the pages' height, over their top, below the head bar.
    setPosAndSize(tabs, {8, 50 + pageHeight - 22}, {kWidth - 25, 22});
    tabs->raise();
  } else {
    c.oPage1 = makeStatic(area, {8, 50}, {kWidth - 25, pageHeight}, st::kGroupBox);
    c.oPage1->setObjectName("oPage1");
  }
  c.oLookUpButton->installEventFilter(new LookUpPress(c.oLookUpButton, c.oPage1));
  buildRows(c, c.oPage1, pageHeight, state);
  buildButtons(run, area, height, state);
  if (state.lClientFieldsInUse) {
    c.oCustomFields.clear();
    PLACECLIENTFIELDS(c.oPage2, c.oCustomFields);
    // Connected only after the tabs were added, because Qt reports a change of the current tab
    // when the first one goes in. The references it captures are valid until the window is
    // destroyed below.
    QObject::connect(tabs, &QTabBar::currentChanged, tabs, [&](int index) {
      const bool first = index == 0;
      // The look-up loads into the first page, so its button works only while that page is in
      // front.
      c.oLookUpButton->setEnabled(first);
      c.oPage1->setVisible(first);
      c.oPage2->setVisible(!first);
      if (first) c.oFirstName->setFocus();
      else if (!c.oCustomFields.empty()) c.oCustomFields.front()->setFocus();
      state.nCurrentTab = TICK(first ? 1 : 2);
    });
  }
  state.nCurrentTab = 1;

  // A code not on file opens the empty form in add mode.
  bool loaded = false;
  // (By reading the table where the index was found damaged.)
  if (!cClientCode.empty()) loaded = seekClient(clients, PadR(cClientCode, 8));
  if (loaded) LOADGETSFROMDATABASE(false);
  else GETRESET();

  dialog.show();
  dialog.activateWindow();
  c.oFirstName->setFocus();
  DING();
  noteProcessEvent("client editor shown");
  // The automatic refresh and exchange rest while the window is open and start again after it has
  // closed.
  hooks.refreshStop();
  hooks.exchangeStop();

  // Set after loading or resetting, so that no status from those calls or from an earlier opening
  // starts a save or ends the loop.
  state.nStatus = 0;
  // Runs for each event: keys and right clicks are tried first, the rest goes to the normal
  // handling, and only then is the status looked at.
  dialog.exec([&](AppEvent& e) {
    bool consumed = false;
    QWidget* target = e.target;
    if (e.number == ev::kKeyboard) {
      const long k = e.mp1;
      // Keys count as used unless the last branch says otherwise. Esc leaves at once, Enter
      // presses the button it is aimed at, and Delete on the second page empties the selection of
      // a list.
      consumed = true;
      // Alt keys press only a button the user could press: a disabled one stays unpressed.
      if (k == ALT("S") || k == ALT("U")) pressIfEnabled(c.oSaveButton);
      else if (k == ALT("C")) pressIfEnabled(c.oCancelButton);
      else if (k == ALT("L")) pressIfEnabled(c.oClearButton);
      else if (k == ALT("P")) pressIfEnabled(c.oPrintButton);
      else if (k == ALT("D")) pressIfEnabled(c.oDeleteButton);
      else if (k == key::kEnter && qobject_cast<QPushButton*>(target)) pressIfEnabled(target);
      else if (k == key::kEsc) state.nStatus = -1;
      else if (k == key::kDelete && state.nCurrentTab == 2 && qobject_cast<QComboBox*>(target))
        static_cast<QComboBox*>(target)->setCurrentIndex(-1);
      else consumed = false;
    } else if (e.number == ev::kRbDown && target) {
      if (target == c.oDOB && c.oDOB->isEnabled()) {
        GETNEWDATE(c.oPage1, c.oDOB, "Enter " + label + " Date of Birth");
        consumed = true;
      } else if (target == c.oSpouseDOB && s.Show_Spouse_Data && c.oSpouseDOB->isEnabled()) {
        GETNEWDATE(c.oPage1, c.oSpouseDOB, "Enter Spouse Date of Birth");
        consumed = true;
      } else if (target == c.oSaveButton && c.saveAsNewOnRightClick && !s.IsViewOnly) {
        // Offered only while the control set allows it and the program is not in view-only mode.
        c.oSaveAsNewMenu->popUp(c.oSaveButton, e.pos);
        consumed = true;
      } else if (target == c.oPrintButton) {
        c.oPrintButtonMenu->popUp(c.oPrintButton, e.pos);
        consumed = true;
      }
    }
    // Button clicks are delivered here, so a status they set is seen by the next line within the
    // same event.
    if (!consumed) EventLoop::handle(e);
    if (state.nStatus > 0) runSaveSequence(run, state);
    // Copied after the save sequence, which turns the 1 of a refused or failed save back into 0
    // and so keeps the loop going.
    dialog.status = state.nStatus;
  });

  delete c.oSaveAsNewMenu;
  delete c.oPrintButtonMenu;
  // Cleared before the window is destroyed, so that code running during its destruction finds no
  // open editor.
  openClientEditor() = nullptr;
  state.oWindow = nullptr;
  // The window has to be gone before the focus goes back to the browser behind it.
  window.reset();
  if (QWidget* browse = CURRENTBROWSER()) giveFocus(browse);
  SETCENTURY(century);
  hooks.refreshStart();
  hooks.exchangeStart();
  clients.setOrder(callerOrder);
  noteProcessEvent("client editor closed");
  // True when the loop ended on a positive status, as after a successful save with
  // lCloseAfterSave. Cancel, Esc and closing the window leave -1 and give false.
  return state.nStatus > 0;
}

}  // namespace vt
