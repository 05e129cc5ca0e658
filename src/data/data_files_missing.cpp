// The start's look at what is missing from the data folder: told only when a second look finds
// it so too, and never while the folder's own listing names it.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/xstring.h"
#include "data/data_files.h"
#include "data/data_files_p.h"

namespace vt::datafiles {

namespace fs = std::filesystem;

// Whether the opening under way on the calling thread has looked again at what its first look
// found missing or unfinished (see saidOnASecondLook).
thread_local bool lookedAgain = false;
// A file of the data folder its listing names but the calling thread's pass of the opening under
// way could not reach by its name (see fileMissing; empty: none).
thread_local std::string unreachedFile;

// A file of the folder found missing, or a swap that could not be finished, is told (`text`) only
// when a second look finds it so too: the first pass that finds it asks for that look
// (LookAgain). The desk may reach the folder through a mount whose name cache still lists the
// files another desk's restore, purge or Repair replaced a moment ago, or the start may have
// looked in the middle of that job's swap; by the second look the job has ended (or holds the
// folder's claim, and the start waits for it) and the cache has let the names go.
OpenPass saidOnASecondLook(const std::string& text) {
  if (!lookedAgain) return OpenPass::LookAgain;
  fatal(text);
  return OpenPass::Ended;
}

// Whether others of a table's files are there while its own name is missing: that is no first
// start but a damaged folder, and creating the table would erase what is left.
bool othersOfTableThere(std::string_view table) {
  return dataFileExists(table, ".FPT") || dataFileExists(table, ".CDX");
}

// Whether the data folder's listing names `name` (in any letter case): asked of the folder
// itself, where a look at the name may be answered from a mount's cache.
bool listedInFolder(const std::string& name) {
  std::error_code ec;
  const std::string wanted = Upper(name);
  for (fs::directory_iterator it(dataFolder(), ec), end; !ec && it != end; it.increment(ec))
    if (Upper(it->path().filename().string()) == wanted) return true;
  return false;
}

// A file of the folder found missing (`name`, as its open or a look at its name found it) is told
// only when the folder's listing does not name it either, and a second look finds it so too. One
// the listing names while its name leads nowhere is one a mount's cache of names still answers for
// as it stood a moment ago (FUSE keeps a name it found missing for as long as it was told to: its
// negative_timeout, which a mount may set to seconds), while another desk's restore or Repair has
// put it back: the start looks again after the usual pause until the mount lets the name go, for
// as long as it waits for a busy folder, and tells it missing only when it is not reached by then.
OpenPass fileMissing(const std::string& name) {
  if (listedInFolder(name)) {
    unreachedFile = name;
    return OpenPass::Busy;
  }
  return saidOnASecondLook(damagedFolderText("\"" + name + "\" Is Missing."));
}

OpenPass tableMissing(std::string_view table) { return fileMissing(withExtension(table, ".DBF")); }

// Whether the table's file is missing as the folder's listing tells too, or others of its files
// are there: either way no first start, which would create the table.
bool tableFileGone(std::string_view table) {
  return listedInFolder(withExtension(table, ".DBF")) || othersOfTableThere(table);
}

}  // namespace vt::datafiles
