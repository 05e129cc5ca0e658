// Our compound-index files against an independent reader and writer of the published layout
// (fixtures/cdx_check.py): files we write walk cleanly there with the same entries, and a file laid
// out by hand there (other bit widths, an interior root) opens, seeks and takes changes here.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "platform/tables/cdx_file.h"
#include "core/xstring.h"
#include "platform/tables/index_key.h"
#include "platform/tables/ntx_file.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt::cdx {

// The NTX test at the end calls this and `hex` too, as `cdx::run` and `cdx::hex`.
std::string run(const std::string& command) { return test::runCommand(command); }

std::string checker() {
  return "/usr/bin/python3 " +
         (test::sourceDir() / "tests/platform/tables_index/fixtures/cdx_check.py").string();
}

// Two lowercase digits per byte, high half first, so "NY " gives 4e5920 and padding blanks stay
// visible. The loop variable is unsigned because a negative char would index before `digits`.
std::string hex(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string h;
  for (unsigned char c : s) {
    h += digits[c >> 4];
    h += digits[c & 15];
  }
  return h;
}

namespace {

// What the checker prints for one of our files.
std::string expectedDump(CdxFile& f) {
  // The text is compared whole with the checker's output, so spacing, field order and line ends
  // here must match what that script prints.
  std::ostringstream out;
  for (const std::string& name : f.tagNamesInDirectoryOrder()) {
    CdxTag& t = *f.tag(name);
    out << "TAG " << name << " order=" << f.orderOf(name) << " key=" << t.definition().keyExpr
        << " for=" << t.definition().forExpr << " unique=" << (t.definition().unique ? 1 : 0) << "\n";
    // Entries go out in the order the tag yields them, so a wrong sort order fails the comparison
    // as surely as a wrong key.
    for (const KeyEntry& e : t.entries()) out << hex(e.key) << " " << e.recno << "\n";
  }
  return out.str();
}

TEST(CdxInterop, IndependentReaderWalksOurFiles) {
  test::ScratchFolder dir;
  const auto path = dir.file("Clients.CDX");
  {
    auto f = CdxFile::create(path);
    std::vector<KeyEntry> codes, names, phones;
    for (std::uint32_t r = 1; r <= 6000; ++r) {
      // 13 shares no factor with 6000, so the 6000 codes are distinct yet arrive out of key order:
      // record 1 gets C100013, record 462 gets C100006.
      codes.push_back({idx::characterKey("C" + std::to_string(100000 + r * 13 % 6000), 8), r});
      // Each name is shared by four records: NAME1 belongs to 1, 1501, 3001 and 4501.
      names.push_back({idx::characterKey("NAME" + std::to_string(r % 1500) + ", FIRST", 24), r});
      // The entries are handed over ready made, so skipping every third record stands in for the
      // tag's filter.
      if (r % 3 != 0) phones.push_back({idx::characterKey("(555) " + std::to_string(r), 14), r});
    }
    f->addTag({"ClientCode", "ClientID", "", 8, ' ', false}, codes);
    f->addTag({"Name", "Upper(PadR(LastName,24))", "", 24, ' ', false}, names);
    f->addTag({"Phone_1", "DayPhone", "!Empty(DayPhone)", 14, ' ', false}, phones);
    // Unsorted input with NY twice, for a unique tag.
    f->addTag({"State", "State", "", 3, ' ', true},
              {{"NY ", 4}, {"CA ", 2}, {"NY ", 3}, {"AK ", 9}});
    // Changes after the build: splits, removals, a freed node on the free list.
    CdxTag& name = *f->tag("Name");
    // Two more entries per name, whose keys fall among the existing ones rather than at the end.
    for (std::uint32_t r = 6001; r <= 9000; ++r)
      name.insert(idx::characterKey("NAME" + std::to_string(r % 1500) + ", SECOND", 24), r);
    // The key must be rebuilt exactly as in the build, and the record number tells apart the four
    // entries sharing it. Records 3001 to 6000 keep their FIRST keys.
    for (std::uint32_t r = 1; r <= 3000; ++r)
      name.remove(idx::characterKey("NAME" + std::to_string(r % 1500) + ", FIRST", 24), r);
  }
  // The writing handle is gone by now, so both readers work from the file.
  auto f = CdxFile::open(path, false);
  const std::string dump = run(checker() + " dump " + path.string());
  // The message is built only on failure; with no FAULT found, `substr` would throw.
  ASSERT_EQ(dump.find("FAULT"), std::string::npos) << dump.substr(dump.find("FAULT"));
  EXPECT_EQ(dump, expectedDump(*f));
  // A fixed line, since the comparison above takes its expected text from our own reader.
  EXPECT_NE(dump.find("TAG STATE order=4 key=State for= unique=1"), std::string::npos);
}

TEST(CdxInterop, HandLaidOutFileOpensSeeksAndTakesChanges) {
  test::ScratchFolder dir;
  const auto path = dir.file("ZipCode.CDX");
  run(checker() + " write " + path.string());
  {
    auto f = CdxFile::open(path, false);
    ASSERT_EQ(f->tagCount(), 3);
    EXPECT_EQ(f->tag(1)->name(), "ZIPCODE");
    EXPECT_EQ(f->tag(2)->name(), "STATE");
    EXPECT_EQ(f->tag(3)->name(), "PHONE");
    EXPECT_TRUE(f->tag(2)->definition().unique);
    EXPECT_EQ(f->tag(3)->definition().keyExpr, "PHONE");
    EXPECT_EQ(f->tag(3)->definition().forExpr, "!EMPTY(PHONE)");
    EXPECT_EQ(f->tag(3)->entries().size(), 2u);
    CdxTag& zip = *f->tag(1);
    zip.verify();
    const auto all = zip.entries();
    ASSERT_EQ(all.size(), 60u);
    EXPECT_EQ(all.front().key, "10000     ");
    TagCursor c;
    // The search value is shorter than the ten-character key and still finds it.
    ASSERT_TRUE(zip.seek("10037", c));
    EXPECT_EQ(c.recno, 1001u);
    ASSERT_TRUE(zip.seek("1004", c));  // soft: the next code is 10074
    EXPECT_EQ(c.key, "10074     ");
    // The tag is found although its name is stored in capitals.
    CdxTag& state = *f->tag("state");
    ASSERT_TRUE(state.seek("NY", c));
    EXPECT_EQ(c.recno, 2u);
    // Changes to the foreign file: enough inserts to split its leaves again.
    for (std::uint32_t r = 1; r <= 400; ++r) zip.insert(idx::characterKey(std::to_string(20000 + r), 10), 2000 + r);
    // Removal names the full key with its padding blanks, unlike the seeks above.
    zip.remove("10037     ", 1001);
    zip.verify();
  }
  const std::string dump = run(checker() + " dump " + path.string());
  ASSERT_EQ(dump.find("FAULT"), std::string::npos) << dump;
  // Key 20400 is the last insert, r = 400, hence record 2400.
  EXPECT_NE(dump.find(hex("20400     ") + " 2400\n"), std::string::npos);
  EXPECT_EQ(dump.find(hex("10037     ") + " 1001\n"), std::string::npos);
  auto f = CdxFile::open(path, false);
  EXPECT_EQ(dump, expectedDump(*f));
}

}  // namespace
}  // namespace vt::cdx

