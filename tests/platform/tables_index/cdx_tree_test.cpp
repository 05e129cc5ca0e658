// The compact B-tree on its own: (key, record number) pairs in, the same pairs out in order,
// through splits, removals, reopening and a second handle.
//
// And against a sorted model under random inserts, removals and key changes (a removal and an
// insert for one record, as a save that changes a key makes them), with key shapes that reach
// every path of the node code: keys of every length up to the largest, long shared prefixes,
// trailing fill bytes (blank and NUL), runs of equal keys, record numbers that widen the leaf
// entries, leaves packed full by a build and leaves half full after splits, nodes emptied and the
// root grown and collapsed. Each shape runs on a file held alone (pages written at the end of each
// change) and on a shared one (pages written at once); the tree is compared with the model and
// checked whole at intervals and once more after reopening.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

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

using KeyFn = std::function<std::string(std::mt19937&)>;

struct Shape {
  const char* name;
  int keyLength;
  char trail;
  KeyFn key;
  // Record numbers are drawn up to here (more than the records there are at once); past 255 and
  // past 65,535 the entries of the longest keys widen.
  std::uint32_t highestRecno;
};

// A key of `length` bytes: `text` filled with `trail`.
std::string filled(std::string text, int length, char trail) {
  text.resize(static_cast<std::size_t>(length), trail);
  return text;
}

std::string digits(std::mt19937& rng, int n, int spread) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % static_cast<unsigned>(spread));
  return s;
}

std::vector<Shape> shapes() {
  return {
      // A person code and a date, as the schedule's tags key them: a few persons, a few hundred
      // days, now and then a day not yet given (the trailing blanks of a record being written)
      // or a retired record's key.
      {"person and date", 16, ' ',
       [](std::mt19937& rng) {
         static const char* persons[] = {"A", "ANN", "BOB", "BOBBY", "C1", "ZED"};
         const std::string person = filled(persons[rng() % 6], 8, ' ');
         switch (rng() % 10) {
           case 0: return filled(person, 16, ' ');
           case 1: return filled("\x13" "Deleted\x13" "Deleted", 16, ' ');
           case 2: return filled("", 16, ' ');
           default: return person + "2024" + digits(rng, 1, 2) + digits(rng, 1, 3) + digits(rng, 2, 4);
         }
       },
       70000},
      // Blanks inside keys as well as at their ends, a few letters: keys that share their blanks
      // with the next one and keys that end in them meet all the time.
      {"blanks inside and at the end", 16, ' ',
       [](std::mt19937& rng) {
         std::string k;
         for (unsigned n = rng() % 4; n > 0; --n) k += "ABCD"[rng() % 4];
         k += std::string(rng() % 13, ' ');
         for (unsigned n = rng() % 3; n > 0; --n) k += static_cast<char>('0' + rng() % 10);
         return filled(k, 16, ' ');
       },
       20000},
      // Names of the client table: long shared prefixes, blank tails of every length.
      {"names", 24, ' ',
       [](std::mt19937& rng) {
         static const char* last[] = {"SMITH", "SMITHSON", "SMYTHE", "S", ""};
         std::string k = last[rng() % 5];
         if (rng() % 4 != 0) k += ", " + std::string(1 + rng() % 12, static_cast<char>('A' + rng() % 3));
         return filled(k, 24, ' ');
       },
       20000},
      // The largest keys: two to a leaf at most, so a key that shares nothing with its neighbours
      // among keys that share long prefixes needs a leaf of its own.
      {"longest keys", kMaxKeyLength, ' ',
       [](std::mt19937& rng) {
         const int group = static_cast<int>(rng() % 4);
         if (group == 3) return filled(digits(rng, static_cast<int>(1 + rng() % kMaxKeyLength), 10), kMaxKeyLength, ' ');
         std::string k(200, static_cast<char>('K' + group));
         k += digits(rng, static_cast<int>(rng() % 41), 3);
         return filled(k, kMaxKeyLength, ' ');
       },
       20000},
      // Keys near the largest with NUL tails (number and date keys fill with NUL).
      {"long keys with NUL tails", 200, '\0',
       [](std::mt19937& rng) {
         std::string k(static_cast<std::size_t>(rng() % 3) * 60, 'N');
         k += digits(rng, static_cast<int>(rng() % 60), 2);
         return filled(k, 200, '\0');
       },
       70000},
      // Short keys, mostly equal: long runs of one key whose record numbers order them.
      {"runs of equal keys", 4, ' ', [](std::mt19937& rng) { return filled(digits(rng, static_cast<int>(rng() % 3), 3), 4, ' '); },
       3000000},
  };
}

