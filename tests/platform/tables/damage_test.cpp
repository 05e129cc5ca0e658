// Damaged files give typed errors, never a crash (these tests run under the sanitizers):
// truncated and garbage tables, memo references past the end of the memo file, mutated headers.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "test_support.h"

using namespace vt;
using namespace vt::tables;

namespace {

// The byte offsets used in the cases below depend on this layout. A record takes 1 + 10 + 6 + 8 +
// 4 + 10 = 39 bytes, and NOTES is put before ITEMS, so the first memo in T.FPT is the NOTES text
// of record 1. Changing a field or the order of the puts moves those offsets.
void makeTable(const test::ScratchFolder& dir) {
  WorkArea::create(dir.file("T"), {{"NAME", 'C', 10, 0}, {"N", 'N', 6, 2}, {"D", 'D', 8, 0}, {"NOTES", 'M', 4, 0},
                                   {"ITEMS", 'V', 10, 0}});
  auto t = WorkArea::open(dir.file("T"));
  for (int i = 0; i < 3; ++i) {
    t->appendBlank();
    t->put("NAME", Value("row"));
    t->put("NOTES", Value(std::string(100, 'm')));
    t->put("ITEMS", Value(ValueList{Value("a"), Value("b")}));
  }
}

// Gives the code of the first TableError met while opening or reading. A real Io error looks the
// same as a clean run here, but no case expects Io, so either one fails the case.
TableErrc openAndReadAll(const std::filesystem::path& p) {
  try {
    auto t = WorkArea::open(p);
    for (t->goTop(); !t->eof(); t->skip())
      for (size_t i = 0; i < t->fieldCount(); ++i) (void)t->get(int(i));
    return TableErrc::Io;  // "no error" marker for the callers below
  } catch (const TableError& e) {
    return e.code();
  }
}

// Rewrites the whole file with some bytes exchanged. The size stays the same as long as offset +
// bytes.size() lies within the file; an offset past the end makes replace throw std::out_of_range.
void patch(const std::filesystem::path& p, size_t offset, const std::string& bytes) {
  std::string s = test::ScratchFolder::read(p);
  s.replace(offset, bytes.size(), bytes);
  // The temporary stream closes at the end of this statement, so the new bytes are in the file
  // before a caller opens the table.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
}

}  // namespace

TEST(Damage, BrokenTablesGiveTypedErrors) {
  struct Case {
    const char* what;
    std::function<void(const test::ScratchFolder&)> damage;
    TableErrc expected;
  };
  // Records start at byte 32 + 5 * 32 + 1 + 263 = 456. Cutting the table at 456 + 50 leaves one
  // record of 39 bytes and 11 bytes of the second, while the header still counts three. Patches
  // holding zero bytes need a string with an explicit length, because a plain literal would end at
  // the first zero.
  const Case cases[] = {
      {"empty file", [](auto& d) { std::ofstream(d.file("T.DBF"), std::ios::trunc); }, TableErrc::CorruptHeader},
      {"truncated header", [](auto& d) { std::filesystem::resize_file(d.file("T.DBF"), 40); }, TableErrc::CorruptHeader},
      {"truncated records", [](auto& d) { std::filesystem::resize_file(d.file("T.DBF"), 32 + 5 * 32 + 1 + 263 + 50); },
       TableErrc::CorruptHeader},
      {"unknown version", [](auto& d) { patch(d.file("T.DBF"), 0, "\x77"); }, TableErrc::CorruptHeader},
      {"record count past the end", [](auto& d) { patch(d.file("T.DBF"), 4, std::string("\xFF\xFF\x00\x00", 4)); },
       TableErrc::CorruptHeader},
      {"header length past the end", [](auto& d) { patch(d.file("T.DBF"), 8, "\xFF\xFF"); }, TableErrc::CorruptHeader},
      {"field of width 0", [](auto& d) { patch(d.file("T.DBF"), 32 + 16, std::string(1, '\0')); }, TableErrc::CorruptHeader},
      {"memo file missing", [](auto& d) { std::filesystem::remove(d.file("T.FPT")); }, TableErrc::FileNotFound},
      {"memo file cut short", [](auto& d) { std::filesystem::resize_file(d.file("T.FPT"), 600); }, TableErrc::CorruptMemo},
      {"memo pointer past the end", [](auto& d) {
         // Byte 456 + 1 + 24 = 481 is the NOTES reference of record 1, after the deletion flag and
         // the 10 + 6 + 8 bytes of NAME, N and D.
         patch(d.file("T.DBF"), 32 + 5 * 32 + 1 + 263 + 1 + 24, std::string("\x00\x00\x10\x00", 4));
       }, TableErrc::CorruptMemo},
      {"memo length past the end", [](auto& d) { patch(d.file("T.FPT"), 512 + 4, "\x7F\xFF\xFF\xFF"); }, TableErrc::CorruptMemo},
      {"variant memo garbage", [](auto& d) {
         std::string s = test::ScratchFolder::read(d.file("T.FPT"));
         size_t at = s.find("V1A");
         // A failed assertion leaves only this lambda. The table then stays undamaged, and the
         // comparison in the loop below fails too.
         ASSERT_NE(at, std::string::npos);
         patch(d.file("T.FPT"), at + 3, "\xFF\xFF\xFF\x7F");  // a list longer than its data
       }, TableErrc::CorruptMemo},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps one case's damage out of the next.
    test::ScratchFolder dir;
    makeTable(dir);
    c.damage(dir);
    EXPECT_EQ(openAndReadAll(dir.file("T")), c.expected) << c.what;
  }
}

