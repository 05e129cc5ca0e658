// The client and schedule index files broken in any part (their header, the tag directory, a tag's
// header, the key expressions, an interior node, a leaf, the file cut short, bytes anywhere): the
// next start, holding the table alone, builds the index anew and opens, and a station at work sets
// it aside and saves. Neither ever names the table damaged for its index.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/xstring.h"
#include "data/table_defs.h"
#include "data/table_seek.h"
#include "data/table_trouble.h"
#include "data_fixture.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/index_io.h"
#include "platform/tables/index_order.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::OpenOptions;
using tables::Value;
using tables::WorkArea;

constexpr int kClients = 700;
constexpr int kDays = 700;

std::string clientCode(int i) { return "C" + PadL(std::to_string(i), 7, '0'); }
std::string dayKey(int i) { return PadR("P" + std::to_string(i % 7), 8) + "2024" + PadL(std::to_string(1 + i % 12), 2, '0') + PadL(std::to_string(1 + i % 28), 2, '0'); }

std::uint32_t le32(const std::string& b, std::size_t at) {
  return idx::getLe32(reinterpret_cast<const unsigned char*>(b.data() + at));
}
std::uint32_t be32(const std::string& b, std::size_t at) {
  return idx::getBe32(reinterpret_cast<const unsigned char*>(b.data() + at));
}

// Where the parts of a compound index file lie: the header of tag `tag` (the first half its
// fields, the second its key and condition texts), the root of its tree and its first leaf.
struct TagPlaces {
  std::uint32_t header = 0;
  std::uint32_t root = 0;
  std::uint32_t leaf = 0;
  bool rootIsInterior = false;
};

TagPlaces placesOf(const std::filesystem::path& cdx, const std::string& tag) {
  TagPlaces p;
  {
    auto file = cdx::CdxFile::open(cdx, true);
    p.header = file->tag(tag)->headerOffset();
  }
  const std::string b = ScratchFolder::read(cdx);
  const int keyLength = idx::getLe16(reinterpret_cast<const unsigned char*>(b.data() + p.header + 12));
  p.root = le32(b, p.header);
  p.rootIsInterior = (b[p.root] & cdx::kAttrLeaf) == 0;
  p.leaf = p.root;
  while ((b[p.leaf] & cdx::kAttrLeaf) == 0) p.leaf = be32(b, p.leaf + 12 + keyLength + 4);
  return p;
}

void overwrite(std::string& b, std::size_t at, const std::string& with) { b.replace(at, with.size(), with); }

