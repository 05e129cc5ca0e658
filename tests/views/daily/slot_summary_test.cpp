// The slot summary's texts and its window.
#include "views/common/ui/slot_summary.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTextEdit>

#include "app/prefs.h"
#include "app/services.h"
#include "ui/common/common_services.h"
#include "views/common/schedule_column.h"
#include "views/common/ui/slot_summary_window.h"

namespace vt {
namespace {

// Compares the summary texts character by character, line ends and padding included, then checks
// the window that shows them. SummaryTest calls the text functions directly with a ClientRecord
// and Settings filled by hand. SummaryWindowTest needs the common services installed first; it
// collects alerts in a list and drives the window through summaryHooks, whose shown callback
// presses the keys while the window is up.
const std::string CRLF = "\r\n";
const std::string kLine(62, '-');

struct SummaryTest : ::testing::Test {
  Settings s;
  ClientRecord c;
  void SetUp() override {
    c.clientId = "SMTH0001";
    // Padded with blanks like a fixed-width table field; the summary must trim them to give "John
    // Smith".
    c.firstName = "John      ";
    c.lastName = "Smith                    ";
  }
  std::string summary(const std::string& status = "", const std::string& statusBy = "", const std::string& notes = "",
                      const std::string& custom = "") {
    // CLIENT_SUMMARY takes statusBy before status, the reverse of this helper's own order.
    return CLIENT_SUMMARY(c, s, "desk1", "Consultation", statusBy, status, notes, custom);
  }
};

TEST_F(SummaryTest, ClientWithOnlyANameAndTheFullerLines) {
  // Empty address, phone, e-mail and spouse fields leave no line behind, not even a label.
  EXPECT_EQ(summary(), CRLF + "John Smith" + CRLF + kLine + CRLF + "Type:  Consultation" + CRLF + "Booked By:  desk1" + CRLF);

  c.address1 = "1 Main St";
  c.city = "Springfield";
  c.state = "IL";
  c.zipCode = "627011234";
  c.dayPhone = "5551234567";
  c.email = "john@example.com  ";
  c.spouseFirst = "Jane";
  c.spouseLast = "Smith";
  s.Show_Client_Codes = true;
  s.Show_Dispositions = true;
  // Two entries share number 5, and the summary prints a Status line for both.
  s.aDispositions = {{5, "Paid", -1}, {5, "Billed", -1}};
  std::string t = summary(" 5", "ann", "call back");
  EXPECT_EQ(t, CRLF + "ClientCode:  SMTH-0001" + CRLF + "John Smith" + CRLF + "1 Main St" + CRLF +
                   "Springfield, IL  62701-1234" + CRLF + "Home Phone:  (555) 123-4567" + CRLF +
                   "E-Mail:  john@example.com" + CRLF + kLine + CRLF + "Spouse:  Jane Smith" + CRLF + kLine + CRLF + "Type:  Consultation" +
                   CRLF + "Booked By:  desk1" + CRLF + "Status:  Paid" + CRLF + "Status:  Billed" + CRLF +
                   "Confirmed By:  ann" + CRLF + kLine + CRLF + "call back" + CRLF);
  std::string claimed = summary("\xE8", "bob");
  EXPECT_NE(claimed.find("Status:  Submitted to EZClaim" + CRLF + "Submitted By:  bob"), std::string::npos);
  // With code F the confirming name follows Booked By directly, with no Status line between.
  EXPECT_NE(summary("F", "ann").find("Booked By:  desk1" + CRLF + "Confirmed By:  ann"), std::string::npos);
  EXPECT_EQ(summary("", "", " \r\n ").find(kLine + CRLF + " "), std::string::npos) << "blank notes: no notes section";
}

TEST_F(SummaryTest, AppointmentFieldsAndFormatters) {
  s.aApptFields = {{1, "Referral", "C", "", {}, "", "", "", "", 0},
                   {2, "Level", "M", "!Low", {}, "High", "", "", "", 0},
                   {3, "Room", "C", "", {}, "", "", "", "", 0}};
  // \xDB parts the values in field order: "Dr. Who", "2" and an empty one for Room. It is written
  // as a character of its own because a hex escape in a string would also swallow the digit 2.
  std::string custom = std::string("Dr. Who") + '\xDB' + "2" + '\xDB';
  std::string t = summary("", "", "", custom);
  EXPECT_NE(t.find(kLine + CRLF + "Referral:  Dr. Who" + CRLF + "Level:  High" + CRLF + "Room:  " + CRLF + kLine), std::string::npos) << t;
  // A choice field stores the option's position counted from 1: 1 gives Low, 2 gives High, 0 gives
  // nothing and 9, past the list, gives the error text.
  EXPECT_EQ(APPTFIELDSTRING(std::string("x") + '\xDB' + "1", 2, s), "Level:  Low");
  EXPECT_EQ(APPTFIELDSTRING(std::string("x") + '\xDB' + "0", 2, s), "Level:  ");
  EXPECT_EQ(APPTFIELDSTRING(std::string("x") + '\xDB' + "9", 2, s), "Level:  * Error *");

  s.cSpouseDate = "Anniversary";
  EXPECT_EQ(SPOUSEFIELD(c, s, 0), "");
  // With the last argument true the label appears even when no date is stored; with no label set,
  // the result is empty either way.
  EXPECT_EQ(SPOUSEFIELD(c, s, 3, true), "Anniversary:  ");
  s.cSpouseDate.clear();
  EXPECT_EQ(SPOUSEFIELD(c, s, 3, true), "");
  // The first entry supplies the label for spouse field 1.
  s.aSpouseFields = {{"Partner", "", "C"}};
  c.spouseFirst = "Pat  ";
  EXPECT_EQ(SPOUSEFIELD(c, s, 1, true), "Partner:  Pat");
  EXPECT_EQ(SPOUSEFIELDSTRING(c, s), CRLF + "Partner:  Pat");
  c.email = "john@example.com";
  EXPECT_EQ(EMAILADDRESS(c, s, false), "john@example.com");
  EXPECT_EQ(EMAILADDRESS(c, s), "E-Mail:  john@example.com");
}

TEST_F(SummaryTest, TaskTextWrapsTitleAndHeightsFollowTheLines) {
  // \xF7 ends the title; what follows it goes below the first dashed line.
  std::string notes = std::string("Call the insurance company about the claim") + '\xF7' + "Ask for Pat";
  std::string t = TASK_SUMMARY(notes, "ann");
  std::string B = CRLF + "  ";
  // Title and notes are filled to 30 characters. "Call the insurance company" has 26, and " about"
  // would make it 32, so the title wraps there.
  EXPECT_EQ(t, B + "Call the insurance company    " + B + "about the claim               " + B + kLine + CRLF +
                   "Ask for Pat                   " + B + kLine + CRLF + "Booked By: ann" + B);
  // Without \xF7 there is no notes part, and only one dashed line.
  EXPECT_EQ(TASK_SUMMARY("Short", "ann"), B + "Short                         " + B + kLine + CRLF + "Booked By: ann" + B);

  // The values fit 18 a line between 250 and 450: 13 lines would need 234 and get 250, 14 need
  // 252, and from 25 lines on the height stays at 450.
  EXPECT_EQ(summaryHeight(1), 250);
  EXPECT_EQ(summaryHeight(13), 250);
  EXPECT_EQ(summaryHeight(14), 252);
  EXPECT_EQ(summaryHeight(24), 432);
  EXPECT_EQ(summaryHeight(25), 450);
  EXPECT_EQ(summaryHeight(60), 450);
}

struct SummaryWindowTest : ::testing::Test {
  std::vector<std::string> alerts;
  void SetUp() override {
    installCommonServices(nullptr);
    installSettings(Settings{});
    prefs().Play_Sounds = false;
    // Set after installCommonServices, since it replaces a member of the services installed there;
    // alerts land in the list and wait for nobody.
    commonServices().alertBox = [this](const AlertRequest& r) { alerts.push_back(r.text); };
  }
  void TearDown() override {
    // The hooks hold references to a test's local variables, so they must not outlast that test.
    summaryHooks() = {};
    uninstallCommonServices();
    prefs().Play_Sounds = true;
  }
};

TEST_F(SummaryWindowTest, MissingClientFreeRowAndBreak) {
  SummaryContent content;
  // A client lookup that finds nobody.
  auto none = [](std::string_view, ClientRecord&) { return false; };
  SlotRecord slot;
  EXPECT_FALSE(summaryContent(nullptr, slot, content, none));
  slot.key = "%Break01";
  EXPECT_FALSE(summaryContent(nullptr, slot, content, none));
  // A free row and a break fail silently; only a client's id that cannot be found raises an alert.
  EXPECT_TRUE(alerts.empty());
  slot.key = "ABCD0001";
  EXPECT_FALSE(summaryContent(nullptr, slot, content, none));
  EXPECT_EQ(alerts, (std::vector<std::string>{"Can't Locate Record for Client #ABCD0001"}));
  slot.key = "%Task005";
  slot.notes = "Order paper";
  // A task succeeds with the same lookup, since its text needs no client record.
  ASSERT_TRUE(summaryContent(nullptr, slot, content, none));
  // The literal is split after \xFA because the C of "Client" is a hex digit and would join the
  // escape.
  EXPECT_EQ(content.title, " Non\xFA" "Client Task");
  EXPECT_FALSE(content.client);
}

TEST_F(SummaryWindowTest, CtrlPPrintsAndStaysOpenEscCloses) {
  int prints = 0;
  std::string shownText;
  int height = 0;
  summaryHooks().print = [&] { ++prints; };
  summaryHooks().shown = [&](QWidget* w) {
    auto* edit = w->findChild<QTextEdit*>("oText");
    // In a lambda this leaves only the hook, not the test, and the Escape below would then not be
    // sent.
    ASSERT_NE(edit, nullptr);
    shownText = edit->toPlainText().toStdString();
    height = w->height();
    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(edit, Qt::Key_Escape);
  };
  SummaryContent content{" Client/Appointment Information", "\r\nJohn Smith\r\nType:  X\r\n", true};
  showSummaryWindow(nullptr, content);
  EXPECT_EQ(prints, 1);
  // The text box turns a CRLF pair into a single line end.
  EXPECT_EQ(shownText, "\nJohn Smith\nType:  X\n");
  // So short a text gets the smallest summary height, 250; the window measures 29 less.
  EXPECT_EQ(height, 250 - 29);

  content.client = false;  // a task summary prints nothing
  // The same hook presses Ctrl+P again, so a count still at 1 shows that the key was ignored.
  showSummaryWindow(nullptr, content);
  EXPECT_EQ(prints, 1);
}

}  // namespace
}  // namespace vt
