// Locks taken through a FUSE mount that forwards them to the folder behind it (bindfs
// --enable-lock-forwarding): the mount holds every lock as one of its own process, so a close of
// any descriptor of a file there lets go of every lock on that file, and a lock let go by a close
// alone stays in the mount's own answers. A handle lets go of its locks before it closes, a
// second handle's close keeps the first's locks, and two handles still meet as two stations.
// Another desk is a handle of the folder itself. A descriptor kept open for its file's locks never
// serves a file another program put in that file's place, and none is closed while its file holds
// a lock, however many wait; renames of the table behind the station pile none up.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "fuse_mount.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/file.h"
#include "platform/tables/file_p.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;
using tables::FileAccess;
using tables::WorkArea;

constexpr const char* kDeskMount = "--multithreaded --enable-lock-forwarding";
// The same, keeping what it learnt of a name's file for half a minute rather than a second (as a
// mount may be told to), so that what another program renames in the folder meanwhile is not seen
// through a plain look at the name, however slowly a test runs.
constexpr const char* kDeskMountKeepingNames =
    "--multithreaded --enable-lock-forwarding -o attr_timeout=30,entry_timeout=30";

struct flock byteRange(short type, uint64_t offset, uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  return fl;
}

class LocksOnAMount : public ::testing::Test {
 protected:
  explicit LocksOnAMount(const char* options = kDeskMount) : mount{folder.path(), options} {}

  void SetUp() override {
    if (!mount.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
    std::ofstream(folder.file("Shared.Bin")) << std::string(4096, 'x');
  }

  // Whether the mount answers a question about the bytes with a lock held.
  bool mountSaysHeld(const std::string& name, uint64_t offset, uint64_t length = 1) const {
    const int fd = ::open(mount.file(name).c_str(), O_RDONLY);
    struct flock fl = byteRange(F_WRLCK, offset, length);
    const bool held = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    tables::closeDescriptor(fd);
    return held;
  }

  // Whether another desk, on the folder itself, gets the bytes exclusively (let go at once).
  bool anotherDeskGets(const std::string& name, uint64_t offset, uint64_t length = 1) const {
    const int fd = ::open(folder.file(name).c_str(), O_RDWR);
    struct flock fl = byteRange(F_WRLCK, offset, length);
    const bool got = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    ::close(fd);  // the folder's own file: nothing of the mount's goes with it
    return got;
  }

  // How many descriptors the process has open.
  static size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
  }

  // The descriptors of the process that lead to the file through the mount.
  std::vector<int> descriptorsOf(const std::string& name) const {
    std::vector<int> found;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      if (fs::read_symlink(entry.path(), ec) == mount.file(name)) found.push_back(std::stoi(entry.path().filename()));
    }
    return found;
  }

  ScratchFolder folder;
  FuseMount mount;
};

class NamesOnAMount : public LocksOnAMount {
 protected:
  NamesOnAMount() : LocksOnAMount(kDeskMountKeepingNames) {}
};

TEST_F(LocksOnAMount, ALockTheEngineLetGoIsNotReportedHeldThere) {
  // Let go as the handle closes, and let go by an unlock.
  for (const bool unlockFirst : {false, true}) {
    SCOPED_TRACE(unlockFirst ? "unlocked, then closed" : "closed holding it");
    const uint64_t at = unlockFirst ? 100 : 200;
    {
      auto handle = tables::openFile(mount.file("Shared.Bin"), FileAccess::ReadWrite);
      ASSERT_TRUE(handle->tryLock(at, 1, true));
      EXPECT_TRUE(mountSaysHeld("Shared.Bin", at));
      EXPECT_FALSE(anotherDeskGets("Shared.Bin", at));
      if (unlockFirst) handle->unlock(at, 1);
    }
    EXPECT_FALSE(mountSaysHeld("Shared.Bin", at));
    EXPECT_TRUE(anotherDeskGets("Shared.Bin", at));
    // A station asking about it finds it free as well.
    auto asking = tables::openFile(mount.file("Shared.Bin"), FileAccess::ReadOnly);
    EXPECT_FALSE(asking->writeLockedElsewhere(at, 1));
  }

  // A table's open, record and file locks, the table closed holding them.
  WorkArea::create(mount.file("Days.DBF"), {{"SEQ", 'N', 6, 0}});
  {
    auto table = WorkArea::open(mount.file("Days.DBF"));
    ASSERT_TRUE(table->appendBlank());
    ASSERT_TRUE(table->rlock(1));
    EXPECT_TRUE(mountSaysHeld("Days.DBF", tables::DbfFile::kOpenLockOffset));
  }
  EXPECT_FALSE(mountSaysHeld("Days.DBF", 0, 0));
  EXPECT_TRUE(anotherDeskGets("Days.DBF", 0, 0));
}

