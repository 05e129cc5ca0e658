// The quick update between offices: the month list, the address check, the extract's archive and
// its application at the other office.
#include "maintenance/quick_update.h"

#include "core/xstring.h"
#include "damaged_memo.h"
#include "index_partners.h"
#include "maintenance/work_folder.h"
#include "maintenance/zip_files.h"
#include "maintenance_fixture.h"
#include "views/common/day_record.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;
using tables::Value;
using tables::WorkArea;

// The chosen position counts from 1 while the vectors count from 0. For March 2010 the list starts
// at April 2009, so January 2010 is position 10 and index 9. For January it is the last of the
// twelve, for December the first.
TEST(QuickUpdateMonths, TwelveMonthsEndingWithThisOneAndTheLastJanuaryChosen) {
  const QuickUpdateMonths jan = quickUpdateMonths(Date::fromYmd(2010, 1, 20));
  ASSERT_EQ(jan.captions.size(), 12u);
  EXPECT_EQ(jan.captions.front(), "February, 2009");
  EXPECT_EQ(jan.captions.back(), "January, 2010");
  EXPECT_EQ(jan.firsts.front(), Date::fromYmd(2009, 2, 1));
  EXPECT_EQ(jan.selected, 12);
  // The 31st is a day that several earlier months lack; stepping back from it must not skip or
  // repeat a month.
  const QuickUpdateMonths mar = quickUpdateMonths(Date::fromYmd(2010, 3, 31));
  EXPECT_EQ(mar.selected, 10);
  EXPECT_EQ(mar.captions[9], "January, 2010");
  EXPECT_EQ(mar.firsts[9], Date::fromYmd(2010, 1, 1));
  EXPECT_EQ(quickUpdateMonths(Date::fromYmd(2010, 12, 5)).selected, 1);
}

// An address passes when a dot follows the @, even as the last character: "a@b." is accepted,
// while "a.b@c" has its dot only before the @ and is refused. The accepted text loses its inner
// spaces and capitals but keeps the typed length: 19 characters go in, and 18 and a trailing space
// come out. Blanks alone count as empty and stay as typed.
TEST(QuickUpdateAddress, PackedToLowerCaseAndJudgedAsTyped) {
  using S = EmailCheck::State;
  const struct {
    const char* typed;
    S state;
    const char* text;
  } cases[] = {{"John Smith@Mail.COM", S::Accepted, "johnsmith@mail.com "},
               {"a@b.", S::Accepted, "a@b."},
               {"a.b@c", S::Refused, "a.b@c"},
               {"abc", S::Refused, "abc"},
               {"a@bc", S::Refused, "a@bc"},
               {"", S::Empty, ""},
               {"   ", S::Empty, "   "}};
  for (const auto& c : cases) {
    const EmailCheck check = checkEmailAddress(c.typed);
    EXPECT_EQ(check.state, c.state) << c.typed;
    EXPECT_EQ(check.text, c.text) << c.typed;
  }
}

// A day that begins with a stamp token gets the new stamp in its place, so stamps do not pile up;
// a day without one gets the token in front. The entry after it is unchanged in both cases.
TEST(QuickUpdateStamp, ReplacedOrPutInFront) {
  const std::string end(1, dayrec::kTokenEnd);
  const std::string stamp = dayrec::formatStamp(100.5);
  EXPECT_EQ(restampDay(dayrec::stampToken(dayrec::formatStamp(5)) + end + "entry" + end, stamp),
            dayrec::stampToken(stamp) + end + "entry" + end);
  EXPECT_EQ(restampDay("entry" + end, stamp), dayrec::stampToken(stamp) + end + "entry" + end);
}