TEST(CdxTreeModel, RandomInsertsRemovesAndKeyChangesMatchASortedModel) {
  for (const Shape& shape : shapes()) {
    for (const bool shared : {false, true}) {
      SCOPED_TRACE(std::string(shape.name) + (shared ? ", shared" : ", held alone"));
      test::ScratchFolder dir;
      std::mt19937 rng(static_cast<unsigned>(shape.keyLength * 31 + (shared ? 1 : 0)));
      TagDefinition def;
      def.name = "K";
      def.keyExpr = "K";
      def.keyLength = shape.keyLength;
      def.trail = shape.trail;
      // The key each record has now (a record has one entry, as in a tag without a condition).
      std::vector<std::pair<std::uint32_t, std::string>> records;
      Model model;
      std::set<std::uint32_t> used;
      const auto newRecno = [&] {
        for (;;) {
          const std::uint32_t r = 1 + rng() % shape.highestRecno;
          if (used.insert(r).second) return r;
        }
      };
      // A built start: leaves packed as full as they go.
      std::vector<KeyEntry> built;
      for (int i = 0; i < 600; ++i) {
        const std::uint32_t r = newRecno();
        const std::string k = shape.key(rng);
        built.push_back({k, r});
        records.emplace_back(r, k);
        model.insert({k, r});
      }
      {
        auto created = CdxFile::create(dir.file("M.CDX"));
        created->addTag(def, built);
      }
      auto f = CdxFile::open(dir.file("M.CDX"), shared);
      CdxTag* tag = f->tag(1);
      tag->setTrail(shape.trail);
      ASSERT_NO_THROW(tag->verify());
      expectEquals(*tag, model);
      for (int op = 1; op <= 6000; ++op) {
        const unsigned what = rng() % 10;
        // Grows at first, shrinks to nothing in the middle, grows again: nodes emptied, the root
        // collapsed and grown anew.
        const bool shrinking = op > 2000 && op <= 3500;
        if (records.empty() || (!shrinking && what < 4)) {
          const std::uint32_t r = newRecno();
          const std::string k = shape.key(rng);
          ASSERT_NO_THROW(tag->insert(k, r)) << "insert at op " << op;
          records.emplace_back(r, k);
          model.insert({k, r});
        } else if (shrinking || what < 6) {
          const std::size_t at = rng() % records.size();
          const auto [r, k] = records[at];
          bool removed = false;
          ASSERT_NO_THROW(removed = tag->remove(k, r)) << "removal at op " << op;
          ASSERT_TRUE(removed) << "op " << op;
          model.erase({k, r});
          used.erase(r);
          records[at] = records.back();
          records.pop_back();
        } else {
          // A key change: the old entry out and the new one in, in one change of the file.
          std::pair<std::uint32_t, std::string>& rec = records[rng() % records.size()];
          const std::string k = shape.key(rng);
          {
            idx::LockedIndex::WriteScope scope(*f);
            ASSERT_NO_THROW(tag->remove(rec.second, rec.first)) << "change at op " << op;
            ASSERT_NO_THROW(tag->insert(k, rec.first)) << "change at op " << op;
          }
          model.erase({rec.second, rec.first});
          model.insert({k, rec.first});
          rec.second = k;
        }
        if (op % 500 == 0) {
          SCOPED_TRACE("after op " + std::to_string(op));
          std::uint64_t entries = 0;
          ASSERT_NO_THROW(entries = tag->verify());
          EXPECT_EQ(entries, model.size());
          expectEquals(*tag, model);
        }
      }
      f.reset();
      auto again = CdxFile::open(dir.file("M.CDX"), false);
      again->tag(1)->setTrail(shape.trail);
      ASSERT_NO_THROW(again->tag(1)->verify());
      expectEquals(*again->tag(1), model);
    }
  }
}

