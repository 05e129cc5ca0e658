// What stands at the names of a table's files is believed only when it can be the table's: a
// journal a station holding the table alone cannot use (another account's that it may not write or
// read, a link, a pipe, a folder, a file with a second name) never keeps a pack from going on: its
// notes are put back where they can be read, it is moved aside or removed and named, and the pack
// goes on. A file with a second name at the table's, memo or index file's name is the office's, used
// and named, and no file with a second name ever has its mode, owner or group changed.
// Waits on another station end: a record's write mark or the memo file's allocation byte held by
// another account leaves a note for the next look and refuses a save, within the bound.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cut_writes.h"
#include "faulty_writes.h"
#include "other_account.h"
#include "platform/tables/index_io.h"
#include "platform/tables/record_journal.h"
#include "platform/tables/sharing.h"

namespace vt::tables {
namespace {

namespace fs = std::filesystem;

constexpr gid_t kOffice = 4110;
constexpr uid_t kOwner = 4111;    // the account whose station left the journal
constexpr uid_t kStation = 4112;  // the account that packs

class JournalName : public test::ReachedByOtherAccounts<::testing::Test> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other accounts";
    if (!reached()) GTEST_SKIP() << test::kNoPlaceOthersReach;
  }

  // The office's folder: its group's to write, as every table file in it.
  static void shareTheFolder(const test::ScratchFolder& dir) {
    ASSERT_EQ(::chown(dir.path().c_str(), 0, kOffice), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 02770), 0);
    for (const char* n : {"W.DBF", "W.CDX", "T.DBF", "T.FPT", "T.CDX"})
      if (fs::exists(dir.file(n))) {
        ASSERT_EQ(::chown(dir.file(n).c_str(), 0, kOffice), 0);
        ASSERT_EQ(::chmod(dir.file(n).c_str(), 0660), 0);
      }
  }
};

// The notes of table T's records, as python3-dbf reads them.
std::string versionsOfNotes(const test::ScratchFolder& dir) {
  return test::runCommand("/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + dir.file("T.DBF").string() +
                          "\")\nt.open()\nprint(\"|\".join(r.notes.strip() for r in t), end=\"\")'");
}

// The names of records 3 and 7 of table T, as python3-dbf reads them.
std::string versionsOfNames(const test::ScratchFolder& dir) {
  return test::runCommand("/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + dir.file("T.DBF").string() +
                          "\")\nt.open()\nprint(t[2].name.strip()+\"|\"+t[6].name.strip(), end=\"\")'");
}

std::string modeOf(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return "none";
  char text[16];
  std::snprintf(text, sizeof text, "%o", unsigned(st.st_mode & 07777));
  return text;
}

// Runs `work` as `uid` of the office group with the notices the engine gives caught, and returns
// what it tells followed by the notices, one a line.
std::string asOfficeAccount(uid_t uid, const std::function<std::string()>& work) {
  return test::asAccount(uid, kOffice, [&] {
    std::string notices;
    tableNotices() = [&](const std::string& text) { notices += text + "\n"; };
    std::string said;
    try {
      said = work();
    } catch (const std::exception& e) {
      said = std::string("error: ") + e.what();
    }
    return said + "\n" + notices;
  });
}

