/*
 * Stands the client table on a record for the appointment editor and reads or writes that client's
 * name, code, notes and alert flag. Seeking and stepping go through inNameOrder, which hands the
 * step to the name tag or, failing that, to a row list kept in rows_. Both paths finish by
 * positioning the same work area, so the reading methods need not know which one ran. The
 * functions that take a code seek it themselves and so move the current record of the work area
 * they are given.
 */
#include "editing/appointment/appointment_tables.h"

#include <algorithm>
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
  // A missing field, a field that is not text and the end of the table all read as empty text, so
  // callers need no check of their own.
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
  // Looked up afresh on each call, because an earlier call may have set the index aside.
  for (size_t n = 1; n <= clients_.orderCount() && !tagged; ++n) tagged = Upper(clients_.order(n)->tagName()) == "NAME";
  if (tagged) {
    try {
      clients_.setOrder("Name");
      return onIndex();
    } catch (const tables::TableError& e) {
      // Only index damage leads on to the table path; any other table error goes to the caller.
      // onTable then does the whole step again, not just the rest of it.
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
  // Row 0 means the list lacks this record, so it is read once more below; a second miss is
  // returned as 0.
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
  // Without the cut, a longer text could match no key, since the keys end at 24 characters.
  const std::string_view key = upperText.substr(0, std::min(upperText.size(), kNameKeyWidth));
  return inNameOrder([&] { return seekNameBesideTheIndex(clients_, key); },
                     [&] {
                       rows_.emplace(clients_, ClientRows::NameOrder{});
                       const int row = rows_->firstRowBeginning(key);
                       // A miss gives row 0, which place turns into the end of the table, the same
                       // state a missed index seek must leave.
                       place(row);
                       return row > 0;
                     });
}

void ClientTableCursor::skip(int n) {
  inNameOrder(
      [&] {
        // From the end, a step back lands on the last client however large n is: both -1 and -5
        // give the last row.
        if (clients_.eof() && n < 0) {
          clients_.goBottom();
          return;
        }
        clients_.skip(n);
        if (clients_.bof()) clients_.goTop();
      },
      [&] {
        if (clients_.eof() && n < 0) return place(tableRows().size());
        // With 10 rows and the table on row 3, n = -5 gives -2, raised to row 1, while n = 20
        // gives 23, which place sends to the end.
        place(std::max(1, rowHere() + n));
      });
}

void ClientTableCursor::goTop() {
  inNameOrder([&] { clients_.goTop(); }, [&] { place(1); });
}

// One past the last record number is a position without a record, which the other methods see as
// eof.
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
  // Both fields must exist, so a table with Alert but no Comments never reports an alert.
  if (!hasAlertFields(clients) || !seekClient(clients, code)) return false;
  const Value v = clients.get("Alert");
  return v.isLogical() && v.logical();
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
  // Reading the notes seeks the code a second time; if that ends on another record, the lock held
  // is not the one for these notes.
  if (!notes || clients.recNo() != record) {
    clients.unlock(record);
    return false;
  }
  try {
    if (edit(*notes)) {
      // The callback may have moved the table, so it is put back on the locked record before the
      // fields are written.
      clients.goTo(record);
      clients.put("Comments", Value(notes->notes));
      if (clients.fieldIndex("Alert") >= 0) clients.put("Alert", Value(notes->alert));
    }
  } catch (...) {
    clients.unlock(record);
    throw;
  }
  clients.unlock(record);
  // True also when edit answered false and nothing was written: the result tells that the record
  // was locked and read.
  return true;
}

}  // namespace vt::appt
