// Index orders on real tables: the client, schedule and postal-code tags, key ordering of every
// key type, FOR and unique tags under changes, seeking, navigation with deleted records, NTX
// work files, and damaged or missing index files.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/code_page_mark.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/expression.h"
#include "platform/tables/index_key.h"
#include "platform/tables/ntx_index.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "counting_files.h"
#include "scratch_folder.h"

namespace vt::tables {
namespace {

const char* kNameKey = R"(Upper(PadR(IIf(Empty(LastName),"",Trim(LastName)+", ")+FirstName,24)))";

std::vector<FieldDef> clientFields() {
  return {{"ClientID", 'C', 8, 0},  {"FirstName", 'C', 30, 0}, {"LastName", 'C', 25, 0},
          {"DayPhone", 'C', 14, 0}, {"BusPhone", 'C', 14, 0},  {"CellPhone", 'C', 14, 0},
          {"State", 'C', 3, 0},     {"DOB", 'D', 8, 0},        {"Balance", 'N', 10, 2}};
}

void buildClientIndex(WorkArea& a) {
  indexOn(a, "ClientID", "ClientCode");
  indexOn(a, kNameKey, "Name");
  indexOn(a, "DayPhone", "Phone_1", "!Empty(DayPhone)");
  indexOn(a, "BusPhone", "Phone_2", "!Empty(BusPhone)");
  indexOn(a, "CellPhone", "Phone_3", "!Empty(CellPhone)");
}

void addClient(WorkArea& a, const std::string& id, const std::string& first, const std::string& last,
               const std::string& dayPhone = "") {
  ASSERT_TRUE(a.appendBlank());
  a.put("ClientID", id);
  a.put("FirstName", first);
  a.put("LastName", last);
  a.put("DayPhone", dayPhone);
}

// The ClientID of every visible record, in the active order.
std::vector<std::string> walk(WorkArea& a, const char* field = "ClientID") {
  std::vector<std::string> out;
  for (a.goTop(); !a.eof(); a.skip()) out.push_back(AllTrim(a.get(field).text()));
  return out;
}

std::vector<std::string> walkBack(WorkArea& a, const char* field = "ClientID") {
  std::vector<std::string> out;
  for (a.goBottom(); !a.bof() && !a.eof(); a.skip(-1)) out.insert(out.begin(), AllTrim(a.get(field).text()));
  return out;
}

class ClientTable : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkArea::create(dir.file("Clients"), clientFields());
    area = WorkArea::open(dir.file("Clients"), "Clients", {false, false});
  }
  test::ScratchFolder dir;
  std::unique_ptr<WorkArea> area;
};

TEST_F(ClientTable, NameTagOrdersAsTheKeyExpressionSays) {
  WorkArea& a = *area;
  addClient(a, "C1", "A", "SMITHERS");
  addClient(a, "C2", "JOHN", "SMITH");
  addClient(a, "C3", "ZOE", "");
  addClient(a, "C4", "ADAM", "");
  addClient(a, "C5", "anna", "smith");
  addClient(a, "C6", "B", "Abbott");
  buildClientIndex(a);
  a.setOrder("Name");
  EXPECT_EQ(a.orderNumber(), 2u);
  // Blank last names give the first name alone: "ADAM", "ZOE" among the "A.." and "Z.." keys.
  EXPECT_EQ(walk(a), (std::vector<std::string>{"C6", "C4", "C5", "C2", "C1", "C3"}));
  EXPECT_EQ(walkBack(a), walk(a));
  a.goTo(2);
  EXPECT_EQ(a.activeOrder()->keyOf(a), "SMITH, JOHN             ");
  // The key is cut at 24 characters: a 23-letter last name keeps only its comma.
  a.put("LastName", std::string("ABCDEFGHIJKLMNOPQRSTUVW"));
  EXPECT_EQ(a.activeOrder()->keyOf(a), "ABCDEFGHIJKLMNOPQRSTUVW,");
  EXPECT_EQ(walk(a), (std::vector<std::string>{"C6", "C2", "C4", "C5", "C1", "C3"}));
}

