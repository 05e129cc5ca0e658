// Writes held in memory for a table held exclusively: this handle reads them back as if written,
// the file gets them in a few writes with the header's last, and a failed write leaves the
// header as it was and nothing held.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forwarding_file.h"
#include "platform/tables/table_error.h"
#include "platform/tables/write_behind.h"
#include "scratch_folder.h"

namespace vt::tables {
namespace {

// Records the offset of every write that reaches the file; fails them while `failing`.
class RecordingFile final : public test::ForwardingFile {
 public:
  RecordingFile(std::unique_ptr<File> f, std::vector<uint64_t>& writes, bool& failing)
      : ForwardingFile(std::move(f)), writes_(writes), failing_(failing) {}
  void writeAt(uint64_t o, const void* d, size_t n) override {
    if (failing_) throw TableError(TableErrc::Io, "disk full");
    writes_.push_back(o);
    ForwardingFile::writeAt(o, d, n);
  }

 private:
  std::vector<uint64_t>& writes_;
  bool& failing_;
};

std::string readAll(File& f) {
  std::string bytes(size_t(f.size()), '\0');
  bytes.resize(f.readAt(0, bytes.data(), bytes.size()));
  return bytes;
}

TEST(WriteBehind, HeldWritesReadBackAndReachTheFileBodyFirstHeaderLast) {
  test::ScratchFolder dir;
  std::vector<uint64_t> writes;
  bool failing = false;
  WriteBehindFile f(std::make_unique<RecordingFile>(createFile(dir.file("T.DBF")), writes, failing));
  const std::string header(16, 'H');
  f.writeAt(0, header.data(), header.size());  // not held: written at once
  ASSERT_EQ(writes.size(), 1u);

  f.hold(16);
  f.writeAt(16, "AAAA", 4);
  f.writeAt(20, "BBBB", 4);  // grows the run before it
  f.writeAt(22, "cc", 2);    // inside it
  f.writeAt(4, "1234", 4);   // the header
  f.writeAt(40, "ZZ", 2);    // past a gap
  EXPECT_EQ(writes.size(), 1u);
  EXPECT_EQ(f.size(), 42u);
  const std::string expected = "HHHH1234HHHHHHHH" "AAAABBcc" + std::string(16, '\0') + "ZZ";
  EXPECT_EQ(readAll(f), expected);
  char part[6] = {};
  EXPECT_EQ(f.readAt(18, part, 6), 6u);  // held whole
  EXPECT_EQ(std::string(part, 6), "AABBcc");
  EXPECT_EQ(f.readAt(40, part, 6), 2u);  // the end of what is held is the end of the file

  f.writeHeld();
  EXPECT_EQ(writes, (std::vector<uint64_t>{0, 16, 40, 4}));
  EXPECT_TRUE(f.holding());
  EXPECT_EQ(f.heldBytes(), 0u);
  const auto inner = openFile(dir.file("T.DBF"), FileAccess::ReadOnly);
  EXPECT_EQ(readAll(*inner), expected);

  // A failed write: nothing is held any more, the header is as it was.
  f.writeAt(42, "YY", 2);
  f.writeAt(4, "9999", 4);
  failing = true;
  EXPECT_THROW(f.release(), TableError);
  failing = false;
  EXPECT_FALSE(f.holding());
  EXPECT_EQ(f.heldBytes(), 0u);
  EXPECT_EQ(readAll(*inner), expected);
}

}  // namespace
}  // namespace vt::tables
