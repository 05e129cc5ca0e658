#include "platform/tables/file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/tables/file_p.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

bool readsForcedUnmapped() {
  static const bool forced = [] {
    const char* value = std::getenv("VT_TABLES_UNMAPPED");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
  }();
  return forced;
}

namespace {

// A copy cut by a write differs from the next one, unless the writer stood still in the middle of
// its write all along (a write of a record takes a fraction of a microsecond). A writer that keeps
// rewriting the bytes still leaves them alone most of the time, so a few rounds of a steady read
// (File::readSteady) end it; should they not, the last read is taken, as one read always was.
constexpr int kSteadyRounds = 1000;

[[noreturn]] void ioError(const std::string& what, const std::filesystem::path& p, int err) {
  throw TableError(TableErrc::Io, what + " " + p.string() + ": " + std::strerror(err), err);
}

// A file of a table (the table, its memo or index file, a file beside it) that could not be
// opened, as openRegularFile or openSharedFile left errno: what stands at its name is named. A
// link is never followed (another account may plant one that points at a file of the user's
// own) and a pipe, folder or device is no file of a table.
[[noreturn]] void cannotOpen(const std::filesystem::path& p, int err, const char* what = "cannot open") {
  switch (err) {
    case ENOENT: throw TableError(TableErrc::FileNotFound, p.string(), err);
    case EBUSY:
      throw TableError(TableErrc::SharingViolation,
                       p.string() + " is being renamed by another program: it opens once that program leaves it in place",
                       err);
    case ELOOP: throw TableError(TableErrc::Io, "a symbolic link stands at " + p.string() + ": not opened", err);
    case EINVAL:
    case EISDIR:
    case ENXIO:
      throw TableError(TableErrc::Io, "no file stands at " + p.string() + " (a folder, pipe or device): not opened", err);
    default: ioError(what, p, err);
  }
}

// Whether the file open as `fd` at `p` is one with a second name that is no more than a name a
// pack gives its copy, or the copy's memo file, while it puts them in place ("T.$pc.DBF",
// "T.$pk.FPT", and the second name "T.$pm.*" it renames over the table's): the table's own.
bool packsOwnSecondName(const struct stat& st, const std::filesystem::path& p) {
  if (st.st_nlink != 2) return false;
  std::string stem = p.stem().string();
  for (const char* tag : {".$pk", ".$pc", ".$pm"})
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, tag) == 0) stem.resize(stem.size() - 4);
  for (const char* tag : {"", ".$pk", ".$pc", ".$pm"}) {
    const std::filesystem::path name = p.parent_path() / (stem + tag + p.extension().string());
    struct stat other {};
    if (name != p && ::lstat(resolveCase(name).c_str(), &other) == 0 && other.st_dev == st.st_dev &&
        other.st_ino == st.st_ino)
      return true;
  }
  return false;
}

// A table's journal ("T.$RJ"): the one file of a table whose second name keeps it from use (see
// RecordJournal::takeForSoleUse), its notes being written back into the table.
bool journalName(const std::filesystem::path& p) {
  const std::string ext = p.extension().string();
  return ext.size() == 4 && ext[0] == '.' && ext[1] == '$' && (ext[2] == 'R' || ext[2] == 'r') &&
         (ext[3] == 'J' || ext[3] == 'j');
}

// A table, memo or index file with a second name (a hard-link snapshot of the folder: cp -al,
// rsnapshot, rsync --link-dest; a name given with ln) is the office's file all the same, and is
// used as it is: no mode, owner or group of a file with a second name is ever changed (see
// folder.h). It is named once in the process. A journal with a second name is never written:
// opened `forWriting`, it is refused (true), and the descriptor closed; a station that holds the
// table alone reads its notes and sets it aside.
bool secondNameRefused(int fd, const std::filesystem::path& p, bool forWriting) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_nlink <= 1 || packsOwnSecondName(st, p)) return false;
  if (journalName(p)) {
    if (!forWriting) return false;
    closeDescriptor(fd);
    return true;
  }
  tableNoticeOnce("second name " + p.string() + " " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino),
                  p.string() + ": a file with a second name (a hard link); used as the office's file, its mode, "
                  "owner and group left as they are");
  return false;
}

