// What another account can plant in a shared data folder at the names of a table's files: a link
// at the table's, memo's or index file's name is never followed and a pipe or folder there is no
// file of the table; the open is refused with the name, nothing is written where the link points,
// and the table is whole once its own file is back.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>

#include "planted.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "test_support.h"

using namespace vt;
using namespace vt::tables;

namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

const std::vector<FieldDef> kFields{{"ID", 'N', 5, 0}, {"NAME", 'C', 20, 0}, {"NOTES", 'M', 4, 0}};

// Table T with its memo file and its structural index, three records.
void makeTable(const ScratchFolder& dir) {
  WorkArea::create(dir.file("T"), kFields);
  auto t = WorkArea::open(dir.file("T"), "T", {false, false});
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(t->appendBlank());
    t->put("ID", Value(i));
    t->put("NAME", Value("name " + std::to_string(i)));
    t->put("NOTES", Value(std::string(200, char('a' + i))));
  }
  indexOn(*t, "NAME", "NAME");
}

// Every file of the folder and its bytes.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::directory_iterator(folder))
    all[e.path().filename().string()] = e.is_regular_file() ? ScratchFolder::read(e.path()) : "(not a file)";
  return all;
}

// Runs `work` in a child process, as another station, and gives its wait status: exit status 0
// when the work ran through, 2 when it threw, or the signal that ended it.
int asAnotherStation(const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      work();
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  int status = -1;
  if (child > 0) ::waitpid(child, &status, 0);
  return status;
}

}  // namespace

TEST(PlantedFiles, ALinkPipeOrFolderAtATablesFileNameIsRefusedWithItsName) {
  const struct {
    const char* what;
    std::function<void(const fs::path& at, const fs::path& elsewhere)> plant;
  } plants[] = {
      {"a link to a copy in another folder", [](const fs::path& at, const fs::path& copy) { fs::create_symlink(copy, at); }},
      {"a pipe", [](const fs::path& at, const fs::path&) { ASSERT_TRUE(test::plantPipe(at)); }},
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
  };
  for (const char* name : {"T.DBF", "T.FPT", "T.CDX"}) {
    for (const auto& p : plants) {
      SCOPED_TRACE(std::string(name) + ", " + p.what);
      ScratchFolder dir;
      ScratchFolder outside;
      makeTable(dir);
      const std::string before = tables::testing::dumpTable(dir.file("T"));
      // The file moved aside, a copy of it (say, in the planter's own folder) elsewhere.
      const fs::path aside = dir.path().parent_path() / (dir.path().filename().string() + "-aside");
      fs::rename(dir.file(name), aside);
      const fs::path copy = outside.file(name);
      fs::copy_file(aside, copy);
      const std::string copied = ScratchFolder::read(copy);
      p.plant(dir.file(name), copy);
      const auto planted = filesOf(dir.path());

      for (const OpenOptions& options : {OpenOptions{true, false}, OpenOptions{true, true}, OpenOptions{false, false}}) {
        std::string refusal;
        EXPECT_TRUE(test::endsWithin(20, {dir.file(name)}, [&] {
          try {
            auto t = WorkArea::open(dir.file("T"), "T", options);
            t->goTo(1);
            t->put("NAME", Value("written through"));
            t->put("NOTES", Value(std::string(300, 'w')));
            ADD_FAILURE() << "opened and written";
          } catch (const TableError& e) {
            refusal = e.what();
          }
        })) << "the open waited on the pipe";
        EXPECT_NE(refusal.find(dir.file(name).string()), std::string::npos) << refusal;
      }
      EXPECT_EQ(ScratchFolder::read(copy), copied) << "written through the link";
      EXPECT_EQ(filesOf(dir.path()), planted);

      fs::remove(dir.file(name));
      fs::rename(aside, dir.file(name));
      EXPECT_EQ(tables::testing::dumpTable(dir.file("T")), before);
    }
  }
}

