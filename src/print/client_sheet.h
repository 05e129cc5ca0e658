#pragma once
// The client data sheet: everything the office keeps about one client (name and code, address,
// telephones and e-mail, birth dates, spouse or the fields in its place, comments, the custom
// client fields) inside a ruled frame, with the product's name and today's date under it. A
// sheet longer than a page closes its frame and goes on in a new frame on the next page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "core/date.h"
#include "data/client_record.h"
#include "platform/print/print_surface.h"

class QWidget;

namespace vt {

// The sheet on an open presentation space (its own three fonts: Arial 12, 8 italic, 14 bold).
void layClientSheet(PrintSurface& ps, const ClientRecord& c, const Settings& s, const std::string& systemName,
                    Date today);

// The custom client field lines of a record, in the order of the definitions (the first
// `nClientFields`); an "O" field's value is printed as a paragraph under its caption, so its line
// is the caption alone and `paragraph` holds the value.
struct ClientFieldLine {
  std::string text;
  std::string paragraph;
};
std::vector<ClientFieldLine> clientFieldLines(const ClientRecord& c, const Settings& s);

// The sheet of the client booked in a slot, by the slot's key: a free slot, a task or a break
// gets the refusal cue and the alert that says the row holds no client; a client code not on file
// the alert "Can't Locate Record for <label> #code". (The views reach it through their operations
// by name.)
void PRINTCLIENTDATA(std::string_view key);
// The alert of a row without a client.
std::string noClientOnRowText(const Settings& s);
// The sheet of the client the client table stands on (the summary window and the client editor
// have made it current).
void PRINTCLIENTDATA();
// The sheet of a client record (after the choice above).
void printClientSheet(const ClientRecord& c);

// The client of a slot's key: nothing after the refusal cue (no client key) or the alert owned by
// `owner` (a code not on file).
std::optional<ClientRecord> slotClient(std::string_view key, QWidget* owner);
// The window of the widget that has the focus (the owner of a printout's alerts).
QWidget* focusWindow();

// The alert text of a client code without a record.
std::string cantLocateClientText(const std::string& key, const Settings& s);

}  // namespace vt
