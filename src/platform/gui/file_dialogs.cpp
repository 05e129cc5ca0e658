#include "platform/gui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>

#include "core/qt_text.h"

namespace vt {

std::function<std::optional<std::filesystem::path>(const SaveFileRequest&)>& saveFileDialogAnswer() {
  static std::function<std::optional<std::filesystem::path>(const SaveFileRequest&)> answer;
  return answer;
}

namespace {
std::string& offeredName() {
  static std::string name;
  return name;
}
}  // namespace

const std::string& saveFileDialogDefaultName() { return offeredName(); }

std::string offeredFileName(std::string name) {
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 32 || u == 127) c = '_';
  }
  return name;
}

std::optional<std::filesystem::path> saveFileDialog(QWidget* owner, const SaveFileRequest& request) {
  return saveFileDialog(owner, request, std::string());
}

std::optional<std::filesystem::path> saveFileDialog(QWidget* owner, const SaveFileRequest& request,
                                                    const std::string& offered) {
  // A name made from a person's or a month's name is a file name only: it never points into
  // another folder.
  const std::string defaultName = offeredFileName(offered);
  std::optional<std::filesystem::path> chosen;
  if (saveFileDialogAnswer()) {
    offeredName() = defaultName;
    chosen = saveFileDialogAnswer()(request);
    offeredName().clear();
  } else {
    const QString folder = QDir::currentPath();
    QFileDialog dialog(owner, QString::fromStdString(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    startFileDialogIn(dialog);
    // Either case matches, so that a file saved as "clients.dbf" shows under "*.DBF" too.
    const QString pattern = QString::fromStdString(request.pattern);
    const QString patterns = pattern == pattern.toLower() ? pattern : pattern + " " + pattern.toLower();
    dialog.setNameFilter(QString::fromStdString(request.filterName) + " (" + patterns + ")");
    // The offered name is made from a person's or a month's name: text, shown as such.
    if (!defaultName.empty()) dialog.selectFile(toQt(defaultName));
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    QDir::setCurrent(folder);
    if (accepted) chosen = std::filesystem::path(pathFromQt(dialog.selectedFiles().first()));
  }
  if (!chosen || chosen->empty() || chosen->filename().empty()) return std::nullopt;
  if (!chosen->has_extension() && !request.defaultExtension.empty()) *chosen += "." + request.defaultExtension;
  return chosen;
}

void startFileDialogIn(QFileDialog& dialog, const std::filesystem::path& folder) {
  dialog.setDirectory(folder.empty() ? QDir::currentPath() : pathToQt(folder.string()));
}

std::function<std::optional<std::filesystem::path>(const OpenFileRequest&)>& openFileDialogAnswer() {
  static std::function<std::optional<std::filesystem::path>(const OpenFileRequest&)> answer;
  return answer;
}

std::optional<std::filesystem::path> openFileDialog(QWidget* owner, const OpenFileRequest& request) {
  std::optional<std::filesystem::path> chosen;
  if (openFileDialogAnswer()) {
    chosen = openFileDialogAnswer()(request);
  } else {
    const QString folder = QDir::currentPath();
    QFileDialog dialog(owner, QString::fromStdString(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QStringList filters;
    for (const auto& [name, pattern] : request.filters) {
      const QString p = QString::fromStdString(pattern);
      filters << QString::fromStdString(name) + " (" + p + " " + p.toLower() + ")";
    }
    dialog.setNameFilters(filters);
    startFileDialogIn(dialog, request.folder);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    QDir::setCurrent(folder);
    if (accepted) chosen = std::filesystem::path(pathFromQt(dialog.selectedFiles().first()));
  }
  if (!chosen || chosen->empty() || chosen->filename().empty()) return std::nullopt;
  return chosen;
}

}  // namespace vt