[[noreturn]] void secondName(const std::filesystem::path& p) {
  throw TableError(TableErrc::Io, "a file with a second name (a hard link) stands at " + p.string() + ": not opened",
                   EMLINK);
}

}  // namespace

// ---- Mapped reads ----
//
// Reads are served from a read-only shared mapping of the file where that is exactly what a pread
// would give: on local file systems, whose mappings share the page cache with pread and pwrite,
// so another station's write is seen at once. A network file system checks its cache against the
// server on a read, not on a touch of a mapped page, so there every read stays a pread.
//
// The mapping reserves room past the file's end; a read past the size last seen asks for the
// size again (another station may have appended) and maps again only when the file outgrew the
// room. The handles of one file in the process share its mapping, so the pages a pass touched
// stay mapped for the next pass while any handle of the file is open.
//
// A file that shrank under the mapping (another handle or program truncating it) raises SIGBUS
// at a touch of a page past its new end. The handler puts a page of zeros in that page's place
// and marks the mapping damaged; every read from a mapping looks at the mark after it took the
// bytes and reads them again with pread when it is set, and a damaged mapping is not used again.

struct MappedView {
  const char* base = nullptr;
  uint64_t room = 0;
  mutable std::atomic<uint64_t> size{0};  // the file's size as last seen (or written to); never past `room`
  std::atomic<bool> damaged{false};
  int slot = -1;
  MappedView(const char* b, uint64_t r, uint64_t s) : base(b), room(r), size(s) {}
  ~MappedView();
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;
};

namespace {

// Where the live mappings lie, for the signal handler (which may take no lock).
struct BusSlot {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
  std::atomic<MappedView*> view{nullptr};
};
constexpr int kBusSlots = 4096;
BusSlot gBusSlots[kBusSlots];
struct sigaction gPreviousBus {};
uintptr_t gPageSize = 4096;

void onBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (BusSlot& slot : gBusSlots) {
    const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    if (begin == 0 || at < begin || at >= slot.end.load(std::memory_order_acquire)) continue;
    MappedView* view = slot.view.load(std::memory_order_acquire);
    void* page = reinterpret_cast<void*>(at & ~(gPageSize - 1));
    if (view == nullptr ||
        ::mmap(page, gPageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
      break;
    view->damaged.store(true, std::memory_order_release);
    return;  // the access runs again and reads zeros
  }
  // Not a page of ours: what would have happened without the handler.
  if ((gPreviousBus.sa_flags & SA_SIGINFO) != 0 && gPreviousBus.sa_sigaction != nullptr) {
    gPreviousBus.sa_sigaction(signal, info, context);
  } else if ((gPreviousBus.sa_flags & SA_SIGINFO) == 0 && gPreviousBus.sa_handler != SIG_DFL &&
             gPreviousBus.sa_handler != SIG_IGN) {
    gPreviousBus.sa_handler(signal);
  } else {
    // The faulting access runs again on return and ends the program as it would have.
    ::signal(SIGBUS, SIG_DFL);
  }
}

void installBusHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    gPageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &gPreviousBus);
  });
}

