#pragma once
// What the tests of several stations on one folder share: their table, a station run in a child
// process, and real files with trip wires, so that a test can end that station at a chosen point.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "core/xstring.h"
#include "forwarding_file.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/file.h"
#include "platform/tables/work_area.h"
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

// Real files; `onWrite` runs after every write of a table file and `onRecordRead` before every
// read past a table's header, so a test can end a child process at a chosen point.
class Tripwires final : public FileOpener {
 public:
  std::function<void(const File&, uint64_t offset)> onWrite;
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
      if (owner_.onRecordRead && o >= owner_.headerSize && path().extension() == ".DBF") owner_.onRecordRead(*this, o);
      return inner().readAt(o, b, n);
    }
    void writeAt(uint64_t o, const void* d, size_t n) override {
      inner().writeAt(o, d, n);
      if (owner_.onWrite && path().extension() == ".DBF") owner_.onWrite(*this, o);
    }

   private:
    Tripwires& owner_;
  };
};

// Runs `body` in a child process and returns its exit status (-1 when it did not exit).
inline int inChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 1;
    try {
      status = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vt::tables