// A station that holds the table alone packs it (after one record is deleted) whatever stands at
// the journal's name, and names it; the notes it can read are put back first, each named, those of
// a file with a second name too (which is never written).
TEST_F(JournalName, WhateverStandsAtTheJournalsNameLetsAPackGoOnAndIsNamed) {
  struct Case {
    const char* what;
    std::function<void(const test::ScratchFolder&)> plant;
    const char* named;      // in the notice
    bool aside;             // moved to W.$RJ.1 (else removed: a second name keeps a file)
    bool putBack;           // the cut record is whole after the pack
  };
  const Case cases[] = {
      {"another account's journal it may not read (0600)",
       [](const test::ScratchFolder& dir) {
         ASSERT_EQ(::chown(dir.file("W.$RJ").c_str(), kOwner, kOwner), 0);
         ASSERT_EQ(::chmod(dir.file("W.$RJ").c_str(), 0600), 0);
       },
       "a file this account may not read", true, false},
      {"another account's journal it may read only (0644)",
       [](const test::ScratchFolder& dir) {
         ASSERT_EQ(::chown(dir.file("W.$RJ").c_str(), kOwner, kOwner), 0);
         ASSERT_EQ(::chmod(dir.file("W.$RJ").c_str(), 0644), 0);
       },
       "a file this account may not write", true, true},
      {"a symbolic link",
       [](const test::ScratchFolder& dir) {
         fs::remove(dir.file("W.$RJ"));
         fs::create_symlink(dir.file("elsewhere"), dir.file("W.$RJ"));
       },
       "a symbolic link", false, false},
      {"a pipe",
       [](const test::ScratchFolder& dir) {
         fs::remove(dir.file("W.$RJ"));
         ASSERT_EQ(::mkfifo(dir.file("W.$RJ").c_str(), 0666), 0);
       },
       "no file", false, false},
      {"a folder",
       [](const test::ScratchFolder& dir) {
         fs::remove(dir.file("W.$RJ"));
         fs::create_directory(dir.file("W.$RJ"));
         dir.write("W.$RJ/inside", "kept");
       },
       "a folder", true, false},
      {"a second name of another file, which it may read",
       [](const test::ScratchFolder& dir) {
         fs::rename(dir.file("W.$RJ"), dir.file("elsewhere"));
         ASSERT_EQ(::chmod(dir.file("elsewhere").c_str(), 0644), 0);
         fs::create_hard_link(dir.file("elsewhere"), dir.file("W.$RJ"));
       },
       "a file with a second name", false, true},
      {"a second name of another file, which it may not read",
       [](const test::ScratchFolder& dir) {
         fs::rename(dir.file("W.$RJ"), dir.file("elsewhere"));
         ASSERT_EQ(::chmod(dir.file("elsewhere").c_str(), 0600), 0);
         fs::create_hard_link(dir.file("elsewhere"), dir.file("W.$RJ"));
       },
       "a file with a second name", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dir;
    const uint32_t x = tableWithACutWrite(dir);
    ASSERT_TRUE(fs::exists(dir.file("W.$RJ")));
    const std::string elsewhere = test::ScratchFolder::read(dir.file("W.$RJ"));
    shareTheFolder(dir);
    c.plant(dir);
    const std::string told = asOfficeAccount(kStation, [&] {
      auto a = WorkArea::open(dir.file("W"), "W", {false, false});
      a->goTo(1);
      a->deleteRecord();
      a->pack();
      return "packed " + std::to_string(a->recCount());
    });
    EXPECT_EQ(told.substr(0, told.find('\n')), "packed 39") << told;
    EXPECT_NE(told.find(dir.file("W.$RJ").string() + ": " + c.named), std::string::npos) << told;
    EXPECT_NE(told.find(c.aside ? "moved aside to W.$RJ.1" : "removed"), std::string::npos) << told;
    EXPECT_EQ(fs::exists(dir.file("W.$RJ.1")), c.aside);
    EXPECT_EQ(told.find(dir.file("W.DBF").string() + ": record " + std::to_string(x) + ", left part new, part old") !=
                  std::string::npos,
              c.putBack)
        << told;
    auto a = WorkArea::open(dir.file("W"), "W", {true, false});
    // (The pack removed record 1: the cut record is one place earlier.)
    const std::string v = versions(*a, x - 1);
    if (c.putBack) {
      EXPECT_EQ(v, "A v1 B v1 C v1");
    } else {
      EXPECT_TRUE(v == "A v1 B v1 C v1" || v == "A v2 B v1 C v1" || v == "A v2 B v2 C v1") << v;
    }
    if (std::string(c.what).starts_with("a second name of another file")) {
      EXPECT_EQ(test::ScratchFolder::read(dir.file("elsewhere")), elsewhere);
      EXPECT_EQ(modeOf(dir.file("elsewhere")), c.putBack ? "644" : "600");
    }
    if (std::string(c.what) == "a folder") {
      EXPECT_EQ(test::ScratchFolder::read(dir.file("W.$RJ.1/inside")), "kept");
    }
    if (std::string(c.what) == "a symbolic link") {
      EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
    }
    // A write across a page of the next station is noted in a journal of its own again.
    a->goTo(recordAcrossAPage(*a, x));
    ASSERT_TRUE(a->rlock());
    a->put("C", Value(std::string("C v3")));
    a->unlock();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file("W.$RJ"))));
  }
}

