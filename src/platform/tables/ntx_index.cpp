#include "platform/tables/ntx_index.h"

#include <optional>

#include "platform/tables/cdx_file.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

namespace {

std::string orderName(const std::filesystem::path& path) {
  return cdx::upperAscii(path.stem().string());
}

}  // namespace

NtxOrder::NtxOrder(std::string name, std::unique_ptr<ntx::NtxFile> file, KeyMaker keys, WorkArea& area)
    : TreeOrder(std::move(name), std::move(keys), file->definition().unique, area, *file), file_(std::move(file)) {}

std::unique_ptr<NtxIndex> NtxIndex::create(const std::filesystem::path& path, WorkArea& area,
                                           std::string_view keyExpr, std::string_view forExpr,
                                           bool unique) {
  const KeyMaker keys = KeyMaker::forNewIndex(area.table(), keyExpr, forExpr, KeyFormat::Ntx);
  ntx::NtxDefinition def;
  def.keyExpr = keys.keyExpression().text();
  def.forExpr = keys.condition().text();
  def.keyLength = keys.shape().length;
  def.decimals = keys.shape().decimals;
  def.unique = unique;
  const std::filesystem::path real = resolveCase(path);
  ntx::NtxFile::create(real, def, keys.entriesFrom(area.table()).entries());
  return open(real, area);
}

std::unique_ptr<NtxIndex> NtxIndex::open(const std::filesystem::path& path, WorkArea& area) {
  const std::filesystem::path real = resolveCase(path);
  auto file = ntx::NtxFile::open(real, area.shared(),
                                 area.readOnly() ? idx::OpenMode::ReadOnly : idx::OpenMode::ReadWrite);
  // The header's expressions must make this file's keys over the table; what does not (text that
  // does not parse, fields the table lacks, another key length) is bytes another writer left there.
  const auto keysOfHeader = [&] {
    Expression key = Expression::parse(file->definition().keyExpr);
    Expression cond = Expression::parse(file->definition().forExpr);
    RawRecord blank(area.table());
    blank.set(1, area.table().blankRecord());
    key.checkFields(blank);
    cond.checkFields(blank);
    KeyShape shape = keyShapeOf(key, area.table(), KeyFormat::Ntx);
    if (shape.type == idx::KeyType::Numeric) {
      shape.length = file->definition().keyLength;
      shape.decimals = file->definition().decimals;
    }
    if (shape.length != file->definition().keyLength)
      throw file->damage("keys of " + std::to_string(file->definition().keyLength) + " bytes, the expression gives " +
                         std::to_string(shape.length));
    return KeyMaker(std::move(key), std::move(cond), shape, KeyFormat::Ntx);
  };
  std::optional<KeyMaker> made;
  try {
    made.emplace(keysOfHeader());
  } catch (const idx::CorruptIndexError&) {
    throw;
  } catch (const TableError& e) {
    throw file->damage(e.what());
  }
  KeyMaker keys = std::move(*made);
  std::unique_ptr<NtxOrder> order(
      new NtxOrder(orderName(real), std::move(file), std::move(keys), area));
  std::unique_ptr<NtxIndex> index(new NtxIndex(real, std::move(order)));
  ntx::NtxFile& f = index->order_->file();
  if (f.unfinished()) {
    // Left by a change that did not finish: its tree cannot be trusted, so it is built anew
    // from the table (under the lock, unless another station did it meanwhile).
    if (area.readOnly())
      throw idx::CorruptIndexError("index file " + real.string() +
                                   " was left half-changed by a write that did not finish; it must be rebuilt");
    idx::LockedIndex::ChangeScope scope(f, true);
    if (scope.needed()) index->rebuild(area);
    scope.finish();
  }
  return index;
}

IndexOrder& NtxIndex::order(std::size_t i) {
  if (i != 0) throw TableError(TableErrc::NoSuchField, path_.string() + ": no order " + std::to_string(i + 1));
  return *order_;
}

void NtxIndex::rebuild(WorkArea&) {
  idx::LockedIndex::WriteScope scope(order_->file());  // the records are read under the lock
  order_->file().rebuild(order_->entriesFromTable().entries());
}

}  // namespace vt::tables
