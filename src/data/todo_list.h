#pragma once
// The user's private to-do list: one record per user in the to-do table (alias `ToDoList`) with the
// list window's last position and the items, kept in memory for the whole run. The list is read
// once at start-up; the list window changes the copy in memory and stores all of it, with its
// position, every time it closes.
//
// The position is the window's lower-left corner measured from the desktop's lower-left corner
// (x `Column`, y `Row`), as the program's geometry speaks it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/geometry.h"

namespace vt {

struct ToDoState {
  std::vector<std::string> aToDoItems;
  int nToDoItems = 0;
  Pos aToDoPos;
  // The user's record (0: none yet; the next store appends it).
  std::uint32_t recNo = 0;
  // The key the record is stored under.
  std::string key;
  // The stored list could not be read; it is kept on disk until the user changes the list.
  bool listUnreadable = false;
  bool changed = false;
};
ToDoState& toDoState();

// The record key of a user: the name cut to 16 characters, padded with "0" and upper-cased. A name
// shorter than 16 that ends in "0" is padded with blanks instead, so that "User10" and "User1" keep
// records of their own.
std::string toDoUserKey(std::string_view userName);
// The key as older stations wrote it for every name ("0" padding always).
std::string toDoZeroPaddedKey(std::string_view userName);

// The window's size and its centred position on a desktop.
inline constexpr Size kToDoWindowSize{300, 310};
Pos centredToDoPos(Size desktop);

// The title of an item: its first line laid out at 40 characters (a line break ends a line, a word
// that would run past 40 begins the next one, a longer word is cut at 40), without trailing
// blanks. The list shows as much of it as its width holds.
std::string toDoTitle(std::string_view text);
// A list entry: the bullet (character 249) and the title.
std::string toDoEntry(std::string_view text);

// The picture of the to-do buttons: 1023 for an empty list, 1024 otherwise.
int TODOLISTICON();

// Reads the user's list from the open to-do table into toDoState(); a user without a record gets
// one with the centred position and an empty list (one try; when it fails the next store appends).
void loadToDoList(std::string_view userName, Size desktop);

// Item changes of the list window and its editor (the count follows the list).
void addToDoItem(std::string text);
void setToDoItem(int index, std::string text);
void removeToDoItem(int index);

// Stores the list and the position in the user's record: the record lock is tried `tries` times,
// `pauseMs` apart. False when every try was refused (nothing written, nothing lost from memory);
// `refusal` (when given) then gets the words for a file of the table that another station held
// through the whole wait (see saveTroubleText), and stays empty for any other refusal.
struct ToDoStoreOptions {
  int tries = 20;
  int pauseMs = 500;
};
bool storeToDoList(ToDoStoreOptions options = {}, std::string* refusal = nullptr);

}  // namespace vt
