#pragma once
// The appointment editor's reading of the shared tables: the client table in name order for the
// type-ahead and the look-up list, the client notes and alert flag, and the stored days of the
// schedule table for the double-booking question. All on the calling thread's own work areas.

#include "editing/appointment/appointment_rules.h"

#include "clients/client_rows.h"

#include <optional>
#include <string>

namespace vt::tables {
class WorkArea;
}

namespace vt::appt {

// The client table in its `Name` order: seeks on the name tag, never a scan. Where the index is
// found damaged it is set aside (data/table_trouble.h), and the clients are then put in the name
// order by reading the table, the keys computed as the tag computes them (ClientRows::NameOrder),
// afresh for every seek: the table stands on the client found as it would on the index. So is a
// table opened without the tag.
class ClientTableCursor : public ClientCursor {
 public:
  explicit ClientTableCursor(tables::WorkArea& clients);
  bool seekName(std::string_view upperText) override;
  void skip(int n) override;
  bool atEnd() const override;
  std::string displayName() override;
  std::string code() override;
  uint32_t recordNumber() const override;
  tables::WorkArea& table() { return clients_; }
  // The first client in name order (the end of the table when there is none).
  void goTop();
  // The end of the table: no client.
  void toEnd();
  // Every client in name order, for a list.
  ClientRows rows();

 private:
  // Runs `onIndex` in the name order; an index found damaged on the way is set aside, and
  // `onTable` reads the table in its stead, as it does from then on (and for a table opened
  // without the tag).
  template <class OnIndex, class OnTable>
  auto inNameOrder(OnIndex&& onIndex, OnTable&& onTable) -> decltype(onIndex());
  // Without the index: the rows read from the table (made when none were), and the row the table
  // stands on in them (their size + 1 at its end; 0 for a client they lack).
  ClientRows& tableRows();
  int rowHere();
  // Puts the table on a row of the table's rows; outside them, at its end.
  void place(int row);

  tables::WorkArea& clients_;
  std::optional<ClientRows> rows_;
};

// The chosen client of the current record: {last name first, code}.
ClientChoice currentClient(tables::WorkArea& clients);
// Whether the table has the fields the client alert needs (`Alert` and `Comments`).
bool hasAlertFields(const tables::WorkArea& clients);
// The client's alert flag, the client sought by its code.
bool clientAlertSet(tables::WorkArea& clients, std::string_view code);

// The client notes as the notes editor changes them: {Comments, Alert}; written under a record
// lock of one try. False (nothing written) when the record is locked elsewhere or the client is
// not on file.
struct ClientNotes {
  std::string notes;
  bool alert = false;
  std::string name;  // first name, a blank, last name
};
std::optional<ClientNotes> readClientNotes(tables::WorkArea& clients, std::string_view code);
// Locks the client's record (one try) and calls edit; when it answers true, writes both fields.
// The lock is released whatever happens. False when the lock failed.
bool editClientNotes(tables::WorkArea& clients, std::string_view code,
                     const std::function<bool(ClientNotes&)>& edit);

}  // namespace vt::appt
