// The files and folders of a folder other accounts share: what stands under a name the program
// reads (a link, a link that points nowhere, a pipe, a folder, a file of gigabytes) is refused
// without a byte of it read; a file put in place of another account's takes nothing of that
// file's mode; a folder that is to be the user's alone is never one another account owns or
// links to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "planted.h"
#include "platform/tables/folder.h"
#include "scratch_folder.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

constexpr uid_t kOtherAccount = 4101;

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

uid_t ownerOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_uid;
}

TEST(SharedFiles, TheSafeReaderRefusesWhatIsNoFileOfSensibleSize) {
  ScratchFolder folder;
  ScratchFolder outside;
  const fs::path secret = outside.write("secret", "another account's private text");
  const fs::path name = folder.file("Vantrel.Ini");
  std::vector<test::PlantedFile> plants = test::plantedFiles();
  plants.push_back({"a folder", [](const fs::path& at, const fs::path&) { return fs::create_directory(at); }, EINVAL});
  plants.push_back({"nothing", [](const fs::path&, const fs::path&) { return true; }, ENOENT});
  for (const test::PlantedFile& p : plants) {
    SCOPED_TRACE(p.what);
    ASSERT_TRUE(p.plant(name, secret));
    std::string bytes = "left from before";
    int error = 0;
    EXPECT_TRUE(test::endsWithin(20, {name}, [&] {
      EXPECT_FALSE(tables::readRegularFile(name, bytes));
      error = errno;
    }));
    EXPECT_EQ(error, p.error);
    EXPECT_EQ(bytes, "");
    fs::remove_all(name);
  }
  // A file just past the limit is refused, one at it read whole.
  folder.write("Vantrel.Ini", std::string(tables::kLargestTextFile + 1, 'x'));
  std::string bytes;
  EXPECT_FALSE(tables::readRegularFile(name, bytes));
  EXPECT_EQ(errno, EFBIG);
  folder.write("Vantrel.Ini", std::string(tables::kLargestTextFile, 'x'));
  EXPECT_TRUE(tables::readRegularFile(name, bytes));
  EXPECT_EQ(bytes.size(), tables::kLargestTextFile);
}

// The mode of a file put in place of another: the user's own file lends its permission bits but
// never its set-id bits; another account's file lends nothing, and the new file is the user's.
TEST(SharedFiles, AFilePutInPlaceTakesNoModeFromAnotherAccountsFileAndNoSetIdBits) {
  ScratchFolder folder;
  const mode_t oldMask = ::umask(022);
  const struct {
    const char* what;
    mode_t planted;
    uid_t owner;
    mode_t expected;
  } cases[] = {
      {"the user's own file keeps its mode", 0640, ::geteuid(), 0640},
      {"the user's own file loses its set-id bits", 06755, ::geteuid(), 0755},
      {"another account's file open to all lends nothing", 06777, kOtherAccount, 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner != ::geteuid() && ::geteuid() != 0) {
      ADD_FAILURE() << "needs root to plant another account's file";
      continue;
    }
    const fs::path target = folder.write("export.csv", "old");
    ASSERT_EQ(::chown(target.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(target.c_str(), c.planted), 0);
    tables::FileInPlace file(target);
    ASSERT_GE(file.fd(), 0);
    ASSERT_EQ(::write(file.fd(), "new", 3), 3);
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(ScratchFolder::read(target), "new");
    EXPECT_EQ(modeOf(target), c.expected);
    EXPECT_EQ(ownerOf(target), ::geteuid());
    fs::remove(target);
  }
  ::umask(oldMask);
}

// The user's own folder: made 0700, or closed when it is the user's; a link to a folder, or
// another account's folder, is refused (and left as it is), with the reason in errno.
TEST(SharedFiles, APrivateFolderIsNeverALinkOrAnotherAccountsFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another account's folder";
  ScratchFolder home;
  ScratchFolder outside;
  const fs::path theirs = outside.file("theirs");
  fs::create_directory(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), kOtherAccount, kOtherAccount), 0);
  ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
  const fs::path mine = outside.file("mine");
  fs::create_directory(mine);
  ASSERT_EQ(::chmod(mine.c_str(), 0755), 0);

  const fs::path made = home.file("Vantrel/Daily Backups");
  EXPECT_TRUE(tables::makePrivateFolder(made));
  EXPECT_EQ(modeOf(made), 0700u);
  EXPECT_EQ(modeOf(home.file("Vantrel")), 0700u);
  ASSERT_EQ(::chmod(made.c_str(), 0755), 0);
  EXPECT_TRUE(tables::makePrivateFolder(made.string() + "/"));
  EXPECT_EQ(modeOf(made), 0700u);

  const struct {
    const char* what;
    fs::path folder;
    std::function<void(const fs::path&)> plant;
    int error;
  } cases[] = {
      {"a link to the user's own folder", home.file("link"), [&](const fs::path& p) { fs::create_directory_symlink(mine, p); }, ELOOP},
      {"a link, named with a separator at its end", home.file("link2") / "",
       [&](const fs::path& p) { fs::create_directory_symlink(mine, p.parent_path()); }, ELOOP},
      {"a link that points nowhere", home.file("nowhere"),
       [&](const fs::path& p) { fs::create_directory_symlink(outside.file("gone"), p); }, ELOOP},
      {"another account's folder", theirs, [](const fs::path&) {}, EPERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(c.folder);
    errno = 0;
    EXPECT_FALSE(tables::makePrivateFolder(c.folder));
    EXPECT_EQ(errno, c.error);
  }
  EXPECT_EQ(modeOf(theirs), 0777u);
  EXPECT_EQ(ownerOf(theirs), kOtherAccount);
  EXPECT_EQ(modeOf(mine), 0755u);
  EXPECT_FALSE(fs::exists(outside.file("gone")));
}

}  // namespace
}  // namespace vt