bool mappingSharesPreadsView(int fd) {
  if (readsForcedUnmapped()) return false;
  struct stat st {};
  struct statfs fs {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// ---- Reads past the kernel's pages ----
//
// A FUSE mount keeps the pages it read of a file for that mount alone: a write through another
// mount of the same folder (another desk's), or straight into the folder, does not reach them, and
// a lock taken through the mount does not refresh them either (as the kernel's NFS client does).
// A station there would take what it decides a write on (a header's count and stamp, a record and
// its write mark, a memo block, an index's counter, mark and pages) from bytes another station has
// long replaced, and would never show another desk's changes.
//
// So on such a mount the process drops every page its mount kept of every file of the tables it
// has open, and reads them again from the folder, whenever one of two things happens:
// - it takes a write lock (of a record, the header, the whole table, the memo file's allocation,
//   an index): whatever it reads to decide the write comes from the folder, as another station
//   left it before the lock;
// - a read of the head of a file (its first bytes: a table's count and change stamp, a memo file's
//   next block, an index's change counter and mark), which goes to the folder, finds bytes other
//   than this handle read or wrote there last: another station changed the file.
// Between those, reads are served from the pages kept, as on any disk: a walk over a table that
// did not change costs no more than before; a look at the head costs one read from the folder.
// The file's size is asked of the folder, not taken from what the mount kept.
//
// A network share's kernel client is left alone: NFS checks its pages when a lock is taken, SMB
// keeps them only while the server lets it, and dropping them there would cost a round trip to the
// server at every read.

}  // namespace

bool cachedPagesGoStale(int fd) {
  struct statfs fs {};
  return ::fstatfs(fd, &fs) == 0 && static_cast<unsigned long>(fs.f_type) == FUSE_SUPER_MAGIC;
}

namespace {

// The bytes at the start of a file whose reads go to the folder (see above), and how long what such
// a read found is taken for the head without asking the folder again: a tenth of the second for
// which a walk believes records it read under a stamp that stands (KeptRecords::kTrustedFor).
// Nothing is decided on it: what a write is decided on is read after the write lock, which drops
// every page kept.
constexpr uint64_t kHeadBytes = 512;
constexpr std::chrono::milliseconds kHeadTrustedFor{100};

// The `n` bytes at `offset` of the file open as `fd` no longer come from pages its mount kept:
// every page they touch is dropped (the system drops whole pages only, so the range is widened to
// the pages around it). `n` 0: the whole file.
void dropKeptPages(int fd, uint64_t offset, size_t n) {
  static const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  const uint64_t first = offset & ~(page - 1);
  const uint64_t end = n == 0 ? 0 : (offset + n + page - 1) & ~(page - 1);
  ::posix_fadvise(fd, static_cast<off_t>(first), static_cast<off_t>(n == 0 ? 0 : end - first), POSIX_FADV_DONTNEED);
}

// The files of the process on such mounts, whose kept pages go together: a table's change shows
// in its header, while the memo block or index page that changed with it may lie in another file.
class KeptPages {
 public:
  static KeptPages& instance() {
    static auto* pages = new KeptPages;  // outlives every handle, also those of static objects
    return *pages;
  }
  void add(int fd) {
    std::lock_guard lock(mutex_);
    fds_.insert(fd);
  }
  // Before the descriptor is closed, so that a descriptor given anew is never dropped by mistake.
  void remove(int fd) {
    std::lock_guard lock(mutex_);
    fds_.erase(fd);
  }
  void dropAll() {
    std::lock_guard lock(mutex_);
    for (const int fd : fds_) dropKeptPages(fd, 0, 0);
  }

 private:
  std::mutex mutex_;
  std::set<int> fds_;
};

// The file's size as the file system behind the mount has it now; -1 when it cannot tell.
int64_t sizeAskedAfresh(int fd) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &sx) != 0 || (sx.stx_mask & STATX_SIZE) == 0)
    return -1;
  return static_cast<int64_t>(sx.stx_size);
}

// The mappings of the process, by file.
class MappedViews {
 public:
  static MappedViews& instance() {
    static auto* views = new MappedViews;  // outlives every handle, also those of static objects
    return *views;
  }