// A link, pipe or folder at the journal's name is no station's journal: a station that shares the
// table clears it away as one holding the table alone does, and names it, so that a writer cut in
// the middle of a write across a page is put back by the next station, and named. Where the
// station may not move it (another member's folder in a folder whose sticky bit keeps others from
// moving it), the table is written without its journal and named so in the log, and a station
// holding the table alone goes on with its job.
TEST_F(JournalName, WhatIsNoJournalAtItsNameIsClearedByAStationSharingTheTableToo) {
  const struct {
    const char* what;
    std::function<void(const test::ScratchFolder&)> plant;
    const char* named;
    bool movable;
  } cases[] = {
      {"a folder",
       [](const test::ScratchFolder& dir) {
         fs::create_directory(dir.file("W.$RJ"));
         dir.write("W.$RJ/inside", "kept");
       },
       "a folder", true},
      {"a symbolic link",
       [](const test::ScratchFolder& dir) { fs::create_symlink(dir.file("elsewhere"), dir.file("W.$RJ")); },
       "a symbolic link", true},
      {"a pipe", [](const test::ScratchFolder& dir) { ASSERT_EQ(::mkfifo(dir.file("W.$RJ").c_str(), 0666), 0); },
       "no file (a pipe, socket or device)", true},
      {"another member's folder it may not move",
       [](const test::ScratchFolder& dir) {
         fs::create_directory(dir.file("W.$RJ"));
         ASSERT_EQ(::chown(dir.file("W.$RJ").c_str(), kOwner, kOffice), 0);
         ASSERT_EQ(::chmod(dir.path().c_str(), 03770), 0);
       },
       "a folder", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dir;
    test::ScratchFolder told;  // what the cut writer said before it ended
    ASSERT_EQ(::chmod(told.path().c_str(), 0777), 0);
    makeTable(dir);
    shareTheFolder(dir);
    fs::remove(dir.file("W.$RJ"));
    c.plant(dir);
    uint32_t x = 0;
    {
      auto a = WorkArea::open(dir.file("W"), "W", {true, true});
      x = recordAcrossAPage(*a);
    }
    // The writer, cut in the middle of its write across a page.
    const std::string cut = test::asAccount(kStation, kOffice, [&] {
      const pid_t writer = ::fork();
      if (writer == 0) {
        tableNotices() = [&](const std::string& text) {
          const int fd = ::open(told.file("notices").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
          (void)!::write(fd, (text + "\n").data(), text.size() + 1);
          ::close(fd);
        };
        try {
          FaultyWrites files(FaultyWrites::Fault::Cut, 1, FaultyWrites::Counted::TableWritesAcrossPages);
          auto a = WorkArea::open(dir.file("W"), "W", {true, false, &files});
          a->goTo(x);
          if (!a->rlock()) ::_exit(3);
          {
            const WorkArea::PutScope once(*a);
            for (const char* f : {"A", "B", "C"}) a->put(f, Value(std::string(f) + " v2"));
          }  // the commit at the end of the scope ends the process
        } catch (const std::exception& e) {
          tableNotices()(std::string("writer: ") + e.what());
        }
        ::_exit(2);
      }
      int status = -1;
      ::waitpid(writer, &status, 0);
      return std::string(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "cut" : "not cut");
    });
    const std::string writerSaid = test::ScratchFolder::read(told.file("notices"));
    ASSERT_EQ(cut, "cut") << writerSaid;
    EXPECT_NE(writerSaid.find(dir.file("W.$RJ").string() + ": " + c.named + " stood at the name of the table's journal"),
              std::string::npos)
        << writerSaid;
    const std::string read = asOfficeAccount(kStation, [&] {
      auto a = WorkArea::open(dir.file("W"), "W", {true, false});
      return versions(*a, x);
    });
    if (c.movable) {
      EXPECT_EQ(read.substr(0, read.find('\n')), "A v1 B v1 C v1") << read;
      EXPECT_NE(read.find(dir.file("W.DBF").string() + ": record " + std::to_string(x) + ", left part new, part old"),
                std::string::npos)
          << read;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file("W.$RJ"))));
      EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
      if (std::string(c.what) == "a folder") {
        EXPECT_EQ(test::ScratchFolder::read(dir.file("W.$RJ.1/inside")), "kept");
      }
      continue;
    }
    // Never mixed silently: the writer named the table as written without its journal.
    EXPECT_NE(writerSaid.find("it could not be moved aside"), std::string::npos) << writerSaid;
    EXPECT_NE(writerSaid.find("and the table is written without its journal"), std::string::npos) << writerSaid;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir.file("W.$RJ"))));
    // A station holding the table alone goes on, and writes across a page.
    const std::string alone = asOfficeAccount(kStation, [&] {
      auto a = WorkArea::open(dir.file("W"), "W", {false, false});
      a->goTo(recordAcrossAPage(*a, x));
      a->put("C", Value(std::string("C v3")));
      return std::string("written alone");
    });
    EXPECT_EQ(alone.substr(0, alone.find('\n')), "written alone") << alone;
  }
}