TEST_F(ClientTable, OrderNumbersFollowCreationAndTheFileReopens) {
  WorkArea& a = *area;
  addClient(a, "B7", "MARY", "JONES", "(555) 111");
  addClient(a, "A9", "PETER", "ADAMS");
  buildClientIndex(a);
  a.setOrder(1);
  EXPECT_EQ(walk(a), (std::vector<std::string>{"A9", "B7"}));
  area.reset();
  auto b = WorkArea::open(dir.file("Clients"), "Clients", {true, false});
  ASSERT_TRUE(openStructuralIndex(*b));
  ASSERT_EQ(b->orderCount(), 5u);
  const char* names[] = {"CLIENTCODE", "NAME", "PHONE_1", "PHONE_2", "PHONE_3"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(b->order(i + 1)->tagName(), names[i]);
  EXPECT_EQ(b->order(3)->forExpression(), "!Empty(DayPhone)");
  EXPECT_EQ(b->order(2)->keyExpression(), kNameKey);
  b->setOrder(2);
  EXPECT_EQ(walk(*b), (std::vector<std::string>{"A9", "B7"}));
  b->setOrder(3);
  EXPECT_EQ(walk(*b), (std::vector<std::string>{"B7"}));
}

TEST_F(ClientTable, ForTagFollowsReplacesDeletesAndRecalls) {
  WorkArea& a = *area;
  addClient(a, "C1", "A", "ONE", "(555) 300");
  addClient(a, "C2", "B", "TWO");
  addClient(a, "C3", "C", "THREE", "(555) 100");
  buildClientIndex(a);
  a.setOrder("Phone_1");
  EXPECT_EQ(walk(a), (std::vector<std::string>{"C3", "C1"}));
  a.goTo(2);
  a.put("DayPhone", std::string("(555) 200"));
  EXPECT_EQ(walk(a), (std::vector<std::string>{"C3", "C2", "C1"}));
  a.goTo(3);
  a.put("DayPhone", std::string(""));
  EXPECT_EQ(walk(a), (std::vector<std::string>{"C2", "C1"}));
  EXPECT_FALSE(a.seek(Value("(555) 100")));
  EXPECT_TRUE(a.seek(Value("(555) 2")));
  EXPECT_EQ(AllTrim(a.get("ClientID").text()), "C2");
  // Deleted records are hidden when the work area hides them, and shown otherwise.
  a.deleteRecord();
  a.setDeletedHidden(true);
  EXPECT_EQ(walk(a), (std::vector<std::string>{"C1"}));
  EXPECT_FALSE(a.seek(Value("(555) 2")));
  a.setDeletedHidden(false);
  EXPECT_EQ(walk(a), (std::vector<std::string>{"C2", "C1"}));
  a.goTo(2);
  a.recall();
  a.setDeletedHidden(true);
  EXPECT_EQ(walk(a), (std::vector<std::string>{"C2", "C1"}));
  // The other tags hold every client.
  a.setOrder("ClientCode");
  EXPECT_EQ(walk(a).size(), 3u);
  // Reindexing rebuilds the same entries and keeps the order numbers.
  const std::vector<std::string> before = walk(a);
  reindex(a);
  EXPECT_EQ(a.orderNumber(), 1u);
  EXPECT_EQ(walk(a), before);
  a.setOrder("Phone_1");
  EXPECT_EQ(walk(a), (std::vector<std::string>{"C2", "C1"}));
}

TEST_F(ClientTable, SeekExactSoftAndPrefix) {
  WorkArea& a = *area;
  addClient(a, "S1", "JOHN", "SMITH");
  addClient(a, "S2", "ANN", "SMITHERS");
  addClient(a, "T1", "ZED", "TAYLOR");
  buildClientIndex(a);
  a.setOrder("Name");
  EXPECT_TRUE(a.seek(Value("SMITH")));  // a prefix typed by the user
  EXPECT_TRUE(a.found());
  EXPECT_EQ(AllTrim(a.get("ClientID").text()), "S1");
  a.skip();
  EXPECT_EQ(AllTrim(a.get("ClientID").text()), "S2");
  EXPECT_TRUE(a.seek(Value("SMITHERS, ANN")));
  EXPECT_EQ(AllTrim(a.get("ClientID").text()), "S2");
  EXPECT_FALSE(a.seek(Value("SMITHS")));
  EXPECT_TRUE(a.eof());
  EXPECT_FALSE(a.seek(Value("SMITHS"), true));  // soft: on the next key, not found
  EXPECT_FALSE(a.found());
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(AllTrim(a.get("ClientID").text()), "T1");
  EXPECT_FALSE(a.seek(Value("ZZ"), true));
  EXPECT_TRUE(a.eof());
  EXPECT_TRUE(a.seek(Value("SMITH"), false, true));  // the last of the matches
  EXPECT_EQ(AllTrim(a.get("ClientID").text()), "S2");
}

TEST(Orders, NumericAndDateKeysOrderByValue) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("Vals"), {{"ID", 'C', 4, 0}, {"AMOUNT", 'N', 10, 2}, {"WHEN", 'D', 8, 0}});
  auto a = WorkArea::open(dir.file("Vals"), "Vals", {false, false});
  const double amounts[] = {5, -1.5, 0, -100, 1e6, 0.25, -0.25};
  const Date dates[] = {Date::fromYmd(2026, 1, 2), Date(), Date::fromYmd(1999, 12, 31),
                        Date::fromYmd(2026, 1, 1), Date::fromYmd(1900, 3, 1), Date(), Date::fromYmd(2100, 1, 1)};
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(a->appendBlank());
    a->put("ID", "R" + std::to_string(i));
    a->put("AMOUNT", amounts[i]);
    a->put("WHEN", dates[i]);
  }
  indexOn(*a, "Amount", "Amount");
  EXPECT_EQ(walk(*a, "ID"), (std::vector<std::string>{"R3", "R1", "R6", "R2", "R5", "R0", "R4"}));
  EXPECT_TRUE(a->seek(Value(-1.5)));
  EXPECT_EQ(AllTrim(a->get("ID").text()), "R1");
  EXPECT_FALSE(a->seek(Value(1.0), true));
  EXPECT_EQ(AllTrim(a->get("ID").text()), "R0");
  indexOn(*a, "When", "When");
  EXPECT_EQ(walk(*a, "ID"), (std::vector<std::string>{"R1", "R5", "R4", "R2", "R3", "R0", "R6"}));
  EXPECT_TRUE(a->seek(Value(Date::fromYmd(2026, 1, 1))));
  EXPECT_EQ(AllTrim(a->get("ID").text()), "R3");
  // Replacing a numeric key moves the record.
  a->setOrder("Amount");
  a->goTo(5);
  a->put("AMOUNT", -1000.0);
  EXPECT_EQ(walk(*a, "ID").front(), "R4");
  // A key of the wrong type is refused with a typed error.
  EXPECT_THROW(a->seek(Value("5")), TableError);
}

