// The zip operations as the program's callers use them, and the message plumbing under them.
#include "maintenance/zip_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/xstring.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

// Single quotes make the shell take the path as one word; the archive name used below has blanks,
// a comma and parentheses. The path itself must hold no single quote.
std::string shellWord(const fs::path& p) { return "'" + p.string() + "'"; }

// Keeps the current folder for the test and puts it back.
struct InFolder {
  fs::path was = fs::temp_directory_path();
  explicit InFolder(const fs::path& p) { fs::current_path(p); }
  ~InFolder() { fs::current_path(was); }
};

TEST(ZipFiles, ZipfileStoresBareNamesInOrderAndIsTrueOnlyForItsOwnArchive) {
  ScratchFolder dir;
  fs::create_directories(dir.file("tmp"));
  const fs::path v = dir.write("tmp/VTLData.DBF", std::string(5000, 'v'));
  const fs::path c = dir.write("tmp/Clients.DBF", std::string(7000, 'c'));
  const std::string archive = dir.file("Mon Dec 21, 2009 (143015).Zip").string();
  // The first name is handed over with a blank on both sides and must still find its file.
  ASSERT_TRUE(ZIPFILE({" " + v.string() + " ", c.string()}, archive));
  // Starting at -1 keeps a command that reports no status from passing as a success.
  int status = -1;
  // An outside program checks the archive, so a mistake shared by this program's own writer and
  // reader would still show.
  test::runCommand("unzip -tq " + shellWord(archive), &status);
  EXPECT_EQ(status, 0);
  // The list comes in the order of the archive's directory, so one comparison covers both the
  // order of the entries and the absence of their folders.
  const fs::path script = dir.write("names.py", "import zipfile,sys\nprint(zipfile.ZipFile(sys.argv[1]).namelist())");
  EXPECT_EQ(test::runCommand("/usr/bin/python3 " + shellWord(script) + " " + shellWord(archive)), "['VTLData.DBF', 'Clients.DBF']\n");

  // A missing file: false, and nothing is written, not even over the old archive.
  const std::string before = ScratchFolder::read(archive);
  // The first file exists and the second does not, so one file found is not enough for an archive
  // to be written.
  EXPECT_FALSE(ZIPFILE({c.string(), dir.file("tmp/gone.FPT").string()}, archive));
  EXPECT_EQ(ScratchFolder::read(archive), before);
  EXPECT_FALSE(ZIPFILE(dir.file("gone.DBF").string()));
  EXPECT_FALSE(fs::exists(dir.file("gone.ZIP")));

  // An old file of the archive's name does not count when this run could not write one.
  const fs::path stale = dir.write("stale.zip", "old");
  // Without the write right on the folder no new file can be made in it, while the old archive
  // stays there to be mistaken for a result.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const bool wrote = ZIPFILE({c.string()}, stale.string());
  // The rights come back before anything is checked, because the folder's entries cannot be
  // removed without them.
  fs::permissions(dir.path(), fs::perms::owner_all);
  // Root is not held back by permission bits, so the result says nothing when the test runs as
  // root.
  if (::geteuid() != 0) {
    EXPECT_FALSE(wrote);
  }

  // One name alone: the archive is named after it.
  {
    InFolder here(dir.file("tmp"));
    EXPECT_TRUE(ZIPFILE("Clients.DBF"));
    EXPECT_TRUE(fs::exists(dir.file("tmp/Clients.ZIP")));
  }
  // The name is cut at a dot of the file name; the dot in the folder b.c is left alone.
  EXPECT_EQ(defaultZipName("/a/b.c/Clients.DBF"), "/a/b.c/Clients.ZIP");
  // The first dot counts, not the last: Clients.Old.DBF loses both of its endings.
  EXPECT_EQ(defaultZipName("Clients.Old.DBF"), "Clients.ZIP");
  // With no dot in the name nothing is kept in front of the new ending, so README gives ZIP alone.
  EXPECT_EQ(defaultZipName("README"), "ZIP");
}

TEST(ZipFiles, UnzipViewAndTestReportThroughTheMessageFile) {
  ScratchFolder dir;
  const fs::path a = dir.write("a.txt", "alpha");
  const fs::path b = dir.write("b.txt", "beta");
  const std::string archive = dir.file("two.zip").string();
  ASSERT_TRUE(ZIPFILE({a.string(), b.string()}, archive));
  ScratchFolder out;
  EXPECT_EQ(UNZIPFILE(archive, out.path().string()), (std::vector<std::string>{"a.txt", "b.txt"}));
  // With the last argument true the same entries come back as full paths. The files of the first
  // run are already in the folder, and they must not make this run report fewer.
  EXPECT_EQ(UNZIPFILE(archive, out.path().string(), true),
            (std::vector<std::string>{out.file("a.txt").string(), out.file("b.txt").string()}));
  EXPECT_EQ(ScratchFolder::read(out.file("b.txt")), "beta");
  {
    ScratchFolder here;
    InFolder in(here.path());
    EXPECT_EQ(UNZIPFILE(archive).size(), 2u);  // ".\": the current folder
    EXPECT_EQ(ScratchFolder::read(here.file("a.txt")), "alpha");
  }
  const auto view = VIEWZIP(archive);
  ASSERT_EQ(view.size(), 2u);
  // Without detail a row holds the entry's name and nothing else.
  EXPECT_EQ(view[1], (std::vector<std::string>{"b.txt"}));
  const auto detail = VIEWZIP(archive, true);
  ASSERT_EQ(detail.size(), 2u);
  EXPECT_EQ(detail[0][0], "a.txt");
  // The size is text, not a number: "alpha" is five bytes.
  EXPECT_EQ(detail[0][1], "5");
  EXPECT_TRUE(TESTUNZIP(archive));
  const std::string bytes = ScratchFolder::read(archive);
  // Thirty bytes reach past the 22-byte record that ends a zip file without a comment, so the
  // archive loses the part from which its entries are found.
  EXPECT_FALSE(TESTUNZIP(dir.write("cut.zip", bytes.substr(0, bytes.size() - 30)).string()));
  EXPECT_FALSE(TESTUNZIP(dir.file("missing.zip").string()));
}