// A table, memo or index file with a second name (a name another member gave it with ln, a
// hard-link snapshot of the folder made with cp -al) is the office's file all the same: a station
// opens the table, saves across a page and into the memo file, and packs it, and the file under its
// other name keeps its mode, owner and group, though it is the station's own and closed to the
// group. Each is named once in the log, however often it is opened. A file with a second name at
// the journal's name is never written: a shared station writes without it, and says so, and the file
// keeps its bytes and mode. Only the second name a pack gives its copy's memo file while it puts it
// in place is the table's own, and goes unnamed.
TEST_F(JournalName, AFileWithASecondNameIsTheOfficesAndKeepsItsModeOwnerAndGroup) {
  const struct {
    const char* what;
    std::vector<std::string> linked;  // the files given a second name
    bool snapshot;                    // the whole folder linked to another (cp -al), else "T.bak" beside it
    uid_t owner = kStation;           // whose the linked files are, and who gives the second name
    const char* mode = "640";         // theirs: the station's own with its group kept out of writing them
  } cases[] = {
      {"the table", {"T.DBF"}, false},
      {"the memo file", {"T.FPT"}, false},
      {"the index file", {"T.CDX"}, false},
      {"the folder's hard-link snapshot", {"T.DBF", "T.FPT", "T.CDX"}, true},
      {"another member's table, given a second name by that member", {"T.DBF"}, false, kOwner, "660"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dir;
    makeIndexedTable(dir, 400);
    shareTheFolder(dir);
    const fs::path snapshot = dir.path().string() + ".snapshot";
    const auto otherName = [&](const std::string& name) {
      return c.snapshot ? snapshot / name : dir.file(fs::path(name).stem().string() + ".bak" + fs::path(name).extension().string());
    };
    for (const std::string& name : c.linked) {
      ASSERT_EQ(::chown(dir.file(name).c_str(), c.owner, kOffice), 0);
      ASSERT_EQ(::chmod(dir.file(name).c_str(), std::stoi(c.mode, nullptr, 8)), 0);
    }
    if (c.snapshot) {
      ASSERT_EQ(test::runCommand("cp -al " + dir.path().string() + " " + snapshot.string() + " && echo done"), "done\n");
    } else {
      ASSERT_EQ(test::asAccount(c.owner, kOffice, [&] {
        std::error_code ec;
        fs::create_hard_link(dir.file(c.linked[0]), otherName(c.linked[0]), ec);
        return ec ? ec.message() : std::string("linked");
      }), "linked");
    }
    const std::string told = asOfficeAccount(kStation, [&] {
      // Three records whose bytes cross a page of the table file, each written whole.
      uint32_t r = 0;
      for (int round = 0; round < 3; ++round) {
        auto a = WorkArea::open(dir.file("T"), "T", {true, false});
        a->setOrder("Code");
        if (!a->seek(Value(code(9, 13)))) return std::string("not found");
        a->goTo(r = recordAcrossAPage(*a, r));
        if (!a->rlock()) return std::string("not locked");
        {
          const WorkArea::PutScope once(*a);
          a->put("Code", Value(code(8, int(r))));
          a->put("Name", Value("saved " + std::to_string(r)));
          a->put("Notes", Value("note of " + std::to_string(r)));
        }
        a->unlock();
      }
      auto a = WorkArea::open(dir.file("T"), "T", {false, false});
      a->goTo(1);
      a->deleteRecord();
      a->pack();
      return "packed " + std::to_string(a->recCount());
    });
    EXPECT_EQ(told.substr(0, told.find('\n')), "packed 399") << told;
    for (const std::string& name : c.linked) {
      SCOPED_TRACE(name);
      struct stat st {};
      ASSERT_EQ(::lstat(otherName(name).c_str(), &st), 0);
      EXPECT_EQ(modeOf(otherName(name)), c.mode);
      EXPECT_EQ(st.st_uid, c.owner);
      EXPECT_EQ(st.st_gid, kOffice);
      const std::string named = dir.file(name).string() + ": a file with a second name (a hard link); used as the office's file";
      const size_t first = told.find(named);
      EXPECT_NE(first, std::string::npos) << told;
      EXPECT_EQ(told.find(named, first + 1), std::string::npos) << told;
    }
    // What was saved, as another dBase reader reads it (the pack removed record 1).
    const std::string saved = test::runCommand(
        "/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + dir.file("T.DBF").string() +
        "\")\nt.open()\nprint(\" \".join(r.name.strip()+\"/\"+r.notes.strip() for r in t if r.name.startswith(\"saved\")), end=\"\")'");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '/'), 3) << saved;
    for (size_t at = saved.find("saved "); at != std::string::npos; at = saved.find("saved ", at + 1)) {
      const std::string r = saved.substr(at + 6, saved.find('/', at) - at - 6);
      EXPECT_NE(saved.find("saved " + r + "/note of " + r), std::string::npos) << saved;
    }
    expectTagsAgreeWithRecords(dir);
    // Another member's station reads it too, by its index.
    const std::string read = asOfficeAccount(kOwner, [&] {
      auto a = WorkArea::open(dir.file("T"), "T", {true, true});
      a->setOrder("Code");
      return std::to_string(a->recCount()) + (a->seek(Value(code(9, 13))) ? " found" : " not found");
    });
    EXPECT_EQ(read.substr(0, read.find('\n')), "399 found") << read;
    std::error_code ec;
    fs::remove_all(snapshot, ec);
  }

  // At the journal's name: the station's own private file, which a journal would be given the
  // table's mode. A station sharing the table never writes it: it goes from the folder, named (its
  // other name keeps it), and the write is noted in a journal of its own made at the name.
  test::ScratchFolder dir;
  makeIndexedTable(dir, 300);
  shareTheFolder(dir);
  const fs::path theirs = dir.write("theirs", std::string(4096, 'x'));
  ASSERT_EQ(::chown(theirs.c_str(), kStation, kOffice), 0);
  ASSERT_EQ(::chmod(theirs.c_str(), 0600), 0);
  fs::remove(dir.file("T.$RJ"));
  fs::create_hard_link(theirs, dir.file("T.$RJ"));
  const std::string told = asOfficeAccount(kStation, [&] {
    auto a = WorkArea::open(dir.file("T"), "T", {true, false});
    const uint32_t r = recordAcrossAPage(*a);
    a->goTo(r);
    if (!a->rlock()) return std::string("not locked");
    {
      const WorkArea::PutScope once(*a);
      a->put("Code", Value(code(8, int(r))));
      a->put("Name", Value(std::string("written")));
    }
    a->unlock();
    return "written " + std::to_string(r);
  });
  EXPECT_EQ(told.rfind("written ", 0), 0u) << told;
  EXPECT_NE(told.find(dir.file("T.$RJ").string() + ": a file with a second name stood at the name of the table's "
                      "journal; it was removed"),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("written without its journal"), std::string::npos) << told;
  EXPECT_EQ(fs::hard_link_count(dir.file("T.$RJ")), 1u);
  EXPECT_EQ(test::ScratchFolder::read(theirs), std::string(4096, 'x'));
  EXPECT_EQ(modeOf(theirs), "600");

  // The pack's own second name of its copy's memo file (a pack stopped before it removed it).
  test::ScratchFolder own;
  makeIndexedTable(own, 3);
  fs::create_hard_link(own.file("T.FPT"), own.file("T.$pk.FPT"));
  std::string notices;
  tableNotices() = [&](const std::string& text) { notices += text + "\n"; };
  auto a = WorkArea::open(own.file("T"), "T", {true, true});
  tableNotices() = nullptr;
  EXPECT_EQ(a->recCount(), 3u);
  EXPECT_EQ(notices, "");
}

