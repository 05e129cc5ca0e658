#pragma once
// The one exception type of the table engine. Every failure is typed, so that a caller can retry
// (a lock or a sharing conflict), report (a missing or corrupt file) or fix its input (a bad
// expression or value); nothing in the engine ends the process.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace vt::tables {

enum class TableErrc {
  FileNotFound,      // the table, memo or index file does not exist
  SharingViolation,  // opened exclusively elsewhere, or exclusive open refused
  LockFailed,        // a record, file or header lock could not be had
  AppendConflict,    // the header lock for an append could not be had
  CorruptHeader,     // the file is truncated or its header makes no sense
  CorruptMemo,       // a memo reference or block is outside the memo file or damaged
  BadExpression,     // an expression text that does not parse or does not evaluate
  NoSuchField,       // a field name or position not in the table
  BadValue,          // a value of the wrong kind for a field, or one that does not fit
  ReadOnly,          // a write through a read-only work area
  ExclusiveRequired, // pack, zap and the like on a shared work area
  NoRecord,          // a field read or write while positioned at end of file
  Io,                // an operating-system error not covered above
};

const char* errcName(TableErrc code);

// The lock of another station (or another program) that a LockFailed or AppendConflict error
// could not get through the whole wait: one record's own (its lock or its write mark), or one
// over a whole file (the table's file lock or its header, a run of its records, a memo file's
// allocation byte, an index file's lock). A station stopped in the middle of a save holds what
// it took for as long as it stays so; the caller tells the user which, and what cures it.
struct HeldLock {
  enum class Over { Nothing, Record, File };
  Over over = Over::Nothing;
  std::string file;     // the path of the file whose lock it is
  uint32_t record = 0;  // the record, for Over::Record
};

class TableError : public std::runtime_error {
 public:
  TableError(TableErrc code, const std::string& message, int osError = 0);
  // A lock refused: the message begins with the file's path, as every message naming one does.
  TableError(TableErrc code, HeldLock held, const std::string& what);
  TableErrc code() const { return code_; }
  int osError() const { return osError_; }
  // What lock was refused (Over::Nothing for every other error).
  const HeldLock& held() const { return held_; }

 private:
  TableErrc code_;
  int osError_;
  HeldLock held_;
};

// What the engine dealt with on its own and goes on after (a note of the journal it could not
// believe, a file it set aside from a name of the table's): one line naming the file. The
// standard error gets it unless the program put its own log in place (tableNotices()).
void tableNotice(const std::string& text);
// The same, once in the process for `key` (a state that lasts, such as a file with a second name,
// is named at its first meeting, not at every open that meets it again).
void tableNoticeOnce(const std::string& key, const std::string& text);
std::function<void(const std::string&)>& tableNotices();

}  // namespace vt::tables
