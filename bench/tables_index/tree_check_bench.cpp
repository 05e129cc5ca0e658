// The check a start makes of an index tree (CdxTag::verify as the start calls it: parents not
// below their children, every record number within the table), beside (`_Floor`) the count of the
// tag's entries by its leaves' headers alone, which a start made before it checked trees (it reads
// the same leaves). Over a tag keyed like the day index's (person and date, 16 bytes) of 100,000
// and 1,000,000 entries built in one go (`/built`: its leaves lie one after the other), and of
// 100,000 entries grown day by day as an office adds them (`/grown`: the leaves of each person lie
// in stretches among the others'). Each run opens the file anew on a handle opened shared, as the
// program opens its indexes, so that it pays the first touch of the file's pages as a start does;
// the file is in the page cache. One file per tree, built once.
//
// VT_TREE_CHECK_FILES="path;path" measures the same over every tag of each index file named (an
// office's Clients.CDX and VTLData.CDX, say).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/tables/cdx_file.h"
#include "../support/ratio_reporter.h"

namespace {

namespace fs = std::filesystem;
using vt::cdx::CdxFile;

fs::path folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("vt_tree_check_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// A day key: ten persons, each with a day for every day back from the first.
std::string dayKey(int i) {
  static const char* persons[] = {"BERG0000", "DIAZ0000", "FISCHER0", "GRANT000", "HALL0000",
                                  "IVES0000", "JONES000", "KING0000", "LEE00000", "MOORE000"};
  char date[16];
  std::snprintf(date, sizeof date, "%08d", 20300101 - i / 10);
  return std::string(persons[i % 10]) + date;
}

vt::cdx::TagDefinition dayTag() {
  vt::cdx::TagDefinition def;
  def.name = "BYACCT";
  def.keyExpr = "AcctID+ApptDate";
  def.keyLength = 16;
  return def;
}

// The index file of a tag of `entries` day keys (record numbers 1 to entries), built in one go or
// grown, once.
fs::path indexOf(int entries, bool grown) {
  static std::map<std::pair<int, bool>, fs::path> made;
  fs::path& path = made[{entries, grown}];
  if (!path.empty()) return path;
  char name[32];
  std::snprintf(name, sizeof name, "%c%d.CDX", grown ? 'G' : 'B', entries);
  path = folder() / name;
  const std::unique_ptr<CdxFile> file = CdxFile::create(path);
  if (!grown) {
    vt::idx::KeyRows rows(16);
    for (int i = 0; i < entries; ++i) rows.add(dayKey(i), static_cast<std::uint32_t>(i + 1));
    file->addTag(dayTag(), std::move(rows));
    return path;
  }
  vt::cdx::CdxTag& tag = file->addTag(dayTag(), vt::idx::KeyRows(16));
  // The earliest day first, as the days were added.
  for (int i = entries - 1; i >= 0; --i) tag.insert(dayKey(i), static_cast<std::uint32_t>(entries - i));
  return path;
}

// Every tag of the file at `path` checked (or counted), the file opened for each run; false when
// the counts do not come to `entries` (0: any).
void checkFile(benchmark::State& state, const fs::path& path, bool countOnly, std::uint64_t entries = 0) {
  std::uint64_t found = 0;
  for (auto _ : state) {
    const std::unique_ptr<CdxFile> file = CdxFile::open(path, true);
    found = 0;
    for (vt::cdx::CdxTag* tag : file->tagsInOrder()) found += countOnly ? tag->entryCount() : tag->verify(false);
  }
  if (entries != 0 && found != entries) state.SkipWithError("the count differs");
}

void check(benchmark::State& state, bool countOnly) {
  const int entries = static_cast<int>(state.range(0));
  checkFile(state, indexOf(entries, state.range(1) != 0), countOnly, static_cast<std::uint64_t>(entries));
}

void BM_TreeCheck_Ours(benchmark::State& state) { check(state, false); }
void BM_TreeCheck_Floor(benchmark::State& state) { check(state, true); }
// A tree built in one go of 100,000 and 1,000,000 entries, and one of 100,000 grown by splits.
void officeSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"entries", "grown"})
      ->Args({100000, 0})
      ->Args({1000000, 0})
      ->Args({100000, 1})
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5);
}
BENCHMARK(BM_TreeCheck_Ours)->Apply(officeSizes);
BENCHMARK(BM_TreeCheck_Floor)->Apply(officeSizes);

void registerFiles() {
  const char* list = std::getenv("VT_TREE_CHECK_FILES");
  const std::string text = list ? list : "";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    const std::string path = text.substr(at, end - at);
    at = end + 1;
    if (path.empty()) continue;
    const std::string name = fs::path(path).filename().string();
    for (const bool countOnly : {false, true})
      benchmark::RegisterBenchmark(("BM_TreeCheckOf" + name + (countOnly ? "_Floor" : "_Ours")).c_str(),
                                   [path, countOnly](benchmark::State& state) { checkFile(state, path, countOnly); })
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerFiles();
  const int failed = vt::bench::runPaired(argc, argv);
  std::error_code ec;
  fs::remove_all(folder(), ec);
  return failed == 0 ? 0 : 1;
}
