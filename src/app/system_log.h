#pragma once
// The system log "Vantrel.Log" in the data folder: one line per event that changes data for every
// station ("<date> @ <hh:mm:ss> by <User>: <text>", CR LF). Every station appends to the same file,
// so a writer holds a lock on the whole file while it appends; a station that finds the file
// locked tries again `Lock_Attempts` times, `Lock_Delay` hundredths apart, with a clink each time.
// The file is UTF-8 throughout, as every file the program writes for people to read: an event's
// text is the program's (the code page), converted out of it, and a file or folder name in it (a
// path, the table engine's words) stays as the file system holds it.

#include <filesystem>
#include <string>
#include <string_view>

namespace vt {

// Appends one event line; true when it was written. False when the log is switched off
// (`lSystemLog`), when every try found the file locked by another writer, or when the file cannot
// be opened at all (the last two are traced "Could Not Update Log").
bool LOGFILEWRITE(std::string_view text);

// The line as written, without its CR LF: date and time of now, the user, the text; trailing
// blanks removed, in UTF-8 (names as they are, the rest out of the code page), and every control
// byte written as "\xHH" (0D for a carriage return).
std::string systemLogLine(std::string_view text);

// The time of day as the logs write it, "hh:mm:ss" on the 24-hour clock.
std::string currentTimeText();

// Writes all bytes to an open file descriptor (retrying interrupted and partial writes).
bool writeWholeFile(int fd, std::string_view bytes);

// Replaces a file's contents whole: the bytes go to a temporary file beside it (permission bits
// `mode`), which is then renamed over it. False when anything failed; the file is then untouched.
bool replaceFileWhole(const std::filesystem::path& file, std::string_view bytes,
                      unsigned mode = 0644);
// The same for the file `name` of the folder open as `folder`.
bool replaceFileWhole(int folder, const std::string& name, std::string_view bytes, unsigned mode);

}  // namespace vt
