#include "platform/tables/memo_file.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/tables/byte_order_p.h"
#include "platform/tables/sharing.h"
#include "platform/tables/table_error.h"

namespace vt::tables {
namespace {

using namespace bytes;

constexpr uint32_t kHeaderSize = 512;
constexpr uint64_t kAllocLockOffset = 0;  // the header's first byte guards block allocation


// The large buffers of read-ahead runs let go, kept for the thread's next runs, of the same pass
// or a later one, up to a bound: a read into pages used before costs none of the system's fresh
// pages, which on some machines cost more than the read. Past the bound those let go longest ago
// go. Smaller buffers come and go through the allocator, which keeps them itself.
class RunBuffers {
 public:
  // The thread's buffers; none while the thread ends (a pass ended then frees its own).
  static RunBuffers* ofThread() {
    thread_local bool gone = false;
    thread_local struct Holder {
      RunBuffers buffers;
      ~Holder() { gone = true; }
    } holder;
    return gone ? nullptr : &holder.buffers;
  }
  // A buffer of at least `size` bytes, its size in `room`: the smallest kept one large enough,
  // unless it is many times larger (it is kept for a run that needs it), else a new one of the
  // next power of two (never cleared: a read fills it).
  std::unique_ptr<char[]> take(size_t size, size_t& room) {
    const size_t fits = std::bit_ceil(std::max<size_t>(size, 4096));
    const auto it = std::lower_bound(kept_.begin(), kept_.end(), size,
                                     [](const Kept& k, size_t wanted) { return k.room < wanted; });
    if (fits < kKeptFrom || it == kept_.end() || it->room > 4 * fits) {
      room = fits;
      return std::make_unique_for_overwrite<char[]>(room);
    }
    room = it->room;
    std::unique_ptr<char[]> bytes = std::move(it->bytes);
    bytes_ -= room;
    kept_.erase(it);
    return bytes;
  }
  void give(std::unique_ptr<char[]> bytes, size_t room) {
    if (!bytes || room < kKeptFrom || room > kBound) return;
    const auto it = std::lower_bound(kept_.begin(), kept_.end(), room,
                                     [](const Kept& k, size_t r) { return k.room < r; });
    kept_.insert(it, Kept{std::move(bytes), room, ++given_});
    bytes_ += room;
    while (bytes_ > kBound || kept_.size() > kMostKept) {
      const auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                           [](const Kept& a, const Kept& b) { return a.given < b.given; });
      bytes_ -= oldest->room;
      kept_.erase(oldest);
    }
  }

 private:
  static constexpr size_t kKeptFrom = size_t(64) << 10, kBound = size_t(16) << 20, kMostKept = 64;
  struct Kept {
    std::unique_ptr<char[]> bytes;
    size_t room;
    uint64_t given;  // the order in which it was let go
  };
  std::vector<Kept> kept_;  // by size
  size_t bytes_ = 0;
  uint64_t given_ = 0;
};

// A run's buffer of at least `size` bytes (see RunBuffers::take).
std::unique_ptr<char[]> runBuffer(size_t size, size_t& room) {
  if (RunBuffers* b = RunBuffers::ofThread()) return b->take(size, room);
  room = size;
  return std::make_unique_for_overwrite<char[]>(size);
}

void letGo(std::unique_ptr<char[]> bytes, size_t room) {
  if (RunBuffers* b = RunBuffers::ofThread()) b->give(std::move(bytes), room);
}

[[noreturn]] void corrupt(File& f, const std::string& what) {
  throw TableError(TableErrc::CorruptMemo, f.path().string() + ": " + what);
}

// The header's next free block runs ahead of the file's end only by the memos other stations are
// writing at that moment; one far beyond is a damaged header, and a write there would grow the
// file by that much. Nothing is written then.
constexpr uint64_t kFarPastTheEnd = uint64_t(256) << 20;

uint32_t checkedNextFree(File& f, uint32_t next, uint32_t blockSize, uint64_t fileSize) {
  if (uint64_t(next) * blockSize > fileSize + kFarPastTheEnd)
    corrupt(f, "the header's next free block " + std::to_string(next) +
                   " lies far past the end of the file; the memo file needs a repair");
  return next;
}

// Takes the allocation lock for the life of the object. A station takes it for the moment of one
// allocation: held longer (another program's lock on the byte, a station stopped while it held
// it), the memo is refused as a record in use is: TableError(LockFailed).
class AllocLock {
 public:
  explicit AllocLock(File& f) : f_(f) {
    if (!lockWithinTheWait(f_, kAllocLockOffset, 1, true))
      throw TableError(TableErrc::LockFailed, {HeldLock::Over::File, f_.path().string()},
                       "its blocks are being taken at another station");
  }
  ~AllocLock() { f_.unlock(kAllocLockOffset, 1); }
  AllocLock(const AllocLock&) = delete;
  AllocLock& operator=(const AllocLock&) = delete;

