/*
 * Passes the views' reads and writes of schedule days to a ScheduleStore, and their client lookups
 * to a directory made for the one call. Every schedule call goes through store(), whose alert hook
 * keeps the text in refusal_ until takeRefusal() hands it over and empties it.
 */
#include "views/common/ui/open_tables.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/services.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "ui/fields/picture_format.h"

namespace vt {

std::optional<std::string> OpenScheduleStore::readDay(std::string_view personCode, Date date) {
  return store().readDay(personCode, date);
}

StoredDay OpenScheduleStore::readShownDay(std::string_view personCode, Date date) {
  return store().readShownDay(personCode, date);
}

void tellUnreadableShown(QWidget* window, const std::vector<UnreadableDay>& days) {
  if (days.empty()) return;
  // The text is built now, as the caller's list may be gone when the timer fires; the QPointer
  // turns null if the window is destroyed first.
  QTimer::singleShot(0, [owner = QPointer<QWidget>(window), text = unreadableDaysText(days, "Not Shown")] {
    alertOverWindow(owner, text, 1004, "Whistle.Wav");
  });
}

StoreOutcome OpenScheduleStore::storeDay(std::string_view personCode, Date date, std::string_view text,
                                         const std::string* expectedStamp) {
  // Drops what an earlier call left, so that takeRefusal() does not tell an old refusal after this
  // store.
  refusal_.clear();
  return store().storeDay(personCode, date, text, expectedStamp);
}

StoreOutcome OpenScheduleStore::replaceDay(std::string_view personCode, Date date, std::string_view text,
                                           const std::string& expectedStamp) {
  refusal_.clear();
  return store().replaceDay(personCode, date, text, expectedStamp);
}

ScheduleStore& OpenScheduleStore::store() {
  tables::WorkArea& area = dataTables().select(kScheduleAlias);
  // The store is bound to one work area: it is kept while the alias gives that same area and made
  // again when the address differs.
  if (!store_ || &store_->table() != &area) {
    StoreHooks hooks;
    hooks.alert = [this](const std::string& text) { refusal_ = text; };
    store_ = std::make_unique<ScheduleStore>(area, std::move(hooks));
  }
  return *store_;
}

bool OpenClientDirectory::find(std::string_view clientId, ClientFacts& out) {
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  // While the client table is not open no client is found, and out stays untouched.
  if (!clients) return false;
  return ClientTableDirectory(*clients, clientOptions()).find(clientId, out);
}

bool OpenClientDirectory::stillNamed(std::string_view clientId, std::string_view name) {
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  return clients && clientStillOnFile(*clients, clientId, name);
}

ClientTableDirectory::Options OpenClientDirectory::clientOptions() {
  return ClientTableDirectory::Options::from(
      settings(), [](std::string_view number, std::string_view picture) { return formatText(number, picture); });
}

}  // namespace vt
