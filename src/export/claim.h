#pragma once
// A kept appointment's claim for the outside billing program: up to four diagnosis codes moved up
// to fill gaps, and one CSV line appended to the claim file "Vantrel.AXF" of the exchange folder,
// which several stations and the billing program share.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/date.h"
#include "data/table_defs.h"

namespace vt::exporting {

// BUBBLEUP, one pass: an empty code followed by a code takes it and every later one, the last
// becoming empty; the pass never steps back.
void BUBBLEUP(std::array<std::string, 4>& codes);

// The claim line: client code, the date in the current format, the four codes, the notes (line
// breaks as "|") and the user; each value trimmed and quoted (a quote inside doubled), CR LF at
// the end.
std::string claimLine(std::string_view clientCode, Date date, const std::array<std::string, 4>& codes,
                      std::string_view notes, std::string_view user);

// How WRITETOEZCLAIM tries: attempts, the pause between them, the cue of a failed try.
struct ClaimTries {
  int attempts = 20;
  std::function<void()> failedTry;  // the clink and the pause
};

using vt::kClaimFileName;

// WRITETOEZCLAIM's writing: appends `line` to "<folder>/Vantrel.AXF" in one write under a lock on
// the whole file, creating the file only when none exists (a station that loses that race opens
// the other's file on its next try). A create, open or lock refused is a failed try. An empty
// folder is refused at once, and so is a link or pipe under the file's name. `trace` gets "Created ..."/"Updated ..." or the failure.
bool appendClaimLine(const std::string& folder, std::string_view line, const ClaimTries& tries,
                     const std::function<void(const std::string&)>& trace, std::string_view clientLabel,
                     std::string_view clientCode);

}  // namespace vt::exporting