 private:
  File& f_;
};

class FptFile final : public MemoFile {
 public:
  FptFile(std::unique_ptr<File> f, uint32_t blockSize) : f_(std::move(f)), blockSize_(blockSize) {}

  static std::unique_ptr<MemoFile> create(std::unique_ptr<File> f, uint32_t blockSize) {
    auto memo = std::make_unique<FptFile>(std::move(f), blockSize);
    memo->clear();
    return memo;
  }

  static std::unique_ptr<MemoFile> open(std::unique_ptr<File> f) {
    unsigned char h[8];
    f->readExact(0, h, sizeof h, "memo header");
    uint32_t bs = (uint32_t(h[6]) << 8) | h[7];
    if (bs == 0) corrupt(*f, "block size 0");
    return std::make_unique<FptFile>(std::move(f), bs);
  }

  size_t storedLength(uint32_t block) override {
    if (block == 0) return 0;
    const uint64_t at = uint64_t(block) * blockSize_;
    if (at < kHeaderSize) corrupt(*f_, "memo block " + std::to_string(block) + " inside the header");
    unsigned char h[8];
    if (f_->readAt(at, h, sizeof h) != sizeof h) corrupt(*f_, "memo block " + std::to_string(block) + " past the end");
    const uint32_t len = getBE32(h + 4);
    // The memo's last byte is in the file (a read, from a mapping no system call, where asking the
    // file's size always is one).
    char last = 0;
    if (len > 0 && f_->readAt(at + 8 + len - 1, &last, 1) != 1)
      corrupt(*f_, "memo at block " + std::to_string(block) + " runs past the end");
    return len;
  }

  std::string read(uint32_t block, uint32_t* type) override {
    if (type) *type = kMemoTypeText;
    if (block == 0) return {};
    const uint64_t at = uint64_t(block) * blockSize_;
    if (at < kHeaderSize) corrupt(*f_, "memo block " + std::to_string(block) + " inside the header");
    // One read takes the block header and, for the usual memo of a few kilobytes, all its data;
    // a memo that ends the file (as one just written does) needs no second read to find the end.
    // From a mapping the header is read on its own: a read past the end of the file as last seen
    // asks the system for its size.
    char first[4096];
    const bool inPlace = f_->readsInPlace();
    size_t got = inPlace ? f_->readAt(at, first, 8) : f_->readSome(at, first, sizeof first);
    if (got > 0 && got < 8) got += f_->readAt(at + got, first + got, 8 - got);
    if (got < 8) corrupt(*f_, "memo block " + std::to_string(block) + " past the end");
    const auto* h = reinterpret_cast<const unsigned char*>(first);
    const uint32_t len = getBE32(h + 4);
    if (type) *type = getBE32(h);
    if (8 + uint64_t(len) <= got) return std::string(first + 8, len);
    if (inPlace && 8 + uint64_t(len) <= sizeof first) {
      std::string data(len, '\0');
      f_->readExact(at + 8, data.data(), len, "memo");
      return data;
    }
    // A long memo: check its length against the file before making room for it.
    if (len > f_->size() - at - 8) corrupt(*f_, "memo at block " + std::to_string(block) + " runs past the end");
    std::string data(len, '\0');
    std::memcpy(data.data(), first + 8, got - 8);
    f_->readExact(at + got, data.data() + (got - 8), len - (got - 8), "memo");
    return data;
  }

  std::string blocksOf(std::string_view data, uint32_t type) const override {
    if (data.size() > 0x7FFFFFF0u) throw TableError(TableErrc::BadValue, "memo too large");
    std::string buf(size_t(blocksFor(data.size())) * blockSize_, '\0');
    auto* p = reinterpret_cast<unsigned char*>(buf.data());
    putBE32(p, type);
    putBE32(p + 4, uint32_t(data.size()));
    std::memcpy(p + 8, data.data(), data.size());
    return buf;
  }

  uint32_t nextFreeBlock() override {
    unsigned char h[4];
    f_->readExact(0, h, 4, "memo header");
    return std::max(checkedNextFree(*f_, getBE32(h), blockSize_, f_->size()), firstBlock());
  }

  void setNextFreeBlock(uint32_t block) override {
    knownNext_ = leftNext_ = 0;
    unsigned char h[4];
    putBE32(h, block);
    f_->writeAt(0, h, 4);
  }

  void setSoleWriter(bool on) override {
    sole_ = on;
    knownNext_ = leftNext_ = 0;
  }

