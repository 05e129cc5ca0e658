// Table positions on real tables with real compound index files in a scratch folder.
#include "ui/common/table_positions.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "platform/tables/cdx_index.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "platform/tables/workspace.h"
#include "scratch_folder.h"

namespace vt {
namespace {

using tables::Value;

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
      auto index = tables::CdxIndex::create(folder_.file(std::string(name) + ".CDX"), area);
      index->addTag("LAST", "UPPER(LAST)", "", false);
      index->addTag("CODE", "CODE", "", false);
      area.addIndex(std::move(index));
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

  // Another order for the bottom only: by code, C1 (3) ... C9 (2).
  EXPECT_EQ(DBFBOTTOM(clients, 2), 2u);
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
      {"BAKER", "People", size_t{1}, false, true, 4},
      {"BX", "People", std::string("last"), false, false, 5},   // a miss goes to the end
      {"BX", "People", std::string("LAST"), true, false, 1},    // soft: the next key, Miller
      {"C5", "People", {}, false, true, 4},                      // the area's own order
      {"ZO", "", size_t{1}, false, true, 3},                     // the current area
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
