// The appointment editor's rules without a window.

#include "editing/appointment/appointment_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace vt::appt {
namespace {

TEST(ApptTitle, RowTimeAndViewParts) {
  // The time is the day's start plus (row - 1) intervals: row 27 gives 480 + 26 * 15 = 870
  // minutes, or 2:30pm. A start of 1440 wraps round to midnight. View 2 adds the weekday, view 3
  // the person, and view 1 neither.
  struct Case {
    int row, interval, dayStart, view;
    const char* weekday;
    const char* person;
    const char* title;
  };
  for (const Case& c : {
           Case{5, 15, 480, 1, "", "", "  Schedule an Appointment at 9:00am"},
           Case{16, 15, 480, 1, "", "", "  Schedule an Appointment at 11:45am"},
           Case{17, 15, 480, 1, "", "", "  Schedule an Appointment at 12:00pm"},
           Case{27, 15, 480, 2, "Tuesday", "", "  Schedule an Appointment on Tuesday at 2:30pm"},
           Case{1, 30, 1440, 3, "", "Ann Lee", "  Schedule an Appointment for Ann Lee at 12:00am"},
           Case{1, 30, 0, 1, "", "", "  Schedule an Appointment at 12:00am"},
       }) {
    EXPECT_EQ(editorTitle(c.row, c.interval, c.dayStart, c.view, c.weekday, c.person), c.title);
  }
  EXPECT_EQ(editorHeight(0), 315);
  // Two fields add 2 * 25 plus 20 to the base of 315. The extra 20 is left out when there are no
  // fields.
  EXPECT_EQ(editorHeight(2), 385);
}

TEST(ApptTypes, TypeOneAlwaysThenTypesValidForThePerson) {
  // The last member lists the person codes a type is valid for, each closed by a bar, and an empty
  // list admits everybody. The first type names one person yet is still offered to the others.
  std::vector<ApptType> types{{1, "Consult", -1, 20, 50, "SMITH000|"},
                              {2, "Exam", 5, 40, 80, ""},
                              {3, "Review", 7, 20, 0, "JONES000|"},
                              {4, "Call", 0, 0, 0, "SMITH000|JONES000|"}};
  // Puts the type's position before its name, which shows that a line keeps its place in the full
  // list even when types before it are left out.
  auto names = [&](const char* person) {
    std::vector<std::string> out;
    for (const TypeLine& l : typeLines(types, person)) out.push_back(std::to_string(l.position) + l.name);
    return out;
  };
  EXPECT_EQ(names("JONES000"), (std::vector<std::string>{"1Consult", "2Exam", "3Review", "4Call"}));
  EXPECT_EQ(names("OTHER000"), (std::vector<std::string>{"1Consult", "2Exam"}));
  const std::vector<TypeLine> lines = typeLines(types, "SMITH000");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].colour, 5);
  EXPECT_EQ(lines[1].minutes, 40);
  EXPECT_EQ(lines[1].fee, 80);
  // The result is the line's index in the filtered list, not the type's position: the fourth type
  // is at index 2 here. A type that was filtered out gives -1.
  EXPECT_EQ(lineOf(lines, "Call"), 2);
  EXPECT_EQ(lineOf(lines, "Review"), -1);
}

// A positive length marks the first row of a booking; the rows it continues on hold -1, -2 and so
// on.
SlotRecord booked(const char* key, long length = 15) {
  SlotRecord r;
  r.key = key;
  r.length = length;
  return r;
}