TEST(Orders, PostalCodeTagsAndTheUniqueState) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("AZipCode"), {{"ZipCode", 'C', 10, 0}, {"City", 'C', 30, 0}, {"State", 'C', 3, 0}});
  auto a = WorkArea::open(dir.file("AZipCode"), "ZipCode", {false, false});
  const char* rows[][3] = {{"2000", "Sydney", "NSW"}, {"3000", "Melbourne", "VIC"},
                           {"2000", "Barangaroo", "NSW"}, {"4000", "Brisbane", "QLD"}};
  for (auto& r : rows) {
    ASSERT_TRUE(a->appendBlank());
    a->put("ZipCode", r[0]);
    a->put("City", r[1]);
    a->put("State", r[2]);
  }
  indexOn(*a, "Left(ZipCode,4)+Upper(Left(City,6))", "ZipCode");
  indexOn(*a, "State", "State", "", true);
  EXPECT_EQ(a->order(1)->tagName(), "ZIPCODE");
  EXPECT_EQ(a->order(2)->tagName(), "STATE");
  a->setOrder(1);
  EXPECT_EQ(walk(*a, "City"), (std::vector<std::string>{"Barangaroo", "Sydney", "Melbourne", "Brisbane"}));
  a->setOrder(2);
  EXPECT_EQ(walk(*a, "State"), (std::vector<std::string>{"NSW", "QLD", "VIC"}));
  EXPECT_TRUE(a->seek(Value("NSW")));
  EXPECT_EQ(a->recNo(), 1u);
  // The owner of "NSW" moves to another state: the other NSW record takes its place.
  a->goTo(1);
  a->put("State", std::string("TAS"));
  EXPECT_EQ(walk(*a, "State"), (std::vector<std::string>{"NSW", "QLD", "TAS", "VIC"}));
  EXPECT_TRUE(a->seek(Value("NSW")));
  EXPECT_EQ(a->recNo(), 3u);
  // A record taking an existing state adds nothing; a lower record number takes the key over.
  a->goTo(4);
  a->put("State", std::string("VIC"));
  EXPECT_EQ(walk(*a, "State"), (std::vector<std::string>{"NSW", "TAS", "VIC"}));
  EXPECT_TRUE(a->seek(Value("VIC")));
  EXPECT_EQ(a->recNo(), 2u);
}