  uint32_t write(std::string_view data, uint32_t type, uint32_t oldBlock) override {
    if (data.size() > 0x7FFFFFF0u) throw TableError(TableErrc::BadValue, "memo too large");
    const uint32_t need = blocksFor(data.size());
    std::vector<unsigned char> buf;
    buf.reserve(size_t(need) * blockSize_);  // room for the padding of a new place, taken once
    buf.resize(8 + data.size());
    putBE32(buf.data(), type);
    putBE32(buf.data() + 4, uint32_t(data.size()));
    std::memcpy(buf.data() + 8, data.data(), data.size());

    if (oldBlock != 0 && oldFits(oldBlock, need)) {
      f_->writeAt(uint64_t(oldBlock) * blockSize_, buf.data(), buf.size());
      return oldBlock;
    }
    // The sole writer of the file knows where its last memo ended; any other takes the
    // allocation lock and reads the header.
    std::optional<AllocLock> lock;
    unsigned char h[4];
    uint32_t next = knownNext_;
    if (next == 0) {
      lock.emplace(*f_);
      f_->readExact(0, h, 4, "memo header");
      next = getBE32(h);
      // Never trust a header pointer that lies inside the header or short of the real end. One
      // still where this handle's last memo left it is the end: blocks are taken only under the
      // allocation lock, each taking moves the pointer on, and blocks past it are what a writer
      // that ended before moving it wrote, which no record refers to.
      if (next == 0 || next != leftNext_) {
        const uint64_t size = f_->size();
        next = checkedNextFree(*f_, next, blockSize_, size);
        const uint64_t endBlock = (size + blockSize_ - 1) / blockSize_;
        next = std::max<uint64_t>({next, firstBlock(), std::min<uint64_t>(endBlock, 0xFFFFFFFFu)}) & 0xFFFFFFFFu;
      }
    }
    knownNext_ = leftNext_ = 0;
    const uint64_t at = uint64_t(next) * blockSize_;
    // Pad the last block so the file always ends on a block boundary.
    buf.resize(size_t(need) * blockSize_, 0);
    f_->writeAt(at, buf.data(), buf.size());
    putBE32(h, next + need);
    f_->writeAt(0, h, 4);
    leftNext_ = next + need;
    if (sole_) knownNext_ = next + need;
    return next;
  }

  void clear() override {
    knownNext_ = leftNext_ = 0;
    std::vector<unsigned char> h(kHeaderSize, 0);
    const uint32_t firstFree = firstBlock();
    putBE32(h.data(), firstFree);
    h[6] = uint8_t(blockSize_ >> 8);
    h[7] = uint8_t(blockSize_);
    f_->truncate(0);
    f_->writeAt(0, h.data(), h.size());
    const uint64_t end = uint64_t(firstFree) * blockSize_;
    if (end > kHeaderSize) f_->truncate(end);
  }

  uint32_t blockSize() const override { return blockSize_; }
  MemoKind kind() const override { return MemoKind::Fpt; }
  File& file() override { return *f_; }
  uint32_t blocksFor(size_t len) const override { return uint32_t((8 + len + blockSize_ - 1) / blockSize_); }
  uint32_t firstBlock() const override { return (kHeaderSize + blockSize_ - 1) / blockSize_; }

 private:

  // Whether the memo a record refers to can take the new data in its own blocks. A reference
  // that does not lead to the start of a memo (a damaged record pointing into another record's
  // memo) never does: the data go to new blocks and nothing else is overwritten.
  bool oldFits(uint32_t oldBlock, uint32_t need) {
    const uint64_t at = uint64_t(oldBlock) * blockSize_;
    const uint64_t size = f_->size();
    if (at < kHeaderSize || at + 8 > size) return false;
    unsigned char h[8];
    if (f_->readAt(at, h, 8) != 8) return false;
    const uint32_t type = getBE32(h);
    const uint32_t len = getBE32(h + 4);
    if (type > kMemoTypeObject || at + 8 + len > size) return false;
    return blocksFor(len) >= need;
  }

  std::unique_ptr<File> f_;
  uint32_t blockSize_;
  // The block after the last memo this handle wrote, kept while it is the file's sole writer
  // (its table is open exclusively); 0 when the header must be read.
  bool sole_ = false;
  uint32_t knownNext_ = 0;
  // The header's next free block as this handle's last memo left it (0: none written since the
  // pointer was set otherwise).
  uint32_t leftNext_ = 0;
};

class DbtFile final : public MemoFile {
 public:
  DbtFile(std::unique_ptr<File> f, uint32_t blockSize, bool dbase4)
      : f_(std::move(f)), blockSize_(blockSize), dbase4_(dbase4) {}

  static std::unique_ptr<MemoFile> create(std::unique_ptr<File> f, bool dbase4) {
    auto memo = std::make_unique<DbtFile>(std::move(f), 512, dbase4);
    memo->clear();
    return memo;
  }

  static std::unique_ptr<MemoFile> open(std::unique_ptr<File> f, bool dbase4) {
    unsigned char h[22];
    f->readExact(0, h, sizeof h, "memo header");
    uint32_t bs = 512;
    // dBase IV keeps its block size at offset 20; dBase III leaves it zero.
    uint32_t bs4 = uint32_t(h[20]) | (uint32_t(h[21]) << 8);
    if (bs4 >= 64 && bs4 % 64 == 0 && h[16] != 0x03) bs = bs4;
    return std::make_unique<DbtFile>(std::move(f), bs, dbase4);
  }

