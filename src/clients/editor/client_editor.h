#pragma once
// The client editor: the one modal window in which a user adds, changes, saves as new, deletes and
// prints a client of the client table. Add mode shows an empty form for a new client, update mode
// a stored client. The window builds its controls, runs its own event loop and, when a save is
// asked for, the save sequence (duplicate question, save, print); it keeps the auto-refresh and
// client-exchange threads stopped while it is open.
//
// The controls are published through clientEditor() while the window is open, so that the field
// rows, checks and look-ups built elsewhere reach them by name.

#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clients/client_store.h"
#include "platform/gui/geometry.h"

class QAbstractButton;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace vt {

class Dialog;
class Menu;
class SLEPic;

// The controls of the open editor, by the names the editor's operations use.
struct ClientEditorControls {
  Dialog* oWindow = nullptr;
  QWidget* oPage1 = nullptr;
  QWidget* oPage2 = nullptr;  // only with the custom client fields
  QTabWidget* tabs = nullptr;
  QWidget* oLookUpFrame = nullptr;
  QWidget* oLookUpButton = nullptr;  // the raised box around the look-up icon
  SLEPic* oFirstName = nullptr;
  SLEPic* oLastName = nullptr;
  SLEPic* oAddress1 = nullptr;
  SLEPic* oAddress2 = nullptr;  // outside the United Kingdom
  SLEPic* oCity = nullptr;      // the city, or the county in the United Kingdom; not in Australia
  QComboBox* oTownList = nullptr;    // United Kingdom: the town list in the second address line's place
  QComboBox* oSuburbList = nullptr;  // Australia: the suburb list in the city's place
  SLEPic* oState = nullptr;
  SLEPic* oZipCode = nullptr;
  SLEPic* oDayPhone = nullptr;
  SLEPic* oBusPhone = nullptr;
  SLEPic* oCellPhone = nullptr;
  SLEPic* oFax = nullptr;
  std::vector<QPushButton*> oFindButton;  // home, work, cell "Locate"; 4 the e-mail look-up
  int nPhoneOffSet = 127;
  QWidget* oPhonePreference = nullptr;
  std::vector<QRadioButton*> aPhonePreference;  // home, work, cell, fax
  std::string cPhonePreference;
  SLEPic* oEMail = nullptr;
  SLEPic* oDOB = nullptr;
  QWidget* oComments = nullptr;  // the notes button; the notes text in commentsText
  std::string commentsText;
  // The stored client as the form was filled from it (update mode): what the save compares with.
  std::optional<ClientSnapshot> loadedClient;
  uint32_t loadedRecord = 0;  // its record
  SLEPic* oSpouseFN = nullptr;
  SLEPic* oSpouseLN = nullptr;
  SLEPic* oSpouseDOB = nullptr;
  QPushButton* oSaveButton = nullptr;
  Menu* oSaveAsNewMenu = nullptr;
  QPushButton* oDeleteButton = nullptr;
  QPushButton* oPrintButton = nullptr;
  Menu* oPrintButtonMenu = nullptr;
  QPushButton* oClearButton = nullptr;
  QPushButton* oCancelButton = nullptr;
  std::vector<QWidget*> oCustomFields;
  // Whether a right click on Save opens the save-as-new menu (update mode, not view-only).
  bool saveAsNewOnRightClick = false;
  // The print request of the Print button, kept until a save succeeds.
  bool lSaveandPrint = false;
};

// The open editor's controls; nullptr while it is closed.
ClientEditorControls* clientEditor();

// What the editor calls that tests replace: the background threads' stop and start, the
// duplicate question, the client sheet, the store's hooks.
struct ClientEditorHooks {
  std::function<void()> refreshStop, refreshStart, exchangeStop, exchangeStart;
  std::function<int()> isDuplicate;      // ISDUPLICATERECORD
  std::function<void()> printClientData;  // PRINTCLIENTDATA
  ClientStoreHooks store;
  // Hooks left empty do what the program does.
  static ClientEditorHooks program();
};
ClientEditorHooks& clientEditorHooks();

// Opens the editor over `oOwner`, on the client `cClientCode` (update mode) or empty (add mode).
// With `lCloseAfterSave` a successful save closes it and the result is true; otherwise the form
// empties after each save for the next client. `lNewClientAdded` (when given) is true when the
// last save made a record; the client table then stands on it.
bool UPDATECLIENTDATABASE(QWidget* oOwner = nullptr, bool lCloseAfterSave = false,
                          bool* lNewClientAdded = nullptr, std::string_view cClientCode = {});

// Fills the form from the current client record into update mode; dings unless `quiet` is given.
int LOADGETSFROMDATABASE(std::optional<bool> quiet = std::nullopt);
// Empties the form into add mode.
int GETRESET();
// Runs the client look-up from inside the editor and loads the chosen client.
void CLIENTCHOOSER(QWidget* parent);
// A right-aligned, vertically centred caption at {x, y} of `parent`; returns y.
int SETGETTITLE(QWidget* parent, int x, int y, std::string_view caption, Size size = {110, 20});

// The form's values as the save writes them.
ClientForm editorForm();

// The editor's title in add mode and in update mode for a client code.
std::string addModeTitle();
std::string updateModeTitle(std::string_view clientId);

}  // namespace vt