// A field counts once a bar closes it. Text behind the last bar is dropped, so "a|b|tail" gives
// two fields and "no bar" none, while "||x" gives two empty ones.
TEST(ZipFiles, SplitZipMessage) {
  const struct {
    std::string text;
    std::vector<std::string> fields;
  } cases[] = {
      {"a|b|tail", {"a", "b"}},
      {"a|b|", {"a", "b"}},
      {"no bar", {}},
      {"", {}},
      {"||x", {"", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SPLITZIPMESSAGE(c.text), c.fields) << c.text;
}

TEST(ZipFiles, TheCallbackWritesTheMessagesOfInterest) {
  ScratchFolder dir;
  const std::string file = dir.file("Z1.TMP").string();
  dir.write("Z1.TMP", "left over");
  const struct {
    int type;
    std::string text;
  } messages[] = {
      {15, "inflated|/data/Clients.DBF|123|"},  // the second field
      {16, "comment|ignored|"},                  // another type: nothing
      {21, "error|x|bad crc|"},                  // whole
      {22, "warning|y|"},                        // whole
      {15, "only one field|"},                   // no second field: nothing
  };
  // A call of type 0 with a file name starts a run and empties that file: "left over" is missing
  // from the text expected below. The message calls that follow name no file and rely on this one.
  UNZIPCALLBACK(0, 0, {}, file);
  for (const auto& m : messages) UNZIPCALLBACK(0, m.type, m.text);
  // The closing call ends the run, and the file is read after it.
  UNZIPCALLBACK(0, 0, {}, {}, true);
  EXPECT_EQ(ScratchFolder::read(file), "/data/Clients.DBF\r\nerror|x|bad crc|\r\nwarning|y|\r\n");
  const std::string made = newZipMessageFile();
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(fs::path(made).parent_path(), fs::temp_directory_path());
  EXPECT_EQ(fs::path(made).extension(), ".TMP");
  EXPECT_EQ(fs::path(made).filename().string()[0], 'Z');
  EXPECT_NE(newZipMessageFile(), made);
  fs::remove(made);
}

TEST(ZipFiles, ReadFlatRecord) {
  ScratchFolder dir;
  // The descriptor belongs to the block that asked for it, which must close it. Each call writes
  // f.txt anew, so one block's descriptor must not be used in the next.
  auto open = [&](const std::string& bytes) { return ::open(dir.write("f.txt", bytes).c_str(), O_RDONLY); };
  {
    int fd = open("first\r\nlast without end");
    std::string rest;
    EXPECT_EQ(READFLATRECORD(fd, std::nullopt, &rest), "first");
    // A last line without a line end is not returned as a record; it comes back through rest
    // instead.
    EXPECT_EQ(READFLATRECORD(fd, std::nullopt, &rest), "");
    EXPECT_EQ(rest, "last without end");
    ::close(fd);
  }
  {
    int fd = open("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
    // A record number counts from 1 at the start of the file, wherever the last read stopped. A
    // read without a number goes on behind that record, hence "four" next.
    EXPECT_EQ(READFLATRECORD(fd, 3), "three");
    EXPECT_EQ(READFLATRECORD(fd), "four");
    EXPECT_EQ(READFLATRECORD(fd, 1), "one");
    // Zero reads the first record, as 1 does, and a number past the last record gives an empty
    // string.
    EXPECT_EQ(READFLATRECORD(fd, 0), "one");
    EXPECT_EQ(READFLATRECORD(fd, 9), "");
    ::close(fd);
  }
  {
    // 999 characters is the longest line that is still returned, so this one stands right at the
    // limit.
    const std::string long999(999, 'x');
    int fd = open(long999 + "\r\n\r\nafter the empty line\r\n" + std::string(1200, 'y') + "\r\n");
    EXPECT_EQ(READFLATRECORD(fd), long999);
    EXPECT_EQ(READFLATRECORD(fd), "");  // an empty line reads as the end
    EXPECT_EQ(READFLATRECORD(fd), "after the empty line");
    EXPECT_EQ(READFLATRECORD(fd), "");  // a line of 1000 characters or more
    ::close(fd);
  }
}

}  // namespace
}  // namespace vt
