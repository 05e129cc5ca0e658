#pragma once
// The schedule and client tables of the GUI thread as the views' columns reach them: each call
// takes the table as it is open at that moment (the tables are opened again after jobs that
// rewrote them), so no work area is held across calls.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "views/common/client_table_directory.h"
#include "views/common/column_loader.h"
#include "views/common/schedule_store.h"

class QWidget;

namespace vt {

// A refusal the store would tell (a damaged memo file, a file another station holds, no record for
// a new day) is kept for the view, which shows the day as stored before it tells it.
class OpenScheduleStore final : public DayStore {
 public:
  std::optional<std::string> readDay(std::string_view personCode, Date date) override;
  StoredDay readShownDay(std::string_view personCode, Date date) override;
  StoreOutcome storeDay(std::string_view personCode, Date date, std::string_view text,
                        const std::string* expectedStamp) override;
  StoreOutcome replaceDay(std::string_view personCode, Date date, std::string_view text,
                          const std::string& expectedStamp) override;
  std::string takeRefusal() override { return std::exchange(refusal_, {}); }

 private:
  ScheduleStore& store();
  std::unique_ptr<ScheduleStore> store_;
  std::string refusal_;
};

// Tells the days a view's load found unreadable (ColumnView::cannotRead) over the view's window,
// once the event that loaded them is done: the view is drawn, with the days greyed, beneath it.
void tellUnreadableShown(QWidget* window, const std::vector<UnreadableDay>& days);

class OpenClientDirectory final : public ClientDirectory {
 public:
  bool find(std::string_view clientId, ClientFacts& out) override;
  bool stillNamed(std::string_view clientId, std::string_view name) override;
  // How client names and telephones are laid out, from the office's settings.
  static ClientTableDirectory::Options clientOptions();
};

}  // namespace vt
