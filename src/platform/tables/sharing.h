#pragma once
// How stations share a table: who takes what, in which order. Every station of an office opens the
// same files; these rules are all that keeps them from reading or leaving a record half written.
// (Index files keep their own locks and change counter, see index_lock.h; their lock is waited
// for as a write mark is.)
//
// Locks (open-file-description locks of the table file, so that two handles of one process meet
// as two stations do; a handle lets go of its locks with an unlock before it closes, and a killed
// process's go with it; see tryLockDescriptor in file.h for a mount that forwards locks):
//   open       byte 0x7FFFFFFF: read lock while a handle has the table shared, write lock while a
//              handle has it exclusively (pack, rebuild, purge, repair).
//   record n   byte 0x7FFFFFFE - n, write lock. A station writes record n only while it holds it
//              (or the file lock). Record 0 is the header's, taken for an append.
//   file       the 0x07FFFFFF bytes ending at 0x7FFFFFFE: covers every record lock.
//   write mark byte 4 GiB + n: a shared handle holds it exclusively for the moment it writes
//              record n; held writes going out take the whole range from 4 GiB. A reader holds
//              marks shared while it copies records that way, so it never copies a write in its
//              middle. A mark is waited for up to 10 s, then refused as "in use at another
//              station"; a run of records beside a busy mark ends short before it instead.
//   journal slot k  byte 1 GiB + k of the journal file, held by the handle whose notes go there
//              from its first note until it closes.
//
// The change stamp (header bytes 16 to 23) moves under the record's write mark before every record
// write of a shared handle (after the write's note, when it has one). A reader copying a record in
// place looks at it before and after the copy; a copy under a stamp that did not move and that this
// handle once found with no write mark held anywhere in the table met no write. A stamp not yet
// found so is looked at once (the marks asked, not taken); a writer asks so once after its write,
// its mark let go, for the reads that follow its own write (the stamp known, then the marks asked,
// as a reader does). Where a mark is held or the stamp moved across the copy, that record is read
// under its mark and the next read looks again. Pages of records a walk keeps (KeptRecords) are
// kept under the stamp, the count and the index's change count they were looked at under before
// they were read, and for a second at most. No move after the write is needed: a page kept before
// the move is kept under an older stamp, and one read after it reads the record under its mark or
// as a copy the mark question allowed, either way after the write.
//
// The journal ("T.$RJ", see RecordJournal) notes a record's old and new bytes before a write that
// crosses a page of the table file (the kernel can cut such a write between the pages when its
// process is killed), and is cleared whole after it. A record write goes so:
//   record lock (or file lock) -> look at the journal -> write mark -> note -> stamp ->
//   write -> write mark let go -> clear the note -> the marks asked.
// Held writes (a batch under the file lock, or a table held exclusively) go out under the whole
// mark range: the stamp first, the records past the header in offset order, each record the file
// counts that crosses a page noted, the stamp moved (shared) and the record written on its own,
// then the header in one write.
//
// So every note of a shared handle is followed by a move of the stamp before the first byte it
// covers is written, and a look at the journal can be spared while the stamp stands still: a
// handle whose look (at a lock, at an open, every half second while it reads) found no journal,
// or one with no note in it and none under way, keeps the stamp it read just before that look,
// and its next look is made only once the stamp moved, or a second after that look at the latest:
// another dBase program that had the table open writes back its copy of the header, stamp and all,
// so a stamp that stands where it stood is believed no longer than records kept under it are. A note made after the stamp was read
// moved the stamp again after it was made (stamps never come back), and one made before it was
// read was in the journal when the look came, or was cleared after its write went whole; a
// writer that ends between its note and its stamp has written nothing the note covers. This
// holds also where the journal did not exist at the look: it is made by the note, which the
// stamp follows. A handle's own writes move the stamp, and its next look is made, as for any
// other: the stamp it wrote does not tell that no other station noted meanwhile, since its write
// may have covered another station's move. It tells so of the record written, though: a handle
// that looked at its lock of record n and found no note (or spared the look so), and wrote n
// under that lock, knows that nobody noted a write of n from that look until its lock went (a
// note of n is made under n's lock or the file lock), nor after, while the stamp stands where its
// write of n left it. Its next lock of n is then taken without a look (a day saved again); the
// looks every half second and at other locks go on as above. (A handle holding the table
// exclusively, whose
// writes move no stamp, has no other handle beside it; its notes are put back or dropped by the
// next open.)
//
// A note whose slot lock nobody holds is a gone writer's: no handle takes its slot for its own
// notes. It is put back by whoever meets it first: an open, a record or file lock, and a look
// every half second by every handle that reads the table shared (a read-only one puts back
// through a handle of its own that may write). Putting back goes:
//   slot lock -> the slot's fields checked (a slot that fails is cleared and reported) ->
//   the record's lock when not held here (or the lock just taken here) -> write mark (waited for
//   up to longestWaitOnAStation a look, else the note is left for the next look, which tries the
//   mark once without waiting again) ->
//   the old bytes back, when the record is still just what the cut left and no station can have
//   written it since (the record's lock tells so, else the stamp still the writer's) ->
//   write mark and record lock let go -> slot cleared -> slot lock let go -> stamp moved.
// A note that cannot be settled so is left for the next look, and reads go under the marks
// meanwhile. A handle that holds the table exclusively puts back every note and empties the
// journal as it opens (whatever stands at the journal's name that cannot be it is set aside first,
// see RecordJournal::takeForSoleUse); an open that cannot (a read of the journal failing) is refused.
// A journal whose name leads to a file with a second name (a hard-link snapshot of the folder,
// cp -al, taken while stations work; a name given with ln) is never written: it may be another
// file under its other name. A handle sharing the table meets it at its next look (a stat of the
// name, made at every look that is not spared): its notes of writers gone are read and put back
// as above (a slot is held shared while its note is read; a note under way stays with its
// writer), it is removed from the folder (its other name keeps it: snapshots night after night
// leave no pile), and the next note makes a journal at the name. A
// handle holding a journal that no longer stands at the name lets it go at its look, so that its
// next note goes to the one there.
//
// Index files (CDX) have a life of their own, every step under the index file's exclusive lock
// (see index_lock.h). The header's byte 16 says where the file stands: 0 sound, 1 a change under
// way, 2 the file being written anew, 0xDA found damaged.
//   change   lock -> mark 1 -> counter moved -> pages written -> mark 0 -> counter moved -> lock
//            let go.
//   rewrite  (a start that finds the index short of records another dBase program appended, a
//            repair) lock -> mark 1 -> counter moved -> mark 2 -> the empty directory's node ->
//            the header naming it (mark 2 kept) -> the file cut after them -> per tag: its pages,
//            its header, its directory entry -> mark 0 -> counter moved -> lock let go.
//   damaged  (a station that met pages it cannot read, and goes on without the index) lock ->
//            mark 0xDA -> counter moved -> lock let go. No change clears it; only a build of the
//            whole file under the table held alone, put in place whole, replaces the file.
//   repair   (whoever meets mark 1 or 2 first, once it holds the lock) the file written anew
//            (rewrite) with, for mark 1, the tags its directory names; for mark 2, the tags this
//            handle held before (the orders it had when it last read the file whole), else the
//            program's own (OpenOptions::ownTags); a handle that knows neither leaves the file
//            marked and refuses it. A directory left by mark 2 is never read: it names what the
//            rewrite had written when it ended, as few tags as none.
// Each running station, at its next look (every access compares the counter with the one its
// pages belong to, reading the counter and the mark in one read of bytes 8 to 16):
//   counter moved, mark 0   reads the directory anew; its orders go on over the tags of the same
//                           name and definition.
//   mark 1 or 2             waits for the lock: the station at work finishes, and the file is read
//                           as it left it; a station gone, the lock is had and the file repaired.
//   mark 0xDA               refuses the file (CorruptIndexError), moved counter or not, and so
//                           does every open, until it is replaced.
// What a kill between two steps leaves: in a change, mark 1 (the directory as the change left
// it); in a rewrite, from its first write over the old pages to its end, mark 2
// over a file never shorter than the header and the directory's node; in a damage mark, the mark
// with or without the counter moved, met all the same at the next look.
//
// Memos: a changed memo goes to new blocks at the end of the memo file, taken under the allocation
// lock (the memo header's first byte; waited for as a write mark is, then refused as LockFailed); the blocks a stored record refers to are never written over,
// so the record's write is what makes the new memo the record's (see MemoFile).

