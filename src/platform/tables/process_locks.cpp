// The process's byte-range locks, by file.
//
// A FUSE mount that forwards locks to the folder behind it (bindfs --enable-lock-forwarding) takes
// every lock asked through it as a POSIX lock of its own process: the locks of all the handles of
// this process (and of every process on the mount) on one file are the mount's, one owner's. So
// through such a mount
// - closing any descriptor of a file drops every lock held on that file (a POSIX lock goes with
//   any close of its owner's);
// - one handle's lock taken or let go over bytes another handle of this process holds takes or
//   lets go the other's as well;
// - a lock let go by a close alone stays in the mount's own list of locks, and a question about
//   it (F_OFD_GETLK) is answered from that list: held, by nobody.
// So every handle's locks are kept here, by file, for the process: a lock let go is let go with an
// unlock, never by the close alone; on such a mount a handle takes no lock another handle of the
// process holds in a conflicting way (two handles still meet as two stations), lets go only of
// bytes no other handle of the process holds, and its descriptor is not closed while another
// handle of the process holds a lock on the file: it waits, and is closed once no lock of the
// process is held there any more, or serves the next open of the file (while the folder itself
// still names it).
//
// Which file a descriptor on such a mount is of, the mount does not tell: it knows its files by
// their names, so a look at a descriptor (fstat) tells what its name leads to now, which is
// another file once another program renamed one in its place, and nothing once the name is gone.
// The file a descriptor was opened on is what the folder named at the open: a descriptor of the
// mount is opened here, between two looks at the name asked afresh, and is taken for that file
// when both found it and nothing changed in between but the file itself: its bytes (a write), its
// count of names (a hard-link snapshot of the folder taken or let go), its mode, owner or group (a
// chmod, a chown). A change of its change time alone is what a rename away and back leaves (the
// name may have led to another file in between): the open is made again at once, and only where
// that keeps happening is the name taken for one that keeps changing. A name found leading to
// another file, or to none, is that too. The descriptor is known by that file from then on. One the
// two looks cannot place may be of any file the name led to meanwhile: it is closed only where the
// process holds no lock on that mount, else kept aside until none of the locks held then is left
// (closing a descriptor of a locked file there would let go of its locks), and the open is made
// again, or refused while the name keeps changing (so that renames behind the station cannot pile
// descriptors up). An open of a file the process has a descriptor of takes that one (a second
// descriptor of it: dup), without opening the name again.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/tables/file.h"
#include "platform/tables/file_p.h"

