// The passes over all the days, the find's and the guard of booked codes', beside stations saving
// days, on an office folder served through FUSE (where the engine reads with pread): the days
// saved are those whose memo reference crosses a page of the table file, which a read made in the
// middle of its write would take half old and half new.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "core/xstring.h"
#include "data/codes_in_use.h"
#include "find_fixture.h"
#include "fuse_mount.h"
#include "platform/tables/cdx_index.h"
#include "search/find/find_appointment.h"
#include "stations.h"
#include "views/common/schedule_store.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class PassesBesideStations : public FindTest {
 protected:
  static constexpr int kDays = 6300;
  const char* persons[3] = {"JANEDOE0", "ROBROE00", "JSMITH00"};
  // The days whose memo reference crosses a page of the table file, its first byte alone on the
  // first page (two in 6,300): a save whose reference differs from the one before beyond that byte
  // (each save's text takes a few KB) is read in its middle as a reference to another block. They
  // are the latest days, so that the find of their codes looking forward visits them alone.
  std::vector<int> across;
  const Date future = Date::fromYmd(2030, 1, 7);

  static std::string codeOf(int day) { return "PSSD" + PadL(std::to_string(day), 4, '0'); }
  std::string personOf(int day) const { return persons[day % 3]; }
  Date dateOf(int day) const {
    return std::find(across.begin(), across.end(), day) != across.end() ? future + day : Date::fromYmd(2009, 1, 5) + day / 3;
  }
  // Day `day`'s text: its own client's entry, and notes of `notes` bytes.
  static std::string textOf(int day, size_t notes) {
    return FindTest::day({entry(540, codeOf(day), 5, std::string(notes, 'n'))});
  }
};

TEST_F(PassesBesideStations, OnAFuseMountNoPassReadsADayHalfSavedOrAnotherDaysText) {
  dataTables().closeAll();
  ScratchFolder office;
  const FuseMount mount(office.path());
  if (!mount.mounted()) GTEST_SKIP() << "bindfs cannot mount a folder here";
  const std::filesystem::path table = mount.file("VTLData.DBF");
  WorkArea::create(table, scheduleFields());
  {
    auto days = WorkArea::open(table, "Fill", {false, false});
    ASSERT_FALSE(days->table().file().readsInPlace()) << "the mount is read with pread";
    const uint64_t header = days->table().headerSize(), size = days->table().recordSize();
    const uint64_t reference = days->table().fields()[size_t(days->fieldIndex("Schedule"))].offset;
    for (int d = 1; d <= kDays; ++d)
      if ((header + uint64_t(d - 1) * size + reference) % 4096 == 4095) across.push_back(d);
    ASSERT_EQ(across.size(), 2u);
    {
      const WorkArea::Batch batch(*days);
      for (int d = 1; d <= kDays; ++d) {
        ASSERT_TRUE(days->appendBlank());
        days->put("AcctID", Value(personOf(d)));
        days->put("ApptDate", Value(DTOS(dateOf(d))));
        days->put("Schedule", Value(textOf(d, 20)));
      }
    }
    for (const TagSpec& tag : scheduleTags()) tables::indexOn(*days, tag.key, tag.name);
  }

  // Two stations save those days over and over, one each, each save's text a few KB long, so that
  // its reference differs from the one before beyond its first byte; they end with the test.
  struct Stations {
    struct Shared {
      std::atomic<bool> stop{false};
      std::atomic<long> saves{0};
    };
    Shared* shared = nullptr;
    std::vector<pid_t> pids;
    Stations() {
      void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
      if (memory != MAP_FAILED) shared = new (memory) Shared;
    }
    // Ends them: whether each saved until told to stop.
    bool end() {
      if (!shared) return false;
      shared->stop.store(true);
      bool saved = true;
      for (const pid_t p : std::exchange(pids, {})) saved = tables::endOfChild(p) == 0 && saved;
      return saved;
    }
    ~Stations() {
      end();
      if (shared) ::munmap(shared, sizeof(Shared));
    }
  } stations;
  ASSERT_NE(stations.shared, nullptr);
  Stations::Shared& shared = *stations.shared;
  for (const int d : across)
    stations.pids.push_back(tables::startChild([&] {
      auto days = WorkArea::open(table, "Station");
      if (!tables::openStructuralIndex(*days)) return 2;
      StoreHooks hooks;
      hooks.pause = [](int) { ::usleep(1000); };
      hooks.clink = [] {};
      hooks.trace = [](const std::string&, const std::string&) {};
      hooks.debugging = [] { return false; };
      hooks.alert = [](const std::string& text) { std::fprintf(stderr, "station: %s\n", text.c_str()); };
      ScheduleStore store(*days, hooks);
      for (size_t n = 0; !shared.stop.load(); ++n) {
        if (store.UPDATESCHEDULE(personOf(d), dateOf(d), textOf(d, 2000 + (n * 1237) % 4000)) != StoreOutcome::Stored)
          return 3;
        shared.saves.fetch_add(1);
      }
      return 0;
    }));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (shared.saves.load() < 10 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GE(shared.saves.load(), 10) << "the stations do not save";

  // Each pass of the guard names every day's code, and each find of a saved day's code gives that
  // day alone. (Before, about one pass in twenty met a save in its middle.)
  constexpr int kPasses = 150;
  int passes = 0;
  std::string wrong;
  const long savesBefore = shared.saves.load();
  for (; passes < kPasses && wrong.empty(); ++passes) {
    const CodesInUse codes = CodesInUse::gather(mount.path(), "");
    for (int d = 1; d <= kDays && wrong.empty(); ++d)
      if (!codes.names(codeOf(d))) wrong = "the guard dropped " + codeOf(d) + " (" + std::to_string(codes.size()) + " named)";
    const int d = across[size_t(passes) % across.size()];
    FindAppointment::Options options;
    options.switches = {false, true};
    options.cutOff = options.today = future;
    options.scheduleTable = table;
    FindAppointment find(codeOf(d), options);
    find.Execute();
    if (!find.failure().empty()) {
      wrong = "the find failed: " + find.failure();
    } else if (find.hits().size() != 1 || find.hits()[0].date != dateOf(d) || find.hits()[0].personCode != personOf(d)) {
      wrong = "the find of " + codeOf(d) + " gave " + std::to_string(find.hits().size()) + " hits";
    }
  }
  const long savesMeanwhile = shared.saves.load() - savesBefore;
  EXPECT_TRUE(stations.end()) << "a station's save was refused or failed";
  EXPECT_EQ(wrong, "") << "at pass " << passes << " of " << kPasses;
  if (wrong.empty()) {
    EXPECT_GE(savesMeanwhile, kPasses) << "the stations saved too rarely beside the passes to tell";
  }
}

}  // namespace
}  // namespace vt::test