// One set of tables plays both offices: a test writes the archive with dump, changes the tables to
// stand for the receiving office, and then applies the archive to them.
class QuickUpdate : public OfficeTest {
 protected:
  // The archive goes into temp and not into the work folder, whose object ends with this method,
  // so the path returned stays usable. The check is an EXPECT because an ASSERT cannot stand in a
  // function that returns a value.
  fs::path dump(Date start) {
    PrivateFolder work(temp.path(), "dump-");
    QuickDumpJob j{&schedule(), &clients(), start, work.path(), temp.file(kQuickArchive)};
    const QuickDumpOutcome out = writeQuickUpdateArchive(j);
    EXPECT_TRUE(out.archived) << out.problem;
    return j.archive;
  }

  QuickApplyOutcome apply(const fs::path& archive) {
    PrivateFolder work(temp.path(), "apply-");
    // The stamp comes from a fixed function instead of the clock, so the text of an applied day
    // can be compared exactly.
    return applyQuickUpdate({&schedule(), &clients(), archive, work.path(), [] { return std::string("  360.00"); }});
  }

  std::string day(const char* person, const char* date) {
    WorkArea& days = schedule();
    days.setOrder("ByAcct");
    const std::string key = std::string(person) + std::string(8 - std::string_view(person).size(), ' ') + date;
    return days.seek(Value(key)) ? days.get("Schedule").text() : "<none>";
  }

  ScratchFolder temp;
};

TEST_F(QuickUpdate, TheArchiveHoldsTheDaysFromTheMonthOnAndTheLastFiftyClients) {
  // One day just before the chosen month and one after it: the first must stay out and the second
  // go in, because the extract has a start but no end.
  appendDay(schedule(), "SMITH", "20091130", "before the month");
  appendDay(schedule(), "ADAMS", "20100105", "a later day");
  // The codes run from NEW1001 to NEW1056, so the last fifty begin at NEW1007 and every client of
  // the fixture falls outside them.
  for (int n = 1; n <= 56; ++n) appendClients(clients(), {{("NEW" + std::to_string(1000 + n)).c_str(), "New", "Client", ""}});
  schedule().setOrder("ByAcct");
  const fs::path archive = dump(Date::fromYmd(2009, 12, 1));
  // The order chosen before the extract must still be set after it.
  EXPECT_EQ(schedule().orderNumber(), 1u);
  EXPECT_EQ(runCommand("unzip -Z1 " + shellWord(archive)), "VTQSched.DBF\nVTQSched.FPT\nVTQClient.DBF\nVTQClient.FPT\n");
  ScratchFolder out;
  UNZIPFILE(archive.string(), out.path().string());
  // The rows come by date and then by person, with the day without a person included. The retired
  // day and the user-list record stay out.
  EXPECT_EQ(readTable(out.file("VTQSched.DBF"), "acctid apptdate"),
            "JONES|20091221\nSMITH|20091221\nSMITH|20091222\n|20091223\nADAMS|20100105\n");
  const std::string people = readTable(out.file("VTQClient.DBF"), "clientid");
  EXPECT_EQ(std::count(people.begin(), people.end(), '\n'), 50);
  EXPECT_EQ(people.substr(0, 8), "NEW1007\n");
  EXPECT_EQ(people.substr(people.size() - 8), "NEW1056\n");
  EXPECT_EQ(quickUpdateSubject(Date::fromYmd(2009, 12, 21)), "Vantrel Data Update for Monday,  December 21, 2009");
}

