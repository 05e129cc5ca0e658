// Index files broken in any byte: the header, the tag directory, a tag's header and its key and
// FOR expressions, an interior node, a leaf, the file cut short, or bytes anywhere. Opening the
// table with its index, walking and seeking every order, checking it and writing a record through
// it never crashes (these tests run under the sanitizers), and whatever of the index cannot be read
// is met as a damaged index (CorruptIndexError) that names the index file, never as another error
// of the table: the station sets such an index aside, and the start rebuilds it.
//
// The mutations are seeded and so the same at every run. VT_INDEX_FUZZ_ROUNDS sets the rounds of
// each test (a longer hunt than the suite's).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/index_io.h"
#include "platform/tables/index_order.h"
#include "platform/tables/ntx_index.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"

namespace vt::tables {
namespace {

namespace fs = std::filesystem;

// The rounds of each test: VT_INDEX_FUZZ_ROUNDS, else `rounds`, a quarter of them where the tables
// are read without mappings (the same bytes meet the same checks there; the reads differ).
int roundsOrDefault(int rounds) {
  if (const char* env = std::getenv("VT_INDEX_FUZZ_ROUNDS"); env && std::atoi(env) > 0) return std::atoi(env);
  return std::getenv("VT_TABLES_UNMAPPED") ? rounds / 4 : rounds;
}

std::uint32_t le32(const std::string& b, std::size_t at) {
  return idx::getLe32(reinterpret_cast<const unsigned char*>(b.data() + at));
}
std::uint16_t le16(const std::string& b, std::size_t at) {
  return idx::getLe16(reinterpret_cast<const unsigned char*>(b.data() + at));
}
std::uint32_t be32(const std::string& b, std::size_t at) {
  return idx::getBe32(reinterpret_cast<const unsigned char*>(b.data() + at));
}

// Where a mutation lands.
enum class Part { Header, Directory, TagHeader, Expressions, Interior, Leaf, CutShort, Anywhere };
const char* partName(Part p) {
  switch (p) {
    case Part::Header: return "header";
    case Part::Directory: return "tag directory";
    case Part::TagHeader: return "tag header";
    case Part::Expressions: return "key expressions";
    case Part::Interior: return "interior node";
    case Part::Leaf: return "leaf";
    case Part::CutShort: return "cut short";
    case Part::Anywhere: return "anywhere";
  }
  return "?";
}
constexpr Part kParts[] = {Part::Header,   Part::Directory, Part::TagHeader, Part::Expressions,
                           Part::Interior, Part::Leaf,      Part::CutShort,  Part::Anywhere};

// The byte ranges of an index file, by part.
using Ranges = std::map<Part, std::vector<std::pair<std::size_t, std::size_t>>>;

// The parts of a compound index file: its header, the directory's node, each tag's header (the
// first half its fields, the second its expressions) and the nodes of its tree.
Ranges cdxRanges(const std::string& b) {
  Ranges r;
  r[Part::Header] = {{0, 512}};
  r[Part::Directory] = {{le32(b, 0), 512}};
  std::vector<std::uint32_t> headers;
  const std::uint32_t dir = le32(b, 0);
  // The directory is one leaf here: its entries' record numbers are the tags' header offsets.
  {
    cdx::Node n = cdx::decodeNode(reinterpret_cast<const unsigned char*>(b.data() + dir), dir, 10, ' ');
    headers = n.recnos;
  }
  for (std::uint32_t h : headers) {
    r[Part::TagHeader].push_back({h, 512});
    r[Part::Expressions].push_back({h + 512, 512});
    const int keyLength = le16(b, h + 12);
    std::vector<std::uint32_t> todo{le32(b, h)};
    while (!todo.empty()) {
      const std::uint32_t off = todo.back();
      todo.pop_back();
      if ((le16(b, off) & cdx::kAttrLeaf) != 0) {
        r[Part::Leaf].push_back({off, 512});
        continue;
      }
      r[Part::Interior].push_back({off, 512});
      for (int i = 0; i < le16(b, off + 2); ++i)
        todo.push_back(be32(b, off + 12 + static_cast<std::size_t>(i) * (keyLength + 8) + keyLength + 4));
    }
  }
  return r;
}

// The parts of an NTX file: its header (fields, then the key and FOR expressions) and its pages.
Ranges ntxRanges(const std::string& b) {
  Ranges r;
  r[Part::Header] = {{0, 22}};
  r[Part::Directory] = {{0, 22}};  // an NTX file has no directory: its header again
  r[Part::TagHeader] = {{0, 22}, {278, 4}};
  r[Part::Expressions] = {{22, 256}, {282, 256}};
  std::vector<std::uint32_t> todo{le32(b, 4)};
  while (!todo.empty()) {
    const std::uint32_t off = todo.back();
    todo.pop_back();
    const int count = le16(b, off);
    const std::uint32_t first = le32(b, off + le16(b, off + 2));
    if (first == 0) {
      r[Part::Leaf].push_back({off, 1024});
      continue;
    }
    r[Part::Interior].push_back({off, 1024});
    for (int i = 0; i <= count; ++i) todo.push_back(le32(b, off + le16(b, off + 2 + 2 * static_cast<std::size_t>(i))));
  }
  return r;
}

// One mutation of `bytes` in `part`.
std::string mutate(std::string bytes, const Ranges& ranges, Part part, std::mt19937& rng) {
  if (part == Part::CutShort) {
    // At a page's end, or anywhere.
    const std::size_t at = rng() % 2 ? (rng() % (bytes.size() / 512)) * 512 : rng() % bytes.size();
    bytes.resize(at);
    return bytes;
  }
  std::pair<std::size_t, std::size_t> range{0, bytes.size()};
  if (part != Part::Anywhere) {
    const auto& list = ranges.at(part);
    range = list[rng() % list.size()];
  }
  const auto [from, length] = range;
  switch (rng() % 4) {
    case 0: {  // the whole part random bytes
      for (std::size_t i = 0; i < length; ++i) bytes[from + i] = static_cast<char>(rng());
      break;
    }
    case 1: {  // text where text stands: letters, digits and the operators of an expression
      static const std::string pool = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgz0123456789()+-*/,.!$<>=\" '[]";
      const std::size_t n = 1 + rng() % 24;
      const std::size_t at = from + rng() % length;
      for (std::size_t i = 0; i < n && at + i < from + length; ++i) bytes[at + i] = pool[rng() % pool.size()];
      break;
    }
    default: {  // a few bytes
      const int n = 1 + static_cast<int>(rng() % 6);
      for (int i = 0; i < n; ++i) bytes[from + rng() % length] = static_cast<char>(rng());
      break;
    }
  }
  return bytes;
}

// A table with its index files, made once; each round works on a copy.
struct Base {
  std::string table;  // name without extension
  std::map<std::string, std::string> files;  // name -> bytes
  std::string index;  // the index file's name
  std::vector<TagRequest> tags;
  bool ntx = false;
  Ranges ranges;
  std::vector<std::string> keys;  // keys to seek
  std::function<void(WorkArea&, int)> write;
};

std::map<std::string, std::string> readAll(const test::ScratchFolder& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir.path()))
    files[e.path().filename().string()] = test::ScratchFolder::read(e.path());
  return files;
}

