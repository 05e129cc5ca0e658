#pragma once
// Operations of the client editor that are built with the client look-ups
// (duplicates, deletion, notes, look-up list, envelope) and the printed client sheet. The editor
// calls them by these names; until they are built each does the least that keeps the editor
// sound, described at each.

#include <string>
#include <string_view>

#include "platform/gui/geometry.h"

class QWidget;

namespace vt {

class SLEPic;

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

}  // namespace vt
