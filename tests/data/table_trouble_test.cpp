// The words a user is told for a lock the engine waited for in vain: a lock over a whole file held
// at another station is told with that file and its cure, as the start tells it; a record's own
// lock is in use, as before.

#include <gtest/gtest.h>

#include "data/data_files.h"
#include "data/table_trouble.h"
#include "platform/tables/table_error.h"

namespace vt {
namespace {

using tables::HeldLock;
using tables::TableErrc;
using tables::TableError;

TEST(TableTrouble, AFileHeldElsewhereIsNamedWithItsCureARecordIsInUse) {
  struct Case {
    TableError error;
    std::string held;  // heldFileOf, without and with records
    std::string heldWithRecords;
    std::string told;   // tableTroubleText
    std::string saved;  // saveTroubleText
  };
  const std::string inUse = "\"VTLData.DBF\" Is in Use at Another Station!|Please Try Again in a Moment.";
  const Case cases[] = {
      {TableError(TableErrc::LockFailed, {HeldLock::Over::File, "/office/VTLData.CDX"}, "in use at another station"),
       "VTLData.CDX", "VTLData.CDX", heldElsewhereText("VTLData.CDX", HeldWhen::Working),
       heldElsewhereText("VTLData.CDX", HeldWhen::Saving)},
      {TableError(TableErrc::LockFailed, {HeldLock::Over::Record, "/office/VTLData.DBF", 7}, "record 7 is in use"),
       "", "VTLData.DBF", inUse, inUse},
      {TableError(TableErrc::LockFailed, "/office/VTLData.DBF: in use at another station"), "", "", inUse, inUse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.what());
    EXPECT_EQ(heldFileOf(c.error), c.held);
    EXPECT_EQ(heldFileOf(c.error, true), c.heldWithRecords);
    EXPECT_EQ(tableTroubleText(c.error), c.told);
    EXPECT_EQ(saveTroubleText(c.error), c.saved);
  }
  // The start, a save and anything else say it in the same words, each with its own end.
  EXPECT_EQ(heldElsewhereText("VTLData.FPT"),
            "\"VTLData.FPT\" Is Held by Another Station!|That Station May Have Stopped in the Middle of a Save:|"
            "Wake or Restart It, Then Start the Program Again.");
  EXPECT_EQ(heldElsewhereText("VTLData.FPT", HeldWhen::Saving),
            "\"VTLData.FPT\" Is Held by Another Station!|Nothing Was Saved.||"
            "That Station May Have Stopped in the Middle of a Save:|Wake or Restart It, Then Save Again.");
}

// An error the office has no words of its own for is shown in the engine's, with a folder's name as
// the screen shows names (the file system's UTF-8 in the program's code page), never as raw bytes.
TEST(TableTrouble, AnErrorWithoutWordsOfItsOwnShowsItsPathAsTheScreenShowsNames) {
  const TableError error(TableErrc::Io, "/srv/B\xC3\xBCro/Clients.DBF: read failed");
  EXPECT_EQ(tableTroubleText(error),
            "The Data Files Could Not Be Used!|i/o error: /srv/B\x81ro/Clients.DBF: read failed|Please Try Again.");
}

}  // namespace
}  // namespace vt
