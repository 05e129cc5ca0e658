#pragma once
// The save dialog every export and file writer shows: one filter, a default extension added to a
// name typed without one, no overwrite question (the callers ask their own). And the open dialog
// for one existing file.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QFileDialog;

namespace vt {

struct SaveFileRequest {
  std::string title;             // " Client Extract File"
  std::string filterName;        // "Comma Separated Text Files"
  std::string pattern;           // "*.TXT"
  std::string defaultExtension;  // "dbf": added when the chosen name has no extension
};

// The chosen path, or nothing when the dialog was cancelled or gave an empty name.
std::optional<std::filesystem::path> saveFileDialog(QWidget* owner, const SaveFileRequest& request);
// The same, offering `defaultName` as the file's name, made a plain name by offeredFileName().
std::optional<std::filesystem::path> saveFileDialog(QWidget* owner, const SaveFileRequest& request,
                                                    const std::string& defaultName);

// The name with "/", "\\" and control characters replaced by "_".
std::string offeredFileName(std::string name);

// Tests answer the dialog here instead of a person (unset: the real dialog). The answer gets the
// default extension like a typed name.
std::function<std::optional<std::filesystem::path>(const SaveFileRequest&)>& saveFileDialogAnswer();
// The default file name the dialog being answered offers (empty when none), for the answer to read.
const std::string& saveFileDialogDefaultName();

struct OpenFileRequest {
  std::string title;
  std::vector<std::pair<std::string, std::string>> filters;  // {"Hypertext Files", "*.HTM"}: either case matches
  std::filesystem::path folder;                              // where it starts; empty: the current folder
};

// The chosen existing file, or nothing when the dialog was cancelled or gave an empty name. The
// current folder is the same afterwards.
std::optional<std::filesystem::path> openFileDialog(QWidget* owner, const OpenFileRequest& request);

// Points a file dialog at `folder`, or at the current folder when none is given: a dialog left
// alone would start wherever the last one the user took ended.
void startFileDialogIn(QFileDialog& dialog, const std::filesystem::path& folder = {});

// Tests answer the open dialog here (unset: the real dialog).
std::function<std::optional<std::filesystem::path>(const OpenFileRequest&)>& openFileDialogAnswer();

}  // namespace vt