std::string randomBytes(std::mt19937& rng, std::size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// One way of breaking an index file: its bytes in, its broken bytes out.
struct Break {
  std::string part;
  std::function<void(std::string& bytes, const TagPlaces& name, std::mt19937& rng)> apply;
};

std::vector<Break> breaks() {
  return {
      {"the header", [](std::string& b, const TagPlaces&, std::mt19937&) { overwrite(b, 0, "XXXXXXXXXXXXXXXX"); }},
      {"the tag directory",
       [](std::string& b, const TagPlaces&, std::mt19937&) { overwrite(b, le32(b, 0), std::string(512, '\x5A')); }},
      {"a tag's header", [](std::string& b, const TagPlaces& t, std::mt19937&) { overwrite(b, t.header, std::string("\x00\xFE\xFF\x7F", 4)); }},
      {"the key expressions",
       [](std::string& b, const TagPlaces& t, std::mt19937&) { overwrite(b, t.header + 512, "Upper(PadR(IIf(Empty(\x01\xFE\x7F"); }},
      {"an interior node",
       [](std::string& b, const TagPlaces& t, std::mt19937& rng) { overwrite(b, t.root, randomBytes(rng, 512)); }},
      {"a leaf", [](std::string& b, const TagPlaces& t, std::mt19937& rng) { overwrite(b, t.leaf + 2, randomBytes(rng, 510)); }},
      // The last page gone and the one before it cut in half.
      {"a page cut short", [](std::string& b, const TagPlaces&, std::mt19937&) { b.resize(b.size() - 512 - 300); }},
  };
}

// Bytes anywhere: a few, or a whole page.
void breakAnywhere(std::string& b, std::mt19937& rng) {
  if (rng() % 2) {
    const std::size_t page = rng() % (b.size() / 512);
    overwrite(b, page * 512, randomBytes(rng, 512));
  } else {
    for (int n = 1 + static_cast<int>(rng() % 8); n > 0; --n) b[rng() % b.size()] = static_cast<char>(rng());
  }
}

class BrokenIndex : public DataFolderTest {
 protected:
  // An office of kClients clients and kDays days, with its indexes built by a start.
  void SetUp() override {
    DataFolderTest::SetUp();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    dataTables().closeAll();
    {
      auto clients = WorkArea::open(folder.file("Clients.DBF"), "Clients", OpenOptions{false, false, nullptr, false});
      for (int i = 1; i <= kClients; ++i) {
        ASSERT_TRUE(clients->appendBlank());
        clients->put("ClientID", Value(clientCode(i)));
        clients->put("FirstName", Value("First" + std::to_string(i % 41)));
        clients->put("LastName", Value("Last" + std::to_string((i * 7919) % 1009)));
        clients->put("DayPhone", Value(i % 3 ? "555" + std::to_string(1000000 + i) : std::string()));
      }
      auto days = WorkArea::open(folder.file("VTLData.DBF"), "Schedule", OpenOptions{false, false, nullptr, false});
      for (int i = 1; i <= kDays; ++i) {
        ASSERT_TRUE(days->appendBlank());
        days->put("AcctID", Value(dayKey(i).substr(0, 8)));
        days->put("ApptDate", Value(dayKey(i).substr(8)));
        days->put("Schedule", Value("day " + std::to_string(i)));
      }
    }
    std::filesystem::remove(folder.file("Clients.CDX"));
    std::filesystem::remove(folder.file("VTLData.CDX"));
    ASSERT_TRUE(OPENSYSTEMDATAFILES());
    dataTables().closeAll();
    for (const char* name : {"Clients.DBF", "Clients.FPT", "Clients.CDX", "VTLData.DBF", "VTLData.FPT", "VTLData.CDX"})
      sound.emplace_back(name, ScratchFolder::read(folder.file(name)));
    clientTag = placesOf(folder.file("Clients.CDX"), "Name");
    scheduleTag = placesOf(folder.file("VTLData.CDX"), "ByAcct");
    ASSERT_TRUE(clientTag.rootIsInterior);
    ASSERT_TRUE(scheduleTag.rootIsInterior);
  }

  void restore() {
    dataTables().closeAll();
    for (const auto& [name, bytes] : sound) folder.write(name, bytes);
  }

  // The opened tables hold every record and find them through every order, whose entries are
  // those of the table.
  void expectOpenedWhole(bool entriesChecked) {
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    EXPECT_EQ(endStatus, -1);
    WorkArea& clients = dataTables().select(kClientAlias);
    WorkArea& schedule = dataTables().select(kScheduleAlias);
    EXPECT_FALSE(clients.indexesAside());
    EXPECT_FALSE(schedule.indexesAside());
    EXPECT_EQ(clients.recCount(), static_cast<uint32_t>(kClients));
    EXPECT_EQ(schedule.recCount(), static_cast<uint32_t>(kDays));
    ASSERT_EQ(clients.orderCount(), 5u);
    ASSERT_EQ(schedule.orderCount(), 2u);
    EXPECT_TRUE(seekOnTag(clients, "ClientCode", clientCode(kClients / 3), {"ClientID"}));
    EXPECT_TRUE(seekOnTag(schedule, "ByAcct", dayKey(77), {"AcctID", "ApptDate"}));
    if (!entriesChecked) return;
    for (WorkArea* area : {&clients, &schedule})
      for (size_t n = 1; n <= area->orderCount(); ++n)
        EXPECT_NO_THROW(dynamic_cast<tables::ExpressionOrder&>(*area->order(n)).check()) << area->order(n)->tagName();
  }

  std::vector<std::pair<std::string, std::string>> sound;
  TagPlaces clientTag, scheduleTag;
};

TEST_F(BrokenIndex, TheNextStartBuildsItAnewAndOpens) {
  std::mt19937 rng(131);
  for (const char* index : {"Clients.CDX", "VTLData.CDX"}) {
    const TagPlaces& tag = std::string(index) == "Clients.CDX" ? clientTag : scheduleTag;
    for (const Break& b : breaks()) {
      SCOPED_TRACE(std::string(index) + ", " + b.part);
      restore();
      std::string bytes = ScratchFolder::read(folder.file(index));
      b.apply(bytes, tag, rng);
      folder.write(index, bytes);
      alerts.clear();
      ASSERT_TRUE(OPENSYSTEMDATAFILES()) << (alerts.empty() ? "" : alerts.front());
      expectOpenedWhole(true);
      if (HasFailure()) return;
    }
    // Seeded random bytes: the start opens whole (what it cannot read it builds anew). A longer hunt
    // with VT_INDEX_FUZZ_ROUNDS.
    const char* hunt = std::getenv("VT_INDEX_FUZZ_ROUNDS");
    const int rounds = hunt && std::atoi(hunt) > 0 ? std::atoi(hunt) : 12;
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE(std::string(index) + ", random bytes, round " + std::to_string(round));
      restore();
      std::string bytes = ScratchFolder::read(folder.file(index));
      breakAnywhere(bytes, rng);
      folder.write(index, bytes);
      alerts.clear();
      ASSERT_TRUE(OPENSYSTEMDATAFILES()) << (alerts.empty() ? "" : alerts.front());
      expectOpenedWhole(false);
      if (HasFailure()) return;
    }
  }
}

