#pragma once
// File names inside a data folder are matched without regard to letter case: a folder copied
// from another system may hold "VTLDATA.DBF" where the program asks for "VTLData.DBF". Files we
// create keep the spelling they are given.

#include <filesystem>
#include <string_view>

namespace vt::tables {

// The existing file whose name matches `path`'s file name case-insensitively in its folder
// (the exact spelling first); `path` itself when none exists.
std::filesystem::path resolveCase(const std::filesystem::path& path);
bool existsAnyCase(const std::filesystem::path& path);
// Removes the file of any letter case; true when one was removed.
bool removeAnyCase(const std::filesystem::path& path);
// `path` with its extension replaced (".FPT", ".CDX"), matched case-insensitively when a file
// of that name exists; the replacement follows the letter case of the original extension.
std::filesystem::path siblingWithExtension(const std::filesystem::path& path, std::string_view ext);
// Makes the renames done in the folder of `path` durable, in the order they were made.
void syncFolderOf(const std::filesystem::path& path);

// Files and folders the stations of an office share. A new file in a folder gets the folder's
// group (as the folder's set-group-id bit would give it) and, when the folder is writable by its
// group, write access for the group too: files 0664, folders 2775, less whatever the umask takes
// beyond the group's write bit (a umask that keeps the group from reading keeps it from writing).
// Nothing is changed in a folder its group may not write. Failures are left alone: a file that
// keeps the creator's group is still a good file.
void shareLikeFolder(int fd, const std::filesystem::path& folder);
// The same for a folder open as `fd` inside `folder`: the folder's group, 2775 less the umask.
void shareFolderLikeFolder(int fd, const std::filesystem::path& folder);
// Makes `folder` (and any missing folder above it) the same way; true when it exists afterwards.
bool makeSharedFolder(const std::filesystem::path& folder);

// A file of a shared folder under a fixed name is never opened through a symbolic link: another
// account may plant one there that points at a file of the user's own.
//
// Opens the regular file `path` with `flags` (O_RDONLY, O_RDWR, O_WRONLY, O_APPEND), not through a
// link: -1 with errno ELOOP for a link, EINVAL for a folder, device or pipe, as open() otherwise.
int openRegularFile(const std::filesystem::path& path, int flags);
// Opens `path` for writing with `flags` (O_RDWR or O_WRONLY, O_APPEND): a missing file is made
// exclusively and shared like its folder; an existing one only when it is a regular file, emptied
// first when `truncate`. `made` (when given) tells which. -1 with errno set as above otherwise.
int openSharedFile(const std::filesystem::path& path, int flags, bool truncate = false, bool* made = nullptr);

}  // namespace vt::tables
