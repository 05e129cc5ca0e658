// The raw browse's Delete key and the administrative day edit on a real schedule table.
#include "maintenance/raw_browse.h"

#include "data/lookups.h"
#include "maintenance_fixture.h"
#include "views/common/day_record.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

// Runs the Delete key's retirement of a browsed day and the administrative edit of a day's text
// against the fixture's schedule table. Both work on a record number and report an outcome, so
// each refusal can be told apart from a completed write.
class RawBrowse : public OfficeTest {};

TEST_F(RawBrowse, DeleteRetiresAllThreeFieldsAfterTheQuestionAndRefusesHiddenOrHeldRows) {
  WorkArea& days = schedule();
  std::string asked;
  // Keeps the question's text, so an empty string later proves that nothing was asked.
  const auto yes = [&asked](const std::string& q) {
    asked = q;
    return true;
  };
  // Declining has to leave record 2 live, since the next call retires that same record.
  EXPECT_EQ(retireBrowsedDay(days, 2, [](const std::string&) { return false; }), BrowseDelete::Declined);
  EXPECT_EQ(retireBrowsedDay(days, 2, yes), BrowseDelete::Retired);
  EXPECT_EQ(asked, "Are You Sure You Want to Delete|" + PERSONNAME("SMITH") + " on " +
                       DTOC(Date::fromYmd(2009, 12, 22)) + "?");
  {
    tables::ShowDeleted all(days);
    days.goTo(2);
    EXPECT_TRUE(days.deleted());
    for (const char* f : {"AcctID", "ApptDate", "Schedule"}) EXPECT_EQ(days.get(f).text(), kRetiredKey) << f;
  }
  // Without this reset the question from the successful delete would fail the emptiness check
  // below.
  asked.clear();
  EXPECT_EQ(retireBrowsedDay(days, 2, yes), BrowseDelete::Refused);        // deleted already
  EXPECT_EQ(retireBrowsedDay(days, days.recCount(), yes), BrowseDelete::Refused);  // the user list
  // A second work area on the same file holds record 1, so the refusal comes before the question
  // even though the answer would be yes.
  auto elsewhere = WorkArea::open(folder.file("VTLData.DBF"), "Elsewhere");
  ASSERT_TRUE(elsewhere->rlock(1));
  EXPECT_EQ(retireBrowsedDay(days, 1, yes), BrowseDelete::Refused);
  EXPECT_TRUE(asked.empty());
}

TEST_F(RawBrowse, TheDayEditShowsOneTokenALineAndStoresOnlyOverTheTextItOpened) {
  const std::string end(1, dayrec::kTokenEnd);
  const std::string stored = dayrec::stampToken("  100.00") + end + "entry one" + end;
  EXPECT_EQ(dayTextForEditing(stored), dayrec::stampToken("  100.00") + "\r\nentry one\r\n");
  EXPECT_EQ(dayTextFromEditing(dayTextForEditing(stored)), stored);
  // A bare line feed counts as a line end too, and an unterminated last line gains no token end.
  EXPECT_EQ(dayTextFromEditing("a\nb"), "a" + end + "b");

  WorkArea& days = schedule();
  days.goTo(1);
  EXPECT_EQ(dayEditHeading(days), "Schedule of " + PERSONNAME("SMITH") + " for " + DTOC(Date::fromYmd(2009, 12, 21)));
  // Changed meanwhile at another station: nothing written.
  EXPECT_EQ(storeEditedDay(days, 1, "not what is stored", "x", "  200.00"), DayEditOutcome::ChangedElsewhere);
  {
    // The opened text matches here, leaving the lock as the only obstacle; it goes with this
    // block, so the next store succeeds.
    auto elsewhere = WorkArea::open(folder.file("VTLData.DBF"), "Elsewhere");
    ASSERT_TRUE(elsewhere->rlock(1));
    EXPECT_EQ(storeEditedDay(days, 1, "day one", "x", "  200.00"), DayEditOutcome::Locked);
  }
  EXPECT_EQ(storeEditedDay(days, 1, "day one", "day\r\nedited", "  200.00"), DayEditOutcome::Stored);
  days.goTo(1);
  // The new stamp becomes the first token, ahead of the two edited lines.
  EXPECT_EQ(days.get("Schedule").text(), dayrec::stampToken("  200.00") + end + "day" + end + "edited");
}

}  // namespace
}  // namespace vt::test
