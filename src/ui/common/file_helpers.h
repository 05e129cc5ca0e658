#pragma once
// Small operations on text files, folders and the shell, shared by the start-up code and the data
// subsystems. (The user name, this machine's own folder and developer mode belong to the run
// context: GETUSERNAME, USERDATAPATH and ISKELVO in app/run_context.h.)
//
// File handles are the system's file descriptors, as open() and creat() give them.

#include <string>
#include <string_view>

#include "core/value.h"

namespace vt {

// Opens a file, a web page or a "mailto:" link with the program the desktop associates with it.
// The name goes to the desktop's opener as one argument, never through a shell. `show` is the
// window state asked for (1 normal), which the opener decides here.
void SHELLOPENFILE(std::string_view file, int show = 1);
// Whether `path` exists (folders included).
bool ISDIR(std::string_view path);
// The volume label of a drive: "C" (or "C:") is the file system holding "/", any other name a
// path on the drive meant. Empty when the volume has no label.
std::string VOLLABEL(std::string_view drive);
// Whether a value is not empty: not nothing, not a blank text, not 0, not the empty date, not
// false, not an empty list.
bool EXISTS(const Value& value);

// Writes `text` without its trailing blanks, then CR LF, at the handle's position; returns the
// bytes written (0 when nothing could be written).
long FWRITELINE(int handle, std::string_view text);
// Moves the handle to the start (FTOP) or the end (FBOTTOM) of its file; both return false.
bool FTOP(int handle);
bool FBOTTOM(int handle);
// Whether the handle's position is at or past the end of its file; the position stays.
bool FEOF(int handle);

}  // namespace vt
