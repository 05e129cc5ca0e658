// Two processes on one table and its compound index: a child appends records and replaces keys,
// telling the parent after each change it has finished; the parent then seeks what was just
// committed and must find it (and must no longer find a replaced key), with its cached index
// pages re-read whenever the child moved the index's change counter.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "counting_files.h"
#include "scratch_folder.h"

namespace vt::tables {
namespace {

std::string code(int i) { return "K" + PadL(std::to_string(i), 6, '0'); }
std::string name(char prefix, int i) { return std::string(1, prefix) + PadL(std::to_string(i), 6, '0'); }

// The child's work: appends and renames, one line on `out` after each.
int writer(const std::filesystem::path& table, FILE* out) {
  try {
    auto a = WorkArea::open(table, "T", {true, false});
    if (!openStructuralIndex(*a)) return 2;
    std::vector<std::string> names;  // by record number - 1
    for (int i = 1; i <= 450; ++i) {
      if (i % 3 != 0) {
        if (!a->appendBlank()) return 3;
        a->put("Code", code(i));
        a->put("Name", name('N', i));
        a->unlock();
        names.push_back(name('N', i));
        std::fprintf(out, "A %s\n", code(i).c_str());
      } else {
        const std::uint32_t r = static_cast<std::uint32_t>(i / 3);
        a->goTo(r);
        if (!a->rlock()) return 4;
        const std::string old = names[r - 1];
        a->put("Name", name('R', i));
        a->unlock();
        names[r - 1] = name('R', i);
        std::fprintf(out, "R %s %s\n", old.c_str(), name('R', i).c_str());
      }
      std::fflush(out);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "writer: %s\n", e.what());
    return 1;
  }
}

TEST(TwoProcesses, SeekerFindsWhatTheWriterCommitted) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("T"), {{"Code", 'C', 8, 0}, {"Name", 'C', 24, 0}});
  {
    auto a = WorkArea::open(dir.file("T"), "T", {false, false});
    indexOn(*a, "Code", "Code");
    indexOn(*a, "Upper(Name)", "Name");
  }
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    FILE* out = ::fdopen(fds[1], "w");
    ::_exit(writer(dir.file("T"), out));
  }
  ::close(fds[1]);
  FILE* in = ::fdopen(fds[0], "r");
  auto a = WorkArea::open(dir.file("T"), "T", {true, true});
  ASSERT_TRUE(openStructuralIndex(*a));
  char line[128];
  int appends = 0, renames = 0;
  while (std::fgets(line, sizeof line, in) != nullptr) {
    char kind = 0;
    char first[64] = {}, second[64] = {};
    ASSERT_GE(std::sscanf(line, "%c %63s %63s", &kind, first, second), 2) << line;
    if (kind == 'A') {
      a->setOrder("Code");
      ASSERT_TRUE(a->seek(Value(std::string(first)))) << "appended " << first;
      EXPECT_EQ(AllTrim(a->get("Code").text()), std::string(first));
      ++appends;
    } else {
      a->setOrder("Name");
      ASSERT_TRUE(a->seek(Value(std::string(second)))) << "renamed to " << second;
      EXPECT_EQ(AllTrim(a->get("Name").text()), std::string(second));
      EXPECT_FALSE(a->seek(Value(PadR(first, 24)))) << "old name " << first;
      ++renames;
    }
  }
  std::fclose(in);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(appends, 300);
  EXPECT_EQ(renames, 150);
  // Afterwards the whole index agrees with the table.
  a->setOrder("Name");
  int n = 0;
  std::string last;
  for (a->goTop(); !a->eof(); a->skip(), ++n) {
    EXPECT_LE(last, a->get("Name").text());
    last = a->get("Name").text();
  }
  EXPECT_EQ(n, 300);
}

// The child's work for a reader that keeps the pages it read: a phone (no key) set, a record
// deleted and a record appended in turn, each on a record of its own, one line on `out` after
// each commit ("P name phone", "D name", "A name"), and the next change only once the reader
// answered on `go`, so that it has read the pages of the next record before that changes.
int changer(const std::filesystem::path& table, FILE* out, int go) {
  try {
    auto a = WorkArea::open(table, "T", {true, false});
    a->setOrder("Name");
    for (int i = 0; i < 150; ++i) {
      char answer = 0;
      if (i > 0 && ::read(go, &answer, 1) != 1) return 5;
      const std::string n = name('N', i * 4);
      if (i % 3 == 2) {
        if (!a->appendBlank()) return 3;
        a->put("Name", name('A', i));
        a->unlock();
        std::fprintf(out, "A %s\n", name('A', i).c_str());
      } else {
        if (!a->seek(Value(n)) || !a->rlock()) return 4;
        if (i % 3 == 0)
          a->put("Phone", Value("P" + std::to_string(i)));
        else
          a->deleteRecord();
        a->unlock();
        std::fprintf(out, i % 3 == 0 ? "P %s P%d\n" : "D %s\n", n.c_str(), i);
      }
      std::fflush(out);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "changer: %s\n", e.what());
    return 1;
  }
}

