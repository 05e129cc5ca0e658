// Writes that fail half-way (a full disk, a dropped network share) never leave a half-written
// record: the engine runs through a file layer that fails the N-th write, for every N of an
// operation, and the table is then checked with the real files.

#include <gtest/gtest.h>

#include "platform/tables/file.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "forwarding_file.h"
#include "scratch_folder.h"
#include "test_support.h"

using namespace vt;
using namespace vt::tables;

namespace {

// Real files whose writes fail from the `failAt`-th write on (counted over all files opened).
class FaultyFiles final : public FileOpener {
 public:
  // Both limits and counts start from one: failAt 1 lets no write through, failAt 3 lets two
  // through.
  explicit FaultyFiles(int failAt) : failAt_(failAt) {}
  int writes() const { return writes_; }

  std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
    return std::make_unique<Faulty>(openFile(p, a), *this);
  }
  std::unique_ptr<File> create(const std::filesystem::path& p) override {
    return std::make_unique<Faulty>(createFile(p), *this);
  }

 private:
  // Counts each write on the shared owner, so table and memo writes form one sequence. It holds
  // only a reference to the opener, which must therefore outlive every file it hands out.
  class Faulty final : public test::ForwardingFile {
   public:
    Faulty(std::unique_ptr<File> f, FaultyFiles& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
    void writeAt(uint64_t o, const void* d, size_t n) override {
      // Throws before the real file is touched, so a failed write leaves no bytes behind. Because
      // of >=, all later writes fail too, and cleaning up after an error cannot count on writing.
      if (++owner_.writes_ >= owner_.failAt_) throw TableError(TableErrc::Io, "injected write failure");
      inner().writeAt(o, d, n);
    }
    void truncate(uint64_t l) override {
      // Truncation changes the file as well and takes its turn in the same count.
      if (++owner_.writes_ >= owner_.failAt_) throw TableError(TableErrc::Io, "injected truncate failure");
      inner().truncate(l);
    }

   private:
    FaultyFiles& owner_;
  };

  int failAt_;
  int writes_ = 0;
};

const std::vector<FieldDef> kFields{{"ID", 'N', 4, 0}, {"NAME", 'C', 10, 0}, {"NOTES", 'M', 4, 0}};

// Record i gets a memo of 100 * i equal letters, 'b', 'c' and 'd', so a mixed-up or cut memo shows
// at once. Record 2 is marked deleted to give pack something to remove.
void makeTable(const test::ScratchFolder& dir) {
  WorkArea::create(dir.file("T"), kFields);
  auto t = WorkArea::open(dir.file("T"));
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(t->appendBlank());
    t->put("ID", Value(i));
    t->put("NAME", Value("name" + std::to_string(i)));
    t->put("NOTES", Value(std::string(100 * size_t(i), char('a' + i))));
    if (i == 2) t->deleteRecord();
  }
}

// The three original records, untouched.
void expectOriginals(WorkArea& t) {
  for (int i = 1; i <= 3; ++i) {
    t.goTo(uint32_t(i));
    EXPECT_EQ(t.get("ID"), Value(i));
    // NAME is 10 wide, so "name1" comes back with five spaces.
    EXPECT_EQ(t.get("NAME"), Value("name" + std::to_string(i) + std::string(5, ' ')));
    EXPECT_EQ(t.get("NOTES").text(), std::string(100 * size_t(i), char('a' + i)));
    EXPECT_EQ(t.deleted(), i == 2);
  }
}

// Runs `operation` with the N-th write failing, for N = 1, 2, ... until it runs through, and
// checks the table after each failure with `check`.
template <class Op, class Check>
void forEveryFailingWrite(Op operation, Check check, bool exclusive = false) {
  // An operation with five writes fails for failAt 1 to 5 and completes at 6, which ends the loop.
  for (int failAt = 1;; ++failAt) {
    SCOPED_TRACE("write " + std::to_string(failAt) + " fails");
    test::ScratchFolder dir;
    makeTable(dir);
    // Declared before the table opened below, so it is still there when that table closes its
    // files.
    FaultyFiles files(failAt);
    bool completed = false;
    try {
      auto t = WorkArea::open(dir.file("T"), "T", {!exclusive, false, &files});
      operation(*t);
      completed = true;
    } catch (const TableError& e) {
      // Another code would mean that the failed write was reported as something else, for instance
      // as damage. Exceptions other than TableError are not caught and end the test.
      EXPECT_EQ(e.code(), TableErrc::Io) << e.what();
    }
    // Opened without the failing layer, after the first table has been closed, so the check sees
    // what really reached the files.
    auto t = WorkArea::open(dir.file("T"), "T", {true, true});
    check(*t, completed);
    // Neither a failed nor a completed operation may leave files of these names beside the table.
    EXPECT_FALSE(std::filesystem::exists(dir.file("T.$pk.DBF")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("T.$pk.FPT")));
    if (completed) break;
    // Stops a loop that would otherwise run forever if the operation failed for every count.
    ASSERT_LT(failAt, 50) << "the operation never completes";
  }
}

}  // namespace

