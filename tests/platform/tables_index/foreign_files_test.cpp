// Files other dBase programs wrote, laid out byte by byte from the published layouts
// (fixtures/foreign_files.py): compound indexes with further node attribute bits and 4-byte
// integer keys, tags on a database container's long field names, a damaged leaf chain that
// loops, datetime and varchar fields, dBase III and dBase IV memo blocks, and the layouts of
// dBase II and dBase 7, which are named rather than called damaged.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

#include "platform/tables/cdx_index.h"
#include "core/xstring.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt::tables {
namespace {

std::string fixture() {
  return "/usr/bin/python3 " + (test::sourceDir() / "tests/platform/tables_index/fixtures/foreign_files.py").string();
}

void make(const char* what, const test::ScratchFolder& dir) {
  int status = -1;
  const std::string out = test::runCommand(fixture() + " " + what + " " + dir.path().string() + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
}

// The integer tag as the independent reader sees it.
std::string intsOf(const std::filesystem::path& cdx, const char* tag) {
  return test::runCommand(fixture() + " ints " + cdx.string() + " " + tag + " 2>&1");
}

std::uint16_t le16(const std::string& bytes, std::size_t at) {
  return std::uint16_t(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::string shown(const Value& v) {
  if (v.isNumber()) return std::to_string(static_cast<long>(v.number()));
  std::string s = v.text();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string walk(WorkArea& a, const char* field, bool forward = true) {
  std::string out;
  for (forward ? a.goTop() : a.goBottom(); !a.eof() && !a.bof(); a.skip(forward ? 1 : -1))
    out += (out.empty() ? "" : ",") + shown(a.get(field));
  return out;
}

}  // namespace

TEST(ForeignFiles, IntegerTagsWithFurtherNodeBitsAreReadAndKept) {
  test::ScratchFolder dir;
  make("vfp", dir);
  {
    auto a = WorkArea::open(dir.file("CONTACTS"), "C", {false, false});
    ASSERT_EQ(a->orderCount(), 2u);
    a->setOrder("ID");
    EXPECT_EQ(walk(*a, "ID"), "-2,1,3,7,100000");
    EXPECT_EQ(walk(*a, "ID", false), "100000,7,3,1,-2");
    ASSERT_TRUE(a->seek(Value(7)));
    EXPECT_EQ(a->get("NAME"), Value("DAVE      "));
    EXPECT_FALSE(a->seek(Value(4)));
    a->setOrder("NAME");
    EXPECT_EQ(walk(*a, "NAME"), "ALICE,BOB,CAROL,DAVE,ZED");
    ASSERT_TRUE(a->appendBlank());
    a->put("ID", Value(5));
    a->put("NAME", Value("EVE"));
    a->unlock();
    for (std::size_t n = 1; n <= 2; ++n) dynamic_cast<ExpressionOrder&>(*a->order(n)).check();
    a->setOrder("ID");
    EXPECT_EQ(walk(*a, "ID"), "-2,1,3,5,7,100000");
  }
  // The changed root leaf keeps its attribute word; the other program reads the new entry.
  const std::string cdx = test::ScratchFolder::read(dir.file("CONTACTS.CDX"));
  EXPECT_EQ(le16(cdx, 3584), 7);
  EXPECT_EQ(le16(cdx, 3584 + 2), 6);
  EXPECT_EQ(intsOf(dir.file("CONTACTS.CDX"), "ID"), "-2 2\n1 3\n3 1\n5 6\n7 4\n100000 5\n");

  // A tag we build on an integer field has 4-byte keys the other program reads; so does a new
  // table of ours.
  {
    auto a = WorkArea::open(dir.file("CONTACTS"), "C", {false, false});
    CdxOrder& made = indexOn(*a, "ID", "ID2");
    EXPECT_EQ(made.tag().keyLength(), 4);
  }
  EXPECT_EQ(intsOf(dir.file("CONTACTS.CDX"), "ID2"), "-2 2\n1 3\n3 1\n5 6\n7 4\n100000 5\n");
  WorkArea::create(dir.file("Ours"), {{"NUM", 'I', 4, 0}});
  {
    auto a = WorkArea::open(dir.file("Ours"), "O", {false, false});
    for (int v : {-2147483647 - 1, 0, 2147483647, -1, 40}) {
      ASSERT_TRUE(a->appendBlank());
      a->put("NUM", Value(v));
    }
    a->unlock();
    indexOn(*a, "Num", "Num");
    ASSERT_TRUE(a->seek(Value(-1)));
    EXPECT_EQ(a->recNo(), 4u);
  }
  EXPECT_EQ(intsOf(dir.file("Ours.CDX"), "NUM"), "-2147483648 1\n-1 4\n0 2\n40 5\n2147483647 3\n");
}

TEST(ForeignFiles, TagsOnLongFieldNamesOpenAndAnUnknownOneIsLeftOut) {
  test::ScratchFolder dir;
  for (bool withContainer : {true, false}) {
    SCOPED_TRACE(withContainer ? "with the container" : "without the container");
    make("dbc", dir);
    if (!withContainer) std::filesystem::remove(dir.file("OFFICE.DBC"));
    auto a = WorkArea::open(dir.file("CONTACT"), "C", {false, false});
    ASSERT_EQ(a->orderCount(), 2u);
    auto* type = dynamic_cast<CdxOrder*>(a->order(1));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->tagName(), "TYPE");
    const auto leftOut = a->leftOutOrders();
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].rfind("CONTACT.CDX LOST: ", 0), 0u) << leftOut[0];
    EXPECT_NE(leftOut[0].find("unknown field CONTACT_CATEGORY"), std::string::npos) << leftOut[0];
    a->setOrder("TYPE");
    EXPECT_EQ(walk(*a, "FULL_NAME"), "Adams,Brown,Cole");
    ASSERT_TRUE(a->seek(Value("B2")));
    EXPECT_EQ(a->get("CONTACT_TYPE_ID"), Value("B2  "));
    a->put("CONTACT_TYPE_ID", Value("A0"));
    dynamic_cast<ExpressionOrder&>(*a->order(1)).check();
    EXPECT_EQ(walk(*a, "FULL_NAME"), "Brown,Adams,Cole");
    a->setOrder("NAME");
    EXPECT_EQ(walk(*a, "FULL_NAME"), "Adams,Brown,Cole");
  }
  // The container names the field CONTACT_TY "CONTACT_TYPE_ID": another name with the same ten
  // first characters is not taken for it.
  make("dbc", dir);
  auto a = WorkArea::open(dir.file("CONTACT"), "C", {true, true});
  EXPECT_EQ(a->fieldIndex("CONTACT_TYPE_ID"), 0);
  EXPECT_EQ(a->fieldIndex("CONTACT_TYPE_NAME"), -1);
}

// A folder or a pipe at the name of the table's container holds no long field names: the table
// opens as without its container, alone or shared, and the notice names what stood there.
TEST(ForeignFiles, WhatIsNoFileAtTheContainersNameLeavesTheShortNamesAndIsNamed) {
  const struct {
    const char* what;
    void (*plant)(const std::filesystem::path&);
    const char* named;  // in the notice
  } cases[] = {
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "a folder"},
      {"a pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); },
       "no file (a pipe, socket or device)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dir;
    make("dbc", dir);
    std::filesystem::remove(dir.file("OFFICE.DBC"));
    c.plant(dir.file("OFFICE.DBC"));
    std::string notices;
    tableNotices() = [&](const std::string& text) { notices += text + "\n"; };
    for (const bool shared : {false, true}) {
      std::string opened;
      try {
        auto a = WorkArea::open(dir.file("CONTACT"), "C", {shared, false});
        a->setOrder("NAME");
        opened = walk(*a, "FULL_NAME") + " " + std::to_string(a->fieldIndex("CONTACT_TY"));
      } catch (const std::exception& e) {
        opened = e.what();
      }
      EXPECT_EQ(opened, "Adams,Brown,Cole 0") << (shared ? "shared" : "alone");
    }
    tableNotices() = nullptr;
    EXPECT_NE(notices.find(dir.file("OFFICE.DBC").string() + ": " + c.named +
                           " stood at the name of the database container of " + dir.file("CONTACT.DBF").string()),
              std::string::npos)
        << notices;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir.file("OFFICE.DBC"))));
  }
}

