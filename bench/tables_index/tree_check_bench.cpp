// The check a start makes of an index tree (CdxTag::verify as the start calls it: parents not
// below their children, every record number within the table), over a tag keyed like the day
// index's (person and date, 16 bytes) of 100,000 and 1,000,000 entries, the file in the page
// cache; beside it (`_Floor`) the count of the tag's entries by its leaves' headers alone, which a
// start made before it checked trees (it reads the same leaves). Both on a handle opened shared,
// as the program opens its indexes; one file per size, built once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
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

// The index file of a tag of `entries` day keys (record numbers 1 to entries), built once.
fs::path indexOf(int entries) {
  static std::map<int, fs::path> built;
  fs::path& path = built[entries];
  if (!path.empty()) return path;
  char name[32];
  std::snprintf(name, sizeof name, "D%d.CDX", entries);
  path = folder() / name;
  vt::idx::KeyRows rows(16);
  for (int i = 0; i < entries; ++i) rows.add(dayKey(i), static_cast<std::uint32_t>(i + 1));
  vt::cdx::TagDefinition def;
  def.name = "BYACCT";
  def.keyExpr = "AcctID+ApptDate";
  def.keyLength = 16;
  CdxFile::create(path)->addTag(def, std::move(rows));
  return path;
}

void check(benchmark::State& state, bool countOnly) {
  const int entries = static_cast<int>(state.range(0));
  const std::unique_ptr<CdxFile> file = CdxFile::open(indexOf(entries), true);
  vt::cdx::CdxTag& tag = *file->tag(1);
  std::uint64_t found = 0;
  for (auto _ : state) found = countOnly ? tag.entryCount() : tag.verify(false, static_cast<std::uint32_t>(entries));
  if (found != static_cast<std::uint64_t>(entries)) state.SkipWithError("the count differs");
}

void BM_TreeCheck_Ours(benchmark::State& state) { check(state, false); }
void BM_TreeCheck_Floor(benchmark::State& state) { check(state, true); }
BENCHMARK(BM_TreeCheck_Ours)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_TreeCheck_Floor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  const int failed = vt::bench::runPaired(argc, argv);
  std::error_code ec;
  fs::remove_all(folder(), ec);
  return failed == 0 ? 0 : 1;
}