TEST(Orders, ScheduleKeySeeksAPersonAndADate) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("VTLData"), {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
  auto a = WorkArea::open(dir.file("VTLData"), "Schedule", {false, false});
  for (const char* p : {"JONES000", "ADAMS000"})
    for (int d = 1; d <= 20; ++d) {
      ASSERT_TRUE(a->appendBlank());
      a->put("AcctID", p);
      a->put("ApptDate", DTOS(Date::fromYmd(2026, 3, d)));
      a->put("Schedule", "day " + std::to_string(d));
    }
  indexOn(*a, "AcctID+ApptDate", "ByAcct");
  indexOn(*a, "ApptDate+AcctID", "ByDate");
  a->setOrder("ByAcct");
  ASSERT_TRUE(a->seek(Value("JONES000" + DTOS(Date::fromYmd(2026, 3, 7)))));
  EXPECT_EQ(a->get("Schedule").text(), "day 7");
  EXPECT_TRUE(a->seek(Value("JONES000")));
  EXPECT_EQ(a->recNo(), 1u);
  EXPECT_FALSE(a->seek(Value("JONES000" + DTOS(Date::fromYmd(2026, 4, 1)))));
  a->setOrder(2);
  ASSERT_TRUE(a->seek(Value(DTOS(Date::fromYmd(2026, 3, 2)))));
  EXPECT_EQ(a->get("AcctID").text(), "ADAMS000");
  a->skip();
  EXPECT_EQ(a->get("AcctID").text(), "JONES000");
}

TEST(Orders, NtxWorkFileIsCreatedMaintainedAndReopened) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("Work"), {{"Code", 'C', 6, 0}, {"Qty", 'N', 6, 1}});
  auto a = WorkArea::open(dir.file("Work"), "Work", {true, false});
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(a->appendBlank());
    a->put("Code", "K" + std::to_string((i * 37) % 300));
    a->put("Qty", (i % 7) - 3.5);
  }
  a->unlock();
  a->addIndex(NtxIndex::create(dir.file("WORKCODE.NTX"), *a, "Upper(Code)"));
  a->addIndex(NtxIndex::create(dir.file("WORKQTY.NTX"), *a, "Qty"));
  a->setOrder("WORKCODE");
  ASSERT_TRUE(a->seek(Value("K299")));
  a->put("Code", std::string("A0"));
  a->goTop();
  EXPECT_EQ(AllTrim(a->get("Code").text()), "A0");
  ASSERT_TRUE(a->appendBlank());
  a->put("Code", std::string("ZZ"));
  a->put("Qty", -99.0);
  a->setOrder(2);
  a->goTop();
  EXPECT_EQ(AllTrim(a->get("Code").text()), "ZZ");
  double last = -1e9;
  int n = 0;
  for (a->goTop(); !a->eof(); a->skip(), ++n) {
    EXPECT_GE(a->get("Qty").number(), last);
    last = a->get("Qty").number();
  }
  EXPECT_EQ(n, 301);
  a.reset();
  auto b = WorkArea::open(dir.file("Work"), "Work", {true, false});
  b->addIndex(NtxIndex::open(dir.file("workcode.ntx"), *b));
  b->setOrder(1);
  b->goBottom();
  EXPECT_EQ(AllTrim(b->get("Code").text()), "ZZ");
  EXPECT_TRUE(b->seek(Value("A0")));
}

