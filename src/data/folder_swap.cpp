#include "data/folder_swap.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/tables/folder.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kClaimFile = "Vantrel.Lck";
constexpr const char* kJournalDraft = "Vantrel.Sw$";
constexpr const char* kStagingPrefix = ".swap-";

[[noreturn]] void fail(const std::string& what, const fs::path& p, int err) {
  throw fs::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

void syncPath(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void renameFile(const RenameFile& hook, const fs::path& from, const fs::path& to) {
  if (hook) hook(from, to);
  else fs::rename(from, to);
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

struct Journal {
  std::string staging;  // relative to the data folder
  std::string aside;
  std::vector<SwapFile> files;
};

std::string relativeInside(const fs::path& folder, const fs::path& p) {
  const fs::path rel = p.lexically_normal().lexically_relative(folder.lexically_normal());
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..")
    throw fs::filesystem_error("a swap's folders must lie inside the data folder", p,
                               std::make_error_code(std::errc::invalid_argument));
  return rel.string();
}

std::string journalText(const Journal& j) {
  std::string text = "VTSWAP\nstaging\t" + j.staging + "\naside\t" + j.aside + "\n";
  for (const SwapFile& f : j.files) text += "file\t" + f.current + "\t" + f.staged + "\n";
  return text + "end\n";
}

// The journal as written; false when it is not whole (it is renamed into place complete, so a
// partial one is not expected, but it is never acted on).
bool readJournal(const fs::path& file, Journal& j) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || line != "VTSWAP") return false;
  bool ended = false;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    if (line.size() && line.back() == '\t') fields.push_back({});
    if (fields.empty()) continue;
    if (fields[0] == "staging" && fields.size() == 2) j.staging = fields[1];
    else if (fields[0] == "aside" && fields.size() == 2) j.aside = fields[1];
    else if (fields[0] == "file" && fields.size() == 3) j.files.push_back({fields[1], fields[2]});
    else if (fields[0] == "end") ended = true;
    else return false;
  }
  const auto safe = [](const std::string& name) {
    const fs::path p(name);
    if (p.is_absolute()) return false;
    for (const auto& part : p)
      if (part == "..") return false;
    return true;
  };
  if (!ended || j.staging.empty() || j.aside.empty() || !safe(j.staging) || !safe(j.aside)) return false;
  for (const SwapFile& f : j.files)
    if (f.current.empty() || !safe(f.current) || !safe(f.staged)) return false;
  return true;
}

void writeJournal(const fs::path& folder, const Journal& j) {
  const fs::path draft = folder / kJournalDraft;
  const int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail("cannot write the swap journal", draft, errno);
  const std::string text = journalText(j);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = errno;
      ::close(fd);
      fail("cannot write the swap journal", draft, err);
    }
    done += size_t(n);
  }
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) fail("cannot flush the swap journal", draft, errno);
  fs::rename(draft, folder / kSwapJournal);
  syncPath(folder);
}

// Puts every file still staged in place (moving its predecessor aside first).
void rollForward(const fs::path& folder, const Journal& j, const SwapHooks& hooks) {
  const fs::path staging = folder / j.staging;
  const fs::path aside = folder / j.aside;
  fs::create_directories(aside);
  for (const SwapFile& f : j.files) {
    const fs::path current = folder / f.current;
    const fs::path kept = aside / fs::path(f.current).filename();
    if (hooks.step) hooks.step("aside " + f.current);
    const bool replaced = !f.staged.empty() && present(staging / f.staged);
    if ((replaced || f.staged.empty()) && present(current) && !present(kept)) renameFile(hooks.rename, current, kept);
    if (hooks.step) hooks.step("in " + f.current);
    if (replaced) renameFile(hooks.rename, staging / f.staged, current);
  }
  syncPath(folder);
}

// Undoes what a failed swap did, last file first.
void rollBack(const fs::path& folder, const Journal& j) {
  const fs::path staging = folder / j.staging;
  const fs::path aside = folder / j.aside;
  for (auto f = j.files.rbegin(); f != j.files.rend(); ++f) {
    const fs::path current = folder / f->current;
    const fs::path kept = aside / fs::path(f->current).filename();
    if (!f->staged.empty() && !present(staging / f->staged) && present(current))
      fs::rename(current, staging / f->staged);
    if (present(kept) && !present(current)) fs::rename(kept, current);
  }
  syncPath(folder);
}

void endSwap(const fs::path& folder, const Journal& j, const SwapHooks& hooks) {
  if (hooks.step) hooks.step("staging");
  std::error_code ec;
  fs::remove_all(folder / j.staging, ec);
  if (hooks.step) hooks.step("end");
  fs::remove(folder / kSwapJournal);
  syncPath(folder);
}

}  // namespace

// ---- claim and staging ----

