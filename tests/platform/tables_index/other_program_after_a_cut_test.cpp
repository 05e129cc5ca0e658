// Another dBase program on a table a station was killed in the middle of writing: its writes move
// no stamp, and it writes back the header it read when it opened the table (python3-dbf does, with
// every append). A station that found no note under the stamp it wrote back, or that saved the
// record itself under it, still puts the cut record back before it saves it again, never storing
// the mixture; and a record the other program wrote since the cut is left as it wrote it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "cut_writes.h"

namespace vt::tables {
namespace {

namespace fs = std::filesystem;

// python3-dbf with the table open from now on; it appends a record (and writes its header back)
// once told to, and ends.
class PythonHoldingTheTable {
 public:
  PythonHoldingTheTable(const test::ScratchFolder& dir) : go_(dir.file("go")) {
    const std::string script =
        "import dbf, os, sys, time\n"
        "t = dbf.Table(sys.argv[1])\n"
        "t.open(dbf.READ_WRITE)\n"
        "print('open', flush=True)\n"
        "while not os.path.exists(sys.argv[2]): time.sleep(0.005)\n"
        "t.append(('A py', 'B py', 'C py'))\n"
        "t.close()\n"
        "print('appended', flush=True)\n";
    dir.write("hold.py", script);
    out_ = ::popen(("/usr/bin/python3 " + dir.file("hold.py").string() + " " + dir.file("W.DBF").string() + " " +
                    go_.string())
                       .c_str(),
                   "r");
    EXPECT_EQ(line(), "open");
  }
  ~PythonHoldingTheTable() {
    if (out_) ::pclose(out_);
  }
  // Appends and waits until it has closed the table.
  std::string appendAndClose() {
    FILE* f = std::fopen(go_.c_str(), "w");
    if (f) std::fclose(f);
    return line();
  }

 private:
  std::string line() {
    char buffer[256] = {};
    if (!out_ || !std::fgets(buffer, sizeof buffer, out_)) return "(nothing)";
    std::string text(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  fs::path go_;
  FILE* out_ = nullptr;
};

TEST(OtherProgramAfterACut, AStampWrittenBackNeverLetsTheCutRecordBeSavedAsAMixture) {
  for (const bool byPython : {false, true}) {
    // What the station remembers under the stamp: a look that found no note, or its own save of the
    // very record.
    for (const bool ownSave : {false, true}) {
      SCOPED_TRACE(std::string(byPython ? "python3-dbf appends" : "the header's bytes written back") + ", " +
                   (ownSave ? "after the station's own save of the record" : "after a look that found no note"));
      test::ScratchFolder dir;
      makeTable(dir);
      auto a = WorkArea::open(dir.file("W"), "W", {true, false});
      const uint32_t x = recordAcrossAPage(*a);
      if (ownSave) {
        a->goTo(x);
        ASSERT_TRUE(a->rlock());
        a->put("A", Value(std::string("A v1")));
        a->unlock();
      }
      EXPECT_EQ(versions(*a, x), "A v1 B v1 C v1");
      const auto looked = std::chrono::steady_clock::now();
      const std::string header = test::ScratchFolder::read(dir.file("W.DBF")).substr(0, 32);
      std::unique_ptr<PythonHoldingTheTable> python;
      if (byPython) python = std::make_unique<PythonHoldingTheTable>(dir);
      endWhileWriting(dir, x, true);
      const std::string cut = versionsByPython(dir, x);
      ASSERT_TRUE(cut == "A v2 B v1 C v1" || cut == "A v2 B v2 C v1") << cut;
      if (byPython) {
        EXPECT_EQ(python->appendAndClose(), "appended");
      } else {
        openFile(dir.file("W.DBF"), FileAccess::ReadWrite)->writeAt(0, header.data(), header.size());
      }
      ASSERT_EQ(test::ScratchFolder::read(dir.file("W.DBF")).substr(16, 8), header.substr(16, 8));
      // What the station keeps under a stamp is believed for a second at most. The day is saved
      // again as a station saves it: locked straight away, with no read of it before.
      std::this_thread::sleep_until(looked + std::chrono::milliseconds(1100));
      ASSERT_EQ(a->recNo(), x);
      ASSERT_TRUE(a->rlock(x));
      a->put("C", Value(std::string("C v3")));
      a->unlock();
      EXPECT_EQ(versions(*a, x), "A v1 B v1 C v3");
      EXPECT_EQ(versionsByPython(dir, x), "A v1 B v1 C v3");
    }
  }
}

// Another program rewrote the cut record (it read the mixture and changed a field to a value that
// each of its bytes shares with the old or the new record): the record is left as it wrote it,
// by a station that opens and one that locks the record.
TEST(OtherProgramAfterACut, ARecordAnotherProgramWroteSinceTheCutIsLeftAsItWroteIt) {
  for (const bool byLock : {false, true}) {
    SCOPED_TRACE(byLock ? "a station locks the record" : "a station opens the table");
    test::ScratchFolder dir;
    makeTable(dir);
    uint32_t x = 0;
    {
      auto a = WorkArea::open(dir.file("W"), "W", {true, false});
      // A record whose field C lies wholly past the page its write is cut at.
      for (x = recordAcrossAPage(*a); x != 0; x = recordAcrossAPage(*a, x)) {
        const uint64_t at = a->table().headerSize() + uint64_t(x - 1) * a->table().recordSize();
        if (kPage - at % kPage <= 201) break;
      }
    }
    ASSERT_NE(x, 0u);
    std::unique_ptr<WorkArea> b;
    if (byLock) b = WorkArea::open(dir.file("W"), "W", {true, false});
    endWhileWriting(dir, x, true);
    test::runCommand("/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + dir.file("W.DBF").string() +
                     "\")\nt.open(dbf.READ_WRITE)\nr=t[" + std::to_string(x - 1) +
                     "]\nwith r: r.c=\"C v2\"\nt.close()'");
    const std::string written = versionsByPython(dir, x);
    ASSERT_TRUE(written == "A v2 B v1 C v2" || written == "A v2 B v2 C v2") << written;
    if (byLock) {
      b->goTo(x);
      ASSERT_TRUE(b->rlock());
      EXPECT_EQ(versions(*b, x), written);
      b->unlock();
    } else {
      b = WorkArea::open(dir.file("W"), "W", {true, false});
      EXPECT_EQ(versions(*b, x), written);
    }
    b.reset();
    EXPECT_EQ(versionsByPython(dir, x), written);
  }
}

}  // namespace
}  // namespace vt::tables