namespace {

// A copy of T as a pack of it leaves it (its live records, their memos in a memo file of the
// copy's own) at `table` in `folder`, with the memo file named `memo` there.
void copyAsPackWould(const ScratchFolder& dir, const fs::path& table, const fs::path& memo) {
  auto t = WorkArea::open(dir.file("T"));
  t->setDeletedHidden(true);
  const fs::path made = table.parent_path() / "made.DBF";
  ASSERT_GT(t->copyTo(made), 0u);
  fs::rename(made, table);
  if (memo.empty()) fs::remove(table.parent_path() / "made.FPT");
  else fs::rename(table.parent_path() / "made.FPT", memo);
}

void deleteSecond(const ScratchFolder& dir) {
  auto t = WorkArea::open(dir.file("T"));
  t->goTo(2);
  t->deleteRecord();
}

}  // namespace

// Only what a pack of the table left under its committed copy's name is put in the table's place:
// a link (also to a true copy), a table of another layout, a copy whose memo file is not beside
// it, a pipe are left where they are, the table stays whole, and the open says which file is in
// the way.
TEST(PlantedFiles, WhatNoPackOfTheTableLeftIsNeverPutInItsPlace) {
  const struct {
    const char* what;
    std::function<void(const ScratchFolder& dir, const ScratchFolder& outside)> plant;
  } cases[] = {
      {"a link to a copy in another folder, beside a scratch memo",
       [](const ScratchFolder& dir, const ScratchFolder& outside) {
         copyAsPackWould(dir, outside.file("T.$pc.DBF"), outside.file("T.$pk.FPT"));
         fs::create_symlink(outside.file("T.$pc.DBF"), dir.file("T.$pc.DBF"));
         fs::copy_file(outside.file("T.$pk.FPT"), dir.file("T.$pk.FPT"));
       }},
      {"a link pointing nowhere", [](const ScratchFolder& dir, const ScratchFolder& outside) {
         fs::create_symlink(outside.file("gone.DBF"), dir.file("T.$pc.DBF"));
       }},
      {"a table of another layout, beside a scratch memo",
       [](const ScratchFolder& dir, const ScratchFolder& outside) {
         WorkArea::create(outside.file("Other"), {{"ID", 'N', 5, 0}, {"NAME", 'C', 30, 0}, {"NOTES", 'M', 4, 0}});
         fs::copy_file(outside.file("Other.DBF"), dir.file("T.$pc.DBF"));
         fs::copy_file(outside.file("Other.FPT"), dir.file("T.$pk.FPT"));
       }},
      {"a copy of the table without its scratch memo",
       [](const ScratchFolder& dir, const ScratchFolder&) { copyAsPackWould(dir, dir.file("T.$pc.DBF"), {}); }},
      {"a pipe", [](const ScratchFolder& dir, const ScratchFolder&) { ASSERT_TRUE(test::plantPipe(dir.file("T.$pc.DBF"))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    ScratchFolder outside;
    makeTable(dir);
    deleteSecond(dir);
    const std::string before = tables::testing::dumpTable(dir.file("T"));
    c.plant(dir, outside);
    const auto planted = filesOf(dir.path());
    const auto elsewhere = filesOf(outside.path());

    for (const OpenOptions& options : {OpenOptions{true, false}, OpenOptions{true, true}, OpenOptions{false, false}}) {
      std::string refusal;
      EXPECT_TRUE(test::endsWithin(20, {dir.file("T.$pc.DBF")}, [&] {
        try {
          WorkArea::open(dir.file("T"), "T", options);
          ADD_FAILURE() << "opened";
        } catch (const TableError& e) {
          refusal = e.what();
        }
      })) << "the open waited on the pipe";
      EXPECT_NE(refusal.find(dir.file("T.$pc.DBF").string()), std::string::npos) << refusal;
    }
    EXPECT_EQ(filesOf(dir.path()), planted);
    EXPECT_EQ(filesOf(outside.path()), elsewhere);

    fs::remove(dir.file("T.$pc.DBF"));
    EXPECT_EQ(tables::testing::dumpTable(dir.file("T")), before);
  }
}

namespace {

// Real files, but the process is killed just before its `stopAt`-th rename.
class StoppingFiles final : public FileOpener {
 public:
  explicit StoppingFiles(int stopAt) : stopAt_(stopAt) {}
  std::unique_ptr<File> open(const fs::path& p, FileAccess a) override { return openFile(p, a); }
  std::unique_ptr<File> create(const fs::path& p) override { return createFile(p); }
  void rename(const fs::path& from, const fs::path& to) override {
    if (++renames_ == stopAt_) ::raise(SIGKILL);
    FileOpener::rename(from, to);
  }

 private:
  int stopAt_;
  int renames_ = 0;
};

}  // namespace

// A pack killed before any of the renames that put its copy in place: the next open finds the
// table as it was (before the copy was committed) or finishes the pack, with every memo its own.
TEST(PlantedFiles, APackKilledBeforeAnyOfItsRenamesIsFinishedOrForgotten) {
  for (int stopAt = 1;; ++stopAt) {
    SCOPED_TRACE("killed before rename " + std::to_string(stopAt));
    ScratchFolder dir;
    makeTable(dir);
    deleteSecond(dir);
    const int status = asAnotherStation([&] {
      StoppingFiles files(stopAt);
      WorkArea::open(dir.file("T"), "T", {false, false, &files})->pack();
    });
    const bool completed = WIFEXITED(status);
    if (completed) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
    }

    auto t = WorkArea::open(dir.file("T"));
    const bool packed = stopAt > 1;
    ASSERT_EQ(t->recCount(), packed ? 2u : 3u);
    for (t->goTop(); !t->eof(); t->skip()) {
      const int id = int(t->get("ID").number());
      EXPECT_EQ(t->get("NAME"), Value("name " + std::to_string(id) + std::string(14, ' ')));
      EXPECT_EQ(t->get("NOTES").text(), std::string(200, char('a' + id)));
      EXPECT_EQ(t->deleted(), id == 2);
    }
    for (const char* left : {"T.$pc.DBF", "T.$pk.DBF", "T.$pk.FPT", "T.FPT.$pm", "T.$pm.FPT"})
      EXPECT_FALSE(fs::exists(dir.file(left))) << left;
    if (completed) {
      EXPECT_GT(stopAt, 3) << "the copy, its memo file and the table are each put in place by a rename";
      break;
    }
    ASSERT_LT(stopAt, 10) << "the pack never completes";
  }
}

// The journal of record writes beside a table is made by whichever station writes first, under
// that account's umask: it takes the table's mode and group, so that the other accounts that
// write the table write their notes too.
TEST(PlantedFiles, TheRecordJournalTakesTheTablesModeAndGroupWhateverTheUmask) {
  constexpr gid_t kOfficeGroup = 4101;
  for (const mode_t mode : {mode_t(0660), mode_t(0664), mode_t(0600)}) {
    SCOPED_TRACE(std::to_string(mode));
    ScratchFolder dir;
    WorkArea::create(dir.file("T"), {{"A", 'C', 250, 0}, {"B", 'C', 250, 0}, {"C", 'C', 250, 0}, {"D", 'C', 250, 0}});
    {
      auto t = WorkArea::open(dir.file("T"));
      for (int i = 0; i < 8; ++i) ASSERT_TRUE(t->appendBlank());
    }
    const bool regrouped = ::geteuid() == 0 && ::chown(dir.file("T.DBF").c_str(), uid_t(-1), kOfficeGroup) == 0;
    ASSERT_EQ(::chmod(dir.file("T.DBF").c_str(), mode), 0);
    fs::remove(dir.file("T.$RJ"));
    const int status = asAnotherStation([&] {
      ::umask(077);
      // Whole records, some of which cross a page of the file: they are noted in the journal.
      auto t = WorkArea::open(dir.file("T"));
      for (uint32_t r = 1; r <= 8; ++r) {
        t->goTo(r);
        for (const char* field : {"A", "B", "C", "D"}) t->put(field, Value(std::string(250, char('a' + r))));
        t->commit();
      }
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct stat journal {};
    ASSERT_EQ(::lstat(dir.file("T.$RJ").c_str(), &journal), 0) << "no record was noted";
    EXPECT_EQ(journal.st_mode & 07777, mode);
    if (regrouped) {
      EXPECT_EQ(journal.st_gid, kOfficeGroup);
    }
  }
}