// A day of the month and a client's notes damaged in the memo files for good: the update file is
// made all the same, without the day and with the client's notes empty, and names both, as a
// backup does; every other day and client is in it.
TEST_F(QuickUpdate, TheArchiveIsMadeBesideRecordsThatCannotBeReadAndNamesThem) {
  WorkArea& c = clients();
  c.setOrder("ClientCode");
  ASSERT_TRUE(c.seek(Value("SMTH0001")));
  ASSERT_TRUE(c.rlock());
  c.put("Comments", Value("notes of John"));
  c.unlock();
  // The damage is done after the record is written and unlocked, so the notes were whole before
  // and only their memo is unreadable now.
  damageMemoOf(c, c.recNo(), "Comments");
  WorkArea& days = schedule();
  days.setOrder("ByAcct");
  ASSERT_TRUE(days.seek(Value("SMITH   20091221")));
  damageMemoOf(days, days.recNo(), "Schedule");

  PrivateFolder work(temp.path(), "dump-");
  // Called directly and not through dump, because the test needs the list of incomplete records
  // from the outcome.
  const QuickDumpOutcome out =
      writeQuickUpdateArchive({&schedule(), &clients(), Date::fromYmd(2009, 12, 1), work.path(), temp.file(kQuickArchive)});
  ASSERT_TRUE(out.archived) << out.problem;
  std::vector<std::string> named;
  for (const IncompleteRecord& r : out.incomplete) named.push_back(incompleteRecordName(r));
  EXPECT_EQ(named, (std::vector<std::string>{"The Schedule of \xAFSMITH\xAE on 12/21/09", "The Comments of Smith, John (SMTH0001)"}));
  ScratchFolder unpacked;
  UNZIPFILE(temp.file(kQuickArchive).string(), unpacked.path().string());
  // The two kinds of damage end differently: the SMITH day of December 21 is missing from the
  // extract, while the client row below is there with empty comments.
  EXPECT_EQ(readTable(unpacked.file("VTQSched.DBF"), "acctid apptdate"), "JONES|20091221\nSMITH|20091222\n|20091223\n");
  EXPECT_EQ(readTable(unpacked.file("VTQClient.DBF"), "clientid comments"),
            "SMTH0001|\nJONE0001|\n|\nBLNK0001|\n");
}

TEST_F(QuickUpdate, ApplyTakesTheSendersDaysAndClientFieldsAndKeepsTheRest) {
  {
    WorkArea& c = clients();
    c.setOrder("ClientCode");
    ASSERT_TRUE(c.seek(Value("SMTH0001")));
    ASSERT_TRUE(c.rlock());
    c.put("City", Value("Springfield"));
    c.put("Comments", Value("sent comment"));
    c.unlock();
  }
  // The archive is taken now, so it holds the values from before the changes that follow.
  const fs::path archive = dump(Date::fromYmd(2009, 12, 1));
  // This office meanwhile: its own version of a day, a day of its own, one sent day gone here,
  // and a client with other values and fields the update does not carry.
  {
    WorkArea& days = schedule();
    days.setOrder("ByAcct");
    ASSERT_TRUE(days.seek(Value("SMITH   20091221")));
    ASSERT_TRUE(days.rlock());
    days.put("Schedule", Value("here version"));
    days.unlock();
    ASSERT_TRUE(days.seek(Value("SMITH   20091222")));
    ASSERT_TRUE(days.rlock());
    // The key fields are overwritten before the record is deleted, so a search for SMITH on
    // December 22 no longer finds it and the update has to add the day.
    days.put("AcctID", Value(kRetiredKey));
    days.put("ApptDate", Value(kRetiredKey));
    days.deleteRecord();
    days.unlock();
    appendDay(days, "ADAMS", "20091228", "only here");
    WorkArea& c = clients();
    c.setOrder("ClientCode");
    ASSERT_TRUE(c.seek(Value("SMTH0001")));
    ASSERT_TRUE(c.rlock());
    c.put("FirstName", Value("Johnny"));
    c.put("City", Value(""));
    // These three fields differ here from what the sender had and must keep this office's values,
    // unlike the name, the city and the comments.
    c.put("PREFPHONE", Value("2"));
    c.put("SpouseFN", Value("Jane"));
    c.put("UserData", Value("custom"));
    c.put("Comments", Value(""));
    c.unlock();
  }
  const QuickApplyOutcome out = apply(archive);
  ASSERT_EQ(out.status, QuickApplyOutcome::Status::Applied) << out.problem;
  const std::string end(1, dayrec::kTokenEnd);
  // Days taken from the sender begin with the stamp of the application; the day that exists only
  // here is left without one.
  EXPECT_EQ(day("SMITH", "20091221"), dayrec::stampToken("  360.00") + end + "day one");
  EXPECT_EQ(day("SMITH", "20091222"), dayrec::stampToken("  360.00") + end + "day two");
  EXPECT_EQ(day("ADAMS", "20091228"), "only here");
  // The day of December 21 was found and replaced, so it does not count as added.
  EXPECT_EQ(out.daysAdded, 1);  // the day gone here
  WorkArea& c = clients();
  ASSERT_TRUE(c.seek(Value("SMTH0001")));
  EXPECT_EQ(Trim(c.get("FirstName").text()), "John");
  EXPECT_EQ(Trim(c.get("City").text()), "Springfield");
  EXPECT_EQ(c.get("Comments").text(), "sent comment");
  EXPECT_EQ(c.get("PREFPHONE").text(), "2");
  EXPECT_EQ(Trim(c.get("SpouseFN").text()), "Jane");
  EXPECT_EQ(c.get("UserData").text(), "custom");
  EXPECT_TRUE(fs::exists(archive));
}

