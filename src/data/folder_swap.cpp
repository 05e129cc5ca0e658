#include "data/folder_swap.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/tables/file.h"
#include "platform/tables/folder.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kClaimFile = "Vantrel.Lck";
constexpr const char* kJournalDraft = "Vantrel.Sw$";
constexpr const char* kStagingPrefix = ".swap-";
// What a swap replaces: the client and schedule tables with their memo files (FoxPro's, or dBase
// III's where the office's tables came with those) and index files, and the settings file. A journal
// naming anything else is none this program wrote.
constexpr const char* const kSwappable[] = {"Clients.DBF", "Clients.FPT", "Clients.DBT", "Clients.CDX",
                                            "VTLData.DBF", "VTLData.FPT", "VTLData.DBT", "VTLData.CDX",
                                            "Vantrel.Ini"};
constexpr size_t kLargestJournal = 64 * 1024;
// How deep a staging folder goes: its files, and the folder of the files a swap set aside.
constexpr int kStagingDepth = 3;

[[noreturn]] void fail(const std::string& what, const fs::path& p, int err) {
  throw fs::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

// A folder held open. Every step of a swap is taken relative to one, so that no name of it is
// looked up again through a link another account plants meanwhile.
class Dir {
 public:
  Dir() = default;
  explicit Dir(int fd) : fd_(fd) {}
  Dir(Dir&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Dir& operator=(Dir&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Dir() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

Dir openFolder(const fs::path& folder) { return Dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

// The folder `name` of the folder `at`, never through a link (ELOOP or ENOTDIR then).
Dir openFolderAt(int at, const std::string& name) { return Dir(tables::openFolderAt(at, name)); }

// The same, made when missing, shared like the data folder.
Dir makeFolderAt(int at, const std::string& name, const fs::path& dataFolder) {
  return Dir(tables::makeSharedFolderAt(at, name, dataFolder));
}

// A file of this account's, open as `fd`, that is to take the place of `current` in the folder
// `folderPath` open as `folder`: it gets the group and mode of the file it replaces (when one is
// there), else those of a new file of the folder, whatever the umask of the account whose job
// put it there; and it is never more open than the folder lets its group and others in (a file
// the folder's others may not reach is none of theirs to read). The settings file may hold the
// mail password: restored by an account whose umask gives others the right to read, it stays as
// closed as it was. The owner keeps reading and writing it.
void likeTheFileItReplaces(int fd, int folder, const fs::path& folderPath, const std::string& current) {
  tables::shareLikeFolder(fd, folderPath);
  struct stat own {};
  struct stat dir {};
  if (::fstat(fd, &own) != 0 || own.st_uid != ::geteuid() || ::fstat(folder, &dir) != 0) return;
  // A replaced file of a group this account cannot give its files lends nothing: the folder's
  // group and mode stand.
  struct stat old {};
  if (::fstatat(folder, current.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode) &&
      (old.st_gid == own.st_gid || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0)) {
    tables::shareLikeFileAt(fd, folder, current);
    ::fstat(fd, &own);
  }
  mode_t most = S_IRUSR | S_IWUSR;
  if ((dir.st_mode & (S_IRGRP | S_IXGRP)) == (S_IRGRP | S_IXGRP)) most |= S_IRGRP;
  if ((dir.st_mode & (S_IWGRP | S_IXGRP)) == (S_IWGRP | S_IXGRP)) most |= S_IWGRP;
  if ((dir.st_mode & (S_IROTH | S_IXOTH)) == (S_IROTH | S_IXOTH)) most |= S_IROTH;
  if ((dir.st_mode & (S_IWOTH | S_IXOTH)) == (S_IWOTH | S_IXOTH)) most |= S_IWOTH;
  const mode_t mode = own.st_mode & 0777 & most;
  if (mode != (own.st_mode & 07777)) ::fchmod(fd, mode);
}

bool presentAt(int at, const std::string& name) {
  struct stat st {};
  return ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

void syncFd(int fd) {
  if (fd >= 0) ::fsync(fd);
}

std::vector<std::string> namesIn(int at) {
  std::vector<std::string> names;
  const int fd = ::dup(at);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Removes `name` from the folder `at` with what it holds, `depth` folders deep; a link is removed
// itself, never what it points at.
void removeTreeAt(int at, const std::string& name, int depth) {
  struct stat st {};
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlinkat(at, name.c_str(), 0);
    return;
  }
  if (depth > 0)
    if (const Dir inner = openFolderAt(at, name))
      for (const std::string& entry : namesIn(inner.fd())) removeTreeAt(inner.fd(), entry, depth - 1);
  ::unlinkat(at, name.c_str(), AT_REMOVEDIR);
}

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// One name of a folder's own: no separator, no "." or "..", no control character.
bool plainName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || static_cast<unsigned char>(c) < 32; });
}

// ".swap-<kind>-XXXXXX", as SwapStaging makes it.
bool stagingName(std::string_view name) {
  const std::string_view prefix = kStagingPrefix;
  if (name.substr(0, prefix.size()) != prefix) return false;
  name.remove_prefix(prefix.size());
  const size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || name.size() != dash + 7) return false;
  const auto lowerLetter = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto letterOrDigit = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  return std::all_of(name.begin(), name.begin() + long(dash), lowerLetter) &&
         std::all_of(name.begin() + long(dash) + 1, name.end(), letterOrDigit);
}

struct Journal {
  std::string staging;  // the staging folder's name in the data folder
  std::string aside;    // "<staging>/<name>" or "Pre-Restore/<name>"
  std::vector<SwapFile> files;

  std::string asideParent() const { return aside.substr(0, aside.find('/')); }
  std::string asideName() const { return aside.substr(aside.find('/') + 1); }
};

// Whether a journal is one this program writes: anything else is refused whole, since the start
// of every account that can write the data folder would act on it.
bool journalIsOurs(const Journal& j) {
  if (!stagingName(j.staging) || std::count(j.aside.begin(), j.aside.end(), '/') != 1) return false;
  if ((j.asideParent() != j.staging && j.asideParent() != kPreRestoreFolder) || !plainName(j.asideName())) return false;
  const auto swappable = [](const std::string& name) {
    return std::any_of(std::begin(kSwappable), std::end(kSwappable), [&](const char* n) { return sameName(n, name); });
  };
  return std::all_of(j.files.begin(), j.files.end(), [&](const SwapFile& f) {
    return swappable(f.current) && (f.staged.empty() || sameName(f.staged, f.current));
  });
}

std::string journalText(const Journal& j) {
  std::string text = "VTSWAP\nstaging\t" + j.staging + "\naside\t" + j.aside + "\n";
  for (const SwapFile& f : j.files) text += "file\t" + f.current + "\t" + f.staged + "\n";
  return text + "end\n";
}

enum class JournalRead { Read, Unreadable, Refused, Gone };

// The journal as written. Refused when it is not whole (it is renamed into place complete, so a
// partial one is not expected), not a regular file, or not one this program writes. Gone when the
// file system says no such file is there: a mount's name cache (a FUSE mount keeps names for a
// second) may list it a moment after the job that wrote it removed it.
JournalRead readJournal(int folder, Journal& j) {
  const int fd = ::openat(folder, kSwapJournal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return JournalRead::Refused;
    return errno == ENOENT ? JournalRead::Gone : JournalRead::Unreadable;
  }
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= off_t(kLargestJournal)) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() <= kLargestJournal;)
      text.append(buffer, size_t(n));
  }
  ::close(fd);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.empty() || lines[0] != "VTSWAP") return JournalRead::Refused;
  bool ended = false;
  for (size_t n = 1; n < lines.size(); ++n) {
    std::vector<std::string> fields;
    for (size_t at = 0;;) {
      const size_t tab = lines[n].find('\t', at);
      fields.push_back(lines[n].substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    if (ended) return JournalRead::Refused;
    if (fields[0] == "staging" && fields.size() == 2) j.staging = fields[1];
    else if (fields[0] == "aside" && fields.size() == 2) j.aside = fields[1];
    else if (fields[0] == "file" && fields.size() == 3) j.files.push_back({fields[1], fields[2]});
    else if (fields[0] == "end" && fields.size() == 1) ended = true;
    else return JournalRead::Refused;
  }
  return ended && journalIsOurs(j) ? JournalRead::Read : JournalRead::Refused;
}

void writeJournal(int folder, const fs::path& folderPath, const Journal& j) {
  // A draft a dead job left, or whatever was planted under its name, goes first: the draft is
  // always a new file of this job's own.
  ::unlinkat(folder, kJournalDraft, 0);
  const fs::path draft = folderPath / kJournalDraft;
  const int fd = tables::openSharedFile(draft, O_WRONLY, true);
  if (fd < 0) fail("cannot write the swap journal", draft, errno);
  const std::string text = journalText(j);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = errno;
      ::close(fd);
      fail("cannot write the swap journal", draft, err);
    }
    done += size_t(n);
  }
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) fail("cannot flush the swap journal", draft, errno);
  if (::renameat(folder, kJournalDraft, folder, kSwapJournal) != 0) fail("cannot write the swap journal", draft, errno);
  syncFd(folder);
}

