// A station of the office as a process of its own, for the tests that run stations against the
// maintenance jobs on one data folder. Each station opens the tables as the program does, works
// in batches, and between batches closes its tables and waits at a gate until the job of that
// round has taken them, so that its next open meets the job at work.
//
//   maintenance_station clients <folder> <owner> <rounds> <saves per batch> <ledger> <gates>
//   maintenance_station days    <folder> <owner> <rounds> <saves per batch> <ledger> <gates>
//   maintenance_station rebuild <folder> <rounds> <gates>
//   maintenance_station purge   <folder> <rounds> <gates>
//
// The retries of record locks pause a few milliseconds here instead of the program's half
// second, so that the test spends its time on saves and jobs.
//
// A saving station writes one ledger line per save the program reported done: the client code
// or day key, a tab and the version saved. Exit status 0 when every step went as the program
// expects.

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "clients/client_editor_state.h"
#include "clients/client_store.h"
#include "core/date.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "maintenance/purge.h"
#include "maintenance/rebuild.h"
#include "platform/tables/work_area.h"
#include "views/common/schedule_store.h"

namespace fs = std::filesystem;
using namespace vt;

namespace {

void touch(const fs::path& p) { std::ofstream(p) << ""; }

std::string lastAlert;

// The opening as the program makes it, at a station that is sent off with "being repaired" and
// starts again at once: the waits between tries are short here, so a long job costs starts.
bool openTables() {
  for (int start = 0; start < 50; ++start) {
    lastAlert.clear();
    if (OPENSYSTEMDATAFILES()) return true;
    if (lastAlert != beingRepairedText()) return false;
  }
  return false;
}

// Waits until one of the files exists; false after a minute.
bool waitForAny(const std::vector<fs::path>& files) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < until) {
    for (const fs::path& f : files)
      if (fs::exists(f)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

bool waitForAll(const std::vector<fs::path>& files) {
  for (const fs::path& f : files)
    if (!waitForAny({f})) return false;
  return true;
}

int saveClients(int owner, int rounds, int perBatch, const fs::path& ledgerFile, const fs::path& gates) {
  std::ofstream ledger(ledgerFile);
  std::vector<std::pair<std::string, std::string>> mine;  // code and first name
  int version = 0;
  for (int round = 0; round <= rounds; ++round) {
    if (!openTables()) return 2;
    ClientStoreHooks hooks;
    hooks.exportClient = [](bool) {};
    hooks.pause = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    hooks.alert = [](const std::string& text) { std::fprintf(stderr, "client alert: %s\n", text.c_str()); };
    ClientStore store(dataTables().select(kClientAlias), hooks);
    for (int i = 0; i < perBatch; ++i) {
      ++version;
      ClientForm form;
      ClientEditorState state;
      const bool edit = !mine.empty() && version % 3 == 0;
      form.firstName = "Owner" + std::to_string(owner) + "N" + std::to_string(version);
      form.lastName = "Storm";
      form.address1 = "v" + std::to_string(version);
      if (edit) {
        std::tie(form.clientId, form.firstName) = mine[size_t(version) % mine.size()];
        state.lIsNewClient = false;
      }
      bool added = false;
      if (!store.SAVECLIENTDATA(form, state, added)) continue;  // not reported as saved
      const std::string code = Trim(store.table().get("ClientID").text());
      if (!edit) mine.emplace_back(code, form.firstName);
      ledger << code << '\t' << form.address1 << '\n' << std::flush;
    }
    dataTables().closeAll();
    if (round < rounds) {
      touch(gates / ("closed-" + std::to_string(owner) + "-" + std::to_string(round)));
      if (!waitForAny({gates / ("held-" + std::to_string(round)), gates / "failed"})) return 3;
    }
  }
  return 0;
}

int saveDays(int owner, int rounds, int perBatch, const fs::path& ledgerFile, const fs::path& gates) {
  std::ofstream ledger(ledgerFile);
  const std::string person = "STORM" + std::to_string(owner);
  int version = 0;
  for (int round = 0; round <= rounds; ++round) {
    if (!openTables()) return 2;
    StoreHooks hooks;
    hooks.pause = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    hooks.alert = [](const std::string& text) { std::fprintf(stderr, "day alert: %s\n", text.c_str()); };
    ScheduleStore store(dataTables().select(kScheduleAlias), hooks);
    for (int i = 0; i < perBatch; ++i) {
      ++version;
      const Date day = Date::fromYmd(2010, 1, 1) + version % 40;
      const std::string text = "day of " + person + " version " + std::to_string(version);
      if (store.UPDATESCHEDULE(person, day, text) != StoreOutcome::Stored) continue;
      ledger << dayKey(person, day) << '\t' << text << '\n' << std::flush;
    }
    dataTables().closeAll();
    if (round < rounds) {
      touch(gates / ("closed-" + std::to_string(owner) + "-" + std::to_string(round)));
      if (!waitForAny({gates / ("held-" + std::to_string(round)), gates / "failed"})) return 3;
    }
  }
  return 0;
}

int runJobs(bool rebuild, const fs::path& folder, int rounds, const fs::path& gates) {
  for (int round = 0; round < rounds; ++round) {
    const std::string r = std::to_string(round);
    if (!waitForAll({gates / ("closed-1-" + r), gates / ("closed-2-" + r)})) return 3;
    // The stations have let go; the job takes the tables and opens the gate as soon as it holds
    // them, so the stations' next opens meet it at work.
    bool done = false;
    for (int attempt = 0; attempt < 200 && !done; ++attempt) {
      if (rebuild) {
        RebuildJob job;
        job.dataFolder = folder;
        job.safetyFolder = folder / "Pre-Repair";
        job.stamp = "storm-" + r + "-" + std::to_string(attempt);
        job.confirm = [&] {
          touch(gates / ("held-" + r));
          return true;
        };
        const RebuildOutcome out = rebuildSystemDatabases(job);
        if (out.status == RebuildOutcome::Status::Failed) std::fprintf(stderr, "rebuild: %s\n", out.problem.c_str());
        done = out.status == RebuildOutcome::Status::Rebuilt;
      } else if (takeScheduleForPurge()) {
        touch(gates / ("held-" + r));
        PurgeJob job;
        job.dataFolder = folder;
        job.from = Date::fromYmd(2009, 1, 1);
        job.to = Date::fromYmd(2009, 12, 31);
        const PurgeOutcome out = purgeScheduleDays(job);
        if (!out.purged) std::fprintf(stderr, "purge: %s\n", out.problem.c_str());
        done = out.purged;
      }
      dataTables().closeAll();
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!done) {
      touch(gates / "failed");
      return 4;
    }
    // As the program does after the job: every table opened again (the indexes built).
    if (!openTables()) return 2;
    dataTables().closeAll();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::vector<std::string> a(argv, argv + argc);
  if (a.size() < 5) {
    std::fprintf(stderr, "usage: see the head of station_main.cpp\n");
    return 9;
  }
  const fs::path folder = a[2];
  runState().cDataPathName = folder.string();
  Settings s;
  s.IsSystemAdmin = true;
  s.lVerifyZipCodes = false;
  installSettings(s);
  commonServices().alertBox = [](const AlertRequest& r) {
    lastAlert = r.text;
    if (r.text != beingRepairedText()) std::fprintf(stderr, "alert: %s\n", r.text.c_str());
  };
  commonServices().playSound = [](const std::string&) {};
  dataFilesEndProcess() = [](int) {};  // the station starts again (openTables)
  dataFilesPause() = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
  try {
    if ((a[1] == "clients" || a[1] == "days") && a.size() == 8) {
      const int owner = std::stoi(a[3]), rounds = std::stoi(a[4]), perBatch = std::stoi(a[5]);
      return a[1] == "clients" ? saveClients(owner, rounds, perBatch, a[6], a[7]) : saveDays(owner, rounds, perBatch, a[6], a[7]);
    }
    if ((a[1] == "rebuild" || a[1] == "purge") && a.size() == 5) return runJobs(a[1] == "rebuild", folder, std::stoi(a[3]), a[4]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", a[1].c_str(), e.what());
    return 5;
  }
  return 9;
}