TEST(ApptLengths, ButtonsOfferOnlyFreeRowsWithinTheDay) {
  const std::vector<AppointmentLength> lengths{{"15 min", 15}, {"30 min", 30}, {"60 min", 60}, {"Last Appt.", 1440}};
  auto free = [](int n) { return std::vector<SlotRecord>(static_cast<size_t>(n)); };
  struct Case {
    const char* name;
    std::vector<SlotRecord> rows;
    int row;
    long length;
    bool viewOnly;
    std::vector<bool> enabled;
  };
  std::vector<Case> cases;
  {
    auto rows = free(20);
    // Index 6 is row 7. From row 5, 30 minutes need rows 5 and 6 and stay free, while 60 minutes
    // need rows 5 to 8 and run into it.
    rows[6] = booked("SMTH0001");  // two rows below row 5
    cases.push_back({"booked row", rows, 5, 15, false, {true, true, false, false}});
  }
  {
    auto rows = free(20);
    rows[5].closed = true;  // the row below row 5
    cases.push_back({"closed row", rows, 5, 15, false, {true, false, false, false}});
  }
  // From row 18, 60 minutes would need four rows and three are left, yet the button stays enabled:
  // the end of the grid does not block a length, only a taken or closed row does.
  cases.push_back({"grid end", free(20), 18, 15, false, {true, true, true, true}});
  {
    auto rows = free(20);
    // Rows 5 and 6 belong to the appointment being edited and do not block it, so 30 minutes stay
    // enabled. The other client in row 8 rules out 60.
    rows[4] = booked("SMTH0001", 30);
    rows[5] = booked("SMTH0001", -1);
    rows[7] = booked("DOEJ0001");
    cases.push_back({"existing 30-minute booking", rows, 5, 30, false, {true, true, false, false}});
  }
  // In view-only mode just the button of the current length stays enabled, even though the whole
  // grid is free.
  cases.push_back({"view-only", free(20), 5, 30, true, {false, true, false, false}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lengthButtonsEnabled(c.rows, c.row, lengths, c.length, 15, c.viewOnly), c.enabled);
  }
  // A list that does not ascend: every button looks at its own rows.
  auto rows = free(20);
  // Row 8 blocks the 60 minutes listed first, and the shorter length after it must still come out
  // enabled. Stopping at the first blocked button would break this.
  rows[7] = booked("SMTH0001");
  EXPECT_EQ(lengthButtonsEnabled(rows, 5, {{"60", 60}, {"30", 30}}, 15, 15, false), (std::vector<bool>{false, true}));
}

TEST(ApptLengths, TypeLengthSelectsTheFirstButtonThatReachesIt) {
  // The current state passed in below is 60 minutes on button 1. A type of 45 minutes selects the
  // 60-minute button but keeps 45 as the length. If that button is disabled it is still selected,
  // with a clink. At 90 no button is long enough, giving -1 and a clink. A type of 0 minutes
  // leaves the current button and length as they were.
  const std::vector<AppointmentLength> lengths{{"30 min", 30}, {"60 min", 60}};
  struct Case {
    int minutes;
    std::vector<bool> enabled;
    int selected;
    bool clink;
    long length;
  };
  for (const Case& c : {Case{45, {true, false}, 1, true, 45}, Case{45, {true, true}, 1, false, 45},
                        Case{30, {true, true}, 0, false, 30}, Case{90, {true, true}, -1, true, 90},
                        Case{0, {true, true}, 1, false, 60}}) {
    SCOPED_TRACE(c.minutes);
    const TypeLengthChoice r = checkTypeLength(c.minutes, lengths, c.enabled, 60, 1);
    EXPECT_EQ(r.selected, c.selected);
    EXPECT_EQ(r.clink, c.clink);
    EXPECT_EQ(r.length, c.length);
  }
  EXPECT_EQ(rowsFor(45, 15), 3);
  // A length shorter than one slot still takes one row.
  EXPECT_EQ(rowsFor(10, 20), 1);
  // 50 / 20 is 2.5, and the part slot does not get a row of its own.
  EXPECT_EQ(rowsFor(50, 20), 2);
}

// A client table in name order, held in memory.
class FakeClients : public ClientCursor {
 public:
  std::vector<std::pair<std::string, std::string>> rows{
      {"Adams, Amy", "ADAMAMY1"}, {"Smith, John", "SMITJOHN"}, {"Smith, Sue", "SMITSUE1"}, {"Young, Al", "YOUNAL01"}};
  size_t at = 0;  // rows.size() = end
  // Expects the text already in upper case and finds the first name starting with it. A failed
  // search leaves the cursor at the end, which the tests use to recognise a miss.
  bool seekName(std::string_view upper) override {
    for (at = 0; at < rows.size(); ++at) {
      std::string key = rows[at].first;
      std::transform(key.begin(), key.end(), key.begin(), ::toupper);
      if (key.starts_with(upper)) return true;
    }
    return false;
  }
  // Moves one row whatever the size of n; just its sign counts. Going back stops at the first row,
  // while going forward can reach the end position, where no client is current.
  void skip(int n) override {
    if (n < 0)
      at = at == 0 ? 0 : at - 1;
    else
      at = std::min(rows.size(), at + 1);
  }
  bool atEnd() const override { return at >= rows.size(); }
  std::string displayName() override { return atEnd() ? "" : rows[at].first; }
  std::string code() override { return atEnd() ? "" : rows[at].second; }
  // Record numbers start at 1, so 0 can stand for no client. This is the value the search keeps in
  // cargo.
  uint32_t recordNumber() const override { return atEnd() ? 0 : static_cast<uint32_t>(at + 1); }
};

