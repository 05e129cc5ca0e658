// The SMTP operations against a real server on 127.0.0.1: traces, notices, the debugging
// redirect, bulk mode, TLS with a login, and what the log may hold.
#include <chrono>
#include <cstdlib>

#include "app/settings_reader.h"
#include "app/settings_text.h"
#include "core/codepage.h"
#include "mail_fixture.h"
#include "platform/smtp/mail_message.h"
#include "smtp_peer.h"

namespace vt {
namespace {

using test::SmtpPeer;
using Strings = std::vector<std::string>;

constexpr const char* kNoTlsWords =
    "the server offers no encrypted connection (STARTTLS), and mail goes only encrypted; a relay of "
    "this machine without a log-in may take it in clear when the settings file says \"SMTP Without TLS=Yes\".";

class SmtpOps : public test::MailFixture {
 protected:
  static SmtpTextMail text(const std::string& to, const std::string& subject, bool own = true) {
    SmtpTextMail m;
    m.recipient = to;
    m.subject = subject;
    m.text = "Dear client,\nsee you soon.";
    m.ownConnection = own;
    return m;
  }
};

TEST_F(SmtpOps, BulkTextsShareOneSessionWithTheCopyInTheEnvelope) {
  SmtpPeer peer;
  useServer(peer);
  s.cSMTPCopy = SMTP_ADDRESS("Office Copy <Copy@Office.test>");
  install();
  EXPECT_TRUE(ISSMTP());
  runState().Debugging = true;
  clearConsole();
  ASSERT_TRUE(SMTP_CONNECT());
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(SMTP_SENDTEXT(text("Client" + std::to_string(i) + "@X.org", "Reminder", false)));
  SMTP_CLOSE();
  runState().Debugging = false;
  EXPECT_TRUE(hourglass.empty()) << "bulk mode leaves the pointer alone";
  const std::string traces = console();
  EXPECT_NE(traces.find("SMTP: Session Opened for Server \"127.0.0.1\".\nSMTP: HTML Quoting Enabled\n"
                        "SMTP Text: Bulk Mode\nSMTP: Sending to \"Mail Test <tester@office.test>\" for "
                        "\"Client1@X.org\".\nSMTP Text: No Attachment\nSMTP Text: Message Sent Successfully\n"),
            std::string::npos)
      << traces;
  EXPECT_NE(traces.find("SMTP: Library Released at "), std::string::npos);
  ASSERT_TRUE(peer.waitForMessages(3));
  const auto got = peer.messages();
  ASSERT_EQ(got.size(), 3u);
  for (const auto& m : got) {
    EXPECT_EQ(m.peer, got[0].peer);
    EXPECT_EQ(m.from, "desk@office.test");
    EXPECT_EQ(m.recipients, (Strings{"tester@office.test", "copy@office.test"}));
    EXPECT_EQ(m.data.find("copy@office.test"), std::string::npos);
  }
  EXPECT_TRUE(notices.empty());
}

TEST_F(SmtpOps, HtmlWithAlternativeTextAndAttachment) {
  SmtpPeer peer;
  useServer(peer);
  s.cSMTPCopy = "<copy@office.test>";
  s.cSMTPReplyTo = "<reply@office.test>";
  install();
  SmtpHtmlMail m;
  m.recipient = "Ann Smith <Ann@X.org>";
  m.subject = "Your appointment \x81" "ber";  // code page 437: u with diaeresis
  m.htmlFile = dataDir.write("eReminder.HTML", "<html><body>See you <b>Monday</b></body></html>").string();
  m.altTextFile = dataDir.write("alt.txt", "See you Monday").string();
  m.attachment = dataDir.write("Card.txt", "card").string();
  EXPECT_TRUE(SMTP_SENDHTML(m));
  EXPECT_EQ(hourglass, (std::vector<bool>{true, false}));
  ASSERT_TRUE(peer.waitForMessages(1));
  const auto got = peer.messages()[0];
  EXPECT_EQ(got.recipients, Strings{"ann@x.org"}) << "an HTML message carries no default blind copy";
  EXPECT_EQ(test::mailSummary(got.file),
            "from: Front Desk <desk@office.test>\nreply-to: reply@office.test\nto: Ann Smith <ann@x.org>\n"
            "cc: <none>\nbcc: <none>\nsubject: Your appointment \xC3\xBC" "ber\n"
            "appname: Vantrel Appointment Manager\npart: multipart/mixed\npart: multipart/alternative\n"
            "part: text/plain\ntext/plain: See you Monday\npart: text/html\n"
            "text/html: <html><body>See you <b>Monday</b></body></html>\n"
            "part: application/octet-stream\nattachment: Card.txt " + mail::base64("card") + "\n");
}

TEST_F(SmtpOps, DebuggingRedirectsAllButHtmlToSupport) {
  SmtpPeer peer;
  useServer(peer);
  s.cSMTPCopy = "<copy@office.test>";
  install();
  runState().Debugging = true;
  SmtpHtmlMail html;
  html.recipient = test::kSupport;
  html.copy = "<cc@x.org>";
  html.subject = "Config";
  html.htmlFile = dataDir.write("m.html", "<p>x</p>").string();
  EXPECT_TRUE(SMTP_SENDHTML(html));
  html.recipient = "client@x.org";
  EXPECT_TRUE(SMTP_SENDHTML(html));
  EXPECT_TRUE(SMTP_SENDTEXT(text(test::kSupport, "Text to support")));
  SmtpTextMail none = text("client@x.org", "Explicit none");
  none.blindCopy = std::string(1, '\0');
  EXPECT_TRUE(SMTP_SENDTEXT(none));
  runState().Debugging = false;
  ASSERT_TRUE(peer.waitForMessages(4));
  const auto got = peer.messages();
  EXPECT_EQ(got[0].recipients, (Strings{"help@vantrel.example", "cc@x.org"}));
  EXPECT_NE(got[0].data.find("To: Vantrel Technical Support <help@vantrel.example>"), std::string::npos);
  EXPECT_EQ(got[1].recipients, (Strings{"tester@office.test", "cc@x.org"}));
  EXPECT_EQ(got[2].recipients, (Strings{"tester@office.test", "copy@office.test"}));
  EXPECT_EQ(got[3].recipients, (Strings{"tester@office.test"}));
}

TEST_F(SmtpOps, FailuresShowTheirNoticeAndAreFalse) {
  {
    SmtpPeer gone;
    useServer(gone);
  }  // nothing listens on that port any more
  EXPECT_FALSE(SMTP_SENDTEXT(text("a@x.org", "Nobody")));
  EXPECT_EQ(notices, Strings{"SMTP: Could Not Connect to 127.0.0.1:\nthe server refused the connection."});
  EXPECT_TRUE(hourglass.empty());
  SMTP_CLOSE();

  notices.clear();
  SmtpPeer peer(SmtpPeer::Options{false, "", "", {}, {"gone@x.org"}});
  useServer(peer);
  EXPECT_FALSE(SMTP_SENDTEXT(text("gone@x.org", "Refused")));
  EXPECT_FALSE(SMTP_SENDTEXT(text("a@x.org", "Line\r\nBcc: evil@x.org")));
  EXPECT_FALSE(SMTP_SENDTEXT(text("Front Desk <a b@x.org>", "Blank")));
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0],
            "SMTP: The Message to gone@x.org Was Not Sent:\nthe server answered \"550 5.1.1 No such mailbox here\".");
  for (size_t i : {1, 2}) {
    EXPECT_EQ(notices[i].find("Error Code"), std::string::npos) << notices[i];
    EXPECT_EQ(notices[i].find("libcurl"), std::string::npos) << notices[i];
  }
  EXPECT_EQ(notices[1].rfind("SMTP: The Message to a@x.org Was Not Sent:\n", 0), 0u) << notices[1];
  EXPECT_EQ(hourglass, (std::vector<bool>{true, false})) << "refused messages never connected";
  // Nothing of the refused messages reached the server, and a good one still goes.
  EXPECT_TRUE(SMTP_SENDTEXT(text("a@x.org", "Fine")));
  ASSERT_TRUE(peer.waitForMessages(1));
  EXPECT_EQ(peer.messages().size(), 1u);
  EXPECT_EQ(peer.messages()[0].data.find("evil"), std::string::npos);
}

