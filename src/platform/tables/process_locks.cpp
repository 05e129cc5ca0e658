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

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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

struct HandleLocks {
  FileId file;
  bool forwarded = false;  // on a FUSE mount, where the mount's process may hold the locks
  Pieces held;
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
  // the bytes itself, a try would change its own lock, and the system is asked instead.
  bool heldElsewhere(int fd, uint64_t offset, uint64_t length, bool exclusive, bool& untold) {
    const uint64_t end = endOf(offset, length);
    const short type = exclusive ? F_WRLCK : F_RDLCK;
    untold = false;
    std::unique_lock hold(mutex_);
    HandleLocks& h = handle(fd);
    if (overlaps(h.held, offset, end)) {
      struct flock asked {};
      untold = setLock(fd, F_OFD_GETLK, offset, end, type, &asked) != 0;
      return untold || asked.l_type != F_UNLCK;
    }
    if (h.forwarded && heldByOthers(fd, h.file, offset, end, !exclusive)) return true;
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
    } else if (!lockedFiles_.empty()) {
      // A descriptor that never took a lock (a second handle that only reads) is looked at only
      // while the process holds locks on such a mount.
      struct stat st {};
      if (::fstat(fd, &st) == 0) file = FileId{st.st_dev, st.st_ino};
      forwarded = file && lockedFiles_.count(*file) != 0;
    }
    if (forwarded && file && heldOnFile(*file)) {
      keepWaiting(*file, fd);
      return;
    }
    ::close(fd);
    if (file) {
      if (const auto it = byFile_.find(*file); it != byFile_.end() && it->second.empty()) byFile_.erase(it);
      closeWaitingIfFree(*file);
    }
  }

  // A descriptor of the file at `path` opened with `accessMode` that waits to be closed, taken
  // out of the waiting ones for a new handle; -1 when none. Only while the folder itself names
  // that file: a look at the name through the mount is answered from what the mount learnt of it
  // (for a second, or as long as it was told), and a file another program renamed into its place
  // meanwhile would get the descriptor of the file it replaced, and that handle's saves would go
  // there. So a descriptor found by such a look is taken only once the folder, asked afresh,
  // still names its file: the mount then asks the folder behind it (bindfs looks the name up there
  // anew), and a new open gets what the folder names.
  int reuse(const std::filesystem::path& path, int accessMode) {
    {
      std::lock_guard hold(mutex_);
      if (waiting_.empty()) return -1;
    }
    const std::optional<FileId> seen = regularFileAt(path, false);
    if (!seen || !waitingFor(*seen)) return -1;
    if (regularFileAt(path, true) != seen) return -1;
    std::lock_guard hold(mutex_);
    const auto it = waiting_.find(*seen);
    if (it == waiting_.end()) return -1;
    for (auto w = it->second.begin(); w != it->second.end(); ++w) {
      const int flags = ::fcntl(*w, F_GETFL);
      if (flags < 0 || (flags & O_ACCMODE) != accessMode) continue;
      const int fd = *w;
      it->second.erase(w);
      if (it->second.empty()) waiting_.erase(it);
      --waitingCount_;
      return fd;
    }
    return -1;
  }

  // Descriptors of the process kept open for their file's locks (for tests).
  size_t waiting() {
    std::lock_guard hold(mutex_);
    return waitingCount_;
  }

 private:
  // The regular file the name leads to, not through a link (nothing for anything else), as the
  // mount has it in mind or (`afresh`) as the file system behind it has it now.
  static std::optional<FileId> regularFileAt(const std::filesystem::path& path, bool afresh) {
    struct statx sx {};
    const int flags = AT_SYMLINK_NOFOLLOW | (afresh ? AT_STATX_FORCE_SYNC : AT_STATX_SYNC_AS_STAT);
    constexpr unsigned kAsked = STATX_TYPE | STATX_INO;
    if (::statx(AT_FDCWD, path.c_str(), flags, kAsked, &sx) != 0 || (sx.stx_mask & kAsked) != kAsked ||
        !S_ISREG(sx.stx_mode))
      return std::nullopt;
    return FileId{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
  }

  bool waitingFor(const FileId& file) {
    std::lock_guard hold(mutex_);
    return waiting_.count(file) != 0;
  }

  HandleLocks& handle(int fd) {
    const auto it = handles_.find(fd);
    if (it != handles_.end()) return it->second;
    HandleLocks& h = handles_[fd];
    struct stat st {};
    if (::fstat(fd, &st) == 0) h.file = FileId{st.st_dev, st.st_ino};
    h.forwarded = cachedPagesGoStale(fd);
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

  // Whether a handle of the process holds a lock on the file.
  bool heldOnFile(const FileId& file) {
    if (const auto it = byFile_.find(file); it != byFile_.end())
      for (const int fd : it->second)
        if (!handles_[fd].held.empty()) return true;
    return false;
  }

  // Once no handle of the process holds a lock on the file, its waiting descriptors are closed.
  void closeWaitingIfFree(const FileId& file) {
    if (lockedFiles_.count(file) == 0 || heldOnFile(file)) return;
    lockedFiles_.erase(file);
    const auto it = waiting_.find(file);
    if (it == waiting_.end()) return;
    for (const int fd : it->second) ::close(fd);
    waitingCount_ -= it->second.size();
    waiting_.erase(it);
  }

  std::mutex mutex_;
  std::unordered_map<int, HandleLocks> handles_;
  std::map<FileId, std::set<int>> byFile_;
  std::set<FileId> lockedFiles_;                  // forwarded files a handle holds a lock on
  std::map<FileId, std::vector<int>> waiting_;  // descriptors kept open for those locks
  size_t waitingCount_ = 0;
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

int takeDescriptorKeptForLocks(const std::filesystem::path& path, int accessMode) {
  return ProcessLocks::instance().reuse(path, accessMode);
}

}  // namespace vt::tables