// The folders of one swap, held open.
struct SwapPlaces {
  const fs::path& path;  // the data folder
  const Journal& journal;
  Dir folder, staging, aside;
};

// The folder the replaced files go to (made when missing); closed, with errno set, when it cannot
// be had as a real folder.
Dir openAside(const SwapPlaces& p, const fs::path& dataFolder) {
  const Journal& j = p.journal;
  if (j.asideParent() == j.staging) return makeFolderAt(p.staging.fd(), j.asideName(), dataFolder);
  const Dir parent = makeFolderAt(p.folder.fd(), j.asideParent(), dataFolder);
  return parent ? makeFolderAt(parent.fd(), j.asideName(), dataFolder) : Dir();
}

void moveFile(const SwapHooks& hooks, int fromDir, const fs::path& fromPath, const std::string& from, int toDir,
              const fs::path& toPath, const std::string& to) {
  if (hooks.rename) hooks.rename(fromPath / from, toPath / to);
  else if (::renameat(fromDir, from.c_str(), toDir, to.c_str()) != 0)
    fail("cannot move a file of the swap", fromPath / from, errno);
}

// Puts every file still staged in place (moving its predecessor aside first).
void rollForward(const SwapPlaces& p, const SwapHooks& hooks) {
  const fs::path staging = p.path / p.journal.staging;
  const fs::path aside = p.path / p.journal.aside;
  for (const SwapFile& f : p.journal.files) {
    if (hooks.step) hooks.step("aside " + f.current);
    const bool replaced = !f.staged.empty() && presentAt(p.staging.fd(), f.staged);
    if ((replaced || f.staged.empty()) && presentAt(p.folder.fd(), f.current) && !presentAt(p.aside.fd(), f.current))
      moveFile(hooks, p.folder.fd(), p.path, f.current, p.aside.fd(), aside, f.current);
    if (hooks.step) hooks.step("in " + f.current);
    if (replaced) moveFile(hooks, p.staging.fd(), staging, f.staged, p.folder.fd(), p.path, f.current);
  }
  syncFd(p.folder.fd());
}