// Types a key the way the field applies it (replacing the marked part) and runs the search.
FindOutcome typeChar(char ch, FindField& f, FakeClients& c) {
  // Cutting at the mark's start drops the completed part of the name, so the new letter follows
  // the letters typed so far.
  f.text = f.text.substr(0, static_cast<size_t>(f.markStart)) + ch;
  f.markStart = static_cast<int>(f.text.size());
  f.markLength = 0;
  return autoFind(FindKey::Char, f, c);
}
FindOutcome backspace(FindField& f, FakeClients& c) {
  // With a marked completion this removes just the marked part, and the search then takes off the
  // last typed letter itself. Without a mark the letter before the cursor is erased here. The mark
  // has to be reset before the search, which sets a new one.
  if (f.markLength > 0)
    f.text = f.text.substr(0, static_cast<size_t>(f.markStart));
  else if (f.markStart > 0)
    f.text.erase(static_cast<size_t>(--f.markStart), 1);
  f.markStart = static_cast<int>(f.text.size());
  f.markLength = 0;
  return autoFind(FindKey::Backspace, f, c);
}

TEST(ApptTypeAhead, CompletesMarksMissesAndRecovers) {
  FakeClients c;
  FindField f;
  FindOutcome o = typeChar('s', f, c);
  EXPECT_EQ(f.text, "Smith, John");
  EXPECT_EQ(f.markStart, 1);
  // One letter was typed and the found name has eleven, so the remaining ten are marked for the
  // next key to replace.
  EXPECT_EQ(f.markLength, 10);
  EXPECT_EQ(o.choice, (ClientChoice{"Smith, John", "SMITJOHN", 2}));
  EXPECT_EQ(f.cargo, 2u);
  typeChar('m', f, c);
  EXPECT_EQ(f.text, "Smith, John");
  EXPECT_EQ(f.markStart, 2);
  // A miss: the letter stays, the field turns to the miss colours, clink; the choice stays.
  o = typeChar('x', f, c);
  EXPECT_EQ(f.text, "Smx");
  EXPECT_TRUE(f.missed);
  EXPECT_TRUE(o.clink);
  EXPECT_FALSE(o.chose);
  EXPECT_TRUE(c.atEnd());
  // The table is now at its end, so cargo is what still remembers the client chosen before the
  // miss.
  EXPECT_EQ(f.cargo, 2u);
  // A second miss is dropped.
  o = typeChar('q', f, c);
  EXPECT_EQ(f.text, "Smx");
  EXPECT_TRUE(o.clink);
  EXPECT_EQ(f.markLength, 0);
  // Backspace removes the unmatched letter and finds the earlier match again.
  o = backspace(f, c);
  EXPECT_EQ(f.text, "Smith, John");
  EXPECT_FALSE(f.missed);
  EXPECT_EQ(f.markStart, 2);
  // Backspace on a matched name removes the last typed letter, not only the completion.
  backspace(f, c);
  // The helper leaves two letters, the search drops the second, and the remaining one finds the
  // same client again with the mark starting at 1.
  EXPECT_EQ(f.text, "Smith, John");
  EXPECT_EQ(f.markStart, 1);
  // Down and Up step through the name order; nothing is marked.
  o = autoFind(FindKey::Down, f, c);
  EXPECT_EQ(f.text, "Smith, Sue");
  EXPECT_EQ(o.choice.code, "SMITSUE1");
  EXPECT_EQ(f.markLength, 0);
  // The three steps go to the second client, then the first, and the last one has nowhere further
  // to go.
  autoFind(FindKey::Up, f, c);
  autoFind(FindKey::Up, f, c);
  autoFind(FindKey::Up, f, c);
  EXPECT_EQ(f.text, "Adams, Amy");  // Up on the first stays on the first
  // Backspace on one character empties the field without a search.
  FindField one{"y", 1, 0, false, 4};
  // Puts the table on a known row, so that an unwanted search would show as a moved cursor.
  c.at = 3;
  backspace(one, c);
  EXPECT_EQ(one.text, "");
  EXPECT_EQ(c.at, 3u);
  // Esc closes the editor.
  EXPECT_TRUE(autoFind(FindKey::Esc, f, c).exit);
}

