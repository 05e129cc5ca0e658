#pragma once
// The client editor's look-ups and maintenance windows: the duplicate box, deleting the shown
// client, the icon button and the notes editor, the look-up list inside the editor with its
// type-ahead name field, the client card, the find-client dialog, the spare-records window and
// the postal-code maintenance dialog.

#include <functional>
#include <string>
#include <string_view>

#include "platform/gui/events.h"
#include "platform/gui/geometry.h"

class QWidget;

namespace vt {

class Browse;

// CONFIRMDUPLICATE: the modal duplicate box; 2 "~Display", 1 "~Yes", -1 "~No".
int CONFIRMDUPLICATE(QWidget* owner, const std::string& message);
// ISDUPLICATERECORD: the duplicate test on what the open editor's fields hold; 1 when nothing is
// found, else the box's answer.
int ISDUPLICATERECORD();

// DELETECLIENTRECORD: deletes the client the open editor shows (see clients/client_removal.h).
bool DELETECLIENTRECORD(QWidget* owner, bool lIsNewClient);

// MAKEICONBUTTON: a raised frame with an icon on the left and a caption on the right; a left press
// on either runs `press` (with the position and the static pressed) and shows the frame pressed
// until the release. The icon is the frame's first child (object name "notesIcon").
using IconPress = std::function<void(Pos pos, QWidget* pressed)>;
QWidget* MAKEICONBUTTON(QWidget* parent, Pos pos, Size size, int icon, std::string_view caption = {},
                        long captionColour = 1, IconPress press = {}, std::string_view help = {});
// The icon static of an icon button.
QWidget* iconOfIconButton(QWidget* frame);

// EDITCLIENTNOTES: the notes of the open editor's client in the text editor; saved notes stay in
// the editor (and switch the notes icon) until the client is saved.
void EDITCLIENTNOTES(QWidget* owner, QWidget* pressed, int& nClientAlert, QWidget* saveButton);

// CLIENTHELP: the look-up list over the editor's first page; true when a client was chosen (the
// client table stands on it).
bool CLIENTHELP(QWidget* page);

// CLIENTPEEK with a list, the position inside it and the pressed row: shows the client card of
// that row. Without them: closes a shown card that the event just received dismisses (a key, a
// left press, a wheel turn, or any event 3 seconds after showing). Both answer false.
bool CLIENTPEEK(Browse* list, Pos pos, int row);
bool CLIENTPEEK(const AppEvent& lastEvent);
// The shown card (nullptr when none), and the clock it is timed by (seconds; tests replace it).
QWidget* clientCard();
std::function<double()>& clientCardClock();

// FINDCLIENT: the find-client dialog; true when a client was chosen (the client table stands on
// it, in name order).
bool FINDCLIENT();

// ADDNULLCLIENTS: adds `nAddNullClients` spare retired records with a progress window.
void ADDNULLCLIENTS();
// The pause between two records and the window's closing pause (tests replace it).
std::function<void(int hundredths)>& spareRecordsPause();

// UPDATEZIPCODES: the postal-code maintenance dialog. CHECKZIPCODE, SAVEZIPCODE and CANCELORCLEAR
// are its controls' actions.
bool UPDATEZIPCODES();
bool CHECKZIPCODE(QWidget* codeField);
int SAVEZIPCODE();
int CANCELORCLEAR(QWidget* button, bool lClick = true);
// The postal-code table's lock and append pause between tries (tests replace it).
std::function<void(int hundredths)>& zipCodePause();

// Installs the operations the daily window's menus start: the envelope, the spare records, the
// postal codes, the find dialog and the client-exchange thread.
void installClientLookupOperations();

}  // namespace vt
