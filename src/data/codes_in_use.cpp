#include "data/codes_in_use.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "app/run_context.h"
#include "app/settings.h"
#include "app/system_log.h"
#include "core/xstring.h"
#include "data/client_codes.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "data/table_trouble.h"
#include "platform/tables/folder.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A character of a text that may stand in a code's prefix, with its capital form: what one of the
// program's code makers can put there (read in either case, as people type codes).
bool prefixByte(unsigned char c, unsigned char& capital) {
  capital = capitalByte(c);
  return client_codes::mayStandInAPrefix(capital);
}

uint64_t packed(const unsigned char* prefix, const char* digits) {
  uint64_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | prefix[i];
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(digits[i]);
  return v;
}

fs::path tableFile(const fs::path& folder, const char* table) {
  return tables::resolveCase(folder / (std::string(table) + ".DBF"));
}

// What left a gathering short, where it is known (see CodesInUse::unreadableDays and heldFile).
struct Shortfall {
  std::vector<CodesInUse::UnreadableDay> days;
  std::string held;
};

// A table or a record held at another station leaves the gathering short; `whole` becomes false.
void heldElsewhere(const tables::TableError& e, bool& whole, Shortfall& why) {
  if (!isInUseElsewhere(e)) return;
  whole = false;
  if (why.held.empty()) why.held = heldFileOf(e, true);
}

// The table to read, nullptr when there is none or it cannot be opened; `whole` becomes false
// when another station holds it.
std::unique_ptr<tables::WorkArea> openToRead(const fs::path& file, const char* alias, bool& whole, Shortfall& why) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return nullptr;
  try {
    return tables::WorkArea::open(file, alias, {.shared = true, .readOnly = true, .structuralIndex = false});
  } catch (const tables::TableError& e) {
    heldElsewhere(e, whole, why);
    return nullptr;
  }
}

std::string trimmedText(const tables::SequentialScan& scan, const char* field) {
  const int at = scan.fieldIndex(field);
  if (at < 0) return {};
  const tables::Value v = scan.fieldValue(at);
  return v.isText() ? Trim(v.text()) : std::string();
}

// The days that read wrong, each named in the system log once in the process: whoever looks after
// the office learns which day keeps new clients out, and what mends it.
void logUnreadableDays(const fs::path& dataFolder, const std::vector<CodesInUse::UnreadableDay>& days,
                       const std::string& words) {
  static std::mutex mutex;
  static std::set<std::string> logged;
  for (const CodesInUse::UnreadableDay& day : days) {
    {
      std::lock_guard lock(mutex);
      if (!logged.insert(dataFolder.string() + "|" + day.personCode + "|" + day.date).second) continue;
    }
    LOGFILEWRITE("The schedule of " + scheduleDayName(day.personCode, day.date) + " cannot be read (" + words +
                 "): no new client is given a code until Repair Databases leaves it out");
  }
}

// Every live day's text, read in the order of its place in the memo file (in place from the
// file's mapping where it has one; again from reads when the file shrank under the mapping
// meanwhile), through the station's own open schedule where it has one (a second handle of the
// table would be opened and closed at every new client's save). A day whose text reads wrong is
// read again from the file (see SequentialScan::memoBytes); one that still reads wrong, like a day
// that another station holds past the wait (stopped in the middle of its write), may book any
// code: the answer is false (a held day ends the pass: the days after it were not read).
bool addDays(CodesInUse& codes, const fs::path& dataFolder, std::string_view prefix, tables::WorkArea* open,
             Shortfall& why) {
  bool whole = true;
  std::unique_ptr<tables::WorkArea> own;
  if (!open) {
    own = openToRead(tableFile(dataFolder, kScheduleTable), "NamedDays", whole, why);
    if (!own) return whole;
  }
  tables::WorkArea& area = open ? *open : *own;
  const int text = area.fieldIndex("Schedule");
  if (text < 0) return true;
  CodesInUse pass;
  std::string damage;  // the engine's words for the first day that read wrong
  try {
    for (const bool inPlace : {true, false}) {
      pass = CodesInUse();
      whole = true;
      why.days.clear();
      tables::SequentialScan scan(area.table(), size_t(1) << 20, inPlace);
      scan.inMemoOrder(text);
      while (scan.next()) {
        if (scan.isDeleted()) continue;
        try {
          pass.addNamedIn(scan.memoBytes(text), prefix);
        } catch (const tables::TableError& e) {
          if (e.code() != tables::TableErrc::CorruptMemo) throw;
          whole = false;  // the other days still name theirs
          why.days.push_back({trimmedText(scan, "AcctID"), trimmedText(scan, "ApptDate")});
          if (damage.empty()) damage = e.what();
        }
      }
      // The codes of the pass that read the file's bytes.
      if (scan.intact()) break;
    }
  } catch (const tables::TableError& e) {
    heldElsewhere(e, whole, why);
  }
  logUnreadableDays(dataFolder, why.days, damage);
  codes = std::move(pass);
  return whole;
}