TEST(ApptTypeAhead, DownPastTheLastLeavesNoClient) {
  FakeClients c;
  FindField f;
  typeChar('y', f, c);
  EXPECT_EQ(f.text, "Young, Al");
  FindOutcome o = autoFind(FindKey::Down, f, c);
  EXPECT_TRUE(c.atEnd());
  // Stepping onto the end position empties both the text and the choice, so the client left behind
  // cannot be booked by mistake.
  EXPECT_EQ(f.text, "");
  EXPECT_EQ(o.choice, ClientChoice{});
  // A miss on a single letter clears the cargo.
  FindField g;
  typeChar('z', g, c);
  EXPECT_TRUE(g.missed);
  // No client had been chosen before this miss, unlike the earlier one where cargo kept its
  // record.
  EXPECT_EQ(g.cargo, 0u);
}

// Stands in for the dialogs and lookups of the save check and notes each call in order, so a test
// can compare the sequence as well as the result. The flags set the answers: cancelAlert and
// declineDouble make their hooks return true, which refuses the save. An empty given means that no
// code could be made.
struct Recorder {
  std::vector<std::string> log;
  bool alertSet = false, cancelAlert = false, declineDouble = false;
  std::optional<std::string> given = "VGTL0003";
  // The hooks hold a pointer to this recorder, so it has to outlive them.
  SaveCheckHooks hooks() {
    SaveCheckHooks h;
    h.click = [this] { log.push_back("click"); };
    h.clink = [this] { log.push_back("clink"); };
    h.focusClient = [this] { log.push_back("focus client"); };
    h.alert = [this](const std::string& t) { log.push_back("alert " + t); };
    h.alertActive = [this](const std::string& code) {
      log.push_back("alert flag " + code);
      return alertSet;
    };
    h.clientAlert = [this] {
      log.push_back("client alert");
      return cancelAlert;
    };
    h.alreadyScheduled = [this](const std::string& code) {
      log.push_back("scan " + code);
      return declineDouble;
    };
    h.giveCode = [this] {
      log.push_back("give code");
      return given;
    };
    return h;
  }
};

