#pragma once
// The user's eleven view preferences and the per-user preference file that carries them from one
// run to the next ("UserData/<User>.CFG" in the data folder, shared by every station the user
// works at; read once at start, written once by the orderly quit).
//
// The file is a small text file of named values, ours alone:
//
//   Vantrel Preferences 1
//   Restore_View N 2
//   Restore_Printer L T
//
// The first line identifies the file; then one value a line: its name, a blank, its type letter
// (N number, L logical, C text), a blank and the value (a number in decimal, a logical as T or F,
// a text as it stands). Lines end in CR LF; a reader also takes LF alone. Names are matched
// without regard to case; names the reader does not know are ignored; a value whose type is not
// the expected one gives that preference its default. A file without the first line, or one that
// cannot be read, gives every default.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/run_context.h"

namespace vt {

// Changed by the GUI thread (menus, view changes), read by every thread (the sound switch, the
// tool tips), hence Shared.
struct Prefs {
  Shared<int> nCurrentView{1};  // 1 daily, 2 week, 3 group
  Shared<int> nCurrentPerson{1};
  Shared<int> nActiveGroup{1};
  Shared<bool> UseDefaultPrinter{true};
  Shared<bool> ShowToolTips{true};
  Shared<bool> Play_Sounds{true};
  Shared<bool> Show_Animation{true};
  Shared<bool> Show_ShortCuts{true};
  Shared<bool> lAutoNumLock{true};
  Shared<bool> lFormalizeNames{true};
  Shared<bool> lUseLargeFont{false};
};

// The process-wide preferences.
Prefs& prefs();

// One named value of the preference file.
struct NamedValue {
  char type = 'U';  // 'N', 'L' or 'C'
  double number = 0;
  bool logical = false;
  std::string text;
};

// Upper-cased name -> value. Empty for a missing, unreadable or foreign file.
using NamedValues = std::map<std::string, NamedValue>;

// `error` (when given) is set to why the file was not read (errno of tables::readRegularFile: a
// link, pipe or folder, a file past a few megabytes), 0 when it was or none is there.
NamedValues readNamedValues(const std::filesystem::path& file, int* error = nullptr);

// The eleven preferences from the loaded values: each takes its value when one of its name and
// type exists, else its default; a view outside 1..3 and a person or group below 1 become 1.
// `UseDefaultPrinter` is and-ed with not developer mode.
Prefs prefsFromNamedValues(const NamedValues& values, bool developerMode);

// Writes exactly the eleven "Restore_*" values, replacing the file (through a temporary file, so
// an interrupted write leaves the previous file). Creates the folder "UserData" when missing.
// False when the file could not be written.
bool writePreferences(const std::filesystem::path& file, const Prefs& p);

}  // namespace vt