namespace {

// The claim's lock request on the first byte of the claim file: F_OFD_SETLK takes it (true when
// taken), F_OFD_GETLK asks about it (true when another handle holds it).
bool claimLock(int fd, int command) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  int rc;
  while ((rc = ::fcntl(fd, command, &fl)) != 0 && errno == EINTR) {
  }
  if (command == F_OFD_GETLK) return rc == 0 && fl.l_type != F_UNLCK;
  return rc == 0;
}

}  // namespace

std::unique_ptr<SwapClaim> SwapClaim::take(const fs::path& dataFolder) {
  const fs::path file = dataFolder / kClaimFile;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // A folder this station may not write holds no job of its own, and no job could have
  // started in it from here: there is nothing to claim.
  if (fd < 0) return std::unique_ptr<SwapClaim>(new SwapClaim(dataFolder, -1));
  if (!claimLock(fd, F_OFD_SETLK)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SwapClaim>(new SwapClaim(dataFolder, fd));
}

bool SwapClaim::heldElsewhere(const fs::path& dataFolder) {
  const fs::path file = dataFolder / kClaimFile;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // no job ever ran here, or none can
  const bool held = claimLock(fd, F_OFD_GETLK);
  ::close(fd);
  return held;
}

SwapClaim::~SwapClaim() {
  if (fd_ >= 0) ::close(fd_);
}

SwapStaging::SwapStaging(const SwapClaim& claim, const std::string& kind) {
  std::string pattern = (claim.dataFolder() / (std::string(kStagingPrefix) + kind + "-XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) fail("cannot make a staging folder", claim.dataFolder(), errno);
  path_ = buffer.data();
}

SwapStaging::~SwapStaging() {
  if (kept_) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// ---- the swap ----

void commitSwap(const SwapClaim& claim, const SwapStaging& staging, const fs::path& aside,
                const std::vector<SwapFile>& files, const SwapHooks& hooks) {
  const fs::path folder = claim.dataFolder();
  for (const SwapFile& f : files)
    if (!f.staged.empty() && !present(staging.file(f.staged)))
      throw fs::filesystem_error("a staged file is missing", staging.file(f.staged),
                                 std::make_error_code(std::errc::no_such_file_or_directory));
  Journal j;
  j.staging = relativeInside(folder, staging.path());
  j.aside = relativeInside(folder, aside);
  j.files = files;
  // The new files reach the disk before the journal can send anyone to them.
  for (const SwapFile& f : files)
    if (!f.staged.empty()) syncPath(staging.file(f.staged));
  syncPath(staging.path());
  if (hooks.step) hooks.step("journal");
  fs::create_directories(aside);
  writeJournal(folder, j);
  try {
    rollForward(folder, j, hooks);
  } catch (...) {
    // Put back what moved, then drop the journal; should putting back fail, the journal and
    // the staged files stay and the next start finishes the swap instead.
    try {
      rollBack(folder, j);
      fs::remove(folder / kSwapJournal);
      syncPath(folder);
    } catch (...) {
      staging.keep();
    }
    throw;
  }
  endSwap(folder, j, hooks);
}

SwapRecovery recoverInterruptedSwap(const fs::path& dataFolder) {
  std::error_code ec;
  const fs::path journal = dataFolder / kSwapJournal;
  bool leftovers = present(journal) || present(dataFolder / kJournalDraft);
  if (!leftovers)
    for (const fs::directory_entry& e : fs::directory_iterator(dataFolder, ec))
      if (e.path().filename().string().rfind(kStagingPrefix, 0) == 0) leftovers = true;
  if (!leftovers) {
    // A live job's staging comes before its journal: the claim tells whether one is at work.
    return SwapClaim::heldElsewhere(dataFolder) ? SwapRecovery::Busy : SwapRecovery::Nothing;
  }
  std::unique_ptr<SwapClaim> claim = SwapClaim::take(dataFolder);
  if (!claim) return SwapRecovery::Busy;
  if (present(journal)) {
    Journal j;
    if (!readJournal(journal, j)) return SwapRecovery::Failed;
    try {
      // Without its staging folder the swap had ended; only the journal was left.
      if (present(dataFolder / j.staging)) rollForward(dataFolder, j, {});
      endSwap(dataFolder, j, {});
    } catch (const std::exception&) {
      return SwapRecovery::Failed;
    }
  }
  fs::remove(dataFolder / kJournalDraft, ec);
  // Staging folders of jobs that died before their swap began: no live job owns one while the
  // claim is free.
  std::vector<fs::path> stale;
  for (const fs::directory_entry& e : fs::directory_iterator(dataFolder, ec))
    if (e.path().filename().string().rfind(kStagingPrefix, 0) == 0) stale.push_back(e.path());
  for (const fs::path& p : stale) fs::remove_all(p, ec);
  syncPath(dataFolder);
  return SwapRecovery::Finished;
}

}  // namespace vt