  // A mapping of the file with room for `size` bytes: the one the file's handles share (`shared`
  // then says so), or a new one; null when the file cannot be mapped.
  std::shared_ptr<MappedView> viewFor(int fd, const struct stat& st, uint64_t size, bool* shared = nullptr) {
    const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
    std::lock_guard lock(mutex_);
    if (auto known = views_[key].lock(); known && known->room >= size && !known->damaged.load()) {
      if (shared) *shared = true;
      return known;
    }
    installBusHandler();
    int slot = 0;
    while (slot < kBusSlots && gBusSlots[slot].begin.load(std::memory_order_relaxed) != 0) ++slot;
    if (slot == kBusSlots) return nullptr;
    uint64_t room = size + std::max<uint64_t>(size / 2, uint64_t(4) << 20);
    room = (room + gPageSize - 1) / gPageSize * gPageSize;
    void* at = ::mmap(nullptr, room, PROT_READ, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) return nullptr;
    auto view = std::make_shared<MappedView>(static_cast<const char*>(at), room, size);
    view->slot = slot;
    gBusSlots[slot].view.store(view.get(), std::memory_order_release);
    gBusSlots[slot].end.store(reinterpret_cast<uintptr_t>(at) + room, std::memory_order_release);
    gBusSlots[slot].begin.store(reinterpret_cast<uintptr_t>(at), std::memory_order_release);
    views_[key] = view;
    for (auto it = views_.begin(); it != views_.end();) it = it->second.expired() ? views_.erase(it) : std::next(it);
    return view;
  }

  void release(MappedView& view) {
    std::lock_guard lock(mutex_);
    // The slot is let go before the pages, so the handler never meets pages mapped anew there.
    BusSlot& slot = gBusSlots[view.slot];
    slot.begin.store(0, std::memory_order_release);
    slot.end.store(0, std::memory_order_release);
    slot.view.store(nullptr, std::memory_order_release);
    ::munmap(const_cast<char*>(view.base), view.room);
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<dev_t, ino_t>, std::weak_ptr<MappedView>> views_;
};

}  // namespace

MappedView::~MappedView() { MappedViews::instance().release(*this); }

MappedBytes::MappedBytes(std::shared_ptr<MappedView> view, std::string_view bytes)
    : view_(std::move(view)), bytes_(bytes) {}

bool MappedBytes::intact() const {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return view_ && !view_->damaged.load(std::memory_order_acquire);
}

