#pragma once
// File names inside a data folder are matched without regard to letter case: a folder copied
// from another system may hold "VTLDATA.DBF" where the program asks for "VTLData.DBF". Files we
// create keep the spelling they are given.

#include <filesystem>
#include <string>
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

// Reads the regular file `path` whole, not through a link and never waiting on a pipe; false
// (`bytes` empty) when it is missing, something else or unreadable.
bool readRegularFile(const std::filesystem::path& path, std::string& bytes);

// Whether something other than a regular file stands at `path`: a symbolic link (also one that
// points nowhere), a pipe, a folder or a device. A name the program writes a file under is refused
// then, whatever the link points at.
bool holdsOtherThanFile(const std::filesystem::path& path);

// A file written whole under a name of its own beside `target` and put in its place by one
// rename, so that the target is never opened: a link or pipe planted at its name is replaced,
// never written through, and the old file stays whole until the new one is. The draft takes the
// mode of the regular file it replaces, else `mode` less the umask; it is removed again unless
// commit() succeeds.
class FileInPlace {
 public:
  explicit FileInPlace(std::filesystem::path target, unsigned mode = 0666);
  ~FileInPlace();
  FileInPlace(const FileInPlace&) = delete;
  FileInPlace& operator=(const FileInPlace&) = delete;
  // The draft, open for writing; -1 when none could be made (errno tells why).
  int fd() const { return fd_; }
  const std::filesystem::path& draft() const { return draft_; }
  // Closes the draft (when still open) and renames it over the target; false when either failed.
  bool commit();
  // Closes the draft and removes it.
  void discard();

 private:
  std::filesystem::path target_;
  std::filesystem::path draft_;
  int fd_ = -1;
  bool done_ = false;
};

// The user's own folders and files, which no other account of the machine may read: backups and
// copies of the tables, the settings with the mail password. Makes `folder` (and any missing folder
// above it) 0700 whatever the umask, and takes group and others' rights from it when it exists and
// is this account's; true when it exists afterwards.
bool makePrivateFolder(const std::filesystem::path& folder);
// Takes group and others' rights from every regular file directly in `folder` that is this
// account's (files made by code that follows the umask: table copies, logs).
void keepFilesPrivate(const std::filesystem::path& folder);

}  // namespace vt::tables
