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
// A changed memo goes to new blocks at the end of the file, allocated under a lock on the memo
// header so that two stations never take the same block; the blocks a stored record refers to are
// never written over (a write there could be cut by a kill, or read half done by another station),
// and the record's write, once it leads to the new blocks, is the change. Blocks no memo of a
// record holds any more are reclaimed by pack, which writes the file anew with the records' memos
// in record order once at least half of it is unused: between packs the file grows by the memos
// changed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
                                          uint32_t blockSize = 64, FileOpener& files = defaultFiles());
  static std::unique_ptr<MemoFile> open(const std::filesystem::path& path, MemoKind kind,
                                        FileAccess access, FileOpener& files = defaultFiles());
  // The same over a file already open (its table's handle may keep writes back, see
  // WriteBehindFile).
  static std::unique_ptr<MemoFile> open(std::unique_ptr<File> file, MemoKind kind);

  // The memo stored at `block` (0 = none: empty). TableError(CorruptMemo) when the block or its
  // length lies outside the file.
  virtual std::string read(uint32_t block, uint32_t* type = nullptr) = 0;
  // Stores `data` and returns its block. `oldBlock` (0: none) is a memo of the caller's own that no
  // stored record refers to (one written earlier in the same change): its blocks are used again
  // when the data fit.
  virtual uint32_t write(std::string_view data, uint32_t type, uint32_t oldBlock) = 0;
  // Empties the file (zap).
  virtual void clear() = 0;
  virtual uint32_t blockSize() const = 0;
  virtual MemoKind kind() const = 0;
  virtual File& file() = 0;

  // The bytes a memo takes in the file from its first block on, padded to whole blocks.
  virtual std::string blocksOf(std::string_view data, uint32_t type) const = 0;
  // The blocks a memo of `length` bytes takes, as written here.
  virtual uint32_t blocksFor(size_t length) const = 0;
  // The length of the memo at `block` (0: none), the checks of read() made, without reading more
  // of it than the file's layout needs.
  virtual size_t storedLength(uint32_t block) { return read(block).size(); }
  // The block the first memo of a file filled from empty starts at.
  virtual uint32_t firstBlock() const = 0;
  // The first block after the memos, as the header holds it, and setting it.
  virtual uint32_t nextFreeBlock() = 0;
  virtual void setNextFreeBlock(uint32_t block) = 0;
  // The file's table is open exclusively, so this handle alone writes it: a memo written at the
  // end of the file takes neither the allocation lock nor a read of the header (the handle
  // remembers where its last memo ended).
  virtual void setSoleWriter(bool on) { (void)on; }
};

// Reads the memos of a pass over a table. The memos of records that follow one another need not
// lie one after another: a changed memo goes to new blocks at the end of the file, so after a
// while of use each lies where its last change put it.
//
// Where the memo file is mapped, every memo is read in place, wherever it lies, without a copy: a
// look through the mapping costs the same at any place, and the memos of the records the pass
// comes to next are asked for meanwhile (see File::prefetch). read() hands out the mapping's bytes
// and intact() tells afterwards whether they were the file's (see MappedBytes::intact); readWhole()
// and copy() copy them and check that themselves, reading a memo found damaged again from the
// file, so what they give is always the file's bytes.
//
// Where every read is a system call (a network share), the memos are read by their place in the
// file: the read-ahead asks the pass for the memo blocks of its next records, sorts them and reads
// the runs they form, one read each, and hands each memo out as the pass comes to it. A run joins
// memos only while it stays mostly their bytes: judged over the memos of the next few thousand
// records, so that a stretch of the file the pass will take most of is read once in large reads
// and kept until the pass is past it, while memos lying far apart are read one by one rather than
// with everything between them. A table whose memos lie in record order is read in runs of a few
// thousand memos; one whose memos were written again in about record order (each day last saved
// near its date) in runs too, about once; one whose memos lie anywhere a read per memo, of little
// more than the memo. Memo files of the dBase kinds, whose lengths show only as a memo is read,
// are read a memo at a time. The same checks as MemoFile::read.
class MemoReadAhead {
 public:
  // Appends to `blocks` the blocks of `fields` (0 where there is no memo) of each of the pass's
  // next records, from the one it stands on, at most `records` of them (fewer where the pass has
  // read no further). Records whose memos the pass will not read may be left out.
  using Upcoming = std::function<void(const std::vector<int>& fields, size_t records, std::vector<uint32_t>& blocks)>;
  MemoReadAhead(MemoFile& memo, Upcoming upcoming);
  ~MemoReadAhead();
  // The memo at `block` (0: empty), which field `field` of the pass's current record refers to;
  // valid until the next call. From the mapping where the file has one (see intact()).
  std::string_view read(uint32_t block, int field, uint32_t* type = nullptr);
  // The same as the file's bytes also where a mapping let go of part of the file meanwhile: a
  // memo from the mapping is copied into `copy` and looked at again there when the mapping was
  // found damaged; valid until the next call and while `copy` stays as it is.
  std::string_view readWhole(uint32_t block, int field, std::string& copy, uint32_t* type = nullptr);
  // The same copied into `out`.
  void copy(uint32_t block, int field, std::string& out, uint32_t* type = nullptr);
  // Whether every memo read() handed out so far was the file's bytes: false only once a mapping was
  // found damaged (the memo file shrank under it), when whatever was taken from them must be read
  // again.
  bool intact() const { return intact_ && (mapped_.empty() || mapped_.intact()); }
  // The reads of the file made so far (none in place).
  uint64_t reads() const { return reads_; }
  // The memos taken from the runs read so far.
  uint64_t memosTaken() const { return taken_; }
  // The usual length of the memos handed out so far (0 before the first).
  uint64_t usualLength() const { return taken_ == 0 ? 0 : lengths_ / taken_; }
  // The memos of the next records are asked for few records at first, twice as many at each read
  // ahead up to kRecordsAhead: a pass that ends a few records on (a LOCATE that finds its record
  // soon) has read about their memos alone. A pass taken up again after a pause (a CONTINUE)
  // starts from few again.
  void readAheadAnew() { recordsAhead_ = kFirstRecordsAhead; }

