/*
 * Checks how a shared library is picked from a list of names, how a function in it is looked up,
 * and which paths a program module may be loaded from. OpenedLibrary fills a typed function
 * pointer through find, and the tests ask loaded() and error() after that call. programModuleFiles
 * only lists paths, and its answer follows the owner, mode and kind of the file at the time of the
 * call.
 */
#include "core/opened_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vt {
namespace {

TEST(OpenedLibrary, TheFirstFileThatOpensIsTakenAndAFailureSaysWhy) {
  OpenedLibrary found({"/nonexistent/libnothing.so", "libc.so.6"});
  size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(found.find(length, "strlen")) << found.error();
  EXPECT_EQ(length("module"), 6u);
  EXPECT_TRUE(found.loaded());

  OpenedLibrary lacking("libc.so.6");
  void (*missing)() = nullptr;
  EXPECT_FALSE(lacking.find(missing, "vt_no_such_function"));
  // The C library itself can be opened, but a function it lacks makes the whole library count as
  // not loaded.
  EXPECT_FALSE(lacking.loaded());
  EXPECT_NE(lacking.error().find("vt_no_such_function"), std::string::npos) << lacking.error();

  OpenedLibrary none({"/nonexistent/libnothing.so"});
  EXPECT_FALSE(none.find(missing, "anything"));
  EXPECT_FALSE(none.loaded());
  EXPECT_NE(none.error().find("libnothing.so"), std::string::npos) << none.error();
}

// The build's copy is a second choice only while it is the user's own: a copy another account
// could have put there, or could still change, is never opened.
TEST(OpenedLibrary, AProgramModuleIsLookedForBesideTheProgramThenInTheBuildWhileTheCopyIsTheUsers) {
  namespace fs = std::filesystem;
  // The link names the running test program itself, whatever folder it was started from.
  const fs::path program = fs::read_symlink("/proc/self/exe");
  const std::string beside = (program.parent_path() / "libmod.so").string();
  char pattern[] = "/tmp/vt-module-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path build = pattern;
  const fs::path copy = build / "libmod.so";
  { std::ofstream(copy) << "module"; }
  // The link leads to the very copy the first case accepts, so its refusal comes from being a
  // link.
  fs::create_symlink(copy, build / "link.so");
  const auto files = [&](const fs::path& file) { return programModuleFiles("libmod.so", file.c_str()); };
  const std::vector<std::string> besideOnly{beside};
  // Each refused case differs from the first in a single point. The modes are set anew for every
  // case, so neither the umask nor the case before has a say.
  const struct {
    const char* what;
    mode_t folder, file;
    fs::path named;
    bool taken;
  } cases[] = {
      {"the user's own copy", 0755, 0644, copy, true},
      {"a copy its group may write", 0755, 0664, copy, false},
      {"a copy anyone may write", 0755, 0646, copy, false},
      {"a copy in a folder others may write", 0777, 0644, copy, false},
      {"a link", 0755, 0644, build / "link.so", false},
      {"a copy that is not there", 0755, 0644, build / "missing.so", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::chmod(build.c_str(), c.folder);
    ::chmod(copy.c_str(), c.file);
    const std::vector<std::string> expected =
        c.taken ? std::vector<std::string>{beside, c.named.string()} : besideOnly;
    EXPECT_EQ(files(c.named), expected);
  }
  EXPECT_EQ(programModuleFiles("libmod.so", ""), besideOnly);
  // Giving a file to another owner takes root, so an ordinary user's run passes over this part.
  if (::geteuid() == 0) {
    // Another account's copy, however closed.
    ::chmod(build.c_str(), 0755);
    ::chmod(copy.c_str(), 0644);
    ASSERT_EQ(::chown(copy.c_str(), 65534, 65534), 0);
    EXPECT_EQ(files(copy), besideOnly);
  }
  fs::remove_all(build);
}

}  // namespace
}  // namespace vt
