#include "platform/tables/record_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "platform/tables/byte_order_p.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/file.h"
#include "platform/tables/folder.h"
#include "platform/tables/sharing.h"
#include "platform/tables/table_error.h"

namespace vt::tables {
namespace {

using namespace bytes;

// A slot: the mark "VTRJ" while it holds a note (zeros when clear), the record number, the offset
// in the table file and the length of the write, a check sum over these and the bytes, the
// table's change stamp before the write (zero: not known), then the old bytes and the new ones.
constexpr unsigned char kMark[4] = {'V', 'T', 'R', 'J'};
constexpr size_t kHead = 32;
constexpr size_t kStampAt = 24;
// A slot's lock: one byte each from here, beyond any byte of the file.
constexpr uint64_t kSlotLockBase = uint64_t(1) << 30;
constexpr int kSlots = 1024;
// What stood at the journal's name and is kept goes to "T.$RJ.1" ... at most to this one.
constexpr int kAsideNames = 99;
// A journal with a second name: a hard-link snapshot's (or a name given with ln). Its other name
// keeps it, so that it goes from the folder once its notes are read (see drop).
constexpr char kSecondName[] = "a file with a second name";

uint32_t checkSum(const unsigned char* head, std::string_view before, std::string_view now) {
  uint32_t h = 2166136261u;
  const auto mix = [&](const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  };
  mix(head + 4, 16);
  mix(reinterpret_cast<const unsigned char*>(before.data()), before.size());
  mix(reinterpret_cast<const unsigned char*>(now.data()), now.size());
  return h;
}

// Whether `is`, the bytes a noted write of `now` over `before` at `offset` of the table file covers,
// is just what the kernel leaves of that write cut at a page: the new bytes up to a page of the
// file, the old ones from there on (a write goes in page by page, from its first byte on).
bool leftByACut(std::string_view is, std::string_view before, std::string_view now, uint64_t offset) {
  if (is == before || is == now) return false;
  for (uint64_t page = (offset / kPage + 1) * kPage; page < offset + is.size(); page += kPage) {
    const size_t at = size_t(page - offset);
    if (is.substr(0, at) == now.substr(0, at) && is.substr(at) == before.substr(at)) return true;
  }
  return false;
}

}  // namespace

RecordJournal::RecordJournal(const std::filesystem::path& table, uint32_t recordSize, FileOpener& files, bool writer)
    : table_(table), path_(pathFor(table)), recordSize_(recordSize), files_(&files), writer_(writer) {}

RecordJournal::~RecordJournal() {
  if (slot_ < 0 || !file_) return;
  try {
    file_->unlock(kSlotLockBase + uint64_t(slot_), 1);
  } catch (...) {
    // the lock goes with the handle
  }
}

std::filesystem::path RecordJournal::pathFor(const std::filesystem::path& table) {
  return siblingWithExtension(table, ".$RJ");
}

size_t RecordJournal::slotSize() const { return (kHead + 2 * size_t(recordSize_) + 63) / 64 * 64; }

bool RecordJournal::openFile(bool make) {
  if (file_) return true;
  // Most tables never had a write across a page: a journal not there is found so without an open.
  struct stat st {};
  const bool there = ::lstat(path_.c_str(), &st) == 0;
  if (there && !S_ISREG(st.st_mode) && !(writer_ && clearName(st))) return false;
  if (!make && (!there || !S_ISREG(st.st_mode))) return false;
  try {
    file_ = files_->openSide(path_, make, table_);  // as the table is shared, whoever made it
  } catch (const TableError& e) {
    if (e.code() == TableErrc::FileNotFound && !make) return false;
    throw;
  }
  return true;
}

bool RecordJournal::note(uint32_t recno, uint64_t offset, std::string_view before, std::string_view now,
                         uint64_t stamp) {
  if (before.size() != now.size() || now.empty() || now.size() > recordSize_) return false;
  if (!openFile(true)) return false;
  if (slot_ < 0) {
    // A slot whose lock is free may still hold the note of a writer that is gone: it stays as it
    // is until that note is dealt with (see recover).
    for (int i = 0; i < kSlots && slot_ < 0; ++i) {
      const uint64_t lockAt = kSlotLockBase + uint64_t(i);
      if (!file_->tryLock(lockAt, 1, true)) continue;
      unsigned char mark[4] = {};
      bool taken = false;
      try {
        taken = file_->readAt(uint64_t(i) * slotSize(), mark, sizeof mark) < sizeof mark ||
                std::memcmp(mark, kMark, 4) != 0;
      } catch (...) {
        file_->unlock(lockAt, 1);
        throw;
      }
      if (taken) slot_ = i;
      else file_->unlock(lockAt, 1);
    }
    if (slot_ < 0) return false;
  }
  buffer_.assign(kHead, '\0');
  auto* head = reinterpret_cast<unsigned char*>(buffer_.data());
  std::memcpy(head, kMark, 4);
  putLE32(head + 4, recno);
  putLE32(head + 8, uint32_t(offset));
  putLE32(head + 12, uint32_t(offset >> 32));
  putLE32(head + 16, uint32_t(now.size()));
  putLE32(head + 20, checkSum(head, before, now));
  putLE64(head + kStampAt, stamp);
  buffer_.append(before);
  buffer_.append(now);
  file_->writeAt(uint64_t(slot_) * slotSize(), buffer_.data(), buffer_.size());
  return true;
}

void RecordJournal::clear() {
  if (slot_ < 0 || !file_) return;
  clearSlot(slot_);
}

void RecordJournal::clearSlot(int slot) {
  // All of it: the old and the new bytes of a record are not kept past their write.
  const std::string zeros(slotSize(), '\0');
  file_->writeAt(uint64_t(slot) * slotSize(), zeros.data(), zeros.size());
}

bool RecordJournal::holdsNotes() {
  if (!openFile(false)) return false;
  const size_t size = slotSize();
  unsigned char mark[4];
  for (int slot = 0; slot < kSlots; ++slot) {
    if (file_->readAt(uint64_t(slot) * size, mark, sizeof mark) < sizeof mark) return false;
    if (slot != slot_ && std::memcmp(mark, kMark, 4) == 0) return true;
  }
  return false;
}

void RecordJournal::drop() {
  if (readOnly_) {
    file_.reset();
    readOnly_ = false;
    setAside(unfit_, unfit_ == kSecondName, unfitSeen_);
    if (unfit_ == kSecondName) removeSecondNamesLeftAside();
    return;
  }
  if (!openFile(false)) return;
  file_->truncate(0);
}

bool RecordJournal::clearName(const struct stat& seen) {
  // A station opens its journal only as a regular file, never through a link: what else stands at
  // the name is no station's, and whoever meets it first clears it away.
  if (S_ISDIR(seen.st_mode)) return setAside("a folder", false, seen);
  if (S_ISLNK(seen.st_mode)) return setAside("a symbolic link", true, seen);
  return setAside("no file (a pipe, socket or device)", true, seen);
}

void RecordJournal::takeForSoleUse() {
  if (file_) return;
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0) return;  // none: the first note makes it
  if (!S_ISREG(st.st_mode)) {
    clearName(st);
    return;
  }
  // A file with a second name may be another account's, or a snapshot's, under its other name: it
  // is never written, and goes from the folder once its notes are put back (its other name keeps
  // it).
  if (st.st_nlink > 1) return readThenSetAside(kSecondName, st);
  try {
    openFile(false);
    return;
  } catch (const TableError& e) {
    if (e.code() == TableErrc::FileNotFound) return;
  }
  // Another account's journal that this one may not write (what a station under a umask that
  // keeps the group out left): its notes are put back when they can be read, then it goes aside.
  readThenSetAside("a file this account may not write", st);
}