#include <chrono>
#include <cstdint>

namespace vt::tables {

class File;

// The unit the kernel copies a write in: a write within one such page of a file is never cut.
inline constexpr uint64_t kPage = 4096;

// A change stamp no other write gives, in this process or another (never zero, which is what a
// table no shared handle wrote holds).
uint64_t freshStamp();

// The longest a station waits for a lock another one holds for the moment of a write (a record's
// write mark, a memo file's allocation byte, an index file's lock): a lock held longer is another
// program's, or a station stopped in the middle, and the wait gives up as a record lock refused
// does. Every wait on another station goes through lockWithinTheWait. Ten seconds; a test may
// shorten it for its own process.
std::chrono::milliseconds longestWaitOnAStation();
void setLongestWaitOnAStation(std::chrono::milliseconds bound);
// Takes the lock of `length` bytes at `offset`, waiting for it up to that bound: the first tries
// only let a write under way run, the later ones wait longer and longer, up to a millisecond.
// False when it was not had by then.
bool lockWithinTheWait(File& file, uint64_t offset, uint64_t length, bool exclusive);
// The same, waiting up to `until` (one bound for the locks a step takes in turn).
bool lockWithinTheWait(File& file, uint64_t offset, uint64_t length, bool exclusive,
                       std::chrono::steady_clock::time_point until);

}  // namespace vt::tables
