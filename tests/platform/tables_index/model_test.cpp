// A randomized run against a model: appends, replaces, deletes and recalls on a table with a
// text tag, a numeric tag, a FOR tag and a unique tag; after every 1,000 operations each order
// walked forwards (and some backwards) equals the model's sorted entries, and exact, soft and
// prefix seeks land where the model says. Then again after reopening the files and after pack.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/index_key.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"

namespace vt::tables {
namespace {

struct Row {
  std::string code, name, phone;
  double amount = 0;
  bool deleted = false;
};

struct Entry {
  std::string key;
  std::uint32_t recno;
  bool operator<(const Entry& o) const { return key != o.key ? key < o.key : recno < o.recno; }
};

class Model {
 public:
  std::vector<Row> rows;

  std::vector<Entry> entries(int tag) const {
    std::vector<Entry> out;
    std::map<std::string, std::uint32_t> unique;
    for (std::uint32_t r = 1; r <= rows.size(); ++r) {
      const Row& row = rows[r - 1];
      switch (tag) {
        case 1: out.push_back({idx::characterKey(Upper(row.name), 12), r}); break;
        case 2: out.push_back({idx::cdxNumberKey(row.amount), r}); break;
        case 3:
          if (!AllTrim(row.phone).empty()) out.push_back({idx::characterKey(row.phone, 8), r});
          break;
        case 4: {
          const std::string k = idx::characterKey(row.code, 6);
          if (!AllTrim(row.code).empty() && !unique.count(k)) unique[k] = r;
          break;
        }
      }
    }
    for (const auto& [k, r] : unique) out.push_back({k, r});
    std::sort(out.begin(), out.end());
    return out;
  }
};

std::vector<std::uint32_t> recnos(const std::vector<Entry>& e) {
  std::vector<std::uint32_t> out;
  for (const Entry& x : e) out.push_back(x.recno);
  return out;
}

class ModelRun {
 public:
  ModelRun() {
    WorkArea::create(dir.file("Rand"), {{"Code", 'C', 6, 0}, {"Name", 'C', 12, 0},
                                        {"Amount", 'N', 8, 2}, {"Phone", 'C', 8, 0}});
    area = WorkArea::open(dir.file("Rand"), "Rand", {false, false});
    indexOn(*area, "Upper(Name)", "Name");
    indexOn(*area, "Amount", "Amount");
    indexOn(*area, "Phone", "Phone", "!Empty(Phone)");
    // Blank codes have no entry, so that appending a blank record and then filling it in does not
    // hand a shared blank key from owner to owner.
    indexOn(*area, "Code", "Code", "!Empty(Code)", true);
  }

  void step() {
    const unsigned op = rng() % 100;
    WorkArea& a = *area;
    if (model.rows.empty() || op < 35) {
      ASSERT_TRUE(a.appendBlank());
      Row row{randomCode(), randomName(), randomPhone(), randomAmount(), false};
      a.put("Code", row.code);
      a.put("Name", row.name);
      a.put("Phone", row.phone);
      a.put("Amount", row.amount);
      model.rows.push_back(row);
      return;
    }
    const std::uint32_t r = 1 + rng() % model.rows.size();
    Row& row = model.rows[r - 1];
    a.goTo(r);
    if (op < 75) {
      // Code changes are the rarer kind: a unique key losing its owner costs a table scan.
      switch (rng() % 10) {
        case 0: row.code = randomCode(); a.put("Code", row.code); break;
        case 1: case 2: case 3: row.name = randomName(); a.put("Name", row.name); break;
        case 4: case 5: case 6: row.phone = randomPhone(); a.put("Phone", row.phone); break;
        default: row.amount = randomAmount(); a.put("Amount", row.amount); break;
      }
    } else if (op < 90) {
      a.deleteRecord();
      row.deleted = true;
    } else {
      a.recall();
      row.deleted = false;
    }
  }

