#pragma once
// Memo files: the variable-length data of memo (M) and variant (V) fields, addressed by block
// number from the table's records.
//
// FPT (FoxPro): a 512-byte header (next free block, big-endian; block size), then blocks. Each
// memo starts on a block boundary with an 8-byte header (type, length; big-endian) and runs over
// as many blocks as it needs. Its bytes are exact: a 0x1A or NUL inside is data. We create FPT
// files with 64-byte blocks and read any block size.
//
// DBT (dBase III): 512-byte blocks, next free block little-endian in the header; a memo's text
// ends at its first 0x1A (we write two, as dBase III does; text holding one is refused). dBase IV's variant (block size at
// offset 20 of the header; each memo starts with FF FF 08 00 and its length, header included,
// little-endian) is read in either table and written for dBase IV tables.
//
// A memo that is replaced by one that fits in its old blocks keeps them; a longer one moves to
// new blocks at the end of the file, allocated under a lock on the memo header so that two
// stations never take the same block. Old blocks are reclaimed by pack.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/tables/file.h"

namespace vt::tables {

enum class MemoKind { Fpt, Dbt, Dbt4 };

// FPT block types.
constexpr uint32_t kMemoTypePicture = 0;
constexpr uint32_t kMemoTypeText = 1;
constexpr uint32_t kMemoTypeObject = 2;

class MemoFile {
 public:
  virtual ~MemoFile() = default;

  static std::unique_ptr<MemoFile> create(const std::filesystem::path& path, MemoKind kind,
                                          uint32_t blockSize = 64, FileOpener& files = realFiles());
  static std::unique_ptr<MemoFile> open(const std::filesystem::path& path, MemoKind kind,
                                        FileAccess access, FileOpener& files = realFiles());
  // The same over a file already open (its table's handle may keep writes back, see
  // WriteBehindFile).
  static std::unique_ptr<MemoFile> open(std::unique_ptr<File> file, MemoKind kind);

  // The memo stored at `block` (0 = none: empty). TableError(CorruptMemo) when the block or its
  // length lies outside the file.
  virtual std::string read(uint32_t block, uint32_t* type = nullptr) = 0;
  // Stores `data` and returns its block; `oldBlock` is the block the field held until now.
  virtual uint32_t write(std::string_view data, uint32_t type, uint32_t oldBlock) = 0;
  // Empties the file (zap).
  virtual void clear() = 0;
  virtual uint32_t blockSize() const = 0;
  virtual MemoKind kind() const = 0;
  virtual File& file() = 0;

  // The bytes a memo takes in the file from its first block on, padded to whole blocks.
  virtual std::string blocksOf(std::string_view data, uint32_t type) const = 0;
  // The first block after the memos, as the header holds it, and setting it.
  virtual uint32_t nextFreeBlock() = 0;
  virtual void setNextFreeBlock(uint32_t block) = 0;
  // The file's table is open exclusively, so this handle alone writes it: a memo written at the
  // end of the file takes neither the allocation lock nor a read of the header (the handle
  // remembers where its last memo ended).
  virtual void setSoleWriter(bool on) { (void)on; }
};

// Reads the memos of a pass over the whole table: the memo file is read in large runs, and a
// memo inside the run read last costs no read of its own (memos written in record order lie one
// after another). A memo written again since lies elsewhere (a changed memo goes to new blocks
// at the end of the file): a memo is read alone unless it and the one before it each follow
// shortly after the memo read before them, and the run stays where the pass goes on. The same
// checks as MemoFile::read.
//
// In place (`inPlace`), the memos are handed out straight from the file's mapping where the file
// has one, without a copy; intact() then tells whether everything handed out so far was the
// file's bytes (see MappedBytes::intact).
class MemoReadAhead {
 public:
  explicit MemoReadAhead(MemoFile& memo, size_t runBytes = size_t(1) << 20, bool inPlace = false)
      : memo_(memo), run_(runBytes), inPlace_(inPlace) {}
  // The memo at `block` (0: empty), valid until the next call.
  std::string_view read(uint32_t block, uint32_t* type = nullptr);
  bool intact() const { return intact_ && (mapped_.empty() || mapped_.intact()); }

 private:
  // The bytes [from, to) of the file, from the run or the memo read alone (reading either
  // anew where neither holds them); valid until the next call.
  std::string_view cover(uint64_t from, uint64_t to, uint32_t block);

  MemoFile& memo_;
  size_t run_;
  bool inPlace_;
  bool intact_ = true;     // false once a mapping let go of was found damaged
  std::string_view window_;
  std::string copy_;       // window_'s bytes when read with readAt
  MappedBytes mapped_;     // window_'s bytes when seen in place
  uint64_t start_ = 0;     // file offset of window_[0]
  std::string alone_;      // the bytes from `aloneStart_` of a memo read alone
  uint64_t aloneStart_ = 0;
  uint64_t lastEnd_ = 0;   // where the memo read last ends
  bool anyRead_ = false;
  bool followed_ = true;   // the memo read last followed the one before it
  bool runOn_ = true;      // the memo being read goes on where the pass reads in runs
  std::string single_;     // memos of the kinds read whole
};

// Writes memos into a memo file that one handle alone fills from empty (pack's copy): the memos
// are laid out one after another in memory and written in large runs; finish() writes what is
// left and the header's next free block. Nothing else may write the file meanwhile.
class MemoAppender {
 public:
  explicit MemoAppender(MemoFile& memo, size_t runBytes = size_t(4) << 20);
  // Returns the block the memo will start at.
  uint32_t add(std::string_view data, uint32_t type);
  void finish();

 private:
  void flush();

  MemoFile& memo_;
  size_t run_;
  std::string pending_;
  uint32_t pendingBlock_ = 0;  // the block pending_ starts at
  uint32_t next_ = 0;          // the block after pending_
};

}  // namespace vt::tables
