// Stations saving while an administrator repairs: two station processes make a few hundred saves
// each, closing and reopening their tables between batches, while a third process runs the
// rebuild (or the purge) again and again. Every save the program reported done must be in the
// tables that remain, in its last version, and found through the index.
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <map>

#include "core/xstring.h"
#include "maintenance_fixture.h"

extern char** environ;

namespace vt::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 20;
constexpr int kSavesPerBatch = 12;

pid_t spawnStation(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  const std::string program = VT_MAINTENANCE_STATION;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

int exitStatus(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The last version each key was saved with, from a station's ledger; `saves` counts the lines.
std::map<std::string, std::string> lastVersions(const fs::path& ledger, int& saves) {
  std::map<std::string, std::string> last;
  std::ifstream in(ledger);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    last[line.substr(0, tab)] = line.substr(tab + 1);
    ++saves;
  }
  return last;
}

class Storm : public OfficeTest {
 protected:
  // Seeks every saved key on the tag and compares the field with the version last saved; each
  // key missing or holding another version is a failure of its own.
  static void expectLastVersions(tables::WorkArea& t, const char* tag, const char* field,
                                 const std::map<std::string, std::string>& last) {
    t.setOrder(tag);
    int lost = 0, reverted = 0;
    for (const auto& [key, version] : last) {
      if (!t.seek(tables::Value(key))) {
        ++lost;
        ADD_FAILURE() << "lost " << key;
        continue;
      }
      const std::string held = Trim(t.get(field).text());
      if (held != version) {
        ++reverted;
        ADD_FAILURE() << key << " holds " << held << ", saved " << version;
      }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(reverted, 0);
  }

  // Runs the two saving stations of `kind` and the job; returns each saved key's last version.
  std::map<std::string, std::string> run(const std::string& kind, const std::string& job, int& saves) {
    dataTables().closeAll();
    ScratchFolder gates;
    const std::string rounds = std::to_string(kRounds), batch = std::to_string(kSavesPerBatch);
    const pid_t one = spawnStation({kind, folder.path(), "1", rounds, batch, gates.file("ledger-1"), gates.path()});
    const pid_t two = spawnStation({kind, folder.path(), "2", rounds, batch, gates.file("ledger-2"), gates.path()});
    const pid_t admin = spawnStation({job, folder.path(), rounds, gates.path()});
    EXPECT_EQ(exitStatus(admin), 0);
    EXPECT_EQ(exitStatus(one), 0);
    EXPECT_EQ(exitStatus(two), 0);
    std::map<std::string, std::string> last = lastVersions(gates.file("ledger-1"), saves);
    last.merge(lastVersions(gates.file("ledger-2"), saves));
    resetDataFilesState();
    EXPECT_TRUE(OPENSYSTEMDATAFILES(true));
    return last;
  }
};

TEST_F(Storm, EverySaveReportedDoneSurvivesTwentyRebuilds) {
  int saves = 0;
  const std::map<std::string, std::string> last = run("clients", "rebuild", saves);
  EXPECT_GE(saves, 2 * (kRounds + 1) * kSavesPerBatch * 9 / 10);
  tables::WorkArea& c = clients();
  expectLastVersions(c, "ClientCode", "Address1", last);
  // The clients of the office from before are all still there.
  for (const char* code : {"SMTH0001", "JONE0001", "BLNK0001"}) EXPECT_TRUE(c.seek(tables::Value(code))) << code;
  // The rebuilds happened: each left its safety copy.
  int copies = 0;
  for (const auto& e : fs::directory_iterator(folder.file("Pre-Repair")))
    copies += e.path().extension() == ".DBF" && e.path().filename().string().rfind("Clients-", 0) == 0;
  EXPECT_EQ(copies, kRounds);
}

TEST_F(Storm, EveryDaySavedSurvivesTwentyPurgesOfOldDays) {
  appendDay(schedule(), "SMITH", "20090105", "an old day");
  int saves = 0;
  const std::map<std::string, std::string> last = run("days", "purge", saves);
  EXPECT_GE(saves, 2 * (kRounds + 1) * kSavesPerBatch * 9 / 10);
  tables::WorkArea& v = schedule();
  expectLastVersions(v, "ByAcct", "Schedule", last);
  // The purges did their work: no day of 2009 is left.
  EXPECT_FALSE(v.seek(tables::Value("SMITH   20090105")));
  EXPECT_FALSE(v.seek(tables::Value("SMITH   20091221")));
}

}  // namespace
}  // namespace vt::test
