#pragma once
// The values of the office's own client fields, kept together in the client's `UserData` column:
// one piece per position 1 to 15, each piece followed by the separator byte 219, the string cut
// right after the separator that follows the last value (fifteen separators when every value is
// empty). Numbers are kept with three decimals, dates as text in the current date format, a
// multiple choice as its option number. No widgets here: the slot summary and the mail texts
// format stored values through CLIENTFIELDFORMAT.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

inline constexpr char kClientFieldSeparator = '\xDB';
inline constexpr int kClientFieldPositions = 15;

// The piece of `userData` at `position` (1 to 15); empty when there is none.
std::string userDataPiece(std::string_view userData, int position);
// The stored string of fifteen pieces.
std::string joinUserData(const std::array<std::string, kClientFieldPositions>& pieces);
// A number as its piece: three decimals, no leading blanks; empty for 0.
std::string userDataNumber(double value);
// A typed value as a piece can hold it: the separator byte becomes a blank.
std::string userDataText(std::string_view typed);

// The first definition of `aClientFields` with `position`; nothing when there is none.
std::optional<CustomField> CLIENTFIELDARRAY(int position);
std::optional<CustomField> clientFieldDefinition(const std::vector<CustomField>& fields, int position);
// The value at `position` of `userData` formatted for reading ("* Error *" without a usable
// definition), after its caption and ": " with `withLabel`.
std::string clientFieldFormat(std::string_view userData, const std::vector<CustomField>& fields, int position,
                              bool withLabel);
// The same for the current record of the calling thread's client table.
std::string CLIENTFIELDFORMAT(int position, bool withLabel = false);

}  // namespace vt
