// What start-up, settings and the data files need of the common dialogs and sounds.
//
// The message boxes, the loading splash and the sound cues are built on the GUI layer, which itself
// reads the settings; so the start-up code cannot link them directly. It calls the entry points
// below, and the common-services library installs the real dialogs into `commonServices()` at
// start. Until something is installed the entry points write to standard error and answer "no",
// which is what a headless tool or a unit test without a GUI gets. Tests install recorders.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace vt {

struct AlertRequest {
  QWidget* owner = nullptr;
  std::string text;  // "|" is a line break (see boxLiteral)
  int bitmap = 1777;
  std::string wave = "Ahem.Wav";
  int timeoutHundredths = 0;  // 0: wait until the user closes the box
  int frameType = 3;
  // Centred over the owner's window rather than the desktop: a notice that belongs to one window
  // where several may stand side by side.
  bool overOwner = false;
};

struct ConfirmRequest {
  QWidget* owner = nullptr;
  std::string text;
  int bitmap = 3001;
  std::string wave = "Ahem.Wav";
  std::vector<std::string> captions{"Yes", "No"};
  bool overOwner = false;  // centred over the owner's window (see AlertRequest)
};

struct CommonServices {
  std::function<void(const AlertRequest&)> alertBox;
  std::function<bool(const ConfirmRequest&)> isConfirmed;
  // A self-closing notice (text, seconds to stay).
  std::function<void(QWidget* owner, const std::string& text, int seconds)> textBox;
  std::function<QWidget*()> loadingAlert;
  std::function<void(QWidget*)> closeLoadingAlert;
  std::function<void(const std::string& wave)> playSound;
  // Plays whatever the sound switch says (the console's and the second copy's cues).
  std::function<void(const std::string& wave)> playWaveFile;
  std::function<void()> stopSound;
  // The window of the view the station shows (CURRENTWINDOW).
  std::function<QWidget*()> currentWindow;
};

CommonServices& commonServices();

void ALERTBOX(QWidget* owner, const std::string& text, int bitmap = 1777,
              const std::string& wave = "Ahem.Wav", int timeoutHundredths = 0, int frameType = 3);
// A value of the office's records (a client's name or code, a person's name, a field's value) as a
// part of a box's text: the boxes break the line at each "|" of the program's own texts, and show
// a "|" of such a value as it stands (the dBase import keeps one in a name).
std::string boxLiteral(std::string_view value);
// The text as it reads, the "|" of every boxLiteral value given back (what a box shows and notes,
// once it has made its line breaks).
std::string withBoxLiterals(std::string_view text);

// ALERTBOX centred over `owner`'s window (AlertRequest::overOwner).
void alertOverWindow(QWidget* owner, const std::string& text, int bitmap = 1777, const std::string& wave = "Ahem.Wav");
// The window a notice of the station itself belongs over (one no window asked for: a table found
// damaged, a file that could not be read): the open modal dialog, else the shown view's window,
// else the active window; nullptr when there is none (the notice then stands in the screen's middle).
QWidget* stationWindow();

bool ISCONFIRMED(QWidget* owner, const std::string& text, int bitmap = 3001,
                 const std::string& wave = "Ahem.Wav",
                 const std::vector<std::string>& captions = {"Yes", "No"});
// ISCONFIRMED centred over `owner`'s window (ConfirmRequest::overOwner).
bool confirmOverWindow(QWidget* owner, const std::string& text, int bitmap = 3001, const std::string& wave = "Ahem.Wav",
                       const std::vector<std::string>& captions = {"Yes", "No"});

// A name where a file of the program's was to be written or read and something else stands: a
// link another account planted there (also one that points nowhere), a pipe or a folder.
std::string nonRegularFileText(const std::filesystem::path& path);
// Why a file of a folder was not read, from the reason tables::readRegularFile gave (errno): a
// link, pipe or folder as above, a file too large to be one of the program's, or the system's words.
std::string unreadFileText(const std::filesystem::path& path, int error);
// Whether that reason is a refusal the user is told of (a link, pipe, folder or device, a file too
// large), as opposed to a file that is missing or merely cannot be read.
bool readWasRefused(int error);
// A folder that was to be the user's own alone (tables::makePrivateFolder) and is a link or
// another account's.
std::string notOwnFolderText(const std::filesystem::path& folder);
// Whether the reason tables::makePrivateFolder gave (errno) is such a folder, as opposed to one
// that could not be made.
bool refusedPrivateFolder(int error);
// Whether a file the user chose to write may go under `path`: something other than a regular file
// there is refused with an alert that names it; an existing file is replaced only when the user
// answers `question` with the first button.
bool mayWriteChosenFile(QWidget* owner, const std::filesystem::path& path, const std::string& question);

QWidget* LOADING_ALERT();
void CLOSELOADING_ALERT(QWidget* box);
void PLAYSOUND(const std::string& wave);
void PLAYWAVEFILE(const std::string& wave);
void STOPSOUND();

}  // namespace vt