namespace vt::ntx {
namespace {

TEST(NtxInterop, IndependentReaderWalksOurFiles) {
  test::ScratchFolder dir;
  const auto path = dir.file("WORK.NTX");
  std::vector<NtxEntry> entries;
  // 977 is prime, so the keys repeat only every 977 records: 1 and 978 both get W31.
  for (std::uint32_t r = 1; r <= 4000; ++r) entries.push_back({idx::characterKey("W" + std::to_string(r * 31 % 977), 10), r});
  NtxDefinition d;
  d.keyExpr = "Upper(Code)";
  d.keyLength = 10;
  {
    auto f = NtxFile::create(path, d, entries);
    // X sorts after every W key, so these inserts go in at the high end, while the removals below
    // thin out the W keys.
    for (std::uint32_t r = 4001; r <= 5000; ++r) f->insert(idx::characterKey("X" + std::to_string(r % 300), 10), r);
    for (std::uint32_t r = 1; r <= 2000; ++r) f->remove(idx::characterKey("W" + std::to_string(r * 31 % 977), 10), r);
  }
  auto f = NtxFile::open(path, false);
  std::ostringstream want;
  want << "KEY Upper(Code) unique=0\n";
  for (const NtxEntry& e : f->entries()) want << cdx::hex(e.key) << " " << e.recno << "\n";
  const std::string dump = cdx::run("/usr/bin/python3 " +
                                    (test::sourceDir() / "tests/platform/tables_index/fixtures/ntx_check.py").string() +
                                    " " + path.string());
  EXPECT_EQ(dump, want.str());
}

}  // namespace
}  // namespace vt::ntx