TEST(ApptChecks, OrderAndFirstRefusal) {
  // The input that passes every check; each case below changes a copy of it.
  SaveCheckInput ok;
  ok.clientText = "Smith, John";
  ok.clientCode = "SMITJOHN";
  ok.typeText = "Consult";
  ok.selectedLength = 1;
  struct Case {
    const char* name;
    std::function<void(SaveCheckInput&, Recorder&)> setup;
    bool result;
    std::vector<std::string> log;
  };
  const std::string nameAlert = "alert A Client Name is Required|to Schedule an Appointment!";
  // The logs fix the order: click, client, purpose, code, alert flag, double booking, length. The
  // first refusal ends the run, so nothing later appears in the log. A code is given only after
  // the purpose is known, so a refused save does not hand one out. Having no length selected
  // passes, whereas a selected but disabled one is refused.
  std::vector<Case> cases{
      {"all pass", [](SaveCheckInput&, Recorder&) {}, true, {"click", "alert flag SMITJOHN", "scan SMITJOHN"}},
      {"empty name", [](SaveCheckInput& i, Recorder&) { i.clientText.clear(); }, false, {"click", nameAlert}},
      {"fixed client with an empty display", [](SaveCheckInput& i, Recorder&) { i.clientFixed = true; i.clientText.clear(); i.newBooking = false; },
       true, {"click", "alert flag SMITJOHN"}},
      {"after a miss", [](SaveCheckInput& i, Recorder&) { i.clientAtEnd = true; }, false, {"click", "clink", "focus client"}},
      {"empty code after a cancelled add", [](SaveCheckInput& i, Recorder&) { i.clientCode.clear(); }, false, {"click", nameAlert}},
      // A client on file without a code is given one once the type is there, and checked with it.
      {"a client without a code", [](SaveCheckInput& i, Recorder&) { i.clientCode.clear(); i.clientOnFile = true; }, true,
       {"click", "give code", "alert flag VGTL0003", "scan VGTL0003"}},
      {"no code could be given", [](SaveCheckInput& i, Recorder& r) { i.clientCode.clear(); i.clientOnFile = true; r.given.reset(); },
       false, {"click", "give code"}},
      {"without a type no code is given",
       [](SaveCheckInput& i, Recorder&) { i.clientCode.clear(); i.clientOnFile = true; i.typeText.clear(); }, false,
       {"click", "alert An Appointment Purpose is Required to Schedule an Appointment!"}},
      {"empty type", [](SaveCheckInput& i, Recorder&) { i.typeText.clear(); }, false,
       {"click", "alert An Appointment Purpose is Required to Schedule an Appointment!"}},
      {"alert cancelled", [](SaveCheckInput&, Recorder& r) { r.alertSet = r.cancelAlert = true; }, false,
       {"click", "alert flag SMITJOHN", "client alert"}},
      {"alert ignored, then the scan", [](SaveCheckInput&, Recorder& r) { r.alertSet = true; }, true,
       {"click", "alert flag SMITJOHN", "client alert", "scan SMITJOHN"}},
      {"double booking declined", [](SaveCheckInput&, Recorder& r) { r.declineDouble = true; }, false,
       {"click", "alert flag SMITJOHN", "scan SMITJOHN"}},
      {"a changed appointment never asks", [](SaveCheckInput& i, Recorder& r) { i.newBooking = false; r.declineDouble = true; },
       true, {"click", "alert flag SMITJOHN"}},
      {"warning off", [](SaveCheckInput& i, Recorder& r) { i.doubleBookWarning = false; r.declineDouble = true; }, true,
       {"click", "alert flag SMITJOHN"}},
      {"length not available", [](SaveCheckInput& i, Recorder&) { i.selectedEnabled = false; }, false,
       {"click", "alert flag SMITJOHN", "scan SMITJOHN", "alert " + std::string(kLengthNotAvailableText)}},
      {"no length selected", [](SaveCheckInput& i, Recorder&) { i.selectedLength = -1; i.selectedEnabled = false; }, true,
       {"click", "alert flag SMITJOHN", "scan SMITJOHN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveCheckInput in = ok;
    // A new recorder for each case, so no answers or log lines carry over.
    Recorder r;
    c.setup(in, r);
    EXPECT_EQ(okToSave(in, r.hooks(), "Client", "Purpose", true), c.result);
    EXPECT_EQ(r.log, c.log);
  }
  // A table without the alert fields never asks for the flag.
  Recorder r;
  r.alertSet = r.cancelAlert = true;
  // The recorder would cancel if it were asked, so a true result proves that the alert was
  // skipped.
  EXPECT_TRUE(okToSave(ok, r.hooks(), "Client", "Purpose", false));
}

class FakeDays : public DayScan {
 public:
  std::vector<std::tuple<Date, std::string, std::string>> days;  // in date order
  // Hands over the days from the given date on until the callback returns false. The list is not
  // sorted here, so it must be filled in date order.
  void daysFrom(Date from, const std::function<bool(Date, std::string_view, std::string_view)>& fn) override {
    for (const auto& [d, p, t] : days)
      if (d >= from && !fn(d, p, t)) return;
  }
};

TEST(ApptDoubleBooking, WindowFromTodayBothEndsIncluded) {
  const Date today = Date::fromYmd(2026, 12, 12);
  // Puts one day at the given distance from today and searches 60 days ahead. Distances 0 and 60
  // are found, 61 and -1 are not.
  auto scan = [&](long offset, const std::string& text) {
    FakeDays days;
    days.days.push_back({today + offset, "ANNLEE00", text});
    return findScheduled(days, "SMITJOHN", today, 60);
  };
  // The literal is split after a separator that a digit follows, because a hex escape takes in as
  // many hex digits as it finds and would swallow the digit.
  const std::string entry = "540\xB3SMITJOHN\xB3" "1\xB3" "20\xB3\xB3\xB3\xB3\xB3\xB3";
  EXPECT_TRUE(scan(0, entry).found);
  EXPECT_TRUE(scan(60, entry).found);
  EXPECT_FALSE(scan(61, entry).found);
  EXPECT_FALSE(scan(-1, entry).found);
  // A code standing only in another entry's notes counts too.
  EXPECT_TRUE(scan(3, "540\xB3OTHER001\xB3" "1\xB3" "20\xB3see SMITJOHN\xB3\xB3\xB3\xB3\xB3").found);
  // An empty code finds nothing.
  FakeDays days;
  days.days.push_back({today, "ANNLEE00", entry});
  // The code is looked for anywhere in the day's text, and an empty one is contained in any text,
  // so it needs its own refusal.
  EXPECT_FALSE(findScheduled(days, "", today, 60).found);
  const ScheduledHit hit = scan(3, entry);
  EXPECT_EQ(hit.personCode, "ANNLEE00");
  // The bars separate the lines of the message. The hit lies three days after a Saturday, hence
  // the weekday.
  EXPECT_EQ(alreadyScheduledText("John Smith", hit.date, "Ann Lee"),
            "John Smith|already has an appointment on|Tuesday, " + DTOC(hit.date) + " with|Ann Lee");
}

TEST(ApptWriter, NumToChar) {
  // The text has no padding and no trailing zeros, and a fraction below one keeps its leading
  // zero, also after a minus sign.
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{12.5, "12.5"}, Case{100, "100"}, Case{0, "0"}, Case{-3.25, "-3.25"},
                        Case{0.0001, "0.0001"}, Case{7, "7"}, Case{7.05, "7.05"}, Case{-0.5, "-0.5"}}) {
    EXPECT_EQ(numToChar(c.value), c.text);
  }
}

