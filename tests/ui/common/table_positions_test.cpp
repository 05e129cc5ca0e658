// Table positions on a real table in a scratch folder. The index files are not attached to work
// areas yet, so the orders here are a small sorted order over one field, kept in memory, attached
// through the engine's own seam; the helpers only switch between orders and move in them.
#include "ui/common/table_positions.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/tables/order.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "platform/tables/workspace.h"
#include "scratch_folder.h"

namespace vt {
namespace {

using tables::Value;

class FieldOrder : public tables::IndexOrder {
 public:
  FieldOrder(tables::WorkArea& area, std::string field, bool descending)
      : field_(std::move(field)), descending_(descending) {
    for (uint32_t r = 1; r <= area.recCount(); ++r) {
      area.goTo(r);
      keys_.emplace_back(area.get(field_).text(), r);
    }
    std::sort(keys_.begin(), keys_.end());
    if (descending_) std::reverse(keys_.begin(), keys_.end());
  }
  std::string tagName() const override { return field_; }
  std::string keyExpression() const override { return field_; }
  std::string forExpression() const override { return {}; }
  bool unique() const override { return false; }
  bool descending() const override { return descending_; }
  std::string keyOf(const tables::RecordContext& r) override {
    return r.fieldValue(r.fieldIndex(field_)).text();
  }
  uint32_t first() override { return keys_.empty() ? 0 : keys_.front().second; }
  uint32_t last() override { return keys_.empty() ? 0 : keys_.back().second; }
  uint32_t next(uint32_t recno, const tables::RecordContext&) override {
    size_t i = at(recno);
    return i + 1 < keys_.size() ? keys_[i + 1].second : 0;
  }
  uint32_t prev(uint32_t recno, const tables::RecordContext&) override {
    size_t i = at(recno);
    return i > 0 && i < keys_.size() ? keys_[i - 1].second : 0;
  }
  tables::SeekResult seek(const Value& key, bool) override {
    const std::string k = key.text();
    for (const auto& [text, recno] : keys_)
      if (descending_ ? text.substr(0, k.size()) <= k : text >= k)
        return {recno, text.compare(0, k.size(), k) == 0};
    return {};
  }
  bool matches(const Value& key, const tables::RecordContext& r) override {
    return keyOf(r).compare(0, key.text().size(), key.text()) == 0;
  }
  void recordAppended(uint32_t, const tables::RecordContext&) override {}
  void recordChanging(uint32_t, const tables::RecordContext&) override {}
  void recordChanged(uint32_t, const tables::RecordContext&) override {}

 private:
  size_t at(uint32_t recno) const {
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i].second == recno) return i;
    return keys_.size();
  }
  std::string field_;
  bool descending_;
  std::vector<std::pair<std::string, uint32_t>> keys_;
};

class FieldIndex : public tables::IndexFile {
 public:
  FieldIndex(tables::WorkArea& area, std::vector<std::pair<std::string, bool>> tags) {
    for (auto& [field, descending] : tags)
      orders_.push_back(std::make_unique<FieldOrder>(area, field, descending));
  }
  const std::filesystem::path& path() const override { return path_; }
  size_t orderCount() const override { return orders_.size(); }
  tables::IndexOrder& order(size_t i) override { return *orders_[i]; }
  void rebuild(tables::WorkArea&) override {}

 private:
  std::filesystem::path path_;
  std::vector<std::unique_ptr<FieldOrder>> orders_;
};

class TablePositions : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Clients", "People"}) {
      auto file = folder_.file(std::string(name) + ".DBF");
      tables::WorkArea::create(file, {{"LAST", 'C', 12, 0}, {"CODE", 'C', 6, 0}});
      tables::WorkArea& area = workspace_.open(file, name);
      const std::vector<std::pair<const char*, const char*>> rows = {
          {"Miller", "C3"}, {"Adams", "C9"}, {"Zorn", "C1"}, {"Baker", "C5"}};
      for (const auto& [last, code] : rows) {
        ASSERT_TRUE(area.appendBlank());
        area.put("LAST", Value(last));
        area.put("CODE", Value(code));
      }
      area.addIndex(std::make_unique<FieldIndex>(
          area, std::vector<std::pair<std::string, bool>>{{"LAST", false}, {"CODE", true}}));
    }
  }
  test::ScratchFolder folder_;
  tables::Workspace workspace_;
};

TEST_F(TablePositions, TopBottomAndSkipFollowTheControllingOrder) {
  tables::WorkArea& clients = workspace_.select("Clients");
  EXPECT_EQ(DBFTOP(clients), 1u);  // natural order
  EXPECT_EQ(DBFBOTTOM(clients), 4u);
  EXPECT_EQ(DBFSKIP(clients, -2), 2u);

  clients.setOrder(1);  // by last name: Adams 2, Baker 4, Miller 1, Zorn 3
  EXPECT_EQ(DBFTOP(clients), 2u);
  EXPECT_EQ(DBFSKIP(clients, 2), 1u);
  EXPECT_EQ(DBFSKIP(clients, -1), 4u);
  EXPECT_EQ(DBFBOTTOM(clients), 3u);
  EXPECT_EQ(DBFSKIP(clients, 1), 5u);  // past the end: end of file
  EXPECT_TRUE(clients.eof());

  // Another order for the bottom only: codes descending, C9 (2) ... C1 (3).
  EXPECT_EQ(DBFBOTTOM(clients, 2), 3u);
  EXPECT_EQ(DBFBOTTOM(clients, 0), 4u);
  EXPECT_EQ(clients.orderNumber(), 1u);  // the controlling order is unchanged
  EXPECT_EQ(clients.recNo(), 4u);         // and the pointer stays where the bottom was
}

TEST_F(TablePositions, SeekRestoresTheAreaAndItsOrder) {
  tables::WorkArea& clients = workspace_.select("Clients");
  tables::WorkArea& people = workspace_.select("People");
  people.setOrder(2);

  struct Case {
    const char* key;
    std::string alias;
    OrderChoice order;
    bool soft;
    bool found;
    uint32_t recno;
  } cases[] = {
      {"Baker", "People", size_t{1}, false, true, 4},
      {"Bx", "People", std::string("last"), false, false, 5},   // a miss goes to the end
      {"Bx", "People", std::string("LAST"), true, false, 1},    // soft: the next key, Miller
      {"C5", "People", {}, false, true, 4},                      // the area's own order
      {"Zo", "", size_t{1}, false, true, 3},                     // the current area
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DBFSEEK(workspace_, clients, Value(c.key), c.alias, c.order, c.soft), c.found)
        << c.key;
    tables::WorkArea& searched = c.alias.empty() ? clients : people;
    EXPECT_EQ(searched.recNo(), c.recno) << c.key;
    EXPECT_EQ(people.orderNumber(), 2u) << c.key;
    EXPECT_EQ(clients.orderNumber(), 0u) << c.key;
  }

  // A seek that fails with an error still puts the order back.
  EXPECT_THROW(DBFSEEK(workspace_, clients, Value("A"), "People", size_t{7}), tables::TableError);
  EXPECT_EQ(people.orderNumber(), 2u);
  EXPECT_THROW(DBFSEEK(workspace_, clients, Value("A")), tables::TableError);  // natural order
  EXPECT_EQ(clients.orderNumber(), 0u);
  EXPECT_THROW(DBFSEEK(workspace_, clients, Value("A"), "NoSuchArea"), tables::TableError);
}

}  // namespace
}  // namespace vt
