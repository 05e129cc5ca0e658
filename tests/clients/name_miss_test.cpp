// A typed name that no client's name begins with, in a client table of a few hundred clients:
// what the type-ahead reads of the table to know that it missed, with the index whole and beside
// clients another dBase program (python3-dbf) appended without it.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>

#include "clients/client_rows.h"
#include "core/xstring.h"
#include "counting_files.h"
#include "data/lookups.h"
#include "data_fixture.h"
#include "index_partners.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class NameMiss : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    WorkArea& clients = dataTables().select("Clients");
    for (int i = 1; i <= kClients; ++i) {
      char last[16];
      std::snprintf(last, sizeof last, "Kent%05d", i);
      ASSERT_TRUE(clients.appendBlank());
      clients.put("ClientID", Value("C" + std::to_string(i)));
      clients.put("FirstName", Value(std::string("Ann")));
      clients.put("LastName", Value(std::string(last)));
      clients.unlock();
    }
    dataTables().closeAll();
    // The station's client table, its reads counted.
    area = WorkArea::open(folder.file("Clients.DBF"), "Clients", {true, false, &files});
    files.headerSize = area->table().headerSize();
    area->setDeletedHidden(true);
    area->setOrder("Name");
  }
  void TearDown() override {
    area.reset();
    DataFolderTest::TearDown();
  }
  // Whether the typed text finds a client; the bytes of records it read go to `read`.
  bool typed(const std::string& text, uint64_t& read) {
    files.recordBytesRead = 0;
    const bool found = seekNameBesideTheIndex(*area, Upper(text));
    read = files.recordBytesRead;
    return found;
  }

  static constexpr int kClients = 400;
  tables::CountingFiles files;
  std::unique_ptr<WorkArea> area;
};

// A typed name, or a client's code (a client chosen from a list is checked by it before it is
// booked), that the tags miss: nothing of the table is read where they hold an entry for every
// record, and a few records at the table's end beside two clients another program appended, which
// are found by their codes and names.
TEST_F(NameMiss, AMissReadsOnlyTheRecordsTheIndexMayLackAndAClientAnotherProgramAppendedIsFound) {
  const uint64_t recordSize = area->table().recordSize();
  uint64_t read = 0;
  const auto onFile = [&](const char* code, const char* name) {
    area->goTo(area->recCount() + 1);
    files.recordBytesRead = 0;
    const bool held = clientStillOnFile(*area, code, name);
    read = files.recordBytesRead;
    return held;
  };
  // The tags hold an entry for every record: a miss is the seek alone.
  EXPECT_FALSE(typed("qu", read));
  EXPECT_TRUE(area->eof());
  EXPECT_EQ(read, 0u);
  EXPECT_FALSE(onFile("QADE0001", "Quade, Bo"));
  EXPECT_EQ(read, 0u);

  for (const auto& [code, first, last] : {std::tuple{"QILL0001", "Amy", "Quill"}, std::tuple{"QADE0001", "Bo", "Quade"}}) {
    int status = -1;
    ASSERT_EQ(appendByAnotherProgram(folder.file("Clients.DBF"), {{"clientid", code}, {"firstname", first}, {"lastname", last}},
                                     &status),
              "");
    ASSERT_EQ(status, 0);
  }
  // Two clients the tags lack, at the table's end: a miss reads a few records there, not the table.
  const uint64_t few = 64 * recordSize;
  EXPECT_FALSE(typed("qx", read));
  EXPECT_GT(read, 0u);
  EXPECT_LE(read, few) << "of " << kClients + 2 << " records of " << recordSize << " bytes";
  EXPECT_FALSE(onFile("QZZZ0001", "Quade, Bo"));
  EXPECT_LE(read, few);
  EXPECT_FALSE(onFile("QADE0001", "Quade, Amy"));
  EXPECT_LE(read, few);
  // Each is found by its code and by its name; the first one found has the index written anew from
  // the table.
  EXPECT_TRUE(onFile("QADE0001", "Quade, Bo"));
  for (const char* name : {"Quill, Amy", "Quade, Bo"}) {
    EXPECT_TRUE(typed(std::string(name).substr(0, 3), read)) << name;
    EXPECT_EQ(CLIENTLASTNAMEFIRST(*area), name);
  }
  EXPECT_TRUE(area->seek(Value(std::string("QUILL"))));
  area->setOrder("ClientCode");
  EXPECT_TRUE(area->seek(Value(std::string("QILL0001"))));
  area->setOrder("Name");
  // The index whole again, a miss reads nothing.
  EXPECT_FALSE(typed("qz", read));
  EXPECT_EQ(read, 0u);
}

}  // namespace
}  // namespace vt::test