TEST_F(LocksOnAMount, ASecondHandlesCloseKeepsTheFirstHandlesLocks) {
  auto first = tables::openFile(mount.file("Shared.Bin"), FileAccess::ReadWrite);
  ASSERT_TRUE(first->tryLock(10, 1, true));   // a record's lock
  ASSERT_TRUE(first->tryLock(20, 1, false));  // a table's open lock
  EXPECT_FALSE(anotherDeskGets("Shared.Bin", 10));
  EXPECT_FALSE(anotherDeskGets("Shared.Bin", 20));
  for (const FileAccess access : {FileAccess::ReadOnly, FileAccess::ReadWrite}) {
    auto second = tables::openFile(mount.file("Shared.Bin"), access);
    // Two handles of one station meet as two stations.
    EXPECT_FALSE(second->tryLock(10, 1, false));
    EXPECT_FALSE(second->tryLock(20, 1, true));
    EXPECT_TRUE(second->writeLockedElsewhere(10, 1));
    EXPECT_FALSE(second->writeLockedElsewhere(20, 1));
    // The second takes the open lock as well, and lets go of it: the first's stays.
    ASSERT_TRUE(second->tryLock(20, 1, false));
    second->unlock(20, 1);
    ASSERT_TRUE(second->tryLock(30, 1, access == FileAccess::ReadWrite));
    second.reset();
    EXPECT_FALSE(anotherDeskGets("Shared.Bin", 10));
    EXPECT_FALSE(anotherDeskGets("Shared.Bin", 20));
    EXPECT_TRUE(anotherDeskGets("Shared.Bin", 30));
  }
  // A handle opened and closed at every save, again and again, keeps no pile of descriptors.
  for (int save = 0; save < 50; ++save) {
    auto reading = tables::openFile(mount.file("Shared.Bin"), FileAccess::ReadOnly);
    char byte = 0;
    ASSERT_EQ(reading->readAt(0, &byte, 1), 1u);
  }
  EXPECT_LE(tables::descriptorsKeptForLocks(), 2u);
  EXPECT_LE(descriptorsOf("Shared.Bin").size(), 3u);
  EXPECT_FALSE(anotherDeskGets("Shared.Bin", 10));

  first->unlock(10, 1);
  EXPECT_TRUE(anotherDeskGets("Shared.Bin", 10));
  EXPECT_FALSE(anotherDeskGets("Shared.Bin", 20));
  first.reset();
  EXPECT_TRUE(anotherDeskGets("Shared.Bin", 0, 0));
  EXPECT_EQ(tables::descriptorsKeptForLocks(), 0u);
  EXPECT_EQ(descriptorsOf("Shared.Bin"), std::vector<int>{});
}

