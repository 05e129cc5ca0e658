#include "data/index_build.h"

#include "core/xstring.h"
#include "platform/tables/cdx_file.h"
#include "platform/tables/expression.h"
#include "platform/tables/index_key.h"
#include "platform/tables/table_error.h"

namespace vt {

namespace {

using tables::Value;

// A record of blank values in a table's layout: what a key expression yields on it tells the
// key's type and length, also for an empty table.
class BlankRecord final : public tables::RecordContext {
 public:
  explicit BlankRecord(const tables::WorkArea& area) : area_(area) {}
  int fieldIndex(std::string_view name) const override { return area_.fieldIndex(name); }
  Value fieldValue(int index) const override {
    const tables::FieldInfo& f = area_.field(index);
    switch (f.type) {
      case 'C':
        return Value(std::string(static_cast<size_t>(f.width), ' '));
      case 'M':
        return Value(std::string());
      case 'D':
        return Value(Date{});
      case 'L':
        return Value(false);
      case 'N':
      case 'F':
      case 'I':
      case 'B':
      case 'Y':
        return Value(0.0);
      default:
        return Value();
    }
  }
  bool isDeleted() const override { return false; }
  uint32_t recordNumber() const override { return 0; }
  const void* layoutKey() const override { return area_.layoutKey(); }

 private:
  const tables::WorkArea& area_;
};

struct KeyShape {
  char type = 'C';
  int length = 0;
};

KeyShape shapeOf(const Value& v, const std::string& expression) {
  switch (v.type()) {
    case 'C':
      if (v.text().empty() || v.text().size() > 240) break;
      return {'C', static_cast<int>(v.text().size())};
    case 'N':
    case 'D':
      return {v.type(), 8};
    case 'L':
      return {'L', 1};
    default:
      break;
  }
  throw tables::TableError(tables::TableErrc::BadExpression,
                           "key expression without a usable key: " + expression);
}

std::string keyBytes(const Value& v, const KeyShape& shape) {
  switch (shape.type) {
    case 'C':
      return idx::characterKey(v.text(), static_cast<size_t>(shape.length));
    case 'N':
      return idx::cdxNumberKey(v.number());
    case 'D':
      return idx::cdxDateKey(v.date());
    default:
      return idx::logicalKey(v.logical());
  }
}

}  // namespace

void buildCompoundIndex(tables::WorkArea& area, const std::filesystem::path& cdx,
                        const std::vector<TagSpec>& tags) {
  struct Tag {
    cdx::TagDefinition def;
    tables::Expression key;
    tables::Expression condition;
    KeyShape shape;
    std::vector<cdx::KeyEntry> entries;
  };
  std::vector<Tag> built;
  const BlankRecord blank(area);
  for (const TagSpec& spec : tags) {
    Tag t;
    t.key = tables::Expression::parse(spec.key);
    if (!spec.condition.empty()) t.condition = tables::Expression::parse(spec.condition);
    t.key.checkFields(blank);
    t.condition.checkFields(blank);
    t.shape = shapeOf(t.key.evaluate(blank), spec.key);
    t.def.name = spec.name;
    t.def.keyExpr = t.key.text();
    t.def.forExpr = t.condition.text();
    t.def.keyLength = t.shape.length;
    t.def.trail = idx::trailByte(static_cast<idx::KeyType>(t.shape.type));
    t.def.unique = spec.unique;
    built.push_back(std::move(t));
  }

  const bool hidden = area.deletedHidden();
  area.setDeletedHidden(false);
  const uint32_t count = area.recCount();
  for (uint32_t r = 1; r <= count; ++r) {
    area.goTo(r);
    for (Tag& t : built)
      if (t.condition.test(area)) t.entries.push_back({keyBytes(t.key.evaluate(area), t.shape), r});
  }
  area.setDeletedHidden(hidden);

  auto file = cdx::CdxFile::create(cdx);
  for (Tag& t : built) file->addTag(t.def, std::move(t.entries));
  file.reset();

  if (Upper(cdx.stem().string()) == Upper(area.path().stem().string()))
    area.table().setStructuralIndexFlag(true);
  area.goTop();
}

}  // namespace vt