  void check(const char* when) {
    SCOPED_TRACE(when);
    WorkArea& a = *area;
    a.setDeletedHidden(false);
    for (int tag = 1; tag <= 4; ++tag) {
      SCOPED_TRACE("order " + std::to_string(tag));
      a.setOrder(static_cast<std::size_t>(tag));
      const std::vector<Entry> want = model.entries(tag);
      std::vector<std::uint32_t> got;
      for (a.goTop(); !a.eof(); a.skip()) got.push_back(a.recNo());
      ASSERT_EQ(got, recnos(want));
      if (tag == 3) {
        std::vector<std::uint32_t> back;
        for (a.goBottom(); !a.eof() && !a.bof(); a.skip(-1)) back.insert(back.begin(), a.recNo());
        ASSERT_EQ(back, recnos(want));
      }
      // Hidden deleted records: the walk skips exactly the deleted ones.
      a.setDeletedHidden(true);
      std::vector<std::uint32_t> visible;
      for (const Entry& e : want)
        if (!model.rows[e.recno - 1].deleted) visible.push_back(e.recno);
      got.clear();
      for (a.goTop(); !a.eof(); a.skip()) got.push_back(a.recNo());
      ASSERT_EQ(got, visible);
      a.setDeletedHidden(false);
      if (tag == 2) continue;
      // Seeks: exact keys of existing entries, their two-character prefixes, random soft seeks.
      for (int s = 0; s < 20 && !want.empty(); ++s) {
        std::string probe = want[rng() % want.size()].key;
        if (s % 3 == 1) probe = probe.substr(0, 2);
        if (s % 3 == 2) probe = randomName().substr(0, 1 + rng() % 3);
        auto it = std::find_if(want.begin(), want.end(),
                               [&](const Entry& e) { return e.key.compare(0, probe.size(), probe) >= 0; });
        const bool hit = a.seek(Value(probe), true);
        if (it == want.end()) {
          ASSERT_TRUE(a.eof()) << probe;
          continue;
        }
        ASSERT_EQ(a.recNo(), it->recno) << "'" << probe << "'";
        ASSERT_EQ(hit, it->key.compare(0, probe.size(), probe) == 0) << probe;
      }
    }
  }

  void reopen() {
    area.reset();
    area = WorkArea::open(dir.file("Rand"), "Rand", {false, false});
    ASSERT_TRUE(openStructuralIndex(*area));
    ASSERT_EQ(area->orderCount(), 4u);
  }

  void pack() {
    area->pack();
    std::vector<Row> kept;
    for (const Row& r : model.rows)
      if (!r.deleted) kept.push_back(r);
    model.rows = kept;
  }

  std::string randomCode() { return "C" + std::to_string(rng() % 60); }
  std::string randomName() {
    static const char* first[] = {"smith", "Smithers", "JONES", "jonas", "Adams", "", "Brown", "brownlow"};
    return std::string(first[rng() % 8]) + std::to_string(rng() % 40);
  }
  std::string randomPhone() { return rng() % 3 == 0 ? "" : std::to_string(100 + rng() % 300); }
  double randomAmount() { return (static_cast<int>(rng() % 201) - 100) / 2.0; }

  test::ScratchFolder dir;
  std::unique_ptr<WorkArea> area;
  Model model;
  std::mt19937 rng{20260312};
};

TEST(IndexModel, TwentyThousandRandomChangesMatchTheModel) {
  ModelRun run;
  for (int op = 1; op <= 20000; ++op) {
    ASSERT_NO_FATAL_FAILURE(run.step());
    if (op % 1000 == 0) {
      ASSERT_NO_FATAL_FAILURE(run.check(("after " + std::to_string(op)).c_str()));
    }
  }
  for (std::size_t n = 1; n <= 4; ++n) {
    ASSERT_NO_THROW(dynamic_cast<ExpressionOrder&>(*run.area->order(n)).check());
  }
  ASSERT_NO_FATAL_FAILURE(run.reopen());
  ASSERT_NO_FATAL_FAILURE(run.check("after reopening"));
  ASSERT_NO_FATAL_FAILURE(run.pack());
  ASSERT_NO_FATAL_FAILURE(run.check("after pack"));
  ASSERT_NO_FATAL_FAILURE(run.reopen());
  ASSERT_NO_FATAL_FAILURE(run.check("after pack and reopening"));
}

}  // namespace
}  // namespace vt::tables
