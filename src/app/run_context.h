#pragma once
// The run context: what a run knows about itself before the settings file is read. The command
// line, the data folder, the user, this machine's own folder, whether the data lie on this
// machine's own disk, developer mode, and the keys held while the program starts.
//
// One process-wide instance, filled once by `configureRunContext` at start (tests assign their
// own). Only the GUI thread changes it afterwards, and only `Debugging` (the console switch) and
// `IsKelvo` (switched off again by the settings); those two are read by every thread, so they are
// relaxed atomics that copy like plain values.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// A value one thread changes and others read: an atomic that copies and assigns like a plain
// value, so the structs that hold it stay plain structs.
template <class T>
class Shared {
 public:
  Shared(T value = T{}) : value_(value) {}  // NOLINT: converts like the plain value it stands for
  Shared(const Shared& other) : value_(other.load()) {}
  Shared& operator=(const Shared& other) {
    store(other.load());
    return *this;
  }
  Shared& operator=(T value) {
    store(value);
    return *this;
  }
  operator T() const { return load(); }  // NOLINT
  T load() const { return value_.load(std::memory_order_relaxed); }
  void store(T value) { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_;
};

struct RunState {
  // The program's parameters joined by blanks and upper-cased; switches are found anywhere in it.
  std::string cCommandLine;
  // The same text in the case it was typed, byte for byte at the same positions (upper-casing
  // keeps lengths): the arguments of "/RESTORE:" and "/LOAD:" are paths, case-sensitive here.
  std::string cCommandLineAsTyped;
  // The data folder: the current folder at start, absolute, never case-changed.
  std::string cDataPathName;
  // The login name of the process owner, proper-cased.
  std::string cUserName;
  // This machine's own folder for the program (no trailing separator), created when missing.
  std::string cUserDirectory;
  // True while the debug console is open.
  Shared<bool> Debugging{false};
  bool lIsNovellNetwork = false;
  // True when the data folder lies on the file system that holds "/".
  bool lIsLocalMode = false;
  // Developer mode.
  Shared<bool> IsKelvo{false};
  // The user's preference file: <data folder>/UserData/<user>.CFG.
  std::string cUserConfigFile;
  // Identity of the file system holding the data folder and of the one holding "/" (the
  // "volume serial numbers" of the data drive and of the local drive); 0 when unknown.
  std::uint64_t nVolumeSerialData = 0;
  std::uint64_t nVolumeSerialLocal = 0;
  // This machine's host name (a station identifier besides the local volume serial).
  std::string cHostName;
};

// The process-wide run context.
RunState& runState();

// The combination of modifier keys held, each test true only for its exact combination.
enum class StartKeys { None, Ctrl, Shift, CtrlShift, Other };

// What configureRunContext reads of the machine; fromSystem() gathers the real values, tests
// build their own.
struct RunEnvironment {
  std::vector<std::string> arguments;  // the program's parameters, without the program name
  std::filesystem::path dataFolder;    // the current folder at start
  std::string loginName;               // before proper-casing
  std::filesystem::path userDirectory;
  std::uint64_t volumeSerialData = 0;
  std::uint64_t volumeSerialLocal = 0;
  std::string hostName;
  // Read at each of the start-up key tests.
  std::function<StartKeys()> keysHeld;

  static RunEnvironment fromSystem(int argc, char** argv);
};

// The platform answers the start-up needs (each small, each usable on its own).
std::string GETUSERNAME();  // the login name of the process owner, proper-cased (PROPER)
// The program's own folder on this machine: $XDG_DATA_HOME/Vantrel, by default
// ~/.local/share/Vantrel, created when missing (a failure is ignored). With a name: that file in it.
std::string USERDATAPATH(std::string_view name = {});
// The current folder, absolute, as the file system spells it.
std::string DATAPATHNAME();
// The "volume serial number" of the file system holding `path` (its device id); 0 when unknown.
std::uint64_t volumeSerial(const std::filesystem::path& path);
// The modifier keys held right now (none without a GUI).
StartKeys currentKeysHeld();

// Developer mode: false when the command line holds "/NOKELVO"; otherwise true only when the text
// file "Developer Stations.Txt" in this machine's own folder has a line naming this station, by
// its local volume serial number (decimal) or its host name, blanks around it and case ignored.
bool ISKELVO(const std::string& commandLine, const std::filesystem::path& userDirectory,
             std::uint64_t localVolumeSerial, std::string_view hostName);

// The preference file's name for a user: the name byte for byte, except that path separators, NUL
// and ".." (which would leave the folder) become "_".
std::string userConfigFileName(std::string_view userName);

// The first stretch of the start-up configuration: fills runState() from the environment, opens
// the debug console for Ctrl or "/DEBUG", traces the mode and folders, deletes the index files for
// Ctrl+Shift, and restores the eleven preferences into prefs() (Shift alone deletes the user's
// preference file instead). The settings' defaults and the settings file come after it.
void configureRunContext(const RunEnvironment& env);

// Release and build texts of this program.
std::string GETRELEASE();
std::string GETBUILD();

}  // namespace vt