namespace {

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::filesystem::path p)
      : fd_(fd), path_(std::move(p)), mappable_(mappingSharesPreadsView(fd)), pastKeptPages_(cachedPagesGoStale(fd)) {
    if (pastKeptPages_) {
      // What the mount kept of the file from an earlier open is not taken on trust.
      dropKeptPages(fd_, 0, 0);
      KeptPages::instance().add(fd_);
    }
    // Taken at once, so that an open handle keeps the pages it or another handle touched mapped.
    // A mapping the file already had is read from at once: its pages are likely mapped by now.
    struct stat st {};
    bool shared = false;
    if (mappable_ && ::fstat(fd_, &st) == 0)
      view_ = MappedViews::instance().viewFor(fd_, st, uint64_t(st.st_size), &shared);
    fast_.store(view_.get(), std::memory_order_release);
    if (shared) preadsLeft_ = 0;
  }
  ~PosixFile() override {
    if (pastKeptPages_) KeptPages::instance().remove(fd_);
    closeDescriptor(fd_);
  }

  size_t readAt(uint64_t offset, void* buffer, size_t n) override { return read(offset, buffer, n, false); }
  size_t readSome(uint64_t offset, void* buffer, size_t n) override { return read(offset, buffer, n, true); }
  size_t readUnmapped(uint64_t offset, void* buffer, size_t n) override { return read(offset, buffer, n, false, false); }

  size_t readSteady(uint64_t offset, void* buffer, size_t n, bool* settled, Watch* watch) override {
    if (mappable_ && n > 0 && readsMapped())
      if (const auto done = readMapped(offset, buffer, n, true, settled, watch)) return *done;
    return File::readSteady(offset, buffer, n, settled, watch);
  }

  void writeAt(uint64_t offset, const void* data, size_t n) override {
    size_t done = 0;
    const auto* in = static_cast<const char*>(data);
    while (done < n) {
      ssize_t r = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        ioError("cannot write", path_, errno);
      }
      done += static_cast<size_t>(r);
    }
    // What this handle writes of the head is no other station's change.
    if (pastKeptPages_ && offset < kHeadBytes) {
      std::lock_guard hold(headMutex_);
      for (uint64_t at = offset; at < kHeadBytes && at < offset + n; ++at) {
        head_[at] = static_cast<const unsigned char*>(data)[at - offset];
        headKnown_[at] = true;
      }
    }
    // The file now reaches at least as far as this write: a read of what was just written, from
    // the mapping, need not ask the system for the file's size again.
    if (const MappedView* view = fast_.load(std::memory_order_acquire); view && n > 0) {
      const uint64_t end = offset + n;
      uint64_t seen = view->size.load(std::memory_order_acquire);
      while (seen < end && end <= view->room &&
             !view->size.compare_exchange_weak(seen, end, std::memory_order_acq_rel)) {
      }
    }
  }

  uint64_t size() override {
    if (pastKeptPages_)
      if (const int64_t asked = sizeAskedAfresh(fd_); asked >= 0) return static_cast<uint64_t>(asked);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) ioError("cannot stat", path_, errno);
    return static_cast<uint64_t>(st.st_size);
  }

  void truncate(uint64_t length) override {
    if (std::shared_ptr<MappedView> view = currentView()) {
      uint64_t seen = view->size.load(std::memory_order_relaxed);
      while (seen > length && !view->size.compare_exchange_weak(seen, length)) {
      }
    }
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) ioError("cannot truncate", path_, errno);
  }

  void sync() override {
    if (::fdatasync(fd_) != 0) ioError("cannot flush", path_, errno);
  }

  bool tryLock(uint64_t offset, uint64_t length, bool exclusive) override {
    if (!tryLockDescriptor(fd_, offset, length, exclusive)) {
      if (errno == EAGAIN) return false;
      ioError("cannot lock", path_, errno);
    }
    if (pastKeptPages_ && exclusive) KeptPages::instance().dropAll();
    return true;
  }

  void unlock(uint64_t offset, uint64_t length) override {
    if (!unlockDescriptor(fd_, offset, length)) ioError("cannot unlock", path_, errno);
  }

  bool writeLockedElsewhere(uint64_t offset, uint64_t length) override {
    return lockHeldElsewhere(fd_, offset, length, false);
  }

  MappedBytes mapped(uint64_t offset, size_t n) override {
    if (!mappable_ || n == 0) return {};
    uint64_t size = 0;
    std::shared_ptr<MappedView> view = viewOver(offset, n, size);
    if (!view || offset >= size) return {};
    preadsLeft_.store(0, std::memory_order_relaxed);  // a pass in place reads on
    const char* at = view->base + offset;
    return MappedBytes(std::move(view), std::string_view(at, static_cast<size_t>(std::min<uint64_t>(n, size - offset))));
  }

  const std::filesystem::path& path() const override { return path_; }

  bool readsInPlace() const override { return mappable_.load(std::memory_order_relaxed); }

  void prefetch(const uint64_t* offsets, size_t count, size_t n) override {
    const std::shared_ptr<MappedView> view = currentView();
    if (!view || view->damaged.load(std::memory_order_acquire)) return;
    const uint64_t size = view->size.load(std::memory_order_acquire);
    constexpr size_t kLine = 64;
    for (size_t i = 0; i < count; ++i) {
      if (offsets[i] + n > size) continue;
      const char* at = view->base + offsets[i];
      for (size_t k = 0; k < n; k += kLine) __builtin_prefetch(at + k);
      __builtin_prefetch(at + n - 1);
    }
  }

  bool stillNamed(const std::filesystem::path& name) override {
    // On a FUSE mount a look at the descriptor tells what its name leads to now: the file it was
    // opened on is known where it was opened.
    if (const std::optional<bool> named = descriptorStillNamed(fd_, name)) return *named;
    struct stat mine {};
    struct stat named {};
    if (::fstat(fd_, &mine) != 0 || ::stat(name.c_str(), &named) != 0) return false;
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
  }

 private:
  std::shared_ptr<MappedView> currentView() {
    std::lock_guard lock(viewMutex_);
    return view_;
  }

  // Whether this read goes through the mapping. The first touch of a page of a mapping is a page
  // fault, and the first in a fresh stretch of the address space also builds a page table: many
  // times a pread of a record or an index node. An open reads a header, a memo header and a few
  // index nodes and is done; a handle that reads on (a walk, a scan, a search) is served from
  // the mapping, as is a handle of a file this process had mapped already.
  bool readsMapped() {
    const int left = preadsLeft_.load(std::memory_order_relaxed);
    if (left <= 0) return true;
    preadsLeft_.store(left - 1, std::memory_order_relaxed);  // a count, not a guard: races only shift it
    return false;
  }

  // The file's mapping holding [offset, offset + n) as far as the file reaches, with the file's
  // size as seen; null when the bytes must come from pread.
  std::shared_ptr<MappedView> viewOver(uint64_t offset, size_t n, uint64_t& size) {
    std::shared_ptr<MappedView> view = currentView();
    size = view ? view->size.load(std::memory_order_acquire) : 0;
    if (view && view->damaged.load(std::memory_order_acquire)) view.reset();
    if (view && offset + n <= size) return view;
    // Past the end last seen: the file may have grown (or shrunk) since.
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return nullptr;
    size = static_cast<uint64_t>(st.st_size);
    if (!view || size > view->room) {
      view = MappedViews::instance().viewFor(fd_, st, size);
      if (!view) {
        mappable_ = false;
        return nullptr;
      }
      std::lock_guard lock(viewMutex_);
      // The view replaced stays mapped while the handle lives: a read may still be in it.
      if (view_) retired_.push_back(std::move(view_));
      view_ = view;
      fast_.store(view_.get(), std::memory_order_release);
    }
    view->size.store(size, std::memory_order_release);
    return view;
  }

  // The mapping for a read of [offset, offset + n), as viewOver, without counting a reference:
  // the views this handle took stay mapped until it closes. Most reads find the current view
  // holding their bytes and take neither the lock nor a reference.
  const MappedView* viewForRead(uint64_t offset, size_t n, uint64_t& size) {
    if (const MappedView* view = fast_.load(std::memory_order_acquire)) {
      size = view->size.load(std::memory_order_acquire);
      if (offset + n <= size && !view->damaged.load(std::memory_order_acquire)) return view;
    }
    return viewOver(offset, n, size).get();
  }

  // The read from the file's mapping; nothing when it must be a pread. `steady`: copied again
  // until the copy and the mapping agree (see File::readSteady).
  std::optional<size_t> readMapped(uint64_t offset, void* buffer, size_t n, bool steady = false,
                                   bool* settled = nullptr, Watch* watch = nullptr) {
    uint64_t size = 0;
    const MappedView* view = viewForRead(offset, n, size);
    if (!view) return std::nullopt;
    if (offset >= size) return 0;
    if (watch && watch->at + sizeof watch->before > size) return std::nullopt;
    const size_t length = static_cast<size_t>(std::min<uint64_t>(n, size - offset));
    const char* at = view->base + offset;
    // The watched bytes are read before the copy and after it, as other processes write them.
    if (watch) {
      std::memcpy(&watch->before, view->base + watch->at, sizeof watch->before);
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    std::memcpy(buffer, at, length);
    int round = 0;
    for (; steady && round < kSteadyRounds && std::memcmp(buffer, at, length) != 0; ++round)
      std::memcpy(buffer, at, length);
    if (settled) *settled = round == 0;
    if (watch) {
      std::atomic_thread_fence(std::memory_order_acquire);
      std::memcpy(&watch->after, view->base + watch->at, sizeof watch->after);
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!view->damaged.load(std::memory_order_acquire)) return length;
    return std::nullopt;  // the file shrank under the mapping
  }

  // From the mapping (unless not `fromMapping`), else with pread: until n bytes or the end of the
  // file, or `once` the first bytes a pread gives.
  size_t read(uint64_t offset, void* buffer, size_t n, bool once, bool fromMapping = true) {
    if (fromMapping && mappable_ && n > 0 && readsMapped())
      if (const auto done = readMapped(offset, buffer, n)) return *done;
    // Between two looks at the folder the head is read as any bytes are, and not compared: a
    // change found only later is found at the next look.
    const bool head = pastKeptPages_ && n > 0 && offset < kHeadBytes && headDue();
    if (head) dropKeptPages(fd_, offset, static_cast<size_t>(std::min<uint64_t>(n, kHeadBytes - offset)));
    const size_t done = preadAll(offset, buffer, n, once);
    // The head changed: every page kept goes, and what this read took from past the head is read
    // again.
    if (head && headChanged(offset, buffer, done) && offset + done > kHeadBytes) {
      const size_t skip = static_cast<size_t>(kHeadBytes - offset);
      return skip + preadAll(kHeadBytes, static_cast<char*>(buffer) + skip, n - skip, false);
    }
    return done;
  }

  // Whether this read of the head goes to the folder: the first in kHeadTrustedFor. A walk that
  // looks at the header at each step asks the folder a few times a second, not at every step.
  bool headDue() {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const int64_t ms = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    if (ms - headAskedAt_.load(std::memory_order_relaxed) < kHeadTrustedFor.count()) return false;
    headAskedAt_.store(ms, std::memory_order_relaxed);
    return true;
  }

  // Whether the head bytes among the `n` read at `offset` into `buffer` differ from those this
  // handle read there before; when they do, every page the mount kept of the process's files goes.
  bool headChanged(uint64_t offset, const void* buffer, size_t n) {
    const auto* in = static_cast<const unsigned char*>(buffer);
    bool changed = false;
    {
      std::lock_guard hold(headMutex_);
      for (uint64_t at = offset; at < kHeadBytes && at < offset + n; ++at) {
        changed |= headKnown_[at] && head_[at] != in[at - offset];
        head_[at] = in[at - offset];
        headKnown_[at] = true;
      }
    }
    if (changed) KeptPages::instance().dropAll();
    return changed;
  }

  // With pread, until n bytes or the end of the file, or `once` the first bytes a pread gives.
  size_t preadAll(uint64_t offset, void* buffer, size_t n, bool once) {
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    bool sizeAsked = false;
    while (done < n) {
      ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        ioError("cannot read", path_, errno);
      }
      // The end met may be the one the mount last knew: it is asked once where the file ends now
      // (another station may have appended since), and the read goes on to there.
      if (r == 0 && pastKeptPages_ && !sizeAsked) {
        sizeAsked = true;
        if (sizeAskedAfresh(fd_) > static_cast<int64_t>(offset + done)) continue;
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
      if (once) break;
    }
    return done;
  }

  int fd_;
  std::filesystem::path path_;
  std::atomic<bool> mappable_;
  // The file lies on a mount whose kept pages go stale (see cachedPagesGoStale): the head of the
  // file as this handle read or wrote it last.
  const bool pastKeptPages_;
  std::mutex headMutex_;
  std::atomic<int64_t> headAskedAt_{INT64_MIN / 2};  // milliseconds of the coarse monotonic clock
  unsigned char head_[kHeadBytes] = {};
  bool headKnown_[kHeadBytes] = {};
  std::atomic<int> preadsLeft_{kPreadsBeforeMapping};
  std::mutex viewMutex_;
  std::shared_ptr<MappedView> view_;
  std::vector<std::shared_ptr<MappedView>> retired_;
  std::atomic<const MappedView*> fast_{nullptr};
};

}  // namespace