  std::string read(uint32_t block, uint32_t* type) override {
    if (type) *type = kMemoTypeText;
    if (block == 0) return {};
    const uint64_t at = uint64_t(block) * blockSize_;
    const uint64_t size = f_->size();
    if (at < blockSize_ || at >= size) corrupt(*f_, "memo block " + std::to_string(block) + " past the end");
    unsigned char h[8];
    size_t got = f_->readAt(at, h, 8);
    if (got == 8 && isDbase4Block(h)) {
      uint32_t len = getLE32(h + 4);
      if (len < 8 || len - 8 > size - at - 8) corrupt(*f_, "memo at block " + std::to_string(block) + " runs past the end");
      std::string data(len - 8, '\0');
      f_->readExact(at + 8, data.data(), data.size(), "memo");
      return data;
    }
    // dBase III: the text runs to its first end byte (writers put one or two there).
    std::string data;
    std::string chunk(blockSize_, '\0');
    for (uint64_t pos = at; pos < size; pos += blockSize_) {
      size_t n = f_->readAt(pos, chunk.data(), chunk.size());
      const size_t end = std::string_view(chunk.data(), n).find('\x1A');
      data.append(chunk.data(), end == std::string_view::npos ? n : end);
      if (end != std::string_view::npos || n < chunk.size()) break;
    }
    return data;
  }

  std::string blocksOf(std::string_view data, uint32_t) const override {
    std::string buf = encoded(data);
    buf.resize((buf.size() + blockSize_ - 1) / blockSize_ * blockSize_, '\0');
    return buf;
  }

  uint32_t nextFreeBlock() override {
    unsigned char h[4];
    f_->readExact(0, h, 4, "memo header");
    return std::max<uint32_t>(checkedNextFree(*f_, getLE32(h), blockSize_, f_->size()), 1);
  }

  void setNextFreeBlock(uint32_t block) override {
    unsigned char h[4];
    putLE32(h, block);
    f_->writeAt(0, h, 4);
  }

  uint32_t write(std::string_view data, uint32_t, uint32_t oldBlock) override {
    std::string buf = encoded(data);
    const uint32_t need = uint32_t((buf.size() + blockSize_ - 1) / blockSize_);
    if (oldBlock != 0 && oldBlocks(oldBlock) >= need) {
      f_->writeAt(uint64_t(oldBlock) * blockSize_, buf.data(), buf.size());
      return oldBlock;
    }
    AllocLock lock(*f_);
    unsigned char h[4];
    f_->readExact(0, h, 4, "memo header");
    const uint64_t size = f_->size();
    const uint64_t endBlock = (size + blockSize_ - 1) / blockSize_;
    uint32_t next = uint32_t(
        std::max<uint64_t>({checkedNextFree(*f_, getLE32(h), blockSize_, size), 1, std::min<uint64_t>(endBlock, 0xFFFFFFFFu)}));
    buf.resize(size_t(need) * blockSize_, '\0');
    f_->writeAt(uint64_t(next) * blockSize_, buf.data(), buf.size());
    putLE32(h, next + need);
    f_->writeAt(0, h, 4);
    return next;
  }

  void clear() override {
    std::vector<unsigned char> h(blockSize_, 0);
    putLE32(h.data(), 1);
    if (dbase4_) {
      // The table's name (eight characters) and the block size.
      const std::string stem = f_->path().stem().string().substr(0, 8);
      for (size_t i = 0; i < stem.size(); ++i)
        h[8 + i] = uint8_t(std::toupper(static_cast<unsigned char>(stem[i])));
      h[20] = uint8_t(blockSize_);
      h[21] = uint8_t(blockSize_ >> 8);
    } else {
      h[16] = 0x03;
    }
    f_->truncate(0);
    f_->writeAt(0, h.data(), h.size());
  }

  uint32_t blockSize() const override { return blockSize_; }
  MemoKind kind() const override { return dbase4_ ? MemoKind::Dbt4 : MemoKind::Dbt; }
  File& file() override { return *f_; }
  uint32_t blocksFor(size_t len) const override {
    return uint32_t((uint64_t(len) + (dbase4_ ? 8 : 2) + blockSize_ - 1) / blockSize_);
  }
  uint32_t firstBlock() const override { return 1; }

