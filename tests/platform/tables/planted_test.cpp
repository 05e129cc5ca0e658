// What another account can plant in a shared data folder at the names of a table's files: a link
// at the table's, memo's or index file's name is never followed and a pipe or folder there is no
// file of the table; the open is refused with the name, nothing is written where the link points,
// and the table is whole once its own file is back.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

      for (const OpenOptions options : {OpenOptions{true, false}, OpenOptions{true, true}, OpenOptions{false, false}}) {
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