TEST(ForeignFiles, LoopingLeafChainStopsEveryWalkWithAnError) {
  test::ScratchFolder dir;
  make("loop", dir);
  auto a = WorkArea::open(dir.file("LOOP"), "L", {false, false});
  a->setOrder("NAME");
  auto expectCorrupt = [&](const char* what, auto&& walkIt) {
    try {
      walkIt();
      ADD_FAILURE() << what << " ended without an error";
    } catch (const TableError& e) {
      EXPECT_EQ(e.code(), TableErrc::CorruptHeader) << what;
      EXPECT_NE(std::string(e.what()).find("leaf chain"), std::string::npos) << e.what();
    }
  };
  // Bounded loops: a walk that never ended would fail on the bound rather than hang the suite.
  expectCorrupt("skip", [&] {
    a->goTop();
    for (int i = 0; i < 10000 && !a->eof(); ++i) a->skip();
  });
  expectCorrupt("skip back", [&] {
    a->goBottom();
    for (int i = 0; i < 10000 && !a->bof(); ++i) a->skip(-1);
  });
  expectCorrupt("locate", [&] { a->locate("NAME = 'NONE'"); });
  expectCorrupt("copy to", [&] { a->copyTo(dir.file("COPY")); });
  EXPECT_FALSE(std::filesystem::exists(dir.file("COPY.DBF")));
}