// A server that offers no STARTTLS gets nothing, unless the settings allow a relay in clear.
TEST_F(SmtpOps, MailGoesInClearOnlyWhereTheSettingsAllowIt) {
  SmtpPeer plain;
  useServer(plain);
  s.lSMTPWithoutTLS = false;
  install();
  EXPECT_FALSE(SMTP_CONNECT());
  SMTP_CLOSE();
  EXPECT_FALSE(SMTP_SENDTEXT(text("a@x.org", "Refused")));
  EXPECT_EQ(notices, (Strings{std::string("SMTP: Could Not Connect to 127.0.0.1:\n") + kNoTlsWords,
                              std::string("SMTP: Could Not Connect to 127.0.0.1:\n") + kNoTlsWords}));
  EXPECT_TRUE(plain.messages().empty());

  notices.clear();
  s.lSMTPWithoutTLS = true;
  install();
  EXPECT_TRUE(SMTP_SENDTEXT(text("a@x.org", "Allowed")));
  ASSERT_TRUE(plain.waitForMessages(1));
  EXPECT_FALSE(plain.messages()[0].tls);
  EXPECT_TRUE(notices.empty());
}

TEST_F(SmtpOps, LoginNeedsStartTlsAndTheSecretStaysSecret) {
  // No STARTTLS offered: the connection fails before any AUTH.
  {
    SmtpPeer plain(SmtpPeer::Options{false, "ann", "Pw-7741", {}, {}});
    useServer(plain);
    s.cSMTPLogin = "ann";
    s.cSMTPPassword = "Pw-7741";
    install();
    EXPECT_FALSE(SMTP_CONNECT());
    SMTP_CLOSE();
    EXPECT_EQ(plain.authLog(), "");
    EXPECT_EQ(notices, Strings{std::string("SMTP: Could Not Connect to 127.0.0.1:\n") + kNoTlsWords});
  }
  if (!SmtpPeer::canMakeCertificate()) GTEST_SKIP() << "openssl is not installed";
  SmtpPeer peer(SmtpPeer::Options{true, "ann", "Pw-7741", {}, {}});
  useServer(peer);
  ::setenv("VANTREL_SMTP_CA_FILE", peer.certificate().c_str(), 1);
  s.cSMTPPassword = "wrong";
  install();
  notices.clear();
  EXPECT_FALSE(SMTP_SENDTEXT(text("a@x.org", "Wrong")));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("SMTP: Could Not Connect to 127.0.0.1:\nthe server answered \"535", 0), 0u) << notices[0];

  s.cSMTPPassword = "Pw-7741";
  install();
  runState().Debugging = true;
  clearConsole();
  EXPECT_TRUE(SMTP_SENDTEXT(text("a@x.org", "Secure")));
  const std::string traces = console();
  runState().Debugging = false;
  ::unsetenv("VANTREL_SMTP_CA_FILE");
  ASSERT_TRUE(peer.waitForMessages(1));
  const auto got = peer.messages()[0];
  EXPECT_TRUE(got.tls);
  EXPECT_EQ(got.authLogin, "ann");
  const std::string log = test::ScratchFolder::read(userDir.file("VTLMTPLog.Txt"));
  EXPECT_NE(log.find("AUTH PLAIN ****"), std::string::npos) << log;
  for (const std::string& secret : {std::string("Pw-7741"), mail::base64("Pw-7741"),
                                    mail::base64(std::string("\0ann\0Pw-7741", 12)),
                                    mail::base64(std::string("ann\0ann\0Pw-7741", 15))})
    for (const std::string* where : {&log, &traces, &got.data}) EXPECT_EQ(where->find(secret), std::string::npos) << secret;
}

