#include "editing/appointment/appointment_tables.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/xstring.h"
#include "data/lookups.h"
#include "data/table_trouble.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt::appt {

using tables::Value;
using tables::WorkArea;

namespace {

std::string text(const WorkArea& area, std::string_view name) {
  if (area.eof() || area.fieldIndex(name) < 0) return {};
  const Value v = area.get(name);
  return v.isText() ? v.text() : std::string();
}

// The name tag holds 24 characters: a longer text is sought by its first 24.
constexpr size_t kNameKeyWidth = 24;

}  // namespace

ClientTableCursor::ClientTableCursor(WorkArea& clients) : clients_(clients) {}

template <class OnIndex, class OnTable>
auto ClientTableCursor::inNameOrder(OnIndex&& onIndex, OnTable&& onTable) -> decltype(onIndex()) {
  bool tagged = false;
  for (size_t n = 1; n <= clients_.orderCount() && !tagged; ++n) tagged = Upper(clients_.order(n)->tagName()) == "NAME";
  if (tagged) {
    try {
      clients_.setOrder("Name");
      return onIndex();
    } catch (const tables::TableError& e) {
      if (!isDamagedIndex(e)) throw;
      setDamagedIndexAside(clients_, e);
    }
  }
  clients_.setOrder(0);
  return onTable();
}

ClientRows& ClientTableCursor::tableRows() {
  if (!rows_) rows_.emplace(clients_, ClientRows::NameOrder{});
  return *rows_;
}

int ClientTableCursor::rowHere() {
  if (clients_.eof()) return tableRows().size() + 1;
  if (const int row = tableRows().rowOf(clients_.recNo())) return row;
  // A client another station added since the rows were read.
  rows_.emplace(clients_, ClientRows::NameOrder{});
  return rows_->rowOf(clients_.recNo());
}

void ClientTableCursor::place(int row) {
  if (row >= 1 && row <= tableRows().size())
    clients_.goTo(tableRows().record(row));
  else
    toEnd();
}

bool ClientTableCursor::seekName(std::string_view upperText) {
  const std::string_view key = upperText.substr(0, std::min(upperText.size(), kNameKeyWidth));
  return inNameOrder([&] { return seekNameBesideTheIndex(clients_, key); },
                     [&] {
                       rows_.emplace(clients_, ClientRows::NameOrder{});
                       const int row = rows_->firstRowBeginning(key);
                       place(row);
                       return row > 0;
                     });
}

void ClientTableCursor::skip(int n) {
  inNameOrder(
      [&] {
        if (clients_.eof() && n < 0) {
          clients_.goBottom();
          return;
        }
        clients_.skip(n);
        if (clients_.bof()) clients_.goTop();
      },
      [&] {
        if (clients_.eof() && n < 0) return place(tableRows().size());
        place(std::max(1, rowHere() + n));
      });
}

void ClientTableCursor::goTop() {
  inNameOrder([&] { clients_.goTop(); }, [&] { place(1); });
}

void ClientTableCursor::toEnd() { clients_.goTo(clients_.recCount() + 1); }

ClientRows ClientTableCursor::rows() {
  return inNameOrder([&] { return ClientRows(clients_); }, [&] { return ClientRows(clients_, ClientRows::NameOrder{}); });
}

bool ClientTableCursor::atEnd() const { return clients_.eof(); }
std::string ClientTableCursor::displayName() { return CLIENTLASTNAMEFIRST(clients_); }
std::string ClientTableCursor::code() { return Trim(text(clients_, "ClientID")); }
uint32_t ClientTableCursor::recordNumber() const { return clients_.eof() ? 0 : clients_.recNo(); }

ClientChoice currentClient(WorkArea& clients) {
  if (clients.eof()) return {};
  return {CLIENTLASTNAMEFIRST(clients), Trim(text(clients, "ClientID")), clients.recNo()};
}

bool hasAlertFields(const WorkArea& clients) {
  return clients.fieldIndex("Alert") >= 0 && clients.fieldIndex("Comments") >= 0;
}

bool clientAlertSet(WorkArea& clients, std::string_view code) {
  if (!hasAlertFields(clients) || !seekClient(clients, code)) return false;
  const Value v = clients.get("Alert");
  return v.isLogical() && v.logical();
}

ScheduleDayScan::ScheduleDayScan(WorkArea& schedule) : schedule_(schedule) {}

void ScheduleDayScan::daysFrom(Date from, const std::function<bool(Date, std::string_view, std::string_view)>& fn) {
  const std::string first = DTOS(from);
  // The days visited on the index before it was found damaged, which the reading of the table
  // passes over.
  std::unordered_set<uint32_t> visited;
  try {
    if (!schedule_.indexesAside()) {
      schedule_.setOrder("ByDate");
      schedule_.seek(Value(first), true);
      while (!schedule_.eof()) {
        const Date d = STOD(text(schedule_, "ApptDate"));
        visited.insert(schedule_.recNo());
        if (!fn(d, Trim(text(schedule_, "AcctID")), text(schedule_, "Schedule"))) break;
        schedule_.skip();
      }
      schedule_.setOrder("ByAcct");
      return;
    }
  } catch (const tables::TableError& e) {
    // An index damaged under the running station: the days are read without it from now on.
    if (!isDamagedIndex(e)) throw;
    setDamagedIndexAside(schedule_, e);
  }
  // Without the index the records are read in the table's own order and visited in the date
  // order's (date, person, record), as the walk on the index would have met them.
  schedule_.setOrder(0);
  std::vector<std::pair<std::string, uint32_t>> dated;
  for (schedule_.goTop(); !schedule_.eof(); schedule_.skip()) {
    std::string key = text(schedule_, "ApptDate") + text(schedule_, "AcctID");
    if (key >= first && !visited.contains(schedule_.recNo())) dated.emplace_back(std::move(key), schedule_.recNo());
  }
  std::sort(dated.begin(), dated.end());
  for (const auto& [key, record] : dated) {
    schedule_.goTo(record);
    if (!fn(STOD(key.substr(0, 8)), Trim(text(schedule_, "AcctID")), text(schedule_, "Schedule"))) break;
  }
}

std::optional<ClientNotes> readClientNotes(WorkArea& clients, std::string_view code) {
  if (!seekClient(clients, code)) return std::nullopt;
  ClientNotes n;
  n.notes = text(clients, "Comments");
  if (clients.fieldIndex("Alert") >= 0) {
    const Value v = clients.get("Alert");
    n.alert = v.isLogical() && v.logical();
  }
  n.name = AllTrim(text(clients, "FirstName")) + " " + AllTrim(text(clients, "LastName"));
  return n;
}

bool editClientNotes(WorkArea& clients, std::string_view code, const std::function<bool(ClientNotes&)>& edit) {
  // The notes are read once the record is locked, so that what another station stored before is
  // what the user edits, and nothing stored meanwhile is written over.
  if (!seekClient(clients, code) || !clients.rlock()) return false;
  const uint32_t record = clients.recNo();
  std::optional<ClientNotes> notes = readClientNotes(clients, code);
  if (!notes || clients.recNo() != record) {
    clients.unlock(record);
    return false;
  }
  try {
    if (edit(*notes)) {
      clients.goTo(record);
      clients.put("Comments", Value(notes->notes));
      if (clients.fieldIndex("Alert") >= 0) clients.put("Alert", Value(notes->alert));
    }
  } catch (...) {
    clients.unlock(record);
    throw;
  }
  clients.unlock(record);
  return true;
}

}  // namespace vt::appt
