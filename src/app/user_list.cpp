#include "app/user_list.h"

#include <chrono>
#include <thread>

#include "app/run_context.h"
#include "core/xstring.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

using tables::Value;
using tables::WorkArea;

namespace {

constexpr int kLockTries = 10;
constexpr int kLockPause = 100;  // hundredths of a second

// Deleted records visible while the list is read or written; afterwards the area's locks are
// released and the visibility is what it was.
class ListRecordScope {
 public:
  explicit ListRecordScope(WorkArea& area) : area_(area), hidden_(area.deletedHidden()) {
    area_.setDeletedHidden(false);
  }
  ~ListRecordScope() {
    try {
      area_.unlock();
    } catch (...) {
      // the handle keeps no lock it could not release
    }
    area_.setDeletedHidden(hidden_);
  }
  ListRecordScope(const ListRecordScope&) = delete;
  ListRecordScope& operator=(const ListRecordScope&) = delete;

 private:
  WorkArea& area_;
  bool hidden_;
};

// Positions on the list record: by key on the person-code order when it is the active one,
// otherwise by reading the table.
bool findListRecord(WorkArea& area) {
  if (tables::IndexOrder* order = area.activeOrder();
      order && Upper(order->tagName()) == "BYACCT")
    return area.seek(Value(kUserListKey));
  return area.locate("AcctID == \"%UsrName\"");
}

// The list as stored. A list whose text cannot be read for good (a crash or a bad copy tore its
// memo) names nobody: it holds only who is using the program now, so the next sign-in writes it
// anew, and no station is kept from starting by it.
std::string listText(WorkArea& area) {
  try {
    const Value v = area.get("Schedule");
    return v.isText() ? v.text() : std::string();
  } catch (const tables::TableError& e) {
    if (e.code() != tables::TableErrc::CorruptMemo) throw;
    return std::string();
  }
}

// Locks the current record with the list's bounded retries.
bool lockListRecord(WorkArea& area) {
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    if (area.rlock()) return true;
    userListPause()(kLockPause);
  }
  return false;
}

bool sameName(std::string_view a, std::string_view b) { return Upper(AllTrim(a)) == Upper(AllTrim(b)); }

}  // namespace

std::string stationText(std::uint64_t volumeSerial) {
  std::string digits = std::to_string(volumeSerial);
  if (digits.size() > 12) digits = digits.substr(digits.size() - 12);
  return PadL(digits, 12, '0') + ";";
}

std::string stationText() { return stationText(runState().nVolumeSerialLocal); }

std::string userListEntry(std::string_view user, std::string_view station) {
  return std::string(user) + " (" + SubStr(station, 9, 4) + ");";
}

std::vector<std::string> userListEntries(std::string_view text) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find(';', start);
    const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!piece.empty()) entries.emplace_back(piece);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return entries;
}

std::string userListEntryName(std::string_view entry) {
  const size_t open = entry.rfind(" (");
  return std::string(open == std::string_view::npos ? entry : entry.substr(0, open));
}

bool userListHasUser(std::string_view text, std::string_view user) {
  for (const std::string& e : userListEntries(text))
    if (sameName(userListEntryName(e), user)) return true;
  return false;
}

std::string userListWithout(std::string_view text, std::string_view entry) {
  const std::vector<std::string> gone = userListEntries(entry);
  if (gone.size() != 1) return std::string(text);
  const std::string goneName = userListEntryName(gone[0]);
  const std::string goneStation = gone[0].substr(goneName.size());
  std::string kept;
  for (const std::string& e : userListEntries(text)) {
    const std::string name = userListEntryName(e);
    if (sameName(name, goneName) && e.substr(name.size()) == goneStation) continue;
    kept += e + ";";
  }
  return kept;
}

void LOGINUSERNAME(WorkArea& schedule, std::string_view station) {
  const std::string& user = runState().cUserName;
  const std::string entry = userListEntry(user, station);
  ListRecordScope scope(schedule);
  if (!findListRecord(schedule)) {
    // A failed append (another station appending all the while) leaves the list for the next start.
    if (!schedule.appendBlank()) return;
    schedule.put("AcctID", Value(kUserListKey));
    schedule.put("Schedule", Value(entry));
    schedule.deleteRecord();
    return;
  }
  if (userListHasUser(listText(schedule), user)) return;
  if (!lockListRecord(schedule)) return;
  // The lock re-read the record: another station may have written meanwhile.
  const std::string text = listText(schedule);
  if (!userListHasUser(text, user)) schedule.put("Schedule", Value(text + entry));
}

void LOGOUTUSERNAME(WorkArea& schedule, std::string_view station) {
  const std::string entry = userListEntry(runState().cUserName, station);
  ListRecordScope scope(schedule);
  if (!findListRecord(schedule)) return;
  const std::string before = listText(schedule);
  if (userListWithout(before, entry) == before) return;
  if (!lockListRecord(schedule)) return;
  schedule.put("Schedule", Value(userListWithout(listText(schedule), entry)));
}

std::string activeUsersText(WorkArea& schedule) {
  ListRecordScope scope(schedule);
  return findListRecord(schedule) ? listText(schedule) : std::string();
}

std::function<void(int)>& userListPause() {
  static std::function<void(int)> pause = [](int hundredths) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * hundredths));
  };
  return pause;
}

}  // namespace vt