// A parent key above its child's highest key, as another dBase program may leave it after a
// removal, leads every seek right: no damage, and the start leaves the index as it is.
TEST_F(BrokenIndex, AParentKeyAboveItsChildsHighestKeyIsNoDamage) {
  restore();
  std::string bytes = ScratchFolder::read(folder.file("Clients.CDX"));
  ASSERT_EQ(bytes[clientTag.root + 12 + 23], ' ');
  bytes[clientTag.root + 12 + 23] = '~';  // the last byte of the first child's key, which is a blank
  folder.write("Clients.CDX", bytes);
  ASSERT_TRUE(OPENSYSTEMDATAFILES()) << (alerts.empty() ? "" : alerts.front());
  expectOpenedWhole(false);
  dataTables().closeAll();
  EXPECT_EQ(ScratchFolder::read(folder.file("Clients.CDX")), bytes) << "built anew";
}

// An entry in the middle of a leaf that names a record past the table's end (its key and the keys
// around it as they were, so that the tree reads and the orders begin and end as before): the next
// start takes the index for damaged and builds it anew, and every order agrees with the table.
TEST_F(BrokenIndex, AnEntryNamingARecordPastTheEndIsADamagedIndex) {
  for (const char* index : {"Clients.CDX", "VTLData.CDX"}) {
    SCOPED_TRACE(index);
    const TagPlaces& tag = std::string(index) == "Clients.CDX" ? clientTag : scheduleTag;
    restore();
    std::string bytes = ScratchFolder::read(folder.file(index));
    auto* page = reinterpret_cast<unsigned char*>(bytes.data() + tag.leaf);
    const int keyLength = idx::getLe16(reinterpret_cast<const unsigned char*>(bytes.data() + tag.header + 12));
    const cdx::Node leaf = cdx::decodeNode(page, tag.leaf, keyLength, ' ');
    // An entry whose key differs from the next one's: a higher record number keeps the order.
    int at = 1;
    while (at + 1 < leaf.count() && leaf.key(at) == leaf.key(at + 1)) ++at;
    ASSERT_LT(at + 1, leaf.count());
    const int entryBytes = page[23];
    const std::uint32_t recMask = idx::getLe32(page + 14);
    const std::uint32_t pastTheEnd = kClients + 50;
    ASSERT_GE(recMask, pastTheEnd);
    unsigned char* entry = page + 24 + at * entryBytes;
    std::uint64_t packed = 0;
    for (int b = entryBytes - 1; b >= 0; --b) packed = (packed << 8) | entry[b];
    packed = (packed & ~std::uint64_t(recMask)) | pastTheEnd;
    for (int b = 0; b < entryBytes; ++b) entry[b] = static_cast<unsigned char>(packed >> (8 * b));
    folder.write(index, bytes);
    alerts.clear();
    ASSERT_TRUE(OPENSYSTEMDATAFILES()) << (alerts.empty() ? "" : alerts.front());
    expectOpenedWhole(true);
    dataTables().closeAll();
    EXPECT_TRUE(ScratchFolder::read(folder.file(index)) != bytes) << "left as it was";
    if (HasFailure()) return;
  }
}

// A save of the user's, as the client and day stores make it: the record sought by its code, then
// changed, or added when it is not there.
void saveClient(WorkArea& clients, const std::string& code, const std::string& last) {
  writingPastDamagedIndex(clients, [&] {
    if (!seekOnTag(clients, "ClientCode", code, {"ClientID"})) {
      ASSERT_TRUE(clients.appendBlank());
      clients.put("ClientID", Value(code));
      clients.put("FirstName", Value("Ann"));
      for (const char* phone : {"DayPhone", "BusPhone", "CellPhone"}) clients.put(phone, Value("5550000"));
    } else {
      ASSERT_TRUE(clients.rlock());
    }
    clients.put("LastName", Value(last));
    clients.unlock();
  });
}