// Undoes what a failed swap did, last file first.
void rollBack(const SwapPlaces& p) {
  const SwapHooks direct;
  const fs::path staging = p.path / p.journal.staging;
  const fs::path aside = p.path / p.journal.aside;
  for (auto f = p.journal.files.rbegin(); f != p.journal.files.rend(); ++f) {
    if (!f->staged.empty() && !presentAt(p.staging.fd(), f->staged) && presentAt(p.folder.fd(), f->current))
      moveFile(direct, p.folder.fd(), p.path, f->current, p.staging.fd(), staging, f->staged);
    if (presentAt(p.aside.fd(), f->current) && !presentAt(p.folder.fd(), f->current))
      moveFile(direct, p.aside.fd(), aside, f->current, p.folder.fd(), p.path, f->current);
  }
  syncFd(p.folder.fd());
}

void endSwap(int folder, const fs::path& folderPath, const Journal& j, const SwapHooks& hooks) {
  if (hooks.step) hooks.step("staging");
  removeTreeAt(folder, j.staging, kStagingDepth);
  if (hooks.step) hooks.step("end");
  if (::unlinkat(folder, kSwapJournal, 0) != 0 && errno != ENOENT)
    fail("cannot remove the swap journal", folderPath / kSwapJournal, errno);
  syncFd(folder);
}

