/*
 * Turns one appointment's diagnosis codes and notes into a CSV line and appends it to a claim file
 * shared between stations. The code shifting and line building work on strings alone; only the
 * append touches the disk. It reports its outcome through the trace callback as well as its
 * result.
 */
#include "export/claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "core/csv_record.h"
#include "core/xstring.h"
#include "export/appointment_export.h"
#include "platform/tables/folder.h"

namespace vt::exporting {

namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A result of zero counts as failure too, so the loop cannot spin without progress.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

void BUBBLEUP(std::array<std::string, 4>& codes) {
  for (size_t i = 0; i + 1 < codes.size(); ++i) {
    // Blank, "", A, B ends as blank, A, B, blank: the first pair is both empty and is passed over
    // for good.
    if (!AllTrim(codes[i]).empty() || AllTrim(codes[i + 1]).empty()) continue;
    for (size_t j = i; j + 1 < codes.size(); ++j) codes[j] = codes[j + 1];
    codes.back().clear();
  }
}

std::string claimLine(std::string_view clientCode, Date date, const std::array<std::string, 4>& codes,
                      std::string_view notes, std::string_view user) {
  const auto quoted = [](std::string_view text) { return CSVFIELD(Value(AllTrim(text)), false); };
  // The date goes in unquoted; an empty one leaves nothing before its comma, so later columns keep
  // their place.
  std::string line = quoted(clientCode) + (date.isEmpty() ? std::string() : DTOC(date)) + ",";
  for (const std::string& code : codes) line += quoted(Upper(code));
  line += quoted(oneLine(notes, '|', '|', '|'));
  line += CSVFIELD(Value(AllTrim(user)), true);
  return line;
}

bool appendClaimLine(const std::string& folder, std::string_view line, const ClaimTries& tries,
                     const std::function<void(const std::string&)>& trace, std::string_view clientLabel,
                     std::string_view clientCode) {
  const std::string path = folder + "/" + kClaimFileName;
  const std::string about = " for " + std::string(clientLabel) + " Code " + std::string(clientCode) + ".";
  for (int attempt = 1; !AllTrim(folder).empty() && attempt <= tries.attempts; ++attempt) {
    // Never through a link planted under the name, and never a pipe: either is refused at once.
    bool created = false;
    const int fd = tables::openSharedFile(path, O_WRONLY | O_APPEND, false, &created);
    if (fd < 0 && tables::holdsOtherThanFile(path)) break;
    if (fd >= 0) {
      bool written = false;
      // A lock held elsewhere fails at once instead of blocking; any waiting is left to failedTry.
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        written = writeAll(fd, line);
        ::flock(fd, LOCK_UN);
      }
      ::close(fd);
      if (written) {
        if (trace) trace((created ? "Created " : "Updated ") + path + about);
        return true;
      }
    }
    // Runs after the last failed attempt as well, so 20 attempts give 20 calls.
    if (tries.failedTry) tries.failedTry();
  }
  if (trace) trace("Could Not Update EZClaim File!");
  return false;
}

}  // namespace vt::exporting