// Two tables of one station on the mount, one of them opened and closed again while the other
// holds a record: the record stays the station's.
TEST_F(LocksOnAMount, ATableOpenedAndClosedBesideTheStationsKeepsItsRecordLock) {
  WorkArea::create(mount.file("Days.DBF"), {{"SEQ", 'N', 6, 0}});
  auto station = WorkArea::open(mount.file("Days.DBF"), "Station");
  ASSERT_TRUE(station->appendBlank());
  ASSERT_TRUE(station->appendBlank());
  ASSERT_TRUE(station->rlock(2));
  const uint64_t record2 = tables::DbfFile::kLockBase - 2;
  EXPECT_FALSE(anotherDeskGets("Days.DBF", record2));
  for (int save = 0; save < 5; ++save) {
    auto guard = WorkArea::open(mount.file("Days.DBF"), "Guard");
    guard->goTo(1);
    EXPECT_FALSE(guard->rlock(2));
  }
  EXPECT_FALSE(anotherDeskGets("Days.DBF", record2));
  EXPECT_FALSE(anotherDeskGets("Days.DBF", tables::DbfFile::kOpenLockOffset));
  station.reset();
  EXPECT_TRUE(anotherDeskGets("Days.DBF", 0, 0));
  EXPECT_EQ(descriptorsOf("Days.DBF"), std::vector<int>{});
}

// Another program writes a table anew and renames it over the station's while the station holds
// the old one open and keeps a closed handle's descriptor of it: the mount still names the old
// file by what it learnt of the name. A table opened then is the new one, and its save lands there.
TEST_F(NamesOnAMount, ATableReplacedByRenameIsOpenedAnewBesideAKeptDescriptor) {
  WorkArea::create(mount.file("Days.DBF"), {{"SEQ", 'N', 6, 0}});
  auto station = WorkArea::open(mount.file("Days.DBF"), "Station");
  ASSERT_TRUE(station->appendBlank());
  { auto guard = WorkArea::open(mount.file("Days.DBF"), "Guard"); }
  ASSERT_GE(tables::descriptorsKeptForLocks(), 1u);

  int status = -1;
  const std::string replaced = runCommand(
      "/usr/bin/python3 -c 'import dbf, os, sys\n"
      "t = dbf.Table(sys.argv[1], \"seq N(6,0)\", dbf_type=\"db3\")\n"
      "t.open(dbf.READ_WRITE)\n"
      "for n in (7, 8, 9): t.append((n,))\n"
      "t.close()\n"
      "os.rename(sys.argv[1], sys.argv[2])' '" +
          folder.file("Fresh.DBF").string() + "' '" + folder.file("Days.DBF").string() + "' 2>&1",
      &status);
  ASSERT_EQ(status, 0) << replaced;

  auto again = WorkArea::open(mount.file("Days.DBF"), "Again");
  ASSERT_EQ(again->recCount(), 3u);
  again->goTo(2);
  EXPECT_EQ(again->get("SEQ").number(), 8);
  ASSERT_TRUE(again->rlock(2));
  again->put("SEQ", 42);
  again.reset();

  const std::string read = runCommand("/usr/bin/python3 -c 'import dbf, sys\n"
                                      "t = dbf.Table(sys.argv[1])\n"
                                      "t.open()\n"
                                      "print([int(r.seq) for r in t])' '" +
                                      folder.file("Days.DBF").string() + "' 2>&1");
  EXPECT_EQ(read, "[7, 42, 9]\n");
}