// Ten rows of 15 minutes from 8:00am. Type 2 is the one the booking test writes, and its name
// appears in the tag row.
ColumnSettings grid() {
  ColumnSettings s;
  s.interval = 15;
  s.dayStart = 480;
  s.rowCount = 10;
  s.apptTypes = {{1, "Consult", -1, 15, 0, ""}, {2, "Exam", 5, 45, 0, ""}};
  s.showDurations = true;
  return s;
}

TEST(ApptWriter, RowsOfABooking) {
  const ColumnSettings cs = grid();
  // The name and the date are joined by one separator character. The expected literal is split so
  // that the date's digits do not run into the hex escape.
  const std::string stamp = bookedBy("ann", "12/12/2026");
  EXPECT_EQ(stamp, "ann\x92" "12/12/2026");
  struct Case {
    const char* name;
    bool confirmations, durations, tags;
    long length;
    int row;
    std::vector<std::string> texts;  // display texts of rows row.. row+3
    std::vector<long> lengths;
  };
  // 45 minutes fill 45 / 15 = 3 rows: the first holds the length, the next two -1 and -2. The
  // third row carries the type's name, with the duration before it if durations are on, and stays
  // blank if tags are off as well. At the grid's end 60 minutes get just the two rows left, but
  // the first row still stores 60. 10 minutes take one row.
  for (const Case& c : {
           Case{"one row, confirmations", true, true, false, 15, 2, {"*Smith, John", " ", " ", " "}, {15, 0, 0, 0}},
           Case{"one row, no confirmations", false, true, false, 15, 2, {" Smith, John", " ", " ", " "}, {15, 0, 0, 0}},
           Case{"three rows with durations", false, true, false, 45, 2, {" Smith, John", " ", " 0:45 Exam", " "}, {45, -1, -2, 0}},
           Case{"three rows, tags off", false, false, false, 45, 2, {" Smith, John", " ", " ", " "}, {45, -1, -2, 0}},
           Case{"three rows with type tags", false, false, true, 45, 2, {" Smith, John", " ", " Exam", " "}, {45, -1, -2, 0}},
           Case{"cut at the grid's end", false, true, false, 60, 9, {" Smith, John", " "}, {60, -1}},
           Case{"a length not a whole number of slots", false, true, false, 10, 2, {" Smith, John", " "}, {10, 0}},
       }) {
    SCOPED_TRACE(c.name);
    std::vector<SlotRecord> rows(10);
    ColumnSettings columnSettings = cs;
    // The durations switch exists both in the column settings and in the writer options, so the
    // test sets both alike.
    columnSettings.showDurations = c.durations;
    WriterOptions w;
    w.column = &columnSettings;
    w.showConfirmations = c.confirmations;
    w.showDurations = c.durations;
    w.showApptTags = c.tags;
    Booking b{{"Smith, John", "SMITJOHN"}, 2, c.length, "  Bring the forms\xAE now \xB3 ", " ", stamp};
    EXPECT_TRUE(saveApptData(rows, c.row, b, w));
    // The expected list is shorter for the case at the grid's end, which keeps the index inside
    // the ten rows.
    for (size_t k = 0; k < c.texts.size(); ++k) {
      const SlotRecord& r = rows[static_cast<size_t>(c.row - 1) + k];
      EXPECT_EQ(r.text, c.texts[k]) << k;
      EXPECT_EQ(r.length, c.lengths[k]) << k;
      // Every row of the block carries the client's code, not just the first; rows after the block
      // stay without one.
      if (c.lengths[k] != 0) {
        EXPECT_EQ(r.key, "SMITJOHN");
      }
      if (c.lengths[k] == 0 && k > 0) {
        EXPECT_EQ(r.key, "");
      }
    }
    const SlotRecord& first = rows[static_cast<size_t>(c.row - 1)];
    // The two leading blanks are dropped while those at the end stay, so the last separator and
    // the blanks around it leave three.
    EXPECT_EQ(first.notes, "Bring the forms  now   ");  // separators become blanks
    EXPECT_EQ(first.bookedBy, stamp);
    EXPECT_EQ(first.typeIndex, 2);
    EXPECT_EQ(first.customValues, " ");
    EXPECT_TRUE(rows[0].key.empty());  // rows above are untouched
  }
}

