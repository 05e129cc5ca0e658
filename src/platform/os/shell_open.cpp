#include "platform/os/shell_open.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/program_path.h"

namespace vt {

namespace {

// The opener by its full path: started by its bare name it would be looked for in the working
// folder, the shared data folder, wherever PATH holds a relative entry.
QString openerProgram() { return QString::fromStdString(findOnPath("xdg-open")); }

}  // namespace

bool openWithDesktop(const QString& target) {
  const QString program = openerProgram();
  if (target.isEmpty() || program.isEmpty()) return false;
  return QProcess::startDetached(program, QStringList{target});
}

void openWithDesktop(const QString& target, std::function<void()> failed) {
  const QString program = openerProgram();
  // Owned by the application until it ends, so one still running at the end is not lost.
  auto* opener = new QProcess(QCoreApplication::instance());
  opener->setProgram(program);
  opener->setArguments({target});
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  // Either signal may come first, and a process that cannot start reports only the error.
  auto report = std::make_shared<std::function<void()>>(std::move(failed));
  auto fail = [report] {
    if (*report) std::exchange(*report, {})();
  };
  QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, fail](QProcess::ProcessError e) {
    if (e != QProcess::FailedToStart) return;
    fail();
    opener->deleteLater();
  });
  QObject::connect(opener, &QProcess::finished, opener, [opener, fail](int code, QProcess::ExitStatus status) {
    if (code != 0 || status != QProcess::NormalExit) fail();
    opener->deleteLater();
  });
  if (target.isEmpty() || program.isEmpty()) {
    delete opener;
    fail();
    return;
  }
  opener->start();
}

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Whether `program` (a name or a path) is an executable file; a name is looked for as the opener
// itself is, in the absolute entries of PATH.
bool onPath(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  return !findOnPath(program).empty();
}

// Whether a desktop application list names a program for web pages.
bool listsHtmlHandler(const std::filesystem::path& file) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("text/html=", 0) != 0) continue;
    for (const std::string& entry : split(line.substr(10), ';'))
      if (entry.find_first_not_of(" \t\r") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool webBrowserAvailable() {
  for (const std::string& entry : split(environment("BROWSER"), ':')) {
    const std::vector<std::string> words = split(entry, ' ');  // a program and its arguments
    if (!words.empty() && onPath(words.front())) return true;
  }
  // The graphical browsers the opener tries by name (text browsers need a terminal it has not).
  static const char* const kBrowsers[] = {"x-www-browser", "gnome-www-browser", "firefox", "firefox-esr",
                                          "iceweasel", "seamonkey", "mozilla", "epiphany", "konqueror",
                                          "chromium", "chromium-browser", "google-chrome", "google-chrome-stable",
                                          "microsoft-edge", "brave-browser", "opera", "vivaldi", "falkon"};
  for (const char* name : kBrowsers)
    if (onPath(name)) return true;
  // The desktop's application lists, user's first, as the opener's MIME lookup reads them.
  const std::string home = environment("HOME");
  std::string configHome = environment("XDG_CONFIG_HOME");
  if (configHome.empty() && !home.empty()) configHome = home + "/.config";
  std::string dataHome = environment("XDG_DATA_HOME");
  if (dataHome.empty() && !home.empty()) dataHome = home + "/.local/share";
  std::string configDirs = environment("XDG_CONFIG_DIRS");
  if (configDirs.empty()) configDirs = "/etc/xdg";
  std::string dataDirs = environment("XDG_DATA_DIRS");
  if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
  std::vector<std::filesystem::path> lists;
  for (const std::string& folder : split(configHome + ":" + configDirs, ':')) lists.push_back(std::filesystem::path(folder) / "mimeapps.list");
  for (const std::string& folder : split(dataHome + ":" + dataDirs, ':'))
    for (const char* name : {"mimeapps.list", "defaults.list", "mimeinfo.cache"})
      lists.push_back(std::filesystem::path(folder) / "applications" / name);
  for (const std::filesystem::path& list : lists)
    if (listsHtmlHandler(list)) return true;
  return false;
}

}  // namespace vt