// The leaves the cases above reach by chance, made on purpose: each starts as one leaf built as
// full as it goes.
TEST(CdxTreeModel, ChangesThatOverfillALeafSplitIt) {
  struct Case {
    const char* what;
    int keyLength;
    std::vector<std::string> start;
    std::vector<std::pair<bool, std::string>> then;  // insert (true) or remove (false), in order
  };
  // Taken out, a key with a long blank tail leaves the key after it to store the bytes the two
  // shared: the leaf grows by more than the entry it lost.
  Case tail{"a key with a long blank tail taken out", 16, {filled("0", 16, ' '), filled("ANN", 16, ' '),
                                                            filled("ANN", 15, ' ') + "X"}, {}};
  tail.then = {{false, tail.start[1]}};
  // A long key that shares nothing with its neighbours, among long keys that share long prefixes.
  const auto longKey = [](char c, const std::string& end) { return filled(std::string(200, c) + end, kMaxKeyLength, ' '); };
  Case lone{"a lone long key among long keys", kMaxKeyLength, {longKey('A', "1"), longKey('A', "2"), longKey('C', "1"),
                                                                longKey('C', "2")},
            {{true, std::string(kMaxKeyLength, 'B')}, {false, longKey('A', "2")}, {true, longKey('A', "3")}}};
  for (Case* c : {&tail, &lone}) {
    // Filled up with keys after the others until the next would not fit.
    Node leaf;
    leaf.keyLength = c->keyLength;
    for (const std::string& k : c->start) {
      leaf.keys += k;
      leaf.recnos.push_back(static_cast<std::uint32_t>(leaf.recnos.size() + 1));
    }
    for (int n = 1;; ++n) {
      Node more = leaf;
      more.keys += filled("ZZ" + std::to_string(100000 + n), c->keyLength, ' ');
      more.recnos.push_back(static_cast<std::uint32_t>(more.recnos.size() + 1));
      if (leafBytes(more, ' ') > kLeafSpace) break;
      leaf = more;
    }
    for (int i = static_cast<int>(c->start.size()); i < leaf.count(); ++i) c->start.emplace_back(leaf.key(i));
  }
  for (const Case* c : {&tail, &lone}) {
    SCOPED_TRACE(c->what);
    for (const bool shared : {false, true}) {
      test::ScratchFolder dir;
      TagDefinition def;
      def.name = "K";
      def.keyExpr = "K";
      def.keyLength = c->keyLength;
      Model model;
      std::vector<KeyEntry> start;
      std::uint32_t recno = 0;
      for (const std::string& k : c->start) {
        start.push_back({k, ++recno});
        model.insert({k, recno});
      }
      CdxFile::create(dir.file("L.CDX"))->addTag(def, start);
      auto f = CdxFile::open(dir.file("L.CDX"), shared);
      CdxTag& tag = *f->tag(1);
      for (const auto& [insert, k] : c->then) {
        if (insert) {
          ASSERT_NO_THROW(tag.insert(k, ++recno));
          model.insert({k, recno});
          continue;
        }
        const auto at = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == k; });
        ASSERT_NE(at, model.end());
        bool removed = false;
        ASSERT_NO_THROW(removed = tag.remove(k, at->second));
        EXPECT_TRUE(removed);
        model.erase(at);
      }
      ASSERT_NO_THROW(tag.verify());
      expectEquals(tag, model);
      f.reset();
      auto again = CdxFile::open(dir.file("L.CDX"), false);
      ASSERT_NO_THROW(again->tag(1)->verify());
      expectEquals(*again->tag(1), model);
    }
  }
}

}  // namespace
}  // namespace vt::cdx