std::string clientCode(int i) { return "C" + PadL(std::to_string(i), 7, '0'); }

void appendClient(WorkArea& a, int i) {
  ASSERT_TRUE(a.appendBlank());
  a.put("ClientID", Value(clientCode(i)));
  a.put("FirstName", Value("First" + std::to_string(i % 37)));
  a.put("LastName", Value(i % 11 == 0 ? std::string() : "Last" + std::to_string((i * 7919) % 1000)));
  a.put("DayPhone", Value(i % 3 == 0 ? std::string() : "555" + std::to_string(1000000 + i)));
  a.unlock();
}

void appendDay(WorkArea& a, int i) {
  ASSERT_TRUE(a.appendBlank());
  a.put("Schedule", Value("day " + std::to_string(i)));
  a.put("AcctID", Value("P" + std::to_string(i % 9)));
  a.put("ApptDate", Value("2024" + PadL(std::to_string(1 + i % 12), 2, '0') + PadL(std::to_string(1 + i % 28), 2, '0')));
  a.unlock();
}

constexpr int kRecords = 120;

const std::vector<TagRequest>& clientTags() {
  static const std::vector<TagRequest> tags = {
      {"ClientCode", "ClientID", "", false},
      {"Name", "Upper(PadR(IIf(Empty(LastName),\"\",Trim(LastName)+\", \")+FirstName,24))", "", false},
      {"Phone_1", "DayPhone", "!Empty(DayPhone)", false},
  };
  return tags;
}

