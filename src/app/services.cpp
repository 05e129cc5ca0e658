#include "app/services.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/tables/folder.h"

namespace vt {

CommonServices& commonServices() {
  static CommonServices services;
  return services;
}

namespace {

// Stands for a "|" of a value inside a box's text until the box has made its line breaks: a
// control character (unit separator) that no text of the program holds.
constexpr char kLiteralBar = '\x1F';

void alert(const AlertRequest& request) {
  if (auto& f = commonServices().alertBox) {
    f(request);
    return;
  }
  std::fprintf(stderr, "%s\n", withBoxLiterals(request.text).c_str());
}

}  // namespace

void ALERTBOX(QWidget* owner, const std::string& text, int bitmap, const std::string& wave,
              int timeoutHundredths, int frameType) {
  alert({owner, text, bitmap, wave, timeoutHundredths, frameType});
}

void alertOverWindow(QWidget* owner, const std::string& text, int bitmap, const std::string& wave) {
  AlertRequest request{owner, text, bitmap, wave};
  request.overOwner = true;
  alert(request);
}

namespace {

bool confirm(const ConfirmRequest& request) {
  if (auto& f = commonServices().isConfirmed) return f(request);
  std::fprintf(stderr, "%s\n", withBoxLiterals(request.text).c_str());
  return false;
}

}  // namespace

std::string boxLiteral(std::string_view value) {
  std::string out(value);
  std::replace(out.begin(), out.end(), '|', kLiteralBar);
  return out;
}

std::string withBoxLiterals(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), kLiteralBar, '|');
  return out;
}

QWidget* stationWindow() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (const auto& current = commonServices().currentWindow)
    if (QWidget* view = current(); view && view->isVisible()) return view;
  return QApplication::activeWindow();
}

bool ISCONFIRMED(QWidget* owner, const std::string& text, int bitmap, const std::string& wave,
                 const std::vector<std::string>& captions) {
  return confirm({owner, text, bitmap, wave, captions});
}

bool confirmOverWindow(QWidget* owner, const std::string& text, int bitmap, const std::string& wave,
                       const std::vector<std::string>& captions) {
  ConfirmRequest request{owner, text, bitmap, wave, captions};
  request.overOwner = true;
  return confirm(request);
}

std::string nonRegularFileText(const std::filesystem::path& path) {
  std::string text = "\"";
  text += path.string();
  text += "\"|Is a Link or Not a Regular File.|Nothing Was Written or Read There.";
  return text;
}

std::string unreadFileText(const std::filesystem::path& path, int error) {
  if (error == ELOOP || error == EINVAL) return nonRegularFileText(path);
  std::string text = "\"" + path.string() + "\"|";
  if (error == EFBIG)
    return text + "Is Larger Than " + std::to_string(tables::kLargestTextFile >> 20) + " MB.|It Was Not Read.";
  return text + "Could Not Be Read (" + std::strerror(error) + ").";
}

bool readWasRefused(int error) { return error == ELOOP || error == EINVAL || error == EFBIG; }

bool refusedPrivateFolder(int error) { return error == ELOOP || error == EPERM; }

std::string notOwnFolderText(const std::filesystem::path& folder) {
  return "\"" + folder.string() + "\"|Is a Link or Another Account's Folder,|Not a Folder of Your Own.|Contact Your System Administrator.";
}

bool mayWriteChosenFile(QWidget* owner, const std::filesystem::path& path, const std::string& question) {
  if (tables::holdsOtherThanFile(path)) {
    ALERTBOX(owner, nonRegularFileText(path));
    return false;
  }
  std::error_code ec;
  return !std::filesystem::exists(path, ec) || ISCONFIRMED(nullptr, question, 3001, "Ahew.Wav");
}

QWidget* LOADING_ALERT() {
  if (auto& f = commonServices().loadingAlert) return f();
  return nullptr;
}

void CLOSELOADING_ALERT(QWidget* box) {
  if (auto& f = commonServices().closeLoadingAlert; f && box) f(box);
}

void PLAYSOUND(const std::string& wave) {
  if (auto& f = commonServices().playSound) f(wave);
}

void PLAYWAVEFILE(const std::string& wave) {
  if (auto& f = commonServices().playWaveFile) f(wave);
}

void STOPSOUND() {
  if (auto& f = commonServices().stopSound) f();
}

}  // namespace vt