// A reader whose every read is a pread lists twenty names after each of the child's commits, as a
// list fills its rows in one go: each list shows the commit before it, also where only the
// record changed (the reader keeps the pages it read, the changed record among them, from one
// list to the next).
TEST(TwoProcesses, AListBegunAfterACommitShowsIt) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("T"), {{"Name", 'C', 24, 0}, {"Phone", 'C', 10, 0}});
  {
    auto a = WorkArea::open(dir.file("T"), "T", {false, false});
    for (int i = 0; i < 600; ++i) {
      ASSERT_TRUE(a->appendBlank());
      a->put("Name", name('N', i));
    }
    indexOn(*a, "Upper(Name)", "Name");
  }
  CountingFiles files;
  auto reader = WorkArea::open(dir.file("T"), "T", {true, true, &files});
  reader->setOrder("Name");
  reader->setDeletedHidden(true);
  const auto listFrom = [&](const std::string& from) {
    std::vector<std::pair<std::string, std::string>> rows;
    const WorkArea::WalkScope inOneGo(*reader);
    reader->seek(Value(from), true);
    for (int i = 0; i < 20 && !reader->eof(); ++i, reader->skip())
      rows.emplace_back(AllTrim(reader->get("Name").text()), AllTrim(reader->get("Phone").text()));
    return rows;
  };
  ASSERT_EQ(listFrom(name('N', 0)).size(), 20u);
  int fds[2], go[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    ::close(go[1]);
    ::_exit(changer(dir.file("T"), ::fdopen(fds[1], "w"), go[0]));
  }
  ::close(fds[1]);
  ::close(go[0]);
  FILE* in = ::fdopen(fds[0], "r");
  char line[128];
  int commits = 0;
  while (std::fgets(line, sizeof line, in) != nullptr) {
    // No ASSERT here: the child waits for every answer, so the loop runs to the end.
    char kind = 0;
    char which[64] = {}, phone[64] = {};
    EXPECT_GE(std::sscanf(line, "%c %63s %63s", &kind, which, phone), 2) << line;
    const auto rows = listFrom(which);
    if (rows.empty())
      ADD_FAILURE() << "nothing listed after " << line;
    else if (kind == 'D')
      EXPECT_NE(rows.front().first, which) << line;
    else
      EXPECT_EQ(rows.front(), std::make_pair(std::string(which), std::string(kind == 'P' ? phone : ""))) << line;
    // The child waits for an answer before each change but the first (none after its last).
    if (++commits < 150) {
      EXPECT_EQ(::write(go[1], "+", 1), 1);
    }
  }
  std::fclose(in);
  ::close(go[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(commits, 150);
}

// One station's random work on the table: appends, key changes, deletes and recalls of its own
// records, each under the record's lock as the sharing protocol asks.
int mixer(const std::filesystem::path& table, unsigned seed) {
  try {
    auto a = WorkArea::open(table, "T", {true, false});
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> mine;
    for (int i = 0; i < 400; ++i) {
      const std::string key = code(static_cast<int>(rng() % 12));
      if (mine.empty() || rng() % 3 != 0) {
        if (!a->appendBlank()) continue;
        a->put("Code", key);
        a->put("Name", name(seed % 2 ? 'A' : 'B', static_cast<int>(rng() % 50)));
        mine.push_back(a->recNo());
      } else {
        a->goTo(mine[rng() % mine.size()]);
        if (!a->rlock()) return 4;
        switch (rng() % 4) {
          case 0: a->deleted() ? a->recall() : a->deleteRecord(); break;
          case 1: a->put("Name", std::string()); break;
          default: a->put("Code", key); break;
        }
      }
      a->unlock();
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mixer: %s\n", e.what());
    return 1;
  }
}

// Two stations changing one table at once, with a unique tag whose keys they share and a FOR
// tag, while a third rebuilds the index: afterwards every tag agrees with the table (one owner
// per unique key, the lowest record).
TEST(TwoProcesses, ConcurrentChangesLeaveEveryTagAgreeingWithTheTable) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("T"), {{"Code", 'C', 8, 0}, {"Name", 'C', 24, 0}});
  {
    auto a = WorkArea::open(dir.file("T"), "T", {false, false});
    indexOn(*a, "Code", "Code", "", true);
    indexOn(*a, "Upper(Name)", "Name", "!Empty(Name)");
    indexOn(*a, "Code+Name", "Both");
  }
  pid_t pids[2];
  for (unsigned i = 0; i < 2; ++i) {
    pids[i] = ::fork();
    ASSERT_GE(pids[i], 0);
    if (pids[i] == 0) ::_exit(mixer(dir.file("T"), 17 + i));
  }
  // Meanwhile a third station rebuilds the index again and again: changes that arrive for
  // entries a rebuild already holds must not be added twice.
  auto rebuilder = WorkArea::open(dir.file("T"), "T", {true, false});
  for (int done = 0; done < 2;) {
    reindex(*rebuilder);
    ::usleep(20000);
    for (pid_t& pid : pids) {
      int status = 0;
      if (pid == 0 || ::waitpid(pid, &status, WNOHANG) != pid) continue;
      pid = 0;
      ++done;
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }
  rebuilder.reset();
  auto a = WorkArea::open(dir.file("T"), "T", {true, true});
  ASSERT_EQ(a->orderCount(), 3u);
  EXPECT_GT(a->recCount(), 300u);
  for (std::size_t n = 1; n <= 3; ++n) {
    try {
      dynamic_cast<ExpressionOrder&>(*a->order(n)).check();
    } catch (const TableError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace
}  // namespace vt::tables
