#pragma once
// Operations of the client editor that are built with the client fields (address rows by country,
// spouse and e-mail rows, field checks, the custom fields page) and with the client look-ups
// (duplicates, deletion, notes, look-up list, envelope) and the printed client sheet. The editor
// calls them by these names; until they are built each does the least that keeps the editor
// sound, described at each.

#include <string>
#include <string_view>

#include "platform/gui/geometry.h"

class QWidget;

namespace vt {

class SLEPic;

// Address rows: the United States layout (city; state and postal code on one row). Each returns
// the y of the row it placed.
int PLACECITYGET(QWidget* page, int y);
int PLACESTATEGET(QWidget* page, int y);
int PLACEZIPCODEGET(QWidget* page, int y);
// The spouse substitutes and a repurposed e-mail row: plain text fields.
int PLACESPOUSEFIELDS(QWidget* page, int y);
int PLACEEMAILFIELD(QWidget* page, int y);
// The user-defined fields page: nothing on it.
void PLACECLIENTFIELDS();
// The field check when a field is left: the names rule the Save button (enabled while the first
// name holds text, never for a view-only user); other codes accept any entry.
bool SLEVALID(SLEPic* field, double nCode);
// The look-ups by telephone and by e-mail: nothing found.
void LOCATECLIENTBYPHONE(SLEPic* field);
void LOCATECLIENTBYEMAIL(SLEPic* field, QWidget* button);
// The duplicate question: no duplicate, add (1).
int ISDUPLICATERECORD();
// Deleting the shown client: refused with a clink.
bool DELETECLIENTRECORD(QWidget* owner, bool lIsNewClient);
// The outgoing exchange file: CLIENTEXCHANGEEXPORT in clients/client_stand_ins.h.
// The notes button: an icon button that shows icon 1250 and opens no editor.
QWidget* MAKEICONBUTTON(QWidget* parent, Pos pos, Size size, int icon);
void EDITCLIENTNOTES(QWidget* owner, QWidget* button, int& nClientAlert, QWidget* saveButton);
// The look-up list: nothing chosen.
bool CLIENTHELP(QWidget* parent);
// The envelope: refused with a clink.
void PRINTCLIENTENVELOPE();
// The calendar for a date field: nothing chosen.
void GETNEWDATE(QWidget* parent, SLEPic* field, std::string_view title);

}  // namespace vt