namespace vt::tables {

namespace {

using FileId = std::pair<dev_t, ino_t>;
constexpr uint64_t kToTheEnd = UINT64_MAX;

// Byte ranges of one handle, none overlapping: start -> {end, exclusive}.
struct Piece {
  uint64_t end;
  bool exclusive;
};
using Pieces = std::map<uint64_t, Piece>;

uint64_t endOf(uint64_t offset, uint64_t length) {
  return length == 0 || length > kToTheEnd - offset ? kToTheEnd : offset + length;
}

// Takes [begin, end) out of `pieces`, cutting those that reach into it.
void clearRange(Pieces& pieces, uint64_t begin, uint64_t end) {
  auto it = pieces.lower_bound(begin);
  if (it != pieces.begin() && std::prev(it)->second.end > begin) --it;
  while (it != pieces.end() && it->first < end) {
    const uint64_t start = it->first;
    const Piece piece = it->second;
    it = pieces.erase(it);
    if (start < begin) pieces.emplace(start, Piece{begin, piece.exclusive});
    if (piece.end > end) it = pieces.emplace(end, Piece{piece.end, piece.exclusive}).first;
  }
}

// Whether a piece of `pieces` overlaps [begin, end) (only exclusive ones with `exclusiveOnly`).
bool overlaps(const Pieces& pieces, uint64_t begin, uint64_t end, bool exclusiveOnly = false) {
  auto it = pieces.lower_bound(begin);
  if (it != pieces.begin() && std::prev(it)->second.end > begin) --it;
  for (; it != pieces.end() && it->first < end; ++it)
    if (it->second.end > begin && (!exclusiveOnly || it->second.exclusive)) return true;
  return false;
}

int setLock(int fd, int command, uint64_t offset, uint64_t end, short type, struct flock* asked = nullptr) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = end == kToTheEnd ? 0 : static_cast<off_t>(end - offset);
  fl.l_pid = 0;  // required by OFD locks
  while (::fcntl(fd, command, &fl) != 0)
    if (errno != EINTR) return errno;
  if (asked) *asked = fl;
  return 0;
}

// The regular file a name leads to, not through a link, when it last changed, and what of it a
// change other than a rename shows in.
struct Named {
  FileId file;
  struct statx_timestamp changed;   // any change: its bytes, its names, its mode
  struct statx_timestamp modified;  // its bytes
  uint32_t links = 0;
  uint32_t mode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
};

bool operator==(const struct statx_timestamp& a, const struct statx_timestamp& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// What `path` leads to as the file system behind a mount has it now; nothing, with errno as an
// open of the name would give it, where no regular file stands there (ELOOP for a link, EINVAL
// for a folder, pipe or device).
std::optional<Named> namedAt(const std::filesystem::path& path) {
  struct statx sx {};
  constexpr unsigned kAsked =
      STATX_TYPE | STATX_INO | STATX_CTIME | STATX_MTIME | STATX_NLINK | STATX_MODE | STATX_UID | STATX_GID;
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, kAsked, &sx) != 0)
    return std::nullopt;
  if ((sx.stx_mask & kAsked) != kAsked || !S_ISREG(sx.stx_mode)) {
    errno = (sx.stx_mask & STATX_TYPE) && S_ISLNK(sx.stx_mode) ? ELOOP : EINVAL;
    return std::nullopt;
  }
  return Named{FileId{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino},
               sx.stx_ctime,
               sx.stx_mtime,
               sx.stx_nlink,
               sx.stx_mode,
               sx.stx_uid,
               sx.stx_gid};
}

// The device a folder's files lie on; 0 when it cannot be told.
dev_t deviceOf(const std::filesystem::path& folder) {
  struct statx sx {};
  if (::statx(AT_FDCWD, folder.empty() ? "." : folder.c_str(), AT_STATX_SYNC_AS_STAT, 0, &sx) != 0) return 0;
  return makedev(sx.stx_dev_major, sx.stx_dev_minor);
}

// What the name led to between two looks, `before` and `after`.
enum class Between {
  OneFile,      // the same file all the while: unchanged, or changed in itself
  OnlyCtime,    // the same file at both looks, its change time moved and nothing else of it
  AnotherFile,  // another file
};

// A write sets a file's change time to its time of modification; a link or an unlink of a second
// name changes its count of names, a chmod or chown its mode, owner or group. A rename sets the
// change time alone (as does a chmod to the mode the file had).
Between namedBetween(const Named& before, const Named& after) {
  if (after.file != before.file) return Between::AnotherFile;
  if (after.changed == before.changed) return Between::OneFile;
  if (!(after.modified == before.modified) && after.changed == after.modified) return Between::OneFile;
  if (after.links != before.links || after.mode != before.mode || after.owner != before.owner ||
      after.group != before.group)
    return Between::OneFile;
  return Between::OnlyCtime;
}

struct HandleLocks {
  FileId file;
  bool forwarded = false;  // on a FUSE mount, where the mount's process may hold the locks
  Pieces held;
};

// A descriptor of such a mount opened here, with the file the folder named at its open.
struct Opened {
  FileId file;
  int accessMode;
};

// A descriptor no look could place, kept open while a lock the process held on its mount when it
// was opened is still held.
struct SetAside {
  int fd;
  std::set<FileId> lockedThen;
};

class ProcessLocks {
 public:
  static ProcessLocks& instance() {
    static auto* locks = new ProcessLocks;  // outlives every handle, also those of static objects
    return *locks;
  }