TEST(Faults, AFailedAppendLeavesNoHalfRecord) {
  forEveryFailingWrite(
      [](WorkArea& t) {
        // Not a TableError on purpose: forEveryFailingWrite would take one for the injected
        // failure.
        if (!t.appendBlank()) throw std::runtime_error("append refused");
        t.put("ID", Value(4));
        t.put("NOTES", Value(std::string(300, 'z')));
      },
      [](WorkArea& t, bool completed) {
        expectOriginals(t);
        // A failed append may leave three records, or four if the failure came after the new
        // record was added. A completed one must leave four.
        ASSERT_GE(t.recCount(), completed ? 4u : 3u);
        ASSERT_LE(t.recCount(), 4u);
        if (t.recCount() == 4) {
          t.goTo(4);
          // Either still blank or holding what was written, never garbage.
          Value id = t.get("ID");
          EXPECT_TRUE(id == Value(0) || id == Value(4));
          std::string notes = t.get("NOTES").text();
          EXPECT_TRUE(notes.empty() || notes == std::string(300, 'z'));
          if (completed) {
            EXPECT_EQ(notes, std::string(300, 'z'));
          }
        }
      });
}

TEST(Faults, AFailedMemoReplaceLeavesTheOldOrTheNewMemo) {
  forEveryFailingWrite(
      [](WorkArea& t) {
        t.goTo(1);
        t.put("NOTES", Value(std::string(1000, 'n')));  // grows: new blocks, then the reference
      },
      [](WorkArea& t, bool completed) {
        t.goTo(1);
        std::string notes = t.get("NOTES").text();
        // After a failure the new memo is accepted too, since the failing write may come after the
        // reference was changed. A completed run must show the new one.
        EXPECT_TRUE(notes == std::string(1000, 'n') || (!completed && notes == std::string(100, 'b')));
        for (int i = 2; i <= 3; ++i) {
          t.goTo(uint32_t(i));
          EXPECT_EQ(t.get("NOTES").text(), std::string(100 * size_t(i), char('a' + i)));
        }
      });
}

// Runs on a table opened exclusively, which is what the last argument asks for.
TEST(Faults, AFailedPackLeavesTheTableAsItWas) {
  forEveryFailingWrite(
      [](WorkArea& t) { t.pack(); },
      [](WorkArea& t, bool completed) {
        if (!completed) {
          expectOriginals(t);
          return;
        }
        ASSERT_EQ(t.recCount(), 2u);
        // With the deleted record 2 gone, the former record 3 moves up to number 2 and must bring
        // its own memo of 300 letters 'd'.
        t.goTo(2);
        EXPECT_EQ(t.get("ID"), Value(3));
        EXPECT_EQ(t.get("NOTES").text(), std::string(300, 'd'));
      },
      true);
}

TEST(Faults, AFailedCopyLeavesNoHalfMadeCopy) {
  forEveryFailingWrite(
      [](WorkArea& t) {
        const uint32_t n = t.copyTo(t.path().parent_path() / "Copy");
        // The deleted record counts as well: all three are copied, and expectOriginals finds the
        // deletion mark in the copy too.
        if (n != 3) throw std::runtime_error("wrong count");
      },
      [](WorkArea& t, bool completed) {
        expectOriginals(t);
        const auto copy = t.path().parent_path() / "Copy.DBF";
        // The copy may exist only if the operation completed.
        EXPECT_EQ(std::filesystem::exists(copy), completed);
        if (completed) expectOriginals(*WorkArea::open(copy));
      });
}

namespace {

// Real files whose reads that may stop short (readSome) give at most `most` bytes: a share that
// hands out a read in pieces, short of the file's end.
class ShortReads final : public FileOpener {
 public:
  explicit ShortReads(size_t most) : most_(most) {}
  std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
    return std::make_unique<Short>(openFile(p, a), most_);
  }
  std::unique_ptr<File> create(const std::filesystem::path& p) override {
    return std::make_unique<Short>(createFile(p), most_);
  }

 private:
  class Short final : public test::ForwardingFile {
   public:
    Short(std::unique_ptr<File> f, size_t most) : ForwardingFile(std::move(f)), most_(most) {}
    // Only readSome is shortened; readAt still gives what the real file gives. A caller must go on
    // reading after a short result, since it does not mean the end of the file. The limit has to
    // be at least 1, or no read would make progress.
    size_t readSome(uint64_t o, void* b, size_t n) override { return inner().readAt(o, b, std::min(n, most_)); }

   private:
    size_t most_;
  };
  size_t most_;
};

}  // namespace

TEST(Faults, MemosReadInPiecesShortOfTheEndAreReadWhole) {
  test::ScratchFolder dir;
  // The sizes lie on both sides of 4096; 4088 bytes and the 8-byte block header make exactly 4096.
  // The short last memo lies close to the end of the file.
  const std::vector<std::string> memos = {std::string(50, 's'), std::string(2000, 'm'), std::string(10000, 'l'),
                                          std::string(4088, 'e'), std::string(30, 't')};
  {
    WorkArea::create(dir.file("T"), {{"NOTES", 'M', 4, 0}});
    auto t = WorkArea::open(dir.file("T"), "T", {false, false});
    for (const std::string& m : memos) {
      ASSERT_TRUE(t->appendBlank());
      t->put("NOTES", Value(m));
    }
  }
  // A limit of 8 gives just the block header in one read, while 7 and 1 split the header itself.
  for (size_t most : {size_t(1), size_t(7), size_t(8), size_t(100), size_t(4096)}) {
    SCOPED_TRACE("reads of at most " + std::to_string(most) + " bytes");
    ShortReads files(most);
    auto t = WorkArea::open(dir.file("T"), "T", {true, false, &files});
    for (size_t i = 0; i < memos.size(); ++i) {
      t->goTo(uint32_t(i + 1));
      EXPECT_EQ(t->get("NOTES").text(), memos[i]) << "record " << i + 1;
    }
  }
}