// A read lock another account holds on the write mark of a record a gone writer noted (an account
// that may read the table, a station stopped in a read) keeps no open waiting past the bound: the
// note stays for the next look, a save of that record is refused as a record in use is, and once
// the lock goes the next look puts the record back.
TEST(LongWaits, AReadLockOnANotedRecordsMarkLeavesTheNoteAndTheOpenGoesOn) {
  test::ScratchFolder dir;
  const uint32_t x = tableWithACutWrite(dir);
  // The reader: a handle of its own with the mark's byte read-locked.
  auto reader = openFile(dir.file("W.DBF"), FileAccess::ReadOnly);
  ASSERT_TRUE(reader->tryLock(DbfFile::kWriteMarkBase + x, 1, false));
  setLongestWaitOnAStation(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  std::string saved;
  {
    auto a = WorkArea::open(dir.file("W"), "W", {true, false});
    a->goTo(x);
    try {
      if (a->rlock()) {
        a->put("C", Value(std::string("C v3")));
        a->unlock();
        saved = "saved";
      }
    } catch (const TableError& e) {
      saved = e.code() == TableErrc::LockFailed ? "refused" : e.what();
    }
    try {
      a->unlock();
    } catch (const TableError&) {
      // the change that could not be written is given up
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  setLongestWaitOnAStation(std::chrono::seconds(10));
  EXPECT_EQ(saved, "refused");
  EXPECT_LT(took, std::chrono::seconds(5));
  reader.reset();
  auto a = WorkArea::open(dir.file("W"), "W", {true, false});
  EXPECT_EQ(versions(*a, x), "A v1 B v1 C v1");
}

// The memo file's allocation byte held by another account's lock: a memo save is refused within
// the bound, as a record in use is, and the record keeps its memo. The bound is ten seconds unless
// a test sets another.
TEST(LongWaits, TheMemoFilesAllocationByteHeldElsewhereRefusesAMemoSaveWithinTheBound) {
  EXPECT_EQ(longestWaitOnAStation(), std::chrono::milliseconds(10000));
  test::ScratchFolder dir;
  makeIndexedTable(dir, 3);
  {
    auto a = WorkArea::open(dir.file("T"), "T", {true, false});
    a->goTo(2);
    ASSERT_TRUE(a->rlock());
    a->put("Notes", Value(std::string("first")));
    a->unlock();
  }
  auto holder = openFile(dir.file("T.FPT"), FileAccess::ReadOnly);
  ASSERT_TRUE(holder->tryLock(0, 1, false));
  auto a = WorkArea::open(dir.file("T"), "T", {true, false});
  a->goTo(2);
  ASSERT_TRUE(a->rlock());
  const auto start = std::chrono::steady_clock::now();
  std::string said;
  try {
    a->put("Notes", Value(std::string(300, 'x')));
    said = "saved";
  } catch (const TableError& e) {
    said = e.code() == TableErrc::LockFailed ? "refused" : e.what();
  }
  const auto took = std::chrono::steady_clock::now() - start;
  a->unlock();
  EXPECT_EQ(said, "refused");
  EXPECT_GE(took, std::chrono::milliseconds(9500));
  EXPECT_LT(took, std::chrono::seconds(20));
  holder.reset();
  a->goTo(2);
  EXPECT_EQ(a->get("Notes").text(), "first");
}

// Another process holding a lock of an index file's lock bytes until it is told to let it go.
class IndexLockHolder {
 public:
  IndexLockHolder(const fs::path& index, uint64_t byte, bool exclusive) {
    if (::pipe(held_) != 0 || ::pipe(go_) != 0) throw std::runtime_error("no pipe");
    pid_ = startChild([&] {
      ::close(held_[0]);
      ::close(go_[1]);
      auto f = openFile(index, exclusive ? FileAccess::ReadWrite : FileAccess::ReadOnly);
      const char took = f->tryLock(byte, 1, exclusive) ? 'y' : 'n';
      if (::write(held_[1], &took, 1) != 1) return 3;
      char c = 0;
      return ::read(go_[0], &c, 1) >= 0 ? 0 : 4;  // until told, or the test's end
    });
    ::close(held_[1]);
    ::close(go_[0]);
    char took = 0;
    holds_ = ::read(held_[0], &took, 1) == 1 && took == 'y';
  }
  ~IndexLockHolder() { letGo(); }
  bool holds() const { return holds_; }
  // Lets the lock go and waits for the process to end; its exit status.
  int letGo() {
    if (pid_ <= 0) return status_;
    ::close(go_[1]);
    ::close(held_[0]);
    status_ = endOfChild(pid_);
    pid_ = 0;
    return status_;
  }

 private:
  int held_[2] = {-1, -1}, go_[2] = {-1, -1};
  pid_t pid_ = 0;
  bool holds_ = false;
  int status_ = -1;
};

// Runs `step` and tells how it ended: what it answers, "refused" for a lock refused, and how long
// it took.
std::pair<std::string, std::chrono::milliseconds> timed(const std::function<std::string()>& step) {
  const auto start = std::chrono::steady_clock::now();
  std::string said;
  try {
    said = step();
  } catch (const TableError& e) {
    said = e.code() == TableErrc::LockFailed ? "refused" : e.what();
  }
  return {said, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)};
}

// The index file's lock held by another process past the bound: exclusively (a station stopped in
// the middle of a change of the index), or shared (one stopped in a look-up, or an account that may
// only read the file). An open of the table and a look-up that must read the file end, or go on
// beside a shared lock; a save is refused as a record in use is, within the bound, and the record
// and the index keep what they held. Once the lock goes, the same save goes through.
TEST(LongWaits, AnIndexLockHeldElsewhereEndsTheOpenAndTheLookUpAndRefusesTheSaveWithinTheBound) {
  constexpr auto kBound = std::chrono::milliseconds(300);
  for (const bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "held exclusively" : "held shared");
    test::ScratchFolder dir;
    makeIndexedTable(dir, 30);
    auto a = WorkArea::open(dir.file("T"), "T", {true, false});
    a->setOrder("Code");
    ASSERT_TRUE(a->seek(Value(code(9, 5))));
    // A change of another station first, so that the next look-up here must read the file.
    ASSERT_EQ(inChild([&] {
                auto b = WorkArea::open(dir.file("T"), "T", {true, false});
                b->goTo(7);
                if (!b->rlock()) return 3;
                b->put("Name", Value(std::string("changed elsewhere")));
                b->unlock();
                return 0;
              }),
              0);
    IndexLockHolder holder(dir.file("T.CDX"), idx::kIndexLockByte, exclusive);
    ASSERT_TRUE(holder.holds());
    setLongestWaitOnAStation(kBound);
    const auto opened = timed([&] {
      WorkArea::open(dir.file("T"), "T", {true, false});
      return std::string("opened");
    });
    const auto found = timed([&] {
      a->setOrder("Name");
      return a->seek(Value(std::string("CHANGED ELSEWHERE"))) ? "found " + std::to_string(a->recNo()) : "not found";
    });
    const auto saved = timed([&] {
      a->goTo(3);
      if (!a->rlock()) return std::string("not locked");
      a->put("Name", Value(std::string("saved here")));
      return std::string("saved");
    });
    try {
      a->unlock();
    } catch (const TableError&) {
      // the change that could not be written is given up
    }
    setLongestWaitOnAStation(std::chrono::seconds(10));
    EXPECT_EQ(opened.first, exclusive ? "refused" : "opened");
    EXPECT_EQ(found.first, exclusive ? "refused" : "found 7");
    EXPECT_EQ(saved.first, "refused");
    for (const auto& [what, took] : {std::pair{"open", opened}, {"look-up", found}, {"save", saved}}) {
      if (took.first != "refused") continue;
      EXPECT_GE(took.second, kBound) << what;
      EXPECT_LT(took.second, std::chrono::seconds(5)) << what;
    }
    EXPECT_EQ(holder.letGo(), 0);
    EXPECT_EQ(versionsOfNames(dir), "name 3|changed elsewhere");
    a->goTo(3);
    ASSERT_TRUE(a->rlock());
    a->put("Name", Value(std::string("saved here")));
    a->unlock();
    a->setOrder("Name");
    EXPECT_TRUE(a->seek(Value(std::string("SAVED HERE"))));
    EXPECT_EQ(a->recNo(), 3u);
    expectTagsAgreeWithRecords(dir);
  }
}

// A station stopped while it waited for the index lock (its wait byte held) keeps no batch of a
// station holding the table's file lock waiting at the ends of its slices.
TEST(LongWaits, AStationStoppedWhileItWaitedForTheIndexKeepsNoBatchWaiting) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 3000);
  auto a = WorkArea::open(dir.file("T"), "T", {true, false});
  ASSERT_TRUE(a->flock());
  IndexLockHolder waiter(dir.file("T.CDX"), idx::kIndexLockByte - 1, false);
  ASSERT_TRUE(waiter.holds());
  setLongestWaitOnAStation(std::chrono::milliseconds(300));
  const auto rewritten = timed([&] {
    WorkArea::Batch batch(*a);
    for (uint32_t r = 1; r <= a->recCount(); ++r) {
      a->goTo(r);
      a->put("Name", Value("renamed " + std::to_string(r)));
    }
    batch.finish();
    return std::string("rewritten");
  });
  setLongestWaitOnAStation(std::chrono::seconds(10));
  a->unlock();
  EXPECT_EQ(rewritten.first, "rewritten");
  EXPECT_LT(rewritten.second, std::chrono::seconds(60));
  EXPECT_EQ(waiter.letGo(), 0);
  expectTagsAgreeWithRecords(dir);
}