  // 0 when taken, EAGAIN when another handle (of this process or another) holds a conflicting
  // lock, else the system's error.
  int take(int fd, uint64_t offset, uint64_t length, bool exclusive) {
    const uint64_t end = endOf(offset, length);
    std::unique_lock hold(mutex_);
    HandleLocks& h = handle(fd);
    if (!h.forwarded) {
      hold.unlock();
      const int error = setLock(fd, F_OFD_SETLK, offset, end, exclusive ? F_WRLCK : F_RDLCK);
      hold.lock();
      if (error == EACCES) return EAGAIN;
      if (error == 0) noteTaken(handle(fd), offset, end, exclusive);
      return error;
    }
    if (heldByOthers(fd, h.file, offset, end, !exclusive)) return EAGAIN;
    const int error = setLock(fd, F_OFD_SETLK, offset, end, exclusive ? F_WRLCK : F_RDLCK);
    if (error == EACCES) return EAGAIN;
    if (error == 0) noteTaken(h, offset, end, exclusive);
    return error;
  }

  // 0, or the system's error.
  int letGo(int fd, uint64_t offset, uint64_t length) {
    const uint64_t end = endOf(offset, length);
    std::unique_lock hold(mutex_);
    const auto it = handles_.find(fd);
    if (it == handles_.end() || !it->second.forwarded) {
      hold.unlock();
      const int error = setLock(fd, F_OFD_SETLK, offset, end, F_UNLCK);
      hold.lock();
      if (const auto again = handles_.find(fd); again != handles_.end()) clearRange(again->second.held, offset, end);
      return error;
    }
    const FileId file = it->second.file;
    const int error = letGoOfOwn(fd, file, offset, end);
    clearRange(it->second.held, offset, end);
    closeWaitingIfFree(file);
    return error;
  }

  // Whether another handle holds a lock over any of the bytes that conflicts with a shared
  // (`exclusive` false) or exclusive lock, asked by taking one and letting it go at once: a
  // mount's answer to a question may be one it keeps from before. Where this handle holds some of
  // the bytes itself, a try would change its own lock, and the system is asked instead (after
  // the process's other handles of the file, whose locks on such a mount are the mount's own).
  bool heldElsewhere(int fd, uint64_t offset, uint64_t length, bool exclusive, bool& untold) {
    const uint64_t end = endOf(offset, length);
    const short type = exclusive ? F_WRLCK : F_RDLCK;
    untold = false;
    std::unique_lock hold(mutex_);
    HandleLocks& h = handle(fd);
    if (h.forwarded && heldByOthers(fd, h.file, offset, end, !exclusive)) return true;
    if (overlaps(h.held, offset, end)) {
      struct flock asked {};
      untold = setLock(fd, F_OFD_GETLK, offset, end, type, &asked) != 0;
      return untold || asked.l_type != F_UNLCK;
    }
    if (const int error = setLock(fd, F_OFD_SETLK, offset, end, type); error != 0) {
      untold = error != EAGAIN && error != EACCES;
      return true;
    }
    if (h.forwarded) letGoOfOwn(fd, h.file, offset, end);
    else setLock(fd, F_OFD_SETLK, offset, end, F_UNLCK);
    return false;
  }

  // Lets go of every lock of the handle, then closes its descriptor, or keeps it open while
  // another handle of the process holds a lock on its file through a mount that forwards locks.
  void close(int fd) {
    std::lock_guard hold(mutex_);
    std::optional<FileId> file;
    bool forwarded = false;
    if (const auto it = handles_.find(fd); it != handles_.end()) {
      file = it->second.file;
      forwarded = it->second.forwarded;
      if (forwarded) letGoOfOwn(fd, it->second.file, 0, kToTheEnd);
      else setLock(fd, F_OFD_SETLK, 0, kToTheEnd, F_UNLCK);
      byFile_[it->second.file].erase(fd);
      handles_.erase(it);
    } else if (const auto at = opened_.find(fd); at != opened_.end()) {
      file = at->second.file;
      forwarded = true;
    } else if (!lockedFiles_.empty()) {
      // A descriptor that never took a lock (a second handle that only reads) is looked at only
      // while the process holds locks on such a mount. One that cannot be looked at any more
      // (its name gone) may be of any file there.
      struct stat st {};
      if (::fstat(fd, &st) == 0) {
        file = FileId{st.st_dev, st.st_ino};
        forwarded = lockedFiles_.count(*file) != 0;
      } else if (cachedPagesGoStale(fd)) {
        setAsideOrClose(fd, 0);
        return;
      }
    }
    if (forwarded && file && heldOnFile(*file)) {
      keepWaiting(*file, fd);
      return;
    }
    closeNow(fd);
    if (file) {
      if (const auto it = byFile_.find(*file); it != byFile_.end() && it->second.empty()) byFile_.erase(it);
      closeWaitingIfFree(*file);
    }
  }

