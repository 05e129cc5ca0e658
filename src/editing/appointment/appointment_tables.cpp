#include "editing/appointment/appointment_tables.h"

#include "core/xstring.h"
#include "data/lookups.h"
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

bool ClientTableCursor::seekName(std::string_view upperText) {
  clients_.setOrder("Name");
  return clients_.seek(Value(upperText.substr(0, std::min(upperText.size(), kNameKeyWidth))));
}

void ClientTableCursor::skip(int n) {
  if (clients_.eof() && n < 0) {
    clients_.goBottom();
    return;
  }
  clients_.skip(n);
  if (clients_.bof()) clients_.goTop();
}

bool ClientTableCursor::atEnd() const { return clients_.eof(); }
std::string ClientTableCursor::displayName() { return CLIENTLASTNAMEFIRST(clients_); }
std::string ClientTableCursor::code() { return Trim(text(clients_, "ClientID")); }
uint32_t ClientTableCursor::recordNumber() const { return clients_.eof() ? 0 : clients_.recNo(); }

ClientChoice currentClient(WorkArea& clients) {
  if (clients.eof()) return {};
  return {CLIENTLASTNAMEFIRST(clients), Trim(text(clients, "ClientID"))};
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
  schedule_.setOrder("ByDate");
  schedule_.seek(Value(DTOS(from)), true);
  while (!schedule_.eof()) {
    const Date d = STOD(text(schedule_, "ApptDate"));
    if (!fn(d, Trim(text(schedule_, "AcctID")), text(schedule_, "Schedule"))) break;
    schedule_.skip();
  }
  schedule_.setOrder("ByAcct");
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