void makeClients(const test::ScratchFolder& dir) {
  WorkArea::create(dir.file("Clients"), {{"ClientID", 'C', 8, 0},
                                         {"FirstName", 'C', 30, 0},
                                         {"LastName", 'C', 25, 0},
                                         {"DayPhone", 'C', 14, 0},
                                         {"Comments", 'M', 4, 0}});
}

// The base of a round from the files made in `dir`.
Base baseFrom(const test::ScratchFolder& dir, const std::string& table, const std::string& index,
              std::vector<TagRequest> tags, std::vector<std::string> keys, void (*append)(WorkArea&, int)) {
  Base b;
  b.table = table;
  b.index = index;
  b.ntx = Upper(index).ends_with(".NTX");
  b.tags = std::move(tags);
  b.files = readAll(dir);
  b.ranges = b.ntx ? ntxRanges(b.files.at(index)) : cdxRanges(b.files.at(index));
  b.keys = std::move(keys);
  b.write = [append](WorkArea& a, int i) { append(a, kRecords + i); };
  return b;
}

Base cdxClients() {
  test::ScratchFolder dir;
  makeClients(dir);
  {
    auto a = WorkArea::open(dir.file("Clients"), "Clients", {false, false});
    for (int i = 1; i <= kRecords; ++i) appendClient(*a, i);
    indexOn(*a, clientTags());
  }
  return baseFrom(dir, "Clients", "Clients.CDX", clientTags(),
                  {clientCode(1), clientCode(kRecords / 2), "ZZZ", "LAST1", "5551000"}, appendClient);
}

