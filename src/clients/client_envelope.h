#pragma once
// The envelope of one client: the name and postal address printed as a block at the configured
// offset on a landscape page from the envelope tray, optionally turned by quarter turns.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "platform/print/print_surface.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

// The address block of the current client record: name, first address line, the second line
// when not empty, the city line. Nothing when the last name, the first address line, the city or
// the postal code is empty, or the state outside the United Kingdom.
std::optional<std::vector<std::string>> envelopeBlock(const tables::WorkArea& clients, bool unitedKingdom);

// Where each line of the block goes, last line (the city line) first: it stands at the offset in
// inches turned into 0.1 mm, and each earlier line 60 further along y, or along x when the block
// is turned by 1 or 3 quarter turns.
struct EnvelopeLine {
  PrintPoint at;
  std::string text;
};
std::vector<EnvelopeLine> envelopeLines(const std::vector<std::string>& block, PrintOffset offset,
                                        int quarterTurns);

inline constexpr int kEnvelopeLineStep = 60;

// PRINTCLIENTENVELOPE: prints the envelope of the client of `cClientCode` (sought on the tag
// ClientCode; the table stays there) or of the current client. An incomplete address gives the
// notice "Incomplete Address Information!" and no job; a cancelled printer dialog nothing.
void PRINTCLIENTENVELOPE(std::optional<std::string_view> cClientCode = std::nullopt);
// The same on a given client table (the GUI thread's `Clients` above).
void PRINTCLIENTENVELOPE(tables::WorkArea& clients, std::optional<std::string_view> cClientCode);

}  // namespace vt
