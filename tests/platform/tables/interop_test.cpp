// An independent reader agrees with us: python3-dbf reads what we write, value for value, and
// we read what it writes in the dBase III (DBT), FoxPro 2 (FPT) and Visual FoxPro layouts.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/xstring.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "test_support.h"

using namespace vt;
using namespace vt::tables;
using vt::tables::testing::dumpTable;
using vt::tables::testing::peerScript;
using vt::tables::testing::run;

namespace {
const std::string kPython = "/usr/bin/python3";
}

TEST(Interop, PeerReadsEveryValueWeWrite) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("Clients"), {{"NAME", 'C', 20, 0}, {"FEE", 'N', 10, 2}, {"VISITS", 'N', 5, 0},
                                         {"DOB", 'D', 8, 0}, {"ALERT", 'L', 1, 0}, {"NOTES", 'M', 4, 0}});
  {
    auto t = WorkArea::open(dir.file("Clients"));
    struct Row {
      std::string name;
      double fee;
      int visits;
      Date dob;
      bool alert;
      std::string notes;
    };
    const Row rows[] = {
        {"Smith, John", 12.5, 3, Date::fromYmd(1970, 5, 17), true, "first line\r\nsecond line"},
        {"M\x81ller \x82t\x82", -1234.75, 0, Date(), false, ""},
        {"", 0, 99999, Date::fromYmd(2000, 2, 29), false, std::string(56, 'x')},
        {"Exactly twenty chars", 9999999.99, -9999, Date::fromYmd(1899, 12, 31), true, std::string(5000, 'y') + "\x80\xE1"},
    };
    for (const Row& r : rows) {
      ASSERT_TRUE(t->appendBlank());
      t->put("NAME", Value(r.name));
      t->put("FEE", Value(r.fee));
      t->put("VISITS", Value(r.visits));
      t->put("DOB", Value(r.dob));
      t->put("ALERT", Value(r.alert));
      t->put("NOTES", Value(r.notes));
    }
    t->goTo(2);
    t->deleteRecord();
  }
  int status = -1;
  std::string peer = run(kPython + " " + peerScript() + " dump " + dir.file("Clients.DBF").string() + " 2>&1", &status);
  ASSERT_EQ(status, 0) << peer;
  EXPECT_EQ(peer, dumpTable(dir.file("Clients")));
  // And the dump itself holds what was written (not just two readers agreeing on garbage).
  EXPECT_NE(peer.find("NAME=C:" + std::string("536d6974682c204a6f686e") + "202020202020202020"), std::string::npos) << peer;
  EXPECT_NE(peer.find("FEE=N:-1234.75"), std::string::npos);
  EXPECT_NE(peer.find("DOB=D:20000229"), std::string::npos);
  EXPECT_EQ(peer.substr(0, 1), " ");
  EXPECT_NE(peer.find("\n*|NAME=C:4d816c6c6572"), std::string::npos);

  // Packed (new table and memo file) and with a memo replaced in its own blocks: still readable.
  {
    auto t = WorkArea::open(dir.file("Clients"), "C", {false, false});
    t->pack();
    t->goTo(1);
    t->put("NOTES", Value("short now"));
  }
  peer = run(kPython + " " + peerScript() + " dump " + dir.file("Clients.DBF").string() + " 2>&1", &status);
  ASSERT_EQ(status, 0) << peer;
  EXPECT_EQ(peer, dumpTable(dir.file("Clients")));
  EXPECT_EQ(std::count(peer.begin(), peer.end(), '\n'), 3);
  EXPECT_EQ(peer.find("*|"), std::string::npos);
  EXPECT_NE(peer.find("NOTES=C:" + std::string("73686f7274206e6f77")), std::string::npos) << peer;
}

class PeerWritten : public ::testing::TestWithParam<const char*> {};

TEST_P(PeerWritten, WeReadWhatThePeerWrote) {
  test::ScratchFolder dir;
  const std::string kind = GetParam();
  int status = -1;
  std::string out = run(kPython + " " + peerScript() + " write " + kind + " " + dir.file("peer").string() + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  std::string peer = run(kPython + " " + peerScript() + " dump " + dir.file("peer.dbf").string() + " 2>&1", &status);
  ASSERT_EQ(status, 0) << peer;
  EXPECT_EQ(dumpTable(dir.file("peer.dbf")), peer);
  auto t = WorkArea::open(dir.file("PEER"));  // any letter case
  EXPECT_EQ(t->recCount(), 3u);
  EXPECT_EQ(t->get("NOTES"), Value("hello\r\nworld"));
  t->goTo(3);
  EXPECT_EQ(t->get("NOTES").text(), std::string(700, 'x') + "\x80\x81");
  t->goTo(2);
  EXPECT_TRUE(t->deleted());
  EXPECT_EQ(t->get("NAME"), Value(PadR("M\x81ller \x82t\x82", 20)));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PeerWritten, ::testing::Values("db3", "fp", "vfp"));

TEST(Interop, WeUpdateAPeerTableAndThePeerStillReadsIt) {
  test::ScratchFolder dir;
  for (const char* kind : {"db3", "fp"}) {
    const std::string name = std::string("upd_") + kind;
    int status = -1;
    run(kPython + " " + peerScript() + " write " + kind + " " + dir.file(name).string(), &status);
    ASSERT_EQ(status, 0);
    {
      auto t = WorkArea::open(dir.file(name + ".dbf"));
      t->goTo(1);
      t->put("NOTES", Value(std::string(1500, 'q')));  // longer: moves to new blocks
      ASSERT_TRUE(t->appendBlank());
      t->put("NAME", Value("Added"));
      t->put("NOTES", Value("new memo"));
    }
    std::string peer = run(kPython + " " + peerScript() + " dump " + dir.file(name + ".dbf").string() + " 2>&1", &status);
    ASSERT_EQ(status, 0) << peer;
    EXPECT_EQ(peer, dumpTable(dir.file(name + ".dbf"))) << kind;
    EXPECT_NE(peer.find("6e6577206d656d6f"), std::string::npos) << kind;  // "new memo"
  }
}
