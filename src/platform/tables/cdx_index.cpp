#include "platform/tables/cdx_index.h"

#include <chrono>
#include <thread>

#include "core/xstring.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

namespace {

// A station that may not write waits this long at most for another to repair an index file left
// half-changed.
constexpr int kRepairWaits = 50;
constexpr auto kRepairWaitPause = std::chrono::milliseconds(20);

bool sameTag(const cdx::TagDefinition& a, const cdx::TagDefinition& b) {
  return a.name == b.name && a.keyExpr == b.keyExpr && a.forExpr == b.forExpr && a.unique == b.unique &&
         a.otherOptions == b.otherOptions && a.keyLength == b.keyLength;
}

}  // namespace

CdxOrder::CdxOrder(CdxIndex& index, cdx::CdxTag& tag, KeyMaker keys, WorkArea& area)
    : TreeOrder(tag.name(), std::move(keys), tag.definition().unique || tag.definition().candidate(), area, tag),
      index_(&index) {
  setCandidate(tag.definition().candidate());
}

IndexFile& CdxOrder::indexFile() { return *index_; }

CdxIndex::CdxIndex(std::filesystem::path path, std::unique_ptr<cdx::CdxFile> file, WorkArea& area)
    : path_(std::move(path)), file_(std::move(file)), area_(area) {}

std::unique_ptr<CdxIndex> CdxIndex::open(const std::filesystem::path& path, WorkArea& area) {
  const std::filesystem::path real = resolveCase(path);
  auto file = cdx::CdxFile::open(real, area.shared(),
                                 area.readOnly() ? idx::OpenMode::ReadOnly : idx::OpenMode::ReadWrite, area.table().files());
  std::unique_ptr<CdxIndex> index(new CdxIndex(real, std::move(file), area));
  if (real == resolveCase(structuralIndexPath(area))) index->ownTags_ = area.ownTags();
  if (index->file_->unfinished())
    index->repairUnfinished();
  else
    index->syncOrders();
  return index;
}

void CdxIndex::repairUnfinished() {
  if (!rewriteFromTable(true))
    throw idx::CorruptIndexError("index file " + path_.string() +
                                 " was left half-changed by a write that did not finish; it must be rebuilt");
}

bool CdxIndex::rewriteFromTable(bool onlyWhenMarked) {
  if (onlyWhenMarked && file_->reloadUnlessMarked()) {
    // No mark (any more): another station rewrote the file, or repaired it meanwhile; the orders
    // go on over its tags as they are now.
    waitedInVain_ = false;
    syncOrders();
    return true;
  }
  if (area_.readOnly()) {
    // A station that may not write waits a while for one that may to repair the file; once that
    // wait was in vain, later look-ups look once and fail at once until the mark is gone.
    if (!onlyWhenMarked) return false;
    for (int i = 0; i < (waitedInVain_ ? 0 : kRepairWaits); ++i) {
      std::this_thread::sleep_for(kRepairWaitPause);
      if (file_->reloadUnlessMarked()) {
        syncOrders();
        return true;
      }
    }
    waitedInVain_ = true;
    return false;
  }
  // Under the lock, where no station can be changing it: the directory still names the tags, but
  // their trees cannot be trusted, so the file is written anew from the table.
  idx::LockedIndex::ChangeScope scope(*file_, true);
  syncOrders();
  if (scope.needed() || !onlyWhenMarked) {
    if (!leftOut_.empty()) return false;  // tags this table cannot build would be lost
    std::vector<std::pair<cdx::TagDefinition, idx::KeyRows>> tags;
    if (file_->rewriting()) {
      // A station that wrote the file anew ended on the way: its directory names what it had
      // written by then. The tags are those this station held, else those its program has.
      if (!tagsToRewrite(tags)) return false;
    } else {
      for (auto& o : orders_) tags.emplace_back(o->tag().definition(), o->entriesFromTable());
    }
    file_->recreate(std::move(tags));
  }
  scope.finish();
  syncOrders();
  return true;
}

bool CdxIndex::tagsToRewrite(std::vector<std::pair<cdx::TagDefinition, idx::KeyRows>>& tags) {
  std::vector<TagRequest> requests = ownTags_;
  if (!heldTags_.empty()) {
    requests.clear();
    for (const cdx::TagDefinition& d : heldTags_) requests.push_back({d.name, d.keyExpr, d.forExpr, d.unique});
  }
  if (requests.empty()) return false;
  std::vector<KeyMaker> makers;
  for (const TagRequest& t : requests)
    makers.push_back(KeyMaker::forNewIndex(area_.table(), t.keyExpr, t.forExpr, KeyFormat::Cdx));
  std::vector<idx::KeyRows> entries = entriesFrom(area_.table(), makers);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    cdx::TagDefinition def;
    if (i < heldTags_.size()) {
      def = heldTags_[i];  // as it was, the options other programs set among it
    } else {
      def.name = requests[i].name;
      def.keyExpr = makers[i].keyExpression().text();
      def.forExpr = makers[i].condition().text();
      def.keyLength = makers[i].shape().length;
      def.unique = requests[i].unique;
    }
    def.trail = idx::trailByte(makers[i].shape().type);
    tags.emplace_back(std::move(def), std::move(entries[i]));
  }
  return true;
}