  // The regular file `path` opened with `accessMode` (O_RDONLY, O_RDWR) by `open`, which gives a
  // descriptor or -1 with errno (and tells whether it made the file). On a FUSE mount: a
  // descriptor of the file the process has (one kept waiting, else a second of one in use) where
  // `ownFirst` and the folder names such a file, else one opened anew between two looks at the
  // name (see the top of this file); -1 with errno EBUSY while the name keeps changing.
  int open(const std::filesystem::path& path, int accessMode, bool ownFirst, const std::function<int(bool*)>& opener) {
    bool openedAgain = false;  // after a change of the change time alone
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
      const bool onMount = mountKnown() && isMount(deviceOf(path.parent_path()));
      std::optional<Named> before;
      if (onMount) {
        // A name that leads to no file is not opened (a file another program renames to it now
        // could not be told from one it renamed away meanwhile), unless the open makes it.
        before = namedAt(path);
        if (!before && (ownFirst || errno != ENOENT)) return -1;
        if (before && ownFirst)
          if (const int own = descriptorOf(*before, accessMode); own >= 0) return own;
        if (before && !steady(path, *before)) {
          errno = EBUSY;
          return -1;
        }
      }
      bool made = false;
      const int fd = opener(&made);
      if (fd < 0) return -1;
      if (!onMount && !cachedPagesGoStale(fd)) return fd;
      struct stat st {};
      const dev_t device = ::fstat(fd, &st) == 0 ? st.st_dev : 0;
      std::optional<Named> after;
      if (made && device != 0) after = Named{FileId{st.st_dev, st.st_ino}, {}, {}};
      else if (before) after = namedAt(path);
      std::lock_guard hold(mutex_);
      if (!onMount) {
        // The first descriptor of a mount the process has: opened again with the looks.
        if (device != 0) mounts_.insert(device);
        setAsideOrClose(fd, device);
        continue;
      }
      const Between between = !after ? Between::AnotherFile : made ? Between::OneFile : namedBetween(*before, *after);
      if (between == Between::OneFile) {
        opened_[fd] = Opened{after->file, accessMode};
        unsteady_.erase(path.string());
        return fd;
      }
      setAsideOrClose(fd, device);
      if (between == Between::OnlyCtime && !openedAgain) {
        // Most likely a change that left nothing else to see (a chmod to the mode the file had):
        // one open more tells, without counting the name as one that keeps changing.
        openedAgain = true;
        continue;
      }
      if (before) unsteady_[path.string()] = Unsteady{after ? *after : *before, std::chrono::steady_clock::now()};
    }
    errno = EBUSY;
    return -1;
  }

  // Whether the descriptor is still of the file the folder names `name`; nothing where it was not
  // opened on a FUSE mount here.
  std::optional<bool> stillNamed(int fd, const std::filesystem::path& name) {
    std::optional<FileId> file;
    {
      std::lock_guard hold(mutex_);
      const auto it = opened_.find(fd);
      if (it == opened_.end()) return std::nullopt;
      file = it->second.file;
    }
    const std::optional<Named> named = namedAt(name);
    return named && named->file == *file;
  }

  // Descriptors of the process kept open for their file's locks, waiting or set aside (for tests).
  size_t waiting() {
    std::lock_guard hold(mutex_);
    return waitingCount_ + setAside_.size();
  }

 private:
  // How often an open tries again where it could not tell which file it opened.
  static constexpr int kOpenAttempts = 4;
  // How long a name an open could not tell the file of must lead to one file before it is opened
  // anew: far longer than an open takes, and than another program's renames pause for.
  static constexpr std::chrono::seconds kSteadyFor{1};

  // A name an open could not tell the file of: what it led to when seen last, and since when.
  struct Unsteady {
    Named named;
    std::chrono::steady_clock::time_point since;
  };

  bool mountKnown() {
    std::lock_guard hold(mutex_);
    return !mounts_.empty();
  }
  bool isMount(dev_t device) {
    std::lock_guard hold(mutex_);
    return device != 0 && mounts_.count(device) != 0;
  }

  // Whether a new descriptor may be opened at `path`, seen afresh as `now`: where an open of the
  // name could not tell its file, not before the name has led to one file for kSteadyFor (it is
  // seen again at each try), so that a name another program keeps renaming is not opened again
  // and again, each open leaving a descriptor that cannot be closed.
  bool steady(const std::filesystem::path& path, const Named& now) {
    std::lock_guard hold(mutex_);
    const auto it = unsteady_.find(path.string());
    if (it == unsteady_.end()) return true;
    const auto at = std::chrono::steady_clock::now();
    if (namedBetween(it->second.named, now) != Between::OneFile) it->second = Unsteady{now, at};
    return at - it->second.since >= kSteadyFor;
  }

  // A descriptor of the file `named` opened with `accessMode` that the process has: one kept
  // waiting, taken out of the waiting ones, else a second descriptor of one in use; -1 when none.
  int descriptorOf(const Named& named, int accessMode) {
    std::lock_guard hold(mutex_);
    if (const auto it = waiting_.find(named.file); it != waiting_.end())
      for (auto w = it->second.begin(); w != it->second.end(); ++w) {
        const auto at = opened_.find(*w);
        if (at == opened_.end() || at->second.accessMode != accessMode) continue;
        const int fd = *w;
        it->second.erase(w);
        if (it->second.empty()) waiting_.erase(it);
        --waitingCount_;
        return fd;
      }
    for (const auto& [fd, opened] : opened_)
      if (opened.file == named.file && opened.accessMode == accessMode) {
        const Opened same = opened;
        const int second = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (second >= 0) opened_[second] = same;
        return second;
      }
    return -1;
  }

  HandleLocks& handle(int fd) {
    const auto it = handles_.find(fd);
    if (it != handles_.end()) return it->second;
    HandleLocks& h = handles_[fd];
    if (const auto at = opened_.find(fd); at != opened_.end()) {
      h.file = at->second.file;
      h.forwarded = true;
    } else {
      struct stat st {};
      if (::fstat(fd, &st) == 0) h.file = FileId{st.st_dev, st.st_ino};
      h.forwarded = cachedPagesGoStale(fd);
    }
    byFile_[h.file].insert(fd);
    return h;
  }

  void noteTaken(HandleLocks& h, uint64_t offset, uint64_t end, bool exclusive) {
    clearRange(h.held, offset, end);
    h.held.emplace(offset, Piece{end, exclusive});
    if (h.forwarded) lockedFiles_.insert(h.file);
  }

  // Whether another handle of the process holds any of [offset, end) (`exclusiveOnly`: a lock
  // that a shared one conflicts with).
  bool heldByOthers(int fd, const FileId& file, uint64_t offset, uint64_t end, bool exclusiveOnly) {
    for (const int other : byFile_[file])
      if (other != fd && overlaps(handles_[other].held, offset, end, exclusiveOnly)) return true;
    return false;
  }

  // Unlocks through `fd` the bytes of [offset, end) that no other handle of the process holds.
  int letGoOfOwn(int fd, const FileId& file, uint64_t offset, uint64_t end) {
    Pieces others;
    for (const int other : byFile_[file])
      if (other != fd)
        for (const auto& [start, piece] : handles_[other].held)
          if (start < end && piece.end > offset) {
            // Overlapping pieces of several handles are all shared: their union is what counts.
            uint64_t s = std::max(start, offset), e = std::min(piece.end, end);
            auto at = others.lower_bound(s);
            if (at != others.begin() && std::prev(at)->second.end >= s) --at;
            while (at != others.end() && at->first <= e) {
              s = std::min(s, at->first);
              e = std::max(e, at->second.end);
              at = others.erase(at);
            }
            others.emplace(s, Piece{e, false});
          }
    int error = 0;
    uint64_t from = offset;
    for (const auto& [start, piece] : others) {
      if (start > from) error = error ? error : setLock(fd, F_OFD_SETLK, from, start, F_UNLCK);
      from = std::max(from, piece.end);
    }
    if (from < end) error = error ? error : setLock(fd, F_OFD_SETLK, from, end, F_UNLCK);
    return error;
  }

  // Kept until the file's last lock goes (closeWaitingIfFree): every descriptor waiting belongs to
  // a file a handle of the process holds a lock on, and closing any of them would let go of every
  // lock on that file. So none is closed for their number, which stays that of the handles the
  // process had open at once of the files it holds locks on: each open of such a file takes one of
  // its waiting descriptors.
  void keepWaiting(const FileId& file, int fd) {
    waiting_[file].push_back(fd);
    ++waitingCount_;
  }

  // A descriptor of the mount `device` (0: of any) that may be of a file the process holds locks
  // on: kept aside while any of them is held (closing it could let go of them), else closed.
  void setAsideOrClose(int fd, dev_t device) {
    std::set<FileId> locked;
    for (const FileId& file : lockedFiles_)
      if (device == 0 || file.first == device) locked.insert(file);
    if (locked.empty()) closeNow(fd);
    else setAside_.push_back(SetAside{fd, std::move(locked)});
  }

  void closeNow(int fd) {
    opened_.erase(fd);
    ::close(fd);
  }

  // Whether a handle of the process holds a lock on the file.
  bool heldOnFile(const FileId& file) {
    if (const auto it = byFile_.find(file); it != byFile_.end())
      for (const int fd : it->second)
        if (!handles_[fd].held.empty()) return true;
    return false;
  }

  // Once no handle of the process holds a lock on the file, its waiting descriptors are closed, and
  // those set aside for no other lock still held.
  void closeWaitingIfFree(const FileId& file) {
    if (lockedFiles_.count(file) == 0 || heldOnFile(file)) return;
    lockedFiles_.erase(file);
    for (auto it = setAside_.begin(); it != setAside_.end();) {
      const bool stillHeld = std::any_of(it->lockedThen.begin(), it->lockedThen.end(),
                                         [&](const FileId& f) { return lockedFiles_.count(f) != 0; });
      if (stillHeld) {
        ++it;
        continue;
      }
      closeNow(it->fd);
      it = setAside_.erase(it);
    }
    const auto it = waiting_.find(file);
    if (it == waiting_.end()) return;
    for (const int fd : it->second) closeNow(fd);
    waitingCount_ -= it->second.size();
    waiting_.erase(it);
  }

  std::mutex mutex_;
  std::unordered_map<int, HandleLocks> handles_;
  std::map<FileId, std::set<int>> byFile_;
  std::set<FileId> lockedFiles_;                  // forwarded files a handle holds a lock on
  std::map<FileId, std::vector<int>> waiting_;  // descriptors kept open for those locks
  size_t waitingCount_ = 0;
  std::set<dev_t> mounts_;                        // FUSE mounts the process opened files of
  std::unordered_map<int, Opened> opened_;        // their descriptors opened here, by file
  std::vector<SetAside> setAside_;
  std::map<std::string, Unsteady> unsteady_;
};

}  // namespace

