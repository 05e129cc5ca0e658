// The NTX B-tree on its own: bulk build, inserts with splits, removals with borrowing and
// merging, cursor movement, reopening and a second handle.

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/tables/index_key.h"
#include "core/xstring.h"
#include "platform/tables/ntx_file.h"
#include "scratch_folder.h"

namespace vt::ntx {
namespace {

using Model = std::set<std::pair<std::string, std::uint32_t>>;

void expectEquals(NtxFile& f, const Model& model) {
  const std::vector<NtxEntry> got = f.entries();
  ASSERT_EQ(got.size(), model.size());
  std::size_t i = 0;
  for (const auto& [k, r] : model) {
    ASSERT_EQ(got[i].key, k) << i;
    ASSERT_EQ(got[i].recno, r) << i;
    ++i;
  }
  // Backwards too.
  NtxCursor c;
  std::size_t n = 0;
  for (bool ok = f.last(c); ok; ok = f.prev(c)) ++n;
  EXPECT_EQ(n, model.size());
}

NtxDefinition def(int len, bool unique = false) {
  NtxDefinition d;
  d.keyExpr = "CODE";
  d.keyLength = len;
  d.unique = unique;
  return d;
}

TEST(NtxTree, BuildInsertRemoveAgainstAModel) {
  test::ScratchFolder dir;
  std::mt19937 rng(7);
  Model model;
  std::vector<NtxEntry> initial;
  for (std::uint32_t r = 1; r <= 5000; ++r) {
    const std::string k = idx::characterKey(std::to_string(rng() % 3000), 10);
    initial.push_back({k, r});
    model.insert({k, r});
  }
  auto f = NtxFile::create(dir.file("W.NTX"), def(10), initial);
  f->verify();
  expectEquals(*f, model);
  std::vector<std::pair<std::string, std::uint32_t>> live(model.begin(), model.end());
  for (int op = 0; op < 20000; ++op) {
    if (live.empty() || rng() % 2 == 0) {
      const std::string k = idx::characterKey(std::to_string(rng() % 3000), 10);
      const std::uint32_t r = static_cast<std::uint32_t>(10000 + op);
      f->insert(k, r);
      model.insert({k, r});
      live.emplace_back(k, r);
    } else {
      const std::size_t at = rng() % live.size();
      ASSERT_TRUE(f->remove(live[at].first, live[at].second));
      model.erase(live[at]);
      live[at] = live.back();
      live.pop_back();
    }
    if (op % 4000 == 3999) {
      f->verify();
      expectEquals(*f, model);
    }
  }
  f.reset();
  f = NtxFile::open(dir.file("W.NTX"), false);
  f->verify();
  expectEquals(*f, model);
  // An entry already there, on a leaf or an inner page, is not added twice.
  for (const auto& e : live) f->insert(e.first, e.second);
  f->verify();
  expectEquals(*f, model);
  for (const auto& e : live) ASSERT_TRUE(f->remove(e.first, e.second));
  f->verify();
  NtxCursor c;
  EXPECT_FALSE(f->first(c));
}

TEST(NtxTree, SeeksSoftAndByPrefixAndReadsItsHeader) {
  test::ScratchFolder dir;
  std::vector<NtxEntry> entries;
  for (std::uint32_t r = 1; r <= 2000; ++r) entries.push_back({idx::characterKey("K" + std::to_string(r * 2), 8), r});
  NtxDefinition d = def(8, true);
  d.keyExpr = "Upper(Code)";
  NtxFile::create(dir.file("S.NTX"), d, entries);
  auto f = NtxFile::open(dir.file("S.NTX"));
  EXPECT_EQ(f->definition().keyExpr, "Upper(Code)");
  EXPECT_TRUE(f->definition().unique);
  NtxCursor c;
  ASSERT_TRUE(f->seek(idx::characterKey("K100", 8), c));
  EXPECT_EQ(c.recno, 50u);
  ASSERT_TRUE(f->seek("K1001", c));  // soft: K1002 follows
  EXPECT_EQ(c.recno, 501u);
  ASSERT_TRUE(f->next(c));
  EXPECT_EQ(c.key, idx::characterKey("K1004", 8));
  ASSERT_TRUE(f->prev(c));
  ASSERT_TRUE(f->prev(c));
  EXPECT_EQ(c.key, idx::characterKey("K1000", 8));
  EXPECT_FALSE(f->seek("L", c));
  EXPECT_TRUE(f->containsKey(idx::characterKey("K4000", 8)));
  EXPECT_FALSE(f->containsKey(idx::characterKey("K4001", 8)));
}

TEST(NtxTree, SecondHandleSeesChanges) {
  test::ScratchFolder dir;
  NtxFile::create(dir.file("H.NTX"), def(6), {});
  auto a = NtxFile::open(dir.file("H.NTX"));
  auto b = NtxFile::open(dir.file("H.NTX"));
  NtxCursor c;
  EXPECT_FALSE(b->first(c));
  for (std::uint32_t r = 1; r <= 1500; ++r) a->insert(idx::characterKey(std::to_string(r), 6), r);
  EXPECT_EQ(b->entries().size(), 1500u);
  a->remove(idx::characterKey("77", 6), 77);
  ASSERT_TRUE(b->seek(idx::characterKey("77", 6), c));
  EXPECT_EQ(c.recno, 770u);
}

TEST(NtxTree, CorruptFilesGiveTypedErrors) {
  test::ScratchFolder dir;
  EXPECT_THROW(NtxFile::open(dir.file("none.ntx")), idx::MissingIndexError);
  dir.write("junk.ntx", std::string(3000, '\x41'));
  EXPECT_THROW(NtxFile::open(dir.file("junk.ntx")), idx::CorruptIndexError);
}

TEST(IndexKeys, NumbersAndDatesOrderAsValues) {
  const double values[] = {-1e9, -1000.5, -2, -1, -0.25, 0, 0.25, 1, 2, 1000.5, 1e9};
  for (std::size_t i = 0; i + 1 < std::size(values); ++i) {
    EXPECT_LT(idx::cdxNumberKey(values[i]), idx::cdxNumberKey(values[i + 1])) << values[i];
    EXPECT_LT(idx::ntxNumberKey(values[i], 14, 2), idx::ntxNumberKey(values[i + 1], 14, 2)) << values[i];
    EXPECT_DOUBLE_EQ(idx::cdxNumberFromKey(idx::cdxNumberKey(values[i])), values[i]);
    EXPECT_DOUBLE_EQ(idx::ntxNumberFromKey(idx::ntxNumberKey(values[i], 14, 2)), values[i]);
  }
  EXPECT_EQ(idx::cdxNumberKey(-0.0), idx::cdxNumberKey(0.0));
  // FoxPro's form: 1.0 is 3F F0 00.. with the sign bit set.
  EXPECT_EQ(idx::cdxNumberKey(1.0), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
  const Date empty, d1 = Date::fromYmd(1899, 12, 31), d2 = Date::fromYmd(2026, 2, 28), d3 = Date::fromYmd(2026, 3, 1);
  EXPECT_LT(idx::cdxDateKey(empty), idx::cdxDateKey(d1));
  EXPECT_LT(idx::cdxDateKey(d1), idx::cdxDateKey(d2));
  EXPECT_LT(idx::cdxDateKey(d2), idx::cdxDateKey(d3));
  EXPECT_EQ(idx::cdxDateFromKey(idx::cdxDateKey(d2)), d2);
}

}  // namespace
}  // namespace vt::ntx
