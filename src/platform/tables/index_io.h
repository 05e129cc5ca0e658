#pragma once
// File access for index files: whole pages read and written at absolute offsets, the file's size,
// and the index lock, over the engine's File. Index code talks to this small interface only, so
// tests can wrap it (short reads, failed writes) and the B-trees never see a file descriptor.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/tables/file.h"
#include "platform/tables/table_error.h"

namespace vt::idx {

// Index failures are table errors with their own types, so a caller can tell a missing index
// (rebuild it) from a damaged one (rebuild it, and say so) from a failing disk.
class IndexError : public tables::TableError {
 public:
  explicit IndexError(const std::string& message, tables::TableErrc code = tables::TableErrc::BadValue)
      : TableError(code, message) {}
};
// The index file's bytes do not make a valid index (bad header, a node that points outside the
// file, keys out of order ...). Callers can rebuild the index from the table.
class CorruptIndexError : public IndexError {
 public:
  explicit CorruptIndexError(const std::string& message)
      : IndexError(message, tables::TableErrc::CorruptHeader) {}
};
// The index file does not exist.
class MissingIndexError : public IndexError {
 public:
  explicit MissingIndexError(const std::string& message)
      : IndexError(message, tables::TableErrc::FileNotFound) {}
};
// A read or write of the file failed (disk full, network gone, permissions, read-only handle).
class IndexIoError : public IndexError {
 public:
  explicit IndexIoError(const std::string& message) : IndexError(message, tables::TableErrc::Io) {}
};

class IndexIo {
 public:
  virtual ~IndexIo() = default;
  // Reads exactly n bytes; a short read throws CorruptIndexError (the file ends too early).
  virtual void read(std::uint64_t offset, void* buffer, std::size_t n) = 0;
  virtual void write(std::uint64_t offset, const void* buffer, std::size_t n) = 0;
  virtual std::uint64_t size() = 0;
  virtual void truncate(std::uint64_t size) = 0;
  // The index lock: shared while reading, exclusive while writing. Waits for other holders up to
  // tables::longestWaitOnAStation, then throws TableError(LockFailed).
  virtual void lockShared() = 0;
  virtual void lockExclusive() = 0;
  virtual void unlock() = 0;
  // Called by a handle that has just let the lock go and is about to take it again: waits until
  // the handles that were waiting for the lock meanwhile have had it (see
  // LockedIndex::letWaitersIn).
  virtual void letWaitersIn() {}
  virtual const std::string& name() const = 0;
  // Whether a small read costs no system call (the file is read from its mapping).
  virtual bool readsInPlace() const { return false; }
  // The same as read, never from the file's mapping: for a pass over the whole file (see
  // tables::File::readUnmapped).
  virtual void readUnmapped(std::uint64_t offset, void* buffer, std::size_t n) { read(offset, buffer, n); }
};

enum class OpenMode { ReadWrite, ReadOnly };

// The byte of an index file whose lock is the index lock: shared while reading, exclusive while
// changing, far beyond the data.
inline constexpr std::uint64_t kIndexLockByte = 0x7FFFFFF0;

// The engine's file, opened through `files` (the table's opener). The lock is an
// open-file-description lock on one byte far beyond the data, so two handles of one process
// exclude each other exactly as two processes do.
std::unique_ptr<IndexIo> openIndexFile(const std::filesystem::path& path, OpenMode mode,
                                       tables::FileOpener& files = tables::defaultFiles());
// Creates (or truncates) the file.
std::unique_ptr<IndexIo> createIndexFile(const std::filesystem::path& path,
                                         tables::FileOpener& files = tables::defaultFiles());
// Wraps any engine file (tests pass one that fails on demand).
std::unique_ptr<IndexIo> indexIoOver(std::unique_ptr<tables::File> file);

std::uint32_t getLe32(const unsigned char* p);
std::uint16_t getLe16(const unsigned char* p);
std::uint32_t getBe32(const unsigned char* p);
void putLe32(unsigned char* p, std::uint32_t v);
void putLe16(unsigned char* p, std::uint16_t v);
void putBe32(unsigned char* p, std::uint32_t v);

}  // namespace vt::idx
