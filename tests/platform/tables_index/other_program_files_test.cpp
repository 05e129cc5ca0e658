// Writing into files another dBase program made (laid out in fixtures/foreign_files.py from the
// published layouts): a compound index whose free-node word is 0 grows through node splits, a
// candidate tag keeps its option byte through the open-time repair and refuses a duplicate, a
// table's own index is found whether or not the header marks it, and a change whose index update
// is refused leaves the record as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/index_io.h"
#include "platform/tables/index_order.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt::tables {
namespace {

std::string script(const char* name) {
  return "/usr/bin/python3 " + (test::sourceDir() / "tests/platform/tables_index/fixtures" / name).string();
}

void make(const char* what, const test::ScratchFolder& dir) {
  int status = -1;
  const std::string out =
      test::runCommand(script("foreign_files.py") + " " + what + " " + dir.path().string() + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
}

// Every tag of the file as the independent reader walks it, checking its structure.
std::string dump(const std::filesystem::path& cdx) { return test::runCommand(script("cdx_check.py") + " dump " + cdx.string() + " 2>&1"); }

// Lines of the dump: one per tag and one per entry.
size_t lineCount(const std::string& dumped) { return size_t(std::count(dumped.begin(), dumped.end(), '\n')); }

void checkAll(WorkArea& a) {
  for (size_t n = 1; n <= a.orderCount(); ++n) dynamic_cast<ExpressionOrder&>(*a.order(n)).check();
}

// The table as python3-dbf reads it: its record count and its undeleted NAME values in key order.
std::string peerNames(const std::filesystem::path& dbf) {
  return test::runCommand("/usr/bin/python3 -c \"import dbf,sys; t=dbf.Table(sys.argv[1]); t.open(); "
                          "n=sorted(r.name.strip() for r in t if not dbf.is_deleted(r)); "
                          "print(len(t), len(n), n[0], n[-1])\" " +
                          dbf.string() + " 2>&1");
}

unsigned char headerByte28(const std::filesystem::path& dbf) {
  return static_cast<unsigned char>(test::ScratchFolder::read(dbf)[28]);
}

}  // namespace

TEST(OtherProgramFiles, IndexWithoutFreeNodeGrowsThroughSplitsAndStaysReadable) {
  test::ScratchFolder dir;
  make("grow", dir);
  const auto cdx = dir.file("PEOPLE.CDX");
  std::vector<std::string> names{"ADAMS", "MILLER", "TURNER"};
  {
    auto a = WorkArea::open(dir.file("PEOPLE"), "P", {false, false});
    ASSERT_EQ(a->orderCount(), 1u);
    a->setOrder("NAME");
    // Keys of 41 characters fill the one leaf within a dozen appends: the first split needs a
    // new node, which must come from the end of the file, not from "free node 0".
    for (int i = 0; i < 11; ++i) {
      const std::string name = "PERSON " + std::string(30, char('A' + i)) + std::to_string(i);
      ASSERT_TRUE(a->appendBlank());
      a->put("NAME", Value(name));
      names.push_back(name.substr(0, 41));
    }
    checkAll(*a);
    std::mt19937 random(49);
    for (int i = 0; i < 300; ++i) {
      std::string name;
      for (int k = 0; k < 41; ++k) name += char('A' + random() % 26);
      ASSERT_TRUE(a->appendBlank());
      a->put("NAME", Value(name));
    }
    a->unlock();
    checkAll(*a);
    // Changed keys, deleted records, a pack and a reindex: the tree stays in key order.
    for (uint32_t r = 5; r <= 300; r += 7) {
      a->goTo(r);
      a->put("NAME", Value("CHANGED " + std::to_string(1000 + r)));
    }
    for (uint32_t r = 3; r <= 300; r += 11) {
      a->goTo(r);
      a->deleteRecord();
    }
    checkAll(*a);
  }
  {
    auto a = WorkArea::open(dir.file("PEOPLE"), "P", {false, false});
    a->pack();
    checkAll(*a);
    reindex(*a);
    checkAll(*a);
    EXPECT_EQ(a->recCount(), 314u - 28u);
  }
  const std::string dumped = dump(cdx);
  ASSERT_EQ(dumped.find("FAULT"), std::string::npos) << dumped;
  EXPECT_EQ(lineCount(dumped), 1u + 286u);
  EXPECT_EQ(peerNames(dir.file("PEOPLE.DBF")).substr(0, 8), "286 286 ");
}

TEST(OtherProgramFiles, CandidateTagKeepsItsOptionThroughRepairAndRefusesADuplicate) {
  test::ScratchFolder dir;
  make("candidate", dir);
  const auto cdx = dir.file("CODES.CDX");
  auto options = [&] { return test::runCommand(script("foreign_files.py") + " options " + cdx.string() + " CODE"); };
  {
    // The file was left half-changed: the open writes it anew from the table.
    auto a = WorkArea::open(dir.file("CODES"), "C", {false, false});
    a->setOrder("CODE");
    checkAll(*a);
    EXPECT_EQ(options(), "101\n");  // compact, compound, candidate, unique: as the other program wrote it

    // A second record with a key the tag holds is refused; nothing is written.
    a->goTo(3);
    try {
      a->put("CODE", Value("A1"));
      FAIL() << "a duplicate candidate key was taken";
    } catch (const TableError& e) {
      EXPECT_EQ(e.code(), TableErrc::BadValue);
      EXPECT_NE(std::string(e.what()).find("candidate"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("the key \"A1\" belongs"), std::string::npos) << e.what();
    }
    a->goTo(3);
    EXPECT_EQ(a->get("CODE"), Value("C3      "));
    const uint32_t before = a->recCount();
    ASSERT_TRUE(a->appendBlank());  // a blank key is new
    a->put("CODE", Value("D4"));
    ASSERT_TRUE(a->appendBlank());
    EXPECT_THROW(a->put("CODE", Value("B2")), TableError);
    a->unlock();
    EXPECT_EQ(a->recCount(), before + 2);
    checkAll(*a);
  }
  const std::string dumped = dump(cdx);
  ASSERT_EQ(dumped.find("FAULT"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("TAG CODE order=1 key=CODE for= unique=1"), std::string::npos) << dumped;
}

TEST(OtherProgramFiles, TheTablesOwnIndexIsFoundByOneRuleAndBuildingItMarksTheHeader) {
  test::ScratchFolder dir;
  // A lower-case table with its header mark clear, as python3-dbf makes it.
  int status = -1;
  const std::string made = test::runCommand(
      "/usr/bin/python3 -c \"import dbf,sys; t=dbf.Table(sys.argv[1], 'code C(8); name C(20)', dbf_type='vfp'); "
      "t.open(dbf.READ_WRITE); [t.append((c, n)) for c, n in (('B2','BETA'),('A1','ALPHA'))]; t.close()\" " +
          dir.file("people.dbf").string() + " 2>&1",
      &status);
  ASSERT_EQ(status, 0) << made;
  EXPECT_EQ(headerByte28(dir.file("people.dbf")) & 1, 0);
  {
    auto a = WorkArea::open(dir.file("people.dbf"), "P", {false, false});
    EXPECT_EQ(a->orderCount(), 0u);
    indexOn(*a, "code", "Code");
  }
  // The index takes the table's own name and letter case, and the header says it is there.
  EXPECT_TRUE(std::filesystem::exists(dir.file("people.cdx")));
  EXPECT_EQ(headerByte28(dir.file("people.dbf")) & 1, 1);
  // The mark cleared again (a copy without it): the file named like the table is still the
  // table's index, for a shared or an exclusive open alike, and stays up to date.
  {
    std::string bytes = test::ScratchFolder::read(dir.file("people.dbf"));
    bytes[28] = char(bytes[28] & ~1);
    std::ofstream(dir.file("people.dbf"), std::ios::binary | std::ios::trunc) << bytes;
  }
  for (bool shared : {true, false}) {
    auto a = WorkArea::open(dir.file("PEOPLE"), "P", {shared, false});
    ASSERT_EQ(a->orderCount(), 1u) << (shared ? "shared" : "exclusive");
    a->setOrder("CODE");
    ASSERT_TRUE(a->seek(Value("A1")));
    EXPECT_EQ(a->get("NAME").text().substr(0, 5), "ALPHA");
  }
  {
    auto a = WorkArea::open(dir.file("people"), "P", {false, false});
    a->pack();  // a rebuild of the table's own index marks the header again
  }
  EXPECT_EQ(headerByte28(dir.file("people.dbf")) & 1, 1);
}

// Another dBase program deleted a record, packed the table and appended one without the index:
// the index kept as many entries as the table has records, and each entry after the removed record
// leads to the record after its own ("LEE" to Moss). A seek lands on the key sought or nowhere:
// where the handle can write the index, it is written anew from the table and the seek made again
// (every handle finds each name at its own record from then on); a handle that may not write it
// raises the damage rather than stand on another record.
TEST(OtherProgramFiles, ASeekBesideATableAnotherProgramPackedLandsOnTheKeySoughtOrRaisesTheDamage) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "a handle that only reads" : "a handle that writes");
    test::ScratchFolder dir;
    {
      WorkArea::create(dir.file("People"), {{"NAME", 'C', 10, 0}});
      auto a = WorkArea::open(dir.file("People"), "P", {false, false});
      for (const char* name : {"Adams", "Kent", "Lee", "Moss", "Zed"}) {
        ASSERT_TRUE(a->appendBlank());
        a->put("NAME", Value(std::string(name)));
      }
      indexOn(*a, "Upper(NAME)", "Name");
    }
    int status = -1;
    const std::string packed = test::runCommand(
        "/usr/bin/python3 -c \"import dbf,sys; t=dbf.Table(sys.argv[1]); t.open(dbf.READ_WRITE); "
        "[dbf.delete(r) for r in t if r.name.strip() == 'Kent']; t.pack(); t.append(('Nash',)); "
        "print(len(t)); t.close()\" " + dir.file("People.DBF").string() + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << packed;
    ASSERT_EQ(packed, "5\n");
    const std::string indexBefore = test::ScratchFolder::read(dir.file("People.CDX"));

    auto a = WorkArea::open(dir.file("People"), "P", {true, readOnly});
    a->setOrder("Name");
    if (readOnly) {
      EXPECT_THROW(a->seek(Value("LEE")), idx::CorruptIndexError);
      EXPECT_TRUE(test::ScratchFolder::read(dir.file("People.CDX")) == indexBefore) << "the index was written";
      continue;
    }
    ASSERT_TRUE(a->seek(Value("LEE")));
    EXPECT_EQ(a->get("NAME").text().substr(0, 3), "Lee");
    EXPECT_TRUE(test::ScratchFolder::read(dir.file("People.CDX")) != indexBefore) << "the index was not written anew";
    auto reader = WorkArea::open(dir.file("People"), "R", {true, true});
    reader->setOrder("Name");
    for (const char* name : {"Adams", "Lee", "Moss", "Nash", "Zed"}) {
      ASSERT_TRUE(reader->seek(Value(Upper(name)))) << name;
      EXPECT_EQ(RTrim(reader->get("NAME").text()), name);
    }
    EXPECT_FALSE(reader->seek(Value("KENT")));
  }
}

TEST(OtherProgramFiles, AChangeItsIndexRefusesLeavesTheRecordAsItWas) {
  test::ScratchFolder dir;
  make("candidate", dir);
  auto a = WorkArea::open(dir.file("CODES"), "C", {false, false});
  a->setOrder("CODE");
  // A change of two fields at once through a copy of the record: the refusal of the key leaves
  // the record's bytes on disk and in the work area as they were.
  a->goTo(1);
  const std::string before = test::ScratchFolder::read(dir.file("CODES.DBF"));
  EXPECT_THROW(a->put("CODE", Value("C3")), TableError);
  EXPECT_EQ(test::ScratchFolder::read(dir.file("CODES.DBF")), before);
  EXPECT_EQ(a->get("CODE"), Value("B2      "));
  a->put("NOTE", Value("kept"));  // a field outside the key still changes
  a->goTo(1);
  EXPECT_EQ(a->get("NOTE"), Value("kept      "));
  checkAll(*a);
}

}  // namespace vt::tables
