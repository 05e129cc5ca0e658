#pragma once
// What the tests of several stations on one folder share: their table, a station run in a child
// process, and real files with trip wires, so that a test can end that station at a chosen point.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "core/xstring.h"
#include "forwarding_file.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/file.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt::tables {

// Owner `owner`'s i-th code.
inline std::string code(int owner, int i) { return std::to_string(owner) + PadL(std::to_string(i), 6, '0'); }

// The table T of several stations' tests: a code, a name and a memo, indexed on the code and the
// upper-cased name, with `records` records of owner 9.
inline void makeIndexedTable(const test::ScratchFolder& dir, int records = 0) {
  WorkArea::create(dir.file("T"), {{"Code", 'C', 8, 0}, {"Name", 'C', 24, 0}, {"Notes", 'M', 4, 0}});
  auto a = WorkArea::open(dir.file("T"), "T", {false, false});
  indexOn(*a, "Code", "Code");
  indexOn(*a, "Upper(Name)", "Name");
  for (int i = 1; i <= records; ++i) {
    ASSERT_TRUE(a->appendBlank());
    a->put("Code", Value(code(9, i)));
    a->put("Name", Value("name " + std::to_string(i)));
  }
}

// Real files; `onWrite` runs after every write of a table file, `onRecordRead` before every read
// that reaches past `headerSize` and before the write marks a read of records takes, and
// `beforeLock` before every lock of a table file is asked for (a write mark, say), so a test can
// end a child process, or hold it, at a chosen point.
class Tripwires final : public FileOpener {
 public:
  std::function<void(const File&, uint64_t offset)> onWrite;
  std::function<void(uint64_t offset, bool exclusive)> beforeLock;
  std::function<void(const File&, uint64_t offset)> onRecordRead;
  uint64_t headerSize = 0;
  std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
    return std::make_unique<Wired>(openFile(p, a), *this);
  }
  std::unique_ptr<File> create(const std::filesystem::path& p) override {
    return std::make_unique<Wired>(createFile(p), *this);
  }

 private:
  class Wired final : public test::ForwardingFile {
   public:
    Wired(std::unique_ptr<File> f, Tripwires& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
    size_t readAt(uint64_t o, void* b, size_t n) override {
      if (owner_.onRecordRead && o + n > owner_.headerSize && path().extension() == ".DBF") owner_.onRecordRead(*this, o);
      return inner().readAt(o, b, n);
    }
    bool tryLock(uint64_t o, uint64_t l, bool e) override {
      beforeLocking(o, e);
      return inner().tryLock(o, l, e);
    }
    void writeAt(uint64_t o, const void* d, size_t n) override {
      inner().writeAt(o, d, n);
      if (owner_.onWrite && path().extension() == ".DBF") owner_.onWrite(*this, o);
    }

   private:
    void beforeLocking(uint64_t o, bool e) {
      if (path().extension() != ".DBF") return;
      if (owner_.beforeLock) owner_.beforeLock(o, e);
      // A read of records under their write marks: the read's turn comes before the marks, which
      // would keep the station a test lets write meanwhile waiting for it.
      if (owner_.onRecordRead && !e && o >= DbfFile::kWriteMarkBase) owner_.onRecordRead(*this, o);
    }
    Tripwires& owner_;
  };
};

// Each tag's entries as the CDX checker reads them, against the records as python3-dbf reads
// them: "code|name|recno" lines for every record, and each tag holding exactly its records' keys.
inline void expectTagsAgreeWithRecords(const test::ScratchFolder& dir) {
  const std::string rows = test::runCommand(
      "/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + dir.file("T.DBF").string() +
      "\")\nt.open()\nfor i,r in enumerate(t): print(r.code.strip()+\"|\"+r.name.strip().upper()+\"|\"+str(i+1))'");
  std::set<std::pair<std::string, uint32_t>> codes, names;
  std::istringstream in(rows);
  for (std::string line; std::getline(in, line);) {
    const size_t a = line.find('|'), b = line.rfind('|');
    ASSERT_NE(a, b) << line;
    const uint32_t recno = uint32_t(std::stoul(line.substr(b + 1)));
    codes.insert({line.substr(0, a), recno});
    names.insert({line.substr(a + 1, b - a - 1), recno});
  }
  ASSERT_FALSE(codes.empty()) << rows;
  const std::string dump = test::runCommand(
      "/usr/bin/python3 " + (test::sourceDir() / "tests/platform/tables_index/fixtures/cdx_check.py").string() +
      " dump " + dir.file("T.CDX").string());
  std::map<std::string, std::set<std::pair<std::string, uint32_t>>> tags;
  std::string tag;
  std::istringstream d(dump);
  for (std::string line; std::getline(d, line);) {
    ASSERT_EQ(line.find("FAULT"), std::string::npos) << line;
    if (line.rfind("TAG ", 0) == 0) {
      tag = line.substr(4, line.find(' ', 4) - 4);
      continue;
    }
    const size_t blank = line.find(' ');
    std::string key;
    for (size_t i = 0; i + 1 < blank; i += 2) key += char(std::stoi(line.substr(i, 2), nullptr, 16));
    tags[tag].insert({Trim(key), uint32_t(std::stoul(line.substr(blank + 1)))});
  }
  EXPECT_EQ(tags["CODE"], codes);
  EXPECT_EQ(tags["NAME"], names);
}

}  // namespace vt::tables