void saveDay(WorkArea& schedule, const std::string& key, const std::string& text) {
  writingPastDamagedIndex(schedule, [&] {
    if (!seekOnTag(schedule, "ByAcct", key, {"AcctID", "ApptDate"})) {
      ASSERT_TRUE(schedule.flock());
      ASSERT_TRUE(schedule.appendBlank());
      schedule.put("Schedule", Value(text));
      schedule.put("AcctID", Value(key.substr(0, 8)));
      schedule.put("ApptDate", Value(key.substr(8)));
    } else {
      ASSERT_TRUE(schedule.rlock());
      schedule.put("Schedule", Value(text));
    }
    schedule.unlock();
  });
}

// Another writer's bytes in an index under a station at work (the change counter moved, as every
// writer moves it): the station's saves meet what they cannot read, set the index aside (marked
// for every station, told once) and land; the next start builds the index anew and finds them.
TEST_F(BrokenIndex, AStationAtWorkSetsItAsideAndSaves) {
  std::mt19937 rng(1310);
  for (const char* index : {"Clients.CDX", "VTLData.CDX"}) {
    const bool clientIndex = std::string(index) == "Clients.CDX";
    const TagPlaces& tag = clientIndex ? clientTag : scheduleTag;
    for (const Break& b : breaks()) {
      SCOPED_TRACE(std::string(index) + ", " + b.part);
      restore();
      ASSERT_TRUE(OPENSYSTEMDATAFILES());
      WorkArea& clients = dataTables().select(kClientAlias);
      WorkArea& schedule = dataTables().select(kScheduleAlias);
      // The station has read its indexes.
      ASSERT_TRUE(seekOnTag(clients, "ClientCode", clientCode(5), {"ClientID"}));
      ASSERT_TRUE(seekOnTag(schedule, "ByAcct", dayKey(5), {"AcctID", "ApptDate"}));
      std::string bytes = ScratchFolder::read(folder.file(index));
      b.apply(bytes, tag, rng);
      if (bytes.size() >= 12) overwrite(bytes, 8, std::string(1, static_cast<char>(bytes[8] + 1)));
      folder.write(index, bytes);
      alerts.clear();

      // Keys that go to the first leaves of the trees: a client in front in name order, a day in
      // front in person order; and a stored client renamed.
      saveClient(clients, "A0000001", "Aaron");
      saveClient(clients, clientCode(9), "Abbott");
      saveDay(schedule, "A0      20240101", "saved at work");
      WorkArea& broken = clientIndex ? clients : schedule;
      EXPECT_TRUE(broken.indexesAside());
      EXPECT_FALSE((clientIndex ? schedule : clients).indexesAside());
      EXPECT_EQ(alerts, std::vector<std::string>{damagedIndexText(index)});
      EXPECT_THROW(WorkArea::open(folder.file(clientIndex ? "Clients.DBF" : "VTLData.DBF"), "Another"), tables::TableError)
          << "marked for every station";

      alerts.clear();
      ASSERT_TRUE(OPENSYSTEMDATAFILES());
      EXPECT_TRUE(alerts.empty()) << alerts.front();
      WorkArea& reopenedClients = dataTables().select(kClientAlias);
      WorkArea& reopenedSchedule = dataTables().select(kScheduleAlias);
      EXPECT_FALSE(reopenedClients.indexesAside());
      EXPECT_FALSE(reopenedSchedule.indexesAside());
      ASSERT_TRUE(seekOnTag(reopenedClients, "ClientCode", "A0000001", {"ClientID"}));
      EXPECT_EQ(Trim(reopenedClients.get("LastName").text()), "Aaron");
      ASSERT_TRUE(seekOnTag(reopenedClients, "ClientCode", clientCode(9), {"ClientID"}));
      EXPECT_EQ(Trim(reopenedClients.get("LastName").text()), "Abbott");
      reopenedClients.setOrder("Name");
      EXPECT_TRUE(reopenedClients.seek(Value("ABBOTT, FIRST")));
      ASSERT_TRUE(seekOnTag(reopenedSchedule, "ByAcct", "A0      20240101", {"AcctID", "ApptDate"}));
      EXPECT_EQ(reopenedSchedule.get("Schedule").text(), "saved at work");
      EXPECT_EQ(reopenedClients.recCount(), static_cast<uint32_t>(kClients + 1));
      EXPECT_EQ(reopenedSchedule.recCount(), static_cast<uint32_t>(kDays + 1));
      for (WorkArea* area : {&reopenedClients, &reopenedSchedule})
        for (size_t n = 1; n <= area->orderCount(); ++n)
          EXPECT_NO_THROW(dynamic_cast<tables::ExpressionOrder&>(*area->order(n)).check()) << area->order(n)->tagName();
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace vt::test