TEST(Orders, MissingAndDamagedIndexFilesGiveTypedErrors) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("T"), {{"Name", 'C', 10, 0}});
  auto a = WorkArea::open(dir.file("T"), "T", {false, false});
  try {
    CdxIndex::open(dir.file("T.CDX"), *a);
    FAIL() << "no error";
  } catch (const TableError& e) {
    EXPECT_EQ(e.code(), TableErrc::FileNotFound);
  }
  indexOn(*a, "Name", "Name");
  a->clearIndexes();
  std::string bytes = test::ScratchFolder::read(dir.file("T.CDX"));
  for (std::size_t i = 1024; i < bytes.size(); ++i) bytes[i] = '\xEE';
  dir.write("T.CDX", bytes);
  try {
    auto idx = CdxIndex::open(dir.file("T.CDX"), *a);
    idx->order(0).first();
    FAIL() << "no error";
  } catch (const TableError& e) {
    EXPECT_EQ(e.code(), TableErrc::CorruptHeader);
  }
  // The caller rebuilds it.
  std::filesystem::remove(dir.file("T.CDX"));
  indexOn(*a, "Name", "Name");
  EXPECT_EQ(a->orderCount(), 1u);
  // The integrity check compares the entries with the table: a record changed behind the
  // index's back (here: through a work area without the index) is reported.
  ASSERT_TRUE(a->appendBlank());
  a->put("Name", std::string("ZED"));
  EXPECT_NO_THROW(dynamic_cast<ExpressionOrder&>(*a->order(1)).check());
  a->clearIndexes();
  a->goTo(1);
  a->put("Name", std::string("ABE"));
  a->addIndex(CdxIndex::open(dir.file("T.CDX"), *a));
  try {
    dynamic_cast<ExpressionOrder&>(*a->order(1)).check();
    FAIL() << "no difference found";
  } catch (const TableError& e) {
    EXPECT_EQ(e.code(), TableErrc::CorruptHeader);
  }
}

// Opening a table attaches its structural index, so a work area that never asks for the index
// still keeps it: another handle's appends, replaces and deletes all reach it.
TEST(Orders, OpeningATableAttachesItsStructuralIndexOnce) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("T"), {{"Name", 'C', 10, 0}});
  {
    auto a = WorkArea::open(dir.file("T"), "T", {false, false});
    for (const char* n : {"PEAR", "APPLE", "FIG"}) {
      ASSERT_TRUE(a->appendBlank());
      a->put("Name", std::string(n));
    }
    indexOn(*a, "Upper(Name)", "Name");
  }
  auto a = WorkArea::open(dir.file("T"));
  ASSERT_EQ(a->orderCount(), 1u);
  a->setOrder("Name");
  EXPECT_EQ(walk(*a, "Name"), (std::vector<std::string>{"APPLE", "FIG", "PEAR"}));
  // Asking again, or attaching the same file by hand, keeps one handle of it: each change is
  // kept once.
  EXPECT_TRUE(openStructuralIndex(*a));
  a->addIndex(CdxIndex::open(dir.file("t.cdx"), *a));
  ASSERT_EQ(a->orderCount(), 1u);
  a->setOrder(1);
  auto b = WorkArea::open(dir.file("T"));
  ASSERT_TRUE(b->appendBlank());
  b->put("Name", std::string("BANANA"));
  b->goTo(1);
  ASSERT_TRUE(b->rlock());
  b->put("Name", std::string("QUINCE"));
  b->goTo(2);
  ASSERT_TRUE(b->rlock());
  b->deleteRecord();
  a->setDeletedHidden(true);
  EXPECT_EQ(walk(*a, "Name"), (std::vector<std::string>{"BANANA", "FIG", "QUINCE"}));
  EXPECT_TRUE(a->seek(Value("QUI")));
  EXPECT_NO_THROW(dynamic_cast<ExpressionOrder&>(*a->order(1)).check());
  b.reset();
  a.reset();

  // Without the file the table opens in natural order (the caller rebuilds); rebuilding code
  // may open it without the index; a damaged one, or a descending tag, is a typed error.
  EXPECT_EQ(WorkArea::open(dir.file("T"), "T", {true, false, nullptr, false})->orderCount(), 0u);
  const std::string good = test::ScratchFolder::read(dir.file("T.CDX"));
  std::string descending = good;
  const std::size_t pool = descending.find("Upper(Name)");
  ASSERT_NE(pool, std::string::npos);
  descending[pool - 512 + 502] = 1;
  for (const std::string& bytes : {std::string(good.size(), '\xEE'), descending}) {
    dir.write("T.CDX", bytes);
    try {
      WorkArea::open(dir.file("T"));
      FAIL() << "no error";
    } catch (const TableError& e) {
      EXPECT_EQ(e.code(), TableErrc::CorruptHeader);
    }
  }
  std::filesystem::remove(dir.file("T.CDX"));
  EXPECT_EQ(WorkArea::open(dir.file("T"))->orderCount(), 0u);
}

}  // namespace
}  // namespace vt::tables

