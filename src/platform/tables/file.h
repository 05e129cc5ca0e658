#pragma once
// File access for the engine: positioned reads and writes and open-file-description byte-range
// locks, behind one small interface so that tests can wrap it (short reads, failed writes).
//
// Locks are OFD locks (F_OFD_SETLK): they belong to the open file description, not to the
// process, so two handles of one file in one process conflict exactly as two stations do. A handle
// lets go of its locks with an unlock before its descriptor closes (only a killed process leaves
// them to the system), and the process keeps its handles' locks by file, so that a mount that
// forwards locks as its own never loses one to a close (see tryLockDescriptor). Lock offsets may
// lie far beyond the end of the file; nothing is written there.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vt::tables {

struct MappedView;

// Bytes of a file seen in place through the file's mapping, without a copy (File::mapped). They
// stay readable while this object lives.
class MappedBytes {
 public:
  MappedBytes() = default;
  MappedBytes(std::shared_ptr<MappedView> view, std::string_view bytes);
  std::string_view bytes() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }
  // False once a page of the mapping was found no longer backed by the file (another handle or
  // program shrank it): that page reads as zeros from then on, so whatever was taken from these
  // bytes must be read again with readAt. Asked after the bytes were used.
  bool intact() const;

 private:
  std::shared_ptr<MappedView> view_;
  std::string_view bytes_;
};

class File {
 public:
  virtual ~File() = default;

  // Reads up to n bytes at offset; returns the number read (less at end of file).
  virtual size_t readAt(uint64_t offset, void* buffer, size_t n) = 0;
  // Reads at least one byte at offset unless the file ends there, and up to n, in one read of the
  // file: fewer than n says nothing of where the file ends. For a read that needs only a first
  // part of the bytes it asks for (a header giving the length of what follows), where readAt would
  // read again to learn that the file ended.
  virtual size_t readSome(uint64_t offset, void* buffer, size_t n) { return readAt(offset, buffer, n); }
  // Reads up to n bytes at offset as readAt does, never from the file's mapping: for one pass over
  // much of a file that keeps nothing of it (the check of a whole index tree), where the first
  // touch of each page of a mapping costs more than the copy a read makes, and the pages read do
  // not stay in the process's memory.
  virtual size_t readUnmapped(uint64_t offset, void* buffer, size_t n) { return readAt(offset, buffer, n); }
  // Up to n bytes at offset seen in place (fewer at the end of the file), for a pass that reads
  // much and keeps little; empty when the file is not mapped, and then readAt reads them. A
  // wrapper that changes what reads give (a test's faults) leaves this empty, so every read of
  // its file goes through its readAt.
  virtual MappedBytes mapped(uint64_t offset, size_t n) {
    (void)offset;
    (void)n;
    return {};
  }
  // Asks for the `n` bytes at each of `offsets` to be brought near the processor, for reads that
  // follow soon (a walk's next records); nothing where reads are not served from a mapping.
  virtual void prefetch(const uint64_t* offsets, size_t count, size_t n) {
    (void)offsets;
    (void)count;
    (void)n;
  }
  // Whether reads are served from the file's mapping, so that a small read costs no system call;
  // false where every read is a pread (a network share, a wrapper), and a walk then reads the
  // records it visits in pieces of many records.
  virtual bool readsInPlace() const { return false; }
  // Writes all n bytes at offset or throws TableError(Io).
  virtual void writeAt(uint64_t offset, const void* data, size_t n) = 0;
  virtual uint64_t size() = 0;
  virtual void truncate(uint64_t length) = 0;
  virtual void sync() = 0;

  // Non-blocking lock of [offset, offset+length): false when another handle holds a conflicting
  // lock. `exclusive` false takes a shared (read) lock.
  virtual bool tryLock(uint64_t offset, uint64_t length, bool exclusive) = 0;
  virtual void unlock(uint64_t offset, uint64_t length) = 0;

  virtual const std::filesystem::path& path() const = 0;

  // Whether `name` still leads to this very file. A maintenance job swaps whole tables by
  // renaming them while it holds them exclusively; a handle whose open lock was granted only
  // after the job let go may belong to the file the job moved aside, and must not be used.
  virtual bool stillNamed(const std::filesystem::path& name) { (void)name; return true; }

  // Reads exactly n bytes or throws TableError(CorruptHeader/CorruptMemo per `what`).
  void readExact(uint64_t offset, void* buffer, size_t n, const char* what);
  // Reads up to n bytes at offset as readAt does, as another handle may be writing them: a copy
  // that overlapped such a write can hold part of the old bytes and part of the new, so the bytes
  // are read again until two reads in a row agree (from a mapping, the second read is a
  // comparison in place). Returns the number read; `settled` (when given) tells whether the first
  // two reads agreed, that is, whether no write was seen under way. `watch` (when given) has the
  // eight bytes at watch->at read just before the copy and again just after it.
  struct Watch {
    uint64_t at = 0;
    uint64_t before = 0, after = 0;
  };
  virtual size_t readSteady(uint64_t offset, void* buffer, size_t n, bool* settled = nullptr, Watch* watch = nullptr);

