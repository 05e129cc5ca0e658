#pragma once
// Work done as another account of the machine, for tests that run as root: a child process that
// has become that account runs it and reports a text. Other accounts reach no folder inside a
// temporary folder of this account's own (pam_tmpdir's, a service's private one): folders
// they are to use are made where they can reach them.

#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vt::test {

// Whether other accounts may pass through every folder from the root down to `folder`.
inline bool othersReach(const std::filesystem::path& folder) {
  std::filesystem::path p;
  for (const std::filesystem::path& part : std::filesystem::absolute(folder)) {
    p /= part;
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IXOTH) == 0) return false;
  }
  return true;
}

// Where a test makes a folder other accounts are to reach: the temporary folder when they reach
// it, else "/tmp" when they reach that; empty when they reach neither (the test then skips, and
// says why).
inline std::filesystem::path placeOtherAccountsReach() {
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  if (othersReach(temporary)) return temporary;
  if (othersReach("/tmp")) return "/tmp";
  return {};
}

inline constexpr const char* kNoPlaceOthersReach =
    "no temporary folder other accounts can reach (TMPDIR is private, and so is /tmp)";

// For the length of a test suite whose scratch folders other accounts work in: the temporary
// folder (TMPDIR) is one they reach, made in /tmp when the system's is private to this account,
// and given back afterwards.
class TemporaryFolderOthersReach {
 public:
  TemporaryFolderOthersReach() {
    if (othersReach(std::filesystem::temp_directory_path())) {
      ready_ = true;
      return;
    }
    if (placeOtherAccountsReach().empty()) return;
    std::string made = "/tmp/vt-shared-XXXXXX";
    if (!::mkdtemp(made.data())) return;
    made_ = made;
    ::chmod(made_.c_str(), 0711);
    if (const char* was = std::getenv("TMPDIR")) was_ = was;
    ::setenv("TMPDIR", made_.c_str(), 1);
    ready_ = true;
  }
  ~TemporaryFolderOthersReach() {
    if (made_.empty()) return;
    if (was_)
      ::setenv("TMPDIR", was_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code ignored;
    std::filesystem::remove_all(made_, ignored);
  }
  TemporaryFolderOthersReach(const TemporaryFolderOthersReach&) = delete;
  TemporaryFolderOthersReach& operator=(const TemporaryFolderOthersReach&) = delete;
  // Whether the temporary folder is one other accounts reach.
  bool ready() const { return ready_; }

 private:
  bool ready_ = false;
  std::filesystem::path made_;
  std::optional<std::string> was_;
};

// A test fixture whose suite makes its scratch folders where other accounts reach them (see
// TemporaryFolderOthersReach); a test that needs them asks reached() first, and skips when not.
template <class Fixture>
class ReachedByOtherAccounts : public Fixture {
 public:
  static void SetUpTestSuite() { held() = std::make_unique<TemporaryFolderOthersReach>(); }
  static void TearDownTestSuite() { held().reset(); }

 protected:
  static bool reached() { return held() && held()->ready(); }

 private:
  static std::unique_ptr<TemporaryFolderOthersReach>& held() {
    static std::unique_ptr<TemporaryFolderOthersReach> folder;
    return folder;
  }
};

// Runs `work` in a child process as `uid` (group `gid`, no other groups) and returns its text;
// "(not run)" when the child could not become that account, "(died)" when it ended otherwise.
inline std::string asAccount(uid_t uid, gid_t gid, const std::function<std::string()>& work) {
  int out[2];
  if (::pipe(out) != 0) return "(not run)";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
    const std::string text = work();
    const bool written = ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(written ? 0 : 3);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = -1;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return "(not run)";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(died)";
  return text;
}

}  // namespace vt::test
