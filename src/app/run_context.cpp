#include "app/run_context.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/services.h"
#include "core/xstring.h"
#include "platform/tables/folder.h"
#include "text/normalise.h"

namespace vt {

namespace fs = std::filesystem;

RunState& runState() {
  static RunState state;
  return state;
}

std::string GETRELEASE() { return "1.55"; }
std::string GETBUILD() { return "9.12.14.01"; }

namespace {

std::string systemLoginName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name)
    return found->pw_name;
  for (const char* var : {"LOGNAME", "USER"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return {};
}

fs::path userDirectoryPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "Vantrel";
  fs::path home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    home = fs::temp_directory_path();
  }
  return home / ".local" / "share" / "Vantrel";
}

std::string systemHostName() {
  char buffer[256] = {};
  if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
  return buffer;
}

// The index files that Ctrl+Shift at start deletes so that the tables' opening rebuilds them.
struct IndexFile {
  const char* name;
  const char* trace;
};
constexpr IndexFile kIndexFiles[] = {
    {"Clients.CDX", "- Client Index Deleted"},
    {"VTLData.CDX", "- Schedule Index Deleted"},
    {"ZipCode.CDX", "- ZipCode Index Deleted"},
    {"CZipCode.CDX", "- Canadian ZipCode Index Deleted"},
    {"AZipCode.CDX", "- Australian ZipCode Index Deleted"},
    {"UZipCode.CDX", "- UK Post Code Index Deleted"},
    {"ToDoList.CDX", "- ToDo List Index Deleted"},
};

}  // namespace

std::string GETUSERNAME() { return PROPER(systemLoginName()); }

std::string USERDATAPATH(std::string_view name) {
  fs::path folder = userDirectoryPath();
  tables::makePrivateFolder(folder);
  if (name.empty()) return folder.string();
  return (folder / name).string();
}

std::string DATAPATHNAME() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

std::uint64_t volumeSerial(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_dev);
}

StartKeys currentKeysHeld() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return StartKeys::None;
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers() &
                                     (Qt::ShiftModifier | Qt::ControlModifier |
                                      Qt::AltModifier | Qt::MetaModifier);
  if (mods == Qt::NoModifier) return StartKeys::None;
  if (mods == Qt::ControlModifier) return StartKeys::Ctrl;
  if (mods == Qt::ShiftModifier) return StartKeys::Shift;
  if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) return StartKeys::CtrlShift;
  return StartKeys::Other;
}

bool ISKELVO(const std::string& commandLine, const fs::path& userDirectory,
             std::uint64_t localVolumeSerial, std::string_view host) {
  if (At("/NOKELVO", commandLine) > 0) {
    DEBUG("IsKelvo Override!");
    return false;
  }
  std::ifstream in(userDirectory / "Developer Stations.Txt", std::ios::binary);
  if (!in) return false;
  const std::string serial = localVolumeSerial ? std::to_string(localVolumeSerial) : std::string();
  const std::string hostUpper = Upper(host);
  std::string line;
  while (std::getline(in, line)) {
    std::string entry = Upper(AllTrim(StrTran(line, "\r", "")));
    if (entry.empty()) continue;
    if ((!serial.empty() && entry == serial) || (!hostUpper.empty() && entry == hostUpper))
      return true;
  }
  return false;
}

std::string userConfigFileName(std::string_view userName) {
  std::string name(userName);
  for (auto& c : name)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  for (size_t pos; (pos = name.find("..")) != std::string::npos;) name.replace(pos, 2, "__");
  return name + ".CFG";
}

RunEnvironment RunEnvironment::fromSystem(int argc, char** argv) {
  RunEnvironment env;
  for (int i = 1; i < argc; ++i) env.arguments.emplace_back(argv[i]);
  env.dataFolder = DATAPATHNAME();
  env.loginName = systemLoginName();
  env.userDirectory = userDirectoryPath();
  env.volumeSerialData = volumeSerial(env.dataFolder);
  env.volumeSerialLocal = volumeSerial("/");
  env.hostName = systemHostName();
  env.keysHeld = currentKeysHeld;
  return env;
}

void configureRunContext(const RunEnvironment& env) {
  auto keys = [&env] { return env.keysHeld ? env.keysHeld() : StartKeys::None; };
  RunState& rs = runState();

  std::string typed;
  for (const auto& a : env.arguments) {
    if (!typed.empty()) typed += ' ';
    typed += a;
  }
  rs.cCommandLineAsTyped = typed;
  rs.cCommandLine = Upper(typed);
  rs.cDataPathName = env.dataFolder.string();
  rs.cUserName = PROPER(env.loginName);
  rs.cUserDirectory = env.userDirectory.string();
  // A folder that cannot be made is the writers' problem, not the start's; one that is a link or
  // another account's is said at once (every copy the user makes would land there).
  if (!tables::makePrivateFolder(env.userDirectory) && refusedPrivateFolder(errno))
    ALERTBOX(nullptr, notOwnFolderText(env.userDirectory));
  rs.lIsNovellNetwork = false;
  rs.nVolumeSerialData = env.volumeSerialData;
  rs.nVolumeSerialLocal = env.volumeSerialLocal;
  rs.cHostName = env.hostName;
  rs.lIsLocalMode = env.volumeSerialData != 0 && env.volumeSerialData == env.volumeSerialLocal;
  rs.IsKelvo = ISKELVO(rs.cCommandLine, env.userDirectory, env.volumeSerialLocal, env.hostName);

  if (keys() == StartKeys::Ctrl || At("/DEBUG", rs.cCommandLine) > 0) DEBUGONOFF();

  DEBUG(rs.lIsLocalMode ? "Local Mode" : "Shared Mode", "G+/N");
  DEBUG("Data Directory=" + rs.cDataPathName, "G+/N");
  DEBUG("Program Directory=" + rs.cUserDirectory, "G+/N");

  if (keys() == StartKeys::CtrlShift) {
    DEBUGONOFF(true);
    DEBUG();
    for (const auto& index : kIndexFiles)
      if (tables::removeAnyCase(env.dataFolder / index.name)) DEBUG(index.trace, "R+/N");
  }

  rs.cUserConfigFile = (env.dataFolder / "UserData" / userConfigFileName(rs.cUserName)).string();

  NamedValues loaded;
  std::error_code ec;
  if (keys() == StartKeys::Shift && fs::remove(rs.cUserConfigFile, ec) && !ec) {
    DEBUG("- User Preferences Reset", "R+/N");
  } else {
    // Another account's link or pipe under the user's name, or a file far too large to be the
    // user's preferences: the start goes on with the defaults, and the next save puts a file of
    // the user's own in its place.
    int error = 0;
    loaded = readNamedValues(rs.cUserConfigFile, &error);
    if (readWasRefused(error)) ALERTBOX(nullptr, unreadFileText(rs.cUserConfigFile, error));
  }
  prefs() = prefsFromNamedValues(loaded, rs.IsKelvo);
}

}  // namespace vt
