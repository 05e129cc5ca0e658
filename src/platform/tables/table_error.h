#pragma once
// The one exception type of the table engine. Every failure is typed, so that a caller can retry
// (a lock or a sharing conflict), report (a missing or corrupt file) or fix its input (a bad
// expression or value); nothing in the engine ends the process.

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

class TableError : public std::runtime_error {
 public:
  TableError(TableErrc code, const std::string& message, int osError = 0);
  TableErrc code() const { return code_; }
  int osError() const { return osError_; }

 private:
  TableErrc code_;
  int osError_;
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