// The backup's mail, as the backup sends it (its own connection, the archive attached), to a server
// far away, with the program's own limits: each line of the greeting and of the answer to EHLO
// comes six seconds after the one before, together longer than the connection may take, each
// answer well in its time. The archive arrives over TLS, sent with the log-in. (Only those lines
// wait: they are where the time went.)
TEST_F(SmtpOps, TheBackupsMailReachesAServerThatAnswersLineByLineSlowly) {
  if (!SmtpPeer::canMakeCertificate()) GTEST_SKIP() << "openssl is not installed";
  SmtpPeer::Options slow{true, "ann", "Pw-7741", {}, {}};
  slow.lineDelaySeconds = 6;
  slow.delayedLines = 6;  // the greeting and EHLO's five lines: 36 s
  SmtpPeer peer(slow);
  useServer(peer);
  s.lSMTPWithoutTLS = false;
  s.cSMTPLogin = "ann";
  s.cSMTPPassword = "Pw-7741";
  install();
  ::setenv("VANTREL_SMTP_CA_FILE", peer.certificate().c_str(), 1);
  SmtpTextMail m = text("keeper@office.test", "Vantrel Backup for Friday, March 6, 2026");
  m.text = "Backup File Attached";
  m.attachment = userDir.write("VT20260306.Zip", std::string("PK\x05\x06") + std::string(18, '\0')).string();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(SMTP_SENDTEXT(m));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::unsetenv("VANTREL_SMTP_CA_FILE");
  EXPECT_TRUE(notices.empty()) << notices.front();
  EXPECT_GT(took, smtpTimeLimits().connectSeconds) << "the answers took longer than the connection may";
  ASSERT_TRUE(peer.waitForMessages(1));
  const auto got = peer.messages()[0];
  EXPECT_TRUE(got.tls);
  EXPECT_EQ(got.authLogin, "ann");
  EXPECT_EQ(got.recipients, Strings{"keeper@office.test"});
  EXPECT_NE(test::mailSummary(got.file).find("attachment: VT20260306.Zip "), std::string::npos) << test::mailSummary(got.file);
}