Base cdxSchedule() {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("VTLData"), {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
  const std::vector<TagRequest> tags = {{"ByAcct", "AcctID+ApptDate", "", false}, {"ByDate", "ApptDate+AcctID", "", false}};
  {
    auto a = WorkArea::open(dir.file("VTLData"), "Schedule", {false, false});
    for (int i = 1; i <= kRecords; ++i) appendDay(*a, i);
    indexOn(*a, tags);
  }
  return baseFrom(dir, "VTLData", "VTLData.CDX", tags, {"P3      20240304", "P8", "2024", "Z"}, appendDay);
}

Base ntxClients() {
  test::ScratchFolder dir;
  makeClients(dir);
  {
    auto a = WorkArea::open(dir.file("Clients"), "Clients", {false, false});
    for (int i = 1; i <= kRecords; ++i) appendClient(*a, i);
    NtxIndex::create(dir.file("ByName.NTX"), *a, "Upper(LastName)+FirstName", "!Empty(LastName)");
  }
  return baseFrom(dir, "Clients", "ByName.NTX", {}, {"LAST1", "LAST500", "ZZZ", ""}, appendClient);
}

// What a round met.
struct Met {
  bool opened = false;
  std::string damage;  // the damage met, empty for none
};

// The table opened with its index as a station opens it.
std::unique_ptr<WorkArea> openTable(const test::ScratchFolder& dir, const Base& base) {
  std::unique_ptr<WorkArea> a =
      WorkArea::open(dir.file(base.table + ".DBF"), base.table, {true, false, nullptr, !base.ntx, base.tags});
  if (base.ntx) a->addIndex(NtxIndex::open(dir.file(base.index), *a));
  a->setDeletedHidden(true);
  return a;
}

// Walks and seeks every order both ways and checks it against the table.
void readOrders(WorkArea& a, const Base& base) {
  for (std::size_t n = 1; n <= a.orderCount(); ++n) {
    a.setOrder(n);
    int steps = 0;
    for (a.goTop(); !a.eof() && steps < 40; a.skip()) ++steps;
    a.goBottom();
    for (int i = 0; i < 20 && !a.bof(); ++i) a.skip(-1);
    for (const std::string& k : base.keys) {
      a.seek(Value(k), true);
      if (!a.eof()) a.skip();
    }
    if (auto* o = dynamic_cast<ExpressionOrder*>(a.order(n))) o->check();
  }
}

// Opens the table with its index (or goes on with `atWork`, a station that had it open before its
// bytes were broken), reads every order and writes records through it. A damaged index ends the
// round.
Met exercise(const test::ScratchFolder& dir, const Base& base, std::unique_ptr<WorkArea> atWork) {
  Met met;
  try {
    std::unique_ptr<WorkArea> a = atWork ? std::move(atWork) : openTable(dir, base);
    met.opened = true;
    readOrders(*a, base);
    base.write(*a, 1);
    a->goTo(7);
    if (a->rlock()) {
      a->put(base.ntx || base.table == "Clients" ? "LastName" : "AcctID", Value("Changed"));
      a->deleteRecord();
      a->unlock();
    }
  } catch (const TableError& e) {
    met.damage = e.what();
    EXPECT_NE(dynamic_cast<const idx::CorruptIndexError*>(&e), nullptr) << "not a damaged index: " << e.what();
    EXPECT_NE(Upper(e.what()).find(Upper(base.index)), std::string::npos) << "the file is not named: " << e.what();
  }
  return met;
}

// Rounds of both kinds: the index broken before the table is opened, and under a station that has
// read it (its pages cached), the change counter moved as another writer moves it or left alone.
void fuzz(const Base& base, int rounds, unsigned seed) {
  const auto began = std::chrono::steady_clock::now();
  std::map<Part, std::pair<int, int>> tally;  // rounds and damages met, by part
  const std::string index = base.files.at(base.index);
  for (int round = 0; round < rounds; ++round) {
    std::mt19937 rng(seed * 1000003u + static_cast<unsigned>(round));
    const Part part = kParts[rng() % std::size(kParts)];
    if (part != Part::Anywhere && part != Part::CutShort && base.ranges.at(part).empty()) continue;
    const bool underAStation = rng() % 2 == 0;
    SCOPED_TRACE(std::string(partName(part)) + (underAStation ? " under a station" : "") + ", round " +
                 std::to_string(round) + ", seed " + std::to_string(seed));
    test::ScratchFolder dir;
    for (const auto& [name, bytes] : base.files) dir.write(name, bytes);
    std::unique_ptr<WorkArea> atWork;
    if (underAStation) {
      // Its pages read: a walk's first steps and a seek in every order.
      atWork = openTable(dir, base);
      for (std::size_t n = 1; n <= atWork->orderCount(); ++n) {
        atWork->setOrder(n);
        atWork->goTop();
        atWork->seek(Value(base.keys.front()), true);
      }
    }
    std::string broken = mutate(index, base.ranges, part, rng);
    if (underAStation && broken.size() >= 12 && rng() % 2) broken[base.ntx ? 2 : 8] = static_cast<char>(broken[base.ntx ? 2 : 8] + 1);
    dir.write(base.index, broken);
    const Met met = exercise(dir, base, std::move(atWork));
    ++tally[part].first;
    if (!met.damage.empty()) ++tally[part].second;
    if (testing::Test::HasFailure()) return;
  }
  std::string summary;
  for (const auto& [part, counts] : tally)
    summary += std::string(partName(part)) + " " + std::to_string(counts.second) + "/" + std::to_string(counts.first) + "; ";
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
  std::printf("%s: %d rounds in %lld ms; damage met by part: %s\n", base.index.c_str(), rounds,
              static_cast<long long>(ms), summary.c_str());
}

TEST(BrokenIndexFuzz, ClientCompoundIndex) { fuzz(cdxClients(), roundsOrDefault(500), 1); }

TEST(BrokenIndexFuzz, ScheduleCompoundIndex) { fuzz(cdxSchedule(), roundsOrDefault(500), 2); }

TEST(BrokenIndexFuzz, NtxIndex) { fuzz(ntxClients(), roundsOrDefault(500), 3); }

// A station's next look finds its index broken in a tag it holds an order of: the second tag's
// header pointing outside the file (while the directory's first tag is as it was), or the first
// tag's key naming a field the table lacks. Every look and write meets a damaged index, and the
// tags the station's orders read stay alive for the looks after it.
TEST(BrokenIndexFuzz, ATagBrokenUnderAStationIsADamagedIndexAtEveryLook) {
  const Base base = cdxClients();
  struct Case {
    const char* what;
    std::function<void(std::string&)> breakIt;
  };
  const auto& tagHeaders = base.ranges.at(Part::TagHeader);
  const auto& pools = base.ranges.at(Part::Expressions);
  const Case cases[] = {
      {"a tag header pointing outside the file",
       [&](std::string& b) { idx::putLe32(reinterpret_cast<unsigned char*>(b.data() + tagHeaders.at(1).first), 0x7FFFFE00u); }},
      {"a key naming a field the table lacks", [&](std::string& b) { b.replace(pools.at(0).first, 8, "ClientIX"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dir;
    for (const auto& [name, bytes] : base.files) dir.write(name, bytes);
    std::unique_ptr<WorkArea> a = openTable(dir, base);
    a->setOrder(1);
    ASSERT_TRUE(a->seek(Value(clientCode(3))));
    std::string index = base.files.at(base.index);
    c.breakIt(index);
    index[8] = static_cast<char>(index[8] + 1);
    dir.write(base.index, index);
    for (int look = 0; look < 2; ++look) {
      SCOPED_TRACE("look " + std::to_string(look));
      EXPECT_THROW(base.write(*a, look), idx::CorruptIndexError);
      for (std::size_t n = 1; n <= 3; ++n)
        EXPECT_THROW(
            {
              a->setOrder(n);
              a->seek(Value(clientCode(3)));
            },
            idx::CorruptIndexError)
            << "order " << n;
    }
  }
}

// Key expressions another writer's bytes may leave that parse: ones that ask for keys longer than
// memory holds are a damaged index, never the end of the program; one nested deeper than any key
// reads as the key it is.
TEST(BrokenIndexFuzz, KeyExpressionsAskingForEndlessKeys) {
  const Base base = cdxClients();
  const std::string nested = std::string(240, '(') + "ClientID" + std::string(240, ')');
  struct Case {
    std::string expression;
    bool damaged;
  };
  for (const Case& c : {Case{"PadR(ClientID,4000000000)", true}, Case{"Space(3000000000)+ClientID", true},
                        Case{"Replicate(ClientID,99999999999999999999)", true}, Case{"PadL(ClientID,1e300)", true},
                        Case{nested, false}}) {
    SCOPED_TRACE(c.expression.substr(0, 40));
    // The first tag in the directory's order is ClientCode: its key text, with its length.
    std::string index = base.files.at(base.index);
    const std::size_t pool = base.ranges.at(Part::Expressions).front().first;
    index.replace(pool, c.expression.size() + 2, c.expression + std::string(2, '\0'));
    idx::putLe16(reinterpret_cast<unsigned char*>(index.data() + pool - 2), static_cast<std::uint16_t>(c.expression.size() + 1));
    test::ScratchFolder dir;
    for (const auto& [name, bytes] : base.files) dir.write(name, name == base.index ? index : bytes);
    const Met met = exercise(dir, base, nullptr);
    EXPECT_EQ(!met.damage.empty(), c.damaged) << met.damage;
  }
}

}  // namespace
}  // namespace vt::tables