void File::readExact(uint64_t offset, void* buffer, size_t n, const char* what) {
  if (readAt(offset, buffer, n) != n)
    throw TableError(std::strcmp(what, "memo") == 0 ? TableErrc::CorruptMemo : TableErrc::CorruptHeader,
                     path().string() + ": " + what + " is cut short");
}

size_t File::readSteady(uint64_t offset, void* buffer, size_t n, bool* settled, Watch* watch) {
  if (watch) {
    watch->before = 0;
    readAt(watch->at, &watch->before, sizeof watch->before);
  }
  // A record's second read goes to the stack; a run of records to a buffer of the thread's.
  char small[4096];
  thread_local std::string large;
  char* again = small;
  if (n > sizeof small) {
    large.resize(n);
    again = large.data();
  }
  size_t got = readAt(offset, buffer, n);
  int round = 0;
  for (; round < kSteadyRounds && got > 0; ++round) {
    const size_t more = readAt(offset, again, got);
    if (more == got && std::memcmp(again, buffer, got) == 0) break;
    std::memcpy(buffer, again, more);
    got = more;
  }
  if (settled) *settled = round == 0;
  if (watch) {
    watch->after = 0;
    readAt(watch->at, &watch->after, sizeof watch->after);
  }
  return got;
}

void FileOpener::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (ec) throw TableError(TableErrc::Io, "cannot rename " + from.string() + " to " + to.string() + ": " + ec.message());
  syncFolderOf(to);
}

