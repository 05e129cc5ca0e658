// The calendar exchange file (times, the events of a person's period, the file a calendar reader
// reads) and the claim file (the compaction of the codes, the claim line, appends by several
// processes at once, a folder that is not there).

#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "core/xstring.h"
#include "export/claim.h"
#include "export/vcalendar.h"
#include "export_fixture.h"

namespace vt::test {
namespace {

using exporting::VCALTIME;
using exporting::vcalMoment;

// Times are minutes after midnight: 570 is 9 hours and 30 minutes. From 1440 on the date moves:
// 1380 + 120 is 1500, which leaves 60 minutes, so the moment is 01:00 on December 22.
TEST(VCalTimes, MinutesBecomeTimesAndLateOnesTheNextDay) {
  EXPECT_EQ(VCALTIME(0), "T000000");
  EXPECT_EQ(VCALTIME(570), "T093000");
  const Date d = Date::fromYmd(2009, 12, 21);
  EXPECT_EQ(vcalMoment(d, 540), "20091221T090000");
  EXPECT_EQ(vcalMoment(d, 540 + 45), "20091221T094500");
  EXPECT_EQ(vcalMoment(d, 1380 + 120), "20091222T010000");
  EXPECT_EQ(vcalMoment(d, 1440), "20091222T000000");
  // Each kind of line break becomes one blank. That keeps a note containing "END:VEVENT" on a
  // single line, where it cannot end the event early.
  EXPECT_EQ(exporting::vcalText("a\r\nb\nEND:VEVENT\rc\x8D\nd"), "a b END:VEVENT c d");
}

// Fixture with one day that mixes breaks, tasks and appointments, one of them for a client without
// a record.
class CalendarFile : public ExportTest {
 protected:
  const Date d = Date::fromYmd(2009, 12, 21);
  void SetUp() override {
    ExportTest::SetUp();
    addClient({"SMITJOHN", "John", "Smith", "", "", "Albany", "NY", "12345", Date(), "", ""});
    // A break, a task with a two-line description, a canceled appointment with two-line notes, a
    // task without description; another person's entry the same day; a later day out of range.
    addDay("JANEDOE0", d,
           day({dayrec::stampToken("    5.25"), dayrec::locationToken(2), entry(480, "%Break 01", 0, "Lunch"),
                entry(600, "%Task 001", 0, "Call the lab\xF7line one\r\nline two"),
                entry(540, "SMITJOHN", 5, "Bring card\r\nfasting", "C"), entry(1380, "%Task 002", 0, "Late\xF7"),
                entry(700, "GONE0000", 9, "note holding\nEND:VEVENT")}));
    // Another person's entry at the same time and an entry on the following day; neither may
    // appear when only Jane Doe's single day is collected.
    addDay("ROBROE00", d, day({entry(540, "SMITJOHN")}));
    addDay("JANEDOE0", d + 1, day({entry(540, "SMITJOHN")}));
  }
  // Reads the file with the Python vobject library. The error output is merged in, so a parser
  // failure shows up in the compared text.
  std::string vobjectRead(const std::filesystem::path& p) {
    return runCommand("/usr/bin/python3 -c 'import vobject\nc = vobject.readOne(open(\"" + p.string() +
                      "\", encoding=\"utf-8\").read())\nfor e in c.vevent_list: print(e.summary.value, \"|\", "
                      "e.dtstart.value, \"|\", e.dtend.value)' 2>&1");
  }
};

TEST_F(CalendarFile, APersonsDayBecomesEventsACalendarReaderReads) {
  schedule().setOrder("ByDate");
  // Remembered because collecting the events must leave the table in the order its caller had
  // chosen.
  const size_t order = schedule().orderNumber();
  const auto events = exporting::collectVCalEvents(schedule(), clients(), "JANEDOE0", d, d);
  EXPECT_EQ(schedule().orderNumber(), order) << "the table's order is kept";
  const std::string text = exporting::vcalendarText("Vantrel Appointment Manager", events);
  // Events follow the order in which the entries are stored, so the task at 10:00 comes before the
  // appointment at 9:00. The break is left out, and an empty description gives no DESCRIPTION
  // line. The unknown client leaves an empty name, hence two blanks after "SUMMARY:".
  EXPECT_EQ(text,
            "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nPRODID:Vantrel Appointment Manager\r\n"
            "\r\nBEGIN:VEVENT\r\nSUMMARY: Call the lab\r\nDESCRIPTION:line one line two\r\n"
            "DTSTART:20091221T100000\r\nDTEND:20091221T103000\r\nEND:VEVENT\r\n"
            "\r\nBEGIN:VEVENT\r\nSUMMARY: John Smith (Exam)\r\nDESCRIPTION:Bring card fasting\r\n"
            "DTSTART:20091221T090000\r\nDTEND:20091221T093000\r\nEND:VEVENT\r\n"
            "\r\nBEGIN:VEVENT\r\nSUMMARY: Late\r\n"
            "DTSTART:20091221T230000\r\nDTEND:20091221T233000\r\nEND:VEVENT\r\n"
            "\r\nBEGIN:VEVENT\r\nSUMMARY:  (* Unknown *)\r\nDESCRIPTION:note holding END:VEVENT\r\n"
            "DTSTART:20091221T114000\r\nDTEND:20091221T121000\r\nEND:VEVENT\r\n"
            "\r\nEND:VCALENDAR\r\n");
  const auto path = folder.file("Jane Doe.VCS");
  // An ASSERT, because the next check reads this file.
  ASSERT_TRUE(exporting::writeVCalFile(path, "Vantrel Appointment Manager", events));
  // The summaries keep the blank the file puts after "SUMMARY:".
  EXPECT_EQ(vobjectRead(path),
            " Call the lab | 2009-12-21 10:00:00 | 2009-12-21 10:30:00\n"
            " John Smith (Exam) | 2009-12-21 09:00:00 | 2009-12-21 09:30:00\n"
            " Late | 2009-12-21 23:00:00 | 2009-12-21 23:30:00\n"
            "  (* Unknown *) | 2009-12-21 11:40:00 | 2009-12-21 12:10:00\n");

  // An empty period: the header, an empty line and the end.
  EXPECT_EQ(exporting::vcalendarText("V", exporting::collectVCalEvents(schedule(), clients(), "JANEDOE0", d + 5, d + 9)),
            "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nPRODID:V\r\n\r\nEND:VCALENDAR\r\n");
  // Failure to write is reported as false here and not thrown, unlike the appointment export.
  EXPECT_FALSE(exporting::writeVCalFile(folder.file("no/such/folder/x.VCS"), "V", events));
}

// ---- claims ----

TEST(Claims, CodesMoveUpOnePass) {
  using Codes = std::array<std::string, 4>;
  // The cases pin down a single pass, which does not close every gap: a code behind two empty
  // slots moves up by one, so {"", "", "a", ""} becomes {"", "a", "", ""} and the first slot stays
  // empty.
  struct Case {
    Codes in, out;
  } cases[] = {{{"", "a", "", "b"}, {"a", "b", "", ""}},
               {{"", "", "a", ""}, {"", "a", "", ""}},
               {{"", "", "", "a"}, {"", "", "a", ""}},
               {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
               {{"", "", "", ""}, {"", "", "", ""}}};
  // The case is taken by copy because BUBBLEUP changes the codes in place.
  for (Case c : cases) {
    exporting::BUBBLEUP(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

// The claim line writes its date in the format shared by the process, so whole years are set
// before each test and the American format is put back afterwards.
class ClaimFile : public ::testing::Test {
 protected:
  void SetUp() override { setDateFormat({DateFormat::Order::MonthFirst, true, '/'}); }
  void TearDown() override { setDateFormat(DateFormat::american()); }
  ScratchFolder folder;
};

TEST_F(ClaimFile, TheLineIsOneCsvRecordOfEightFields) {
  // After the pass the codes stand as " v70.0 ", "250.00" and two empty ones. The claim line then
  // trims and capitalises the first to "V70.0".
  std::array<std::string, 4> codes{"", " v70.0 ", "", "250.00"};
  exporting::BUBBLEUP(codes);
  const std::string line =
      exporting::claimLine("SMTH0001", Date::fromYmd(2009, 12, 21), codes, "Follow-up\r\nBring card", "Ann");
  EXPECT_EQ(line, "\"SMTH0001\",12/21/2009,\"V70.0\",\"250.00\",\"\",\"\",\"Follow-up|Bring card\",\"Ann\"\r\n");
  // An empty date leaves nothing between its commas, and quotes inside the text are doubled as CSV
  // requires.
  EXPECT_EQ(exporting::claimLine("X", Date(), {}, "say \"hi\"", "Bo"),
            "\"X\",,\"\",\"\",\"\",\"\",\"say \"\"hi\"\"\",\"Bo\"\r\n");

  std::vector<std::string> traces;
  exporting::ClaimTries tries;
  const auto trace = [&](const std::string& t) { traces.push_back(t); };
  // The first append creates the file and the second finds it there, which the traces tell apart
  // as "Created" and "Updated".
  ASSERT_TRUE(exporting::appendClaimLine(folder.path().string(), line, tries, trace, "Client", "SMTH0001"));
  ASSERT_TRUE(exporting::appendClaimLine(folder.path().string(), exporting::claimLine("X", Date(), {}, "say \"hi\"", "Bo"),
                                         tries, trace, "Client", "X"));
  EXPECT_EQ(traces.front(), "Created " + folder.path().string() + "/Vantrel.AXF for Client Code SMTH0001.");
  EXPECT_EQ(traces.back(), "Updated " + folder.path().string() + "/Vantrel.AXF for Client Code X.");
  // In strict mode Python's reader raises an error on bad quoting. Eight fields in each record
  // show that the commas and quotes came through.
  EXPECT_EQ(runCommand("/usr/bin/python3 -c 'import csv\nfor r in csv.reader(open(\"" +
                       folder.file("Vantrel.AXF").string() + "\", newline=\"\"), strict=True): print(len(r), r[6])'"),
            "8 Follow-up|Bring card\n8 say \"hi\"\n");
}

TEST_F(ClaimFile, MissingFolderAndNoAttemptsFailWithTheirTries) {
  int failed = 0;
  // The callback runs after each failed attempt, so three attempts against a missing folder count
  // to 3, while the trace reports the failure just once.
  exporting::ClaimTries tries{3, [&failed] { ++failed; }};
  std::vector<std::string> traces;
  const auto trace = [&](const std::string& t) { traces.push_back(t); };
  EXPECT_FALSE(exporting::appendClaimLine(folder.file("missing").string(), "x\r\n", tries, trace, "Client", "A"));
  EXPECT_EQ(failed, 3);
  EXPECT_EQ(traces, std::vector<std::string>{"Could Not Update EZClaim File!"});
  // With no attempts allowed the append fails at once, without calling the callback or creating
  // the file.
  tries.attempts = 0;
  failed = 0;
  EXPECT_FALSE(exporting::appendClaimLine(folder.path().string(), "x\r\n", tries, trace, "Client", "A"));
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.file("Vantrel.AXF")));
  tries.attempts = 3;
  // The file path is the folder, a slash and the name, so an empty folder would point at the root
  // of the file system.
  EXPECT_FALSE(exporting::appendClaimLine("", "x\r\n", tries, trace, "Client", "A")) << "never the root folder";
}

// Two child processes append 200 lines each to the same file, and the parent checks that all of
// them arrived whole.
TEST_F(ClaimFile, TwoProcessesAppendingAtOnceLoseNoLine) {
  const std::string dir = folder.path().string();
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    const pid_t pid = ::fork();
    // The child leaves through _exit, so it does not go on to run the rest of the tests or destroy
    // its copy of the fixture. Its exit code tells the parent whether all 200 appends succeeded.
    if (pid == 0) {
      // A process that finds the file taken pauses for a millisecond and tries again; with few
      // attempts it could give up while the other one is writing.
      exporting::ClaimTries tries{1000, [] { ::usleep(1000); }};
      int ok = 0;
      for (int i = 0; i < 200; ++i) {
        const std::string line = "\"P" + std::to_string(p) + "\",," + std::string(60, 'x') + std::to_string(i) + "\r\n";
        ok += exporting::appendClaimLine(dir, line, tries, nullptr, "Client", "P") ? 1 : 0;
      }
      ::_exit(ok == 200 ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Both children must have ended before the file is read, or lines could still be missing.
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string bytes = ScratchFolder::read(folder.file("Vantrel.AXF"));
  size_t lines = 0;
  for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 400u);
  // The numbers 0 to 199 have 10, 90 and 100 members of one, two and three digits, which makes 490
  // bytes per process. With 400 lines of 6 + 60 + 2 bytes the file must hold 27200 + 980 = 28180,
  // so overwritten or torn lines show even if the line count is right.
  EXPECT_EQ(bytes.size(), 400u * (std::string("\"P0\",,").size() + 60 + 2) + 2 * (10 * 1 + 90 * 2 + 100 * 3));
}

}  // namespace
}  // namespace vt::test