 private:
  // A memo as it starts in its first block, unpadded.
  std::string encoded(std::string_view data) const {
    std::string buf;
    if (dbase4_) {
      if (data.size() > 0x7FFFFFF0u) throw TableError(TableErrc::BadValue, "memo too large");
      buf.assign("\xFF\xFF\x08\x00\0\0\0\0", 8);
      putLE32(reinterpret_cast<unsigned char*>(buf.data()) + 4, uint32_t(data.size() + 8));
      buf += data;
    } else {
      // Every reader ends a dBase III memo at its first end byte: text holding one would come
      // back cut short, so it is refused before anything is written.
      if (data.find('\x1A') != std::string_view::npos)
        throw TableError(TableErrc::BadValue, f_->path().string() +
                                                  ": a dBase III memo cannot hold the end-of-text byte 0x1A");
      buf.assign(data);
      buf += "\x1A\x1A";
    }
    return buf;
  }

  static bool isDbase4Block(const unsigned char* h) {
    return h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00;
  }

  // The blocks the memo at `block` occupies, 0 when the block does not hold a memo start we can
  // size (then the new data go to fresh blocks).
  uint32_t oldBlocks(uint32_t block) {
    const uint64_t at = uint64_t(block) * blockSize_;
    const uint64_t size = f_->size();
    if (at < blockSize_ || at >= size) return 0;
    unsigned char h[8];
    if (f_->readAt(at, h, 8) == 8 && isDbase4Block(h)) {
      const uint32_t len = getLE32(h + 4);
      if (len < 8 || at + len > size) return 0;
      return uint32_t((uint64_t(len) + blockSize_ - 1) / blockSize_);
    }
    return uint32_t((read(block, nullptr).size() + 2 + blockSize_ - 1) / blockSize_);
  }

  std::unique_ptr<File> f_;
  uint32_t blockSize_;
  bool dbase4_;
};

}  // namespace

MemoReadAhead::MemoReadAhead(MemoFile& memo, Upcoming upcoming) : memo_(memo), upcoming_(std::move(upcoming)) {}

std::string_view MemoReadAhead::read(uint32_t block, int field, uint32_t* type) {
  fromMapping_ = false;
  if (memo_.kind() != MemoKind::Fpt) {
    // dBase memo files: a memo's length shows only as it is read; taken whole.
    single_ = memo_.read(block, type);
    return single_;
  }
  if (type) *type = kMemoTypeText;
  if (block == 0) return {};
  const uint64_t at = uint64_t(block) * memo_.blockSize();
  if (at < kHeaderSize) corrupt(memo_.file(), "memo block " + std::to_string(block) + " inside the header");
  if (std::find(fields_.begin(), fields_.end(), field) == fields_.end()) {
    fields_.push_back(field);
    memos_.clear();  // asked for again with this field's memos
    ahead_.clear();
  }
  if (inPlace_) {
    // A mapping is looked through at any place for nothing; the memos the pass comes to next are
    // asked for meanwhile, their bytes lying anywhere.
    prefetchAfter(block);
    if (const std::optional<std::string_view> h = inPlace(at, at + 8)) {
      if (h->size() == 8) {
        const auto* p = reinterpret_cast<const unsigned char*>(h->data());
        const uint32_t memoType = getBE32(p);
        const uint32_t len = getBE32(p + 4);
        if (const std::optional<std::string_view> whole = inPlace(at, at + 8 + uint64_t(len)); whole && !whole->empty()) {
          lengths_ += len;
          ++taken_;
          if (type) *type = memoType;
          fromMapping_ = true;
          return whole->substr(8);
        }
      }
      return readAlone(at, block, type);
    }
    inPlace_ = false;  // the file has no mapping: read in runs
  }
  const auto find = [&]() -> const Memo* {
    const auto it = std::lower_bound(memos_.begin(), memos_.end(), block,
                                     [](const Memo& m, uint32_t b) { return m.block < b; });
    return it != memos_.end() && it->block == block ? &*it : nullptr;
  };
  const Memo* m = find();
  if (!m) {
    gather(block);
    m = find();
  }
  if (!m) return readAlone(at, block, type);  // one the runs did not hold whole: damaged, or cut short
  if (type) *type = m->type;
  return m->data;
}

std::string_view MemoReadAhead::readWhole(uint32_t block, int field, std::string& copy, uint32_t* type) {
  const std::string_view bytes = read(block, field, type);
  if (!fromMapping_) return bytes;
  copy.assign(bytes.data(), bytes.size());
  if (!mapped_.intact()) {
    // Part of the mapping read zeros (the file shrank under it): the memo as the file holds it now,
    // and the next memos through a mapping made afresh.
    intact_ = false;
    mapped_ = MappedBytes();
    copy = memo_.read(block, type);
  }
  return copy;
}

void MemoReadAhead::copy(uint32_t block, int field, std::string& out, uint32_t* type) {
  const std::string_view bytes = readWhole(block, field, out, type);
  if (bytes.data() != out.data()) out.assign(bytes.data(), bytes.size());
}

