// The backup and the restore of an office of 50,000 clients and 100,000 day records (aims: under
// 8 s and 4 s): the backup beside the zip tool archiving the same data folder (`zip -r`, bound:
// at most 0.8 times, the ratio printed at the end), interleaved, and the archive step alone beside
// the zip tool storing the same files (aim: within 1.5 times). The program exits 1 when the bound
// does not hold. Then Repair Databases on an office of 20,000 clients with comments and 100,000
// day records.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "../main/office.h"
#include "../support/ratio_reporter.h"
#include "data/data_files.h"
#include "data/safety_stamp.h"
#include "data/table_defs.h"
#include "maintenance/backup.h"
#include "maintenance/rebuild.h"
#include "maintenance/restore.h"
#include "maintenance/work_folder.h"
#include "maintenance/zip_files.h"

namespace {

namespace fs = std::filesystem;
using vt::bench::office;
using vt::tables::WorkArea;

vt::BackupJob backupJob(WorkArea& clients, WorkArea& schedule, const fs::path& backups) {
  vt::BackupJob job;
  job.clients = &clients;
  job.schedule = &schedule;
  job.dataFolder = office().data;
  job.backupFolder = backups;
  job.tempRoot = office().root;
  job.started = vt::Date::today();
  return job;
}

void BM_Backup_Ours(benchmark::State& state) {
  const fs::path backups = office().root / "backups";
  fs::create_directories(backups);
  auto clients = WorkArea::open(office().data / "Clients.DBF", "Clients");
  auto schedule = WorkArea::open(office().data / "VTLData.DBF", "Schedule");
  clients->setDeletedHidden(true);
  schedule->setDeletedHidden(true);
  for (auto _ : state) {
    const vt::BackupOutcome out = vt::writeBackupArchive(backupJob(*clients, *schedule, backups));
    if (!out.archived) state.SkipWithError(out.problem.c_str());
    state.PauseTiming();
    state.counters["archive MB"] = double(fs::file_size(out.archive)) / 1e6;
    fs::remove(out.archive);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Backup_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

// The zip tool archiving the whole data folder (tables, memos, index files and the settings).
void BM_Backup_Floor(benchmark::State& state) {
  const fs::path archive = office().root / "folder.zip";
  const std::string command = "cd '" + office().data.string() + "' && zip -q -r '" + archive.string() + "' .";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("zip failed");
    state.PauseTiming();
    fs::remove(archive);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Backup_Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

// The archive step alone over the backup's work copies: this program's zip layer, then the zip
// tool on the same files.
struct WorkCopies {
  vt::PrivateFolder folder{office().root, "work-"};
  std::vector<std::string> files;
  WorkCopies() {
    auto clients = WorkArea::open(office().data / "Clients.DBF", "Clients");
    auto schedule = WorkArea::open(office().data / "VTLData.DBF", "Schedule");
    vt::copyTableRecords(*clients, folder.file("Clients.DBF"), vt::backupClientRecord);
    vt::copyTableRecords(*schedule, folder.file("VTLData.DBF"), vt::backupScheduleRecord);
    vt::copyWholeFile(office().data / "Vantrel.Ini", folder.file("Vantrel.INI"));
    for (const char* n : {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT", "Vantrel.INI"})
      files.push_back(folder.file(n).string());
  }
};

WorkCopies& workCopies() {
  static WorkCopies w;
  return w;
}

void BM_ArchiveStep(benchmark::State& state) {
  const fs::path archive = workCopies().folder.file("Out.Zip");
  for (auto _ : state) {
    if (!vt::ZIPFILE(workCopies().files, archive.string())) state.SkipWithError("no archive");
    state.PauseTiming();
    fs::remove(archive);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArchiveStep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ArchiveStepZipTool(benchmark::State& state) {
  const fs::path archive = workCopies().folder.file("Tool.zip");
  std::string command = "zip -q -j '" + archive.string() + "'";
  for (const std::string& f : workCopies().files) command += " '" + f + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("zip failed");
    state.PauseTiming();
    fs::remove(archive);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArchiveStepZipTool)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The restore of that office's backup into a copy of its data folder (nothing else has it open).
void BM_Restore(benchmark::State& state) {
  const fs::path backups = office().root / "backups";
  fs::create_directories(backups);
  fs::path archive;
  {
    auto clients = WorkArea::open(office().data / "Clients.DBF", "Clients");
    auto schedule = WorkArea::open(office().data / "VTLData.DBF", "Schedule");
    archive = vt::writeBackupArchive(backupJob(*clients, *schedule, backups)).archive;
  }
  const fs::path target = office().root / "restore-target";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    fs::copy(office().data, target, fs::copy_options::recursive);
    state.ResumeTiming();
    const vt::RestoreOutcome out = vt::restoreArchiveFiles({archive, target, {}, {}});
    if (!out.ok()) state.SkipWithError(out.problem.c_str());
  }
  fs::remove_all(target);
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The office Repair Databases works on, built once per run: 20,000 clients, each with a comment
// of one to four lines, and 100,000 day records of the ten persons, with their index files.
struct RepairOffice {
  fs::path root = fs::temp_directory_path() / ("vt-repair-bench-" + std::to_string(::getpid()));
  fs::path data = root / "data";
  RepairOffice() {
    fs::create_directories(data);
    vt::resetDataFilesState();
    vt::bench::writeOffice(data, 20000, true);
  }
  ~RepairOffice() { fs::remove_all(root); }
};

RepairOffice& repairOffice() {
  static RepairOffice o;
  return o;
}

// Repair Databases as the menu runs it, with the tables open: the rebuild, then the tables opened
// again (any index file the rebuild leaves to the opening is built there). Each repetition works
// on a fresh copy of the office, made and opened before the timed part.
void BM_RepairDatabases(benchmark::State& state) {
  const RepairOffice& o = repairOffice();
  const fs::path copy = o.root / "copy";
  fs::remove_all(copy);
  fs::copy(o.data, copy, fs::copy_options::recursive);
  vt::resetDataFilesState();
  vt::runState().cDataPathName = copy.string();
  if (!vt::OPENSYSTEMDATAFILES(true)) state.SkipWithError("the office did not open");
  vt::RebuildJob job;
  job.dataFolder = copy;
  job.safetyFolder = o.root / "Pre-Repair";
  job.stamp = vt::safetyStamp(vt::Date::today(), 36000.0);
  vt::RebuildOutcome out;
  for (auto _ : state) {
    out = vt::rebuildSystemDatabases(job);
    if (out.status != vt::RebuildOutcome::Status::Rebuilt) state.SkipWithError(("not rebuilt: " + out.problem).c_str());
    if (!vt::OPENSYSTEMDATAFILES()) state.SkipWithError("the office did not open after the repair");
  }
  state.counters["clients"] = double(out.clients);
  state.counters["days"] = double(out.days);
  vt::dataTables().closeAll();
  // The memo files the repair leaves, beside those it started from.
  const auto memoMB = [](const fs::path& folder) {
    return double(fs::file_size(folder / "Clients.FPT") + fs::file_size(folder / "VTLData.FPT")) / 1e6;
  };
  state.counters["memo MB"] = memoMB(copy);
  state.counters["memo MB before"] = memoMB(o.data);
  fs::remove_all(copy);
  fs::remove_all(job.safetyFolder);
}
BENCHMARK(BM_RepairDatabases)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return vt::bench::runPaired(argc, argv, {{"BM_Backup_Ours", "BM_Backup_Floor", 0.8}}) == 0 ? 0 : 1;
}
