// The reminder list on real tables, the reminder messages, and the e-mail reminders and the
// confirmation request on a recording mail system.
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <functional>
#include <sstream>

#include "app/services.h"
#include "gui_driver.h"
#include "platform/gui/widgets.h"

#include "data/lookups.h"
#include "mail/confirmation_request.h"
#include "mail/email_reminders.h"
#include "mail/reminder_list.h"
#include "mail/reminder_run.h"
#include "platform/tables/work_area.h"
#include "ui/common/mail_program_notice.h"
#include "planted.h"
#include "reminder_fixture.h"

namespace vt::test {
namespace {

const Date kJan9 = Date::fromYmd(2010, 1, 9), kJan10 = Date::fromYmd(2010, 1, 10), kJan11 = Date::fromYmd(2010, 1, 11),
           kJan12 = Date::fromYmd(2010, 1, 12), kJan23 = Date::fromYmd(2010, 1, 23), kJan24 = Date::fromYmd(2010, 1, 24);

class ReminderListTest : public ReminderTest {
 protected:
  void SetUp() override {
    ReminderTest::SetUp();
    addClient("SMTH0001", "John", "Smith", " Smith@X.org ", "Dr. Who\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB" "Acme <Ins>");
    addClient("QPUB0001", "John Q.", "Public", "q@x.org");
    addClient("NOLN0001", "Cher", "", "cher@x.org");
    addClient("NOML0001", "No", "Mail", "");
    addClient("BAD00001", "Bad", "Addr", "bad@@x.org");
    using namespace dayrec;
    addDay("JANEDOE0", kJan9, {locationToken(1), entry(480, "SMTH0001")});
    addDay("ROBROE00", kJan10, {locationToken(2), entry(600, "NOLN0001")});
    // No location token: Ann's own default location, not the day before's.
    addDay("ANNLEE00", kJan11, {entry(510, "BAD00001"), entry(540, "SMTH0001")});
    addDay("JANEDOE0", kJan11,
           {stampToken("    5.25"), locationToken(2), lockToken(), entry(480, "SMTH0001"), entry(600, "%Task001"),
            entry(660, "%Break01"), entry(540, "GONE0001"), entry(720, "QPUB0001"), entry(780, "SMTH0001", "C")});
    addDay("ROBROE00", kJan12, {locationToken(99), entry(900, "NOML0001"), entry(930, "QPUB0001")});
    addDay("JANEDOE0", kJan24, {locationToken(1), entry(480, "SMTH0001")});
  }