void MemoReadAhead::prefetchAfter(uint32_t block) {
  // Where the pass reads the memo the list has next, the list goes on; elsewhere (the pass read
  // memos the list left out, or none) it is asked for anew from the pass's current record.
  constexpr size_t kLooked = 8, kDistance = 16, kAtATime = 8;
  if (aheadAt_ > 0 && aheadAt_ <= ahead_.size() && ahead_[aheadAt_ - 1] == block) return;  // read again
  size_t at = aheadAt_;
  while (at < ahead_.size() && at < aheadAt_ + kLooked && ahead_[at] != block) ++at;
  if (at < ahead_.size() && ahead_[at] == block) {
    aheadAt_ = at + 1;
  } else {
    ahead_.clear();
    if (upcoming_) upcoming_(fields_, kRecordsAhead, ahead_);
    aheadAt_ = !ahead_.empty() && ahead_[0] == block ? 1 : 0;
    prefetched_ = aheadAt_;
  }
  // Those that follow the memo before them closely the processor fetches by itself; the others
  // are asked for a few at a time.
  prefetched_ = std::max(prefetched_, aheadAt_);
  if (prefetched_ >= std::min(ahead_.size(), aheadAt_ + kDistance - kAtATime)) return;
  const uint64_t bs = memo_.blockSize();
  const uint64_t usual = 8 + (taken_ == 0 ? 0 : lengths_ / taken_);
  uint64_t offsets[kAtATime];
  size_t count = 0;
  for (const size_t end = std::min(ahead_.size(), prefetched_ + kAtATime); prefetched_ < end; ++prefetched_) {
    const uint64_t offset = uint64_t(ahead_[prefetched_]) * bs;
    const uint64_t before = prefetched_ == 0 ? 0 : uint64_t(ahead_[prefetched_ - 1]) * bs;
    if (offset >= kHeaderSize && !(offset > before && offset - before <= usual + 4096)) offsets[count++] = offset;
  }
  if (count > 0) memo_.file().prefetch(offsets, count, size_t(usual));
}

std::optional<std::string_view> MemoReadAhead::inPlace(uint64_t from, uint64_t to) {
  const uint64_t held = mapped_.bytes().size();
  if (!mapped_.empty() && to <= held) return mapped_.bytes().substr(from, to - from);
  if (!mapped_.empty() && !mapped_.intact()) intact_ = false;
  // The whole file as far as it reaches: memos saved again in any order lie anywhere in it, and a
  // look at any place of the mapping costs the same. Taken again only for a memo past its end (one
  // written since).
  constexpr uint64_t kAtLeast = uint64_t(1) << 30;
  mapped_ = memo_.file().mapped(0, size_t(std::max(kAtLeast, to)));
  if (mapped_.empty()) return std::nullopt;
  if (to > mapped_.bytes().size()) return std::string_view();  // past the end
  return mapped_.bytes().substr(from, to - from);
}

MemoReadAhead::Run* MemoReadAhead::runHolding(uint64_t at) {
  // Runs may overlap: the one starting last at or before `at`, else one before it reaching over.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), at, [](uint64_t a, const auto& r) { return a < r->start; });
  for (size_t i = size_t(it - runs_.begin()); i-- > 0 && runsEnd_[i] > at;)
    if (runs_[i]->start + runs_[i]->size >= at + 8) return runs_[i].get();
  return nullptr;
}

bool MemoReadAhead::take(Run& run, uint32_t block) {
  const uint64_t at = uint64_t(block) * memo_.blockSize();
  if (at < run.start || at - run.start + 8 > run.size) return false;
  const size_t from = size_t(at - run.start);
  const auto* h = reinterpret_cast<const unsigned char*>(run.bytes.get() + from);
  const uint32_t len = getBE32(h + 4);
  if (from + 8 + uint64_t(len) > run.size) return false;
  memos_.push_back({block, getBE32(h), run.view().substr(from + 8, len)});
  run.used = true;
  lengths_ += len;
  ++taken_;
  return true;
}

size_t MemoReadAhead::fill(Run& run, uint64_t start, size_t size) {
  if (run.room < size) {
    letGo(std::move(run.bytes), run.room);
    run.bytes = runBuffer(size, run.room);
  }
  run.start = start;
  run.size = memo_.file().readAt(start, run.bytes.get(), size);
  ++reads_;
  return run.size;
}

MemoReadAhead::~MemoReadAhead() {
  for (auto& r : runs_) letGo(std::move(r->bytes), r->room);
}