// A single message (the backup's mail, on a connection of its own) held by a server that sends a
// line without a reply code every second in place of its answer to MAIL FROM, however long each
// answer may take: given up when a batch of one message would be, and the user told why.
TEST_F(SmtpOps, ASingleMessageIsGivenUpInTheTimeOfABatchOfOne) {
  SmtpPeer::Options noisy;
  noisy.noiseSeconds = 1;
  noisy.noiseAt = "mail";
  SmtpPeer peer(noisy);
  useServer(peer);
  install();
  const SmtpTimeLimits limits = smtpTimeLimits();
  smtpTimeLimits().runSeconds = 2;
  smtpTimeLimits().runSecondsPerMessage = 1;
  SmtpTextMail m = text("keeper@office.test", "Vantrel Backup for Friday, March 6, 2026");
  m.attachment = userDir.write("VT20260306.Zip", std::string("PK\x05\x06") + std::string(18, '\0')).string();
  const bool sent = SMTP_SENDTEXT(m);
  smtpTimeLimits() = limits;
  EXPECT_FALSE(sent);
  EXPECT_EQ(notices, Strings{smtpServerFailureText("127.0.0.1", kRunTimeOutWords)});
  EXPECT_EQ(mailSystem().lastSendFailure(), kRunTimeOutWords);
  EXPECT_TRUE(peer.messages().empty());
}