bool refusedPlace() { return errno == ELOOP || errno == ENOTDIR; }

// Finishes the swap a dead job's journal describes.
SwapRecovery finishJournal(const fs::path& dataFolder, Dir folder, const Journal& j) {
  SwapPlaces p{dataFolder, j, std::move(folder), {}, {}};
  struct stat st {};
  if (::fstatat(p.folder.fd(), j.staging.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    p.staging = openFolderAt(p.folder.fd(), j.staging);
  // A staging folder that a mount's name cache still listed opens as missing: the job that wrote
  // the journal had removed it.
  if (!p.staging && errno != ENOENT) return refusedPlace() ? SwapRecovery::Refused : SwapRecovery::Failed;
  if (p.staging) {
    // A staged file is one the job wrote: a link there would be put in a table's place.
    for (const SwapFile& f : j.files) {
      struct stat staged {};
      if (!f.staged.empty() && ::fstatat(p.staging.fd(), f.staged.c_str(), &staged, AT_SYMLINK_NOFOLLOW) == 0 &&
          !S_ISREG(staged.st_mode))
        return SwapRecovery::Refused;
    }
    p.aside = openAside(p, dataFolder);
    if (!p.aside) return refusedPlace() ? SwapRecovery::Refused : SwapRecovery::Failed;
    rollForward(p, {});
  }
  // Without its staging folder the swap had ended; only the journal was left.
  endSwap(p.folder.fd(), dataFolder, j, {});
  return SwapRecovery::Finished;
}

std::string relativeInside(const fs::path& folder, const fs::path& p) {
  const fs::path rel = p.lexically_normal().lexically_relative(folder.lexically_normal());
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..")
    throw fs::filesystem_error("a swap's folders must lie inside the data folder", p,
                               std::make_error_code(std::errc::invalid_argument));
  return rel.string();
}

}  // namespace

// ---- claim and staging ----

namespace {

// The claim is a write lock of the first byte of the claim file.
constexpr uint64_t kClaimByte = 0;

}  // namespace

std::unique_ptr<SwapClaim> SwapClaim::take(const fs::path& dataFolder) {
  const fs::path file = dataFolder / kClaimFile;
  // Every account of the office must be able to take the claim, so the file is the group's.
  int fd = tables::openSharedFile(file, O_RDWR);
  if (fd < 0 && (errno == ELOOP || errno == EINVAL)) {
    // A link or some other thing planted under the claim's name is never opened: it gives way
    // to a claim file (no job can hold a lock on what it cannot open).
    ::unlink(file.c_str());
    fd = tables::openSharedFile(file, O_RDWR);
  }
  // A folder this station may not write holds no job of its own, and no job could have
  // started in it from here: there is nothing to claim.
  if (fd < 0) return std::unique_ptr<SwapClaim>(new SwapClaim(dataFolder, -1));
  if (!tables::tryLockDescriptor(fd, kClaimByte, 1, true)) {
    tables::closeDescriptor(fd);
    return nullptr;
  }
  return std::unique_ptr<SwapClaim>(new SwapClaim(dataFolder, fd));
}

bool SwapClaim::heldElsewhere(const fs::path& dataFolder) {
  const int fd = tables::openRegularFile(dataFolder / kClaimFile, O_RDONLY);
  if (fd < 0) return false;  // no job ever ran here, or none can
  // Asked by a try of a shared lock (which the claim's write lock refuses), let go at once. A
  // file system that cannot lock holds no claim either.
  bool untold = false;
  const bool held = tables::lockHeldElsewhere(fd, kClaimByte, 1, false, &untold);
  tables::closeDescriptor(fd);
  return held && !untold;
}

SwapClaim::~SwapClaim() { tables::closeDescriptor(fd_); }

SwapStaging::SwapStaging(const SwapClaim& claim, const std::string& kind) {
  std::string pattern = (claim.dataFolder() / (std::string(kStagingPrefix) + kind + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) fail("cannot make a staging folder", claim.dataFolder(), errno);
  path_ = buffer.data();
  // The folder and what is made in it are the office's like the data folder's own files: a job
  // killed part-way leaves them for whichever account starts next.
  if (const Dir made = openFolderAt(openFolder(claim.dataFolder()).fd(), path_.filename().string()))
    tables::shareFolderLikeFolder(made.fd(), claim.dataFolder());
}

namespace {

// A file removed while open that a file system keeps under a hidden name of its own until the
// last handle closes: a FUSE mount's (".fuse_hidden…") or a network share's (".nfs…").
bool keptWhileOpen(std::string_view name) { return name.starts_with(".fuse_hidden") || name.starts_with(".nfs"); }

// Whether all that is left of `name` in the folder `at` (`depth` folders deep) is such files.
bool onlyKeptWhileOpen(int at, const std::string& name, int depth) {
  struct stat st {};
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  if (!S_ISDIR(st.st_mode)) return keptWhileOpen(name);
  if (depth <= 0) return false;
  const Dir inner = openFolderAt(at, name);
  if (!inner) return false;
  for (const std::string& entry : namesIn(inner.fd()))
    if (!onlyKeptWhileOpen(inner.fd(), entry, depth - 1)) return false;
  return true;
}

}  // namespace

SwapStaging::~SwapStaging() {
  if (kept_) return;
  const Dir folder = openFolder(path_.parent_path());
  if (!folder) return;
  const std::string name = path_.filename().string();
  // The files a swap set aside here are removed once the job closed them; where the file system
  // keeps a removed file that was still open under a hidden name (a FUSE mount), that name goes a
  // moment after the close, when the file system's own process learns of it, and the folder with
  // it. Waited for a little, not for ever.
  constexpr auto kStep = std::chrono::milliseconds(10);
  constexpr int kSteps = 200;
  removeTreeAt(folder.fd(), name, kStagingDepth);
  for (int step = 0; step < kSteps && presentAt(folder.fd(), name) && onlyKeptWhileOpen(folder.fd(), name, kStagingDepth);
       ++step) {
    std::this_thread::sleep_for(kStep);
    removeTreeAt(folder.fd(), name, kStagingDepth);
  }
}

// ---- the swap ----

void commitSwap(const SwapClaim& claim, const SwapStaging& staging, const fs::path& aside,
                const std::vector<SwapFile>& files, const SwapHooks& hooks) {
  const fs::path& folder = claim.dataFolder();
  Journal j;
  j.staging = relativeInside(folder, staging.path());
  j.aside = relativeInside(folder, aside);
  j.files = files;
  if (!journalIsOurs(j))
    throw fs::filesystem_error("a swap replaces only the tables and the settings file, by way of its staging folder",
                               aside, std::make_error_code(std::errc::invalid_argument));
  SwapPlaces p{folder, j, openFolder(folder), {}, {}};
  if (!p.folder) fail("cannot open the data folder", folder, errno);
  p.staging = openFolderAt(p.folder.fd(), j.staging);
  if (!p.staging) fail("cannot open the staging folder", staging.path(), errno);
  // The new files are the office's like those they replace, and reach the disk before the
  // journal can send anyone to them.
  for (const SwapFile& f : files) {
    if (f.staged.empty()) continue;
    const int fd = tables::openRegularFile(staging.file(f.staged), O_RDONLY);
    if (fd < 0)
      throw fs::filesystem_error("a staged file is missing", staging.file(f.staged),
                                 std::make_error_code(std::errc::no_such_file_or_directory));
    likeTheFileItReplaces(fd, p.folder.fd(), folder, f.current);
    ::fsync(fd);
    ::close(fd);
  }
  syncFd(p.staging.fd());
  if (hooks.step) hooks.step("journal");
  p.aside = openAside(p, folder);
  if (!p.aside) fail("cannot make the folder of the replaced files", aside, errno);
  writeJournal(p.folder.fd(), folder, j);
  try {
    rollForward(p, hooks);
  } catch (...) {
    // Put back what moved, then drop the journal; should putting back fail, the journal and
    // the staged files stay and the next start finishes the swap instead.
    try {
      rollBack(p);
      if (::unlinkat(p.folder.fd(), kSwapJournal, 0) != 0) fail("cannot remove the swap journal", folder, errno);
      syncFd(p.folder.fd());
    } catch (...) {
      staging.keep();
    }
    throw;
  }
  endSwap(p.folder.fd(), folder, j, hooks);
}

SwapRecovery recoverInterruptedSwap(const fs::path& dataFolder) {
  Dir folder = openFolder(dataFolder);
  if (!folder) return SwapRecovery::Nothing;  // the opening of the tables tells what is wrong
  const auto isStaging = [](const std::string& name) { return name.rfind(kStagingPrefix, 0) == 0; };
  const std::vector<std::string> names = namesIn(folder.fd());
  const bool leftovers = presentAt(folder.fd(), kSwapJournal) || presentAt(folder.fd(), kJournalDraft) ||
                         std::any_of(names.begin(), names.end(), isStaging);
  if (!leftovers) {
    // A live job's staging comes before its journal: the claim tells whether one is at work.
    return SwapClaim::heldElsewhere(dataFolder) ? SwapRecovery::Busy : SwapRecovery::Nothing;
  }
  std::unique_ptr<SwapClaim> claim = SwapClaim::take(dataFolder);
  if (!claim) return SwapRecovery::Busy;
  // Under the claim no live job removes anything: what the file system says is gone was gone before
  // (the names looked at above may come from a mount's name cache).
  bool finished = false;
  if (presentAt(folder.fd(), kSwapJournal)) {
    Journal j;
    switch (readJournal(folder.fd(), j)) {
      case JournalRead::Unreadable: return SwapRecovery::Failed;
      case JournalRead::Refused: return SwapRecovery::Refused;
      case JournalRead::Gone: break;
      case JournalRead::Read:
        try {
          Dir again = openFolder(dataFolder);
          if (const SwapRecovery r = finishJournal(dataFolder, std::move(again), j); r != SwapRecovery::Finished) return r;
        } catch (const std::exception&) {
          return SwapRecovery::Failed;
        }
        finished = true;
        break;
    }
  }
  if (::unlinkat(folder.fd(), kJournalDraft, 0) == 0) finished = true;
  // Staging folders of jobs that died before their swap began: no live job owns one while the
  // claim is free.
  for (const std::string& name : namesIn(folder.fd()))
    if (isStaging(name)) {
      removeTreeAt(folder.fd(), name, kStagingDepth);
      finished = true;
    }
  syncFd(folder.fd());
  return finished ? SwapRecovery::Finished : SwapRecovery::Nothing;
}

}  // namespace vt