bool tryLockDescriptor(int fd, uint64_t offset, uint64_t length, bool exclusive) {
  const int error = ProcessLocks::instance().take(fd, offset, length, exclusive);
  if (error != 0) errno = error;
  return error == 0;
}

bool unlockDescriptor(int fd, uint64_t offset, uint64_t length) {
  const int error = ProcessLocks::instance().letGo(fd, offset, length);
  if (error != 0) errno = error;
  return error == 0;
}

bool lockHeldElsewhere(int fd, uint64_t offset, uint64_t length, bool exclusive, bool* untold) {
  bool notTold = false;
  const bool held = ProcessLocks::instance().heldElsewhere(fd, offset, length, exclusive, notTold);
  if (untold) *untold = notTold;
  return held;
}

void closeDescriptor(int fd) {
  if (fd >= 0) ProcessLocks::instance().close(fd);
}

size_t descriptorsKeptForLocks() { return ProcessLocks::instance().waiting(); }

int openNamedDescriptor(const std::filesystem::path& path, int accessMode, bool ownFirst,
                        const std::function<int(bool*)>& open) {
  return ProcessLocks::instance().open(path, accessMode, ownFirst, open);
}

std::optional<bool> descriptorStillNamed(int fd, const std::filesystem::path& name) {
  return ProcessLocks::instance().stillNamed(fd, name);
}

}  // namespace vt::tables