FileOpener& realFiles() {
  struct Real final : FileOpener {
    std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override { return openFile(p, a); }
    std::unique_ptr<File> create(const std::filesystem::path& p) override { return createFile(p); }
  };
  static Real real;
  return real;
}

namespace {
FileOpener* filesInstead = nullptr;
}  // namespace

FileOpener& defaultFiles() { return filesInstead ? *filesInstead : realFiles(); }

void openFilesThrough(FileOpener* files) { filesInstead = files; }

namespace {

// The regular file `path` opened with `mode` (O_RDONLY, O_RDWR) as openRegularFile does, or a
// descriptor of it the process has on a FUSE mount (see ProcessLocks), which then serves.
int openKeptOrAnew(const std::filesystem::path& path, int mode) {
  return openNamedDescriptor(path, mode, true, [&](bool*) { return openRegularFile(path, mode); });
}

}  // namespace

std::unique_ptr<File> openFile(const std::filesystem::path& path, FileAccess access) {
  const int mode = access == FileAccess::ReadOnly ? O_RDONLY : O_RDWR;
  const int fd = openKeptOrAnew(path, mode);
  if (fd < 0 && (errno == EACCES || errno == EROFS))
    throw TableError(TableErrc::SharingViolation, "no access to " + path.string(), errno);
  if (fd < 0) cannotOpen(path, errno);
  if (secondNameRefused(fd, path, access == FileAccess::ReadWrite)) secondName(path);
  return std::make_unique<PosixFile>(fd, path);
}