  // The records whose memos are read ahead at a time (at first, and at most), and those over which
  // a run of the file is judged mostly wanted (at most, and eight times those read ahead).
  static constexpr size_t kFirstRecordsAhead = 8;
  static constexpr size_t kRecordsAhead = 512;
  static constexpr size_t kRecordsJudged = 4096;

 private:
  // The bytes of the file read in one run, into a buffer not cleared first.
  struct Run {
    uint64_t start = 0;
    size_t size = 0;
    std::unique_ptr<char[]> bytes;
    size_t room = 0;
    bool used = false;  // holds a memo of the records asked for last
    std::string_view view() const { return std::string_view(bytes.get(), size); }
  };
  struct Memo {
    uint32_t block;
    uint32_t type;
    std::string_view data;
  };
  // Reads the memos of the pass's next records, `block` among them.
  void gather(uint32_t block);
  // Reads [start, start + size) of the file into `run`, reusing a buffer of a run let go where one
  // is large enough; the size read.
  size_t fill(Run& run, uint64_t start, size_t size);
  // Finds the memo at `block` whole in `run`, taking it among the memos to hand out.
  bool take(Run& run, uint32_t block);
  // In place: asks for the bytes of the memos the pass reads after the one at `block` to be
  // brought near the processor (see File::prefetch).
  void prefetchAfter(uint32_t block);
  Run* runHolding(uint64_t at);
  std::string_view readAlone(uint64_t at, uint32_t block, uint32_t* type);
  // The bytes [from, to) through the mapping, when the file has one.
  std::optional<std::string_view> inPlace(uint64_t from, uint64_t to);

  MemoFile& memo_;
  Upcoming upcoming_;
  bool inPlace_ = true;  // until the file shows it has no mapping
  bool fromMapping_ = false;  // the last memo handed out came from mapped_
  bool intact_ = true;  // false once a mapping let go of was found damaged
  MappedBytes mapped_;
  std::vector<int> fields_;             // the fields the pass reads
  std::vector<std::unique_ptr<Run>> runs_;  // by start
  std::vector<uint64_t> runsEnd_;       // the furthest end of runs_[0..i]
  std::vector<Memo> memos_;             // of the records asked for last, by block
  std::vector<uint32_t> wanted_;
  std::vector<uint32_t> judged_;
  std::vector<uint32_t> ahead_;  // in place: the memos the pass reads next, in its order
  size_t aheadAt_ = 0;           // the next of them
  size_t prefetched_ = 0;        // those before this were asked for
  uint64_t lengths_ = 0;  // of the memos taken so far
  uint64_t taken_ = 0;
  uint64_t reads_ = 0;
  size_t recordsAhead_ = kFirstRecordsAhead;
  std::unique_ptr<char[]> alone_;
  size_t aloneRoom_ = 0;
  std::string single_;  // memos of the kinds read whole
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
