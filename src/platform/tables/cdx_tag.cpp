// The B+-tree of one tag: descending by (key, record number), cursor movement along the leaf
// chain, and insert/remove with node splits, empty-node removal and root growth and collapse.
// Interior entries always carry their child's highest (key, record number), so a lookup goes to
// the first child whose highest entry is not below the target.

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/tables/cdx_file.h"

namespace vt::cdx {

using idx::CorruptIndexError;

void CdxTag::setTrail(char trail) {
  if (def_.trail == trail) return;
  def_.trail = trail;
  // Nodes a change holds back stay (they are not yet in the file).
  file_.cache_.dropUnheld();
  ++file_.generation_;
}

void CdxTag::ensureLive() const {
  if (dropped_)
    throw idx::CorruptIndexError("index file " + file_.name() + ": tag " + def_.name +
                                 " was removed or replaced; open the index again");
}

const Node& CdxTag::node(std::uint32_t offset) {
  ensureLive();
  return file_.readNode(offset, def_.keyLength, def_.trail);
}

int CdxTag::compare(std::string_view entryKey, std::uint32_t entryRec, const Target& t) const {
  const int c = std::memcmp(entryKey.data(), t.key.data(), t.key.size());
  if (c != 0 || !t.withRecno) return c;
  return entryRec < t.recno ? -1 : entryRec > t.recno ? 1 : 0;
}

int CdxTag::lowerBound(const Node& n, const Target& t) const {
  const char* keys = n.keys.data();
  const std::size_t width = static_cast<std::size_t>(n.keyLength);
  // The entries are counted by their keys, which sit beside the key block's address in the node:
  // the record numbers (further on in it, and in a block of their own) are read only where keys tie.
  assert(n.keys.size() == width * n.recnos.size());
  const std::size_t bytes = n.keys.size();
  int lo = 0, hi = static_cast<int>(bytes / width);
  // A node's keys are one block of a few cache lines, of which a search reads one after the other
  // at places it cannot know before: asked for together, they arrive in the time of one. Nodes of
  // a large tag are seldom still in the cache when a key goes in at a random place. An interior
  // node's children are asked for with them (the way down reads one of them next), and a leaf's
  // record numbers where an entry is to go in (the insert reads them all).
  for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(keys + at);
  if (!n.isLeaf()) {
    if (!n.children.empty()) __builtin_prefetch(n.children.data() + n.children.size() / 2);
  } else if (t.withRecno) {
    const char* recnos = reinterpret_cast<const char*>(n.recnos.data());
    for (std::size_t at = 0; at < n.recnos.size() * sizeof(std::uint32_t); at += 64) __builtin_prefetch(recnos + at);
  }
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    int c = std::memcmp(keys + static_cast<std::size_t>(mid) * width, t.key.data(), t.key.size());
    if (c == 0 && t.withRecno) {
      const std::uint32_t r = n.recnos[static_cast<std::size_t>(mid)];
      c = r < t.recno ? -1 : r > t.recno ? 1 : 0;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

std::vector<CdxTag::Step> CdxTag::descend(const Target& t) {
  std::vector<Step> path;
  path.reserve(4);  // the depth of a tree of a hundred thousand keys, in one allocation
  std::uint32_t off = root_;
  for (int depth = 0;; ++depth) {
    if (depth > 32) throw file_.damage("tag " + def_.name + ": tree too deep (a loop?)");
    const Node& n = node(off);
    int i = lowerBound(n, t);
    if (n.isLeaf()) {
      path.push_back({off, i});
      return path;
    }
    if (n.count() == 0) throw file_.damage("tag " + def_.name + ": empty interior node");
    if (i == n.count()) i = n.count() - 1;
    path.push_back({off, i});
    off = n.children[i];
  }
}

namespace {

void fill(TagCursor& c, const Node& n, int i, std::uint64_t generation) {
  c.leaf = n.offset;
  c.index = i;
  c.key.assign(n.key(i));
  c.recno = n.recnos[i];
  c.generation = generation;
}

}  // namespace

bool CdxTag::settle(TagCursor& c, std::uint32_t leaf, int index) {
  // Crossing to a neighbour leaf must go on in key order: a sibling link that leads back (a
  // damaged file) would otherwise make every walk along the chain run for ever.
  std::string edgeKey;
  std::uint32_t edgeRec = 0;
  int crossed = 0;  // 1 to the right, -1 to the left
  auto loops = [&] { return file_.damage("tag " + def_.name + ": leaf chain loops or is out of order"); };
  const std::uint64_t maxSteps = file_.fileSize_ / kNodeSize + 2;
  for (std::uint64_t steps = 0;; ++steps) {
    if (steps > maxSteps) throw loops();
    const Node& n = node(leaf);
    if (!n.isLeaf()) throw file_.damage("tag " + def_.name + ": leaf chain reaches an interior node");
    if (crossed != 0 && n.count() > 0) {
      const int at = crossed > 0 ? 0 : n.count() - 1;
      const int cmp = n.key(at).compare(edgeKey);
      const bool inOrder = crossed > 0 ? (cmp > 0 || (cmp == 0 && n.recnos[at] > edgeRec))
                                       : (cmp < 0 || (cmp == 0 && n.recnos[at] < edgeRec));
      if (!inOrder) throw loops();
      crossed = 0;
    }
    if (index < 0) {
      if (n.left == kNone) break;
      if (n.count() > 0) {
        edgeKey.assign(n.key(0));
        edgeRec = n.recnos.front();
        crossed = -1;
      }
      leaf = n.left;
      index = node(leaf).count() - 1;
      continue;
    }
    if (index < n.count()) {
      fill(c, n, index, file_.generation_);
      return true;
    }
    if (n.right == kNone) break;
    if (n.count() > 0) {
      edgeKey.assign(n.key(n.count() - 1));
      edgeRec = n.recnos.back();
      crossed = 1;
    }
    leaf = n.right;
    index = 0;
  }
  c.clear();
  return false;
}

std::uint32_t CdxTag::firstLeaf() {
  std::uint32_t off = root_;
  for (int depth = 0;; ++depth) {
    if (depth > 32) throw file_.damage("tag " + def_.name + ": tree too deep");
    const Node& n = node(off);
    if (n.isLeaf()) return off;
    if (n.count() == 0) throw file_.damage("tag " + def_.name + ": empty interior node");
    off = n.children.front();
  }
}

bool CdxTag::first(TagCursor& c) {
  return file_.read([&] { return settle(c, firstLeaf(), 0); });
}

bool CdxTag::last(TagCursor& c) {
  return file_.read([&] {
    std::uint32_t off = root_;
    for (int depth = 0;; ++depth) {
      if (depth > 32) throw file_.damage("tag " + def_.name + ": tree too deep");
      const Node& n = node(off);
      if (n.isLeaf()) return settle(c, off, n.count() - 1);
      if (n.count() == 0) throw file_.damage("tag " + def_.name + ": empty interior node");
      off = n.children.back();
    }
  });
}

std::uint64_t CdxTag::entryCount() {
  return file_.read([&] {
    // Every change of the tree, and every look that found another handle's, moves the generation.
    if (countedIn_ == file_.generation_) return counted_;
    const std::uint64_t generation = file_.generation_;
    std::uint32_t off = firstLeaf();
    // The leaves not decoded yet are counted by their headers, read a run of pages at a time: a
    // tag built in one go lies in the file leaf after leaf.
    constexpr std::size_t kRun = 64 * kNodeSize;
    std::vector<unsigned char> run(kRun);
    std::uint64_t runAt = 0, runEnd = 0;
    const std::uint64_t size = file_.io_->size();
    std::uint64_t total = 0;
    for (std::uint64_t leaves = 0; off != kNone; ++leaves) {
      if (leaves > size / kNodeSize) throw file_.damage("tag " + def_.name + ": leaf chain loops");
      if (const Node* cached = file_.cache_.find(off)) {
        if (!cached->isLeaf()) throw file_.damage("tag " + def_.name + ": leaf chain reaches an interior node");
        total += static_cast<std::uint64_t>(cached->count());
        off = cached->right;
        continue;
      }
      if (off % kNodeSize != 0 || off < kHeaderSize || off + kNodeSize > size) throw file_.outsideTheFile(off);
      if (off < runAt || off + kNodeSize > runEnd) {
        file_.beforeDiskRead();
        runAt = off;
        runEnd = std::min<std::uint64_t>(size, off + kRun);
        file_.io_->read(runAt, run.data(), static_cast<std::size_t>(runEnd - runAt));
      }
      const unsigned char* header = run.data() + (off - runAt);
      if ((idx::getLe16(header) & kAttrLeaf) == 0)
        throw file_.damage("tag " + def_.name + ": leaf chain reaches an interior node");
      total += idx::getLe16(header + 2);
      off = idx::getLe32(header + 8);
    }
    countedIn_ = generation;
    counted_ = total;
    return total;
  });
}

bool CdxTag::seek(std::string_view key, TagCursor& c, std::uint32_t recno) {
  return file_.read([&] {
    const Target t{key.substr(0, static_cast<std::size_t>(def_.keyLength)), recno, recno != 0};
    const std::vector<Step> path = descend(t);
    return settle(c, path.back().offset, path.back().index);
  });
}

bool CdxTag::next(TagCursor& c) {
  if (!c.valid()) return false;
  return file_.read([&] {
    if (c.generation == file_.generation_) return settle(c, c.leaf, c.index + 1);
    // The tree changed since the cursor was placed: find its entry again.
    const std::string key = c.key;
    const Target t{key, c.recno, true};
    const Step at = descend(t).back();
    const Node& n = node(at.offset);
    const bool same = at.index < n.count() && compare(n.key(at.index), n.recnos[at.index], t) == 0;
    return settle(c, at.offset, same ? at.index + 1 : at.index);
  });
}

bool CdxTag::prev(TagCursor& c) {
  if (!c.valid()) return false;
  return file_.read([&] {
    if (c.generation == file_.generation_) return settle(c, c.leaf, c.index - 1);
    const std::string key = c.key;
    const Step at = descend(Target{key, c.recno, true}).back();
    return settle(c, at.offset, at.index - 1);
  });
}

int CdxTag::stepIfFresh(TagCursor& c, bool forward) {
  if (!c.valid()) return -1;
  return file_.read([&] {
    if (c.generation != file_.generation_) return -1;
    return settle(c, c.leaf, forward ? c.index + 1 : c.index - 1) ? 1 : 0;
  });
}

std::size_t CdxTag::nextRun(TagCursor& c, std::size_t max, KeyBlock& out) {
  std::size_t n = 0;
  while (n < max && c.valid()) {
    if (c.generation == file_.generation_) {
      const Node& leaf = node(c.leaf);
      const int from = c.index + 1;
      const int take = static_cast<int>(std::min<std::size_t>(max - n, static_cast<std::size_t>(std::max(0, leaf.count() - from))));
      if (take > 0) {
        for (int i = from; i < from + take; ++i) out.add(leaf.key(i), leaf.recnos[i]);
        fill(c, leaf, from + take - 1, file_.generation_);
        n += static_cast<std::size_t>(take);
        continue;
      }
    }
    // Across to the next leaf (with the chain's order checks), or the tree changed: one step.
    if (!next(c)) break;
    out.add(c.key, c.recno);
    ++n;
  }
  return n;
}

bool CdxTag::containsKey(std::string_view key) {
  TagCursor c;
  return seek(key, c) && c.key == key;
}

std::vector<KeyEntry> CdxTag::entries() {
  std::vector<KeyEntry> out;
  TagCursor c;
  for (bool ok = first(c); ok; ok = next(c)) out.push_back({c.key, c.recno});
  return out;
}

void CdxTag::setRoot(std::uint32_t offset) {
  root_ = offset;
  file_.writeHeaderField(header_, 0, offset);
}

void CdxTag::unlinkNode(const Node& n) {
  if (n.left != kNone) {
    Node l = node(n.left);
    l.right = n.right;
    file_.writeNode(l, def_.trail);
  }
  if (n.right != kNone) {
    Node r = node(n.right);
    r.left = n.left;
    file_.writeNode(r, def_.trail);
  }
}

namespace {

Node slice(const Node& n, int from, int to) {
  Node s;
  s.attr = n.attr;
  s.keyLength = n.keyLength;
  const std::size_t k = static_cast<std::size_t>(n.keyLength);
  s.keys = n.keys.substr(from * k, (to - from) * k);
  s.recnos.assign(n.recnos.begin() + from, n.recnos.begin() + to);
  if (!n.isLeaf()) s.children.assign(n.children.begin() + from, n.children.begin() + to);
  return s;
}

bool fits(const Node& n, char trail) {
  return n.isLeaf() ? leafBytes(n, trail) <= kLeafSpace : n.count() <= interiorCapacity(n.keyLength);
}

}  // namespace

std::vector<int> CdxTag::cutsFor(const Node& n, int target) const {
  // Whether the entries before a cut, and those from it on, fit a node of their own: for a leaf
  // worked out for every cut in one pass each way, since an entry's stored bytes depend only on
  // the entry before it, except where a piece begins and its first key is stored whole.
  const int count = n.count();
  std::vector<char> headFits(static_cast<std::size_t>(count) + 1, 0), tailFits(static_cast<std::size_t>(count) + 1, 0);
  if (n.isLeaf()) {
    std::vector<std::size_t> stored(static_cast<std::size_t>(count)), whole(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      whole[i] = storedKeyBytes({}, n.key(i), def_.trail);
      stored[i] = i == 0 ? whole[i] : storedKeyBytes(n.key(i - 1), n.key(i), def_.trail);
    }
    std::size_t keyBytes = 0;
    std::uint32_t maxRecno = 0;
    for (int m = 1; m <= count; ++m) {
      keyBytes += stored[m - 1];
      maxRecno = std::max(maxRecno, n.recnos[m - 1]);
      headFits[m] = static_cast<std::size_t>(m) * leafEntryBytes(def_.keyLength, maxRecno) + keyBytes <= kLeafSpace;
    }
    keyBytes = 0;  // the stored bytes of the entries after m
    maxRecno = 0;
    for (int m = count - 1; m >= 0; --m) {
      maxRecno = std::max(maxRecno, n.recnos[m]);
      tailFits[m] =
          static_cast<std::size_t>(count - m) * leafEntryBytes(def_.keyLength, maxRecno) + whole[m] + keyBytes <= kLeafSpace;
      keyBytes += stored[m];
    }
  } else {
    const int capacity = interiorCapacity(def_.keyLength);
    for (int m = 0; m <= count; ++m) {
      headFits[m] = m <= capacity;
      tailFits[m] = count - m <= capacity;
    }
  }
  int best = -1;
  for (int m = 1; m < count; ++m)
    if (headFits[m] && tailFits[m] && (best < 0 || std::abs(m - target) < std::abs(best - target))) best = m;
  if (best > 0) return {best};
  // No two pieces hold the entries: as many as it takes, each as full as it goes.
  std::vector<int> cuts;
  for (int from = 0;;) {
    int to = from + 1;
    while (to < count && fits(slice(n, from, to + 1), def_.trail)) ++to;
    if (to >= count) return cuts;
    cuts.push_back(to);
    from = to;
  }
}

std::vector<CdxTag::Sep> CdxTag::splitAndWrite(Node& n, bool appendAtEnd) {
  std::vector<int> bounds{0};
  for (int cut : cutsFor(n, appendAtEnd ? n.count() - 1 : n.count() / 2)) bounds.push_back(cut);
  bounds.push_back(n.count());
  std::vector<Node> pieces;
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    pieces.push_back(slice(n, bounds[k], bounds[k + 1]));
    if (!fits(pieces.back(), def_.trail)) throw idx::IndexError("tag " + def_.name + ": keys too long to split a node");
  }
  // The first piece stays where the node was; the others go to new places, linked in between.
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    Node& p = pieces[k];
    p.attr = static_cast<std::uint16_t>(n.attr & ~kAttrRoot);
    p.offset = k == 0 ? n.offset : file_.allocate();
    p.left = k == 0 ? n.left : pieces[k - 1].offset;
    if (k > 0) pieces[k - 1].right = p.offset;
  }
  pieces.back().right = n.right;
  if (n.right != kNone) {
    Node r = node(n.right);
    r.left = pieces.back().offset;
    file_.writeNode(r, def_.trail);
  }
  std::vector<Sep> seps;
  for (Node& p : pieces) {
    seps.push_back({std::string(p.key(p.count() - 1)), p.recnos.back(), p.offset});
    file_.writeNode(std::move(p), def_.trail);
  }
  return seps;
}

void CdxTag::propagate(std::vector<Step>& path, std::vector<Sep> repl, std::size_t level) {
  // `repl` replaces the entry path[level].index of the interior node path[level]; level ==
  // path.size() stands for "above the root".
  constexpr std::size_t kAboveRoot = static_cast<std::size_t>(-1);
  for (std::size_t lv = level;; --lv) {
    if (lv == kAboveRoot) {
      if (repl.size() == 1) {
        if (repl[0].child != root_) setRoot(repl[0].child);
        return;
      }
      Node r;
      r.offset = file_.allocate();
      r.keyLength = def_.keyLength;
      if (repl.empty()) {
        r.attr = kAttrRoot | kAttrLeaf;
      } else {
        r.attr = kAttrRoot;
        for (const Sep& s : repl) {
          r.keys += s.key;
          r.recnos.push_back(s.recno);
          r.children.push_back(s.child);
        }
        if (!fits(r, def_.trail)) {
          // More pieces below than one node holds: they get a level of their own first.
          repl = splitAndWrite(r, false);
          ++lv;  // and the new level is above the root again
          continue;
        }
      }
      file_.writeNode(r, def_.trail);
      setRoot(r.offset);
      return;
    }
    Node n = node(path[lv].offset);
    const int i = path[lv].index;
    if (repl.size() == 1 && n.children[i] == repl[0].child && n.recnos[i] == repl[0].recno &&
        n.key(i) == repl[0].key)
      return;
    const bool wasLast = i == n.count() - 1;
    const std::size_t k = static_cast<std::size_t>(def_.keyLength);
    n.keys.erase(i * k, k);
    n.recnos.erase(n.recnos.begin() + i);
    n.children.erase(n.children.begin() + i);
    for (std::size_t j = 0; j < repl.size(); ++j) {
      n.keys.insert((i + j) * k, repl[j].key);
      n.recnos.insert(n.recnos.begin() + i + static_cast<long>(j), repl[j].recno);
      n.children.insert(n.children.begin() + i + static_cast<long>(j), repl[j].child);
    }
    if (n.count() == 0) {
      if (n.isRoot()) {
        n.attr = static_cast<std::uint16_t>((n.attr & ~kAttrKind) | kAttrRoot | kAttrLeaf);
        file_.writeNode(n, def_.trail);
        return;
      }
      unlinkNode(n);
      file_.release(n.offset);
      repl.clear();
      continue;
    }
    if (n.count() > interiorCapacity(def_.keyLength)) {
      repl = splitAndWrite(n, wasLast && repl.size() >= 2 && n.right == kNone);
      continue;
    }
    if (n.isRoot() && n.count() == 1) {
      // A root with one child hands the root role down.
      Node child = node(n.children[0]);
      child.attr |= kAttrRoot;
      file_.writeNode(child, def_.trail);
      setRoot(child.offset);
      file_.release(n.offset);
      return;
    }
    file_.writeNode(n, def_.trail);
    if (n.isRoot() || !wasLast) return;
    repl = {{std::string(n.key(n.count() - 1)), n.recnos.back(), n.offset}};
  }
}

void CdxTag::insert(std::string_view key, std::uint32_t recno) {
  if (static_cast<int>(key.size()) != def_.keyLength)
    throw idx::IndexError("key for tag " + def_.name + " has the wrong length");
  CdxFile::WriteScope scope(file_);
  std::vector<Step> path = descend(Target{key, recno, true});
  const std::uint32_t at = path.back().offset;
  const int i = path.back().index;
  const Node& found = node(at);
  // An entry is there once: a change another station made while this one rebuilt the tag may
  // arrive for an entry the rebuild already holds.
  if (i < found.count() && found.recnos[i] == recno && found.key(i) == key) return;
  // The stored key bytes follow the insert: the new key after its predecessor, and the key it
  // comes before now after the new one.
  std::size_t keyBytes = found.keyBytes != kUnknownBytes ? found.keyBytes : leafKeyBytes(found, def_.trail);
  const std::string_view before = i > 0 ? found.key(i - 1) : std::string_view();
  keyBytes += storedKeyBytes(before, key, def_.trail);
  if (i < found.count())
    keyBytes = keyBytes - storedKeyBytes(before, found.key(i), def_.trail) + storedKeyBytes(key, found.key(i), def_.trail);
  std::uint32_t maxRecno = recno;
  for (std::uint32_t r : found.recnos) maxRecno = std::max(maxRecno, r);
  const bool fitsAfter =
      static_cast<std::size_t>(found.count() + 1) * leafEntryBytes(def_.keyLength, maxRecno) + keyBytes <= kLeafSpace;
  const bool isLast = i == found.count();
  const std::size_t parent = path.size() - 2;  // wraps to "above the root" for a root leaf
  const std::size_t k = static_cast<std::size_t>(def_.keyLength);
  if (fitsAfter) {
    // A leaf held back (a change of a file held alone) takes the entry where it is cached.
    if (Node* held = file_.changeInPlace(at, def_.trail)) {
      held->keys.insert(i * k, key);
      held->recnos.insert(held->recnos.begin() + i, recno);
      held->keyBytes = keyBytes;
      assert(fits(*held, def_.trail));
      if (isLast && !held->isRoot()) propagate(path, {{std::string(key), recno, at}}, parent);
      return;
    }
  }
  Node leaf = found;
  leaf.keys.insert(i * k, key);
  leaf.recnos.insert(leaf.recnos.begin() + i, recno);
  leaf.keyBytes = keyBytes;
  if (fitsAfter) {
    const bool raise = isLast && !leaf.isRoot();
    file_.writeNode(std::move(leaf), def_.trail);
    if (raise) propagate(path, {{std::string(key), recno, at}}, parent);
    return;
  }
  propagate(path, splitAndWrite(leaf, isLast && leaf.right == kNone), parent);
}

bool CdxTag::remove(std::string_view key, std::uint32_t recno) {
  if (static_cast<int>(key.size()) != def_.keyLength) return false;
  CdxFile::WriteScope scope(file_);
  std::vector<Step> path = descend(Target{key, recno, true});
  Node leaf = node(path.back().offset);
  const int i = path.back().index;
  if (i >= leaf.count() || leaf.recnos[i] != recno || leaf.key(i) != key) return false;
  const bool wasLast = i == leaf.count() - 1;
  const std::size_t k = static_cast<std::size_t>(def_.keyLength);
  leaf.keys.erase(i * k, k);
  leaf.recnos.erase(leaf.recnos.begin() + i);
  leaf.keyBytes = kUnknownBytes;
  const std::size_t parent = path.size() - 2;
  if (leaf.count() > 0 && !fits(leaf, def_.trail)) {
    // The key after the one taken out is now stored after the one before it, and may share
    // fewer bytes with it than with the one it followed (a key whose tail was fill bytes): the
    // leaf can outgrow its node by losing an entry.
    propagate(path, splitAndWrite(leaf, false), parent);
    return true;
  }
  if (leaf.isRoot()) {
    file_.writeNode(leaf, def_.trail);
    return true;
  }
  if (leaf.count() == 0) {
    unlinkNode(leaf);
    file_.release(leaf.offset);
    propagate(path, {}, parent);
    return true;
  }
  file_.writeNode(leaf, def_.trail);
  if (wasLast)
    propagate(path, {{std::string(leaf.key(leaf.count() - 1)), leaf.recnos.back(), leaf.offset}},
              parent);
  return true;
}

}  // namespace vt::cdx