std::unique_ptr<CdxIndex> CdxIndex::create(const std::filesystem::path& path, WorkArea& area) {
  const std::filesystem::path real = resolveCase(path);
  cdx::CdxFile::create(real, area.table().files());
  return open(real, area);
}

void CdxIndex::syncOrders() {
  // A file written anew by a station that did not finish names no tags: the orders stay as they
  // are until it is repaired (every access of it refuses meanwhile).
  if (file_->rewriting()) return;
  const std::vector<cdx::CdxTag*> tags = file_->tagsInOrder();
  if (file_->rewriting()) return;  // found so by that look
  // Each tag's order is found or made before any order of this handle changes: a damage met on the
  // way leaves every order as it was, for whoever holds one.
  constexpr std::size_t kNew = static_cast<std::size_t>(-1);
  std::vector<std::size_t> keptFrom(tags.size(), kNew);
  std::vector<std::unique_ptr<CdxOrder>> made(tags.size());
  std::vector<bool> taken(orders_.size(), false);
  std::vector<std::string> leftOut;
  const auto keep = [&](std::size_t i, const auto& same) {
    for (std::size_t j = 0; j < orders_.size() && keptFrom[i] == kNew; ++j)
      if (!taken[j] && orders_[j] && same(*orders_[j])) {
        keptFrom[i] = j;
        taken[j] = true;
      }
  };
  for (std::size_t i = 0; i < tags.size(); ++i) {
    cdx::CdxTag* tag = tags[i];
    keep(i, [&](const CdxOrder& o) { return o.tree_ == tag; });
    // A tag written anew with the same name and definition (a repair, or another station's
    // rebuild) keeps its order: whoever holds the order across the rewrite holds a live one, now
    // over the new tree.
    keep(i, [&](const CdxOrder& o) { return sameTag(o.tree_->definition(), tag->definition()); });
    if (keptFrom[i] != kNew) continue;
    try {
      made[i] = newOrder(*tag, leftOut);
    } catch (const idx::CorruptIndexError&) {
      throw;
    } catch (const TableError& e) {
      // Expressions that do not parse, give no key or keys of another length than the tag's
      // header says: bytes another writer left in the header, and the file is damaged.
      throw file_->damage("tag " + tag->name() + ": " + e.what());
    }
  }
  // A tag this handle read before and the file no longer makes an order of (its name or texts hold
  // other bytes now): the file is damaged; the program's tags do not change under it.
  for (const cdx::TagDefinition& held : heldTags_) {
    bool still = false;
    for (std::size_t i = 0; i < tags.size() && !still; ++i)
      still = (keptFrom[i] != kNew || made[i]) && tags[i]->name() == held.name;
    if (!still) throw file_->damage("tag " + held.name + " can no longer be read");
  }
  std::vector<std::unique_ptr<CdxOrder>> orders;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (keptFrom[i] != kNew) {
      std::unique_ptr<CdxOrder> kept = std::move(orders_[keptFrom[i]]);
      if (kept->tree_ != tags[i]) {
        kept->tree_ = tags[i];
        kept->cursor_.clear();
        tags[i]->setTrail(idx::trailByte(kept->keys().shape().type));
      }
      orders.push_back(std::move(kept));
    } else if (made[i]) {
      orders.push_back(std::move(made[i]));
    }
  }
  for (const auto& o : orders_)
    if (o) ++generation_;  // an order whose tag left the file
  orders_ = std::move(orders);
  leftOut_ = std::move(leftOut);
  heldTags_.clear();
  for (const auto& o : orders_) heldTags_.push_back(o->tag().definition());
}

std::unique_ptr<CdxOrder> CdxIndex::newOrder(cdx::CdxTag& tag, std::vector<std::string>& leftOut) {
  Expression key = Expression::parse(tag.definition().keyExpr);
  Expression cond = Expression::parse(tag.definition().forExpr);
  // A tag another program keys on fields this table does not have under any name we can
  // resolve is left out; the table opens with its other tags.
  try {
    RawRecord blank(area_.table());
    blank.set(1, area_.table().blankRecord());
    key.checkFields(blank);
    cond.checkFields(blank);
  } catch (const TableError& e) {
    if (e.code() != TableErrc::BadExpression) throw;
    leftOut.push_back(tag.name() + ": " + e.what());
    return nullptr;
  }
  KeyShape shape = keyShapeOf(key, area_.table(), KeyFormat::Cdx);
  if (shape.integer && tag.keyLength() == 8) {
    // An integer field's tag written with number keys: kept as it is.
    shape.integer = false;
    shape.length = 8;
  }
  if (shape.length != tag.keyLength())
    throw file_->damage("tag " + tag.name() + " has keys of " + std::to_string(tag.keyLength()) +
                        " bytes, its expression gives " + std::to_string(shape.length));
  tag.setTrail(idx::trailByte(shape.type));
  return std::unique_ptr<CdxOrder>(
      new CdxOrder(*this, tag, KeyMaker(std::move(key), std::move(cond), shape, KeyFormat::Cdx), area_));
}

