// The to-do record, its start-up load and its store.

#include "data/todo_list.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/debug_console.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "data/table_trouble.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

using tables::Value;
using tables::ValueList;
using tables::WorkArea;

constexpr size_t kKeyWidth = 16;
constexpr size_t kLineWidth = 40;
constexpr int kMinPos = -999;
constexpr int kMaxPos = 9999;

WorkArea* toDoTable() { return dataTables().find(kToDoAlias); }

// The first record stored under `key`, searched from the top; 0 when none.
std::uint32_t findRecord(WorkArea& t, const std::string& key) {
  for (t.goTop(); !t.eof(); t.skip()) {
    const Value v = t.get("UserName");
    if (v.isText() && PadR(v.text(), kKeyWidth) == key) return t.recNo();
  }
  return 0;
}

Value storedList(const std::vector<std::string>& items) {
  ValueList list;
  list.reserve(items.size());
  for (const std::string& item : items) list.emplace_back(item);
  return Value(std::move(list));
}

int clampPos(int v) { return std::clamp(v, kMinPos, kMaxPos); }

// Reads list and position of the record the table stands on.
void readRecord(WorkArea& t, ToDoState& st) {
  st.aToDoItems.clear();
  st.listUnreadable = false;
  try {
    const Value v = t.get("ItemList");
    if (!v.isList()) throw tables::TableError(tables::TableErrc::BadValue, "not a list");
    for (const Value& item : v.list()) {
      if (!item.isText()) throw tables::TableError(tables::TableErrc::BadValue, "not a text");
      st.aToDoItems.push_back(item.text());
    }
  } catch (const tables::TableError& e) {
    st.aToDoItems.clear();
    st.listUnreadable = true;
    DEBUG(std::string("To-Do List Unreadable: ") + e.what(), "R+/N");
  }
  st.nToDoItems = static_cast<int>(st.aToDoItems.size());
  const Value x = t.get("Column");
  const Value y = t.get("Row");
  st.aToDoPos = {x.isNumber() ? static_cast<int>(x.number()) : 0, y.isNumber() ? static_cast<int>(y.number()) : 0};
}

// Writes the fields of the locked current record.
void writeRecord(WorkArea& t, const ToDoState& st, bool withList) {
  t.put("Column", Value(clampPos(st.aToDoPos.x)));
  t.put("Row", Value(clampPos(st.aToDoPos.y)));
  if (withList) t.put("ItemList", storedList(st.aToDoItems));
}

// A refused store's words for the user where another station holds a file of the table through
// the whole wait (saveTroubleText); nothing otherwise.
void tellHeld(const tables::TableError& e, std::string* refusal) {
  if (refusal && !heldFileOf(e).empty()) *refusal = saveTroubleText(e);
}

// Appends the user's record (one try); 0 when the append failed.
std::uint32_t appendRecord(WorkArea& t, ToDoState& st, std::string* refusal = nullptr) {
  try {
    if (!t.appendBlank()) return 0;
    const std::uint32_t recno = t.recNo();
    t.put("UserName", Value(st.key));
    writeRecord(t, st, true);
    t.unlock(recno);
    return recno;
  } catch (const tables::TableError& e) {
    DEBUG(std::string("To-Do List Not Appended: ") + e.what(), "R+/N");
    tellHeld(e, refusal);
    t.unlock();
    return 0;
  }
}

}  // namespace

ToDoState& toDoState() {
  static ToDoState state;
  return state;
}

std::string toDoZeroPaddedKey(std::string_view userName) {
  return Upper(PadR(userName.substr(0, std::min(userName.size(), kKeyWidth)), kKeyWidth, '0'));
}

std::string toDoUserKey(std::string_view userName) {
  if (userName.size() < kKeyWidth && !userName.empty() && userName.back() == '0')
    return Upper(PadR(userName, kKeyWidth, ' '));
  return toDoZeroPaddedKey(userName);
}

Pos centredToDoPos(Size desktop) {
  return {(desktop.w - kToDoWindowSize.w) / 2, (desktop.h - kToDoWindowSize.h) / 2};
}