  // Whether another handle, of this process or another, holds a write lock of any of the `length`
  // bytes at `offset` now. A file that cannot tell answers true.
  virtual bool writeLockedElsewhere(uint64_t offset, uint64_t length) {
    (void)offset;
    (void)length;
    return true;
  }

  // The change stamp under which this handle's record reads were last found clear of writes under
  // way (see DbfFile::readRecordsWhole).
  uint64_t stampSeen = 0;
};

// Byte-range locks of a descriptor, kept for the process by file. Every lock the program takes
// on a file of the data folder goes through these, and every descriptor that took one is closed
// with closeDescriptor. On a FUSE mount that forwards locks as its own process's (bindfs
// --enable-lock-forwarding), where a close of any descriptor of a file lets go of every lock on
// it, a handle still takes no lock that another handle of the process holds in a conflicting way,
// lets go of no byte another handle holds, and a descriptor is kept open while the process holds
// a lock on its file (however many wait so): it is closed once none is held there, or serves the
// next open of the file while the folder itself still names that file. Such a mount cannot tell
// which file a descriptor is of (a look at it tells what its name leads to now): the file is the
// one the folder named when the table layer opened it (see process_locks.cpp).
//
// Takes a shared (`exclusive` false) or exclusive lock of `length` bytes at `offset` (0: to the
// end) without waiting: false with errno EAGAIN when another handle, of this process or another,
// holds a conflicting lock, else with the system's errno.
bool tryLockDescriptor(int fd, uint64_t offset, uint64_t length, bool exclusive);
// Lets go of the lock of those bytes; false with errno when the system refused.
bool unlockDescriptor(int fd, uint64_t offset, uint64_t length);
// Whether another handle holds a lock of any of those bytes that conflicts with a shared (or
// `exclusive`) one, asked by taking it and letting it go at once: a mount's answer to a question
// (F_OFD_GETLK) may be one it kept from a lock let go long ago. True when it cannot tell (the
// system refused the try for another reason than another's lock), and then `untold` (when given)
// is set. For a shared try, a descriptor open for reading will do.
bool lockHeldElsewhere(int fd, uint64_t offset, uint64_t length, bool exclusive = false, bool* untold = nullptr);
// Lets go of every lock of the descriptor and closes it (or keeps it open for the process's other
// locks on its file, as above). Nothing for -1.
void closeDescriptor(int fd);
// How many descriptors the process keeps open so (for tests).
size_t descriptorsKeptForLocks();

enum class FileAccess { ReadOnly, ReadWrite };

// How many reads a handle of a freshly mapped file makes with pread before it reads from the
// mapping (File::readAt): fewer than a walk or a scan makes, more than an open does.
inline constexpr int kPreadsBeforeMapping = 64;

// Whether the process reads every file with pread, as on a file system whose mappings do not
// share pread's view (a network share): set by the environment variable VT_TABLES_UNMAPPED (any
// value but "0"), so that tests and benchmarks can run the engine as it runs on such a share.
bool readsForcedUnmapped();

// Where tables and memo files come from. The engine takes it as a parameter so that tests can
// hand in a wrapper that fails a write or cuts a read short.
class FileOpener {
 public:
  virtual ~FileOpener() = default;
  virtual std::unique_ptr<File> open(const std::filesystem::path& path, FileAccess access) = 0;
  virtual std::unique_ptr<File> create(const std::filesystem::path& path) = 0;
  // Gives the file `from` the name `to` in its folder (replacing what is there) and makes the
  // rename durable; TableError(Io) when it fails. A job that puts files in place by renames (pack)
  // renames through here, so that a test can stop it between two of them.
  virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // A file beside a table that the engine alone writes (see openSideFile).
  virtual std::unique_ptr<File> openSide(const std::filesystem::path& path, bool make,
                                         const std::filesystem::path& like);
};

// The real files (openFile and createFile below).
FileOpener& realFiles();
// The opener the engine takes where it is handed none (OpenOptions::files left empty, the
// defaults of the calls that take one): the real files, unless the process put another in their
// place with openFilesThrough, so that work which opens tables of its own (a repair, a purge)
// meets a test's faults as well.
FileOpener& defaultFiles();
// Puts `files` in the place of the real files as defaultFiles for the rest of the process, or the
// real files back (nullptr): for a test's child process.
void openFilesThrough(FileOpener* files);

// Opens an existing regular file, never through a symbolic link: TableError(FileNotFound) when
// missing, (Io) naming the file when a link, folder, pipe or device stands at its name, as on
// other failures.
std::unique_ptr<File> openFile(const std::filesystem::path& path, FileAccess access);
// Creates (or truncates) a file for reading and writing.
std::unique_ptr<File> createFile(const std::filesystem::path& path);
// A file beside a table that the engine alone writes, opened for reading and writing and never
// through a link: an existing one (TableError(FileNotFound) when missing), or, with `make`, one
// made when missing (shared like its folder); never emptied. With `like` (the table), the file,
// when it is this account's, has the table's group and mode (see shareLikeFile).
std::unique_ptr<File> openSideFile(const std::filesystem::path& path, bool make,
                                   const std::filesystem::path& like = {});

inline std::unique_ptr<File> FileOpener::openSide(const std::filesystem::path& path, bool make,
                                                  const std::filesystem::path& like) {
  return openSideFile(path, make, like);
}

}  // namespace vt::tables
