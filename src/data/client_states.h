#pragma once
// The states a client's address may name, as the client editor checks them: in the United States
// without postal-code verification, the office's list of state codes; in the other countries with
// a state field, the states of the postal-code table when one is open, else that list. The United
// Kingdom's addresses have no state.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

struct Settings;
namespace tables {
class WorkArea;
}

// Whether `state` is a whole code on the tag State of the postal-code table.
bool stateOnPostalTable(std::string_view state, tables::WorkArea& table);
// Whether `state` is one of the ";"-separated codes of `codes`.
bool stateInCodeList(std::string_view state, std::string_view codes);

// Every state the client editor takes in this office, looked up now (a check of many values can
// go on once the postal-code table is closed); nothing when the office's addresses have no state.
std::optional<std::vector<std::string>> clientStates(const Settings& s);

}  // namespace vt
