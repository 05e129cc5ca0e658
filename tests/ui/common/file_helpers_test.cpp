// Text-file helpers on real files, and the shell opener with a stand-in opener program.
#include "ui/common/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/xstring.h"
#include "platform/os/shell_open.h"
#include "scratch_folder.h"

namespace vt {
namespace {

TEST(FileHelpers, WriteLineTrimsAndEndsWithCrLf) {
  test::ScratchFolder folder;
  const auto file = folder.file("Vantrel.Log");
  int h = ::open(file.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0644);
  ASSERT_GE(h, 0);
  EXPECT_TRUE(FEOF(h));  // an empty file is at its end at once
  EXPECT_EQ(FWRITELINE(h, "abc   "), 5);
  EXPECT_EQ(FWRITELINE(h, ""), 2);
  EXPECT_EQ(FWRITELINE(h, "  lead\tstays  "), 14);
  EXPECT_TRUE(FEOF(h));
  EXPECT_FALSE(FTOP(h));
  EXPECT_FALSE(FEOF(h));
  EXPECT_FALSE(FBOTTOM(h));
  EXPECT_TRUE(FEOF(h));
  EXPECT_EQ(FWRITELINE(h, "appended"), 10);
  ::close(h);
  EXPECT_EQ(test::ScratchFolder::read(file), "abc\r\n\r\n  lead\tstays\r\n" "appended\r\n");

  // A handle that is not open: what the system reports, nothing more.
  EXPECT_EQ(FWRITELINE(h, "lost"), 0);
  EXPECT_FALSE(FTOP(h));
  EXPECT_TRUE(FEOF(h));
}

TEST(FileHelpers, ExistsAndIsDir) {
  struct Case {
    Value value;
    bool exists;
  } cases[] = {
      {Value(), false},         {Value(0), false},        {Value(""), false},
      {Value("   "), false},    {Value(Value::Array{}), false},
      {Value(false), false},    {Value(Date()), false},   {Value(0.5), true},
      {Value(" x "), true},     {Value(true), true},      {Value::list({Value()}), true},
      {Value(Date::fromYmd(2010, 3, 1)), true},
  };
  for (const auto& c : cases) EXPECT_EQ(EXISTS(c.value), c.exists);

  test::ScratchFolder folder;
  EXPECT_TRUE(ISDIR(folder.path().string()));
  EXPECT_FALSE(ISDIR((folder.path() / "Backups").string()));
  EXPECT_FALSE(ISDIR(""));
  EXPECT_EQ(VOLLABEL((folder.path() / "missing").string()), "");
}

TEST(FileHelpers, ShellOpenHandsTheOpenerExactlyOneArgument) {
  test::ScratchFolder folder;
  const auto record = folder.file("argv.txt");
  const auto opener = folder.write("xdg-open",
                                   "#!/bin/sh\n"
                                   "{ echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; } > \"" +
                                       record.string() + ".tmp\"\n"
                                       "mv \"" + record.string() + ".tmp\" \"" + record.string() + "\"\n");
  ::chmod(opener.c_str(), 0755);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (folder.path().string() + ":" + oldPath).c_str(), 1);

  const std::string name = "/tmp/Client Letters/Smith; rm -rf ~ $(id) 'x'.pdf";
  SHELLOPENFILE(name);
  QElapsedTimer clock;
  clock.start();
  while (!std::filesystem::exists(record) && clock.elapsed() < 5000) QThread::msleep(10);
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(test::ScratchFolder::read(record), "1\n[" + name + "]\n");
}

// The working folder is the shared data folder: an opener planted there is never started,
// whichever relative entry PATH holds; the opener's failure is told instead.
TEST(FileHelpers, AnOpenerInTheWorkingFolderIsNeverStarted) {
  test::ScratchFolder data;
  test::ScratchFolder empty;
  const auto planted = data.write("xdg-open", "#!/bin/sh\ntouch \"" + data.file("ran").string() + "\"\n");
  ::chmod(planted.c_str(), 0755);
  const std::filesystem::path oldFolder = std::filesystem::current_path();
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::filesystem::current_path(data.path());
  for (const std::string& path : {std::string("."), ":" + empty.path().string(), "bin:" + empty.path().string()}) {
    SCOPED_TRACE(path);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(openWithDesktop(QStringLiteral("https://example.org/")));
    bool failed = false;
    openWithDesktop(QStringLiteral("https://example.org/"), [&failed] { failed = true; });
    QElapsedTimer clock;
    clock.start();
    while (!failed && !std::filesystem::exists(data.file("ran")) && clock.elapsed() < 5000) {
      QCoreApplication::processEvents();
      QThread::msleep(5);
    }
    EXPECT_TRUE(failed);
  }
  setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::current_path(oldFolder);
  EXPECT_FALSE(std::filesystem::exists(data.file("ran")));
}

}  // namespace
}  // namespace vt
