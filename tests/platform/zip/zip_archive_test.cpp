// The zip layer against real archives: made here and checked with unzip and Python's zipfile,
// made by Python with hostile entry names and read here.
#include "platform/zip/zip_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>

#include "core/xstring.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt::zip {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

std::string shellWord(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs a Python snippet with /usr/bin/python3; `archive` is sys.argv[1].
std::string python(const std::string& code, const fs::path& archive, int* status = nullptr) {
  ScratchFolder scripts;
  const fs::path script = scripts.write("s.py", code);
  return test::runCommand("/usr/bin/python3 " + shellWord(script) + " " + shellWord(archive) + " 2>&1", status);
}

struct Messages {
  std::vector<std::pair<int, std::string>> all;
  Report report() {
    return [this](int type, const std::string& text) { all.emplace_back(type, text); };
  }
  int count(int type) const {
    return int(std::count_if(all.begin(), all.end(), [type](const auto& m) { return m.first == type; }));
  }
};

std::vector<std::string> folderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ZipArchive, MakesAnOrdinaryArchiveOfBareNamesInListOrder) {
  ScratchFolder dir;
  fs::create_directories(dir.file("deep/er"));
  const std::string big(300000, 'x');
  const fs::path b = dir.write("deep/er/b.dbf", big + "tail");
  const fs::path a = dir.write("a.txt", "first\r\n");
  const fs::path archive = dir.file("Out.Zip");
  Messages m;
  ASSERT_TRUE(createArchive(archive, {{b, "B.DBF"}, {a, "a.txt"}}, m.report()));
  EXPECT_TRUE(m.all.empty());

  int status = -1;
  test::runCommand("unzip -tq " + shellWord(archive), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(python("import zipfile,sys\nprint(zipfile.ZipFile(sys.argv[1]).namelist())", archive),
            "['B.DBF', 'a.txt']\n");
  // Deflated, and nothing but the archive was left in the folder.
  EXPECT_LT(fs::file_size(archive), 10000u);
  EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"Out.Zip", "a.txt", "deep"}));

  // Round trip: the bytes come back, replacing a namesake spelled in another case.
  ScratchFolder out;
  out.write("b.dbf", "old");
  ASSERT_TRUE(extractArchive(archive, out.path(), m.report()));
  EXPECT_EQ(folderNames(out.path()), (std::vector<std::string>{"a.txt", "b.dbf"}));
  EXPECT_EQ(ScratchFolder::read(out.file("b.dbf")), big + "tail");
  EXPECT_EQ(ScratchFolder::read(out.file("a.txt")), "first\r\n");
  ASSERT_EQ(m.count(kFileMessage), 2);
  EXPECT_EQ(m.all[0].second, "extracted|" + out.file("b.dbf").string() + "|300004|");

  std::vector<ArchiveEntry> entries;
  ASSERT_TRUE(listArchive(archive, &entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "B.DBF");
  EXPECT_EQ(entries[0].size, 300004u);
  EXPECT_TRUE(testArchive(archive));
}

// Files of several megabytes are deflated in pieces side by side and joined into one stream: every
// size around a piece's end (and none at all) comes back byte for byte through unzip, Python and
// our own reader, with the right checksum, and packs as small as deflating it in one go would.
TEST(ZipArchive, LargeFilesComeBackWholeAndCompressed) {
  ScratchFolder dir;
  constexpr size_t kMiB = size_t(1) << 20;
  std::mt19937 random(95);
  std::string records;  // a table: records that repeat with small changes, then noise
  while (records.size() < 3 * kMiB + 12345)
    records += "C" + std::to_string(records.size() % 99991) + " SMITH JOHN 555-0100   ";
  std::string noise(kMiB / 2, '\0');
  for (char& c : noise) c = char(random());
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Empty.DBF", ""},
      {"One.DBF", "x"},
      {"Piece.DBF", records.substr(0, kMiB)},
      {"PieceAndOne.DBF", records.substr(0, kMiB + 1)},
      {"Table.DBF", records + noise + records.substr(0, 70000)},
  };
  std::vector<ArchiveInput> inputs;
  for (const auto& [name, bytes] : files) inputs.push_back({dir.write(name, bytes), name});
  const fs::path archive = dir.file("Big.Zip");
  Messages m;
  ASSERT_TRUE(createArchive(archive, inputs, m.report()));
  EXPECT_TRUE(m.all.empty());

  int status = -1;
  test::runCommand("unzip -tq " + shellWord(archive), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(python(R"(import zipfile, sys, zlib, os
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist():
    data = z.read(i)
    same = data == open(os.path.join(os.path.dirname(sys.argv[1]), i.filename), 'rb').read()
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    whole = len(c.compress(data) + c.flush())
    print(i.filename, i.compress_type, same, zlib.crc32(data) == i.CRC, i.compress_size <= whole * 1.01 + 64)
)", archive),
            "Empty.DBF 8 True True True\nOne.DBF 8 True True True\nPiece.DBF 8 True True True\n"
            "PieceAndOne.DBF 8 True True True\nTable.DBF 8 True True True\n");
  ScratchFolder out;
  ASSERT_TRUE(extractArchive(archive, out.path()));
  for (const auto& [name, bytes] : files) EXPECT_EQ(ScratchFolder::read(out.file(name)), bytes) << name;
}