TEST(ApptWriter, ChangeKeepsStatusAndFreesAShorterBlock) {
  const ColumnSettings cs = grid();
  std::vector<SlotRecord> rows(10);
  // An existing 60-minute booking in rows 3 to 6, holding 60, -1, -2 and -3.
  for (int k = 0; k < 4; ++k) {
    rows[static_cast<size_t>(2 + k)].key = "SMITJOHN";
    rows[static_cast<size_t>(2 + k)].length = k == 0 ? 60 : -k;
  }
  rows[2].bookedBy = "bob\x92" "01/02/2026";
  rows[2].statusBy = "carl";
  rows[2].statusCode = "3";
  rows[2].colours = {5, 6};
  rows[6] = booked("DOEJ0001", 15);
  WriterOptions w;
  w.column = &cs;
  w.showConfirmations = true;
  // A shorter booking of another type with a different stamp. The stamp, status and colours
  // already in the row must win over the new ones.
  Booking b{{"Smith, John", "SMITJOHN"}, 1, 30, "", " ", "ann\x92" "12/12/2026"};
  saveApptData(rows, 3, b, w);
  EXPECT_EQ(rows[2].text, " Smith, John");  // a status was set: no confirmation mark
  EXPECT_EQ(rows[2].bookedBy, "bob\x92" "01/02/2026");
  EXPECT_EQ(rows[2].statusBy, "carl");
  EXPECT_EQ(rows[2].statusCode, "3");
  EXPECT_EQ(rows[2].colours, (ColourPair{5, 6}));
  EXPECT_EQ(rows[3].length, -1);
  // 30 minutes need rows 3 and 4, so the old rows 5 and 6 go back to empty records. Without this
  // they would still point to a booking that no longer reaches them.
  EXPECT_EQ(rows[4], SlotRecord{});
  EXPECT_EQ(rows[5], SlotRecord{});
  EXPECT_EQ(rows[6].key, "DOEJ0001");  // the next item stops the freeing
}

}  // namespace
}  // namespace vt::appt