void MemoReadAhead::gather(uint32_t block) {
  const uint64_t bs = memo_.blockSize();
  File& f = memo_.file();
  const uint64_t usual = taken_ == 0 ? 0 : lengths_ / taken_;
  const uint64_t tail = std::clamp<uint64_t>((8 + usual + usual / 4 + 4095) / 4096 * 4096, 4096, uint64_t(1) << 20);
  const uint64_t memoBytes = taken_ == 0 ? tail / 2 : 8 + usual;
  constexpr uint64_t kLongestRun = uint64_t(8) << 20, kSmallGap = 4096;
  constexpr size_t kScattered = 8;  // fewer memos a run than this
  const auto sorted = [&](std::vector<uint32_t>& blocks) {
    blocks.push_back(block);
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  };
  // The memos the runs kept hold are taken from there; the others, `unheld`, are to be read.
  std::vector<uint32_t> unheld;
  const auto takeHeld = [&](const std::vector<uint32_t>& blocks) {
    memos_.clear();
    unheld.clear();
    for (auto& r : runs_) r->used = false;
    for (const uint32_t b : blocks) {
      if (uint64_t(b) * bs < kHeaderSize) continue;  // none, or damaged: read alone when asked for
      Run* r = runHolding(uint64_t(b) * bs);
      if (!(r && take(*r, b))) unheld.push_back(b);
    }
  };
  // The runs over `unheld`, as [first, end) of it: one read from a memo over those that follow it
  // while the bytes read stay mostly theirs (or the gap is no more than `gap`), and as far after
  // the last as a memo usually runs.
  std::vector<std::pair<size_t, size_t>> spans;
  const auto plan = [&](uint64_t gap) {
    spans.clear();
    for (size_t i = 0; i < unheld.size();) {
      const uint64_t start = uint64_t(unheld[i]) * bs;
      uint64_t end = start + tail, inRun = memoBytes;
      size_t j = i + 1;
      for (; j < unheld.size(); ++j) {
        const uint64_t next = uint64_t(unheld[j]) * bs;
        const uint64_t joined = std::max(end, next + tail);
        if (joined - start > kLongestRun) break;
        if (next > end + gap && (inRun + memoBytes) * 2 < joined - start) break;
        end = joined;
        inRun += memoBytes;
      }
      spans.emplace_back(i, j);
      i = j;
    }
  };
  // The memos of the next records first. Where they lie scattered, they are judged again among
  // those of the next few thousand records: a stretch of the file the pass will take most of is
  // read for the next records' memos in it and kept for the later ones, as the pass comes nearer.
  // Memos saved again near their place lie within a stretch a few times their size: it is read
  // whole over its gaps, most of what lies between being the memos of the records after them,
  // taken from the runs kept as the pass comes to them.
  wanted_.clear();
  const size_t asked = recordsAhead_;
  recordsAhead_ = std::min(kRecordsAhead, recordsAhead_ * 2);
  if (upcoming_) upcoming_(fields_, asked, wanted_);
  sorted(wanted_);
  takeHeld(wanted_);
  constexpr uint64_t kNearGap = uint64_t(64) << 10, kNearStretch = 16;
  const auto firstMemo = std::lower_bound(wanted_.begin(), wanted_.end(), uint32_t((kHeaderSize + bs - 1) / bs));
  const bool near = firstMemo != wanted_.end() &&
                    uint64_t(wanted_.back() - *firstMemo) * bs + tail <=
                        std::min(kLongestRun, kNearStretch * uint64_t(wanted_.end() - firstMemo) * memoBytes);
  plan(near ? kNearGap : kSmallGap);
  if (upcoming_ && !near && spans.size() > 1 && spans.size() * kScattered > unheld.size()) {
    judged_.clear();
    upcoming_(fields_, std::min(kRecordsJudged, asked * 8), judged_);
    sorted(judged_);
    takeHeld(judged_);
    plan(kSmallGap);
  }
  const auto isNext = [&](uint32_t b) { return std::binary_search(wanted_.begin(), wanted_.end(), b); };
  uint64_t fileSize = 0;
  std::vector<std::unique_ptr<Run>> fresh;
  for (const auto& [spanFirst, spanEnd] : spans) {
    // What is read of it: from the first memo of the next records to the last, those of later
    // records between them with them (a pass that ends early has read no further).
    size_t i = spanFirst, j = spanEnd;
    while (i < j && !isNext(unheld[i])) ++i;
    while (j > i && !isNext(unheld[j - 1])) --j;
    if (i == j) continue;
    const uint64_t start = uint64_t(unheld[i]) * bs;
    const uint64_t end = uint64_t(unheld[j - 1]) * bs + tail;
    auto run = std::make_unique<Run>();
    fill(*run, start, size_t(end - start));
    // Memos longer than the run holds of them are read on to their end, where the file has it (a
    // damaged length asks for gigabytes: that memo is read alone when asked for, and refused).
    uint64_t need = run->size;
    for (size_t k = i; k < j; ++k) {
      const uint64_t from = uint64_t(unheld[k]) * bs - run->start;
      if (from + 8 > run->size) continue;
      const uint64_t memoEnd = from + 8 + getBE32(reinterpret_cast<const unsigned char*>(run->bytes.get() + from + 4));
      if (memoEnd <= need) continue;
      if (fileSize == 0) fileSize = f.size();
      if (run->start + memoEnd <= fileSize) need = memoEnd;
    }
    if (need > run->size) {
      const size_t had = run->size;
      if (need > run->room) {
        size_t room = 0;
        auto larger = runBuffer(size_t(need), room);
        std::memcpy(larger.get(), run->bytes.get(), had);
        letGo(std::exchange(run->bytes, std::move(larger)), run->room);
        run->room = room;
      }
      run->size = had + f.readAt(run->start + had, run->bytes.get() + had, size_t(need) - had);
      ++reads_;
    }
    for (size_t k = i; k < j; ++k) take(*run, unheld[k]);
    fresh.push_back(std::move(run));
  }
  // The runs that hold none of these memos go, their buffers kept for the next runs: the pass has
  // moved on from them.
  for (auto& r : runs_) {
    if (r->used) continue;
    letGo(std::move(r->bytes), r->room);
    r.reset();
  }
  std::erase_if(runs_, [](const auto& r) { return !r; });
  for (auto& r : fresh) runs_.push_back(std::move(r));
  std::sort(runs_.begin(), runs_.end(), [](const auto& a, const auto& b) { return a->start < b->start; });
  runsEnd_.resize(runs_.size());
  for (size_t i = 0; i < runs_.size(); ++i)
    runsEnd_[i] = std::max(i == 0 ? 0 : runsEnd_[i - 1], runs_[i]->start + runs_[i]->size);
  std::sort(memos_.begin(), memos_.end(), [](const Memo& a, const Memo& b) { return a.block < b.block; });
}

