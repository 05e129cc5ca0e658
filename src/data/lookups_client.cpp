#include <optional>
#include <vector>

#include "app/debug_console.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/xstring.h"
#include "data/client_record.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/records_beside_index.h"
#include "data/table_defs.h"
#include "data/table_seek.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

using tables::Value;
using tables::WorkArea;

std::string textField(const WorkArea& area, std::string_view name) {
  if (area.eof()) return {};
  const Value v = area.get(name);
  return v.isText() ? v.text() : std::string();
}

// The name of a task or break key; nothing for a client key.
std::optional<std::string> taskOrBreakName(std::string_view key) {
  if (key.find("%Task") != std::string_view::npos) return "Non\xFA" + settings().cClientLabel + " Task";
  if (key.find("%Break") != std::string_view::npos) return BREAKLABEL(key);
  return std::nullopt;
}

}  // namespace

bool seekClient(WorkArea& clients, std::string_view code) {
  const size_t controlling = clients.orderNumber();
  const bool found = seekOnTag(clients, "ClientCode", code, {"ClientID"});
  // (An index found damaged meanwhile was set aside: the table stays in its natural order.)
  if (!clients.indexesAside()) clients.setOrder(controlling);
  return found;
}

bool holdsClient(WorkArea& clients, std::string_view code, std::string_view name) {
  return !clients.eof() && !clients.deleted() && RTrim(textField(clients, "ClientID")) == code &&
         CLIENTLASTNAMEFIRST(clients) == name;
}

namespace {

// The client of `code` and `name` among the records the client-code tag lacks: one another dBase
// program appended without the index is listed (the lists read the table) but has no entry. Where
// the tag holds an entry for every record none is read; where it cannot tell, the table is read in
// its own order. Found so, the index is short of the table's records and is written anew from
// them, as a start does.
bool onFileBesideTheIndex(WorkArea& clients, std::string_view code, std::string_view name) {
  const size_t controlling = clients.orderNumber();
  size_t byCode = 0;
  for (size_t n = 1; n <= clients.orderCount() && byCode == 0; ++n)
    if (Upper(clients.order(n)->tagName()) == "CLIENTCODE") byCode = n;
  clients.setOrder(byCode);
  const std::optional<std::vector<RecordBesideTheIndex>> lacking =
      byCode > 0 ? recordsBesideTheIndex(clients) : std::nullopt;
  clients.setOrder(size_t(0));
  bool held = false;
  const auto holds = [&] { return RTrim(textField(clients, "ClientID")) == code && holdsClient(clients, code, name); };
  if (lacking) {
    for (auto r = lacking->begin(); r != lacking->end() && !held; ++r) {
      clients.goTo(r->record);
      held = holds();
    }
  } else {
    for (clients.goTop(); !clients.eof() && !held; clients.skip()) held = holds();
  }
  clients.setOrder(controlling);
  if (held) writeClientIndexAnew(clients, code);
  return held;
}

}  // namespace

bool writeClientIndexAnew(WorkArea& clients, std::string_view code) {
  DEBUG("Client " + std::string(code) + " is not in the index of its table: the index is written anew", "R+/N");
  if (clients.rebuildIndexesFromTable()) return true;
  DEBUG("The client index could not be written anew", "R+/N");
  return false;
}

bool clientStillOnFile(WorkArea& clients, std::string_view code, std::string_view name) {
  const uint32_t record = clients.recNo();
  const bool atEnd = clients.eof();
  bool held = false;
  if (!code.empty()) {
    if (seekClient(clients, code)) held = holdsClient(clients, code, name);
    else if (!clients.indexesAside()) held = onFileBesideTheIndex(clients, code, name);
  }
  clients.goTo(atEnd ? clients.recCount() + 1 : record);
  return held;
}

std::string clientChangedText(const std::string& shownName, std::string_view outcome) {
  const std::string who = !AllTrim(shownName).empty() ? "\"" + boxLiteral(AllTrim(shownName)) + "\""
                                                      : "The " + settings().cClientLabel + " Chosen";
  return who + "|Was Removed or Changed at Another Station.||" + std::string(outcome);
}

std::string CLIENTLASTNAMEFIRST(WorkArea& clients, std::optional<std::string_view> key, int style) {
  if (key) {
    if (auto name = taskOrBreakName(*key)) return *name;
    if (clients.eof() || textField(clients, "ClientID") != *key) {
      if (!seekClient(clients, *key)) return "* " + std::string(*key) + "*";
    }
  }
  return lastNameFirst(textField(clients, "FirstName"), textField(clients, "LastName"), style > 0);
}

std::string CLIENTLASTNAMEFIRST(std::optional<std::string_view> key, int style) {
  if (WorkArea* clients = dataTables().find(kClientAlias)) return CLIENTLASTNAMEFIRST(*clients, key, style);
  if (!key) return {};
  if (auto name = taskOrBreakName(*key)) return *name;
  return "* " + std::string(*key) + "*";
}

}  // namespace vt