TEST(ZipArchive, AMissingFileOrAnUnwritableFolderLeavesNoArchiveAndKeepsAnOldOne) {
  ScratchFolder dir;
  const fs::path a = dir.write("a.txt", "a");
  const fs::path archive = dir.write("Keep.zip", "an older file of that name");
  Messages m;
  EXPECT_FALSE(createArchive(archive, {{a, "a.txt"}, {dir.file("gone.txt"), "gone.txt"}}, m.report()));
  EXPECT_EQ(m.count(kErrorMessage), 1);
  EXPECT_EQ(ScratchFolder::read(archive), "an older file of that name");
  EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"Keep.zip", "a.txt"}));
  EXPECT_FALSE(createArchive(dir.file("no/such/folder/x.zip"), {{a, "a.txt"}}));
}

// The archive's comment is a note beside the files: one libzip does not take (not UTF-8, or longer
// than a zip holds) is left out with a warning, and the archive is made whole all the same.
TEST(ZipArchive, ACommentLibzipRefusesIsLeftOutNotTheArchive) {
  ScratchFolder dir;
  const fs::path a = dir.write("a.txt", "a");
  const struct {
    const char* what;
    std::string comment;
    std::string stored;
    int warnings;
  } cases[] = {
      {"UTF-8", "Caf\xC3\xA9", "Caf\xC3\xA9", 0},
      {"code page 437", "Caf\x82", "", 1},
      {"too long", std::string(kLongestComment + 1, 'x'), "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path archive = dir.file("Noted.zip");
    Messages m;
    ASSERT_TRUE(createArchive(archive, {{a, "a.txt"}}, m.report(), c.comment));
    EXPECT_EQ(m.count(kWarningMessage), c.warnings);
    EXPECT_EQ(m.count(kErrorMessage), 0);
    int status = -1;
    test::runCommand("unzip -tq " + shellWord(archive), &status);
    EXPECT_EQ(status, 0);
    std::string comment;
    ASSERT_TRUE(archiveComment(archive, comment));
    EXPECT_EQ(comment, c.stored);
  }
}

// Archives made by Python with entries a careless extractor would write outside its target.
TEST(ZipArchive, ExtractionNeverWritesOutsideItsTarget) {
  ScratchFolder dir;
  fs::create_directories(dir.file("target"));
  const fs::path archive = dir.file("evil.zip");
  int status = -1;
  python(R"(import zipfile, sys
z = zipfile.ZipFile(sys.argv[1], 'w')
for name in ['../evil', '/etc/x', 'a/../../x2', '..\\x3', 'C:\\x4', 'sub/', '..', 'ok.txt']:
    z.writestr(name, 'payload ' + name)
link = zipfile.ZipInfo('link')
link.create_system = 3
link.external_attr = (0o120777 << 16)
z.writestr(link, '../../outside')
z.close()
)", archive, &status);
  ASSERT_EQ(status, 0);
  Messages m;
  EXPECT_TRUE(extractArchive(archive, dir.file("target"), m.report()));
  // Only bare names, inside the target; the link and the nameless entries refused.
  EXPECT_EQ(folderNames(dir.file("target")), (std::vector<std::string>{"evil", "ok.txt", "x", "x2", "x3", "x4"}));
  EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"evil.zip", "target"}));
  EXPECT_EQ(ScratchFolder::read(dir.file("target/evil")), "payload ../evil");
  EXPECT_FALSE(fs::is_symlink(dir.file("target/link")));
  EXPECT_EQ(m.count(kWarningMessage), 2);  // ".." and the link
  EXPECT_EQ(bareEntryName("a/b\\c.txt"), "c.txt");
  EXPECT_EQ(bareEntryName("a/."), "");
  EXPECT_EQ(bareEntryName(std::string("x\ny")), "");

  // A filter keeps what is not wanted out.
  ScratchFolder only;
  EXPECT_TRUE(extractArchive(archive, only.path(), {}, [](const std::string& n) { return n == "ok.txt"; }));
  EXPECT_EQ(folderNames(only.path()), (std::vector<std::string>{"ok.txt"}));
}

TEST(ZipArchive, DamagedArchivesFailTheTestAndWriteNothing) {
  ScratchFolder dir;
  std::string payload;
  for (int i = 0; i < 20000; ++i) payload += std::to_string(i * 7919 % 10007) + ",";
  const fs::path one = dir.write("one.dbf", payload);
  const fs::path two = dir.write("two.dbf", payload + payload);
  const fs::path archive = dir.file("good.zip");
  ASSERT_TRUE(createArchive(archive, {{one, "one.dbf"}, {two, "two.dbf"}}));
  const std::string bytes = ScratchFolder::read(archive);

  const fs::path truncated = dir.write("truncated.zip", bytes.substr(0, bytes.size() / 2));
  // A byte of the second entry's compressed data changed: its checksum no longer matches.
  std::string flipped = bytes;
  const size_t at = bytes.find("two.dbf") + 7 + 200;
  flipped[at] = char(flipped[at] ^ 0x55);
  const fs::path damaged = dir.write("damaged.zip", flipped);
  const fs::path notZip = dir.write("plain.zip", "this is no archive");

  for (const fs::path& bad : {truncated, damaged, notZip}) {
    SCOPED_TRACE(bad.filename().string());
    Messages m;
    EXPECT_FALSE(testArchive(bad, m.report()));
    EXPECT_GE(m.count(kErrorMessage), 1);
    ScratchFolder out;
    out.write("one.dbf", "kept");
    EXPECT_FALSE(extractArchive(bad, out.path()));
    EXPECT_EQ(folderNames(out.path()), (std::vector<std::string>{"one.dbf"}));
    EXPECT_EQ(ScratchFolder::read(out.file("one.dbf")), "kept");
  }
  Messages quiet;
  EXPECT_TRUE(testArchive(archive, quiet.report()));
  EXPECT_TRUE(quiet.all.empty());
}

}  // namespace
}  // namespace vt::zip