CdxOrder& CdxIndex::addTag(std::string_view name, std::string_view keyExpr,
                           std::string_view forExpr, bool unique) {
  return addTags({{std::string(name), std::string(keyExpr), std::string(forExpr), unique}});
}

CdxOrder& CdxIndex::addTags(const std::vector<TagRequest>& tags) {
  if (tags.empty()) throw TableError(TableErrc::BadValue, path_.string() + ": no tag to create");
  std::vector<KeyMaker> makers;
  for (const TagRequest& t : tags)
    makers.push_back(KeyMaker::forNewIndex(area_.table(), t.keyExpr, t.forExpr, KeyFormat::Cdx));
  {
    // The records are read under the index lock, so that no station's change falls between
    // reading the table and writing the tags.
    idx::LockedIndex::WriteScope scope(*file_);
    std::vector<idx::KeyRows> entries = entriesFrom(area_.table(), makers);
    for (std::size_t i = 0; i < tags.size(); ++i) {
      cdx::TagDefinition def;
      def.name = tags[i].name;
      def.keyExpr = makers[i].keyExpression().text();
      def.forExpr = makers[i].condition().text();
      def.keyLength = makers[i].shape().length;
      def.trail = idx::trailByte(makers[i].shape().type);
      def.unique = tags[i].unique;
      file_->addTag(def, std::move(entries[i]));
    }
  }
  syncOrders();
  for (auto& o : orders_)
    if (o->tagName() == cdx::upperAscii(tags.back().name)) return *o;
  throw TableError(TableErrc::CorruptHeader, path_.string() + ": the new tag is missing");
}

void CdxIndex::dropTag(std::string_view name) {
  file_->dropTag(name);
  // The tag leaves the file by this handle's own doing.
  const std::string dropped = cdx::upperAscii(name);
  std::erase_if(heldTags_, [&](const cdx::TagDefinition& d) { return d.name == dropped; });
  syncOrders();
}

void CdxIndex::rebuild(WorkArea&) {
  idx::LockedIndex::WriteScope scope(*file_);
  for (auto& o : orders_) file_->rebuildTag(o->tag(), o->entriesFromTable());
}

std::filesystem::path structuralIndexPath(const WorkArea& area) {
  return siblingWithExtension(area.path(), ".CDX");
}

CdxOrder& indexOn(WorkArea& area, std::string_view keyExpr, std::string_view tagName,
                  std::string_view forExpr, bool unique, const std::filesystem::path& cdxPath) {
  return indexOn(area, {{std::string(tagName), std::string(keyExpr), std::string(forExpr), unique}}, cdxPath);
}

CdxOrder& indexOn(WorkArea& area, const std::vector<TagRequest>& tags, const std::filesystem::path& cdxPath) {
  const std::filesystem::path structural = structuralIndexPath(area);
  const std::filesystem::path wanted = cdxPath.empty() ? structural : resolveCase(cdxPath);
  CdxIndex* index = nullptr;
  for (std::size_t n = 1; n <= area.orderCount() && index == nullptr; ++n)
    if (auto* o = dynamic_cast<CdxOrder*>(area.order(n)); o && o->index().path() == wanted)
      index = &o->index();
  if (index == nullptr) {
    std::unique_ptr<CdxIndex> opened = existsAnyCase(wanted) ? CdxIndex::open(wanted, area)
                                                             : CdxIndex::create(wanted, area);
    index = opened.get();
    area.addIndex(std::move(opened));
  }
  CdxOrder& order = index->addTags(tags);
  area.markStructuralIndex();
  for (std::size_t n = 1; n <= area.orderCount(); ++n)
    if (area.order(n) == &order) area.setOrder(n);
  return order;
}

namespace {

bool structuralIndexAttached(WorkArea& area, const std::filesystem::path& p) {
  for (std::size_t n = 1; n <= area.orderCount(); ++n)
    if (auto* o = dynamic_cast<CdxOrder*>(area.order(n)); o && o->index().path() == p) return true;
  return false;
}

}  // namespace

// The one rule by which a table gets its own compound index, whoever opens it: the file named like
// the table belongs to it when the header's mark says so, and also when the mark is clear but the
// file is there (a folder another dBase program made, or one whose tables were copied without their
// headers' marks). Attaching it keeps its entries in step with every write.
bool openStructuralIndex(WorkArea& area) {
  const std::filesystem::path p = structuralIndexPath(area);
  if (structuralIndexAttached(area, p)) return true;
  if (!area.table().structuralIndexFlag() && !existsAnyCase(p)) return false;
  area.addIndex(CdxIndex::open(p, area));
  return true;
}

bool attachStructuralIndex(WorkArea& area) {
  const std::filesystem::path p = structuralIndexPath(area);
  if (structuralIndexAttached(area, p)) return true;
  if (!existsAnyCase(p)) return false;
  area.addIndex(CdxIndex::open(p, area));
  return true;
}

}  // namespace vt::tables