std::string toDoTitle(std::string_view text) {
  std::string_view line = text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
  if (line.size() > kLineWidth) {
    // The last blank within the first 41 characters ends the first line; a longer word is cut.
    const size_t blank = line.substr(0, kLineWidth + 1).find_last_of(' ');
    line = line.substr(0, blank != std::string_view::npos && blank > 0 ? blank : kLineWidth);
  }
  return RTrim(line);
}

std::string toDoEntry(std::string_view text) { return std::string(1, static_cast<char>(249)) + toDoTitle(text); }

int TODOLISTICON() { return toDoState().nToDoItems == 0 ? 1023 : 1024; }

void loadToDoList(std::string_view userName, Size desktop) {
  ToDoState& st = toDoState();
  st = ToDoState{};
  st.key = toDoUserKey(userName);
  WorkArea* t = toDoTable();
  if (!t) return;
  if (std::uint32_t recno = findRecord(*t, st.key)) {
    st.recNo = recno;
    readRecord(*t, st);
    return;
  }
  // A blank-padded user's list may still stand under the zero-padded key of older stations: it is
  // read once and stored under the user's own key from now on.
  const std::string older = toDoZeroPaddedKey(userName);
  if (older != st.key) {
    if (findRecord(*t, older)) {
      readRecord(*t, st);
      st.listUnreadable = false;  // the old record stays as it is; the new one starts readable
      st.recNo = appendRecord(*t, st);
      if (st.recNo) t->goTo(st.recNo);
      return;
    }
  }
  st.aToDoPos = centredToDoPos(desktop);
  st.recNo = appendRecord(*t, st);
  if (st.recNo) t->goTo(st.recNo);
}

void addToDoItem(std::string text) {
  ToDoState& st = toDoState();
  st.aToDoItems.push_back(std::move(text));
  st.nToDoItems = static_cast<int>(st.aToDoItems.size());
  st.changed = true;
}

void setToDoItem(int index, std::string text) {
  ToDoState& st = toDoState();
  if (index < 0 || index >= static_cast<int>(st.aToDoItems.size())) return;
  st.aToDoItems[static_cast<size_t>(index)] = std::move(text);
  st.changed = true;
}

void removeToDoItem(int index) {
  ToDoState& st = toDoState();
  if (index < 0 || index >= static_cast<int>(st.aToDoItems.size())) return;
  st.aToDoItems.erase(st.aToDoItems.begin() + index);
  st.nToDoItems = static_cast<int>(st.aToDoItems.size());
  st.changed = true;
}

bool storeToDoList(ToDoStoreOptions options, std::string* refusal) {
  ToDoState& st = toDoState();
  WorkArea* t = toDoTable();
  if (!t || st.key.empty()) return false;
  const bool withList = !st.listUnreadable || st.changed;
  // The record as found at the load; found again by its key when the tables were opened anew.
  std::uint32_t recno = st.recNo;
  try {
    if (recno) {
      t->goTo(recno);
      const Value v = t->get("UserName");
      if (t->eof() || !v.isText() || PadR(v.text(), kKeyWidth) != st.key) recno = 0;
    }
    if (!recno) recno = findRecord(*t, st.key);
    if (!recno) {
      st.listUnreadable = false;
      st.recNo = appendRecord(*t, st, refusal);
      return st.recNo != 0;
    }
    // A station at work holds the table's lock for moments, one stopped in the middle of a save
    // throughout.
    bool tableHeld = true;
    for (int attempt = 0; attempt < std::max(1, options.tries); ++attempt) {
      if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(options.pauseMs));
      if (!t->rlock(recno)) {
        tableHeld = tableHeld && t->tableLockedElsewhere();
        continue;
      }
      t->goTo(recno);
      writeRecord(*t, st, withList);
      t->unlock(recno);
      st.recNo = recno;
      if (withList) st.listUnreadable = false;
      return true;
    }
    // The table's lock held at another station through every try takes the record's with it.
    if (tableHeld) tellHeld(t->lockRefusal(), refusal);
  } catch (const tables::TableError& e) {
    DEBUG(std::string("To-Do List Not Stored: ") + e.what(), "R+/N");
    tellHeld(e, refusal);
    t->unlock();
  }
  return false;
}

}  // namespace vt