// A read lock held on the write mark of a record a gone writer noted, for longer than a start
// takes (another account reading, a station stopped in a read): the first look at the note waits
// for the mark up to the bound, and no later look of the process waits for it again. A start of
// several opens, a save of another record and reads long enough for the looks every half second is
// done within twice the bound; once the lock goes, the next look puts the record back.
TEST(LongWaits, ANoteWaitedForOnceIsNotWaitedForAgainByTheProcess) {
  // (Long enough that the opens and reads themselves stay well within it on a loaded machine.)
  constexpr auto kBound = std::chrono::seconds(8);
  test::ScratchFolder dir;
  const uint32_t x = tableWithACutWrite(dir);
  IndexLockHolder reader(dir.file("W.DBF"), DbfFile::kWriteMarkBase + x, false);
  ASSERT_TRUE(reader.holds());
  setLongestWaitOnAStation(kBound);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<WorkArea>> areas;
  std::string saved;
  for (int i = 0; i < 3; ++i) areas.push_back(WorkArea::open(dir.file("W"), "W" + std::to_string(i), {true, false}));
  WorkArea& a = *areas.back();
  const uint32_t other = recordAcrossAPage(a, x);
  a.goTo(other);
  if (a.rlock()) {
    a.put("C", Value(std::string("C v3")));
    a.unlock();
    saved = versions(a, other);
  }
  // Reads for most of a second: the handles look at the journal again meanwhile.
  const auto reading = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - reading < std::chrono::milliseconds(700))
    for (const auto& area : areas) versions(*area, x - 1);
  const auto took = std::chrono::steady_clock::now() - start;
  setLongestWaitOnAStation(std::chrono::seconds(10));
  EXPECT_EQ(saved, "A v1 B v1 C v3");
  EXPECT_LT(took, 2 * kBound);
  EXPECT_EQ(reader.letGo(), 0);
  const auto letGo = std::chrono::steady_clock::now();
  std::string v;
  while ((v = versions(a, x)) != "A v1 B v1 C v1" && std::chrono::steady_clock::now() - letGo < std::chrono::seconds(10)) {
  }
  EXPECT_EQ(v, "A v1 B v1 C v1");
}

}  // namespace
}  // namespace vt::tables

