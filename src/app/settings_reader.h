#pragma once
// Reading the settings file "Vantrel.Ini" and completing the settings.
//
// The file holds one statement a line. A line is recognised by keyword fragments searched in its
// key form (upper case, blanks removed, the value included), in one fixed order of statements;
// the first statement that matches takes the line. After the last line the completion fills the
// lists the file left empty, rounds lengths and the day to whole rows and checks what depends on
// other values.
//
// What the reader needs of the run context comes in a `ConfigureContext`; the reader writes back
// the few run values it may change (developer mode, the restored current view, person and group,
// the current person's name and code).

#include <compare>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"

class QWidget;

namespace vt {

struct ConfigureContext {
  std::string cUserName;     // the user, as the run context names them
  std::string cCommandLine;  // the command-line parameters, upper-cased
  std::filesystem::path cDataPathName;   // the data folder
  std::filesystem::path cUserDirectory;  // this machine's own program folder
  bool lIsLocalMode = true;  // the data folder is on this machine's own disk
  bool IsKelvo = false;      // developer mode; "NOKELVO" and "/NOADMIN" switch it off
  bool Debugging = false;    // the debug console is open

  // The restored preferences, brought into range by the completion.
  int nCurrentView = 1;
  int nCurrentPerson = 1;
  int nActiveGroup = 1;
  // Set by the completion from the current person.
  std::string Person_Name;
  std::string Person_Code;

  // Traces to the debug console: text and colour ("RG+/N" is the ordinary trace colour).
  std::function<void(const std::string& text, const std::string& colour)> trace;
  // A trace that waits for a key while the console is open.
  std::function<void(const std::string& text)> traceWait;
  // The loading splash, closed before the alert of a missing settings file.
  QWidget* loadingSplash = nullptr;
};

inline constexpr const char* kSettingsFileName = "Vantrel.Ini";

// What a settings text gave: how many lines were read as statements, and the lines that were not
// (neither a statement nor a comment), trimmed, in file order.
struct SettingsTextReading {
  size_t statements = 0;
  std::vector<std::string> notRead;
};

// Applies one settings text to `s` (statements only, no completion). The text holds the whole
// file; "&Administrator&" stands for the current user.
SettingsTextReading applySettingsText(Settings& s, ConfigureContext& ctx, std::string_view text);

// One statement of a settings text as the reader takes it: its name in key form (upper case,
// blanks removed) and its value, the text after the first "=" without the blanks and tabs around
// it ("SMTP Login = desk" and "SMTPLogin=desk" alike give "SMTPLOGIN" and "desk"); a line without
// "=" is all name.
struct SettingsStatement {
  std::string name;
  std::string value;
  auto operator<=>(const SettingsStatement&) const = default;
};
// The statements of a settings text in file order, the lines the reader passes over (comments,
// blank lines) left out.
std::vector<SettingsStatement> settingsStatements(std::string_view text);

// The alert for a settings file of which no line was read as a statement: the file and the first
// lines not read (shown printable and short); the program starts with its defaults.
std::string settingsNotReadText(const std::filesystem::path& file, const std::vector<std::string>& notRead);

// The completion after the last statement.
void completeSettings(Settings& s, ConfigureContext& ctx);

// The whole settings step of the start: the defaults, the file of the data folder, the
// completion. Returns false when the file is missing: the alert has been shown and the program
// must end without touching any table. A file that cannot be read counts as empty.
bool configureSettings(Settings& s, ConfigureContext& ctx);

// The settings step of the start-up on the process-wide run state and preferences, after the run
// context (app/run_context.h): the settings file of the data folder is read and completed with
// traces to the debug console, developer mode and the restored position are brought up to date,
// the current person and today's date become the current position, and the settings are
// installed. Returns false when the settings file is missing: the alert has been shown and the
// program must end without opening any table.
bool configureProcessSettings(QWidget* loadingSplash = nullptr);

// The alert text for a settings file missing from `folder`.
std::string missingSettingsFileText(const std::filesystem::path& folder, bool localMode);

// A file of the data folder, its name matched without regard to case; empty when there is none.
std::filesystem::path findInFolder(const std::filesystem::path& folder, std::string_view name);
// A folder inside `folder`, its name matched the same way; empty when there is none.
std::filesystem::path findFolderIn(const std::filesystem::path& folder, std::string_view name);

// A text file the folder gives (the settings and branding files, the mail templates), its name
// matched without regard to case whatever stands there, read whole through the safe reader: never
// through a link, never from a pipe, folder or device, never past tables::kLargestTextFile.
struct FolderFileText {
  std::filesystem::path file;  // what stands under the name; empty when nothing does
  std::string text;            // the bytes when read, else empty
  int error = 0;               // why it was not read (errno of tables::readRegularFile); 0 when read
  bool present() const { return !file.empty(); }
  // Refused: a link, pipe, folder or device, or too large. The user is told (unreadFileText);
  // a file that merely cannot be read counts as an empty one.
  bool refused() const;
};
FolderFileText readFolderFile(const std::filesystem::path& folder, std::string_view name);

// Whether the settings file was saved in UTF-8 by a text editor (valid UTF-8 with a byte-order
// mark or a letter beyond ASCII) rather than in the code page.
bool settingsFileInUtf8(std::string_view text);
// The settings text with the value of every SMTP password statement masked, for showing or
// sending the file.
std::string maskSettingsSecrets(std::string_view text);
// The edited settings text with every SMTP password statement still reading "********" given its
// value from the stored text again (the first stored statement of the same name).
std::string restoreMaskedSecrets(std::string_view edited, std::string_view stored);

// The default folder of the outside billing program: "EZClaim" beside this program's own folder.
std::string EZCLAIMFOLDER(const std::filesystem::path& userDirectory);

// The shared object of a custom module in the data folder ("<name>.so"), matched without regard
// to case; empty when the name holds a path or there is no such file.
std::filesystem::path customModuleFile(const std::filesystem::path& dataFolder,
                                       std::string_view name);

// Whether the user may use a custom module (its users field names them, or names nobody).
bool mayUseCustomModule(const CustomModule& module, std::string_view user);

// Whether the user may see a person (the person names no users, or names this one).
bool maySeePerson(const Person& person, std::string_view user);

}  // namespace vt