bool addToDoLists(CodesInUse& codes, const fs::path& dataFolder, std::string_view prefix, Shortfall& why) {
  bool whole = true;
  const std::unique_ptr<tables::WorkArea> area =
      openToRead(tableFile(dataFolder, kToDoTable), "NamedToDo", whole, why);
  if (!area || area->fieldIndex("ItemList") < 0) return whole;
  area->setDeletedHidden(true);
  try {
    for (area->goTop(); !area->eof(); area->skip()) {
      try {
        const tables::Value items = area->get("ItemList");
        if (!items.isList()) continue;
        for (const tables::Value& item : items.list())
          if (item.isText()) codes.addNamedIn(item.text(), prefix);
      } catch (const tables::TableError& e) {
        // A damaged list names nothing; the next user's may. One held by another station may name
        // any code.
        heldElsewhere(e, whole, why);
      }
    }
  } catch (const tables::TableError& e) {
    heldElsewhere(e, whole, why);
  }
  return whole;
}

// The claim file, read in pieces (it grows by a line a claim until the billing program takes
// them), never through a link and never waiting on a pipe.
void addClaims(CodesInUse& codes, const std::string& claimFolder, std::string_view prefix) {
  if (claimFolder.empty()) return;
  const int fd = tables::openRegularFile(fs::path(claimFolder) / kClaimFileName, O_RDONLY);
  if (fd < 0) return;
  std::string piece(size_t(1) << 16, '\0');
  std::string carried;  // the end of the last piece, where a code may go on into the next
  for (;;) {
    const ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n <= 0) break;
    carried.append(piece.data(), static_cast<size_t>(n));
    codes.addNamedIn(carried, prefix);
    carried.erase(0, carried.size() > 9 ? carried.size() - 9 : 0);
  }
  ::close(fd);
}

}  // namespace

CodesInUse CodesInUse::gather(const fs::path& dataFolder, const std::string& claimFolder, std::string_view prefix,
                              tables::WorkArea* schedule) {
  CodesInUse codes;
  Shortfall why;
  const bool days = addDays(codes, dataFolder, prefix, schedule, why);
  const bool lists = addToDoLists(codes, dataFolder, prefix, why);
  codes.whole_ = days && lists;
  codes.unreadable_ = std::move(why.days);
  codes.heldFile_ = std::move(why.held);
  addClaims(codes, claimFolder, prefix);
  return codes;
}

std::string CodesInUse::notWholeText(const std::string& refused) const {
  if (!heldFile_.empty()) return heldElsewhereText(heldFile_, HeldWhen::Saving);
  if (unreadable_.empty()) return {};
  const size_t others = unreadable_.size() - 1;
  const UnreadableDay& first = unreadable_.front();
  const std::string day = "The Schedule of " + scheduleDayName(first.personCode, first.date);
  const std::string unread =
      others == 0 ? day + " Cannot Be Read:|It May Book the Code a New Client Would Be Given."
                  : day + "|and of " + std::to_string(others) + (others == 1 ? " Other Day" : " Other Days") +
                        " Cannot Be Read:|They May Book the Code a New Client Would Be Given.";
  return refused + "|" + unread + "||" + kRepairDatabasesLine + "|Leaves " + (others == 0 ? "That Day" : "Those Days") +
         " Out, and New Clients Go In Again.";
}


CodesInUse CodesInUse::ofTheOffice(std::string_view prefix) {
  return gather(runState().cDataPathName, settings().cClientExchangeFolder, prefix, dataTables().find(kScheduleAlias));
}

void CodesInUse::addNamedIn(std::string_view text, std::string_view prefix) {
  const char* const data = text.data();
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    if (!isDigit(data[i])) {
      ++i;
      continue;
    }
    // A run of digits: its last four are a counter, and the four characters before them (before
    // a "-" in front of a run of four) a prefix.
    const size_t start = i;
    size_t end = i;
    while (end < size && isDigit(data[end])) ++end;
    i = end;
    if (end - start < 4) continue;
    const size_t counter = end - 4;
    size_t before = counter;
    if (counter == start && before > 0 && data[before - 1] == '-') --before;
    if (before < 4) continue;
    unsigned char capitals[4];
    bool fits = true;
    for (size_t k = 0; k < 4 && fits; ++k)
      fits = prefixByte(static_cast<unsigned char>(data[before - 4 + k]), capitals[k]);
    if (!fits) continue;
    if (prefix.size() == 4 && std::memcmp(capitals, prefix.data(), 4) != 0) continue;
    codes_.insert(packed(capitals, data + counter));
  }
}

bool CodesInUse::names(std::string_view code) const {
  if (code.size() != 8 || codes_.empty()) return false;
  return namesCapitals(code.substr(0, 4), code.substr(4));
}

bool CodesInUse::names(std::string_view prefix, int counter) const {
  if (prefix.size() != 4 || counter < 0 || counter > 9999 || codes_.empty()) return false;
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04d", counter);
  return namesCapitals(prefix, std::string_view(digits, 4));
}

bool CodesInUse::namesCapitals(std::string_view prefix, std::string_view digits) const {
  // Compared in capitals, as the texts are read.
  unsigned char capitals[4];
  for (size_t k = 0; k < 4; ++k) capitals[k] = capitalByte(static_cast<unsigned char>(prefix[k]));
  return codes_.count(packed(capitals, digits.data())) > 0;
}

}  // namespace vt