namespace vt::tables {
namespace {

// A regular pair planted at a pack's scratch names, laid out as the table (another table of the
// same layout, one record more): the next open leaves the table as it is and names the copy, for
// it names no table it was made from.
TEST(PackNames, APairPlantedAtAPacksScratchNamesNeverReplacesTheTable) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 3);
  {
    auto a = WorkArea::open(dir.file("T"), "T", {false, false});
    a->goTo(1);
    a->put("Notes", Value(std::string("the office's note")));
  }
  test::ScratchFolder other;
  WorkArea::create(other.file("T"), {{"Code", 'C', 8, 0}, {"Name", 'C', 24, 0}, {"Notes", 'M', 4, 0}});
  {
    auto b = WorkArea::open(other.file("T"), "T", {false, false});
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(b->appendBlank());
      b->put("Name", Value(std::string("planted")));
      b->put("Notes", Value(std::string("planted note")));
    }
  }
  fs::copy_file(other.file("T.DBF"), dir.file("T.$pc.DBF"));
  fs::copy_file(other.file("T.FPT"), dir.file("T.$pk.FPT"));
  const std::string table = test::ScratchFolder::read(dir.file("T.DBF"));
  std::string said;
  try {
    WorkArea::open(dir.file("T"), "T", {true, false});
    said = "opened";
  } catch (const TableError& e) {
    said = e.what();
  }
  EXPECT_NE(said.find("T.$pc.DBF was not left by a pack of T.DBF"), std::string::npos) << said;
  EXPECT_EQ(test::ScratchFolder::read(dir.file("T.DBF")), table);
  EXPECT_EQ(versionsOfNotes(dir), "the office's note||");
}

