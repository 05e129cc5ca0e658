#pragma once
// File names inside a data folder are matched without regard to letter case: a folder copied
// from another system may hold "VTLDATA.DBF" where the program asks for "VTLData.DBF". Files we
// create keep the spelling they are given.

#include <cstddef>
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
// `path` with its extension replaced, in the letter case of the original extension, whatever
// exists: the name the table's own memo or index file has ("clients.dbf" gives "clients.dbt").
std::filesystem::path withExtensionLike(const std::filesystem::path& path, std::string_view ext);
// Makes the renames done in the folder of `path` durable, in the order they were made.
void syncFolderOf(const std::filesystem::path& path);

// No mode, owner or group of a file with a second name (a hard-link snapshot of the folder, a name
// given with ln) is ever changed by what follows: under its other name it may be another
// account's, or another folder's, and what it lets in there stays as it was.
//
// Files and folders the stations of an office share. A new file in a folder gets the folder's
// group (as the folder's set-group-id bit would give it) and, when the folder is writable by its
// group, the group's reading and writing whatever the umask of the account that made it: files
// 0660, folders 2770, and for others the reading (and entering) the umask leaves them where the
// folder lets them in (0664 and 2775 under the umask 022 in a folder others enter). Nothing is
// changed in a folder its group may not write. Failures are left alone: a file that keeps the
// creator's group is still a good file.
void shareLikeFolder(int fd, const std::filesystem::path& folder);
// A file that goes with the regular file `like` (a table's journal beside the table) gets its group
// and permission bits (never set-id or execute bits; its owner keeps reading and writing it), so
// that every account that may write the one may write the other, whatever the umask of the
// account that made it. Only a file of this account's is changed; nothing when `like` is no
// regular file, and no bits for the group when the file cannot have `like`'s group.
void shareLikeFile(int fd, const std::filesystem::path& like);
// The same with `like` the file `name` of the folder open as `folder`, looked up never through a
// link: a file that takes the place of another in a folder held open.
void shareLikeFileAt(int fd, int folder, const std::string& name);
// The same for the regular file `file` (never opened through a link): a copy made under a name
// of its own that is to take the place of `like` (a pack's copy of a table).
void shareFileLikeFile(const std::filesystem::path& file, const std::filesystem::path& like);
// The same for a folder open as `fd` inside `folder`: the folder's group, 2775 less the umask.
void shareFolderLikeFolder(int fd, const std::filesystem::path& folder);
// Makes `folder` (and any missing folder above it) the same way; true when it exists afterwards.
bool makeSharedFolder(const std::filesystem::path& folder);
// The folder `name` of the folder open as `at`, opened never through a link: -1 with errno ELOOP
// for a link, ENOTDIR for something else. Steps taken relative to it look no name above it up
// again, so a link another account plants in place of a folder meanwhile changes nothing.
int openFolderAt(int at, const std::string& name);
// The same, made when missing and then shared like `like` (the path of the folder `at` is).
int makeSharedFolderAt(int at, const std::string& name, const std::filesystem::path& like);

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

// The most a text file of a shared folder may hold to be read whole (settings, preferences, mail
// templates, the branding file): a few megabytes, far past any such file, so that a huge file
// planted or damaged under the name is refused instead of filling the memory at every start.
inline constexpr size_t kLargestTextFile = size_t(4) << 20;
// Reads the regular file `path` whole, not through a link, never waiting on a pipe and never past
// `limit` bytes; false (`bytes` empty) otherwise, with errno telling why: ENOENT missing, ELOOP a
// link, EINVAL a folder, device or pipe, EFBIG larger than `limit`, else the system's reason.
bool readRegularFile(const std::filesystem::path& path, std::string& bytes, size_t limit = kLargestTextFile);

// Whether something other than a regular file stands at `path`: a symbolic link (also one that
// points nowhere), a pipe, a folder or a device. A name the program writes a file under is refused
// then, whatever the link points at.
bool holdsOtherThanFile(const std::filesystem::path& path);

// Renames `from` to `to` unless something stands at `to`; false with errno telling why (EEXIST
// for what stands there). A file system that cannot rename without replacing is asked whether the
// name is free first.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// A file written whole under a name of its own beside `target` and put in its place by one
// rename, so that the target is never opened: a link or pipe planted at its name is replaced,
// never written through, and the old file stays whole until the new one is. The draft takes the
// permission bits of the user's own regular file it replaces (never its set-id bits), else `mode`
// less the umask; it is removed again unless commit() succeeds.
class FileInPlace {
 public:
  explicit FileInPlace(std::filesystem::path target, unsigned mode = 0666);
  // The same for the file `name` of the folder open as `folder` (the descriptor stays the
  // caller's): no name above the file is looked up again, so a link planted in place of the
  // folder meanwhile changes nothing.
  FileInPlace(int folder, std::string name, unsigned mode = 0666);
  ~FileInPlace();
  FileInPlace(const FileInPlace&) = delete;
  FileInPlace& operator=(const FileInPlace&) = delete;
  // The draft, open for writing; -1 when none could be made (errno tells why).
  int fd() const { return fd_; }
  // The draft's path (made with a path; empty when made in a folder given as a descriptor).
  std::filesystem::path draft() const;
  // Closes the draft (when still open) and renames it over the target; false when either failed.
  bool commit();
  // Closes the draft and removes it.
  void discard();

 private:
  void makeDraft(unsigned mode);

  int folder_ = -1;
  bool ownsFolder_ = false;
  std::filesystem::path folderPath_;
  std::string name_;
  std::string draft_;
  int fd_ = -1;
  bool done_ = false;
};

// The user's own folders and files, which no other account of the machine may read: backups and
// copies of the tables, the settings with the mail password. Makes `folder` (and any missing folder
// above it) 0700 whatever the umask, and takes group and others' rights from it when it exists;
// true when it is a folder of this account's afterwards. False, with errno telling why, when it
// cannot be made, or when what stands there is a link (ELOOP), no folder (ENOTDIR) or another
// account's folder (EPERM): nothing of the user's may go there then.
bool makePrivateFolder(const std::filesystem::path& folder);
// Takes group and others' rights from every regular file directly in `folder` that is this
// account's (files made by code that follows the umask: table copies, logs).
void keepFilesPrivate(const std::filesystem::path& folder);

}  // namespace vt::tables