  static std::string show(const ReminderList& list) {
    std::ostringstream out;
    for (const ReminderEntry& e : list)
      out << DTOS(e.date) << ' ' << e.personCode << ' ' << e.clientCode << ' ' << e.start << ' ' << e.locationPosition
          << " [" << e.personName << "] [" << e.greeting << "]\n";
    return out.str();
  }
};

TEST_F(ReminderListTest, EveryClientAppointmentInDatePersonAndRowOrder) {
  schedule().setOrder("ByAcct");
  const size_t byAcct = schedule().orderNumber();
  EXPECT_EQ(show(GETREMINDERARRAY(kJan10, kJan23, kEMailRun)),
            "20100110 ROBROE00 NOLN0001 600 2 [Rob Roe] []\n"
            "20100111 ANNLEE00 BAD00001 510 1 [Ann Lee] [Bad]\n"
            "20100111 ANNLEE00 SMTH0001 540 1 [Ann Lee] [John]\n"
            "20100111 JANEDOE0 SMTH0001 480 2 [Jane Doe] [John]\n"
            "20100111 JANEDOE0 QPUB0001 720 2 [Jane Doe] [John]\n"
            "20100111 JANEDOE0 SMTH0001 780 2 [Jane Doe] [John]\n"
            "20100112 ROBROE00 QPUB0001 930 0 [Rob Roe] [John]\n");
  EXPECT_EQ(schedule().orderNumber(), byAcct);
  // An e-mail run keeps every client with an address, usable or not, for the sending to name; post
  // cards go to everybody, or with the filter to those no mail can reach.
  EXPECT_EQ(GETREMINDERARRAY(kJan10, kJan23, kPostCardRun).size(), 8u);
  EXPECT_EQ(show(GETREMINDERARRAY(kJan10, kJan23, kPostCardRun, true)),
            "20100111 ANNLEE00 BAD00001 510 1 [Ann Lee] []\n"
            "20100112 ROBROE00 NOML0001 900 0 [Rob Roe] []\n");
  EXPECT_TRUE(GETREMINDERARRAY(kJan10, Date(), kEMailRun).empty());
  const ReminderList fromStart = GETREMINDERARRAY(Date(), kJan10, kEMailRun);
  ASSERT_EQ(fromStart.size(), 2u);
  EXPECT_EQ(fromStart[0].date, kJan9);
  EXPECT_EQ(GETREMINDERARRAY(kJan24, kJan24, kEMailRun).size(), 1u);
}

// The bookings of clients no longer on file (as after an Overwrite import) have nobody to remind:
// they are counted, and a run that finds nothing else says how many it passed over and why.
TEST_F(ReminderListTest, BookingsOfClientsNoLongerOnFileAreCountedAndNamed) {
  long notOnFile = -1;
  EXPECT_EQ(GETREMINDERARRAY(kJan10, kJan23, kPostCardRun, false, &notOnFile).size(), 8u);
  EXPECT_EQ(notOnFile, 1) << "GONE0001";
  EXPECT_TRUE(GETREMINDERARRAY(kJan24, kJan24, kPostCardRun, false, &notOnFile).size() == 1 && notOnFile == 0);
  EXPECT_EQ(noAppointmentsText(0), "\r\nNo Appointments Found!");
  EXPECT_EQ(noAppointmentsText(76), "No Appointments Found!\r\n76 Bookings Skipped: " + settings().cClientLabel +
                                        "s Are No Longer on File");
}

// ---- messages ----

class ReminderMessageTest : public ReminderListTest {
 protected:
  std::string message(const ReminderEntry& e, bool asHtml = false) {
    EXPECT_TRUE(seekClient(clients(), e.clientCode));
    return reminderMessage(e, clients(), reminderTemplate().text, asHtml);
  }
  static void expectGolden(const std::string& actual, const std::string& name) {
    const auto path = sourceDir() / "tests/mail/golden" / name;
    if (std::getenv("VT_UPDATE_GOLDEN")) {
      std::ofstream(path, std::ios::binary) << actual;
      return;
    }
    EXPECT_EQ(actual, ScratchFolder::read(path)) << name;
  }
  const ReminderEntry nameless{kJan11, "ANNLEE00", "SMTH0001", 540, 1, "Ann Lee", ""};
  const ReminderEntry downtown{kJan11, "JANEDOE0", "SMTH0001", 480, 2, "Jane Doe", "John"};
};

TEST_F(ReminderMessageTest, BuiltInWordings) {
  s.lUseHTMLEMail = true;
  apply();
  expectGolden(message(nameless, true), "reminder-main-office.html");
  s.lUseHTMLEMail = false;
  apply();
  expectGolden(message(downtown), "reminder-downtown.txt");
  const std::string text = message(nameless);
  EXPECT_NE(text.find("\r\nDear Client,\r\n\r\n"), std::string::npos);
  EXPECT_NE(text.find(" in our Main Office.\r\n"), std::string::npos);
  // The template's notes alone: the built-in wording.
  writeFile("eremind.txt", "/* %FIRSTNAME is the greeting */");
  EXPECT_EQ(message(downtown), builtInTextReminder(reminderValues(downtown), "(518) 555-0100", "Lee & Roe Care"));
}

TEST_F(ReminderMessageTest, TemplatePlaceholders) {
  writeFile("ERemind.Txt", "%FIRSTNAME: %APPTDATE %APPTTIME %APPTWITH, %APPTLOC. %CLIENTFIELD12 %CLIENTFIELD1 "
                           "%CLIENTFIELD %CLIENTFIELD7\n/* notes %APPTDATE");
  EXPECT_EQ(message(downtown), "John: Monday,  January 11, 2010 8:00am Jane Doe, Downtown office. Acme <Ins> Dr. Who "
                               "%CLIENTFIELD * Error *\n");
  EXPECT_EQ(message(nameless, true), "Client: Monday,  January 11, 2010 9:00am Ann Lee, Main Office. Acme &lt;Ins&gt; "
                                     "Dr. Who %CLIENTFIELD * Error *\n");
}

// ---- sending ----

class EMailReminderTest : public ReminderListTest {
 protected:
  ReminderList five() {
    ReminderList list;
    for (const char* id : {"SMTH0001", "QPUB0001", "NOLN0001", "SMTH0001", "QPUB0001"})
      list.push_back({kJan11, "JANEDOE0", id, 480, 2, "Jane Doe", "John"});
    return list;
  }
};

TEST_F(EMailReminderTest, EmptyListConnectsAndCloses) {
  mail->smtp = true;
  const ReminderSendResult r = SENDEMAILREMINDERS({});
  EXPECT_EQ(mail->calls, (std::vector<std::string>{"SMTP_CONNECT html", "SMTP_CLOSE"}));
  EXPECT_TRUE(r.allSent());
  EXPECT_EQ(dataPathChecks, 1);
}

// A message the server refuses is its client's, whether it refused the address or the message
// after its data: listed, and the run goes on. A message that cannot be made here stops it.
TEST_F(EMailReminderTest, ARefusedMessageIsItsClientsAndALocalFaultStopsTheRun) {
  mail->smtp = true;
  s.lUseHTMLEMail = false;
  apply();
  int n = 0;
  mail->onCall = [&](const std::string& call) {
    if (!call.starts_with("SMTP_SEND")) return;
    ++n;
    mail->sendResult = n != 3 && n != 5;
    mail->failureKind = n == 3 ? SendFailure::Refused : SendFailure::Message;
    mail->failureWords = n == 3 ? "the server answered \"552 5.2.2 Mailbox full\"" : "the attachment could not be read";
  };
  ReminderList list = five();
  list.push_back(list[0]);
  const ReminderSendResult r = SENDEMAILREMINDERS(list);
  EXPECT_EQ(r.sent, 3);
  EXPECT_EQ(r.refused, 1);
  EXPECT_EQ(r.total, 6);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(mail->textMails.size(), 5u);
  EXPECT_EQ(pauses, (std::vector<int>{25, 25, 25, 25}));
  EXPECT_EQ(r.notSent, (std::vector<std::string>{
                           "Cher <cher@x.org>  01/11/10 8:00am: refused: the server answered \"552 5.2.2 Mailbox full\"",
                           "John Q. Public <q@x.org>  01/11/10 8:00am: not sent, the attachment could not be read",
                           "John Smith <smith@x.org>  01/11/10 8:00am: not tried, sending stopped at the failure before"}));
}

// A server that refuses every message is not tried for every client: the run stops after ten
// refusals in a row and says so; a message that goes between them starts the count again.
TEST_F(EMailReminderTest, TenRefusalsInARowStopTheRun) {
  mail->smtp = true;
  s.lUseHTMLEMail = false;
  apply();
  mail->failureKind = SendFailure::Refused;
  mail->failureWords = "the server answered \"554 5.7.1 Relay denied\"";
  int n = 0;
  mail->onCall = [&](const std::string& call) {
    if (call.starts_with("SMTP_SEND")) mail->sendResult = ++n == 5;
  };
  ReminderList list;
  for (int i = 0; i < 25; ++i) list.push_back(five()[0]);
  const ReminderSendResult r = SENDEMAILREMINDERS(list);
  EXPECT_EQ(r.sent, 1);
  EXPECT_EQ(r.refused, 14);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(mail->textMails.size(), 15u);
  ASSERT_EQ(r.notSent.size(), 24u);
  EXPECT_EQ(r.notSent[13], "John Smith <smith@x.org>  01/11/10 8:00am: refused: the server answered \"554 5.7.1 Relay denied\"");
  EXPECT_EQ(r.notSent[14], "John Smith <smith@x.org>  01/11/10 8:00am: not tried, sending stopped after 10 refusals in a row");
  // Exactly ten at the very end: nobody is left, and nothing stopped.
  mail->textMails.clear();
  n = 100;
  list.resize(10);
  const ReminderSendResult last = SENDEMAILREMINDERS(list);
  EXPECT_EQ(last.refused, 10);
  EXPECT_FALSE(last.stopped);
  EXPECT_EQ(last.notSent.size(), 10u);
}

// A client the server will not take is listed and the run goes on; a server that cannot be reached,
// or fails during the run, stops it, and the clients left are listed as the server's.
TEST_F(EMailReminderTest, ARefusedRecipientIsListedAndAFailedServerStopsTheRun) {
  mail->smtp = true;
  s.lUseHTMLEMail = false;
  apply();
  int n = 0;
  mail->onCall = [&](const std::string& call) {
    if (!call.starts_with("SMTP_SEND")) return;
    ++n;
    mail->sendResult = n != 2 && n != 4;
    mail->failureKind = n == 2 ? SendFailure::Refused : SendFailure::Server;
    mail->failureWords = n == 2 ? "the server answered \"550 5.1.1 No such mailbox here\"" : "the server closed the connection";
  };
  ReminderSendResult r = SENDEMAILREMINDERS(five());
  EXPECT_EQ(r.sent, 2);
  EXPECT_EQ(r.refused, 1);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(mail->textMails.size(), 4u);
  EXPECT_EQ(r.notSent, (std::vector<std::string>{
                           "John Q. Public <q@x.org>  01/11/10 8:00am: refused: the server answered \"550 5.1.1 No such mailbox here\"",
                           "John Smith <smith@x.org>  01/11/10 8:00am: not sent, the mail server failed: the server closed the connection",
                           "John Q. Public <q@x.org>  01/11/10 8:00am: not tried, sending stopped at the mail server's failure"}));
  // No connection: nothing is tried, and each client is listed once with the server's reason.
  mail->calls.clear();
  mail->textMails.clear();
  mail->onCall = nullptr;
  mail->connectResult = false;
  mail->failureKind = SendFailure::Server;
  mail->failureWords = "the server refused the connection";
  r = SENDEMAILREMINDERS(five());
  EXPECT_EQ(mail->calls, (std::vector<std::string>{"SMTP_CONNECT html", "SMTP_CLOSE"}));
  EXPECT_EQ(r.sent, 0);
  EXPECT_TRUE(r.stopped);
  ASSERT_EQ(r.notSent.size(), 5u);
  EXPECT_EQ(r.notSent[0], "John Smith <smith@x.org>  01/11/10 8:00am: not sent, the mail server could not be reached: "
                          "the server refused the connection");
}

TEST_F(EMailReminderTest, TransportAndFormChoices) {
  const ReminderList one{{kJan11, "JANEDOE0", "SMTH0001", 480, 2, "Jane Doe", "John"}};
  // SMTP with HTML: the message goes as a private file, removed after the run.
  mail->smtp = true;
  std::string html;
  mail->onCall = [&](const std::string& call) {
    if (call.starts_with("SMTP_SENDHTML")) html = ScratchFolder::read(mail->htmlMails.back().htmlFile);
  };
  EXPECT_TRUE(SENDEMAILREMINDERS(one).allSent());
  ASSERT_EQ(mail->htmlMails.size(), 1u);
  EXPECT_EQ(mail->htmlMails[0].recipient, "<smith@x.org>");
  EXPECT_FALSE(mail->htmlMails[0].ownConnection);
  EXPECT_EQ(std::filesystem::path(mail->htmlMails[0].htmlFile).filename(), "eReminder.HTML");
  EXPECT_EQ(html.rfind("<x-html><html><body>", 0), 0u);
  EXPECT_NE(html.find("Lee &amp; Roe Care"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(mail->htmlMails[0].htmlFile));
  // The hand-off: the bare address, and the text wording, since the mail program takes text.
  mail->smtp = false;
  mail->calls.clear();
  EXPECT_TRUE(SENDEMAILREMINDERS(one).allSent());
  EXPECT_EQ(mail->calls, (std::vector<std::string>{"SocMapiIsLoggedOn", "SocMapiLogon",
                                                   "SocMapiPostMail to=smith@x.org subject=Appointment Reminder for 01/11/10",
                                                   "SocMapiLogoff"}));
  EXPECT_EQ(mail->posts[0].text.rfind("\r\nDear John,\r\n\r\nThis note is to remind you", 0), 0u) << mail->posts[0].text;
  // A refused log-on sends nothing.
  mail->calls.clear();
  mail->logonResult = 2;
  const ReminderSendResult refused = SENDEMAILREMINDERS(one);
  EXPECT_TRUE(refused.stopped);
  EXPECT_EQ(refused.notSent,
            std::vector<std::string>{"John Smith <smith@x.org>  01/11/10 8:00am: not sent, the mail program refused the log-on"});
  EXPECT_EQ(mail->calls, (std::vector<std::string>{"SocMapiIsLoggedOn", "SocMapiLogon", "NOTIFYERROR 2"}));
}

// Which form a reminder goes in: HTML only over the mail server with HTML mail on, and then only
// the built-in wording or a template written in HTML; a template without markup keeps its lines as
// text; the desktop's mail program gets text, a template's HTML made into its text.
TEST_F(EMailReminderTest, ATemplateGoesAsWhatItIs) {
  const ReminderList one{{kJan11, "JANEDOE0", "SMTH0001", 480, 2, "Jane Doe", "John"}};
  const std::string plain = "Dear %FIRSTNAME,\r\nSee you at %APPTTIME.\r\n\r\nLee & Roe\r\n";
  const std::string plainFilled = "Dear John,\r\nSee you at 8:00am.\r\n\r\nLee & Roe\r\n";
  const std::string html = "<p>Dear %FIRSTNAME,</p><p>See you at %APPTTIME: <a href=\"https://lee-roe.example/map\">our map</a>"
                           "</p><p>Lee &amp; Roe</p>";
  struct Case {
    const char* name;
    bool smtp;
    bool htmlMail;
    const std::string* templateText;  // none: the built-in wording
    const char* form;                 // "html", "text" or "post"
    std::string body;                 // the start of what goes
  };
  const Case cases[] = {
      {"built-in over the server", true, true, nullptr, "html", "<x-html><html><body>"},
      {"plain template over the server", true, true, &plain, "text", plainFilled},
      {"HTML template over the server", true, true, &html, "html", "<p>Dear John,</p><p>See you at 8:00am: <a href"},
      {"HTML template, HTML mail off", true, false, &html, "text", "Dear John,\nSee you at 8:00am: our map <https://lee-roe.example/map>\nLee & Roe"},
      {"built-in to the mail program", false, true, nullptr, "post", "\r\nDear John,\r\n\r\nThis note"},
      {"HTML template to the mail program", false, true, &html, "post", "Dear John,\nSee you at 8:00am: our map <https://lee-roe.example/map>\nLee & Roe"},
      {"plain template to the mail program", false, true, &plain, "post", plainFilled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder.file("ERemind.Txt"));
    if (c.templateText) writeFile("ERemind.Txt", *c.templateText);
    mail->smtp = c.smtp;
    s.lUseHTMLEMail = c.htmlMail;
    apply();
    mail->htmlMails.clear();
    mail->textMails.clear();
    mail->posts.clear();
    std::string htmlSent;
    mail->onCall = [&](const std::string& call) {
      if (call.starts_with("SMTP_SENDHTML")) htmlSent = ScratchFolder::read(mail->htmlMails.back().htmlFile);
    };
    EXPECT_TRUE(SENDEMAILREMINDERS(one).allSent());
    const std::string form = !mail->htmlMails.empty() ? "html" : !mail->textMails.empty() ? "text" : "post";
    EXPECT_EQ(form, c.form);
    const std::string body =
        form == "html" ? htmlSent : form == "text" ? mail->textMails.at(0).text : mail->posts.at(0).text;
    EXPECT_EQ(body.substr(0, c.body.size()), c.body) << body;
  }
}

TEST_F(EMailReminderTest, GoneClientsAndUnusableAddressesAreSkipped) {
  mail->smtp = true;
  s.lUseHTMLEMail = false;
  apply();
  ReminderList list = five();
  list[1].clientCode = "GONE0001";
  list[2].clientCode = "BAD00001";
  const ReminderSendResult r = SENDEMAILREMINDERS(list);
  EXPECT_EQ(r.sent, 3);
  EXPECT_EQ(r.skipped, 2);
  EXPECT_FALSE(r.stopped);
  EXPECT_FALSE(r.allSent());
  EXPECT_EQ(mail->textMails.size(), 3u);
  // Each is named with why, for the office to mail by hand.
  EXPECT_EQ(r.notSent, (std::vector<std::string>{"Client #GONE0001  01/11/10 8:00am: not sent, the record is gone",
                                                 "Bad Addr <bad@@x.org>  01/11/10 8:00am: not sent, the address has more than one \"@\""}));
}

// The files another account can plant under a template's name, as plantedFiles() gives them, and
// once more the link under the name in other letters.
std::vector<std::pair<const char*, PlantedFile>> plantedTemplates(const char* name, const char* lowerName) {
  std::vector<std::pair<const char*, PlantedFile>> plants;
  for (const PlantedFile& p : plantedFiles()) plants.emplace_back(name, p);
  plants.emplace_back(lowerName, plantedFiles().front());
  return plants;
}

constexpr const char* kSecret = "Ann's private notes: account 4711, password hunter2";

TEST_F(EMailReminderTest, APlantedTemplateIsNeitherReadNorSentAndTheOfficeIsTold) {
  ScratchFolder home;
  const std::filesystem::path secret = home.write("notes.txt", kSecret);
  mail->smtp = true;
  s.lUseHTMLEMail = false;
  apply();
  for (const auto& [name, p] : plantedTemplates("ERemind.Txt", "eremind.txt")) {
    SCOPED_TRACE(std::string(p.what) + " at " + name);
    const std::filesystem::path file = folder.file(name);
    ASSERT_TRUE(p.plant(file, secret));
    alerts.clear();
    mail->calls.clear();
    ReminderSendResult r;
    EXPECT_TRUE(endsWithinHere(20, {file}, [&] { r = SENDEMAILREMINDERS(five()); }));
    // No connection, no message: nothing of the private file, nor the built-in wording the office
    // did not choose.
    EXPECT_TRUE(mail->calls.empty()) << mail->calls.front();
    EXPECT_TRUE(mail->textMails.empty());
    EXPECT_EQ(r.sent, 0);
    EXPECT_TRUE(r.stopped);
    ASSERT_EQ(r.notSent.size(), 5u);
    EXPECT_EQ(r.notSent[0], "John Smith <smith@x.org>  01/11/10 8:00am: not sent, the template \"ERemind.Txt\" was refused");
    EXPECT_EQ(alerts, std::vector<std::string>{unreadFileText(file, p.error)});
    std::filesystem::remove(file);
  }
  EXPECT_EQ(ScratchFolder::read(secret), kSecret);
  EXPECT_FALSE(std::filesystem::exists(home.file("gone")));
  // The office's own template is read as before.
  writeFile("ERemind.Txt", "Dear %FIRSTNAME, see you %APPTDATE.");
  EXPECT_TRUE(SENDEMAILREMINDERS(five()).allSent());
  ASSERT_EQ(mail->textMails.size(), 5u);
  EXPECT_EQ(mail->textMails[0].text, "Dear John, see you Monday,  January 11, 2010.");
}

// ---- the confirmation request ----

class ConfirmationTest : public ReminderListTest {
 protected:
  void SetUp() override {
    ReminderListTest::SetUp();
    writeFile("EConfirm.Txt", "Dear %FIRSTNAME, please confirm %APPTDATE at %APPTTIME with %APPTWITH in our %APPTLOC."
                              "\r\n/* notes");
  }
  void request(const std::optional<std::string>& key, int row = 3) {
    REQUESTEMAILCONFIRM(kJan11, row, 2, key, "JANEDOE0", nullptr);
  }
};

TEST_F(ConfirmationTest, RowsWithoutAClientOnlyClink) {
  for (const std::optional<std::string>& key :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("%Task001"),
        std::optional<std::string>("%Break01")}) {
    sound->clear();
    request(key);
    EXPECT_EQ(played(), std::vector<std::string>{"Update.Wav"});
  }
  EXPECT_TRUE(mail->calls.empty());
  EXPECT_TRUE(alerts.empty());
}

// A click on the view while the mail program takes the request (the user's input waits in the
// queue meanwhile) is dropped, not acted on once the hand-over is over; a click after it is.
TEST_F(ConfirmationTest, AClickWhileTheMailProgramTakesTheRequestIsDropped) {
  Dialog view(nullptr, Pos{100, 100}, Size{300, 200}, "View");
  int clicks = 0;
  QPushButton* day = makePushButton(view.drawingArea(), {20, 20}, {80, 30}, "18", [&] { ++clicks; });
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  mail->onCall = [&](const std::string& call) {
    if (call.rfind("SocMapiPostMail", 0) == 0) queueClick(day);
  };
  request("SMTH0001");
  mail->onCall = nullptr;
  pump();
  EXPECT_EQ(mail->posts.size(), 1u);
  EXPECT_EQ(clicks, 0);
  queueClick(day);
  pump();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ConfirmationTest, AlertsAndNothingSent) {
  addClient("SMTH0002", "John", "Smith", "");
  request("SMTH0009");
  request("SMTH0002");
  request("BAD00001");
  s.aEMailField.pictureSet = true;
  apply();
  request("SMTH0001");
  EXPECT_EQ(alerts, (std::vector<std::string>{"Can't Locate Record for Client #SMTH0009",
                                              "No E-Mail Address on File for|John Smith!",
                                              "No E-Mail Address on File for|Bad Addr!",
                                              "No E-Mail Address on File for|John Smith!"}));
  s.aEMailField.pictureSet = false;
  apply();
  std::filesystem::remove(folder.file("EConfirm.Txt"));
  request("SMTH0001");
  EXPECT_EQ(alerts.back(), "E-Mail Confirmation Template Not Found!");
  EXPECT_TRUE(mail->calls.empty());
}

TEST_F(ConfirmationTest, FilledTemplateGoesToTheMailProgram) {
  mail->smtp = true;  // still handed over
  request("SMTH0001");
  ASSERT_EQ(mail->posts.size(), 1u);
  EXPECT_EQ(mail->posts[0].recipients, "smith@x.org");
  EXPECT_EQ(mail->posts[0].subject, "Request for Confirmation");
  EXPECT_EQ(mail->posts[0].text,
            "Dear John, please confirm January 11, 2010 at 8:40am with Jane Doe in our Downtown office.\r\n");
  EXPECT_EQ(played().back(), "Ding.Wav");
  request("NOLN0001", 1);
  EXPECT_EQ(mail->posts[1].text.rfind("Dear Sir/Madam, please confirm January 11, 2010 at 8:00am", 0), 0u);
  // The notes alone: an empty text is sent; a hand-off with no mail program whistles and tells
  // the user the address to write to.
  std::vector<std::string> told;
  const auto shown = noMailProgramNotice();
  noMailProgramNotice() = [&](QWidget*, const std::string& address) { told.push_back(address); };
  writeFile("EConfirm.Txt", "/* only notes");
  mail->postResult = 2;
  request("SMTH0001");
  noMailProgramNotice() = shown;
  ASSERT_EQ(mail->posts.size(), 3u);
  EXPECT_EQ(mail->posts[2].text, "");
  EXPECT_EQ(played().back(), "Whistle.Wav");
  EXPECT_EQ(told, std::vector<std::string>{"smith@x.org"});
}

TEST_F(ConfirmationTest, APlantedTemplateIsNeitherReadNorSentAndTheUserIsTold) {
  ScratchFolder home;
  const std::filesystem::path secret = home.write("notes.txt", kSecret);
  std::filesystem::remove(folder.file("EConfirm.Txt"));
  for (const auto& [name, p] : plantedTemplates("EConfirm.Txt", "econfirm.txt")) {
    SCOPED_TRACE(std::string(p.what) + " at " + name);
    const std::filesystem::path file = folder.file(name);
    ASSERT_TRUE(p.plant(file, secret));
    alerts.clear();
    EXPECT_TRUE(endsWithinHere(20, {file}, [&] { request("SMTH0001"); }));
    EXPECT_TRUE(mail->calls.empty()) << mail->calls.front();
    EXPECT_EQ(alerts, std::vector<std::string>{unreadFileText(file, p.error)});
    std::filesystem::remove(file);
  }
  EXPECT_TRUE(mail->posts.empty());
}

}  // namespace
}  // namespace vt::test
