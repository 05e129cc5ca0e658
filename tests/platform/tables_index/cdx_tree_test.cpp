// The compact B-tree on its own: (key, record number) pairs in, the same pairs out in order,
// through splits, removals, reopening and a second handle.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "platform/tables/cdx_file.h"
#include "platform/tables/index_key.h"
#include "scratch_folder.h"

namespace vt::cdx {
namespace {

TagDefinition textTag(const std::string& name, int len, bool unique = false) {
  TagDefinition d;
  d.name = name;
  d.keyExpr = "UPPER(" + name + ")";
  d.keyLength = len;
  d.unique = unique;
  return d;
}

std::string key24(int i) {
  // 24-character keys that share long prefixes, like names in a client table.
  char buf[64];
  std::snprintf(buf, sizeof buf, "SMITH%06d, JOHN", (i * 7919) % 1000003);
  return idx::characterKey(buf, 24);
}

using Model = std::set<std::pair<std::string, std::uint32_t>>;

void expectEquals(CdxTag& tag, const Model& model) {
  std::vector<KeyEntry> got = tag.entries();
  ASSERT_EQ(got.size(), model.size());
  std::size_t i = 0;
  for (const auto& [k, r] : model) {
    ASSERT_EQ(got[i].key, k) << "entry " << i;
    ASSERT_EQ(got[i].recno, r) << "entry " << i;
    ++i;
  }
}

TEST(CdxTree, InsertsManyKeysSplitsAndReopens) {
  test::ScratchFolder dir;
  Model model;
  {
    auto f = CdxFile::create(dir.file("T.CDX"));
    CdxTag& tag = f->addTag(textTag("NAME", 24), {});
    for (std::uint32_t r = 1; r <= 50000; ++r) {
      const std::string k = key24(static_cast<int>(r));
      tag.insert(k, r);
      model.insert({k, r});
    }
    tag.verify();
    expectEquals(tag, model);
  }
  auto f = CdxFile::open(dir.file("T.CDX"), false);
  ASSERT_EQ(f->tagCount(), 1);
  CdxTag& tag = *f->tag(1);
  tag.verify();
  expectEquals(tag, model);
  // Every key is found by an exact seek, and a prefix seek lands on the first of its prefix.
  TagCursor c;
  for (std::uint32_t r = 1; r <= 50000; r += 97) {
    const std::string k = key24(static_cast<int>(r));
    ASSERT_TRUE(tag.seek(k, c));
    EXPECT_EQ(c.key, k);
  }
  ASSERT_TRUE(tag.seek("SMITH00", c));
  EXPECT_EQ(c.key, model.begin()->first);
  // An entry already there is not added twice, wherever it sits in its leaf.
  for (std::uint32_t r = 1; r <= 50000; r += 7) tag.insert(key24(static_cast<int>(r)), r);
  tag.verify();
  expectEquals(tag, model);
}

TEST(CdxTree, RandomInsertsAndRemovesMatchAModel) {
  test::ScratchFolder dir;
  auto f = CdxFile::create(dir.file("R.CDX"));
  CdxTag& tag = f->addTag(textTag("K", 12), {});
  std::mt19937 rng(42);
  Model model;
  std::vector<std::pair<std::string, std::uint32_t>> live;
  for (int op = 0; op < 30000; ++op) {
    if (live.empty() || rng() % 3 != 0) {
      const std::string k = idx::characterKey(std::to_string(rng() % 5000), 12);
      const std::uint32_t r = static_cast<std::uint32_t>(op + 1);
      tag.insert(k, r);
      model.insert({k, r});
      live.emplace_back(k, r);
    } else {
      const std::size_t at = rng() % live.size();
      EXPECT_TRUE(tag.remove(live[at].first, live[at].second));
      model.erase(live[at]);
      live[at] = live.back();
      live.pop_back();
    }
    if (op % 5000 == 4999) {
      tag.verify();
      expectEquals(tag, model);
    }
  }
  EXPECT_FALSE(tag.remove(idx::characterKey("nothere", 12), 5));
  // Remove everything: the tree shrinks back to an empty root leaf and stays usable.
  for (const auto& e : live) ASSERT_TRUE(tag.remove(e.first, e.second));
  tag.verify();
  TagCursor c;
  EXPECT_FALSE(tag.first(c));
  tag.insert(idx::characterKey("again", 12), 1);
  ASSERT_TRUE(tag.first(c));
  EXPECT_EQ(c.recno, 1u);
}

TEST(CdxTree, BulkBuildEqualsInsertedTreeAndUniqueKeepsFirst) {
  test::ScratchFolder dir;
  auto f = CdxFile::create(dir.file("B.CDX"));
  std::vector<KeyEntry> entries;
  for (std::uint32_t r = 1; r <= 20000; ++r)
    entries.push_back({idx::characterKey(std::to_string(r % 700), 5), r});
  CdxTag& all = f->addTag(textTag("ALL", 5), entries);
  CdxTag& uniq = f->addTag(textTag("UNIQ", 5, true), entries);
  all.verify();
  uniq.verify();
  EXPECT_EQ(all.entries().size(), 20000u);
  const auto u = uniq.entries();
  ASSERT_EQ(u.size(), 700u);
  for (const auto& e : u) EXPECT_EQ(e.recno, static_cast<std::uint32_t>(std::stoi(e.key) == 0 ? 700 : std::stoi(e.key)));
}

TEST(CdxTree, CursorMovesBothWaysAndSurvivesChanges) {
  test::ScratchFolder dir;
  auto f = CdxFile::create(dir.file("C.CDX"));
  std::vector<KeyEntry> entries;
  for (std::uint32_t r = 1; r <= 3000; ++r) entries.push_back({idx::characterKey(std::to_string(10000 + r), 8), r});
  CdxTag& tag = f->addTag(textTag("N", 8), entries);
  TagCursor c;
  ASSERT_TRUE(tag.last(c));
  EXPECT_EQ(c.recno, 3000u);
  int n = 1;
  while (tag.prev(c)) ++n;
  EXPECT_EQ(n, 3000);
  ASSERT_TRUE(tag.seek(idx::characterKey("11500", 8), c));
  EXPECT_EQ(c.recno, 1500u);
  // The entry under the cursor goes away: next lands on the following one.
  tag.remove(idx::characterKey("11500", 8), 1500);
  tag.remove(idx::characterKey("11501", 8), 1501);
  ASSERT_TRUE(tag.next(c));
  EXPECT_EQ(c.recno, 1502u);
  ASSERT_TRUE(tag.prev(c));
  EXPECT_EQ(c.recno, 1499u);
  // Soft seek past the end.
  EXPECT_FALSE(tag.seek("2", c));
}

TEST(CdxTree, TagsHaveCreationOrderAndTheDirectoryIsSortedByName) {
  test::ScratchFolder dir;
  {
    auto f = CdxFile::create(dir.file("Z.CDX"));
    f->addTag(textTag("ZipCode", 10), {});
    TagDefinition st = textTag("State", 3, true);
    f->addTag(st, {});
    TagDefinition ph = textTag("Phone_1", 14);
    ph.forExpr = "!Empty(DayPhone)";
    f->addTag(ph, {});
  }
  auto f = CdxFile::open(dir.file("Z.CDX"));
  ASSERT_EQ(f->tagCount(), 3);
  EXPECT_EQ(f->tag(1)->name(), "ZIPCODE");
  EXPECT_EQ(f->tag(2)->name(), "STATE");
  EXPECT_TRUE(f->tag(2)->definition().unique);
  EXPECT_EQ(f->tag(3)->definition().forExpr, "!Empty(DayPhone)");
  EXPECT_EQ(f->tag(3)->definition().keyExpr, "UPPER(Phone_1)");
  EXPECT_EQ(f->orderOf("state"), 2);
  EXPECT_EQ(f->tagNamesInDirectoryOrder(), (std::vector<std::string>{"PHONE_1", "STATE", "ZIPCODE"}));
  f->dropTag("STATE");
  EXPECT_EQ(f->tagCount(), 2);
  EXPECT_EQ(f->orderOf("ZIPCODE"), 1);
  EXPECT_EQ(f->orderOf("PHONE_1"), 2);
}

TEST(CdxTree, SecondHandleSeesChangesThroughTheCounter) {
  test::ScratchFolder dir;
  CdxFile::create(dir.file("S.CDX"))->addTag(textTag("K", 6), {});
  auto a = CdxFile::open(dir.file("S.CDX"), true);
  auto b = CdxFile::open(dir.file("S.CDX"), true);
  TagCursor c;
  EXPECT_FALSE(b->tag(1)->first(c));  // b caches the empty root
  for (std::uint32_t r = 1; r <= 2000; ++r) a->tag(1)->insert(idx::characterKey(std::to_string(r), 6), r);
  EXPECT_EQ(b->tag(1)->entries().size(), 2000u);
  ASSERT_TRUE(b->tag(1)->seek(idx::characterKey("1999", 6), c));
  EXPECT_EQ(c.recno, 1999u);
  a->tag(1)->remove(idx::characterKey("1999", 6), 1999);
  ASSERT_TRUE(b->tag(1)->seek(idx::characterKey("1999", 6), c));
  EXPECT_EQ(c.recno, 2u);  // "2" follows "1999" as text
  EXPECT_NE(a->changeCounter(), 0u);
}

// A tag dropped or replaced through one handle is never written through another that still
// holds it: its nodes may already belong to a new tag.
TEST(CdxTree, ATagDroppedElsewhereIsNotWrittenAnyMore) {
  for (const bool sameName : {false, true}) {
    test::ScratchFolder dir;
    std::vector<KeyEntry> entries;
    for (std::uint32_t r = 1; r <= 3000; ++r) entries.push_back({key24(static_cast<int>(r)), r});
    CdxFile::create(dir.file("D.CDX"))->addTag(textTag("OLD", 24), entries);
    auto a = CdxFile::open(dir.file("D.CDX"), true);
    auto b = CdxFile::open(dir.file("D.CDX"), true);
    CdxTag& stale = *b->tag(1);
    TagCursor c;
    ASSERT_TRUE(stale.first(c));
    a->dropTag("OLD");
    TagDefinition replacement = textTag(sameName ? "OLD" : "NEW", 24);
    replacement.keyExpr = "LOWER(NAME)";
    CdxTag& fresh = a->addTag(replacement, entries);
    try {
      stale.insert(key24(5000), 5000);
      ADD_FAILURE() << "wrote through a dropped tag";
    } catch (const tables::TableError& e) {
      EXPECT_EQ(e.code(), tables::TableErrc::CorruptHeader);
    }
    EXPECT_NO_THROW(fresh.verify());
    EXPECT_EQ(fresh.entries().size(), 3000u);
    ASSERT_EQ(b->tagCount(), 1);
    EXPECT_EQ(b->tag(1)->entries().size(), 3000u);
  }
}

TEST(CdxTree, TwoWritingHandlesKeepEachOthersEntries) {
  test::ScratchFolder dir;
  CdxFile::create(dir.file("W.CDX"))->addTag(textTag("K", 8), {});
  auto a = CdxFile::open(dir.file("W.CDX"), true);
  auto b = CdxFile::open(dir.file("W.CDX"), true);
  Model model;
  for (std::uint32_t r = 1; r <= 6000; ++r) {
    CdxFile& f = (r % 7 < 3) ? *a : *b;  // runs of changes from each handle, splits on both sides
    const std::string k = idx::characterKey(std::to_string(r * 7919 % 10007), 8);
    f.tag(1)->insert(k, r);
    model.insert({k, r});
    if (r % 5 == 0) {
      const std::string old = idx::characterKey(std::to_string((r - 3) * 7919 % 10007), 8);
      ASSERT_TRUE(((r % 2) ? *a : *b).tag(1)->remove(old, r - 3));
      model.erase({old, r - 3});
    }
  }
  a->tag(1)->verify();
  expectEquals(*a->tag(1), model);
  expectEquals(*b->tag(1), model);
  auto c = CdxFile::open(dir.file("W.CDX"), false);
  c->tag(1)->verify();
  expectEquals(*c->tag(1), model);
}

TEST(CdxTree, CorruptFilesGiveTypedErrors) {
  test::ScratchFolder dir;
  EXPECT_THROW(CdxFile::open(dir.file("none.cdx")), idx::MissingIndexError);
  dir.write("short.cdx", std::string(100, 'x'));
  EXPECT_THROW(CdxFile::open(dir.file("short.cdx")), idx::CorruptIndexError);
  dir.write("junk.cdx", std::string(4096, '\x7f'));
  EXPECT_THROW(CdxFile::open(dir.file("junk.cdx")), idx::CorruptIndexError);
  // A valid file whose tag root points into nowhere.
  {
    auto f = CdxFile::create(dir.file("bad.cdx"));
    f->addTag(textTag("K", 6), {{idx::characterKey("a", 6), 1}});
  }
  std::string bytes = test::ScratchFolder::read(dir.file("bad.cdx"));
  const auto header = static_cast<std::size_t>(CdxFile::open(dir.file("bad.cdx"))->tag(1)->headerOffset());
  bytes[header] = '\x10';
  bytes[header + 1] = '\x7f';
  dir.write("bad.cdx", bytes);
  EXPECT_THROW(CdxFile::open(dir.file("bad.cdx")), idx::CorruptIndexError);
}

}  // namespace
}  // namespace vt::cdx