// The password as the office writes it in the settings file, in each spelling the reader takes:
// it logs in, and neither the session log nor the debug console ever shows it.
TEST_F(SmtpOps, APasswordInAnySpellingStaysOutOfTheLogAndTheConsole) {
  if (!SmtpPeer::canMakeCertificate()) GTEST_SKIP() << "openssl is not installed";
  SmtpPeer peer(SmtpPeer::Options{true, "ann", "Server2024!", {}, {}});
  ::setenv("VANTREL_SMTP_CA_FILE", peer.certificate().c_str(), 1);
  const char* spellings[] = {"SMTP Password=Server2024!", "  smtp pass word =  Server2024! ",
                             "SMTPPASSWORD==Server2024!", "Smtp_Password=Server2024!"};
  size_t sent = 0;
  for (const char* spelling : spellings) {
    s.cSMTPLogin.clear();
    s.cSMTPPassword.clear();
    ConfigureContext ctx;
    applySettingsText(s, ctx, std::string("SMTP Login=ann\r\n") + spelling + "\r\nSMTP From=desk@office.test");
    useServer(peer);
    runState().Debugging = true;
    clearConsole();
    EXPECT_TRUE(SMTP_SENDTEXT(text("a@x.org", spelling))) << spelling;
    DEBUG(std::string("SMTP: Login ann with ") + s.cSMTPPassword);
    const std::string traces = console();
    runState().Debugging = false;
    ASSERT_TRUE(peer.waitForMessages(++sent)) << spelling;
    EXPECT_EQ(peer.messages().back().authLogin, "ann") << spelling;
    EXPECT_NE(traces.find("SMTP: Session Opened for Server \"127.0.0.1\"."), std::string::npos) << traces;
    EXPECT_NE(traces.find("SMTP: Login ann with ********"), std::string::npos) << traces;
    EXPECT_EQ(traces.find("Server2024"), std::string::npos) << traces;
    EXPECT_EQ(traces.find("server2024"), std::string::npos) << traces;
  }
  ::unsetenv("VANTREL_SMTP_CA_FILE");
  const std::string log = test::ScratchFolder::read(userDir.file("VTLMTPLog.Txt"));
  EXPECT_NE(log.find("AUTH PLAIN ****"), std::string::npos) << log;
  for (const std::string& secret : {std::string("Server2024!"), std::string("server2024!"), mail::base64("Server2024!"),
                                    mail::base64(std::string("\0ann\0Server2024!", 16))})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
}

// An accented log-in and password reach the server as the UTF-8 bytes it checks, from a settings
// file a text editor saved in UTF-8 (a letter the code page lacks included) and from one in the
// code page alike; the console shows neither spelling of the password.
TEST_F(SmtpOps, AnAccentedLogInAndPasswordReachTheServerInUtf8FromEitherFile) {
  if (!SmtpPeer::canMakeCertificate()) GTEST_SKIP() << "openssl is not installed";
  const struct {
    const char* what;
    std::string file;
    std::string password;  // as the server holds it
  } cases[] = {
      {"UTF-8", "SMTP Login=b\xC3\xBCro\r\nSMTP Password=Pass\xC3\xA9\xC2\xA7" "1\r\n", "Pass\xC3\xA9\xC2\xA7" "1"},
      {"code page 437", "SMTP Login=b\x81ro\r\nSMTP Password=Pass\x82" "1\r\n", "Pass\xC3\xA9" "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpPeer peer(SmtpPeer::Options{true, "b\xC3\xBCro", c.password, {}, {}});
    ::setenv("VANTREL_SMTP_CA_FILE", peer.certificate().c_str(), 1);
    s.cSMTPLogin.clear();
    s.cSMTPPassword.clear();
    ConfigureContext ctx;
    applySettingsText(s, ctx, c.file + "SMTP From=desk@office.test");
    useServer(peer);
    runState().Debugging = true;
    clearConsole();
    EXPECT_TRUE(SMTP_SENDTEXT(text("a@x.org", c.what)));
    DEBUG("SMTP: Login with " + eitherToCodePage(s.cSMTPPassword) + " or " + s.cSMTPPassword);
    const std::string traces = console();
    runState().Debugging = false;
    ::unsetenv("VANTREL_SMTP_CA_FILE");
    EXPECT_NE(peer.authLog().find(" b\xC3\xBCro ok\n"), std::string::npos) << peer.authLog();
    ASSERT_TRUE(peer.waitForMessages(1));
    EXPECT_EQ(peer.messages()[0].authLogin, "b\xC3\xBCro");
    EXPECT_NE(traces.find("SMTP: Login with ******** or ********"), std::string::npos) << traces;
  }
}

}  // namespace
}  // namespace vt
