#include "ui/admin/desktop_links.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QStandardPaths>
#include <filesystem>
#include <sys/stat.h>

#include "platform/gui/file_dialogs.h"
#include "app/branding.h"
#include "app/configure.h"
#include "app/services.h"
#include "app/system_log.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/mapi/desktop_mail.h"
#include "platform/os/shell_open.h"
#include "ui/common/file_helpers.h"
#include "ui/common/mail_program_notice.h"
#include "ui/common/sound_cues.h"

namespace vt::admin {

namespace {

constexpr const char* kProductName = "Vantrel Appointment Manager";

// A value of the string kind: backslash, tab, line breaks and a leading blank escaped, so no text
// can end the line or change the entry.
std::string escapeValue(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case ' ': out += i == 0 ? "\\s" : " "; break;
      default: out += c;
    }
  }
  return out;
}

// One argument of the command line: always quoted, with the characters that mean something
// inside quotes escaped, and "%" doubled (field codes).
std::string quotedArgument(const std::string& arg) {
  std::string out = "\"";
  for (const char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::string programPath() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.string();
  return pathFromQt(QCoreApplication::applicationFilePath());
}

std::string defaultChooser(QWidget* owner) {
  QFileDialog dialog(owner, QStringLiteral(" Navigate to the Shared Vantrel Folder on Your Network"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  startFileDialogIn(dialog);
  // The settings file in any letter case.
  dialog.setNameFilter(QStringLiteral("Network Folders ([Vv][Aa][Nn][Tt][Rr][Ee][Ll].[Ii][Nn][Ii])"));
  dialog.selectFile(QStringLiteral("Vantrel.Ini"));
  DING();
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return pathFromQt(dialog.selectedFiles().first());
}

}  // namespace

std::function<bool(const std::string&)>& linkOpener() {
  static std::function<bool(const std::string&)> open = [](const std::string& target) {
    if (Lower(target).starts_with("mailto:")) return mapi::openMailLink(target) == mapi::kSuccess;
    return webBrowserAvailable() && openWithDesktop(toQt(target));
  };
  return open;
}

std::function<std::string(QWidget*)>& settingsFileChooser() {
  static std::function<std::string(QWidget*)> choose = defaultChooser;
  return choose;
}

void OPENWEBPAGE(int) {
  CLICK();
  const std::string page = AllTrim(branding().System_WebPage);
  const std::string lower = Lower(page);
  if (!lower.starts_with("http://") && !lower.starts_with("https://")) {
    ALERTBOX(QApplication::activeWindow(), noWebPageText());
    return;
  }
  if (!linkOpener()(page)) ALERTBOX(QApplication::activeWindow(), noBrowserText(page));
}

std::string noWebPageText() { return "No Home Page Address Is Set for " + branding().System_ShortName + "."; }

std::string noBrowserText(const std::string& page) {
  return "No Web Browser Was Found to Open the Home Page:|" + page;
}

std::string noSupportAddressText() {
  return "No Support Address Is Set for " + branding().System_ShortName + ".";
}

std::string supportMailLink(const std::string& address, std::string* refusal) {
  return mailLink(address, "?subject=Vantrel%20Appointment%20Manager", refusal);
}

void SENDEMAIL() {
  CLICK();
  const std::string address = AllTrim(branding().System_EMail);
  QWidget* owner = QApplication::activeWindow();
  if (address.empty()) {
    ALERTBOX(owner, noSupportAddressText());
    return;
  }
  // With no mail program to take the message the user gets the address to write from elsewhere.
  std::string refusal;
  const std::string link = supportMailLink(address, &refusal);
  if (link.empty()) ALERTBOX(owner, refusal);
  else if (!linkOpener()(link)) noMailProgramNotice()(owner, address);
}

std::string WINFOLDERS(const std::string& folderName) {
  if (Upper(folderName) != "DESKTOP") return {};
  return pathFromQt(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

std::string desktopEntryText(const std::string& target, const std::string& arguments, const std::string& startIn,
                             const std::string& description) {
  std::string exec = quotedArgument(target);
  if (!AllTrim(arguments).empty()) exec += " " + arguments;
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.0\n";
  text += "Name=" + escapeValue(description) + "\n";
  text += "Exec=" + escapeValue(exec) + "\n";
  text += "Path=" + escapeValue(startIn) + "\n";
  text += "Terminal=false\n";
  return text;
}

std::string WINSHORTCUT(const std::string& target, const std::string& linkFolder, const std::string& arguments,
                        const std::string& startIn, const std::string& description) {
  if (linkFolder.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(linkFolder, ec);
  // Named after the folder it starts in, so each data folder has its own launcher.
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(startIn), QCryptographicHash::Sha1);
  const std::string name = "vantrel-" + hash.toHex().left(12).toStdString() + ".desktop";
  const std::filesystem::path file = std::filesystem::path(linkFolder) / name;
  if (!replaceFileWhole(file, desktopEntryText(target, arguments, startIn, description), 0755)) return {};
  return file.string();
}

void ADDNETWORKICON() {
  const std::string desktop = WINFOLDERS("Desktop");
  // The program as the system names it: on a case-sensitive file system another spelling would
  // name another file.
  const std::string target = programPath();
  const std::string chosen = settingsFileChooser()(nullptr);
  CHECKDATAPATH();
  if (AllTrim(chosen).empty()) return;
  const size_t slash = chosen.rfind('/');
  const std::string startIn = slash == std::string::npos ? chosen : slash == 0 ? "/" : chosen.substr(0, slash);
  WINSHORTCUT(target, desktop, "", startIn, kProductName);
  DING();
}

}  // namespace vt::admin
