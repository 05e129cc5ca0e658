#include "data/client_states.h"

#include <algorithm>

#include "app/settings.h"
#include "app/settings_text.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/tables/work_area.h"
#include "platform/tables/workspace.h"

namespace vt {

using tables::Value;
using tables::WorkArea;

namespace {

std::string stateOf(const WorkArea& table) {
  if (table.eof() || table.fieldIndex("State") < 0) return {};
  const Value v = table.get("State");
  return v.isText() ? Trim(v.text()) : std::string();
}

}  // namespace

bool stateOnPostalTable(std::string_view state, WorkArea& table) {
  if (table.orderCount() < 2) return false;
  const size_t order = table.orderNumber();
  table.setOrder(2);
  const bool found = table.seek(Value(std::string(state))) && stateOf(table) == state;
  table.setOrder(order);
  return found;
}

bool stateInCodeList(std::string_view state, std::string_view codes) {
  if (state.empty()) return false;
  size_t start = 0;
  while (start <= codes.size()) {
    const size_t end = std::min(codes.find(';', start), codes.size());
    if (AllTrim(codes.substr(start, end - start)) == state) return true;
    start = end + 1;
  }
  return false;
}

std::optional<std::vector<std::string>> clientStates(const Settings& s) {
  if (s.lIsUnitedKingdom) return std::nullopt;
  std::vector<std::string> states;
  const bool postalTable = s.lIsCanadian || s.lIsAustralian || s.lVerifyZipCodes;
  WorkArea* table = postalTable ? dataTables().find(kZipCodeAlias) : nullptr;
  if (table && table->orderCount() >= 2) {
    // The tag State holds each state once.
    const size_t order = table->orderNumber();
    const uint32_t record = table->recNo();
    table->setOrder(2);
    for (table->goTop(); !table->eof(); table->skip())
      if (std::string state = stateOf(*table); !state.empty()) states.push_back(std::move(state));
    table->setOrder(order);
    table->goTo(record);
    return states;
  }
  for (const std::string& code : splitCollapsing(s.cState_Codes, ";"))
    if (std::string state = AllTrim(code); !state.empty()) states.push_back(std::move(state));
  return states;
}

}  // namespace vt