std::string_view MemoReadAhead::readAlone(uint64_t at, uint32_t block, uint32_t* type) {
  // With what may follow the header up to a page: most memos are shorter.
  constexpr size_t kAloneBytes = 4096;
  File& f = memo_.file();
  if (aloneRoom_ < kAloneBytes) {
    alone_ = std::make_unique_for_overwrite<char[]>(kAloneBytes);
    aloneRoom_ = kAloneBytes;
  }
  const size_t got = f.readAt(at, alone_.get(), kAloneBytes);
  ++reads_;
  if (got < 8) corrupt(f, "memo block " + std::to_string(block) + " past the end");
  const auto* h = reinterpret_cast<const unsigned char*>(alone_.get());
  const uint32_t len = getBE32(h + 4);
  if (type) *type = getBE32(h);
  if (8 + uint64_t(len) > got) {
    const uint64_t size = f.size();
    if (at + 8 > size || len > size - at - 8) corrupt(f, "memo at block " + std::to_string(block) + " runs past the end");
    const size_t whole = 8 + size_t(len);
    if (whole > aloneRoom_) {
      auto larger = std::make_unique_for_overwrite<char[]>(whole);
      std::memcpy(larger.get(), alone_.get(), got);
      alone_ = std::move(larger);
      aloneRoom_ = whole;
    }
    if (f.readAt(at + got, alone_.get() + got, whole - got) != whole - got)
      corrupt(f, "memo at block " + std::to_string(block) + " runs past the end");
  }
  return std::string_view(alone_.get() + 8, len);
}

MemoAppender::MemoAppender(MemoFile& memo, size_t runBytes) : memo_(memo), run_(runBytes) {
  next_ = pendingBlock_ = memo_.nextFreeBlock();
}

uint32_t MemoAppender::add(std::string_view data, uint32_t type) {
  const uint32_t block = next_;
  const std::string bytes = memo_.blocksOf(data, type);
  const uint64_t end = uint64_t(next_) + bytes.size() / memo_.blockSize();
  if (end > 0xFFFFFFFFu) throw TableError(TableErrc::BadValue, memo_.file().path().string() + ": memo file full");
  pending_ += bytes;
  next_ = uint32_t(end);
  if (pending_.size() >= run_) flush();
  return block;
}

void MemoAppender::flush() {
  if (!pending_.empty()) memo_.file().writeAt(uint64_t(pendingBlock_) * memo_.blockSize(), pending_.data(), pending_.size());
  pending_.clear();
  pendingBlock_ = next_;
}

void MemoAppender::finish() {
  flush();
  memo_.setNextFreeBlock(next_);
}

std::unique_ptr<MemoFile> MemoFile::create(const std::filesystem::path& path, MemoKind kind, uint32_t blockSize,
                                           FileOpener& files) {
  if (kind != MemoKind::Fpt) return DbtFile::create(files.create(path), kind == MemoKind::Dbt4);
  if (blockSize == 0 || blockSize > 0xFFFF) throw TableError(TableErrc::BadValue, "memo block size");
  return FptFile::create(files.create(path), blockSize);
}

std::unique_ptr<MemoFile> MemoFile::open(const std::filesystem::path& path, MemoKind kind, FileAccess access,
                                         FileOpener& files) {
  return open(files.open(path, access), kind);
}

std::unique_ptr<MemoFile> MemoFile::open(std::unique_ptr<File> f, MemoKind kind) {
  if (kind != MemoKind::Fpt) return DbtFile::open(std::move(f), kind == MemoKind::Dbt4);
  return FptFile::open(std::move(f));
}

}  // namespace vt::tables