namespace vt::tables {
namespace {

// A key walk reads the index alone: from where a seek lands, every entry in key order with its
// key bytes, across blocks of entries, records marked deleted among them; it stops when told and
// leaves the work area's own walk where it was.
TEST(Orders, KeyWalksReadTheIndexAloneInKeyOrder) {
  for (const bool ntx : {false, true}) {
    SCOPED_TRACE(ntx ? "NTX" : "CDX");
    test::ScratchFolder dir;
    constexpr int kDays = 1300;  // entries for three blocks
    const Date first = Date::fromYmd(2026, 1, 1);
    std::vector<std::pair<std::string, uint32_t>> all;
    WorkArea::create(dir.file("VTLData"), {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}});
    {
      auto a = WorkArea::open(dir.file("VTLData"), "Schedule", {false, false});
      for (int i = 0; i < kDays; ++i) {
        ASSERT_TRUE(a->appendBlank());
        const std::string person = "P" + PadL(std::to_string(i % 3), 7, '0');
        const std::string date = DTOS(first + (kDays - i) / 3);  // key order is not record order
        a->put("AcctID", person);
        a->put("ApptDate", date);
        all.emplace_back(date + person, uint32_t(i + 1));
      }
    }
    std::sort(all.begin(), all.end());
    CountingFiles files;
    auto a = WorkArea::open(dir.file("VTLData"), "Schedule", {true, false, &files});
    files.headerSize = a->table().headerSize();
    EXPECT_THROW(a->walkKeys(Value(), [](std::string_view, uint32_t) { return true; }), TableError);
    if (ntx) {
      a->addIndex(NtxIndex::create(dir.file("BYDATE.NTX"), *a, "ApptDate+AcctID"));
      a->setOrder(1);
    } else {
      indexOn(*a, "ApptDate+AcctID", "ByDate");
    }
    a->goTo(7);
    ASSERT_TRUE(a->rlock());
    a->deleteRecord();
    a->unlock();
    a->setDeletedHidden(true);
    const std::string from = DTOS(first + 40);
    ASSERT_TRUE(a->seek(Value(from)));
    const uint32_t at = a->recNo();

    std::vector<std::pair<std::string, uint32_t>> seen;
    files.recordReads = 0;
    a->walkKeys(Value(from), [&](std::string_view key, uint32_t recno) {
      seen.emplace_back(std::string(key), recno);
      return true;
    });
    EXPECT_EQ(files.recordReads, 0);
    const auto start = std::lower_bound(all.begin(), all.end(), std::make_pair(from, uint32_t(0)));
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, uint32_t>>(start, all.end())));

    seen.clear();
    a->walkKeys(Value(), [&](std::string_view key, uint32_t recno) {
      seen.emplace_back(std::string(key), recno);
      return seen.size() < 600;
    });
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, uint32_t>>(all.begin(), all.begin() + 600)));

    EXPECT_EQ(a->recNo(), at);
    a->skip();
    EXPECT_EQ(a->recNo(), (start + 1)->second);
  }
}