// What another dBase program and this one read of the table T in `folder`: "pair <records> wrong
// <records whose note is not theirs>", or "refused" when the table has no memo file beside it.
std::string pairAsReadBy(const fs::path& folder) {
  return test::runCommand(
      "/usr/bin/python3 -c 'import dbf, os\ntry:\n t=dbf.Table(\"" + (folder / "T.DBF").string() +
      "\")\n t.open()\n bad=[r.code.strip() for r in t if r.notes.strip()!=\"note of \"+r.code.strip()]\n "
      "print(\"pair\", len(t), \"wrong\", len(bad), end=\"\")\nexcept Exception as e:\n "
      "print(\"refused\" if not os.path.exists(\"" + (folder / "T.FPT").string() +
      "\") else \"refused beside its memo file: \" + str(e), end=\"\")'");
}

// A folder mounted elsewhere through bindfs (another device number, the same files) while it lives.
class BindMount {
 public:
  BindMount(const fs::path& folder, const fs::path& at) : at_(at) {
    int status = -1;
    test::runCommand("bindfs '" + folder.string() + "' '" + at.string() + "' 2>&1", &status);
    mounted_ = status == 0;
  }
  ~BindMount() {
    if (!mounted_) return;
    int done = -1;
    test::runCommand("fusermount -u '" + at_.string() + "' 2>&1", &done);
    if (done != 0) test::runCommand("umount -l '" + at_.string() + "' 2>&1");
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// A pack stopped at each of its renames: another program finds the old pair, a table without its
// memo file, or the new pair, never one table with the other's memo file; the next open finishes,
// wherever it opens the folder: the folder copied to another file system (other device and inode
// numbers, and no second names kept), or reached through a mount that gives its files another
// device number. Where the copy left out the pack's scratch memo file while the old table stood
// without its memo file, the pack cannot be finished: the old pair is put back, and opens. Another
// dBase program reads the pair afterwards.
TEST(PackNames, APackStoppedBetweenItsRenamesNeverPairsATableWithTheOtherMemoFileWhereverItIsOpened) {
  const fs::path otherDisk = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  bool mountedOnce = false;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("stopped at rename " + std::to_string(at));
    ASSERT_LT(at, 20);
    test::ScratchFolder dir;
    makeIndexedTable(dir, 30);
    {
      auto a = WorkArea::open(dir.file("T"), "T", {false, false});
      for (uint32_t r = 1; r <= 30; ++r) {
        a->goTo(r);
        a->put("Notes", Value("note of " + code(9, int(r))));
        if (r % 3 == 0) a->deleteRecord();
      }
    }
    const int status = inChild([&] {
      FaultyWrites files(FaultyWrites::Fault::EndBefore, at, FaultyWrites::Counted::AllFiles, FaultyWrites::Renames);
      WorkArea::open(dir.file("T"), "T", {false, false, &files})->pack();
      return 7;
    });
    // Refused is right only for a table without its memo file.
    const std::string seen = pairAsReadBy(dir.path());
    EXPECT_TRUE(seen == "refused" || seen == "pair 30 wrong 0" || seen == "pair 20 wrong 0") << seen;
    struct stat table {}, copied {};
    const bool oldTableWithoutItsMemos = seen == "refused" && ::lstat(dir.file("T.DBF").c_str(), &table) == 0 &&
                                         ::lstat(dir.file("T.$pc.DBF").c_str(), &copied) == 0 &&
                                         table.st_ino != copied.st_ino;
    // The mount last: its open finishes the pack in the folder itself.
    for (const std::string view : {"copied", "copied without the scratch memo file", "mounted", "the folder itself"}) {
      SCOPED_TRACE(view);
      if (view == "copied without the scratch memo file" && !oldTableWithoutItsMemos) continue;
      test::ScratchFolder copy(otherDisk);
      test::ScratchFolder mountPoint;
      std::unique_ptr<BindMount> mount;
      fs::path folder = copy.path();
      if (view == "the folder itself") {
        folder = dir.path();
      } else if (view == "mounted") {
        mount = std::make_unique<BindMount>(dir.path(), mountPoint.path());
        if (!mount->mounted()) continue;
        mountedOnce = true;
        folder = mountPoint.path();
      } else {
        ASSERT_EQ(test::runCommand("cp -r '" + dir.path().string() + "/.' '" + copy.path().string() + "' && echo done"),
                  "done\n");
        if (view != "copied") fs::remove(copy.file("T.$pk.FPT"));
      }
      std::string opened;
      try {
        auto a = WorkArea::open(folder / "T", "T", {true, false});
        opened = std::to_string(a->recCount());
      } catch (const TableError& e) {
        opened = e.what();
      }
      EXPECT_TRUE(opened == "20" || opened == "30") << opened;
      if (view == "copied without the scratch memo file") {
        EXPECT_EQ(opened, "30");
      }
      EXPECT_EQ(pairAsReadBy(folder), "pair " + opened + " wrong 0");
      EXPECT_FALSE(fs::exists(folder / "T.$pc.DBF"));
    }
    if (status == 7) break;
  }
  if (!mountedOnce) std::cerr << "bindfs cannot mount a folder here: the mounted folder was not tried\n";
}

}  // namespace
}  // namespace vt::tables
