// The pure parts of the reminders, the confirmation request and the announcements: times, dates,
// greetings, templates, titles, the address test and the blind-copy blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "app/settings_text.h"
#include "core/date.h"
#include "core/xstring.h"
#include "mail/appointment_time.h"
#include "mail/mail_text.h"
#include "mail/reminder_list.h"
#include "mail/reminder_text.h"
#include "scratch_folder.h"

namespace vt::test {
namespace {

TEST(AppointmentStartTime, TwelveHourClockWithTheNextMorning) {
  const std::pair<long, const char*> cases[] = {
      {0, "12:00am"},    {59, "12:59am"},   {60, "1:00am"},   {545, "9:05am"},   {719, "11:59am"},
      {720, "12:00pm"},  {780, "1:00pm"},   {1439, "11:59pm"}, {1440, "12:00am"}, {1500, "1:00am"},
      {2159, "11:59am"}, {2160, "12:00am"}, {-5, "12:00am"}};
  for (const auto& [minutes, text] : cases) EXPECT_EQ(APPOINTMENTSTARTTIME(minutes), text) << minutes;
}

TEST(ReminderRange, TwoWeeksFromTheSundayTwoWeeksAfterTheComingOne) {
  // Every weekday from Monday 21 Dec 2009 to Sunday 27 Dec 2009 (that Sunday is the coming one).
  for (int d = 21; d <= 27; ++d) {
    const ReminderRange r = defaultReminderRange(Date::fromYmd(2009, 12, d));
    EXPECT_EQ(r.from, Date::fromYmd(2010, 1, 10)) << d;
    EXPECT_EQ(r.to, Date::fromYmd(2010, 1, 23)) << d;
  }
  EXPECT_EQ(defaultReminderRange(Date::fromYmd(2009, 12, 28)).from, Date::fromYmd(2010, 1, 17));
}

TEST(ReminderDates, FieldChecks) {
  const Date today = Date::fromYmd(2009, 12, 21);
  const Date jan10 = Date::fromYmd(2010, 1, 10), jan23 = Date::fromYmd(2010, 1, 23);
  struct Case {
    ReminderField field;
    Date from, to;
    bool accepted;
    Date to_after;
    bool start;
  };
  const Case cases[] = {
      {ReminderField::From, today - 1, jan23, false, jan23, true},            // before today
      {ReminderField::From, today, jan23, true, jan23, true},                 // today
      {ReminderField::From, Date::fromYmd(2010, 2, 1), jan23, true, Date::fromYmd(2010, 2, 14), true},
      {ReminderField::From, Date(), jan23, false, jan23, false},              // emptied From
      {ReminderField::From, jan10, Date(), true, jan23, true},                // an empty To follows the From
      {ReminderField::To, jan10, jan10 - 1, false, jan10 - 1, true},          // To before From
      {ReminderField::To, jan10, jan10, true, jan10, true},
      {ReminderField::To, jan10, Date(), false, Date(), false},               // emptied To
  };
  for (const Case& c : cases) {
    const ReminderDateCheck check = checkReminderDates(c.field, c.from, c.to, today);
    EXPECT_EQ(check.accepted, c.accepted) << DTOS(c.from) << " " << DTOS(c.to);
    EXPECT_EQ(check.to, c.to_after) << DTOS(c.from) << " " << DTOS(c.to);
    if (check.accepted) {
      EXPECT_EQ(check.startEnabled, c.start) << DTOS(c.from) << " " << DTOS(c.to);
    }
  }
}

TEST(ReminderGreeting, FirstNameUnlessNoLastName) {
  EXPECT_EQ(reminderGreeting("John Q.", "Public"), "John");
  EXPECT_EQ(reminderGreeting("  Mary Ann ", "Lee"), "Mary Ann");
  EXPECT_EQ(reminderGreeting("J.", "Lee"), "");
  EXPECT_EQ(reminderGreeting("John", "  "), "");
}

TEST(MailTemplate, CutAtNotesAndFilledInOnePass) {
  EXPECT_EQ(cutMailTemplate("Hello /* notes\nmore */ after"), "Hello ");
  EXPECT_EQ(cutMailTemplate("/* all notes"), "");
  ReminderValues v{"Ann", "Monday,  January 11, 2010", "8:40am", "Jane Doe", "Downtown office"};
  const auto field = [](int n) { return n == 3 ? std::string("* Error *") : "F" + std::to_string(n); };
  EXPECT_EQ(fillMailTemplate("%FIRSTNAME, %APPTDATE at %APPTTIME with %APPTWITH in our %APPTLOC.", v, field, false),
            "Ann, Monday,  January 11, 2010 at 8:40am with Jane Doe in our Downtown office.");
  EXPECT_EQ(fillMailTemplate("%CLIENTFIELD12 %CLIENTFIELD1 %CLIENTFIELD15%CLIENTFIELD3 %CLIENTFIELD x%", v, field, false),
            "F12 F1 F15* Error * %CLIENTFIELD x%");
  EXPECT_EQ(fillMailTemplate("%CLIENTFIELD16", v, field, false), "F1" "6");
  // A value that looks like a placeholder stays as it is; in HTML every value is escaped.
  v.firstName = "%APPTDATE <b>&";
  EXPECT_EQ(fillMailTemplate("Dear %FIRSTNAME", v, field, false), "Dear %APPTDATE <b>&");
  EXPECT_EQ(fillMailTemplate("<p>Dear %FIRSTNAME", v, field, true), "<p>Dear %APPTDATE &lt;b&gt;&amp;");
  EXPECT_EQ(fillMailTemplate("%firstname", v, field, false), "%firstname");
}

TEST(MailTemplate, LocationWording) {
  EXPECT_EQ(locationWording("Main Office"), "Main Office");
  EXPECT_EQ(locationWording("Downtown"), "Downtown office");
  EXPECT_EQ(locationWording("back OFFICE"), "back OFFICE");
  EXPECT_EQ(locationWording("* Unknown *"), "* Unknown * office");
}

TEST(MailFiles, Utf8AsItStandsElseWindows1252) {
  ScratchFolder dir;
  std::ofstream(dir.file("utf8.txt"), std::ios::binary) << "Caf\xC3\xA9 \xE2\x82\xAC";
  std::ofstream(dir.file("ansi.txt"), std::ios::binary) << "Caf\xE9 \x80 \x96";
  EXPECT_EQ(readMailFile(dir.file("utf8.txt")), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(readMailFile(dir.file("ansi.txt")), "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93");
  EXPECT_EQ(readMailFile(dir.file("missing.txt")), std::nullopt);
}

TEST(Announcements, AddressTestInAndOut) {
  struct Case {
    const char* in;
    bool valid;
    const char* out;
  };
  const Case cases[] = {{" Ann@X.ORG ", true, "ann@x.org"},   {"ann.lee@example", false, "ann.lee@example"},
                        {"a@b@c.org", false, "a@b@c.org"},     {"a@@b.org", true, "a@@b.org"},
                        {"ann.example.org", false, ""},       {"   ", false, ""}};
  for (const Case& c : cases) {
    std::string address = c.in;
    EXPECT_EQ(ISVALIDEMAIL(&address), c.valid) << c.in;
    if (*c.out) {
      EXPECT_EQ(address, c.out) << c.in;
    }
  }
  // What a mailing uses: one bare address.
  EXPECT_EQ(usableMailAddress(" Ann@X.ORG "), "ann@x.org");
  EXPECT_EQ(usableMailAddress("a@@b.org"), std::nullopt);
  EXPECT_EQ(usableMailAddress("ann@x.org;bob@y.org"), std::nullopt);
  EXPECT_EQ(usableMailAddress("Ann <ann@x.org>"), std::nullopt);
  EXPECT_EQ(usableMailAddress(""), std::nullopt);
}

// What the office wrote in HTML: told apart from text with angle brackets of its own; made into the
// text a reader of plain text sees, each link's address after its words; its depth counted as a
// browser nests it.
TEST(MailHtml, MarkupLinksAndDepth) {
  const std::pair<const char*, bool> markup[] = {
      {"Dear %FIRSTNAME,\r\nSee you at %APPTTIME.", false},
      {"Acme <Ins> & a < b > c", false},
      {"<p>Dear %FIRSTNAME,</p>", true},
      {"Dear %FIRSTNAME,<br>See you", true},
      {"<HTML><BODY>Hi", true},
      {"<!-- a note -->Hi", true},
      {"<!DOCTYPE html>Hi", true},
      {"See <a href=\"https://x.example\">us</a>", true},
  };
  for (const auto& [text, html] : markup) EXPECT_EQ(holdsHtmlMarkup(text), html) << text;

  const std::pair<const char*, const char*> plain[] = {
      {"<p>See <a href=\"https://x.example/menu\">our menu</a>.</p>", "See our menu <https://x.example/menu>."},
      {"<a href=\"https://x.example\">https://x.example</a>", "https://x.example"},
      {"<a href=\"mailto:desk@x.example\">desk@x.example</a>", "desk@x.example"},
      {"<a href=\"mailto:desk@x.example\">write to us</a>", "write to us <desk@x.example>"},
      {"<a href=\"#top\">Top</a>", "Top"},
      {"<a href=\"https://x.example/a\"><b>bold</b> link</a> and <a href=\"https://x.example/b\">b</a>",
       "bold link <https://x.example/a> and b <https://x.example/b>"},
      {"<p>Caf\xC3\xA9 opens</p><p>at nine</p>", "Caf\xC3\xA9 opens\nat nine"},
  };
  for (const auto& [html, text] : plain) EXPECT_EQ(htmlPlainText(html), text) << html;

  const auto nested = [](const char* tag, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += std::string("<") + tag + ">";
    t += "x";
    for (int i = 0; i < n; ++i) t += std::string("</") + tag + ">";
    return t;
  };
  // Tags that nest without their ends: the toolkit puts a list inside the item before it, a
  // division inside a paragraph, a table inside a cell.
  const auto repeated = [](const std::string& tags, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += tags;
    return t + "x";
  };
  const std::pair<std::string, int> depths[] = {
      {"<p>a<p>b<p>c", 1},
      {"<ul><li>a<li>b</ul><ul><li>c</ul>", 2},
      {"<br><br/><img src=\"a>b\"><hr>", 0},
      {"<div><span>a</div><div>b</div>", 2},  // an end tag closes what is open inside it
      {"<style>div { }<div><div></style><b>x</b>", 1},
      {"<!-- <div><div> --><b>x</b>", 1},
      {nested("div", 400), 400},
      {nested("div", 10000), 401},  // counted no further than the limit and one
      {nested("blockquote", 100000), 401},
      {repeated("<ul><li>", 3), 6},
      {repeated("<ul><li>", 20000), 401},
      {repeated("<p><div>", 20000), 401},
      {repeated("<dl><dd>", 20000), 401},
      {repeated("<table><tr><td>", 20000), 401},
      {repeated("<tr><td>", 20000), 3},  // each row goes out to the one table made for the first
      {"<table><tr><td>a<td>b<tr><td>c</table>", 3},
      {"<p><b>a<p>b", 2},  // a paragraph ends the one its line stands in
  };
  for (const auto& [html, depth] : depths) EXPECT_EQ(htmlNestingDepth(html, kHtmlNestingLimit), depth) << html.substr(0, 60);

  // A page nested deeper than the limit is flattened, not read: at once, its text kept.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(htmlPlainText(nested("div", 20000)), "x");
  EXPECT_EQ(htmlPlainText(repeated("<ul><li>", 20000)), "x");
  // A text full of "<" that opens no tag is looked at once, not once for every "<".
  std::string brackets;
  for (int i = 0; i < 100000; ++i) brackets += "<q </q ";
  EXPECT_FALSE(holdsHtmlMarkup(brackets));
  EXPECT_EQ(htmlNestingDepth("<style>" + brackets, kHtmlNestingLimit), 0);  // a style's text is no markup
  EXPECT_EQ(htmlPlainText("<p>one</p>" + nested("b", 500) + "<p>two"), "one\nx\ntwo");
  // Linear, these take a few seconds at most on a loaded machine under the sanitizers; read the
  // way the toolkit nests them, or once for every "<", they took many minutes here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST(Announcements, TitlesAndBlocksOfFifty) {
  EXPECT_EQ(announcementTitle("/data/Announcements/Spring News (draft).HTM"), "Spring News");
  EXPECT_EQ(announcementTitle("Closed.Dec.TXT"), "Closed");
  std::vector<std::string> addresses;
  for (int i = 0; i < 51; ++i) addresses.push_back("c" + std::to_string(i) + "@x.org");
  const auto fifty = broadcastRecipientTexts("t@x.org", {addresses.begin(), addresses.begin() + 50});
  ASSERT_EQ(fifty.size(), 1u);
  EXPECT_EQ(fifty[0].rfind("t@x.org;BCC:c0@x.org;BCC:c1@x.org", 0), 0u);
  EXPECT_EQ(fifty[0].find("c50@"), std::string::npos);
  const auto more = broadcastRecipientTexts("t@x.org", addresses);
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(more[1], "t@x.org;BCC:c50@x.org");
  EXPECT_TRUE(broadcastRecipientTexts("t@x.org", {}).empty());
  EXPECT_EQ(broadcastRecipientTexts("", {"a@x.org", "a@x.org"}), std::vector<std::string>{";BCC:a@x.org;BCC:a@x.org"});
}

}  // namespace
}  // namespace vt::test