// What changes a file itself while the station opens it through the mount (between its two looks
// at the name): a hard-link snapshot of the folder taken or let go, a chmod, a write. The name
// leads to that one file all along: the open is neither refused as a name another program keeps
// renaming nor made again, and its descriptor goes with its close, while the station holds a lock
// of another file there (which keeps aside a descriptor the looks could not place). A chmod that
// leaves the mode as it was shows as a rename away and back would: the open is made again at
// once, and the doubtful descriptor goes with the station's lock.
TEST_F(LocksOnAMount, AFileChangedInItselfDuringTheOpenIsOpenedAndItsDescriptorGoesWithItsClose) {
  auto other = tables::openFile(mount.file("Shared.Bin"), FileAccess::ReadWrite);
  ASSERT_TRUE(other->tryLock(10, 1, true));
  std::ofstream(folder.file("Days.Bin")) << std::string(512, 'd');
  const fs::path backing = folder.file("Days.Bin");
  const struct {
    const char* what;
    std::function<void()> change;
    size_t doubtful;  // descriptors kept aside until the station's lock goes
  } cases[] = {
      {"a hard-link snapshot taken", [&] { fs::create_hard_link(backing, folder.file("Snapshot.Bin")); }, 0},
      {"the snapshot let go", [&] { fs::remove(folder.file("Snapshot.Bin")); }, 0},
      {"a chmod", [&] { ::chmod(backing.c_str(), 0666); }, 0},
      {"a chmod back", [&] { ::chmod(backing.c_str(), 0644); }, 0},
      {"a write", [&] { std::ofstream(backing, std::ios::in | std::ios::out) << "written"; }, 0},
      {"a chmod to the mode it has", [&] { ::chmod(backing.c_str(), 0644); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = openDescriptors();
    int opens = 0;
    const int fd = tables::openNamedDescriptor(mount.file("Days.Bin"), O_RDWR, false, [&](bool*) {
      if (opens++ == 0) c.change();
      return ::open(mount.file("Days.Bin").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    });
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(opens, c.doubtful == 0 ? 1 : 2);
    tables::closeDescriptor(fd);
    EXPECT_EQ(openDescriptors(), before + c.doubtful);
    EXPECT_EQ(tables::descriptorsKeptForLocks(), c.doubtful);
    // Opened at once afterwards: not taken for a name that keeps changing.
    EXPECT_NO_THROW(tables::openFile(mount.file("Days.Bin"), FileAccess::ReadWrite));
  }
  other.reset();
  EXPECT_EQ(tables::descriptorsKeptForLocks(), 0u);
  EXPECT_EQ(descriptorsOf("Days.Bin"), std::vector<int>{});
}

// More files than the process keeps descriptors for, each locked by one handle while another
// handle of it was closed: every lock stays the station's, and every kept descriptor goes with
// its file's last lock.
TEST_F(LocksOnAMount, NoKeptDescriptorIsClosedWhileItsFileHoldsALock) {
  constexpr int kFiles = 80;
  const auto name = [](int n) { return "F" + std::to_string(n) + ".Bin"; };
  std::vector<std::unique_ptr<tables::File>> holders;
  for (int n = 0; n < kFiles; ++n) {
    std::ofstream(folder.file(name(n))) << "record";
    holders.push_back(tables::openFile(mount.file(name(n)), FileAccess::ReadWrite));
    ASSERT_TRUE(holders.back()->tryLock(10, 1, true));
    auto reading = tables::openFile(mount.file(name(n)), FileAccess::ReadOnly);
    char byte = 0;
    ASSERT_EQ(reading->readAt(0, &byte, 1), 1u);
  }
  std::vector<std::string> givenAway;
  for (int n = 0; n < kFiles; ++n)
    if (anotherDeskGets(name(n), 10)) givenAway.push_back(name(n));
  EXPECT_EQ(givenAway, std::vector<std::string>{});
  EXPECT_EQ(tables::descriptorsKeptForLocks(), size_t(kFiles));

  holders.clear();
  EXPECT_EQ(tables::descriptorsKeptForLocks(), 0u);
  for (int n = 0; n < kFiles; n += 7) {
    EXPECT_TRUE(anotherDeskGets(name(n), 0, 0)) << name(n);
    EXPECT_EQ(descriptorsOf(name(n)), std::vector<int>{}) << name(n);
  }
}

// Another program renames the station's table away and back again and again, putting a twin of it
// (another file) or nothing in its place meanwhile, while the station holds a record of the table
// and opens the table time after time (each list and Find window opens it). Another desk tries the
// record after each round of renames: it stays the station's all along. The descriptors the
// station keeps do not pile up with its opens, and once the renames end the table opens as the
// station's own.
TEST_F(LocksOnAMount, RenamesBehindTheStationPileUpNoDescriptorsAndLetGoOfNoLock) {
  struct Renames {
    const char* table;
    const char* twin;  // the other file's name, or the table's own name in other letters
    bool twinIsAFile;
  };
  for (const Renames renames : {Renames{"Clients.DBF", "Twin.DBF", true}, Renames{"Days.DBF", "DAYS.DBF", false}}) {
    SCOPED_TRACE(renames.twin);
    WorkArea::create(mount.file(renames.table), {{"SEQ", 'N', 6, 0}});
    {
      auto filling = WorkArea::open(mount.file(renames.table));
      ASSERT_TRUE(filling->appendBlank());
      ASSERT_TRUE(filling->appendBlank());
    }
    if (renames.twinIsAFile) {
      fs::copy_file(folder.file(renames.table), folder.file(renames.twin));
      auto twin = WorkArea::open(folder.file(renames.twin));
      ASSERT_TRUE(twin->appendBlank());
    }

    struct Shared {
      std::atomic<int> go{0}, stop{0}, rounds{0}, taken{0};
    };
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* shared = new (memory) Shared;
    const uint64_t record2 = tables::DbfFile::kLockBase - 2;
    // Started before the station opens anything there: a child that leaves with a descriptor of
    // the mount it took along would let go of the station's locks.
    const pid_t other = tables::startChild([&] {
      const fs::path table = folder.file(renames.table), twin = folder.file(renames.twin),
                     aside = folder.file("Aside.tmp");
      const int desk = ::open(table.c_str(), O_RDWR);  // the table's own file, whatever its name
      if (desk < 0) return 2;
      while (shared->go.load() == 0) ::sched_yield();
      while (shared->stop.load() == 0) {
        const bool moved = renames.twinIsAFile
                               ? ::rename(table.c_str(), aside.c_str()) == 0 && ::rename(twin.c_str(), table.c_str()) == 0 &&
                                     ::rename(table.c_str(), twin.c_str()) == 0 && ::rename(aside.c_str(), table.c_str()) == 0
                               : ::rename(table.c_str(), twin.c_str()) == 0 && ::rename(twin.c_str(), table.c_str()) == 0;
        if (!moved) return 3;
        struct flock fl = byteRange(F_WRLCK, record2, 1);
        if (::fcntl(desk, F_OFD_SETLK, &fl) == 0) {
          shared->taken.fetch_add(1);
          fl.l_type = F_UNLCK;
          ::fcntl(desk, F_OFD_SETLK, &fl);
        }
        shared->rounds.fetch_add(1);
      }
      return 0;
    });
    ASSERT_GT(other, 0);

    auto station = WorkArea::open(mount.file(renames.table), "Station");
    ASSERT_TRUE(station->rlock(2));
    const size_t before = openDescriptors();
    shared->go.store(1);
    size_t most = before;
    for (int opens = 0; opens < 200 || shared->rounds.load() < 200; ++opens) {
      try {
        auto again = WorkArea::open(mount.file(renames.table), "Again");
      } catch (const tables::TableError&) {
        // the name led nowhere, or kept changing: the station tells so and tries later
      }
      most = std::max(most, openDescriptors());
    }
    shared->stop.store(1);
    ASSERT_EQ(tables::endOfChild(other), 0);
    EXPECT_EQ(shared->taken.load(), 0);
    EXPECT_LE(most, before + 4);

    std::unique_ptr<WorkArea> after;
    for (int tries = 0; !after; ++tries) {
      try {
        after = WorkArea::open(mount.file(renames.table), "After");
      } catch (const tables::TableError& e) {
        ASSERT_LT(tries, 100000) << e.what();
      }
    }
    EXPECT_EQ(after->recCount(), 2u);
    EXPECT_FALSE(anotherDeskGets(renames.table, record2));
    after.reset();
    station.reset();
    EXPECT_EQ(tables::descriptorsKeptForLocks(), 0u);
    EXPECT_EQ(descriptorsOf(renames.table), std::vector<int>{});
    EXPECT_TRUE(anotherDeskGets(renames.table, 0, 0));
    ::munmap(memory, sizeof(Shared));
  }
}

}  // namespace
}  // namespace vt::test