namespace {

std::unique_ptr<File> openShared(const std::filesystem::path& path, bool truncate,
                                 const std::filesystem::path& like = {}) {
  // A new file is made exclusively, and never through a symbolic link: a link planted under the
  // name would otherwise have the table written wherever it points. A file already there is
  // emptied only when it is a regular file.
  // The stations of an office share what is made in their folder.
  bool made = false;
  const int fd = openNamedDescriptor(path, O_RDWR, false, [&](bool* making) {
    const int opened = openSharedFile(path, O_RDWR, false, making);
    made = *making;
    return opened;
  });
  if (fd < 0) {
    if (errno == ENOENT) throw TableError(TableErrc::FileNotFound, "no folder for " + path.string(), errno);
    cannotOpen(path, errno, "cannot create");
  }
  // A file with a second name is emptied as any (it is the office's), and never given the
  // table's mode.
  if (!made && secondNameRefused(fd, path, true)) secondName(path);
  if (truncate && !made && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    closeDescriptor(fd);
    ioError("cannot empty", path, error);
  }
  if (!like.empty()) shareLikeFile(fd, like);
  return std::make_unique<PosixFile>(fd, path);
}

}  // namespace

std::unique_ptr<File> createFile(const std::filesystem::path& path) { return openShared(path, true); }

std::unique_ptr<File> openSideFile(const std::filesystem::path& path, bool make, const std::filesystem::path& like) {
  if (make) return openShared(path, false, like);
  const int fd = openKeptOrAnew(path, O_RDWR);
  if (fd < 0) cannotOpen(path, errno);
  if (secondNameRefused(fd, path, true)) secondName(path);
  if (!like.empty()) shareLikeFile(fd, like);
  return std::make_unique<PosixFile>(fd, path);
}

}  // namespace vt::tables