TEST(ForeignFiles, DatetimeKeepsItsTimeAndVarcharItsLength) {
  test::ScratchFolder dir;
  make("fields", dir);
  {
    auto a = WorkArea::open(dir.file("FIELDS"), "F", {false, false});
    a->goTo(1);
    EXPECT_EQ(a->get("STAMP"), Value(DateTime{Date::fromYmd(2024, 3, 15), 49530250}));
    EXPECT_EQ(a->get("NOTE"), Value("short"));
    EXPECT_EQ(a->get("NNOTE"), Value("exactly10!"));
    a->goTo(2);
    EXPECT_TRUE(a->get("STAMP").date().isEmpty());
    EXPECT_EQ(a->get("NOTE"), Value("full width"));
    EXPECT_EQ(a->get("NNOTE"), Value("ab"));
    // Written back: a shorter value sets its length bit and byte, a full one clears the bit.
    a->put("STAMP", Value(DateTime{Date::fromYmd(2025, 1, 2), 3723004}));
    a->put("NOTE", Value("xy"));
    a->put("NNOTE", Value("ten chars!"));
    a->goTo(1);
    a->put("NOTE", Value("0123456789"));
  }
  const std::string dbf = test::ScratchFolder::read(dir.file("FIELDS.DBF"));
  const std::size_t first = le16(dbf, 8), size = le16(dbf, 10);
  auto rec = [&](int n) { return dbf.substr(first + (n - 1) * size, size); };
  EXPECT_EQ(rec(1)[29] & 0x07, 0x00) << "both values fill their fields";
  EXPECT_EQ(rec(2)[29] & 0x07, 0x01);
  EXPECT_EQ(rec(2)[1 + 8 + 9], 2) << "length of the short varchar in its last byte";
  auto a = WorkArea::open(dir.file("FIELDS"), "F", {true, true});
  a->goTo(2);
  EXPECT_EQ(a->get("STAMP"), Value(DateTime{Date::fromYmd(2025, 1, 2), 3723004}));
  EXPECT_EQ(a->get("NOTE"), Value("xy"));
  EXPECT_EQ(a->get("NNOTE"), Value("ten chars!"));
  a->goTo(1);
  EXPECT_EQ(a->get("NOTE"), Value("0123456789"));

  // A datetime field of a table of ours keeps the time of day too; a date stored there is midnight.
  WorkArea::create(dir.file("Stamps"), {{"AT", 'T', 8, 0}});
  auto s = WorkArea::open(dir.file("Stamps"), "S", {false, false});
  ASSERT_TRUE(s->appendBlank());
  s->put("AT", Value(DateTime{Date::fromYmd(1999, 12, 31), 86399999}));
  s->refresh();
  EXPECT_EQ(s->get("AT"), Value(DateTime{Date::fromYmd(1999, 12, 31), 86399999}));
  s->put("AT", Value(Date::fromYmd(2000, 1, 1)));
  s->refresh();
  EXPECT_EQ(s->get("AT"), Value(DateTime{Date::fromYmd(2000, 1, 1), 0}));
  EXPECT_THROW(s->put("AT", Value(DateTime{Date::fromYmd(2000, 1, 1), 86400000})), TableError);
}

TEST(ForeignFiles, DbaseMemosEndAtTheirEndByteAndDbaseFourGetsItsBlocks) {
  test::ScratchFolder dir;
  make("memos", dir);
  {
    auto a = WorkArea::open(dir.file("MEMO3"), "M", {true, true});
    EXPECT_EQ(a->get("NOTES"), Value("first memo"));
    a->goTo(2);
    EXPECT_EQ(a->get("NOTES"), Value("second memo"));
  }
  auto block = [&](const std::string& dbt, std::size_t n) { return dbt.substr(n * 512, 8); };
  const std::string longer(700, 'L');
  {
    auto a = WorkArea::open(dir.file("MEMO4"), "M", {false, false});
    EXPECT_EQ(a->get("NOTES"), Value("dBase IV memo"));
    a->put("NOTES", Value(longer));  // does not fit its block: goes to block 2
    ASSERT_TRUE(a->appendBlank());
    a->put("NAME", Value("two"));
    a->put("NOTES", Value("short"));
    a->deleteRecord();
    a->unlock();
  }
  std::string dbt = test::ScratchFolder::read(dir.file("MEMO4.DBT"));
  EXPECT_EQ(block(dbt, 2), std::string("\xFF\xFF\x08\x00\xC4\x02\x00\x00", 8)) << "700 bytes and the 8 of the header";
  EXPECT_EQ(dbt.substr(2 * 512 + 8, 700), longer);
  {
    auto a = WorkArea::open(dir.file("MEMO4"), "M", {false, false});
    a->pack();
    EXPECT_EQ(a->recCount(), 1u);
    EXPECT_EQ(a->get("NOTES"), Value(longer));
  }
  dbt = test::ScratchFolder::read(dir.file("MEMO4.DBT"));
  EXPECT_EQ(le16(dbt, 20), 512) << "dBase IV header: the block size";
  EXPECT_EQ(block(dbt, 1), std::string("\xFF\xFF\x08\x00\xC4\x02\x00\x00", 8));
}

TEST(ForeignFiles, OtherDbaseFormatsAreNamed) {
  test::ScratchFolder dir;
  make("old", dir);
  for (auto [file, name] : {std::pair{"OLD", "dBase II"}, std::pair{"NEW", "dBase 7"}}) {
    try {
      WorkArea::open(dir.file(file), "X", {true, true});
      ADD_FAILURE() << file << " opened";
    } catch (const TableError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("a ") + name + " table, not a supported table format"),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace vt::tables
