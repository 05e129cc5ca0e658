// Index changes through a file layer that fails: a write refused partway through a change is
// reported as a typed I/O error, the handle forgets what it cached, and the file afterwards is
// either a valid index or recognised as damaged (so that it can be rebuilt) - never a crash.

#include <gtest/gtest.h>

#include "platform/tables/cdx_file.h"
#include "platform/tables/index_key.h"
#include "scratch_folder.h"

namespace vt::cdx {
namespace {

class FailingIo final : public idx::IndexIo {
 public:
  FailingIo(std::unique_ptr<idx::IndexIo> inner, int writesAllowed)
      : inner_(std::move(inner)), left_(writesAllowed) {}
  void read(std::uint64_t o, void* b, std::size_t n) override { inner_->read(o, b, n); }
  void write(std::uint64_t o, const void* b, std::size_t n) override {
    if (left_-- <= 0) throw idx::IndexIoError("simulated: disk full");
    inner_->write(o, b, n);
  }
  std::uint64_t size() override { return inner_->size(); }
  void truncate(std::uint64_t s) override { inner_->truncate(s); }
  void lockShared() override { inner_->lockShared(); }
  void lockExclusive() override { inner_->lockExclusive(); }
  void unlock() override { inner_->unlock(); }
  const std::string& name() const override { return inner_->name(); }

 private:
  std::unique_ptr<idx::IndexIo> inner_;
  int left_;

 public:
  int left() const { return left_; }
};

std::string key(int i) { return idx::characterKey("KEY" + std::to_string(i * 7919 % 100000), 16); }

TEST(IndexFaults, FailedWritesGiveTypedErrorsAndDetectableFiles) {
  // A handle that holds the file alone writes a change's pages at its end: the same holds there.
  for (const bool shared : {true, false})
  for (int allowed : {0, 1, 2, 3, 5, 8, 13, 40}) {
    SCOPED_TRACE("writes allowed: " + std::to_string(allowed) + (shared ? ", shared" : ", held alone"));
    test::ScratchFolder dir;
    const auto path = dir.file("F.CDX");
    {
      std::vector<KeyEntry> entries;
      for (int i = 1; i <= 3000; ++i) entries.push_back({key(i), static_cast<std::uint32_t>(i)});
      CdxFile::create(path)->addTag({"K", "K", "", 16, ' ', false}, entries);
    }
    {
      auto f = CdxFile::open(std::make_unique<FailingIo>(idx::openIndexFile(path, idx::OpenMode::ReadWrite), allowed),
                             shared);
      CdxTag& t = *f->tag(1);
      bool failed = false;
      try {
        for (int i = 3001; i <= 3400; ++i) t.insert(key(i), static_cast<std::uint32_t>(i));
      } catch (const tables::TableError& e) {
        EXPECT_EQ(e.code(), tables::TableErrc::Io);
        failed = true;
      }
      EXPECT_TRUE(failed);
      // The same handle keeps answering (from the file, not from pages it held before).
      TagCursor c;
      try {
        t.first(c);
      } catch (const tables::TableError& e) {
        EXPECT_EQ(e.code(), tables::TableErrc::CorruptHeader) << e.what();
      }
    }
    try {
      auto f = CdxFile::open(path, false);
      f->tag(1)->verify();
      EXPECT_GE(f->tag(1)->entries().size(), 3000u);
    } catch (const tables::TableError& e) {
      EXPECT_EQ(e.code(), tables::TableErrc::CorruptHeader) << e.what();
    }
  }
}

// Whichever write of one change fails - a node, a header field or the change counter at the
// end - the change reports it; the counter write at the end used to be dropped silently.
TEST(IndexFaults, EveryFailingWriteOfAChangeIsReported) {
  test::ScratchFolder dir;
  const auto path = dir.file("F.CDX");
  std::vector<KeyEntry> entries;
  for (int i = 1; i <= 3000; ++i) entries.push_back({key(i), static_cast<std::uint32_t>(i)});
  CdxFile::create(path)->addTag({"K", "K", "", 16, ' ', false}, entries);
  const std::string pristine = test::ScratchFolder::read(path);
  auto writesOf = [&](int allowed) {
    dir.write("F.CDX", pristine);
    auto io = std::make_unique<FailingIo>(idx::openIndexFile(path, idx::OpenMode::ReadWrite), allowed);
    FailingIo& counted = *io;
    auto f = CdxFile::open(std::move(io), true);
    f->tag(1)->insert(key(5000), 5000);
    return allowed - counted.left();
  };
  const int writes = writesOf(1000);
  ASSERT_GE(writes, 2);
  for (int allowed = 0; allowed < writes; ++allowed) {
    SCOPED_TRACE("writes allowed: " + std::to_string(allowed));
    try {
      writesOf(allowed);
      ADD_FAILURE() << "the failed write went unreported";
    } catch (const tables::TableError& e) {
      EXPECT_EQ(e.code(), tables::TableErrc::Io);
    }
  }
}

}  // namespace
}  // namespace vt::cdx