bool RecordJournal::meetSecondName() {
  if (!writer_ || readOnly_) return readOnly_;
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (file_) letGo();  // moved aside elsewhere (what else stands there is cleared at the next note)
    return false;
  }
  if (file_ && (st.st_nlink > 1 || !file_->stillNamed(path_))) letGo();
  if (st.st_nlink <= 1) return false;
  readThenSetAside(kSecondName, st);
  return readOnly_;
}

void RecordJournal::letGo() {
  file_.reset();  // its locks go with it
  slot_ = -1;
}

void RecordJournal::readThenSetAside(const std::string& what, const struct stat& seen) {
  try {
    file_ = files_->open(path_, FileAccess::ReadOnly);
    readOnly_ = true;
    unfit_ = what;
    unfitSeen_ = seen;
  } catch (const TableError&) {
    setAside(what == "a file this account may not write" ? "a file this account may not read" : what,
             what == kSecondName, seen);
  }
}

void RecordJournal::removeSecondNamesLeftAside() {
  // Earlier versions moved each snapshot's journal aside, one name more a night, its notes put
  // back: what still has another name there goes from the folder now, as a journal met so does.
  for (int n = 1; n <= kAsideNames; ++n) {
    const std::filesystem::path aside = path_.string() + "." + std::to_string(n);
    struct stat st {};
    if (::lstat(aside.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) ::unlink(aside.c_str());
  }
}

bool RecordJournal::setAside(const std::string& what, bool remove, const struct stat& seen) {
  const std::string named = path_.string() + ": " + what + " stood at the name of the table's journal";
  int error = 0;
  for (int n = 1; n <= kAsideNames; ++n) {
    // What goes from the folder is first given a name of this process's own, so that a journal a
    // station made at the name meanwhile is never removed in its stead; it takes none of the names
    // kept for what stays aside.
    const std::filesystem::path aside =
        remove ? path_.string() + ".$" + std::to_string(::getpid()) + "." + std::to_string(n)
               : path_.string() + "." + std::to_string(n);
    // Never over anything already there.
    if (!renameNoReplace(path_, aside)) {
      error = errno;
      if (error == ENOENT) return true;  // gone meanwhile
      if (error == EEXIST || error == ENOTEMPTY) continue;
      break;
    }
    // Stations sharing the table meet what stands there at once: what was moved is what was
    // seen, or a journal a station made at the name after another one cleared what was seen, and
    // that goes back.
    struct stat moved {};
    if (::lstat(aside.c_str(), &moved) != 0 || moved.st_dev != seen.st_dev || moved.st_ino != seen.st_ino) {
      renameNoReplace(aside, path_);
      return true;
    }
    if (remove && ::unlink(aside.c_str()) == 0) {
      tableNotice(named + "; it was removed");
      return true;
    }
    tableNotice(named + "; it was moved aside to " + aside.filename().string());
    return true;
  }
  tableNoticeOnce(withoutJournalKey(table_), named + "; it could not be moved aside (" + std::strerror(error) +
                                                 "), and the table is written without its journal");
  return false;
}

std::string RecordJournal::withoutJournalKey(const std::filesystem::path& table) {
  return "without its journal " + table.string();
}

void RecordJournal::writtenWithout(const std::filesystem::path& table, const std::string& why) {
  tableNoticeOnce(withoutJournalKey(table), table.string() + ": written without its journal (" + why +
                                                "): a station ended in the middle of a write across a page leaves "
                                                "its record part new, part old");
}

namespace {

// The notes whose records a look waited for in vain (held elsewhere past the bound), by journal,
// slot and check sum: later looks of the process try their records once, without waiting.
struct HeldNotes {
  std::mutex mutex;
  std::set<std::tuple<std::string, int, uint32_t>> notes;
  bool has(const std::tuple<std::string, int, uint32_t>& note) {
    std::lock_guard lock(mutex);
    return notes.count(note) > 0;
  }
  void mark(const std::tuple<std::string, int, uint32_t>& note, bool held) {
    std::lock_guard lock(mutex);
    if (held) notes.insert(note);
    else notes.erase(note);
  }
};

HeldNotes& heldNotes() {
  static HeldNotes held;
  return held;
}

// Notices gathered while records and slots are held, and given once they are let go: a log that
// waits for another station's write of it keeps no record held meanwhile.
struct LaterNotices {
  std::vector<std::string> texts;
  ~LaterNotices() {
    for (const std::string& text : texts) tableNotice(text);
  }
};

}  // namespace

int RecordJournal::recover(File& table, Records records, bool everySlot,
                           const std::function<std::optional<bool>(uint32_t, Until)>& take,
                           const std::function<void(uint32_t)>& release, const std::function<void()>& beforePutBack,
                           bool* underWay) {
  if (underWay) *underWay = false;
  if (!openFile(false)) return 0;
  const Until until = std::chrono::steady_clock::now() + longestWaitOnAStation();
  LaterNotices notices;
  const size_t size = slotSize();
  constexpr int kSlotsAtOnce = 16;
  int restored = 0;
  std::string slots(size * kSlotsAtOnce, '\0');
  std::string note(size, '\0');
  std::string current(recordSize_, '\0');
  for (int first = 0; first < kSlots; first += kSlotsAtOnce) {
    const size_t got = file_->readAt(uint64_t(first) * size, slots.data(), slots.size());
    for (int k = 0; k < kSlotsAtOnce && size_t(k) * size + kHead <= got; ++k) {
      const int slot = first + k;
      const auto* head = reinterpret_cast<const unsigned char*>(slots.data() + size_t(k) * size);
      if (slot == slot_ || std::memcmp(head, kMark, 4) != 0) continue;
      // A note whose writer holds its slot is a write under way.
      const uint64_t lockAt = kSlotLockBase + uint64_t(slot);
      // A journal this handle may only read is looked at by a handle that holds the table alone,
      // where every note is a gone writer's, or by one sharing it, which keeps a writer from the
      // slot (its lock shared) while it reads the note.
      const bool gone = readOnly_ ? everySlot || file_->tryLock(lockAt, 1, false) : file_->tryLock(lockAt, 1, true);
      const bool slotLocked = gone && !(readOnly_ && everySlot);
      if (!gone && !everySlot) {
        if (underWay) *underWay = true;
        continue;
      }
      try {
        // The note as the slot holds it now (the first look may have met it being written), each
        // field of it checked before anything is read or written for it.
        std::fill(note.begin(), note.end(), '\0');
        const size_t read = file_->readAt(uint64_t(slot) * size, note.data(), size);
        const auto* h = reinterpret_cast<const unsigned char*>(note.data());
        const uint32_t recno = getLE32(h + 4);
        const uint64_t offset = getLE32(h + 8) | (uint64_t(getLE32(h + 12)) << 32);
        const uint32_t length = getLE32(h + 16);
        const uint64_t stamp = getLE64(h + kStampAt);
        const uint64_t recordAt = records.headerSize + uint64_t(recno - 1) * recordSize_;
        const char* fault = nullptr;
        if (read < kHead || std::memcmp(h, kMark, 4) != 0) fault = nullptr;  // cleared meanwhile
        else if (length == 0 || length > recordSize_) fault = "a length beyond a record";
        else if (recno == 0 || recno > records.count) fault = "a record the table does not hold";
        else if (offset < recordAt || offset - recordAt > recordSize_ - length) fault = "bytes outside its record";
        else if (read < kHead + 2 * size_t(length)) fault = "a note cut short";
        else if (getLE32(h + 20) != checkSum(h, std::string_view(note).substr(kHead, length),
                                             std::string_view(note).substr(kHead + length, length)))
          fault = "a wrong check sum";
        const bool sound = read >= kHead && std::memcmp(h, kMark, 4) == 0 && fault == nullptr;
        if (fault != nullptr)
          notices.texts.push_back(path_.string() + ": slot " + std::to_string(slot) + " held a note of " + fault +
                                  (readOnly_ ? "; it was left out" : "; it was cleared"));
        bool settled = true;
        if (sound) {
          const std::string_view before = std::string_view(note).substr(kHead, length);
          const std::string_view now = std::string_view(note).substr(kHead + length, length);
          const auto which = std::make_tuple(path_.string(), slot, getLE32(h + 20));
          const bool heldBefore = heldNotes().has(which);
          const std::optional<bool> alone = take(recno, heldBefore ? Until::min() : until);
          heldNotes().mark(which, !alone);
          if (!alone) {
            settled = false;  // the record is held longer than a write lasts: the next look
          } else {
            try {
              // The record goes back only as the cut write left it, and with no station having
              // written it since (the table's stamp as the writer left it tells so when the record's
              // lock does not).
              unsigned char s[8] = {};
              settled = *alone || stamp == 0 ||
                        (table.readAt(DbfFile::kStampOffset, s, sizeof s) == sizeof s && getLE64(s) == stamp);
              if (settled && table.readAt(offset, current.data(), length) == length &&
                  leftByACut(std::string_view(current.data(), length), before, now, offset)) {
                beforePutBack();
                table.writeAt(offset, before.data(), length);
                ++restored;
                notices.texts.push_back(table.path().string() + ": record " + std::to_string(recno) +
                                        ", left part new, part old by a station ended in the middle of its write, "
                                        "was put back as it was before it (noted in " +
                                        path_.filename().string() + ")");
              }
            } catch (...) {
              release(recno);
              throw;
            }
            release(recno);
          }
        }
        if (!settled && underWay) *underWay = true;
        if (settled && !readOnly_ && read >= kHead && std::memcmp(h, kMark, 4) == 0) clearSlot(slot);
      } catch (...) {
        if (slotLocked) file_->unlock(lockAt, 1);
        throw;
      }
      if (slotLocked) file_->unlock(lockAt, 1);
    }
    if (got < slots.size()) break;
  }
  return restored;
}

}  // namespace vt::tables