// A memo file whose header names a next free block far past its end: the next memo written is
// refused with a typed error, and the file does not grow to that block.
TEST(Damage, AMemoHeaderPointingFarPastTheEndIsRefusedAndTheFileKeepsItsSize) {
  test::ScratchFolder dir;
  makeTable(dir);
  const auto size = std::filesystem::file_size(dir.file("T.FPT"));
  patch(dir.file("T.FPT"), 0, "\x7F\xFF\xFF\xF0");  // block 2^31 - 16 of 64 bytes: near 128 GiB
  auto t = WorkArea::open(dir.file("T"));
  t->goTop();
  ASSERT_TRUE(t->rlock());
  try {
    // The old memo, 100 bytes and an 8-byte block header, fits in two blocks of 64. The new one
    // needs 5008 bytes, or 79 blocks, so it cannot be written over the old.
    t->put("NOTES", Value(std::string(5000, 'n')));  // longer than its blocks: a new place is taken
    t->unlock();
    ADD_FAILURE() << "the write went to the lying header's block";
  } catch (const TableError& e) {
    EXPECT_EQ(e.code(), TableErrc::CorruptMemo);
    EXPECT_NE(std::string(e.what()).find("needs a repair"), std::string::npos) << e.what();
  }
  // The table is closed before the size is taken, so a write made on closing would show as well.
  t.reset();
  EXPECT_EQ(std::filesystem::file_size(dir.file("T.FPT")), size);
  EXPECT_EQ(test::ScratchFolder::read(dir.file("T.FPT")).substr(0, 4), "\x7F\xFF\xFF\xF0");
}

TEST(Damage, MutatedHeadersNeverCrash) {
  test::ScratchFolder dir;
  makeTable(dir);
  const std::string dbf = test::ScratchFolder::read(dir.file("T.DBF"));
  const std::string fpt = test::ScratchFolder::read(dir.file("T.FPT"));
  // The fixed seed gives the same mutations on every run, so a failing round can be repeated.
  std::mt19937 rng(12345);
  int opened = 0;
  for (int round = 0; round < 400; ++round) {
    std::string d = dbf, m = fpt;
    const int flips = 1 + int(rng() % 4);
    for (int i = 0; i < flips; ++i) {
      // Mostly the header and descriptors; sometimes records or the memo file.
      switch (rng() % 4) {
        case 0: d[rng() % 32] = char(rng()); break;
        // Hits bytes 32 to 192: the five descriptors and the byte that follows them.
        case 1: d[32 + rng() % (5 * 32 + 1)] = char(rng()); break;
        case 2: d[rng() % d.size()] = char(rng()); break;
        default: m[rng() % m.size()] = char(rng()); break;
      }
    }
    // About one round in five also cuts the table, to anything from 0 to size - 1 bytes.
    if (rng() % 5 == 0) d.resize(rng() % d.size());
    std::ofstream(dir.file("T.DBF"), std::ios::binary | std::ios::trunc) << d;
    std::ofstream(dir.file("T.FPT"), std::ios::binary | std::ios::trunc) << m;
    // Only TableError is caught. Another exception, such as std::out_of_range or std::bad_alloc,
    // escapes and fails the test.
    try {
      auto t = WorkArea::open(dir.file("T"));
      ++opened;
      for (t->goTop(); !t->eof(); t->skip())
        for (size_t i = 0; i < t->fieldCount(); ++i) (void)t->get(int(i));
      t->goBottom();
    } catch (const TableError&) {
      // any typed error is fine
    }
  }
  // If every mutated table were refused at open, the reading loop would never have run and the
  // test would prove little.
  EXPECT_GT(opened, 0);
}