// Where each read of the table is a system call, a long walk in an order made in one go reads
// the table in pieces of many records, not a read per record; a key another handle changes
// meanwhile is followed (the record is met once, at its new place, with its new bytes), and a
// walk begun after another handle's change sees it.
TEST(Orders, ALongWalkInAnOrderReadsThePiecesOfTheTableAndFollowsAnotherHandlesChanges) {
  test::ScratchFolder dir;
  constexpr int kRecords = 3000;
  const auto nameOf = [](int i) { return "N" + PadL(std::to_string(i * 7919 % kRecords), 6, '0'); };
  WorkArea::create(dir.file("People"), {{"Name", 'C', 10, 0}, {"Phone", 'C', 10, 0}});
  {
    auto a = WorkArea::open(dir.file("People"), "People", {false, false});
    for (int i = 0; i < kRecords; ++i) {
      ASSERT_TRUE(a->appendBlank());
      a->put("Name", nameOf(i));  // name order is not record order
    }
    indexOn(*a, "Name", "Name");
  }
  CountingFiles files;
  auto walker = WorkArea::open(dir.file("People"), "W", {true, true, &files});
  files.headerSize = walker->table().headerSize();
  walker->setOrder("Name");
  auto other = WorkArea::open(dir.file("People"), "O", {true, false});
  other->setOrder("Name");
  const auto walk = [&](const std::function<void(int step)>& during) {
    std::vector<std::pair<std::string, std::string>> seen;
    const WorkArea::WalkScope inOneGo(*walker);
    for (walker->goTop(); !walker->eof(); walker->skip()) {
      seen.emplace_back(walker->get("Name").text(), walker->get("Phone").text());
      during(int(seen.size()));
    }
    return seen;
  };

  // The record of "N002000" is read before the change, and moves to the end of the order during it.
  ASSERT_TRUE(other->seek(Value("N002000")));
  const uint32_t moved = other->recNo();
  files.recordReads = 0;
  const auto first = walk([&](int step) {
    if (step != 1500) return;
    ASSERT_TRUE(other->rlock());
    other->put("Name", Value("Z"));
    other->unlock();
  });
  EXPECT_LT(files.recordReads, 400);
  ASSERT_EQ(first.size(), size_t(kRecords));
  for (size_t i = 1; i < first.size(); ++i) ASSERT_LT(first[i - 1].first, first[i].first) << i;
  EXPECT_EQ(std::count_if(first.begin(), first.end(), [](const auto& p) { return p.first == "N002000"; }), 0);
  EXPECT_EQ(RTrim(first.back().first), "Z");

  other->goTo(moved + 1);
  ASSERT_TRUE(other->rlock());
  other->put("Phone", Value("5550101"));
  other->unlock();
  const auto second = walk([](int) {});
  EXPECT_EQ(std::count_if(second.begin(), second.end(), [](const auto& p) { return RTrim(p.second) == "5550101"; }), 1);
}

// A build takes keys of fields joined with "+" (and the condition "!Empty(field)") straight from
// the records' bytes; whatever way a key is made, every entry is the one the expressions give,
// in key order and then record order, also for a table of another code page (converted text).
TEST(Orders, BuiltEntriesAreTheOnesTheExpressionsGive) {
  struct Case {
    const char* key;
    const char* condition;
  };
  const Case cases[] = {
      {"ClientID", ""},
      {"State+ClientID", ""},
      {"DayPhone", "!Empty(DayPhone)"},
      {"LastName+State", ".NOT. Empty(State)"},
      {"Upper(LastName)", "!Empty(DayPhone) .and. State = 'N'"},
      {"DOB", ""},
  };
  for (const uint8_t mark : {kCodePageMark437, uint8_t(0x03)}) {
    SCOPED_TRACE(mark);
    test::ScratchFolder dir;
    DbfFile::create(dir.file("Clients.DBF"), clientFields(), mark);
    auto a = WorkArea::open(dir.file("Clients"), "Clients", {false, false});
    const char* phones[] = {"", " \t ", "(555) 1", "\r\n", "(555) 1"};
    const char* states[] = {"NY", "", "NJ", "\x8E\x99", "NY"};
    for (int i = 0; i < 60; ++i) {
      ASSERT_TRUE(a->appendBlank());
      a->put("ClientID", "C" + std::to_string(i % 17));  // duplicates keep record order
      a->put("LastName", std::string(i % 3 ? "m\x81ller" : "Adams") + std::to_string(i % 5));
      a->put("DayPhone", std::string(phones[i % 5]));
      a->put("State", std::string(states[i % 5]));
      a->put("DOB", Value(Date::fromYmd(1950 + i % 7, 1, 1)));
    }
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      const Expression key = Expression::parse(c.key);
      const Expression condition = Expression::parse(c.condition);
      std::vector<std::pair<std::string, uint32_t>> want;
      for (uint32_t r = 1; r <= a->recCount(); ++r) {
        a->goTo(r);
        if (!condition.test(*a)) continue;
        const Value v = key.evaluate(*a);
        want.emplace_back(v.isText() ? v.text() : idx::cdxDateKey(v.date()), r);
      }
      std::sort(want.begin(), want.end());
      const std::string tag = "T" + std::to_string(++n);
      indexOn(*a, c.key, tag, c.condition);
      a->setOrder(tag);
      std::vector<std::pair<std::string, uint32_t>> built;
      a->walkKeys(Value(), [&](std::string_view k, uint32_t r) {
        built.emplace_back(std::string(k), r);
        return true;
      });
      EXPECT_EQ(built, want);
    }
  }
}

}  // namespace
}  // namespace vt::tables