// Here John Smith's record was retired, and another dBase program appended him again without the
// client index: the sent John Smith updates that client; no second client gets his code.
TEST_F(QuickUpdate, ASentClientUpdatesTheClientAnotherProgramAppendedUnderItsCode) {
  // The archive is made while the client is still live, so his record is in it when he is retired
  // here.
  const fs::path archive = dump(Date::fromYmd(2009, 12, 1));
  WorkArea& c = clients();
  c.setOrder("ClientCode");
  ASSERT_TRUE(c.seek(Value("SMTH0001")));
  ASSERT_TRUE(c.rlock());
  c.put("ClientID", Value(kRetiredKey));
  c.deleteRecord();
  c.unlock();
  int status = -1;
  // The row is in the table but not in the client index, so a search by the index alone would miss
  // it and add a second client with the same code.
  ASSERT_EQ(appendByAnotherProgram(folder.file("Clients.DBF"), {{"clientid", "SMTH0001"}, {"firstname", "Jon"}}, &status), "");
  ASSERT_EQ(status, 0);
  const QuickApplyOutcome out = apply(archive);
  ASSERT_EQ(out.status, QuickApplyOutcome::Status::Applied) << out.problem;
  const std::string live = readTable(folder.file("Clients.DBF"), "clientid firstname lastname");
  EXPECT_NE(live.find("\nSMTH0001|John|Smith\n"), std::string::npos) << live;
  // The first and the last place of the code are the same, so it stands in the table exactly once.
  EXPECT_EQ(live.find("SMTH0001|"), live.rfind("SMTH0001|")) << live;
}

TEST_F(QuickUpdate, ALockedTableOrAnArchiveWithoutTheWorkTablesChangesNothing) {
  const fs::path archive = dump(Date::fromYmd(2009, 12, 1));
  const auto before = folderBytes(folder.path());
  {
    auto elsewhere = WorkArea::open(folder.file("VTLData.DBF"), "Elsewhere");
    // A lock on one record by another work area is enough to stop the update. The block ends
    // before the second case, so that lock is gone by then.
    ASSERT_TRUE(elsewhere->rlock(1));
    EXPECT_EQ(apply(archive).status, QuickApplyOutcome::Status::Locked);
  }
  // The update must not keep the client table locked after it has failed to get the schedule.
  EXPECT_FALSE(clients().fileLocked());
  const fs::path other = temp.write("Backup.Zip", "");
  // A sound archive with only the settings file in it, so the refusal rests on the absent work
  // tables and not on a broken archive.
  ASSERT_TRUE(ZIPFILE(std::vector<std::string>{folder.file("Vantrel.Ini").string()}, other.string()));
  EXPECT_EQ(apply(other).status, QuickApplyOutcome::Status::NotAnUpdate);
  // One comparison covers both refusals, and it takes in the index and memo files as well as the
  // tables.
  EXPECT_EQ(folderBytes(folder.path()), before);
}

}  // namespace
}  // namespace vt::test
