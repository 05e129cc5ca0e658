#pragma once
// Operations of the client editor that are built with the client fields (address rows by country,
// spouse and e-mail rows, field checks, the custom fields page) and the printed client sheet (the
// look-ups, duplicates, deletion, notes and envelope: client_lookups.h, client_envelope.h). The editor
// calls them by these names; until they are built each does the least that keeps the editor
// sound, described at each.

#include <string>
#include <string_view>

#include "clients/client_envelope.h"
#include "clients/editor/client_lookups.h"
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
// The outgoing exchange file: CLIENTEXCHANGEEXPORT in clients/client_exchange_file.h.
// The calendar for a date field: nothing chosen.
void GETNEWDATE(QWidget* parent, SLEPic* field, std::string_view title);

}  // namespace vt
