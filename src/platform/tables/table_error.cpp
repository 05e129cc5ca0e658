/*
 * Turns error codes and lock details into the exception text callers see, and sends one-line
 * notices to an installed sink or, failing that, to the standard error.
 */
#include "platform/tables/table_error.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace vt::tables {

const char* errcName(TableErrc code) {
  switch (code) {
    case TableErrc::FileNotFound: return "file not found";
    case TableErrc::SharingViolation: return "sharing violation";
    case TableErrc::LockFailed: return "lock failed";
    case TableErrc::AppendConflict: return "append conflict";
    case TableErrc::CorruptHeader: return "corrupt table";
    case TableErrc::CorruptMemo: return "corrupt memo";
    case TableErrc::BadExpression: return "bad expression";
    case TableErrc::NoSuchField: return "no such field";
    case TableErrc::BadValue: return "bad value";
    case TableErrc::ReadOnly: return "read-only";
    case TableErrc::ExclusiveRequired: return "exclusive use required";
    case TableErrc::NoRecord: return "no current record";
    case TableErrc::Io: return "i/o error";
  }
  // Reached only by a value outside the enumerators; with no default label above, compilers can
  // warn of a code left without a name.
  return "table error";
}

TableError::TableError(TableErrc code, const std::string& message, int osError)
    : std::runtime_error(std::string(errcName(code)) + ": " + message), code_(code), osError_(osError) {}

// LockFailed with file "a.dbf" and what "in use" reads "lock failed: a.dbf: in use". The delegated
// constructor copies the path into the message before the body moves held away.
TableError::TableError(TableErrc code, HeldLock held, const std::string& what)
    : TableError(code, held.file + ": " + what) {
  held_ = std::move(held);
}

// Returned by reference, so assigning to the result installs the sink; an empty function restores
// the standard error.
std::function<void(const std::string&)>& tableNotices() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

void tableNotice(const std::string& text) {
  if (const auto& sink = tableNotices()) {
    try {
      sink(text);
      return;
    } catch (...) {
      // a log that fails tells on the standard error instead
    }
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

void tableNoticeOnce(const std::string& key, const std::string& text) {
  static std::mutex mutex;
  static std::set<std::string> told;
  {
    // The lock ends before the notice goes out, so a sink may itself call this function without
    // deadlock.
    std::lock_guard lock(mutex);
    if (!told.insert(key).second) return;
  }
  tableNotice(text);
}

}  // namespace vt::tables
