#pragma once
// Finding a client already on file while a new one is typed: by a telephone number on the three
// telephone tags, or by a piece of an e-mail address with a scan of the client table that later
// presses continue ("Next Email") until it misses. A hit loads the client into the editor and is
// remembered by the client locator; a miss marks the field and whistles.

#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace vt::tables {
class WorkArea;
}

namespace vt {

class SLEPic;

// The record of the first client whose home, then business, then cell telephone begins with
// `digits`; 0 when none. The table stands on the hit (at its end after a miss); its order is
// kept.
uint32_t findClientByPhone(tables::WorkArea& clients, std::string_view digits);
// The record of the first client, in the table's order, whose e-mail address contains `text` in
// any case, starting at the top (`after` 0) or after the record `after`; 0 when none. The table
// stands on the hit (at its end after a miss).
uint32_t findClientByEMail(tables::WorkArea& clients, std::string_view text, uint32_t after = 0);

// The text the running chain of e-mail searches looks for, and the record of its last hit.
std::string& cEMailSearch();
uint32_t& lastEMailHit();

// The actions of the "Locate" buttons of the open editor.
void LOCATECLIENTBYPHONE(SLEPic* field);
void LOCATECLIENTBYEMAIL(SLEPic* field, QWidget* button);

}  // namespace vt
