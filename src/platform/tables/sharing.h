#pragma once
// How stations share a table: who takes what, in which order. Every station of an office opens the
// same files; these rules are all that keeps them from reading or leaving a record half written.
// (Index files keep their own locks and change counter: see index_lock.h.)
//
// Locks (open-file-description locks of the table file, so that two handles of one process meet
// as two stations do; a lock goes when its handle closes or its process ends):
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
// write of a shared handle, and again after it. A reader copying a record in place looks at it
// before and after the copy; a copy under a stamp that did not move and that this handle once found
// with no write mark held anywhere in the table met no write. A stamp not yet found so is looked at
// once (the marks asked, not taken); where a mark is held or the stamp moved across the copy, that
// record is read under its mark and the next read looks again. Pages of records a walk
// keeps (KeptRecords) are kept under the stamp, the count and the index's change count they were
// read under, and for a second at most.
//
// The journal ("T.$RJ", see RecordJournal) notes a record's old and new bytes before a write that
// crosses a page of the table file (the kernel can cut such a write between the pages when its
// process is killed), and is cleared whole after it. A record write goes so:
//   record lock (or file lock) -> look at the journal -> write mark -> stamp before -> note ->
//   write -> write mark let go -> clear the note -> stamp after.
// Held writes (a batch under the file lock, or a table held exclusively) go out under the whole
// mark range: the stamp first, the records past the header in offset order, each record the file
// counts that crosses a page noted and written on its own, then the header in one write.
//
// A note whose slot lock nobody holds is a gone writer's: no handle takes its slot for its own
// notes. It is put back by whoever meets it first: an open, a record or file lock, and a look
// every half second by every handle that reads the table shared (a read-only one puts back
// through a handle of its own that may write). Putting back goes:
//   slot lock -> the slot's fields checked (a slot that fails is cleared and reported) ->
//   the record's lock when not held here (or the lock just taken here) -> write mark ->
//   the old bytes back, when the record is the cut write's mixture and no station can have
//   written it since (the record's lock tells so, else the stamp still the writer's) ->
//   write mark and record lock let go -> slot cleared -> slot lock let go -> stamp moved.
// A note that cannot be settled so is left for the next look, and reads go under the marks
// meanwhile. A handle that holds the table exclusively puts back every note and empties the
// journal as it opens; an open that cannot (a call of the journal failing) is refused.
//
// Memos: a changed memo goes to new blocks at the end of the memo file, taken under the allocation
// lock (the memo header's first byte); the blocks a stored record refers to are never written over,
// so the record's write is what makes the new memo the record's (see MemoFile).

#include <cstdint>

namespace vt::tables {

// The unit the kernel copies a write in: a write within one such page of a file is never cut.
inline constexpr uint64_t kPage = 4096;

// A change stamp no other write gives, in this process or another (never zero, which is what a
// table no shared handle wrote holds).
uint64_t freshStamp();

}  // namespace vt::tables
