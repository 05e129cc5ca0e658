#include "app/prefs.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/system_log.h"
#include "core/xstring.h"
#include "platform/tables/folder.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileMark = "Vantrel Preferences 1";

// The eleven saved values and where each lives in Prefs.
struct NumberPref {
  const char* name;
  Shared<int> Prefs::*member;
  int fallback;
};
struct LogicalPref {
  const char* name;
  Shared<bool> Prefs::*member;
  bool fallback;
};
const NumberPref kNumberPrefs[] = {
    {"Restore_View", &Prefs::nCurrentView, 1},
    {"Restore_Person", &Prefs::nCurrentPerson, 1},
    {"Restore_Group", &Prefs::nActiveGroup, 1},
};
const LogicalPref kLogicalPrefs[] = {
    {"Restore_Printer", &Prefs::UseDefaultPrinter, true},
    {"Restore_Tips_Pref", &Prefs::ShowToolTips, true},
    {"Restore_Sound_Pref", &Prefs::Play_Sounds, true},
    {"Restore_Animation", &Prefs::Show_Animation, true},
    {"Restore_ShortCuts", &Prefs::Show_ShortCuts, true},
    {"Restore_AutoNumLock", &Prefs::lAutoNumLock, true},
    {"Restore_Formalize", &Prefs::lFormalizeNames, true},
    {"Restore_LargeFont", &Prefs::lUseLargeFont, false},
};

// Reads "<name> <type> <value>"; false for a line of another shape.
bool parseLine(std::string line, std::string& name, NamedValue& value) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t first = line.find(' ');
  if (first == std::string::npos || first == 0 || first + 2 > line.size()) return false;
  if (first + 2 < line.size() && line[first + 2] != ' ') return false;
  name = Upper(line.substr(0, first));
  char type = line[first + 1];
  std::string text = first + 3 <= line.size() ? line.substr(first + 3) : std::string();
  value = NamedValue{};
  value.type = type;
  switch (type) {
    case 'N': {
      if (text.empty()) return false;
      size_t used = 0;
      try {
        value.number = std::stod(text, &used);
      } catch (const std::exception&) {
        return false;
      }
      return used == text.size() && std::isfinite(value.number);
    }
    case 'L':
      if (text != "T" && text != "F") return false;
      value.logical = text == "T";
      return true;
    case 'C':
      value.text = text;
      return true;
    default:
      return false;
  }
}

}  // namespace

Prefs& prefs() {
  static Prefs p;
  return p;
}

NamedValues readNamedValues(const fs::path& file, int* error) {
  NamedValues values;
  // Only a regular file of a sensible size is read: a pipe planted under the name would hold the
  // start for ever, a huge file would be read whole at every start.
  std::string bytes;
  if (error) *error = 0;
  if (!tables::readRegularFile(file, bytes)) {
    if (error && errno != ENOENT) *error = errno;
    return values;
  }
  std::istringstream in(bytes);
  std::string line;
  if (!std::getline(in, line)) return values;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line != kFileMark) return values;
  while (std::getline(in, line)) {
    std::string name;
    NamedValue value;
    if (parseLine(line, name, value)) values[name] = value;
  }
  return values;
}

Prefs prefsFromNamedValues(const NamedValues& values, bool developerMode) {
  Prefs p;
  for (const auto& pref : kNumberPrefs) {
    int v = pref.fallback;
    if (auto it = values.find(Upper(pref.name)); it != values.end() && it->second.type == 'N') {
      double n = it->second.number;
      v = (n >= -1e9 && n <= 1e9) ? static_cast<int>(n) : pref.fallback;
    }
    p.*pref.member = v;
  }
  for (const auto& pref : kLogicalPrefs) {
    bool v = pref.fallback;
    if (auto it = values.find(Upper(pref.name)); it != values.end() && it->second.type == 'L')
      v = it->second.logical;
    p.*pref.member = v;
  }
  // Only a damaged file gives these; the completion of the settings narrows them further.
  if (p.nCurrentView < 1 || p.nCurrentView > 3) p.nCurrentView = 1;
  if (p.nCurrentPerson < 1) p.nCurrentPerson = 1;
  if (p.nActiveGroup < 1) p.nActiveGroup = 1;
  p.UseDefaultPrinter = p.UseDefaultPrinter && !developerMode;
  return p;
}

bool writePreferences(const fs::path& file, const Prefs& p) {
  // "UserData" is the office's: every station's user saves there. It is opened without following
  // a link and the file written relative to it, so that a link another account puts in the
  // folder's place never takes the user's file elsewhere.
  const fs::path userData = file.parent_path();
  const fs::path dataFolder = userData.has_parent_path() ? userData.parent_path() : fs::path(".");
  const int data = ::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (data < 0) return false;
  const int folder = tables::makeSharedFolderAt(data, userData.filename().string(), dataFolder);
  ::close(data);
  if (folder < 0) return false;
  std::ostringstream out;
  out << kFileMark << "\r\n";
  for (const auto& pref : kNumberPrefs) out << pref.name << " N " << int(p.*pref.member) << "\r\n";
  for (const auto& pref : kLogicalPrefs)
    out << pref.name << " L " << (bool(p.*pref.member) ? 'T' : 'F') << "\r\n";
  // The user's own choices, in the office's folder: no other account reads them.
  const bool written = replaceFileWhole(folder, file.filename().string(), out.str(), 0600);
  ::close(folder);
  return written;
}

}  // namespace vt
